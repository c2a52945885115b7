/*
 * Draws and frames the chart on the mating-gear trajectory sheet. DrawTipTrajectory reads the gear
 * and hob inputs and builds eight two-column point lists: the traced hob flank, the involute, the
 * end-mill flank from the finishing run, the tip path and four circles. It turns the three flank
 * lists by one shared angle, writes all eight into wsTrajectoryData and binds four chart series to
 * those ranges. RotatePoints and FilterAndRotatePoints reshape any two-column list into rows 0..n.
 * FitTrajectoryChart sets the axis window from the hob sheet's diameters, and each sheet is
 * unprotected only inside a scoped block that protects it again before ending.
 */
#include "generation/TrajectorySheet.h"

#include <cmath>

#include "frame/Angles.h"
#include "frame/ChartServices.h"
#include "frame/CommonUtilModule.h"
#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "frame/SheetUtils.h"
#include "gear/GearGeometry.h"
#include "gear/GearMath.h"
#include "generation/ContourTrace.h"
#include "generation/HobSheetInputs.h"
#include "generation/ToolSpecCheck.h"
#include "host/Application.h"
#include "host/Chart.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "host/Worksheet.h"
#include "runtime/Array.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::generation {
namespace {

// Every list starts on this row of the data sheet; rows 1 and 2 are never cleared or written.
constexpr int32_t kFirstDataRow = 3;
// A series reaches seven empty rows past its list.
constexpr int32_t kSeriesTailRows = 7;

// Only the x cell is tested, so a row with a numeric x and a blank y still goes through CDbl.
bool IsBlankPoint(const krv::Value& v) { return v.IsEmpty() || (v.IsString() && v.AsString().empty()); }

// Checks the shape before any row is read: a non-array raises a type mismatch, any rank other than
// 2 a subscript error. Callers index the result by its own lower bounds.
const krv::Array& TwoColumns(const krv::Value& points) {
  if (!points.IsArray()) throw krv::RuntimeError(krv::err::kTypeMismatch);
  const krv::Array& a = points.AsArray();
  if (a.Rank() != 2) throw krv::RuntimeError(krv::err::kSubscript);
  return a;
}

// CDbl of the cell, so a cell that is not numeric raises the conversion's error.
double Number(host::Worksheet& ws, const char* address) {
  return krv::CDbl(ws.Range(address)->GetValue());
}

/// `list` (two columns; rows 0..u) into rows 3 to u + 3 of columns col and col + 1, in one
/// assignment; a third column of the list falls outside the range.
void WriteList(host::Worksheet& ws, int32_t col, const krv::Array& list) {
  // n counts rows: a list with rows 0..9 gives n 10 and lands on sheet rows 3 to 12. An empty list
  // writes nothing, so its cleared cells stay blank.
  const int32_t n = list.Extent(1);
  if (n == 0) return;
  ws.Range(ws.Cells(kFirstDataRow, col), ws.Cells(kFirstDataRow + n - 1, col + 1))
      ->SetValue(krv::Value(list));
}

/// Series `s` of the chart on rows 3 to u + 10 of columns col (x) and col + 1 (y) of the data
/// sheet, u the list's last index.
void BindList(host::Chart& chart, host::Worksheet& data, int32_t s, int32_t col,
              const krv::Array& list) {
  // For a list of 10 rows, last = 3 + 10 − 1 + 7 = 19, so the series spans rows 3 to 19. The extra
  // rows are blank after the clear in DrawTipTrajectory.
  const int32_t last = kFirstDataRow + list.Extent(1) - 1 + kSeriesTailRows;
  const host::SeriesRef series = chart.FullSeriesCollection(s);
  series->SetXValues(
      krv::Value(krv::ObjectRef(data.Range(data.Cells(kFirstDataRow, col), data.Cells(last, col)))));
  series->SetValues(krv::Value(
      krv::ObjectRef(data.Range(data.Cells(kFirstDataRow, col + 1), data.Cells(last, col + 1)))));
}

}  // namespace

// n = UBound − LBound, so output row i matches input row LBound + i whatever the input bounds.
// Blank rows are skipped and stay Empty in the new matrix.
void RotatePoints(krv::Value& points, const double& angle) {
  const krv::Array& p = TwoColumns(points);
  const double c = std::cos(angle), s = std::sin(angle);
  const int32_t l1 = p.LBound(1), l2 = p.LBound(2), n = p.UBound(1) - l1;
  krv::Array r = krv::Array::Matrix(0, n, 0, 1);
  for (int32_t i = 0; i <= n; ++i) {
    if (IsBlankPoint(p(l1 + i, l2))) continue;
    const double x = krv::CDbl(p(l1 + i, l2)), y = krv::CDbl(p(l1 + i, l2 + 1));
    r(i, 0) = krv::Value(x * c - y * s);
    r(i, 1) = krv::Value(x * s + y * c);
  }
  points = krv::Value(std::move(r));
}

// Works in two passes: the first counts the rows with x > 0, the second copies them. Separators
// count as 0 and drop out, and an x that is not numeric raises. When nothing is kept, the single
// row of two Empty values is returned without turning.
void FilterAndRotatePoints(krv::Value& points, const double& angle) {
  const krv::Array& p = TwoColumns(points);
  const int32_t l2 = p.LBound(2);
  int32_t k = 0;
  for (int32_t i = p.LBound(1); i <= p.UBound(1); ++i)
    if (krv::CDbl(p(i, l2)) > 0) ++k;
  if (k == 0) {
    points = krv::Value(krv::Array::Matrix(0, 0, 0, 1));
    return;
  }
  krv::Array kept = krv::Array::Matrix(0, k - 1, 0, 1);
  int32_t j = 0;
  for (int32_t i = p.LBound(1); i <= p.UBound(1); ++i) {
    if (!(krv::CDbl(p(i, l2)) > 0)) continue;
    kept(j, 0) = p(i, l2);
    kept(j, 1) = p(i, l2 + 1);
    ++j;
  }
  points = krv::Value(std::move(kept));
  // No kept row has a blank x, so every one of them is turned.
  RotatePoints(points, angle);
}

void DrawTipTrajectory() {
  HobSheetInputs& inputs = InstalledHobSheetInputs();
  const krv::ObjectRef gear_object = inputs.ReadGearInputs();
  const krv::ObjectRef hob_object = inputs.ReadHobInputs();
  const gear::GearGeometry& gear = frame::Fields<gear::GearGeometry>(gear_object);

  const host::WorksheetRef hob_sheet = frame::Document(frame::doc::wsHobGeneration);
  const host::WorksheetRef ws = frame::Document(frame::doc::wsTrajectoryOfMatingGear);
  const double x11 = Number(*hob_sheet, "F11");
  const double cb = std::cos(gear.HelixAngleRad());
  const double da_hob = Number(*hob_sheet, "C13");
  const double z2 = Number(*ws, "C7"), da2 = Number(*ws, "C8"), a = Number(*ws, "C9");

  // The base-circle space-width angle of the finished gear (normal shift x11), and the turn
  // that brings the right flank's point of pressure angle C12 onto the y axis.
  const double z = gear.Teeth();
  const double at = gear.TransversePressureAngle();
  // With x11 = 0 only the first two terms remain, π/z − 2·inv αt; a positive shift narrows the
  // space by 4·tan αt·x11·cos β / z.
  const double eta_b = krv::Div(krv::kPI, z) - 2 * gear::Involute(at) -
                       krv::Div(4 * std::tan(at) * x11 * cb, z);
  const double alpha12 = Number(*ws, "C12") * krv::kPI / 180;
  const double theta = eta_b * 0.5 + gear::Involute(alpha12);

  // The hob-generated flank: the contour of the rack positions, right half.
  krv::Value contour;
  TraceContour(krv::Value(inputs.RackPositions(hob_object, 5, z, gear.HelixAngle(),
                                               gear.NormalShift(), 1, 20)),
               contour);
  FilterAndRotatePoints(contour, theta);
  // The space angle is passed in degrees (eta_b·180/π), unlike the radians used for theta.
  krv::Value involute(gear.InvolutePoints(da_hob, eta_b * 180 / krv::kPI));
  FilterAndRotatePoints(involute, theta);
  const krv::Array circle1 = gear.CirclePoints(Number(*ws, "C13"));

  // The end-mill flank: the finishing column's shape generation, right flank (AR:AS). The box
  // stays ticked; a finishing run that fails has shown its report and leaves everything here
  // as it was.
  frame::Document(frame::doc::wsZeroEGeneration)
      ->OLEObjects("CheckBox1")
      ->Object()
      ->SetValue(krv::Value(true));
  // A false result returns before the data sheet is cleared, so the lists computed so far are
  // dropped and both sheets keep their old content.
  if (!RunFinishingCalcForTrajectory()) return;
  // Columns 44 and 45 of the points sheet, starting at row 7.
  krv::Value endmill(frame::ReadXYTable(frame::Document(frame::doc::wsZeroEPoints), 44, 7));
  // No point from row 7: there is no flank to turn, and the data sheet stays as it was.
  if (endmill.AsArray().Extent(1) == 0) throw krv::RuntimeError(krv::err::kTypeMismatch);
  // Turned without the x > 0 filter, so its separator rows stay blank.
  RotatePoints(endmill, theta);

  const krv::Array tip_path = gear.TipPathPoints(z2, da2, a);
  const krv::Array circle2 = gear.CirclePoints(Number(*ws, "C14"));
  const krv::Array circle3 = gear.CirclePoints(Number(*ws, "C18"));
  const krv::Array circle4 = gear.CirclePoints(Number(*ws, "C19"));

  const host::WorksheetRef data = frame::Document(frame::doc::wsTrajectoryData);
  {
    krv::Unprotected unprotected(*data);
    // Clears columns B to Q down to the sheet's last row, so a list shorter than before leaves no
    // stale rows behind.
    data->Range(data->Cells(kFirstDataRow, 2), data->Cells(data->RowsCount(), 17))
        ->ClearContents();
    WriteList(*data, 2, contour.AsArray());
    WriteList(*data, 4, involute.AsArray());
    WriteList(*data, 6, circle1);
    WriteList(*data, 8, endmill.AsArray());
    WriteList(*data, 10, tip_path);
    WriteList(*data, 12, circle2);
    WriteList(*data, 14, circle3);
    WriteList(*data, 16, circle4);
    unprotected.Protect();
  }
  {
    krv::Unprotected unprotected(*ws);
    const host::ChartRef chart = ws->ChartObjects("グラフ 1")->Chart();
    // Series order is end mill, contour, involute, tip path; the four circle lists are written but
    // no series is rebound to them here.
    BindList(*chart, *data, 1, 8, endmill.AsArray());
    BindList(*chart, *data, 2, 2, contour.AsArray());
    BindList(*chart, *data, 3, 4, involute.AsArray());
    BindList(*chart, *data, 4, 10, tip_path);
    ws->Select();
    unprotected.Protect();
  }
}

void FitTrajectoryChart() {
  const host::WorksheetRef hob = frame::Document(frame::doc::wsHobGeneration);
  const double da = krv::CDbl(hob->Range("C13")->GetValue());
  const double d14 = krv::CDbl(hob->Range("C14")->GetValue());
  // Example: d14 50 and da 66 give y_min 24 and y_max 24 + 8 + 3 = 35. The difference 11 times 0.5
  // is 5.5, which CInt rounds to even, giving half 6 and unit 2.
  const int16_t y_min = krv::CInt(krv::Value(std::floor(d14 * 0.5) - 1));
  const int16_t y_max = krv::CInt(krv::Value(y_min + std::floor((da - d14) * 0.5) + 3));
  const int16_t half = krv::CInt(krv::Value(krv::Int16(y_max - y_min) * 0.5));
  const double unit = half <= 5 ? 1 : half <= 9 ? 2 : 5;
  const host::WorksheetRef sheet = frame::Document(frame::doc::wsTrajectoryOfMatingGear);
  sheet->Select();
  // The chart calls act on the active sheet, which is the sheet selected on the line before.
  const host::WorksheetRef ws = frame::App().ActiveSheet();
  krv::Unprotected unprotected(*ws);
  const host::ChartObjectRef chart_object = ws->ChartObjects("グラフ 1");
  chart_object->Activate();
  const host::ChartRef chart = chart_object->Chart();
  chart->PlotArea()->Select();
  // The value axis carries the y window; the category axis below carries the symmetric x window
  // −half..half.
  frame::SetAxisScale(*chart->Axes(host::xlValue), y_min, y_max, unit);
  frame::SetAxisScale(*chart->Axes(host::xlCategory), -half, half, unit);
  unprotected.Protect();
  // Leaves the selection on cell A1 of the trajectory sheet instead of the chart.
  sheet->Select();
  frame::App().ActiveSheet()->Range("A1")->Select();
}

void RefitTrajectoryChart() { FitTrajectoryChart(); }

// Opens the zoom view for chart index 1.
void ShowTrajectoryZoom() { frame::InstalledChartServices().ShowForChart(krv::Value(int32_t{1})); }

// Copies values only, so the trajectory cells do not follow later changes to S17 and S18.
void CopyReferenceDiameters() {
  const host::WorksheetRef hob = frame::Document(frame::doc::wsHobGeneration);
  const host::WorksheetRef ws = frame::Document(frame::doc::wsTrajectoryOfMatingGear);
  ws->Range("C18")->SetValue(hob->Range("S17")->GetValue());
  ws->Range("C19")->SetValue(hob->Range("S18")->GetValue());
}

}  // namespace krv::generation
