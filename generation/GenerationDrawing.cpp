/*
 * Reads a gear, an end-mill shape and tool settings from the workbook's generation sheets, runs
 * the tool-path generation, and writes its tables and chart series to the active family's sheets.
 * Module state in generation_drawing carries everything between steps: ReadGenerationInputs
 * allocates the gear, tool and settings instances, RunRangeRoad or GenerateAtDiameters fills the
 * result, TakeTables copies the generated tables in, and WriteGenerationResults puts them on the
 * sheets. The sheet mode, taken from the active sheet's code name, picks the family of three
 * sheets to unprotect, write and protect again. A rejected shape sets shapeRejected, and every
 * caller stops on it before generating.
 */
#include "generation/GenerationDrawing.h"

#include <cmath>
#include <optional>
#include <vector>

#include "frame/Documents.h"
#include "frame/ErrorReporting.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "gear/Constants.h"
#include "gear/GearGeometry.h"
#include "generation/GenerationPlot.h"
#include "generation/ToolKindGeometry.h"
#include "generation/ToolRecords.h"
#include "generation/ToolShape.h"
#include "host/Application.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "host/Worksheet.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::generation {

GenerationDrawingModule generation_drawing;

namespace {

using krv::kPI;
constexpr double kDegree = kPI / 180;

constexpr int32_t kFirstPointRow = 7;
constexpr int32_t kFirstTableRow = 8;
// Column 42 is AP; with a sheet row per point, the four columns hold two (x, y) pairs, one per
// flank.
constexpr int32_t kShapeColumn = 42;  // AP: AP:AQ flank L, AR:AS flank R
// The 3001 buffer rows bound the total circle rows of DrawMachiningCircles, separator rows
// included.
constexpr int32_t kCircleRows = 3001;     // the buffer's rows 0..3000
constexpr int32_t kLastCircleRow = 3000;  // the sheet rows cleared run from row 7 to this

GenerationDrawingModule& M() { return generation_drawing; }

// The block of `rows` × `cols` cells whose top-left cell is (row, col); both counts must be at
// least 1.
host::RangeRef Block(host::Worksheet& ws, int32_t row, int32_t col, int32_t rows, int32_t cols) {
  return ws.Range(ws.Cells(row, col), ws.Cells(row + rows - 1, col + cols - 1));
}

/// The table into the sheet from (row, col), one sheet row per table row, in one write.
void WriteTable(host::Worksheet& ws, int32_t row, int32_t col, const PointTable& t) {
  // An unallocated or empty table writes nothing, so the cleared cells stay empty.
  if (!t.IsAllocated() || t.Rows() == 0) return;
  Block(ws, row, col, t.Rows(), t.Columns())->SetValue(t.ToValue());
}

/// Rows `row` to the sheet's last row of columns col to col + cols − 1, cleared.
void ClearDown(host::Worksheet& ws, int32_t row, int32_t col, int32_t cols) {
  Block(ws, row, col, ws.RowsCount() - row + 1, cols)->ClearContents();
}

struct Family {
  int32_t generation, points, coords;
};
// Only the zero-E and centering modes have a family; any other mode gives none, and callers then
// skip protection or raise an error.
std::optional<Family> FamilyOf(std::string_view mode) {
  if (mode == kZeroEMode)
    return Family{frame::doc::wsZeroEGeneration, frame::doc::wsZeroEPoints,
                  frame::doc::wsZeroECoords};
  if (mode == kCenteringMode)
    return Family{frame::doc::wsCenteringGeneration, frame::doc::wsCenteringPoints,
                  frame::doc::wsCenteringCoords};
  return std::nullopt;
}

/// The family's three sheets, generation sheet first.
std::vector<host::WorksheetRef> FamilySheets(const Family& family) {
  return {frame::Document(family.generation), frame::Document(family.points),
          frame::Document(family.coords)};
}

/// The family's sheets unprotected and the host's events and screen updating off for the scope.
/// Finish() protects the three sheets and selects the generation sheet; on any other exit the
/// guards put back what they found, before a failure report shows.
class SheetUpdate {
 public:
  explicit SheetUpdate(std::string_view mode) : family_(FamilyOf(mode)) {
    if (family_) {
      const std::vector<host::WorksheetRef> sheets = FamilySheets(*family_);
      // The three sheets are unprotected before events and screen updating are turned off.
      for (int i = 0; i < 3; ++i) {
        sheets_[i] = sheets[i];
        unprotected_[i].emplace(*sheets_[i]);
      }
    }
    events_.emplace(frame::App());
    screen_.emplace(frame::App());
  }
  // Screen updating and events come back first, then the sheets are protected; with no family only
  // the host settings are restored.
  void Finish() {
    screen_.reset();
    events_.reset();
    if (!family_) return;
    for (int i = 0; i < 3; ++i) unprotected_[i]->Protect();
    sheets_[0]->Select();
  }

 private:
  std::optional<Family> family_;
  host::WorksheetRef sheets_[3];
  std::optional<krv::Unprotected> unprotected_[3];
  std::optional<krv::EventsOff> events_;
  std::optional<krv::ScreenUpdatingOff> screen_;
};

// These three reach the instances held in module state; they are valid only once
// ReadGenerationInputs (and, for Tool, SetupEndmillShape) has allocated them.
gear::GearGeometry& Gear() { return frame::Fields<gear::GearGeometry>(M().gear); }
ToolShape& Tool() { return frame::Fields<ToolShape>(M().tool); }
DiskToolSpec& Settings() { return frame::Fields<DiskToolSpec>(M().settings); }

/// The tables of the generation's module state into the driver's.
void TakeTables() {
  const ToolKindGeometryModule& g = tool_kind_geometry;
  GenerationDrawingModule& m = M();
  m.positions = g.positions;
  m.flanks = g.flanks;
  m.outline = g.outline;
  m.transverse = g.transverse;
  m.placed = g.placed;
  m.rotated = g.rotated;
  m.shape = g.shape;
}

void RunRangeRoad() {
  GenerationDrawingModule& m = M();
  // A fresh result instance each run, so no positions of an earlier run remain.
  m.result = frame::NewInstance(frame::kToolPositionResult);
  GenerateToolPath(Gear(), Tool(), Settings(), frame::Fields<ToolPositionResult>(m.result));
  TakeTables();
}

std::string ActiveCodeName() { return frame::App().ActiveSheet()->CodeName(); }

void ShapeMessage(std::string_view text) {
  // OK-only box (buttons 0) with the reason and the stop line; the flag makes the caller return
  // before generating.
  frame::MsgBox(std::string(text) + "\r\n" + std::string(kDrawingStopped), 0);
  M().shapeRejected = true;
}

}  // namespace

void ReadGenerationInputs(int16_t c) {
  GenerationDrawingModule& m = M();
  // Cleared first so a rejection of an earlier run does not stop this one.
  m.shapeRejected = false;

  const host::WorksheetRef hob = frame::Document(frame::doc::wsHobGeneration);
  const krv::Value gear_cells = hob->Range("C5:C8")->GetValue();
  const krv::Array& g = gear_cells.AsArray();
  m.gear = frame::NewInstance(frame::kGearGeometry);
  gear::GearGeometry& gear = Gear();
  gear.SetTeeth(krv::CDbl(g(1, 1)));
  gear.SetNormalModule(krv::CDbl(g(2, 1)));
  gear.SetNormalPressureAngle(krv::CDbl(g(3, 1)));
  gear.SetHelixAngle(krv::CDbl(g(4, 1)));
  gear.SetThicknessKind("歯直転位係数");
  gear.SetThicknessValue(krv::CDbl(hob->Range("F11")->GetValue()));

  // Rows 4 to 35 of the column in one read; cells(row) is the cell of that sheet row.
  const host::WorksheetRef ws = frame::Document(frame::doc::wsZeroEGeneration);
  const krv::Value column = Block(*ws, 4, c, 32, 1)->GetValue();
  const krv::Array& a = column.AsArray();
  // The read block starts at sheet row 4, so sheet row 4 is array row 1 and row 35 array row 32.
  const auto cell = [&](int32_t row) -> const krv::Value& { return a(row - 3, 1); };
  const auto num = [&](int32_t row) { return krv::CDbl(cell(row)); };
  const double nose = num(30), tip = num(31), taper = num(32), cut = num(33), shoulder = num(34),
               shank = num(35), holder_length = num(28), holder_width = num(29);
  SetupEndmillShape(nose, tip, taper, cut, holder_length, shoulder, shank, holder_width);
  // On rejection the settings are not rebuilt and m.settings keeps its earlier instance.
  if (m.shapeRejected) return;

  m.settings = frame::NewInstance(frame::kDiskToolSpec);
  DiskToolSpec& settings = Settings();
  settings.ToolKind = krv::CStr(cell(4));
  settings.OffsetLength = num(14);
  settings.PositionCount = num(15);
  settings.StartDiameter = num(16);
  settings.EndDiameter = num(17);
  settings.RampStart = num(18);
  settings.RampEnd = num(19);
  settings.DrawShapeGeneration = ws->OLEObjects("CheckBox1")->Object()->Value();
}

void SetupEndmillShape(double R, double W, double taper, double L, double H, double a, double D,
                       double B) {
  GenerationDrawingModule& m = M();
  const double theta = taper * kDegree;
  // Dc is the cutter diameter at the end of the cut length: the tip width (or, for W = 0, the
  // width the nose radius gives) widened by the taper on both sides. E.g. R = 2, W = 0, taper 0:
  // 2·2·tan 45° = 4.
  const double Dc = W != 0 ? W + 2 * L * std::tan(theta)
                           : 2 * R * std::tan((90 * kDegree - theta) * 0.5) + 2 * L * std::tan(theta);
  // With no shoulder angle the shank must start at exactly that diameter; any other Dc rejects the
  // shape before a tool is made.
  if (Dc != D && a == 0) {
    ShapeMessage(kShoulderAngleMessage);
    return;
  }
  m.tool = frame::NewInstance(frame::kToolShape);
  ToolShape& tool = Tool();
  tool.SetKind("endmil");
  tool.SetTaperAngle(taper);
  tool.SetNoseRadius(R);
  tool.SetTipWidth(W);
  tool.SetShankDiameter(D);
  tool.SetCutLength(L);
  // With a shoulder, the shank starts where a cone of angle a, rising from Dc to D, ends: half the
  // difference over tan a past the cut length. E.g. D = 6, Dc = 4, a = 45°: L + 1.
  tool.SetShankStartLength(a == 0 ? L : L + krv::Div((D - Dc) * 0.5, std::tan(a * kDegree)));
  tool.SetHolderLength1(H);
  tool.SetHolderLength2(H);
  tool.SetHolderRightX1(0.5 * B);
  tool.SetHolderRightX2(0.5 * B);
  tool.SetHolderRightX3(0.5 * B);
  tool.SetHolderLeftX1(-0.5 * B);
  tool.SetHolderLeftX2(-0.5 * B);
  tool.SetHolderLeftX3(-0.5 * B);
  // This rejection comes after the tool is built, so m.tool holds the shape that was refused.
  if (W != 0 && W - tool.FullTipWidth() < 0) ShapeMessage(kTipWidthBelowFullMessage);
}

void WriteGenerationResults(int16_t c, int16_t r, int16_t t) {
  const GenerationDrawingModule& m = M();
  // The series index comes from the input column: column 3 gives 3, 4 gives 5, any other 7.
  const int16_t s = c == 3 ? 3 : c == 4 ? 5 : 7;
  const std::optional<Family> family = FamilyOf(m.sheetMode);
  // Writing needs a family; a mode without one raises the object-not-set error.
  if (!family) throw krv::RuntimeError(krv::err::kObjectNotSet);
  const host::WorksheetRef table = frame::Document(family->coords);
  const host::WorksheetRef points = frame::Document(family->points);

  ClearDown(*table, kFirstTableRow, t, 6);
  WriteTable(*table, kFirstTableRow, t, m.flanks);
  table->Cells(5, t)->SetValue(krv::Value(0.0));

  // Thirteen columns from r cover the four tables, which start at r, r + 2, r + 4 and r + 9.
  ClearDown(*points, kFirstPointRow, r, 13);
  WriteTable(*points, kFirstPointRow, r, m.outline);
  WriteTable(*points, kFirstPointRow, r + 2, m.transverse);
  WriteTable(*points, kFirstPointRow, r + 4, m.placed);
  WriteTable(*points, kFirstPointRow, r + 9, m.rotated);

  const bool centering = m.sheetMode == kCenteringMode;
  // The tooth-alignment family keeps its machining-diameter circles in AP:AU: no shape block.
  if (!centering) {
    ClearDown(*points, kFirstPointRow, kShapeColumn, 4);
    if (Settings().DrawsShape() && m.shape.IsAllocated()) {
      WriteTable(*points, kFirstPointRow, kShapeColumn, m.shape);
      // The series end ten rows past the table's last index, as the chart series below do.
      BindShapeSeries(s, m.shape.UBound(1) + 10, "LR");
    }
  }
  const int32_t last_row = m.rotated.UBound(1) + 10;
  if (centering) {
    BindCenteringChartSeries(s, r, last_row, "LR");
  } else {
    BindChartSeries(s, r, last_row, "LR");
  }
}

bool CalcAndDrawGeneration(int16_t c, int16_t r, int16_t t) {
  bool drawn = false;
  frame::RunCalculation([&] {
    GenerationDrawingModule& m = M();
    ReadGenerationInputs(c);
    if (m.shapeRejected) return;
    RunRangeRoad();
    // The mode must be set before SheetUpdate, which picks the sheets from it; the trajectory
    // sheet writes into the zero-E family.
    m.sheetMode = ActiveCodeName();
    if (m.sheetMode == kTrajectoryMode) m.sheetMode = std::string(kZeroEMode);
    // If writing throws, the guard's destructor restores protection and host settings instead of
    // Finish.
    SheetUpdate update(m.sheetMode);
    WriteGenerationResults(c, r, t);
    update.Finish();
    drawn = true;
  });
  return drawn;
}

// Unguarded pair with EndSheetUpdate: both must be called, with the same sheet mode, around the
// writes.
void BeginSheetUpdate() {
  if (const std::optional<Family> family = FamilyOf(M().sheetMode)) {
    for (const host::WorksheetRef& ws : FamilySheets(*family)) ws->Unprotect();
  }
  host::Application& app = frame::App();
  app.SetScreenUpdating(false);
  app.SetEnableEvents(false);
}

void EndSheetUpdate() {
  host::Application& app = frame::App();
  // Turns both settings back on whatever they were before BeginSheetUpdate.
  app.SetScreenUpdating(true);
  app.SetEnableEvents(true);
  const std::optional<Family> family = FamilyOf(M().sheetMode);
  if (!family) return;
  const std::vector<host::WorksheetRef> sheets = FamilySheets(*family);
  for (const host::WorksheetRef& ws : sheets) ws->Protect();
  sheets[0]->Select();
}

krv::Value CalcGeneration() {
  // Input column 3 is used; nothing is written to the sheets.
  ReadGenerationInputs(3);
  // A rejected shape returns an Empty value instead of a positions table.
  if (M().shapeRejected) return krv::Value();
  RunRangeRoad();
  return M().positions.ToValue();
}

void EmptyGenerationCommand() {}

void ReadMachiningDiameters(int16_t c, std::vector<double>& diameters) {
  const host::WorksheetRef ws = frame::Document(frame::doc::wsCenteringGeneration);
  const krv::Value column = Block(*ws, 4, c, 25, 1)->GetValue();  // rows 4 to 28
  const krv::Array& a = column.AsArray();
  const auto cell = [&](int32_t row) -> const krv::Value& { return a(row - 3, 1); };
  const double db = Gear().BaseDiameter();
  diameters.clear();
  // Diameters come from rows 19 to 28 and stop at the first Empty or "" cell, so a gap ends the
  // list.
  for (int32_t row = 19; row <= 28; ++row) {
    const krv::Value& v = cell(row);
    if (v.IsEmpty() || (v.IsString() && v.AsString().empty())) break;
    const double d = krv::CDbl(v);
    // Each diameter must reach the gear's base diameter; a smaller one fails the calculation.
    if (d < db) frame::FailCalculation(std::string(kDiameterBelowBaseMessage));
    diameters.push_back(d);
  }
  if (diameters.empty()) frame::FailCalculation(std::string(kDiameterMissingMessage));
  DiskToolSpec& settings = Settings();
  settings.ToolKind = krv::CStr(cell(4));
  settings.OffsetLength = krv::CDbl(cell(14));
  // One position per diameter after the first: three diameters give 2.
  settings.PositionCount = static_cast<double>(diameters.size()) - 1;
  settings.StartDiameter = 0;
  settings.EndDiameter = 0;
  // The ramp start comes from row 15 here, not row 18 as in ReadGenerationInputs; the start, end
  // and ramp-end values are zeroed.
  settings.RampStart = krv::CDbl(cell(15));
  settings.RampEnd = 0;
}

void DrawMachiningCircles(int16_t c, const std::vector<double>& diameters) {
  std::vector<krv::Array> circles;
  int32_t rows = 0;
  // The first diameter gets no circle; each further one adds its points plus one empty separator
  // row.
  for (std::size_t j = 1; j < diameters.size(); ++j) {
    circles.push_back(Gear().CirclePoints(diameters[j]));
    rows += circles.back().UBound(1) - circles.back().LBound(1) + 2;  // and one empty row
  }
  // Totals above 3001 rows raise the subscript error before anything is cleared.
  if (rows > kCircleRows) throw krv::RuntimeError(krv::err::kSubscript);
  const host::WorksheetRef ws = frame::Document(frame::doc::wsCenteringPoints);
  krv::Unprotected unprotected(*ws);
  // Two columns per input column: column 3 writes AP:AQ (42 and 43).
  const int32_t col = 2 * c + 36;
  Block(*ws, kFirstPointRow, col, kLastCircleRow - kFirstPointRow + 1, 2)->ClearContents();
  if (rows > 0) {
    // Circles of 100 and 100 points give rows = 202; the buffer holds 201 rows: points 1–100, an
    // empty row 101, points 102–201.
    krv::Array buffer = krv::Array::Block(rows - 1, 2);  // the last empty row is not written
    int32_t k = 1;
    for (const krv::Array& p : circles) {
      for (int32_t i = p.LBound(1); i <= p.UBound(1); ++i, ++k) {
        buffer(k, 1) = p(i, p.LBound(2));
        buffer(k, 2) = p(i, p.LBound(2) + 1);
      }
      // Skipping k leaves the separator row empty, which splits the circles into separate curves.
      ++k;
    }
    Block(*ws, kFirstPointRow, col, rows - 1, 2)->SetValue(krv::Value(std::move(buffer)));
  }
  unprotected.Protect();
}

void CalcAndDrawAtDiameters(int16_t c, int16_t r, int16_t t) {
  frame::RunCalculation([&] {
    GenerationDrawingModule& m = M();
    ReadGenerationInputs(c);
    if (m.shapeRejected) return;
    std::vector<double> diameters;
    ReadMachiningDiameters(c, diameters);
    m.result = frame::NewInstance(frame::kToolPositionResult);
    GenerateAtDiameters(Gear(), Tool(), Settings(), diameters,
                        frame::Fields<ToolPositionResult>(m.result));
    TakeTables();
    // Unlike CalcAndDrawGeneration, the trajectory mode is not mapped here, so only the two family
    // sheets write anything.
    m.sheetMode = ActiveCodeName();
    {
      SheetUpdate update(m.sheetMode);
      WriteGenerationResults(c, r, t);
      update.Finish();
    }
    DrawMachiningCircles(c, diameters);
  });
}

}  // namespace krv::generation
