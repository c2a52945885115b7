#include "frame/EndmillPicker.h"

#include "frame/ServiceSlot.h"

namespace krv::frame {
namespace {

// What the launcher reaches while the machining database is not installed.
class UnavailableEndmillPicker final : public EndmillPicker {
 public:
  void InitEndmillForm() override { Unavailable(); }
  krv::ObjectRef EndmillForm() override { Unavailable(); }

 private:
  [[noreturn]] static void Unavailable() {
    frame::RaiseServiceUnavailable(kEndmillPickerUnavailable);
  }
};

UnavailableEndmillPicker unavailable_picker;
constinit frame::ServiceSlot<EndmillPicker> slot{unavailable_picker};

}  // namespace

EndmillPicker& InstalledEndmillPicker() noexcept { return slot.Get(); }

EndmillPicker* InstallEndmillPicker(EndmillPicker* picker) noexcept {
  return slot.Install(picker);
}

}  // namespace krv::frame
