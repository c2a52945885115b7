#include "frame/EndmillFormServices.h"

#include <string>

#include "runtime/Errors.h"

namespace krv::frame {
namespace {

// What the callers reach while the machining-database subsystem has installed nothing.
class UnavailableEndmillForm final : public EndmillFormServices {
 public:
  void InitEndmillForm() override { Unavailable(); }
  host::FormRef EndmillForm() override { Unavailable(); }

 private:
  [[noreturn]] static void Unavailable() {
    throw krv::RuntimeError(krv::err::kObjectNotSet, std::string(kEndmillFormUnavailable));
  }
};

UnavailableEndmillForm unavailable_form;
// Set by the owner at module initialisation (or by a test); not module state.
EndmillFormServices* installed_form = nullptr;

}  // namespace

EndmillFormServices& InstalledEndmillFormServices() noexcept {
  return installed_form ? *installed_form : unavailable_form;
}

EndmillFormServices* InstallEndmillFormServices(EndmillFormServices* services) noexcept {
  EndmillFormServices* before = installed_form;
  installed_form = services;
  return before;
}

}  // namespace krv::frame
