#include "generation/GenerationPlot.h"

#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "host/Chart.h"
#include "host/Range.h"
#include "host/Worksheet.h"

namespace krv::generation {
namespace {

constexpr int32_t kFirstPointRow = 7;
constexpr int32_t kFirstTableRow = 8;
constexpr int32_t kClearedLastRow = 10;

host::WorksheetRef Sheet(int32_t document) { return frame::Document(document); }

host::RangeRef Columns(host::Worksheet& ws, int32_t first_row, int32_t last_row, int32_t first_col,
                       int32_t last_col) {
  return ws.Range(ws.Cells(first_row, first_col), ws.Cells(last_row, last_col));
}

/// Rows first_row to the sheet's last row of columns first_col to last_col, cleared.
void ClearToLastRow(host::Worksheet& ws, int32_t first_row, int32_t first_col, int32_t last_col) {
  Columns(ws, first_row, ws.RowsCount(), first_col, last_col)->ClearContents();
}

/// Sheet `document` unprotected, the column blocks cleared from `first_row`, protected again.
void ClearBlocks(int32_t document, int32_t first_row,
                 std::initializer_list<std::pair<int32_t, int32_t>> blocks) {
  const host::WorksheetRef ws = Sheet(document);
  krv::Unprotected unprotected(*ws);
  for (const auto& [first, last] : blocks) ClearToLastRow(*ws, first_row, first, last);
  unprotected.Protect();
}

/// Series `s` of chart "グラフ 1" of `chart_sheet` bound to rows 7 to last_row of columns
/// x_col (XValues) and x_col + 1 (Values) of `data`.
void Bind(host::Worksheet& chart_sheet, host::Worksheet& data, int32_t s, int32_t x_col,
          int32_t last_row) {
  const host::SeriesRef series =
      chart_sheet.ChartObjects("グラフ 1")->Chart()->FullSeriesCollection(s);
  series->SetXValues(krv::Value(krv::ObjectRef(
      Columns(data, kFirstPointRow, last_row, x_col, x_col))));
  series->SetValues(krv::Value(krv::ObjectRef(
      Columns(data, kFirstPointRow, last_row, x_col + 1, x_col + 1))));
}

void BindPair(int32_t chart_document, int32_t data_document, int16_t s, int16_t col,
              int32_t last_row, const std::string& flank) {
  const host::WorksheetRef chart_sheet = Sheet(chart_document);
  const host::WorksheetRef data = Sheet(data_document);
  const int32_t k = col + 9;
  if (flank == "L" || flank == "LR") Bind(*chart_sheet, *data, s, k, last_row);
  if (flank == "R" || flank == "LR") Bind(*chart_sheet, *data, s + 1, k + 2, last_row);
}

/// The generation sheet unprotected while `bind` runs, protected afterwards.
template <class F>
void OnChartSheet(int32_t document, F&& bind) {
  const host::WorksheetRef ws = Sheet(document);
  krv::Unprotected unprotected(*ws);
  bind();
  unprotected.Protect();
}

/// Hides the point sheet and selects the generation sheet and its A1.
void BackToSheet(int32_t points, int32_t generation) {
  Sheet(points)->SetVisible(host::xlSheetHidden);
  const host::WorksheetRef ws = Sheet(generation);
  ws->Select();
  frame::App().ActiveSheet()->Range("A1")->Select();
}

/// One flank of one process column of the zero-E drawing: its placed and gear-frame columns,
/// its three table columns, the series, then the matching half of the shape generation.
void ClearZeroEFlank(int16_t s, int16_t r, int16_t t, bool right) {
  const int32_t placed = r + (right ? 7 : 5);
  const int32_t frame_col = r + (right ? 11 : 9);
  const int32_t table = t + (right ? 3 : 0);
  ClearBlocks(frame::doc::wsZeroEPoints, kFirstPointRow,
              {{placed, placed + 1}, {frame_col, frame_col + 1}});
  ClearBlocks(frame::doc::wsZeroECoords, kFirstTableRow, {{table, table + 2}});
  OnChartSheet(frame::doc::wsZeroEGeneration,
               [&] { BindChartSeries(s, r, kClearedLastRow, right ? "R" : "L"); });
  if (right) {
    ClearShapeFlankR();
  } else {
    ClearShapeFlankL();
  }
  BackToSheet(frame::doc::wsZeroEPoints, frame::doc::wsZeroEGeneration);
}

void ClearShapeFlank(int32_t series, int32_t first_col) {
  ClearBlocks(frame::doc::wsZeroEPoints, kFirstPointRow, {{first_col, first_col + 1}});
  OnChartSheet(frame::doc::wsZeroEGeneration, [&] {
    Bind(*Sheet(frame::doc::wsZeroEGeneration), *Sheet(frame::doc::wsZeroEPoints), series,
         first_col, kClearedLastRow);
  });
  BackToSheet(frame::doc::wsZeroEPoints, frame::doc::wsZeroEGeneration);
}

/// Both flanks of one process column of the tooth-alignment drawing.
void ClearCentering(int16_t s, int16_t r, int16_t t) {
  ClearBlocks(frame::doc::wsCenteringPoints, kFirstPointRow, {{r + 5, r + 12}});
  ClearBlocks(frame::doc::wsCenteringCoords, kFirstTableRow, {{t, t + 5}});
  OnChartSheet(frame::doc::wsCenteringGeneration,
               [&] { BindCenteringChartSeries(s, r, kClearedLastRow, "LR"); });
  BackToSheet(frame::doc::wsCenteringPoints, frame::doc::wsCenteringGeneration);
}

void ClearCircles(int32_t first_col) {
  ClearBlocks(frame::doc::wsCenteringPoints, kFirstPointRow, {{first_col, first_col + 1}});
  BackToSheet(frame::doc::wsCenteringPoints, frame::doc::wsCenteringGeneration);
}

}  // namespace

void BindChartSeries(int16_t s, int16_t col, int32_t last_row, const std::string& flank) {
  BindPair(frame::doc::wsZeroEGeneration, frame::doc::wsZeroEPoints, s, col, last_row, flank);
}

void BindCenteringChartSeries(int16_t s, int16_t col, int32_t last_row, const std::string& flank) {
  BindPair(frame::doc::wsCenteringGeneration, frame::doc::wsCenteringPoints, s, col, last_row,
           flank);
}

void BindShapeSeries(int16_t /*s*/, int32_t last_row, const std::string& flank) {
  const host::WorksheetRef chart_sheet = Sheet(frame::doc::wsZeroEGeneration);
  const host::WorksheetRef data = Sheet(frame::doc::wsZeroEPoints);
  if (flank == "L" || flank == "LR") Bind(*chart_sheet, *data, 1, 42, last_row);
  if (flank == "R" || flank == "LR") Bind(*chart_sheet, *data, 2, 44, last_row);
}

void ClearZeroEFlankRC() { ClearZeroEFlank(3, 2, 2, true); }
void ClearZeroEFlankLC() { ClearZeroEFlank(3, 2, 2, false); }
void ClearZeroEFlankRD() { ClearZeroEFlank(5, 15, 8, true); }
void ClearZeroEFlankLD() { ClearZeroEFlank(5, 15, 8, false); }
void ClearZeroEFlankRE() { ClearZeroEFlank(7, 28, 14, true); }
void ClearZeroEFlankLE() { ClearZeroEFlank(7, 28, 14, false); }

void ClearShapeFlankL() { ClearShapeFlank(1, 42); }
void ClearShapeFlankR() { ClearShapeFlank(2, 44); }

void ClearAllGenerationData() {
  ClearBlocks(frame::doc::wsZeroEPoints, kFirstPointRow, {{2, 53}});   // B:BA
  ClearBlocks(frame::doc::wsZeroECoords, kFirstTableRow, {{2, 25}});   // B:Y
  OnChartSheet(frame::doc::wsZeroEGeneration, [] {
    // Every series the driver binds, pointed at the emptied rows 7 to 10 of its own columns:
    // the columns' pairs 3 to 8 and the shape generation's 1 and 2.
    BindChartSeries(3, 2, kClearedLastRow, "LR");
    BindChartSeries(5, 15, kClearedLastRow, "LR");
    BindChartSeries(7, 28, kClearedLastRow, "LR");
    BindShapeSeries(1, kClearedLastRow, "LR");
  });
  BackToSheet(frame::doc::wsZeroEPoints, frame::doc::wsZeroEGeneration);
}

void ClearCenteringC() { ClearCentering(3, 2, 2); }
void ClearCenteringD() { ClearCentering(5, 15, 8); }
void ClearCenteringE() { ClearCentering(7, 28, 14); }
void ClearCirclesC() { ClearCircles(42); }
void ClearCirclesD() { ClearCircles(44); }
void ClearCirclesE() { ClearCircles(46); }

void ClearAllCenteringData() {
  ClearBlocks(frame::doc::wsCenteringPoints, kFirstPointRow, {{2, 53}});
  ClearBlocks(frame::doc::wsCenteringCoords, kFirstTableRow, {{2, 25}});
  BackToSheet(frame::doc::wsCenteringPoints, frame::doc::wsCenteringGeneration);
}

}  // namespace krv::generation
