#include "generation/HobSheetInputs.h"

#include <string>

#include "runtime/Errors.h"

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
  [[noreturn]] static void Unavailable() {
    throw krv::RuntimeError(krv::err::kObjectNotSet, std::string(kHobSheetInputsUnavailable));
  }
};

UnavailableHobSheetInputs unavailable_inputs;
// Set when the library loads (or by a test), not module state: the end-of-program reset
// leaves it, as it leaves the host's callbacks.
HobSheetInputs* installed_inputs = nullptr;

}  // namespace

HobSheetInputs& InstalledHobSheetInputs() noexcept {
  return installed_inputs ? *installed_inputs : unavailable_inputs;
}

HobSheetInputs* InstallHobSheetInputs(HobSheetInputs* inputs) noexcept {
  HobSheetInputs* before = installed_inputs;
  installed_inputs = inputs;
  return before;
}

}  // namespace krv::generation
