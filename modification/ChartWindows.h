// modification/ChartWindows.h: the windows of the workbook's XY charts (module ChartWindows,
// module order place 33): a whole-number window written into a chart of a given sheet, fixed
// windows derived from the hob sheet's gear (one tooth, the hob drawing, a deep tooth), the
// zoom form for chart 1, and the profile charts of the modification sheets fitted to the
// profile data. The module also installs the chart services of frame/ChartServices.h (the zoom
// form and the one-tooth window) for the hob, generation and job-loading code while the
// modules are initialised.
//
// whole(x) = floor, rounded(x) = nearest with halves to even; 16-bit results out of range
// raise 6. Cells are read as numbers (a text that is not one: 13). Every window operation
// reads, computes and looks its chart up before it unprotects the sheet, and every sheet it
// unprotects gets its protection back on every exit path. No operation activates anything.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/Fwd.h"

namespace krv::modification {

/// Writes the window into chart object `chart_index` of `sheet` (Nothing: 91): value axis
/// y_min..y_max, category axis x_min..x_max, both with the major unit of the y span
/// (frame::AxisMajorUnit: 1 up to 4, 2 below 20, 5 from 20 on). The sheet is protected
/// afterwards (no options). A missing chart is the host's 1004 before anything changes.
void ScaleSheetChartAxes(const host::WorksheetRef& sheet, int32_t chart_index, int32_t y_min,
                         int32_t y_max, int32_t x_min, int32_t x_max);

/// The one-tooth window on chart 1 of `sheet` (nullptr: the active sheet), from the hob sheet
/// (wsHobGeneration): z = C5 (rounded), da = C13, df = S11:
///   depthHalf = rounded(whole((da − df)/2)/2 + 2), pitchHalf = whole(da/2 · tan(PI/z)) + 1,
///   w = the larger; yMin = whole(df/2) − 1, yMax = yMin + 2w, x = ±w; with the room above
///   the tip v = yMax − (whole(da/2) + 1) > 3 the window moves down by whole(v/3).
/// Example: da 100, df 90, z 20 give y 41..57, x −8..8. z = 0 raises 11.
void FitToothWindow(const host::WorksheetRef& sheet);

/// The hob-drawing window on chart 1 of `sheet` (nullptr: the active sheet), from C13 (a) and
/// C14 (b) of the sheet "ホブ創成図": yMin = whole(b/2), q = whole((a − b)/4),
/// yMax = yMin + 2q + 4, x = ±(q + 2).
void FitHobDrawingWindow(const host::WorksheetRef& sheet);

/// The chart zoom form for chart 1 of the active sheet.
void ShowFirstChartZoom();

/// The deep-tooth window on chart 1 (2) of the active sheet, through frame::ScaleChartAxes:
/// hw = whole(√(da² − df²)/2) (16-bit), h = max(hw, 15), a window 2h high centred 5 above
/// whole(df/2), x = ±h. da < df raises 5.
void FitDeepToothWindow();
void FitDeepToothWindow2();

/// The profile charts of `sheet` fitted to the profile data of wsProfileModification, rows 6
/// to the last used row of column T: vertical whole(min T) − 1 .. whole(max T) + 2, horizontal
/// (whole(100·min) − 2)/100 .. (whole(100·max) + 3)/100 over columns U and W (blank cells read
/// 0). The charts go by the sheet's code name: wsProfileModification profL, profR;
/// wsLeadModification prof1..prof4; any other sheet none. Major units are not touched. Without
/// a value in T below row 5: 9 before anything changes.
void FitModificationCharts(const host::WorksheetRef& sheet);

/// A window of the profile charts: value axis (vertical) and category axis (horizontal).
struct ChartFamilyWindow {
  double v_min = 0, v_max = 0, x_min = 0, x_max = 0;
};

/// The scaling the profile- and lead-modification sheets share: unprotects `sheet`, looks up
/// every chart named (all before the first write, so a missing name changes nothing), and
/// writes to each in order the value axis, then the category axis, limits only. The sheet is
/// protected afterwards (no options), or gets back what it had when an error ends the writes.
void ScaleNamedCharts(host::Worksheet& sheet, std::span<const std::string_view> chart_names,
                      const ChartFamilyWindow& window);

/// The module: no state but its binding of the chart services.
struct ChartWindowsModule {
  /// Installs the chart services (frame/ChartServices.h).
  void init();
  /// Takes them back, when they are still this module's.
  void term();
  void reset() {}
};
extern ChartWindowsModule chart_windows;

}  // namespace krv::modification
