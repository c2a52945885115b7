/*
 * Holds the button commands and the change handler of the hob sheet and the rack design sheet. Hob
 * sheet commands flip drawing series on chart "グラフ 1" through DrawingSeries, scale chart 1 from
 * ComputeHobChartWindow, open forms and conversion sheets, and copy the 13 rack inputs to the rack
 * design sheet's D5:D17. On the rack design sheet, DrawHobRack reads D5:D17 into
 * rack_design.rack_design_hob, writes its points to the point table's B:C and scales the chart
 * from them. ReflectToHobSheet copies D5:D17 back to C6:C7 and C19:C29. The rack inputs keep one
 * order everywhere: module, pressure angle, then the eleven cells of C19:C29.
 */
#include "hob/HobSheets.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "frame/ChartServices.h"
#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "frame/RegistryNumbers.h"
#include "frame/SheetUtils.h"
#include "hob/HobProfile.h"
#include "hob/HobProfileSheet.h"
#include "hob/RackProfileForm.h"
#include "host/Application.h"
#include "host/Chart.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Array.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::hob {
namespace {

constexpr double kPI = 3.14159265358979;

host::WorksheetRef Doc(int32_t number) { return frame::Document(number); }
// Throws object-not-set when the application has no active sheet, so callers need no null check.
host::WorksheetRef ActiveSheet() {
  host::WorksheetRef ws = frame::App().ActiveSheet();
  if (!ws) throw RuntimeError(err::kObjectNotSet);
  return ws;
}
double Number(host::Worksheet& ws, const char* address) {
  return ToDouble(ws.Range(address)->GetValue());
}

// A 32-bit whole number: 6 when out of range.
int32_t Long(double x) {
  if (!(x >= INT32_MIN && x <= INT32_MAX)) throw RuntimeError(err::kOverflow);
  return static_cast<int32_t>(x);
}

// Series visibility on chart "グラフ 1" of the active sheet, the sheet unprotected meanwhile.
class DrawingSeries {
 public:
  // open_ is initialized from *sheet_, so sheet_ must stay declared before open_; the active sheet
  // stays unprotected for the object's lifetime until Done.
  DrawingSeries() : sheet_(ActiveSheet()), open_(*sheet_) {
    const host::ChartObjectRef object = sheet_->ChartObjects(kHobChartName);
    if (!object) throw RuntimeError(err::kObjectNotSet);
    chart_ = object->Chart();
  }
  // A filtered series is hidden in the chart, so Shown is the negation of IsFiltered.
  bool Shown(int32_t n) { return !chart_->FullSeriesCollection(n)->IsFiltered(); }
  void Show(int32_t n, bool shown) { chart_->FullSeriesCollection(n)->SetIsFiltered(!shown); }
  void Done() { open_.Protect(); }

 private:
  host::WorksheetRef sheet_;
  krv::Unprotected open_;
  host::ChartRef chart_;
};

// The rack inputs of the hob sheet, in HobProfile property order: C6:C7 and C19:C29.
constexpr int32_t kRackInputs = 13;

// Writes `values` (13 rows) to the hob sheet's rack cells: C6:C7 and C19:C29, two blocks.
void WriteHobRackCells(host::Worksheet& hob, const krv::Array& values) {
  // The 13 input rows split at row 2: rows 1–2 go to C6:C7 and rows 3–13 to C19:C29. This reverses
  // the copy in CopyToRackDesign.
  krv::Array head = krv::Array::Block(2, 1);
  krv::Array tail = krv::Array::Block(11, 1);
  for (int32_t i = 1; i <= 2; ++i) head(i, 1) = values(i, 1);
  for (int32_t i = 1; i <= 11; ++i) tail(i, 1) = values(i + 2, 1);
  hob.Range("C6:C7")->SetValue(krv::Value(head));
  hob.Range("C19:C29")->SetValue(krv::Value(tail));
}

HobProfile& RackDesignHob() {
  // Set only by ReadRackDesignInputs, so this throws until the rack design sheet has been read
  // once.
  if (!rack_design.rack_design_hob) throw RuntimeError(err::kObjectNotSet);
  return frame::Fields<HobProfile>(rack_design.rack_design_hob);
}

}  // namespace

// ---- wsHobGeneration ---------------------------------------------------------------------

void UnprotectProfileTable() { Doc(frame::doc::wsHobProfileTable)->Unprotect(); }

bool IsIntersect(host::RangeRef a, host::RangeRef b) {
  return frame::App().Intersect(a, b) != nullptr;
}

// A null target, or a change on another sheet, is ignored before Intersect is called; Intersect
// needs both ranges on one sheet.
void OnHobThicknessKindChange(host::RangeRef target) {
  if (!target) return;
  const host::RangeRef kind = Doc(frame::doc::wsHobGeneration)->Range("C9");
  if (target->Worksheet()->CodeName() != kind->Worksheet()->CodeName()) return;
  if (IsIntersect(target, kind)) UpdateThicknessLabels();
}

// Worked example: z = 20, da = 44, df = 35 gives u = CInt(Int(4.5)·0.5 + 2) = 4 and v =
// Int(22·tan(π/20) ≈ 3.48) + 1 = 4. That makes half width 4, y from 16 to 24, and e = 24 − 23 = 1,
// so the window is not lowered.
HobChartWindow ComputeHobChartWindow(int32_t z, double da, double df) {
  // Rounded half to even: 4.5 gives 4.
  const int16_t u = CInt(krv::Int((da - df) * 0.5) * 0.5 + 2);
  const double w = Finite((da * 0.5) * std::tan(Div(kPI, z)));
  const int16_t v = CInt(krv::Int(w) + 1);
  HobChartWindow win;
  win.half_width = std::max(u, v);
  win.y_min = Long(krv::Int(df * 0.5) - 1);
  win.y_max = Long(static_cast<double>(win.y_min) + 2.0 * win.half_width);
  const double e = static_cast<double>(win.y_max) - (krv::Int(da * 0.5) + 1);
  // Example: z = 6, da = 20, df = 10 gives half width 6 and y 4..16. Then e = 16 − 11 = 5, so
  // y_min drops by Int(5/3) = 1 to 3 and y_max becomes 15.
  if (e > 3) {
    // Lowered: the root circle stays in view.
    win.y_min = Long(win.y_min - krv::Int(e / 3));
    win.y_max = Long(static_cast<double>(win.y_min) + 2.0 * win.half_width);
  }
  return win;
}

void ScaleHobChart() {
  const host::WorksheetRef hob = Doc(frame::doc::wsHobGeneration);
  const int32_t z = CLng(hob->Range("C5")->GetValue());
  // C13 is the tip diameter and S11 the root diameter result. The y axis spans y_min..y_max and
  // the x axis spans −half_width..half_width, so both spans are 2·half_width.
  const HobChartWindow w = ComputeHobChartWindow(z, Number(*hob, "C13"), Number(*hob, "S11"));
  frame::ScaleChartAxes(1, w.y_min, w.y_max, -w.half_width, w.half_width);
}

void ShowHobChartZoom() { frame::InstalledChartServices().ShowForChart(krv::Value(int32_t{1})); }

void ToggleInvoluteSeries() {
  DrawingSeries chart;
  // Series 7 flips independently of all other series.
  chart.Show(7, !chart.Shown(7));
  chart.Done();
}

void ToggleRackContourSeries() {
  DrawingSeries chart;
  const bool rack = chart.Shown(1);
  // Series 1 and 2 are swapped, so after the toggle exactly one of them shows, whatever their
  // states were before.
  chart.Show(1, !rack);
  chart.Show(2, rack);
  chart.Done();
}

void ToggleBallSeries() {
  DrawingSeries chart;
  const bool ball = chart.Shown(10);
  // Series 10 to 13 move together. Showing them hides series 1 and shows series 2; hiding them
  // does the reverse.
  for (int32_t s = 10; s <= 13; ++s) chart.Show(s, !ball);
  chart.Show(1, ball);
  chart.Show(2, !ball);
  chart.Done();
}

void RefreshGear() { RefreshGearOnly(); }

void OpenRackProfileForm() {
  const host::WorksheetRef ws = ActiveSheet();
  // Module and pressure angle come from C6 and C7 of whichever sheet is active, not from a fixed
  // sheet.
  double m = Number(*ws, "C6");
  double alpha = Number(*ws, "C7");
  const krv::ObjectRef form = frame::DefaultInstance(frame::kRackProfileForm);
  ShowProfileForm(frame::Fields<RackProfileForm>(form), m, alpha);
}

void OpenStockAllowanceForm() {
  auto form = std::dynamic_pointer_cast<host::Form>(
      frame::DefaultInstance(frame::kStockAllowanceForm));
  if (!form) throw RuntimeError(err::kObjectNotSet);
  // Modal: the command does not return until the form is closed.
  form->Show(host::vbModal);
}

void SetStandardTipValues() {
  const host::WorksheetRef ws = Doc(frame::doc::wsHobGeneration);
  const double m = Number(*ws, "C6");
  double t = Number(*ws, "F22");
  // Example: m = 2 and F22 = 0.7 give 0.6, written to the tip radius cell C22 after RoundDown to
  // four decimals.
  if (t > 0.3 * m) t = 0.3 * m;  // the tip radius is capped at 0.3 module
  krv::Array values = krv::Array::Block(5, 1);
  values(1, 1) = krv::Value(Number(*ws, "F19"));
  values(2, 1) = krv::Value(Number(*ws, "F20"));
  values(3, 1) = krv::Value(Number(*ws, "F21"));
  values(4, 1) = krv::Value(frame::App().WorksheetFunction()->RoundDown(t, 4));
  // "なし" goes to the tip chamfer cell C23 and to the protuberance cell C26, switching both options
  // off.
  values(5, 1) = krv::Value(std::string("なし"));
  ws->Range("C19:C23")->SetValue(krv::Value(values));
  ws->Range("C26")->SetValue(krv::Value(std::string("なし")));
  ws->Range("A1")->Select();
}

void OpenThicknessConversion() {
  const host::WorksheetRef hob = Doc(frame::doc::wsHobGeneration);
  const host::WorksheetRef ws = Doc(frame::doc::wsThicknessConversion);
  ws->SetVisible(host::xlSheetVisible);
  ws->Select();
  // The text kind in C9 is handed to the conversion sheet's F20.
  ws->Range("F20")->SetValue(krv::Value(ToText(hob->Range("C9")->GetValue())));
  ws->Range("A1")->Select();
}

void OpenGearDataConversion() {
  const host::WorksheetRef ws = Doc(frame::doc::wsGearDataConversion);
  ws->SetVisible(host::xlSheetVisible);
  ws->Select();
  ws->Range("A1")->Select();
}

void CopyToRackDesign() {
  const host::WorksheetRef hob = Doc(frame::doc::wsHobGeneration);
  const host::WorksheetRef rack = Doc(frame::doc::wsHobRackDesign);
  const krv::Value head = hob->Range("C6:C7")->GetValue();
  const krv::Value tail = hob->Range("C19:C29")->GetValue();
  // Rows 1–2 take C6:C7 and rows 3–13 take C19:C29, matching the D5:D17 order that
  // ReadRackDesignInputs reads.
  krv::Array values = krv::Array::Block(kRackInputs, 1);
  for (int32_t i = 1; i <= 2; ++i) values(i, 1) = head.AsArray()(i, 1);
  for (int32_t i = 1; i <= 11; ++i) values(i + 2, 1) = tail.AsArray()(i, 1);
  rack->Range("D5:D17")->SetValue(krv::Value(values));
  rack->SetVisible(host::xlSheetVisible);
  rack->Select();
  rack->Range("A1")->Select();
}

// ---- wsHobRackDesign ---------------------------------------------------------------------

void ClearRackPoints() { Doc(frame::doc::wsHobProfileTable)->Range(kRackPointsRange)->ClearContents(); }

void ReadRackDesignInputs() {
  const host::WorksheetRef ws = Doc(frame::doc::wsHobRackDesign);
  const krv::Value cells = ws->Range("D5:D17")->GetValue();
  const krv::Array& d = cells.AsArray();
  auto number = [&](int32_t i) { return ToDouble(d(i, 1)); };
  // Rows 7 and 10 are text options and the other eleven rows are numbers; the new object replaces
  // any earlier rack in rack_design.
  krv::ObjectRef object = frame::NewInstance(frame::kHobProfile);
  HobProfile& p = frame::Fields<HobProfile>(object);
  p.SetModule(number(1));
  p.SetPressureAngle(number(2));
  p.SetToolAddendum(number(3));
  p.SetToolThickness(number(4));
  p.SetWholeDepth(number(5));
  p.SetTipRadius(number(6));
  p.SetTipChamfer(ToText(d(7, 1)));
  p.SetChamferHeight(number(8));
  p.SetChamferAngle(number(9));
  p.SetProtuberance(ToText(d(10, 1)));
  p.SetProtuberanceAmount(number(11));
  p.SetProtuberanceAngle(number(12));
  p.SetProtuberanceHeight(number(13));
  rack_design.rack_design_hob = object;
}

void WriteRackPoints() {
  HobProfile& rack = RackDesignHob();
  const krv::Array points = rack.ProfilePoints(kProfileStep);
  const host::WorksheetRef table = Doc(frame::doc::wsHobProfileTable);
  const int32_t n = points.Extent(1);
  // Only n rows are written. Stale rows below are removed by ClearRackPoints, which DrawHobRack
  // calls first, and an empty list writes nothing.
  if (n > 0) {
    table->Range(table->Cells(kTableFirstRow, 2), table->Cells(kTableFirstRow + n - 1, 3))
        ->SetValue(krv::Value(points));
  }
  const host::WorksheetRef ws = Doc(frame::doc::wsHobRackDesign);
  krv::Unprotected open(*ws);
  const double m = rack.Module();
  // Half of the pitch π·m. For m = 2 the lines stand at x = ∓3.1416 and run from y = −20 to 20.
  const double x = kPI * m * 0.5;
  // Two vertical segments at x = ∓PI·m/2 from y = −10m to +10m.
  for (const auto& [address, side] : {std::pair{"X5:Y6", -x}, std::pair{"X8:Y9", x}}) {
    krv::Array segment = krv::Array::Block(2, 2);
    segment(1, 1) = krv::Value(side);
    segment(1, 2) = krv::Value(-10 * m);
    segment(2, 1) = krv::Value(side);
    segment(2, 2) = krv::Value(10 * m);
    ws->Range(address)->SetValue(krv::Value(segment));
  }
  open.Protect();
}

void ScaleRackChart() {
  const host::WorksheetRef table = Doc(frame::doc::wsHobProfileTable);
  const host::WorksheetFunctionRef f = frame::App().WorksheetFunction();
  // The extremes are taken over the whole table range B4:C100; Min and Max skip cleared cells.
  const krv::Value xs(krv::ObjectRef(table->Range("B4:B100")));
  const krv::Value ys(krv::ObjectRef(table->Range("C4:C100")));
  double x_min = krv::Int(f->Min(xs));
  double x_max = krv::Int(f->Max(xs)) + 1;
  const double y_min = krv::Int(f->Min(ys));
  const double y_max = krv::Int(f->Max(ys)) + 1;
  // When the x span 2·x_max is narrower than 1.4 times the y span, x is widened symmetrically to
  // ±0.7 times the y span. The y axis top is then set so the x span stays 1.4 times the y span.
  if (2 * x_max < 1.4 * (y_max - y_min)) {
    x_min = krv::Int((y_min - y_max) * 0.5 * 1.4);
    x_max = -x_min;
  }
  const host::WorksheetRef ws = ActiveSheet();
  krv::Unprotected open(*ws);
  const host::ChartObjectRef object = ws->ChartObjects(1);
  if (!object) throw RuntimeError(err::kObjectNotSet);
  const host::ChartRef chart = object->Chart();
  frame::SetAxisScale(*chart->Axes(host::xlValue), y_min, Finite(2 * x_max / 1.4 + y_min));
  frame::SetAxisScale(*chart->Axes(host::xlCategory), x_min, x_max);
  open.Protect();
  ws->Range("A1")->Select();
}

void DrawHobRack() {
  const host::WorksheetRef table = Doc(frame::doc::wsHobProfileTable);
  krv::Unprotected open(*table);
  // The order matters. Clearing comes first so a shorter list leaves no old points. Reading must
  // precede WriteRackPoints, which needs rack_design_hob. Scaling follows the write because it
  // measures B4:C100.
  ClearRackPoints();
  ReadRackDesignInputs();
  WriteRackPoints();
  ScaleRackChart();
  frame::WriteCreditRackDesignSheet();
  open.Protect();
}

void CloseRackDesignSheet() {
  frame::WriteCreditRackDesignSheet();
  // The hob sheet is selected first so it becomes the active sheet before the rack design sheet is
  // hidden.
  Doc(frame::doc::wsHobGeneration)->Select();
  Doc(frame::doc::wsHobRackDesign)->SetVisible(host::xlSheetHidden);
}

void ReflectToHobSheet() {
  const int32_t answer = frame::MsgBox(kReflectQuestion, host::vbYesNo + host::vbQuestion,
                                       kReflectTitle);
  if (answer == host::vbYes) {
    // Events stay off only for the write, so the hob sheet's change handling does not run while
    // the rack cells are filled.
    const krv::EventsOff events(frame::App());
    const krv::Value cells = Doc(frame::doc::wsHobRackDesign)->Range("D5:D17")->GetValue();
    WriteHobRackCells(*Doc(frame::doc::wsHobGeneration), cells.AsArray());
  }
  // The sheet closes on either answer; No only skips the copy.
  CloseRackDesignSheet();
}

void ChamferHeightForDiameter() {
  const host::WorksheetRef rack_sheet = Doc(frame::doc::wsHobRackDesign);
  const host::WorksheetRef hob = Doc(frame::doc::wsHobGeneration);
  // Only the first nine rack rows are read; row 8, the chamfer height, is skipped because it is
  // the value being solved. The protuberance rows are not set.
  const krv::Value cells = rack_sheet->Range("D5:D13")->GetValue();
  const krv::Array& d = cells.AsArray();
  HobProfile p;
  p.SetModule(ToDouble(d(1, 1)));
  p.SetPressureAngle(ToDouble(d(2, 1)));
  p.SetToolAddendum(ToDouble(d(3, 1)));
  p.SetToolThickness(ToDouble(d(4, 1)));
  p.SetWholeDepth(ToDouble(d(5, 1)));
  p.SetTipRadius(ToDouble(d(6, 1)));
  p.SetTipChamfer(ToText(d(7, 1)));
  p.SetChamferAngle(ToDouble(d(9, 1)));
  // The gear values come from the hob sheet's C5, C8 and F10; the target diameter comes from K11
  // of the rack design sheet.
  const double k = p.ChamferHeightFor(Number(*hob, "C5"), Number(*hob, "C8"), Number(*hob, "F10"),
                                      Number(*rack_sheet, "K11"));
  // The result cell is locked: the rack sheet itself is unprotected for the write, whichever
  // sheet is active.
  krv::Unprotected open(*rack_sheet);
  rack_sheet->Range("K12")->SetValue(krv::Value(k));
  open.Protect();
}

}  // namespace krv::hob
