/*
 * Reads the gear inputs and the hob inputs from the hob generation sheet into new registry
 * instances, which it keeps in hob_profile_sheet. It then clears the point table and fills it with
 * lists from HobProfile and GearGeometry. Each chart series is bound to the rows it was written
 * to, seven results go to S5:S11, and two mark circles are drawn. RunHobProfile is the full path:
 * read gear, read hob, clear, fill. FillProfileTable must follow both reads, because Gear() and
 * Rack() throw kObjectNotSet until those instances are stored. RefreshGearOnly repeats only the
 * gear read and the marks, and UpdateThicknessLabels relabels the thickness rows for the kind in
 * C9.
 */
#include "hob/HobProfileSheet.h"

#include <string>

#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "frame/RegistryNumbers.h"
#include "gear/Constants.h"
#include "gear/GearGeometry.h"
#include "gear/GearMath.h"
#include "generation/ContourTrace.h"
#include "hob/HobProfile.h"
#include "host/Application.h"
#include "host/Chart.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "host/Worksheet.h"
#include "runtime/Array.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/NoSolution.h"

namespace krv::hob {
namespace {

using gear::GearGeometry;

// Point-table columns: the x column of each list (y is the next one).
enum Column : int32_t {
  // Each list uses a column pair, with x in the listed column and y in the next one;
  // ClearProfileTable empties every column from kRackColumn through kLastClearedColumn.
  kRackColumn = 2,                // B:C
  kTransverseRackColumn = 4,      // D:E
  kPositionsColumn = 6,           // F:G
  kTipCircleColumn = 8,           // H:I
  kPitchCircleColumn = 10,        // J:K
  kBaseCircleColumn = 12,         // L:M
  kRootCircleColumn = 14,         // N:O
  kFormCircleColumn = 16,         // P:Q
  kMark1Column = 18,              // R:S
  kMark2Column = 20,              // T:U
  kContourColumn = 22,            // V:W
  kInvoluteColumn = 24,           // X:Y
  kPitchLinesColumn = 26,         // Z:AA
  kBallColumn = 28,               // AB:AC
  kBallTransverseColumn = 30,     // AD:AE
  kBallContactCircleColumn = 32,  // AF:AG
  kBallInvoluteColumn = 34,       // AH:AI
  kLastClearedColumn = 49,        // AW
};
constexpr int32_t kClearedLastRow = 10000;

// Series of "グラフ 1".
constexpr int32_t kPositionsSeries = 1;
constexpr int32_t kContourSeries = 2;
constexpr int32_t kInvoluteSeries = 7;
// Series 10 to 13 hold the ball lists and are hidden when the thickness kind is not kObdKind.
constexpr int32_t kFirstBallSeries = 10;
constexpr int32_t kLastBallSeries = 13;
constexpr int32_t kMark1Series = 14;
constexpr int32_t kMark2Series = 15;
// The rows an invalid rack narrows series 1, 2 and 7 to.
constexpr int32_t kNarrowLastRow = 10;

// Compared with TipChamfer(); any other text, "" included, counts as no chamfer.
const char* const kYes = "あり";

// Colours and labels of the thickness rows.
constexpr int32_t kGrey = 166 + 256 * 166 + 65536 * 166;
// Colours are R + 256·G + 65536·B, so kGrey is (166, 166, 166) and kAuxInUse is (230, 184, 183).
constexpr int32_t kAuxInUse = 230 + 256 * 184 + 65536 * 183;
constexpr int32_t kBlack = 0;

// One row per thickness kind: at_cutting, finished and aux become the labels of B10:B12, fill and
// font colour C12, diagonal crosses B12:C12, and obd_button sets the button's visibility.
struct LabelRow {
  const char* kind;
  const char* at_cutting;
  const char* finished;
  const char* aux;
  int32_t fill;
  int32_t font;
  bool diagonal;
  bool obd_button;
};
// Only the OBD row shows the button; the two shift-coefficient kinds grey C12 and strike it
// through, since they use no auxiliary value.
const LabelRow kLabelRows[] = {
    {"歯直転位係数", " 歯直転位係数（歯切時）", " 歯直転位係数（完成）", "", kGrey, kGrey, true,
     false},
    {"軸直転位係数", " 軸直転位係数（歯切時）", " 軸直転位係数（完成）", "", kGrey, kGrey, true,
     false},
    {"OBD", "OBD（歯切時）", "OBD（完成）", "ﾎﾞｰﾙ径", kAuxInUse, kBlack, false, true},
    {"ﾏﾀｷﾞ歯厚", " ﾏﾀｷﾞ歯厚  （歯切時）", " ﾏﾀｷﾞ歯厚  （完成）", "　　 ﾏﾀｷﾞ枚数", kAuxInUse,
     kBlack, false, false},
};

host::WorksheetRef HobSheet() { return frame::Document(frame::doc::wsHobGeneration); }
host::WorksheetRef TableSheet() { return frame::Document(frame::doc::wsHobProfileTable); }

double Number(host::Worksheet& ws, const char* address) {
  return ToDouble(ws.Range(address)->GetValue());
}
std::string Text(host::Worksheet& ws, const char* address) {
  return ToText(ws.Range(address)->GetValue());
}

// Gear() and Rack() only return an instance that ReadGearInputs or ReadHobInputs has stored;
// before that they raise kObjectNotSet.
GearGeometry& Gear() {
  if (!hob_profile_sheet.gear) throw RuntimeError(err::kObjectNotSet);
  return frame::Fields<GearGeometry>(hob_profile_sheet.gear);
}
HobProfile& Rack() {
  if (!hob_profile_sheet.hob) throw RuntimeError(err::kObjectNotSet);
  return frame::Fields<HobProfile>(hob_profile_sheet.hob);
}

// Raises kObjectNotSet when the hob sheet has no chart object named kHobChartName.
host::ChartRef HobChart() {
  const host::ChartObjectRef object = HobSheet()->ChartObjects(kHobChartName);
  if (!object) throw RuntimeError(err::kObjectNotSet);
  return object->Chart();
}

// Showing a series means clearing its filtered flag, so shown and IsFiltered are opposite.
void SetShown(host::Chart& chart, int32_t series, bool shown) {
  chart.FullSeriesCollection(series)->SetIsFiltered(!shown);
}

host::RangeRef Block(host::Worksheet& ws, int32_t first_row, int32_t column, int32_t last_row,
                     int32_t last_column) {
  return ws.Range(ws.Cells(first_row, column), ws.Cells(last_row, last_column));
}

// Writes the list to its two columns from row 4 in one block; returns its point count.
int32_t WriteList(host::Worksheet& table, int32_t column, const krv::Array& list) {
  // The row count is extent 1 of the list; an unallocated or empty list writes nothing and returns
  // 0, leaving the cleared cells blank.
  const int32_t n = list.IsAllocated() ? list.Extent(1) : 0;
  if (n > 0) {
    Block(table, kTableFirstRow, column, kTableFirstRow + n - 1, column + 1)
        ->SetValue(krv::Value(list));
  }
  return n;
}

// Series `series` on rows 4 to last_row of the column pair.
void BindSeries(host::Chart& chart, host::Worksheet& table, int32_t series, int32_t column,
                int32_t last_row) {
  // last_row is an absolute sheet row, not a count; x comes from column and y from column + 1 over
  // the same rows.
  const host::SeriesRef s = chart.FullSeriesCollection(series);
  s->SetXValues(krv::Value(krv::ObjectRef(Block(table, kTableFirstRow, column, last_row, column))));
  s->SetValues(
      krv::Value(krv::ObjectRef(Block(table, kTableFirstRow, column + 1, last_row, column + 1))));
}

void DrawMark(host::Chart& chart, host::Worksheet& table, int32_t series, int32_t column,
              double diameter) {
  // A diameter of 0 means no mark: the series is hidden and its table rows are not rewritten.
  if (diameter == 0) {
    SetShown(chart, series, false);
    return;
  }
  SetShown(chart, series, true);
  WriteList(table, column, Gear().CirclePoints(diameter));
}

}  // namespace

// Cells C5 to C10 and C12 go into the new GearGeometry, while C11, C13, S17 and S18 go into the
// module state. The object is stored before returning so Gear() finds it; a second call replaces
// the stored instance.
krv::ObjectRef ReadGearInputs() {
  const host::WorksheetRef ws = HobSheet();
  krv::ObjectRef object = frame::NewInstance(frame::kGearGeometry);
  GearGeometry& g = frame::Fields<GearGeometry>(object);
  g.SetTeeth(Number(*ws, "C5"));
  g.SetNormalModule(Number(*ws, "C6"));
  g.SetNormalPressureAngle(Number(*ws, "C7"));
  g.SetHelixAngle(Number(*ws, "C8"));
  g.SetThicknessKind(Text(*ws, "C9"));
  g.SetThicknessValue(Number(*ws, "C10"));
  g.SetMeasureAux(Number(*ws, "C12"));
  HobProfileSheetModule& m = hob_profile_sheet;
  m.finished_thickness = Number(*ws, "C11");
  m.tip_diameter = Number(*ws, "C13");
  m.mark_diameter1 = Number(*ws, "S17");
  m.mark_diameter2 = Number(*ws, "S18");
  m.gear = object;
  return object;
}

// Module and pressure angle come from C6 and C7, the same cells the gear reads, so gear and rack
// always share them; C17 and C18 set the rolling steps RackPositions uses.
krv::ObjectRef ReadHobInputs() {
  const host::WorksheetRef ws = HobSheet();
  krv::ObjectRef object = frame::NewInstance(frame::kHobProfile);
  HobProfile& p = frame::Fields<HobProfile>(object);
  p.SetModule(Number(*ws, "C6"));
  p.SetPressureAngle(Number(*ws, "C7"));
  p.SetToolAddendum(Number(*ws, "C19"));
  p.SetToolThickness(Number(*ws, "C20"));
  p.SetWholeDepth(Number(*ws, "C21"));
  p.SetTipRadius(Number(*ws, "C22"));
  p.SetTipChamfer(Text(*ws, "C23"));
  p.SetChamferHeight(Number(*ws, "C24"));
  p.SetChamferAngle(Number(*ws, "C25"));
  p.SetProtuberance(Text(*ws, "C26"));
  p.SetProtuberanceAmount(Number(*ws, "C27"));
  p.SetProtuberanceAngle(Number(*ws, "C28"));
  p.SetProtuberanceHeight(Number(*ws, "C29"));
  hob_profile_sheet.step_pitches = Number(*ws, "C17");
  hob_profile_sheet.step_divisions = Number(*ws, "C18");
  hob_profile_sheet.hob = object;
  return object;
}

// Empties columns B through AW from the first table row down to the sheet's last row, so no points
// from a longer earlier run remain.
void ClearProfileTable() {
  const host::WorksheetRef table = TableSheet();
  Block(*table, kTableFirstRow, kRackColumn, kClearedLastRow, kLastClearedColumn)->ClearContents();
  Block(*table, kTableFirstRow, kRackColumn, table->RowsCount(), kLastClearedColumn)
      ->ClearContents();
}

// The gear is read before the hob, and both before FillProfileTable, because the fill reads them
// through Gear() and Rack(); the table is protected again before it is hidden.
void RunHobProfile() {
  host::Application& app = frame::App();
  const krv::ScreenUpdatingOff screen(app);
  const host::WorksheetRef hob = HobSheet();
  const host::WorksheetRef table = TableSheet();
  hob->Select();
  krv::Unprotected hob_open(*hob);
  krv::Unprotected table_open(*table);
  const krv::EventsOff events(app);
  ReadGearInputs();
  ReadHobInputs();
  ClearProfileTable();
  FillProfileTable();
  table_open.Protect();
  hob_open.Protect();
  table->SetVisible(host::xlSheetHidden);
}

void FillProfileTable() {
  const host::ChartRef chart = HobChart();
  const host::WorksheetRef table = TableSheet();
  const host::WorksheetRef sheet = HobSheet();
  HobProfile& rack = Rack();
  GearGeometry& g = Gear();
  const HobProfileSheetModule& m = hob_profile_sheet;

  // IsInvalid shows its own messages and may rewrite rack fields. On failure series 1, 2 and 7 are
  // narrowed to row 10 and nothing else is written, so S5:S11 and the marks keep their earlier
  // values.
  if (rack.IsInvalid()) {
    BindSeries(*chart, *table, kPositionsSeries, kPositionsColumn, kNarrowLastRow);
    BindSeries(*chart, *table, kContourSeries, kContourColumn, kNarrowLastRow);
    BindSeries(*chart, *table, kInvoluteSeries, kInvoluteColumn, kNarrowLastRow);
    return;
  }

  // z, β and x come from the gear instance, so every rack member below sees the gear sheet's
  // values, not the hob's.
  const double z = g.Teeth();
  const double beta = g.HelixAngle();
  const double x = g.NormalShift();

  WriteList(*table, kRackColumn, rack.ProfilePoints(kProfileStep));
  WriteList(*table, kTransverseRackColumn, rack.TransverseProfile(kProfileStep, beta, x));
  const krv::Array positions =
      rack.RackPositions(kProfileStep, z, beta, x, m.step_pitches, m.step_divisions);
  const int32_t n_positions = WriteList(*table, kPositionsColumn, positions);
  // The series runs to absolute row n_positions + 9, past the written block; rows beyond it stay
  // blank after the clear.
  BindSeries(*chart, *table, kPositionsSeries, kPositionsColumn, n_positions + 9);

  WriteList(*table, kTipCircleColumn, g.CirclePoints(m.tip_diameter));
  WriteList(*table, kPitchCircleColumn, g.CirclePoints(g.PitchDiameter()));
  WriteList(*table, kBaseCircleColumn, g.CirclePoints(g.BaseDiameter()));
  WriteList(*table, kRootCircleColumn, g.CirclePoints(rack.RootDiameter(z, beta, x)));
  WriteList(*table, kFormCircleColumn, g.CirclePoints(rack.FormDiameter(z, beta, x)));

  krv::Value contour;
  // TraceContour fills contour from the rolled positions; when it yields no array, 0 rows are
  // written and series 2 is bound to rows up to 10 only.
  generation::TraceContour(krv::Value(positions), contour);
  const int32_t n_contour =
      contour.IsArray() ? WriteList(*table, kContourColumn, contour.AsArray()) : 0;
  BindSeries(*chart, *table, kContourSeries, kContourColumn, n_contour + 10);

  // The finished profile shift is recovered from the finished thickness in C11 and turned into a
  // base space angle in degrees (180/PI per radian); Div and Finite raise instead of giving inf or
  // NaN.
  const double x_finished =
      ToDouble(gear::NormalProfileShift(z, g.NormalModule(), g.NormalPressureAngle(), beta,
                                        m.finished_thickness, g.MeasureAux(), g.ThicknessKind()));
  const double finished_angle =
      Finite(Div(180, krv::kPI) *
             gear::BaseSpaceAngle(z, g.NormalPressureAngle(), beta, x_finished));
  const int32_t n_involute =
      WriteList(*table, kInvoluteColumn, g.InvolutePoints(m.tip_diameter, finished_angle));
  BindSeries(*chart, *table, kInvoluteSeries, kInvoluteColumn, n_involute + 10);

  WriteList(*table, kPitchLinesColumn, g.PitchLines(m.tip_diameter));

  const host::OLEObjectRef obd_button = sheet->OLEObjects(kObdButton);
  // Only the OBD kind writes the ball lists; other kinds hide series 10 to 13 and the contour
  // series, show the positions series and hide the button.
  if (g.ThicknessKind() == kObdKind) {
    const double ball = g.MeasureAux();
    WriteList(*table, kBallColumn, g.BallPoints(ball));
    WriteList(*table, kBallTransverseColumn, g.BallPointsTransverse(ball));
    WriteList(*table, kBallContactCircleColumn, g.CirclePoints(g.BallContactDiameter(ball)));
    WriteList(*table, kBallInvoluteColumn,
              g.InvolutePoints(m.tip_diameter, g.BallSectionSpaceAngleDeg(ball)));
    obd_button->SetVisible(true);
  } else {
    for (int32_t s = kFirstBallSeries; s <= kLastBallSeries; ++s) SetShown(*chart, s, false);
    SetShown(*chart, kPositionsSeries, true);
    SetShown(*chart, kContourSeries, false);
    obd_button->SetVisible(false);
  }

  // Without a chamfer the start is the tip diameter and the thickness the tip arc, so both chamfer
  // sizes come out 0. With tip 64 and start 63.03953, the radial chamfer is (64 − 63.03953)·0.5 =
  // 0.480235.
  const double tip = m.tip_diameter;
  const double tip_arc = g.ArcThicknessAt(tip);
  double chamfer_start = tip;
  double tip_thickness = tip_arc;
  if (rack.TipChamfer() == kYes) {
    chamfer_start = rack.ChamferStartDiameter(z, beta, x);
    tip_thickness = rack.ChamferThicknessAt(z, beta, x, tip);
  }
  // No chamfer crossing: the start and the two chamfer sizes are all "no solution".
  const bool no_crossing = chamfer_start == krv::kNoSolution;
  const double radial_chamfer = no_crossing ? krv::kNoSolution : (tip - chamfer_start) * 0.5;
  const double flank_chamfer = no_crossing ? krv::kNoSolution : (tip_arc - tip_thickness) / 2;

  // Order of S5:S11: chamfer start, tip thickness, radial chamfer, flank chamfer, undercut text,
  // form diameter, root diameter.
  krv::Array results = krv::Array::Block(7, 1);
  results(1, 1) = krv::Value(chamfer_start);
  results(2, 1) = krv::Value(tip_thickness);
  results(3, 1) = krv::Value(radial_chamfer);
  results(4, 1) = krv::Value(flank_chamfer);
  results(5, 1) = krv::Value(rack.Undercut(z, beta, x));
  results(6, 1) = krv::Value(rack.FormDiameter(z, beta, x));
  results(7, 1) = krv::Value(rack.RootDiameter(z, beta, x));
  sheet->Range("S5:S11")->SetValue(krv::Value(results));

  // The marks are drawn after the table so they use the same gear instance the lists came from.
  UpdateProfileChart();
}

void UpdateProfileChart() {
  const host::ChartRef chart = HobChart();
  const host::WorksheetRef table = TableSheet();
  DrawMark(*chart, *table, kMark1Series, kMark1Column, hob_profile_sheet.mark_diameter1);
  DrawMark(*chart, *table, kMark2Series, kMark2Column, hob_profile_sheet.mark_diameter2);
}

// Re-reads only the gear inputs and redraws the two marks; the rack, the point lists and S5:S11
// are not recomputed, and events stay on.
void RefreshGearOnly() {
  host::Application& app = frame::App();
  const krv::ScreenUpdatingOff screen(app);
  const host::WorksheetRef hob = HobSheet();
  const host::WorksheetRef table = TableSheet();
  krv::Unprotected hob_open(*hob);
  krv::Unprotected table_open(*table);
  ReadGearInputs();
  UpdateProfileChart();
  table_open.Protect();
  hob_open.Protect();
}

// The first row whose kind equals the text wins; an unknown kind changes nothing and returns
// false.
bool ApplyThicknessLabels(host::Worksheet& ws, const std::string& kind) {
  for (const LabelRow& row : kLabelRows) {
    if (kind != row.kind) continue;
    krv::Array labels = krv::Array::Block(3, 1);
    labels(1, 1) = krv::Value(std::string(row.at_cutting));
    labels(2, 1) = krv::Value(std::string(row.finished));
    labels(3, 1) = krv::Value(std::string(row.aux));
    ws.Range("B10:B12")->SetValue(krv::Value(labels));
    const host::RangeRef aux = ws.Range("C12");
    aux->Interior()->SetColor(row.fill);
    aux->Font()->SetColor(row.font);
    ws.Range("B12:C12")
        ->Borders(host::xlDiagonalDown)
        ->SetLineStyle(row.diagonal ? host::xlContinuous : host::xlLineStyleNone);
    ws.OLEObjects(kObdButton)->SetVisible(row.obd_button);
    return true;
  }
  return false;
}

// Events are switched off while the labels, colours and button visibility change; the result of
// ApplyThicknessLabels is not used.
void UpdateThicknessLabels() {
  host::Application& app = frame::App();
  const krv::EventsOff events(app);
  const host::WorksheetRef ws = HobSheet();
  krv::Unprotected open(*ws);
  ApplyThicknessLabels(*ws, Text(*ws, "C9"));
  open.Protect();
}

}  // namespace krv::hob
