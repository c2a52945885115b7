// generation/TrajectorySheet.h: the code of the mating-gear trajectory sheet
// wsTrajectoryOfMatingGear (tab "相手歯先の軌跡"): turning point lists, the chart window from the
// hob sheet's tip and lower diameters, the zoom form and the reference diameters.
//
// Point lists are two-column arrays of any lower bounds; a row whose x is Empty or "" is a
// separator and stays blank. The results have rows 0..n and columns 0..1.
//
// The chart window: yMin = Int(d14 / 2) − 1, yMax = yMin + Int((da − d14) / 2) + 3, half =
// (yMax − yMin) / 2 rounded half to even; x −half..half; major unit 1 up to 5, 2 up to 9, 5
// from 10. Example: d14 60, da 72 gives y 29..38, half 4 (4.5 to even), unit 1.
#pragma once

#include "runtime/Value.h"

namespace krv::generation {

/// Draws the chart of the sheet: the hob-generated flank (the traced rack positions), the
/// finished involute and the end-mill-generated flank (the finishing column run again with the
/// shape generation ticked), each right half turned so that its point of pressure angle C12
/// lies on the y axis, the mating gear's tip path and four circles (C13, C14, C18, C19), as
/// eight lists from row 3 of wsTrajectoryData (B:C contour, D:E involute, F:G circle, H:I end
/// mill, J:K tip path, L:M, N:O, P:Q circles); series 1 to 4 of "グラフ 1" reach seven rows
/// past the end mill, contour, involute and tip path. A failed finishing run ends it after its
/// report, with the data sheet and the chart untouched.
void DrawTipTrajectory();
/// Turns every non-blank row counterclockwise by `angle` (radians).
void RotatePoints(krv::Value& points, const double& angle);
/// Keeps the rows whose x is greater than 0 (Empty counts as 0) and turns them by `angle`;
/// none: one row of two Empty values, not turned.
void FilterAndRotatePoints(krv::Value& points, const double& angle);
void RefitTrajectoryChart();
void ShowTrajectoryZoom();
/// The square window of chart "グラフ 1" from the hob sheet's C13 (da) and C14 (d14): yMin, yMax
/// and the half width are the host's 16-bit Integers, yMax − yMin among them (6 beyond 32767).
void FitTrajectoryChart();
/// C18 := hob S17, C19 := hob S18 (the values).
void CopyReferenceDiameters();

}  // namespace krv::generation
