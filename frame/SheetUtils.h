// frame/SheetUtils.h: the chart axis scaling of the active sheet and the credit footers of the
// working sheets (module SheetUtils). The module's EnableEventsOn is ErrorReporting's
// (frame/ErrorReporting.h), exported under both module names.
//
// Host errors (a missing chart object, a cell outside the sheet: 1004) reach the caller; the
// protection a routine lifts comes back on every exit path (frame/Guards.h).
#pragma once

#include <cstdint>

#include "host/Fwd.h"

namespace krv::frame {

/// The major unit of both axes for the value-axis span yMax − yMin: 1 up to 4, 2 below 20,
/// 5 from 20 on. The span is a 32-bit difference (6 when it overflows).
/// Example: AxisMajorUnit(0, 4) is 1, AxisMajorUnit(0, 5) is 2, AxisMajorUnit(-10, 10) is 5.
int32_t AxisMajorUnit(int32_t y_min, int32_t y_max);

/// The one writer of an axis's limits: minimum := `minimum`, maximum := `maximum`. The host
/// refuses any write that leaves the minimum at or above the maximum, even for a moment, so
/// when the new minimum is not below the current maximum the maximum is written first;
/// otherwise the minimum first. Either order reaches the same pair, so a window may move by
/// more than its width. A pair with minimum >= maximum is the host's 1004 (the first write
/// may have landed). The four-argument form then writes the major unit.
/// Example: an axis at 0..2 set to 5..7 writes maximum 7, then minimum 5.
void SetAxisScale(host::Axis& axis, double minimum, double maximum);
void SetAxisScale(host::Axis& axis, double minimum, double maximum, double major_unit);

/// Scales chart object `chart_index` (1-based) of the active sheet: value axis y_min..y_max,
/// category axis x_min..x_max, both with the major unit of the y span. Unprotects the active
/// sheet for the writes and protects it afterwards without options, as the charts' sheets are
/// kept. Limits with minimum >= maximum are the host's 1004.
void ScaleChartAxes(int32_t chart_index, int32_t y_min, int32_t y_max, int32_t x_min,
                    int32_t x_max);

/// The credit footer in rows `row` and `row` + 1 of `sheet` (Nothing: 91):
///   (row, first_column)..(row, last_column): merged, the workbook's credit text, left, locked;
///   (row + 1, first_column)..(row + 1, link_column − 1): merged, "ホームページ ⇒", centred,
///     locked;
///   (row + 1, link_column)..(row + 1, last_column): merged, the home-page address, left, a
///     hyperlink to it showing the address, unlocked.
/// The texts are the workbook settings "credit_text" and "home_page". The sheet written is the
/// one unprotected and then protected without options, whichever sheet is active.
void WriteCredit(const host::WorksheetRef& sheet, int16_t first_column, int16_t row,
                 int16_t last_column, int16_t link_column);

/// The four fixed footers: hob generation C31:F32, thickness conversion I20:L21, hob rack
/// design M27:Q28, gear data conversion D18:G19 (documents 12, 16, 14, 15).
void WriteCreditHobSheet();
void WriteCreditThicknessSheet();
void WriteCreditRackDesignSheet();
void WriteCreditGearDataSheet();

/// The label of the home-page link in every credit footer.
inline constexpr const char* kHomePageLabel = "ホームページ ⇒";

}  // namespace krv::frame
