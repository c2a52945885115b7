#include "frame/ChartServices.h"

#include "frame/ServiceSlot.h"

namespace krv::frame {
namespace {

// What the callers reach while the chart services are not installed.
class UnavailableChartServices final : public ChartServices {
 public:
  void ShowForChart(const krv::Value& /*chart*/) override { Unavailable(); }
  void FitToothWindow(const host::WorksheetRef& /*sheet*/) override { Unavailable(); }

 private:
  [[noreturn]] static void Unavailable() {
    frame::RaiseServiceUnavailable(kChartServicesUnavailable);
  }
};

UnavailableChartServices unavailable_services;
constinit frame::ServiceSlot<ChartServices> slot{unavailable_services};

}  // namespace

ChartServices& InstalledChartServices() noexcept { return slot.Get(); }

ChartServices* InstallChartServices(ChartServices* services) noexcept {
  return slot.Install(services);
}

}  // namespace krv::frame
