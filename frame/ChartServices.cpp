#include "frame/ChartServices.h"

#include <string>

#include "runtime/Errors.h"

namespace krv::frame {
namespace {

// What the callers reach while the chart services are not installed.
class UnavailableChartServices final : public ChartServices {
 public:
  void ShowForChart(const krv::Value& /*chart*/) override { Unavailable(); }
  void FitToothWindow(const host::WorksheetRef& /*sheet*/) override { Unavailable(); }

 private:
  [[noreturn]] static void Unavailable() {
    throw krv::RuntimeError(krv::err::kObjectNotSet, std::string(kChartServicesUnavailable));
  }
};

UnavailableChartServices unavailable_services;
// The binding of the service, set by its owner at module initialisation (or by a test), not
// module state: the end-of-program reset leaves it, as it leaves the host's callbacks.
ChartServices* installed_services = nullptr;

}  // namespace

ChartServices& InstalledChartServices() noexcept {
  return installed_services ? *installed_services : unavailable_services;
}

ChartServices* InstallChartServices(ChartServices* services) noexcept {
  ChartServices* before = installed_services;
  installed_services = services;
  return before;
}

}  // namespace krv::frame
