/*
 * Creates automation objects by program identifier and offers that creation to the runtime as a
 * host callback. A remote server, or an identifier nothing answers, raises cannot-create-object.
 */
#include "workbench/Automation.h"

#include <memory>
#include <span>
#include <string>

#include "host/Dialogs.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"
#include "workbench/Dictionary.h"

namespace krv::workbench {

namespace {

class CreateObjectViaHost final : public host::Callback {
 public:
  explicit CreateObjectViaHost(Automation factory) : factory_(std::move(factory)) {}
  // Argument 1 is the program identifier and optional argument 2 the server; no arguments raise
  // invalid-argument.
  krv::Value Call(std::span<krv::Value> args) override {
    if (args.empty()) throw RuntimeError(err::kInvalidArgument);
    const std::string prog_id = krv::ToText(args[0]);
    const std::string server = args.size() > 1 ? krv::ToTextOrEmpty(args[1]) : std::string();
    return krv::Value(factory_.CreateObject(prog_id, server));
  }

 private:
  Automation factory_;
};

}  // namespace

krv::ObjectRef Automation::CreateObject(std::string_view prog_id, std::string_view server) const {
  if (server.empty()) {
    // Each call makes a new Dictionary, while the shell is the one shared object.
    if (krv::EqualsIgnoringAsciiCase(prog_id, "Scripting.Dictionary")) {
      return std::make_shared<workbench::Dictionary>();
    }
    // Without a shell, "Shell.Application" raises at once; it is not passed to the provider.
    if (krv::EqualsIgnoringAsciiCase(prog_id, "Shell.Application")) {
      if (shell_) return shell_;
    } else if (auto object = provider::CreateAutomationObject(prog_id, database_)) {
      return object;
    }
  }
  // The runtime's text of 429 is the host's.
  throw RuntimeError(err::kCannotCreateObject);
}

host::CallbackRef Automation::CreateObjectCallback() const {
  return std::make_shared<CreateObjectViaHost>(*this);
}

}  // namespace krv::workbench
