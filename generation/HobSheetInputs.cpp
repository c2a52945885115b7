#include "generation/HobSheetInputs.h"

#include "frame/ServiceSlot.h"

namespace krv::generation {
namespace {

// What the trajectory sheet reaches while the hob drawing's readers are not installed.
class UnavailableHobSheetInputs final : public HobSheetInputs {
 public:
  krv::ObjectRef ReadGearInputs() override { Unavailable(); }
  krv::ObjectRef ReadHobInputs() override { Unavailable(); }
  krv::Array RackPositions(const krv::ObjectRef&, double, double, double, double, double,
                           double) override {
    Unavailable();
  }

 private:
  // Every override ends here; being noreturn lets the overrides skip a return value.
  [[noreturn]] static void Unavailable() {
    frame::RaiseServiceUnavailable(kHobSheetInputsUnavailable);
  }
};

UnavailableHobSheetInputs unavailable_inputs;
constinit frame::ServiceSlot<HobSheetInputs> slot{unavailable_inputs};

}  // namespace

HobSheetInputs& InstalledHobSheetInputs() noexcept { return slot.Get(); }

HobSheetInputs* InstallHobSheetInputs(HobSheetInputs* inputs) noexcept {
  return slot.Install(inputs);
}

}  // namespace krv::generation
