// frame/Host.h: how the project's modules reach the host and the runtime's user-facing
// services while the library is bound: the Application, the registered documents, message
// boxes, the debug output, automation objects, form unloading and host object arrays. Every
// function raises 91 when the library is not bound (or the callback it needs was never
// registered); a host error raised by a callback reaches the caller unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/Application.h"
#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::frame {

/// The host's Application, fetched at initialisation.
host::Application& App();
/// The worksheet registered under a document number (3, 5..16, 21..31, 35..39); 91 when none
/// is registered, 1004 when the host no longer has that sheet.
host::WorksheetRef Document(int32_t number);
/// The workbook registered as document 2 (91 / 1004 as for Document).
host::WorkbookRef ThisWorkbook();

/// MsgBox(prompt, style [, title]) → the answer (1 OK, 2 Cancel, 6 Yes, 7 No). Without a title
/// the host's default title is shown; an explicit "" is an empty title.
int32_t MsgBox(const std::string& prompt, int32_t style = 0,
               const std::optional<std::string>& title = std::nullopt);
/// Debug.Print: one line to the host's debug output (callback 7).
void DebugPrint(const std::string& line);
inline void DebugPrint(const char* line) { DebugPrint(std::string(line)); }
/// Debug.Print of a value: the runtime writes it as text (Null "Null", an error value
/// "Error 2015"; an object or array raises 13), then callback 7.
void DebugPrint(const krv::Value& value);
/// CreateObject through the host (callback 2): "Scripting.Dictionary", "ADODB.Connection", ...
/// 429 when the host creates nothing.
krv::ObjectRef CreateObjectViaHost(std::string_view prog_id, std::string_view server = "");
/// Unload form: the runtime is asked first (nothing happens when it reports the form as dealt
/// with: no live form record); otherwise callback 3 unloads it (QueryClose, Terminate) and the
/// form's record is ended, which clears its default instance.
void UnloadForm(const krv::ObjectRef& form);
/// An empty dynamic array of host objects (callback 4; type 0 = chart objects), unallocated
/// until the caller ReDims it.
krv::Value NewHostArray(int32_t type);

}  // namespace krv::frame
