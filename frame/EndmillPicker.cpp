#include "frame/EndmillPicker.h"

#include <string>

#include "runtime/Errors.h"

namespace krv::frame {
namespace {

// What the launcher reaches while the machining database is not installed.
class UnavailableEndmillPicker final : public EndmillPicker {
 public:
  void InitEndmillForm() override { Unavailable(); }
  krv::ObjectRef EndmillForm() override { Unavailable(); }

 private:
  [[noreturn]] static void Unavailable() {
    throw krv::RuntimeError(krv::err::kObjectNotSet, std::string(kEndmillPickerUnavailable));
  }
};

UnavailableEndmillPicker unavailable_picker;
// The binding of the service, set when the library loads (or by a test), not module state:
// the end-of-program reset leaves it, as it leaves the host's callbacks.
EndmillPicker* installed_picker = nullptr;

}  // namespace

EndmillPicker& InstalledEndmillPicker() noexcept {
  return installed_picker ? *installed_picker : unavailable_picker;
}

EndmillPicker* InstallEndmillPicker(EndmillPicker* picker) noexcept {
  EndmillPicker* before = installed_picker;
  installed_picker = picker;
  return before;
}

}  // namespace krv::frame
