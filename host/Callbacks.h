// host/Callbacks.h: the numbered callbacks the workbook side registers with the library.
//
// SetHostCallback(n, callback) stores one Callback per number 1..8; the library calls numbers
// 2, 3, 4, 6 and 7 (1, 5 and 8 are stored and never called). Arguments and the result cross as
// Values; each number's convention is below. A number that was never registered raises 91
// where it is called (the frame checks; a Callback is never a null pointer).
#pragma once

#include <cstdint>
#include <span>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

/// CreateObjectViaHost(progId, server) → Object: "ADODB.Connection", "ADODB.Recordset",
/// "Scripting.Dictionary", "Shell.Application"; server is always ""; another progId → 429.
inline constexpr int32_t kCallbackCreateObject = 2;
/// UnloadForm(form): unloads a form object (QueryClose, then Terminate); result Empty.
inline constexpr int32_t kCallbackUnloadForm = 3;
/// NewHostArray(type) → an unallocated dynamic array of host objects; type 0 = chart objects.
inline constexpr int32_t kCallbackNewHostArray = 4;
/// NewInstance(n) → the host object of registry number n (forms 0..7, classes 10..17).
inline constexpr int32_t kCallbackNewInstance = 6;
/// DebugPrint(text): one line of debug output; result Empty.
inline constexpr int32_t kCallbackDebugPrint = 7;
inline constexpr int32_t kFirstCallback = 1;
inline constexpr int32_t kLastCallback = 8;

class Callback : public krv::Object {
 public:
  /// Calls the host with the arguments of this callback's number; returns its result (Empty
  /// when it has none). Host errors propagate as krv::RuntimeError.
  virtual krv::Value Call(std::span<krv::Value> args) = 0;
};

}  // namespace krv::host
