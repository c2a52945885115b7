// frame/ChartServices.h: the chart services that the hob, generation, trajectory and job-loading
// code calls without depending on the subsystem that owns the charts: the chart zoom form
// opened for a chart of the active sheet, and the one-tooth window of a sheet's chart 1.
//
// The flank-modification subsystem implements this interface and installs it when the modules
// are initialised (its chart-window module), and takes it back when they end. While none is
// installed, every operation raises 91 "グラフの表示機能は利用できません。", which ends the
// calling command quietly. Tests install a double.
//
//   frame::InstalledChartServices().ShowForChart(krv::Value(int32_t{1}));   // the zoom button
//   frame::InstalledChartServices().FitToothWindow(zero_e_sheet);            // after a job load
#pragma once

#include <string_view>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::frame {

class ChartServices {
 public:
  virtual ~ChartServices() = default;

  /// Opens the chart zoom form (its default instance, created on first use) for the chart
  /// object `chart` of the active sheet: an index (1, 2) or a chart name. The form is shown
  /// modeless: the call returns at once and nothing on the sheet changes.
  virtual void ShowForChart(const krv::Value& chart) = 0;

  /// Sets chart 1 of `sheet` (nullptr: the active sheet) to the one-tooth window computed from
  /// the hob sheet's number of teeth, tip and root diameters; the sheet is protected afterwards.
  /// Errors (a missing chart, z = 0: 11, a cell that is not a number: 13) reach the caller.
  virtual void FitToothWindow(const host::WorksheetRef& sheet) = 0;
};

/// The installed services, or the stand-in that raises 91 for every operation.
ChartServices& InstalledChartServices() noexcept;

/// Installs `services` (not owned: it must stay alive while installed) and returns the ones
/// installed before (nullptr for the stand-in). nullptr restores the stand-in.
ChartServices* InstallChartServices(ChartServices* services) noexcept;

/// The description of the 91 raised while no chart services are installed.
inline constexpr std::string_view kChartServicesUnavailable = "グラフの表示機能は利用できません。";

}  // namespace krv::frame
