/*
 * Computes the profile modification sheet's results. CalculateProfileShape gets the generating
 * positions from CalcGeneration. For each flank, CalcFlankShape reads the inputs into a new
 * CrowningArc kept in profile_modification_sheet.flankArc and writes its geometry to the result
 * block. CheckedProfilePoints then turns that arc into one deviation per position. The left flank
 * must come first: its points drive LayoutProfileTable, which clears and frames the table that
 * WriteFlankPoints fills, and the right flank only adds W:X. Each writer unprotects the sheet and
 * protects it again before it returns normally.
 */
#include "modification/ProfileModificationSheet.h"

#include <cmath>
#include <string>

#include "frame/Documents.h"
#include "frame/ErrorReporting.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "modification/AxisAlignForm.h"
#include "modification/ChartWindows.h"
#include "modification/CrowningArc.h"
#include "modification/FinishingPositions.h"
#include "modification/ProfileCheckModule.h"
#include "runtime/Array.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Format.h"

namespace krv::modification {

// The state the calculate command shares: CalcFlankShape replaces flankArc, and
// CalculateProfileShape sets both counts before LayoutProfileTable reads them.
ProfileModificationSheetModule profile_modification_sheet;

namespace {

constexpr int32_t kFirstRow = 6;         // the point table's first row
constexpr int32_t kTableColumn = 17;     // Q
constexpr int32_t kCaptionColumn = 25;   // Y
// Q6:Y1006 is the area both LayoutProfileTable and ClearProfileResultTable unmerge, unformat and
// empty.
constexpr int32_t kClearedRows = 1001;   // Q6:Y1006
// Compared with |dy| of the radius from the tip-arc centre to E. Below it, the slope −dx/dy
// written to row 21 would blow up, so kInfinite is written instead.
constexpr double kHorizontal = 1e-7;     // |dy| below this: the radius to E is horizontal

// Diameter captions with the colour of the line under their row (red + 256 green + 65536 blue).
struct Caption {
  const char* text;
  int32_t colour;
};
constexpr Caption kTipCaption{"有効歯先径 (φ", 255};
constexpr Caption kEndCaption{"歯形判定終了径 (φ", 16711935};
constexpr Caption kStartCaption{"歯形判定開始径 (φ", 16711680};

host::WorksheetRef Sheet() { return frame::Document(frame::doc::wsProfileModification); }

host::RangeRef Block(host::Worksheet& ws, int32_t row1, int32_t column1, int32_t row2,
                     int32_t column2) {
  return ws.Range(ws.Cells(row1, column1), ws.Cells(row2, column2));
}

void SetEdge(host::Range& range, int32_t edge, bool medium) {
  const host::BorderRef border = range.Borders(edge);
  border->SetLineStyle(host::xlContinuous);
  if (medium) border->SetWeight(host::xlMedium);
}

// Every cell block and arc result goes through this, so a scalar raises type mismatch instead of
// being indexed.
const krv::Array& AsTable(const krv::Value& v) {
  if (!v.IsArray()) throw krv::RuntimeError(krv::err::kTypeMismatch);
  return v.AsArray();
}

// i is the index itself, so the pair must start at 0 (0 is x, 1 is y).
double Item(const krv::Value& pair, int32_t i) { return krv::ToDouble(AsTable(pair)(i)); }

// Writes the two elements of `pair` (x, y) into (row, first) and (row, first + 1).
void WritePair(host::Worksheet& ws, int32_t row, int32_t first, const krv::Value& pair) {
  Block(ws, row, first, row, first + 1)->SetValue(pair);
}

}  // namespace

void CalcFlankShape(const std::string& flank, bool& abort) {
  const host::WorksheetRef ws = Sheet();
  if (!ws) throw krv::RuntimeError(krv::err::kObjectNotSet);
  // The place the failure box names: the input cell being read, then the result being
  // calculated.
  std::string place = "入力値の読み込み";
  try {
    const bool left = flank == "L";
    // The flank's input column: left reads E5:E7, right F5:F7, and both share the roll lengths in
    // D.
    const int32_t input = left ? 5 : 6;    // E or F
    // The first column of the flank's result pair: C:D on the left, E:F on the right. Single
    // results go to first + 1 (D or F).
    const int32_t first = left ? 3 : 5;    // C:D or E:F
    // C for the left flank, D for the right, holding row 10 the crowning, row 11 the tip-arc
    // radius and row 12 its maximum.
    const int32_t own = input - 2;         // C or D: crowning, radius, maximum
    // One read of C5:F11; the fields in the order of the class's record.
    const krv::Value cells = Block(*ws, 5, 3, 11, 6)->GetValue();
    const krv::Array& c = AsTable(cells);
    // Maps a sheet address to the 1-based block index (C5 is (1, 1)). It records the address in
    // place before converting, so a cell that is no number is named: at(6, 5) names "E6".
    auto at = [&](int32_t row, int32_t column) {
      place = "入力値 " + std::string(1, static_cast<char>('A' + column - 1)) +
              std::to_string(row) + " の読み込み";
      return krv::ToDouble(c(row - 4, column - 2));
    };
    krv::ObjectRef object = frame::NewInstance(frame::kCrowningArc);
    // The new arc is stored at once, and CalculateProfileShape passes this same object to
    // CheckedProfilePoints after the call.
    profile_modification_sheet.flankArc = object;
    CrowningArc& arc = frame::Fields<CrowningArc>(object);
    // Row 7 holds P1, row 6 P2 and row 5 P3. Each x comes from the flank's column and each y from
    // column D.
    arc.X1 = at(7, input);
    arc.Y1 = at(7, 4);
    arc.X2 = at(6, input);
    arc.Y2 = at(6, 4);
    arc.X3 = at(5, input);
    arc.Y3 = at(5, 4);
    arc.Crowning = at(10, own);
    arc.TipArcRadius = at(11, own);

    // The sheet is unprotected only after every input is read, so an unreadable input writes
    // nothing; the catch protects it again in any case.
    ws->Unprotect();

    place = "クラウニング半径の計算";
    ws->Cells(25, first + 1)->SetValue(arc.CrowningRadius());

    place = "クラウニング円弧の中心座標の計算";
    WritePair(*ws, 24, first, arc.CrowningCenter());

    place = "歯先部接続円弧の半径の計算";
    const krv::Value max_radius = arc.MaxTipArcRadius();
    ws->Cells(12, own)->SetValue(max_radius);
    // "∞" is never exceeded.
    if (max_radius.IsNumber() && arc.TipArcRadius > krv::ToDouble(max_radius)) {
      frame::MsgBox(std::string(kTipArcCappedMessage), 0);
      arc.TipArcRadius = krv::ToDouble(max_radius);
      ws->Cells(11, own)->SetValue(arc.TipArcRadius);
    }

    place = "歯先部接続円弧の中心座標の計算";
    WritePair(*ws, 22, first, arc.TipArcCenter());
    ws->Cells(23, first + 1)->SetValue(arc.TipArcRadius);

    place = "歯先部接続円弧の終点座標の計算";
    WritePair(*ws, 20, first, arc.TipArcEndPoint());
    const double centre_x = Item(arc.TipArcCenter(), 0);
    const double end_x = Item(arc.TipArcEndPoint(), 0);
    const double centre_y = Item(arc.TipArcCenter(), 1);
    const double end_y = Item(arc.TipArcEndPoint(), 1);
    // (dx, dy) is the radius from the tip-arc centre to E, and the tangent there is perpendicular
    // to it, so its slope is −dx/dy. For example, dx = 0.3 and dy = −0.1 writes 3.
    const double dx = end_x - centre_x, dy = end_y - centre_y;
    ws->Cells(21, first + 1)
        ->SetValue(std::abs(dy) < kHorizontal ? krv::Value(kInfinite) : krv::Value(krv::Div(-dx, dy)));

    place = "3点の単一R円弧の計算";
    const krv::Value three = arc.ThreePointArcCenter();
    const krv::Array& t = AsTable(three);
    // The three-point result is read from its own lower bound. Elements lb and lb + 1 become the
    // centre in row 26, and element lb + 2 goes to row 27.
    const int32_t lb = t.LBound(1);
    krv::Array centre = krv::Array::Vector(0, 1);
    centre(0) = t(lb);
    centre(1) = t(lb + 1);
    WritePair(*ws, 26, first, krv::Value(std::move(centre)));
    ws->Cells(27, first + 1)->SetValue(t(lb + 2));
    ws->Cells(28, first + 1)->SetValue(arc.ThreePointArcCrowning());

    ws->Protect();
  } catch (const krv::RuntimeError& e) {
    const std::string word = flank == "L" ? "左" : "右";
    frame::MsgBox(word + std::string(kFlankFailedMessage) + "　エラー箇所 : " + place +
                      "\r\n　エラー内容 : " + e.description() + "\r\n",
                  0);
    abort = true;
    // Never leave the sheet unprotected, also when the error came between the two protects.
    ws->Protect();
  }
}

void LayoutProfileTable(int16_t& pointCount, int16_t& rootRows, const krv::Value& points) {
  const host::WorksheetRef ws = Sheet();
  if (!ws) throw krv::RuntimeError(krv::err::kObjectNotSet);
  const krv::Array& p = AsTable(points);
  // CalculateProfileShape passes k = −1, so last and tip_last are both 5 + n. For example, n = 50
  // gives rows 6 to 55, all on the tip side.
  const int16_t n = pointCount, k = rootRows;
  // The table's rows are Integer arithmetic on the two counts, as the host computes them: a
  // table that would end below row 32767 raises 6 here, before the sheet is touched.
  const int16_t last = krv::Int16(krv::Int16(kFirstRow + k) + n);
  const int16_t tip_last = krv::Int16(kFirstRow - 1 + n);
  // root_top is used only when k is not −1; the root-side block starts on the row after it.
  const int16_t root_top = k != -1 ? krv::Int16(kFirstRow + n) : int16_t{0};  // 6 + n
  // x is column X, the table's last column, and y is column Y, which holds the captions.
  const int32_t x = kTableColumn + 7, y = kCaptionColumn;

  krv::Unprotected unprotected(*ws);
  const host::RangeRef area =
      Block(*ws, kFirstRow, kTableColumn, kFirstRow + kClearedRows - 1, kTableColumn + 8);
  area->UnMerge();
  area->ClearFormats();
  area->ClearContents();

  // The table gets thin inner lines and a medium left, bottom and right edge. U:V, the left
  // flank's deviations, also get medium sides to separate them from W:X.
  const host::RangeRef table = Block(*ws, kFirstRow, kTableColumn, last, x);
  SetEdge(*table, host::xlInsideHorizontal, false);
  SetEdge(*table, host::xlInsideVertical, false);
  SetEdge(*table, host::xlEdgeLeft, true);
  SetEdge(*table, host::xlEdgeBottom, true);
  SetEdge(*table, host::xlEdgeRight, true);
  const host::RangeRef left_flank = Block(*ws, kFirstRow, 21, last, 22);
  SetEdge(*left_flank, host::xlEdgeLeft, true);
  SetEdge(*left_flank, host::xlEdgeRight, true);

  // The side label spans the tip-side rows of column Q. It is written into the merged area's first
  // cell and turned vertical.
  const host::RangeRef side = Block(*ws, kFirstRow, kTableColumn, tip_last, kTableColumn);
  side->Merge();
  ws->Cells(kFirstRow, kTableColumn)->SetValue(krv::Value("歯先側"));
  side->SetOrientation(host::xlVertical);
  SetEdge(*Block(*ws, kFirstRow, kTableColumn, tip_last, x), host::xlEdgeBottom, true);
  if (k != -1) {
    SetEdge(*Block(*ws, kFirstRow, kTableColumn, root_top, x), host::xlEdgeBottom, true);
    if (k > 0) {
      const host::RangeRef root = Block(*ws, root_top + 1, kTableColumn, last, kTableColumn);
      root->Merge();
      ws->Cells(root_top + 1, kTableColumn)->SetValue(krv::Value("歯元側"));
      root->SetOrientation(host::xlVertical);
    }
  }

  // C5, C6 and C7 hold the three diameters, taken in that order by the tip, end and start
  // captions.
  const krv::Value diameters = Block(*ws, 5, 3, 7, 3)->GetValue();
  const krv::Array& d = AsTable(diameters);
  const double d_tip = krv::ToDouble(d(1, 1)), d_end = krv::ToDouble(d(2, 1)),
               d_start = krv::ToDouble(d(3, 1));

  const host::RangeRef captions = Block(*ws, kFirstRow, y, last, y);
  captions->UnMerge();
  captions->ClearContents();
  const int32_t lb = p.LBound(1);
  // Diameters fall row by row, so a diameter lands between the two rows it lies between, in (next,
  // di]. For example, with 100.2 in row i and 99.8 in row i + 1, diameter 100 merges Y of both
  // rows, writes the caption with up to three decimals and colours the line under row i.
  auto caption = [&](int32_t i, double diameter, const Caption& c) {
    const double di = krv::ToDouble(p(lb + i, 1)), next = krv::ToDouble(p(lb + i + 1, 1));
    if (!(di >= diameter && diameter > next)) return;
    Block(*ws, kFirstRow + i, y, kFirstRow + i + 1, y)->Merge();
    ws->Cells(kFirstRow + i, y)
        ->SetValue(krv::Value(std::string(c.text) + krv::Format(diameter, "#.###") + ")"));
    const host::BorderRef line =
        Block(*ws, kFirstRow + i, kTableColumn, kFirstRow + i, x)->Borders(host::xlEdgeBottom);
    line->SetColor(c.colour);
    line->SetWeight(host::xlMedium);
  };
  // i stops at k + n − 1, so p(lb + i + 1) stays inside the points. With k = −1, the last pair
  // read is rows n − 2 and n − 1.
  for (int32_t i = 0; i <= k + n - 1; ++i) {
    caption(i, d_tip, kTipCaption);
    caption(i, d_end, kEndCaption);
    caption(i, d_start, kStartCaption);
  }

  // Columns S:T get three decimals and U:X four before any value is written. Only the first three
  // columns of points fit R:T: row number, diameter and roll length.
  Block(*ws, kFirstRow, 19, last, 20)->SetNumberFormatLocal("0.000");
  Block(*ws, kFirstRow, 21, last, 24)->SetNumberFormatLocal("0.0000");
  Block(*ws, kFirstRow, 18, last, 20)->SetValue(points);
  unprotected.Protect();
}

void WriteFlankPoints(const std::string& flank, const krv::Value& points) {
  const host::WorksheetRef ws = Sheet();
  if (!ws) throw krv::RuntimeError(krv::err::kObjectNotSet);
  const krv::Array& p = AsTable(points);
  const int32_t column = flank == "L" ? 21 : 23;
  // u is the last row offset, so rows 6 to 6 + u receive one row per point, whatever the array's
  // bounds.
  const int32_t lb = p.LBound(1), u = p.UBound(1) - lb;
  const int32_t c0 = p.LBound(2);
  krv::Array pair = krv::Array::Matrix(0, u, 0, 1);
  for (int32_t i = 0; i <= u; ++i) {
    // Columns 3 and 4, counted from the array's column base, hold the deviation. They are copied
    // into a 0-based two-column block so that a single write fills U:V or W:X.
    pair(i, 0) = p(lb + i, c0 + 3);
    pair(i, 1) = p(lb + i, c0 + 4);
  }
  krv::Unprotected unprotected(*ws);
  Block(*ws, kFirstRow, column, kFirstRow + u, column + 1)->SetValue(krv::Value(std::move(pair)));
  unprotected.Protect();
}

void CalculateProfileShape() {
  krv::Value positions;
  bool generated = false;
  // generated stays false when CalcGeneration did not finish, so nothing is calculated from an
  // empty positions.
  frame::RunCalculation([&] {
    positions = CalcGeneration();
    generated = true;
  });
  if (!generated) return;  // reported (or announced by its own check)

  ProfileModificationSheetModule& m = profile_modification_sheet;
  // positions is 0-based in rows, so UBound 49 gives 50 points.
  m.profilePointCount = krv::CInt(static_cast<double>(AsTable(positions).UBound(1)) + 1);
  // −1 means no root-side rows, so the table ends at row 5 + n.
  m.rootSideRows = -1;
  bool abort = false;
  // check is shared by both flanks. A left-flank stop has already returned, so the second test
  // sees only the right flank's result.
  int16_t check = 0;

  CalcFlankShape("L", abort);
  if (abort) return;
  krv::Value points =
      CheckedProfilePoints(positions, frame::Fields<CrowningArc>(m.flankArc), check);
  if (check == kStop) return;
  // Only the left flank's points lay out the table, so R:T show its numbers, diameters and roll
  // lengths; the right flank writes W:X into rows already framed.
  LayoutProfileTable(m.profilePointCount, m.rootSideRows, points);
  WriteFlankPoints("L", points);

  CalcFlankShape("R", abort);
  if (abort) return;
  points = CheckedProfilePoints(positions, frame::Fields<CrowningArc>(m.flankArc), check);
  if (check == kStop) return;
  WriteFlankPoints("R", points);
}

void RunProfileShapeCalculation() { CalculateProfileShape(); }

void ScaleProfileLRCharts() {
  // The charts' own sheet, whichever sheet is active.
  FitModificationCharts(Sheet());
}

void OpenProfileAxisForm() {
  const krv::ObjectRef form = frame::DefaultInstance(frame::kAxisAlignForm);
  ShowForChartFamily(frame::Fields<AxisAlignForm>(form), "prof");
}

void ClearProfileResultTable() {
  const host::WorksheetRef ws = Sheet();
  if (!ws) throw krv::RuntimeError(krv::err::kObjectNotSet);
  krv::Unprotected unprotected(*ws);
  const host::RangeRef area =
      Block(*ws, kFirstRow, kTableColumn, kFirstRow + kClearedRows - 1, kTableColumn + 8);
  area->UnMerge();
  area->ClearFormats();
  area->ClearContents();
  unprotected.Protect();
}

}  // namespace krv::modification
