#include "workbench/Automation.h"

#include <memory>
#include <span>
#include <string>

#include "host/Dialogs.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "workbench/Dictionary.h"

namespace krv::workbench {

namespace {

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

class CreateObjectViaHost final : public host::Callback {
 public:
  explicit CreateObjectViaHost(Automation factory) : factory_(std::move(factory)) {}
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
    if (EqualsAsciiNoCase(prog_id, "Scripting.Dictionary")) {
      return std::make_shared<workbench::Dictionary>();
    }
    if (EqualsAsciiNoCase(prog_id, "Shell.Application")) {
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
