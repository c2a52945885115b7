// workbench/Automation.h: CreateObject through the host (callback 2).
//
// "Scripting.Dictionary" makes a workbench::Dictionary, "Shell.Application" the folder browser
// of the dialogs, "ADODB.Connection" and "ADODB.Recordset" come from the database provider.
// Program identifiers compare without regard to ASCII case, as the system's registry does.
// Any other identifier, or a server other than "" (this machine), raises 429 with the host's
// text "ActiveX コンポーネントはオブジェクトを作成できません。".
#pragma once

#include <string_view>
#include <utility>

#include "host/Callbacks.h"
#include "host/Fwd.h"
#include "provider/Provider.h"
#include "runtime/Value.h"

namespace krv::workbench {

class Automation {
 public:
  /// `shell` answers "Shell.Application" (ScriptedDialogs::Shell()); without one that program
  /// identifier raises 429 too. `database` is how the provider's connections open files.
  explicit Automation(host::ShellApplicationRef shell = nullptr,
                      provider::OpenOptions database = {})
      : shell_(std::move(shell)), database_(database) {}

  krv::ObjectRef CreateObject(std::string_view prog_id, std::string_view server = "") const;

  /// Callback 2, CreateObjectViaHost(progId, server) → the object. The callback keeps a copy
  /// of this factory.
  host::CallbackRef CreateObjectCallback() const;

 private:
  host::ShellApplicationRef shell_;
  provider::OpenOptions database_;
};

}  // namespace krv::workbench
