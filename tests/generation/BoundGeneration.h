// The frame bound to a template workbook of the stand-in, with the generation's exports linked
// in: callback 6 creates the project's class objects through their factory and release exports,
// and the module order is the generation's module, ErrorReporting and a probe module that counts
// the end-of-program resets.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "library/Abi.h"
#include "frame/ErrorReporting.h"
#include "frame/Modules.h"
#include "frame/Registry.h"
#include "generation/ToolKindGeometry.h"
#include "host/Callbacks.h"
#include "runtime/Convert.h"
#include "tests/support/BoundWorkbook.h"
#include "tests/support/FakeHost.h"

extern "C" {
const krv::frame::ManifestEntry* KrvManifest(int32_t* count);
int32_t SetHostCallback(int32_t number, const krv::ObjectRef* callback);
}

namespace krv::test {

/// Counts the end-of-program resets.
struct ProbeModule {
  int resets = 0;
  void init() {}
  void term() {}
  void reset() { ++resets; }
};
inline ProbeModule probe_module;

inline constexpr frame::ModuleEntry kGenerationOrder[] = {
    KRV_MODULE(15, generation::tool_kind_geometry),
    KRV_MODULE(34, frame::error_reporting),
    KRV_MODULE(43, probe_module),
};

/// The export of that name (fails the test when the manifest has none).
inline frame::ExportFn Export(const std::string& name) {
  int32_t count = 0;
  const frame::ManifestEntry* rows = KrvManifest(&count);
  for (int32_t i = 0; i < count; ++i)
    if (name == rows[i].name) return rows[i].fn;
  ADD_FAILURE() << "no export " << name;
  return nullptr;
}

class BoundGeneration : public BoundWorkbook {
 protected:
  void SetUp() override {
    BoundWorkbook::SetUp();
    frame::InstallModuleOrder(kGenerationOrder);
    probe_module.resets = 0;
    const krv::ObjectRef callback = std::make_shared<FakeCallback>(
        [](std::span<krv::Value> a) { return krv::Value(NewClassObject(krv::CLng(a[0]))); });
    ASSERT_EQ(::SetHostCallback(host::kCallbackNewInstance, &callback),
              host::kCallbackNewInstance);
  }
  void TearDown() override {
    generation::tool_kind_geometry.reset();
    BoundWorkbook::TearDown();
  }

  /// A class object of the host, its record made by `<Class>_Initialize` and ended by
  /// `<Class>_Terminate` when the last reference goes.
  static krv::ObjectRef NewClassObject(int32_t number) {
    const char* name = number == frame::kGearGeometry    ? "GearGeometry"
                       : number == frame::kDiskToolSpec  ? "DiskToolSpec"
                       : number == frame::kToolShape     ? "ToolShape"
                       : number == frame::kToolPositionResult ? "ToolPositionResult"
                       : number == frame::kHobProfile    ? "HobProfile"
                                                              : nullptr;
    if (!name) throw krv::RuntimeError(krv::err::kCannotCreateObject);
    struct ClassObject final : krv::Object {};
    const std::string terminate = std::string(name) + "_Terminate";
    krv::ObjectRef object(new ClassObject, [terminate](ClassObject* p) {
      krv::Value self(krv::ObjectRef(krv::ObjectRef(), p));
      krv::Value ignored;
      Export(terminate)(&self, 1, &ignored);
      delete p;
    });
    krv::Value self(object);
    krv::Value ignored;
    Export(std::string(name) + "_Initialize")(&self, 1, &ignored);
    return object;
  }
};

}  // namespace krv::test
