// workbench/demo/ChartWindows.h: the demo's chart step: the one-tooth window on chart 1 of the
// zero-E generation sheet, as the job loading sets it, and a short zoom sequence on it.
#pragma once

#include <vector>

#include "workbench/Demo.h"

namespace krv::workbench {

class Host;

/// With the zero-E generation sheet ("ゼロ_E創成図") active: ChartWindows_FitToothWindow with
/// that sheet, then the zoom form opened for chart 1 (ChartWindows_ShowFirstChartZoom), zoom in
/// once with step 1, scroll up by 0.1, the form closed; one line per step with the chart's
/// axis limits. Where the sheet, its chart 1 or the exports are missing, one line says so.
void AppendChartWindowDemo(Host& host, std::vector<DemoLine>& lines);

}  // namespace krv::workbench
