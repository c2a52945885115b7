// modification/ChartAxisTools.h: windows of the active sheet's XY charts fitted to their data
// blocks, and the chart zoom form opened for chart 1 or 2 of the active sheet (module
// ChartAxisTools, no state).
//
// Data blocks are two adjacent columns (x, y) from row 8 down. whole(x) is the greatest whole
// number not above x, rounded(x) the nearest, halves to even. Host errors (a missing chart:
// 1004) reach the caller; the exports end quietly (GetXYExtents: #VALUE!).
#pragma once

#include <cstdint>

#include "runtime/Value.h"

namespace krv::modification {

/// The extent of the block (column, column + 1) of the active sheet from `first_row` down to
/// the last used row of either column (frame::ColumnPairExtents, the scan the generation
/// sheets' GetRangeStats shares): a "Scripting.Dictionary" with "LastRow", "XMax", "XMin",
/// "YMax", "YMin". Writes nothing.
krv::ObjectRef GetXYExtents(int16_t first_row, int16_t column);

/// Chart 1 of the active sheet fitted to the block C:D as a square window with margins:
/// xMax = whole(XMax) + 22, xMin = whole(XMin) − 30, yMax = whole(YMax) + 32,
/// yMin = whole(YMin) − 5 (16-bit); span = the larger extent, made even; centres
/// xc = whole((xMax + xMin)/2), yc = whole((yMax + yMin)/2); window y from
/// rounded(yc − span/2) to yMin + span, x from xMax − span to rounded(xc + span/2), written
/// through frame::ScaleChartAxes. Every sum and difference of these Integers raises 6 beyond
/// 32767, as the host's Integer arithmetic does (the chart then keeps its window).
/// Example: X −10..10, Y 80..100 give y 67..147, x −40..32.
void ScaleChart1Axes();
/// Chart 2 the same from the blocks I:J and O:P together (the outer bounds of both).
void ScaleChart2Axes();

/// The chart zoom form for chart 1 (2) of the active sheet (ShowForChart on its default
/// instance).
void ShowChart1Zoom();
void ShowChart2Zoom();

}  // namespace krv::modification
