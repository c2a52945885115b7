/*
 * Fits and zooms the charts on the zero-E generation sheet, toggles one series, formats the
 * second-stage cells when a two-stage switch changes, and shows the trajectory sheet. Chart
 * fitting gets each coordinate block's extents from GetRangeStats, widens them by fixed margins in
 * WithMargins, and ScaleSquare makes the window square about its centre. The remaining commands
 * forward to the chart services or to ClearAllGenerationData. The change handler keeps events off
 * and the sheet unprotected for its whole run.
 */
#include "generation/ZeroESheet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/ChartServices.h"
#include "frame/ColumnExtents.h"
#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/SheetUtils.h"
#include "generation/GenerationPlot.h"
#include "host/Application.h"
#include "host/Chart.h"
#include "host/Constants.h"
#include "host/Dictionary.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "host/Worksheet.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"

namespace krv::generation {
namespace {

// Packs a colour as r + 256·g + 65536·b; for example, Rgb(166, 166, 166) = 10921638.
constexpr int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r + 256 * g + 65536 * b; }

struct Window {
  int16_t x_max, x_min, y_max, y_min;
};

/// The statistics of one block with the chart margins, each Int() then 16-bit.
Window WithMargins(const krv::ObjectRef& stats) {
  // dynamic_cast to a reference throws std::bad_cast when the object is not a Dictionary.
  auto& d = dynamic_cast<host::Dictionary&>(*stats);
  const auto get = [&](const char* key) { return krv::CDbl(d.Item(krv::Value(key))); };
  const auto i16 = [](double v) { return krv::CInt(krv::Value(v)); };
  // Example: XMax 5.7 gives 5 + 22 = 27, and XMin −3.2 gives −4 − 30 = −34, because floor rounds
  // down for negative values too.
  return {i16(std::floor(get("XMax")) + 22), i16(std::floor(get("XMin")) - 30),
          i16(std::floor(get("YMax")) + 32), i16(std::floor(get("YMin")) - 5)};
}

/// The square window of the larger span (made even) about the centre, on chart `index`. The
/// differences and sums of the bounds are Integer arithmetic: 6 beyond 32767.
void ScaleSquare(int32_t index, const Window& w) {
  // Example: with x −34..27 (width 61) and y 5..72 (width 67), the span 67 is odd and becomes 68.
  // The centres are floor(−3.5) = −4 and floor(38.5) = 38, so the window is x −38..30 and y 4..72.
  int32_t span = std::max(krv::Int16(w.x_max - w.x_min), krv::Int16(w.y_max - w.y_min));
  if (span % 2 != 0) ++span;
  const auto cx = static_cast<int32_t>(std::floor(krv::Int16(w.x_max + w.x_min) * 0.5));
  const auto cy = static_cast<int32_t>(std::floor(krv::Int16(w.y_max + w.y_min) * 0.5));
  // The y bounds are passed before the x bounds.
  frame::ScaleChartAxes(index, cy - span / 2, cy + span / 2, cx - span / 2, cx + span / 2);
}

/// Rows 25 and 26 of the switch cell's column formatted for the switch text.
void FormatSecondStage(host::Worksheet& ws, const host::RangeRef& cell) {
  // Any text other than the two words leaves both cells as they are.
  const std::string text = krv::ToTextOrEmpty(cell->GetValue());
  // For a switch in row 22, these are rows 25 and 26 of the same column.
  const host::RangeRef first = ws.Cells(cell->Row() + 3, cell->Column());
  const host::RangeRef second = ws.Cells(cell->Row() + 4, cell->Column());
  if (text == "あり") {
    first->Interior()->SetColor(Rgb(228, 223, 236));
    second->Interior()->SetColor(Rgb(204, 192, 218));
    for (const host::RangeRef& c : {first, second}) {
      c->Font()->SetColor(Rgb(0, 0, 0));
      c->Borders(host::xlDiagonalDown)->SetLineStyle(host::xlLineStyleNone);
      c->SetLocked(false);
    }
  } else if (text == "なし") {
    for (const host::RangeRef& c : {first, second}) {
      c->Interior()->SetColor(Rgb(166, 166, 166));
      c->Font()->SetColor(Rgb(166, 166, 166));
      c->Borders(host::xlDiagonalDown)->SetLineStyle(host::xlContinuous);
      c->SetLocked(true);
    }
  }
}

}  // namespace

krv::ObjectRef GetRangeStats(int16_t start_row, int16_t col) {
  return frame::ColumnPairExtents(start_row, col);
}

void FitGenerationChart1() { ScaleSquare(1, WithMargins(GetRangeStats(8, 3))); }

void FitGenerationChart2() {
  // Chart 2 shows two blocks, so the union of their margined windows is squared, not each one
  // alone.
  const Window a = WithMargins(GetRangeStats(8, 9));
  const Window b = WithMargins(GetRangeStats(8, 15));
  ScaleSquare(2, {std::max(a.x_max, b.x_max), std::min(a.x_min, b.x_min),
                  std::max(a.y_max, b.y_max), std::min(a.y_min, b.y_min)});
}

void ZoomChart1() { frame::InstalledChartServices().ShowForChart(krv::Value(int32_t{1})); }
void ZoomChart2() { frame::InstalledChartServices().ShowForChart(krv::Value(int32_t{2})); }

void ClearZeroEAll() { ClearAllGenerationData(); }

// Acts on whichever sheet is active, not on wsZeroEGeneration by name; each call flips the
// series's filtered state.
void ToggleSeries18() {
  const host::WorksheetRef ws = frame::App().ActiveSheet();
  krv::Unprotected unprotected(*ws);
  const host::SeriesRef s = ws->ChartObjects("グラフ 1")->Chart()->FullSeriesCollection(18);
  s->SetIsFiltered(!s->IsFiltered());
  unprotected.Protect();
}

void FitZeroEToothWindow() { frame::InstalledChartServices().FitToothWindow(nullptr); }
void ZoomZeroEChart() { frame::InstalledChartServices().ShowForChart(krv::Value(int32_t{1})); }

bool IsIntersecting(const host::RangeRef& a, const host::RangeRef& b) {
  return frame::App().Intersect(a, b) != nullptr;
}

void HandleDiskSwitchChange(const host::RangeRef& target) {
  host::Application& app = frame::App();
  const krv::EventsOff events(app);
  const host::WorksheetRef ws = frame::Document(frame::doc::wsZeroEGeneration);
  krv::Unprotected unprotected(*ws);
  const host::RangeRef switches = ws->Range("C22:E22");
  // A null target or one that misses C22:E22 formats nothing, but the sheet is still protected
  // again.
  if (const host::RangeRef changed = target ? app.Intersect(target, switches) : nullptr) {
    // Each changed switch formats its own column (a paste over C22:E22 changes three).
    for (int32_t i = 1; i <= changed->ColumnsCount(); ++i)
      FormatSecondStage(*ws, changed->Cells(1, i));
  }
  unprotected.Protect();
}

// Makes the trajectory sheet visible and selects it, then writes its credit and protects it last.
void ShowTrajectorySheet() {
  const host::WorksheetRef ws = frame::Document(frame::doc::wsTrajectoryOfMatingGear);
  ws->SetVisible(host::xlSheetVisible);
  ws->Select();
  frame::App().ActiveSheet()->Range("A1")->Select();
  frame::WriteCredit(ws, 10, 40, 13, 12);
  ws->Protect();
}

void ListTrajectoryOleObjects() {
  const host::WorksheetRef ws = frame::Document(frame::doc::wsTrajectoryOfMatingGear);
  for (int32_t i = 1; i <= ws->OLEObjectsCount(); ++i) {
    const host::OLEObjectRef o = ws->OLEObjects(i);
    frame::DebugPrint(std::to_string(o->OLEType()) + "," + o->Name());
  }
}

}  // namespace krv::generation
