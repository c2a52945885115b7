// library/BridgeExports.cpp: the library's binding exports (signatures in library/Abi.h). Each is
// an export frame: nothing raised inside crosses to the host.
#include "library/Abi.h"

#include "frame/Export.h"
#include "frame/HostBridge.h"

#define KRV_BRIDGE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
const krv::ObjectRef& OrNothing(const krv::ObjectRef* ref) {
  static const krv::ObjectRef nothing;
  return ref ? *ref : nothing;
}
}  // namespace

KRV_BRIDGE_EXPORT int32_t SetThisWorkbook(const krv::ObjectRef* workbook) {
  try {
    return krv::frame::Bind(OrNothing(workbook));
  } catch (...) {
    // A host error while initialising: the library stays uninitialised.
    return 0;
  }
}

KRV_BRIDGE_EXPORT int32_t TearDown() {
  try {
    return krv::frame::TearDown();
  } catch (...) {
    return 1;
  }
}

KRV_BRIDGE_EXPORT int32_t SetHostObject(int32_t number, const krv::ObjectRef* object) {
  return krv::frame::SetHostObject(number, OrNothing(object));
}

KRV_BRIDGE_EXPORT int32_t SetHostCallback(int32_t number, const krv::ObjectRef* callback) {
  return krv::frame::SetHostCallback(number, OrNothing(callback));
}

KRV_BRIDGE_EXPORT void BeforeCloseRelay(int16_t* cancel) {
  if (!cancel) return;
  try {
    krv::frame::BeforeCloseRelay(*cancel);
  } catch (...) {
    // The handler is an export and traps its own errors; what is left here is a fault of the
    // host's objects: the workbook stays open rather than closing unsaved.
    *cancel = -1;
  }
}

KRV_BRIDGE_EXPORT int32_t RelayToRuntime(void* pointer, const krv::Value* v1,
                                         const krv::Value* v2, const krv::Value* v3,
                                         int32_t number) {
  static const krv::Value empty;
  try {
    return krv::frame::RelayToRuntime(pointer, v1 ? *v1 : empty, v2 ? *v2 : empty,
                                      v3 ? *v3 : empty, number);
  } catch (...) {
    return 0;
  }
}

KRV_BRIDGE_EXPORT const krv::frame::ManifestEntry* KrvManifest(int32_t* count) {
  int32_t n = 0;
  const krv::frame::ManifestEntry* rows = krv::frame::Manifest(&n);
  if (count) *count = n;
  return rows;
}
