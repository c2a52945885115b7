// generation/ZeroESheet.h: the zero-E generation drawing's chart windows (module
// GenerationChartFit) and the code of the sheet wsZeroEGeneration.
//
// Chart windows: the flank-L offset and tip-height columns of the coordinate table from row 8
// (C:D for column C on chart 1; I:J and O:P for D and E on chart 2) with margins of 22 right,
// 30 left, 32 above and 5 below, squared on the larger span (made even) about the centre.
// Example: x −10..10, y 50..70 gives the window x −40..32, y 37..109. The margined bounds are
// the host's 16-bit Integers, and so are their sums and differences: one beyond 32767 raises
// 6 and the chart keeps its window.
//
// The sheet's change handler formats the second-stage cells (rows 25, 26) of each process
// column whose two-stage switch in C22:E22 was changed: "あり" two fills, black text, no
// strike, unlocked; "なし" grey fill and text, struck through, locked.
#pragma once

#include <cstdint>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::generation {

// ---- GenerationChartFit ----------------------------------------------------------------------

void FitGenerationChart1();
void FitGenerationChart2();
/// A Scripting.Dictionary with "LastRow", "XMax", "XMin", "YMax", "YMin" of columns col and
/// col + 1 of the active sheet from start_row to the larger last used row of the two
/// (frame::ColumnPairExtents, the scan the modification sheets' GetXYExtents shares).
krv::ObjectRef GetRangeStats(int16_t start_row, int16_t col);
void ZoomChart1();
void ZoomChart2();

// ---- wsZeroEGeneration -----------------------------------------------------------------------

void ClearZeroEAll();
/// Shows series 18 of the active sheet's chart "グラフ 1" when hidden, hides it otherwise.
void ToggleSeries18();
void FitZeroEToothWindow();
void ZoomZeroEChart();
void HandleDiskSwitchChange(const host::RangeRef& target);
bool IsIntersecting(const host::RangeRef& a, const host::RangeRef& b);
void ShowTrajectorySheet();
/// One debug line "OLEType,Name" per embedded object of wsTrajectoryOfMatingGear.
void ListTrajectoryOleObjects();

}  // namespace krv::generation
