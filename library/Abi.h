// library/Abi.h: the library as a host sees it, for a host that loads it with dlopen and looks
// its exports up with dlsym: the binding exports below, the manifest row, kinds and status
// codes of the procedure exports (frame/Manifest.h; every procedure export has the signature
// krv::frame::ExportFn) and the object registry's numbers (frame/RegistryNumbers.h). A host
// includes this header and nothing else of the library: no export templates, no frame state.
#pragma once

#include <cstdint>

#include "frame/Manifest.h"
#include "frame/RegistryNumbers.h"
#include "runtime/Value.h"

namespace krv::frame::abi {

/// SetThisWorkbook(workbook) → 1 initialised, 0 runtime not bound, else the runtime's answer.
/// A null pointer or an empty reference unbinds.
using SetThisWorkbookFn = int32_t (*)(const krv::ObjectRef* workbook);
/// TearDown() → 0 once our reference to the runtime is gone.
using TearDownFn = int32_t (*)();
/// SetHostObject(number, object) → number; SetHostCallback(number, callback) → number.
using SetHostObjectFn = int32_t (*)(int32_t number, const krv::ObjectRef* object);
using SetHostCallbackFn = int32_t (*)(int32_t number, const krv::ObjectRef* callback);
/// BeforeCloseRelay(&cancel): cancel is the host's 16-bit in/out flag (True −1, False 0).
using BeforeCloseRelayFn = void (*)(int16_t* cancel);
/// RelayToRuntime(pointer, v1, v2, v3, number) → 0.
using RelayToRuntimeFn = int32_t (*)(void* pointer, const krv::Value* v1, const krv::Value* v2,
                                     const krv::Value* v3, int32_t number);
/// KrvManifest(&count) → the manifest rows (constant for the library's lifetime).
using ManifestFn = const ManifestEntry* (*)(int32_t* count);

inline constexpr const char* kSetThisWorkbook = "SetThisWorkbook";
inline constexpr const char* kTearDown = "TearDown";
inline constexpr const char* kSetHostObject = "SetHostObject";
inline constexpr const char* kSetHostCallback = "SetHostCallback";
inline constexpr const char* kBeforeCloseRelay = "BeforeCloseRelay";
inline constexpr const char* kRelayToRuntime = "RelayToRuntime";
inline constexpr const char* kManifest = "KrvManifest";

}  // namespace krv::frame::abi
