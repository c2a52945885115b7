/*
 * Implements the lead modification sheet's commands. ReflectMeasurement runs CheckLeadRange, which
 * builds a fresh FlankModification from the adjustment, lead and measurement input sheets, and
 * then CheckProfileDataCount, which copies the profile sheet's points into profileTable. Either
 * check can set checkFailed, and the chain stops there. The tables are then computed from those
 * two pieces of module state before any block is written. The chart commands derive one axis
 * window from a block of the measurement-data sheet and apply it to four named charts, and
 * ClearMeasurementData empties the blocks that reflecting writes.
 */
#include "modification/LeadModificationSheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "frame/Documents.h"
#include "frame/ErrorReporting.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/SheetControl.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "modification/AdjustNcOutputSheet.h"
#include "modification/AxisAlignForm.h"
#include "modification/ChartWindows.h"
#include "modification/FlankModification.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::modification {

// Shared between the steps: CheckLeadRange leaves flankMod here, CheckProfileDataCount leaves
// profileTable, and both report through checkFailed, which ReflectMeasurement reads after each
// call.
LeadModificationSheetModule lead_modification_sheet;

namespace {

// Lets rounding in the cell values pass: (JudgeHigh − JudgeLow) must equal EvalWidth only to
// within this.
constexpr double kRangeTolerance = 1e-8;
constexpr std::array<std::string_view, 4> kProfCharts = {"prof1", "prof2", "prof3", "prof4"};
constexpr std::array<std::string_view, 4> kLeadCharts = {"lead1", "lead2", "lead3", "lead4"};

// Every document lookup goes through here, so a missing worksheet raises kObjectNotSet at once
// instead of being used later.
host::WorksheetRef Doc(int32_t number) {
  host::WorksheetRef ws = frame::Document(number);
  if (!ws) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return ws;
}

host::RangeRef Block(host::Worksheet& ws, int32_t row1, int32_t column1, int32_t row2,
                     int32_t column2) {
  return ws.Range(ws.Cells(row1, column1), ws.Cells(row2, column2));
}

// A block's value as a 1-based 2-D array (a single cell reads as a scalar).
krv::Array Read(host::Worksheet& ws, int32_t row1, int32_t column1, int32_t row2,
                int32_t column2) {
  krv::Value v = Block(ws, row1, column1, row2, column2)->GetValue();
  if (v.IsArray()) return v.AsArray();
  // Wrapping a single cell as a 1×1 matrix lets callers index (1, 1) the same way for a one-cell
  // block and for a larger one.
  krv::Array one = krv::Array::Matrix(1, 1, 1, 1);
  one(1, 1) = std::move(v);
  return one;
}

// Writes a table into the range of exactly its shape from (row, column).
void WriteTable(host::Worksheet& ws, int32_t row, int32_t column, const krv::Value& table) {
  const krv::Array& t = table.AsArray();
  // The shape comes from the bounds of both dimensions, so the 0-based LeadTable (7×2) and
  // LeadCurves (53×7) fill exactly as many cells as the 1-based traces.
  const int32_t rows = t.UBound(1) - t.LBound(1) + 1, columns = t.UBound(2) - t.LBound(2) + 1;
  ws.Cells(row, column)->Resize(rows, columns)->SetValue(table);
}

// Text and empty cells are not counted, so a gap or a label in the column lowers the count.
int64_t CountNumbers(const krv::Array& a) {
  int64_t n = 0;
  for (int32_t r = a.LBound(1); r <= a.UBound(1); ++r)
    for (int32_t c = a.LBound(2); c <= a.UBound(2); ++c)
      if (a(r, c).IsNumber()) ++n;
  return n;
}

// The window of a family of lead-sheet charts from a block of the measurement-data sheet:
// positions in `position_column` from `first_row` down, six deviation columns after it.
ChartFamilyWindow FamilyWindow(int32_t position_column, int32_t first_row, int32_t below,
                               int32_t above) {
  const host::WorksheetRef data = Doc(frame::doc::wsMeasurementData);
  // This is the last non-empty cell of the position column, found upward from the sheet's last
  // row; a blank above it still lies inside the block that is read.
  const int32_t last =
      data->Cells(data->RowsCount(), position_column)->End(host::xlUp)->Row();
  const int32_t n = last - first_row + 1;
  // Fewer than two rows: nothing to scale, and nothing unprotected yet.
  if (n < 2) throw krv::RuntimeError(krv::err::kSubscript);
  const krv::Array block = Read(*data, first_row, position_column, last, position_column + 6);
  double x_min = 0, x_max = 0;
  // The position extremes include the first and last rows. Those rows repeat the first and last
  // positions, so they do not widen the range.
  for (int32_t i = 1; i <= n; ++i) {
    const double x = krv::ToDouble(block(i, 1));
    if (i == 1 || x < x_min) x_min = x;
    if (i == 1 || x > x_max) x_max = x;
  }
  // Rows 2..n − 1 only: the first and last rows are the lead block's end markers.
  double d_min = krv::ToDouble(block(2, 2)), d_max = d_min;
  for (int32_t i = 2; i <= n - 1; ++i)
    for (int32_t c = 2; c <= 7; ++c) {
      const double d = krv::ToDouble(block(i, c));
      d_min = std::min(d_min, d);
      d_max = std::max(d_max, d);
    }
  ChartFamilyWindow w;
  // Positions set the vertical range. Example: x_min 3.7 with below −1 gives 2, and x_max 10.2
  // with above 2 gives 12.
  w.v_min = std::floor(x_min) + below;
  w.v_max = std::floor(x_max) + above;
  // Deviations set the horizontal range, padded in hundredths. Example: d_min −0.0137 gives (−2 −
  // 2)/100 = −0.04, and d_max 0.021 gives (2 + 3)/100 = 0.05.
  w.x_min = (std::floor(100 * d_min) - 2) / 100;
  w.x_max = (std::floor(100 * d_max) + 3) / 100;
  return w;
}

void ShowFamily(const std::string& key) {
  // The form's default instance is used, and the key tells it which chart family to act on.
  const krv::ObjectRef form = frame::DefaultInstance(frame::kAxisAlignForm);
  ShowForChartFamily(frame::Fields<AxisAlignForm>(form), key);
}

}  // namespace

void CheckLeadRange() {
  LeadModificationSheetModule& m = lead_modification_sheet;
  // A new instance on every check, so no field survives from an earlier run. flankMod is replaced
  // even when the check then fails.
  m.flankMod = frame::NewInstance(frame::kFlankModification);
  FlankModification& f = frame::Fields<FlankModification>(m.flankMod);
  const host::WorksheetRef adjust = Doc(frame::doc::wsAdjustNcOutput);
  const host::WorksheetRef lead = Doc(frame::doc::wsLeadModification);
  const host::WorksheetRef input = Doc(frame::doc::wsMeasurementInput);
  // O5:O8 holds the teeth, normal module, pressure angle and helix angle in that order.
  const krv::Array gear = Read(*adjust, 5, 15, 8, 15);  // O5:O8
  f.Teeth = krv::ToDouble(gear(1, 1));
  f.NormalModule = krv::ToDouble(gear(2, 1));
  f.NormalPressureAngle = krv::ToDouble(gear(3, 1));
  f.HelixAngle = krv::ToDouble(gear(4, 1));
  f.HelixHand = krv::ToTextOrEmpty(adjust->Range("C4")->GetValue());
  const int32_t u = LeadModificationSheetModule::kColumnU, e = LeadModificationSheetModule::kColumnE;
  const krv::Array face = Read(*lead, 4, u, 28, u);  // U4:U28, row r at r − 3
  // Maps a sheet row to its array row; for example, U26 is face(23, 1).
  auto at_u = [&](int32_t row) { return krv::ToDouble(face(row - 3, 1)); };
  f.FaceWidth = at_u(4);
  f.EvalWidth = at_u(5);
  f.CrowningEnd1 = at_u(6);
  f.CrowningEnd2 = at_u(7);
  f.JudgeHigh = at_u(10);
  f.JudgeLow = at_u(11);
  f.SectionPos1 = at_u(26);
  f.SectionPos2 = at_u(27);
  f.SectionPos3 = at_u(28);
  // Column 1 is flank L (E) and column 2 is flank R (F). The rows are the crowning and then the
  // slopes of traces 1 to 3.
  const krv::Array flanks = Read(*lead, 5, e, 8, e + 1);  // E5:F8
  f.LeadCrowningL = krv::ToDouble(flanks(1, 1));
  f.HelixSlopeL1 = krv::ToDouble(flanks(2, 1));
  f.HelixSlopeL2 = krv::ToDouble(flanks(3, 1));
  f.HelixSlopeL3 = krv::ToDouble(flanks(4, 1));
  f.LeadCrowningR = krv::ToDouble(flanks(1, 2));
  f.HelixSlopeR1 = krv::ToDouble(flanks(2, 2));
  f.HelixSlopeR2 = krv::ToDouble(flanks(3, 2));
  f.HelixSlopeR3 = krv::ToDouble(flanks(4, 2));
  // D26:D28 are the cells DeriveLeadMeasDiameters writes, and D7 and D8 are the profile evaluation
  // diameters.
  const krv::Array measured = Read(*input, 7, 4, 28, 4);  // D7:D28, row r at r − 6
  f.LeadMeasDia1 = krv::ToDouble(measured(26 - 6, 1));
  f.LeadMeasDia2 = krv::ToDouble(measured(27 - 6, 1));
  f.LeadMeasDia3 = krv::ToDouble(measured(28 - 6, 1));
  f.ProfileEvalDia1 = krv::ToDouble(measured(7 - 6, 1));
  f.ProfileEvalDia2 = krv::ToDouble(measured(8 - 6, 1));
  // The hand as the NC programs and the lead formula read it: a text that is neither hand
  // would otherwise give left-hand leads.
  if (!IsHelixHand(f.HelixHand)) {
    // The hand check returns before the range check, so at most one message appears.
    ShowUnusableHand(adjust->Name(), f.HelixHand);
    m.checkFailed = true;
    return;
  }
  // Example: U10 = 10, U11 = −10 and U5 = 20 pass; U5 = 19.99 shows the notice. All fields are
  // already set when the flag is raised.
  if (std::abs((f.JudgeHigh - f.JudgeLow) - f.EvalWidth) > kRangeTolerance) {
    frame::MsgBox(std::string(kLeadRangeMismatchMessage), 0);
    m.checkFailed = true;
  }
}

void CheckProfileDataCount() {
  LeadModificationSheetModule& m = lead_modification_sheet;
  const int16_t expected =
      krv::CInt(Doc(frame::doc::wsZeroEGeneration)->Range("C15")->GetValue());
  const host::WorksheetRef profile = Doc(frame::doc::wsProfileModification);
  // S6:S300 must hold exactly n numbers, and they must stand in S6:S(5 + n): no gap, no rows
  // left over from a longer table, and no table of zero points.
  krv::Array rows;
  // expected >= 1 short-circuits, so a count of zero or less fails without reading the column.
  bool matches =
      expected >= 1 && CountNumbers(Read(*profile, 6, 19, 300, 19)) == expected;  // S6:S300
  if (matches) {
    // The second count covers only S6:S(5 + n). Example: n = 3 with numbers in S6, S7 and S9
    // counts 3 over the whole column but only 2 here.
    rows = Read(*profile, 6, 19, 5 + expected, 23);  // S:W of the n rows
    krv::Array s = krv::Array::Matrix(1, expected, 1, 1);
    for (int32_t i = 1; i <= expected; ++i) s(i, 1) = rows(i, 1);
    matches = CountNumbers(s) == expected;
  }
  if (!matches) {
    frame::MsgBox(std::string(kProfileCountMessage), 0);
    m.checkFailed = true;
    return;
  }
  // Column V of the read block is not carried over; the table takes S, T, U and W.
  krv::Array table = krv::Array::Matrix(1, expected, 1, 4);
  for (int32_t i = 1; i <= expected; ++i) {
    table(i, 1) = krv::ToDouble(rows(i, 1));  // S
    table(i, 2) = krv::ToDouble(rows(i, 2));  // T
    table(i, 3) = krv::ToDouble(rows(i, 3));  // U
    table(i, 4) = krv::ToDouble(rows(i, 5));  // W
  }
  // Assigned only after both counts pass, so a failed check leaves the previous profileTable in
  // place.
  m.profileTable = std::move(table);
}

void ReflectMeasurement() {
  LeadModificationSheetModule& m = lead_modification_sheet;
  // Reset here so a failure from an earlier run does not stop this one.
  m.checkFailed = false;
  CheckLeadRange();
  if (m.checkFailed) return;
  CheckProfileDataCount();
  if (m.checkFailed) return;

  const host::WorksheetRef lead = Doc(frame::doc::wsLeadModification);
  const host::WorksheetRef data = Doc(frame::doc::wsMeasurementData);
  const FlankModification& f = frame::Fields<FlankModification>(m.flankMod);
  // The checkbox decides whether ProfileWithLead adds the profile modification into the traces.
  const bool add_profile = krv::CBool(lead->OLEObjects("CheckBox_reflectPA")->Object()->Value());

  // Every table first: a failing one leaves every block as it was.
  krv::Value lead_table, curves, judge, traces, bias, tip_root, slopes;
  try {
    lead_table = f.LeadTable();
    curves = f.LeadCurves();
    judge = f.JudgeLines();
    traces = f.ProfileWithLead(krv::Value(m.profileTable), add_profile);
    // BiasTable, TipRootLeads and ProfileSlopes all read the traces, so ProfileWithLead must come
    // first.
    bias = f.BiasTable(traces);
    tip_root = f.TipRootLeads(traces);
    slopes = f.ProfileSlopes(traces);
  } catch (const krv::RuntimeError& e) {
    // errMsg is set before ReportFailure is called. Only RuntimeError is caught here.
    frame::error_reporting.errMsg = e.description();
    frame::ReportFailure(e);
    return;
  }

  WriteTable(*data, 6, 39, lead_table);  // AM6
  // Each variable-length block is cleared before writing, so rows left from a longer earlier table
  // do not remain below the new one.
  Block(*data, 5, 2, 1000, 8)->ClearContents();
  WriteTable(*data, 5, 2, curves);  // B5
  WriteTable(*data, 5, 10, judge);  // J5
  Block(*data, 6, 18, 1000, 26)->ClearContents();
  WriteTable(*data, 6, 18, traces);  // R6
  Block(*data, 6, 27, 1000, 32)->ClearContents();
  WriteTable(*data, 6, 27, bias);  // AA6
  // Only the lead sheet is unprotected, and only around its two writes; wsMeasurementData is
  // written without it.
  krv::Unprotected unprotected(*lead);
  WriteTable(*lead, 16, 5, tip_root);  // E16
  WriteTable(*lead, 25, 5, slopes);    // E25
  unprotected.Protect();
}

void ScaleProfileCharts() {
  // T holds the positions; below −1 and above 2 widen the vertical range.
  const ChartFamilyWindow w = FamilyWindow(20, 6, -1, 2);  // T from row 6, U:Z
  ScaleNamedCharts(*Doc(frame::doc::wsLeadModification), kProfCharts, w);
}

void ScaleLeadCharts() {
  // B5 is where LeadCurves is written, and its marker rows 0 and 52 are the first and last rows
  // that FamilyWindow leaves out of the deviation extremes.
  const ChartFamilyWindow w = FamilyWindow(2, 5, 0, 0);  // B from row 5, C:H
  ScaleNamedCharts(*Doc(frame::doc::wsLeadModification), kLeadCharts, w);
}

void OpenLeadProfAxisForm() { ShowFamily("leadProf"); }
void OpenLeadLeadAxisForm() { ShowFamily("leadLead"); }

void ClearMeasurementData() {
  const host::WorksheetRef data = Doc(frame::doc::wsMeasurementData);
  const host::WorksheetRef lead = Doc(frame::doc::wsLeadModification);
  const host::WorksheetRef profile = Doc(frame::doc::wsProfileModification);
  // Unprotected here and not protected again.
  data->Unprotect();
  Block(*data, 5, 2, 1000, 8)->ClearContents();
  // One clear covers both the traces at R6 and the bias table at AA6.
  Block(*data, 6, 18, 1000, 32)->ClearContents();
  {
    krv::Unprotected unprotected(*lead);
    lead->Range("E16:F17")->ClearContents();
    lead->Range("E25:F27")->ClearContents();
    unprotected.Protect();
  }
  profile->Protect();
}

}  // namespace krv::modification
