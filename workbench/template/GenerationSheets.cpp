// The generation sheets of the template with the sample end mills of the three process columns.
#include "workbench/template/GenerationSheets.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "host/Constants.h"
#include "host/Range.h"
#include "runtime/Value.h"
#include "workbench/Charts.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::layout {
namespace {

constexpr int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r + 256 * g + 65536 * b; }
constexpr int32_t kGrey = Rgb(166, 166, 166);

std::shared_ptr<Worksheet> Sheet(Workbook& book, std::string_view code_name) {
  return std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName(code_name));
}

/// A command button of a sheet and the export its click runs (the workbook's stub binding).
struct Button {
  std::string_view name;
  std::string_view caption;
  std::string_view procedure;
};

void AddButtons(Workbook& book, Worksheet& ws, std::span<const Button> buttons) {
  for (const Button& b : buttons) {
    AddSheetControl(ws, {.name = std::string(b.name),
                         .kind = host::ControlKind::CommandButton,
                         .caption = std::string(b.caption)});
    book.SetSetting(StubSetting(ws.CodeName(), std::string(b.name) + "_Click"),
                    std::string(b.procedure));
  }
}

// The zero-E sheet: one launch button per process column, the clears of each flank, of the
// shape generation and of the whole drawing, the chart commands, the end-mill list and the
// mating-gear trajectory sheet.
const Button kZeroEButtons[] = {
    {"CommandButton_calcC", "計算（歯面仕上げ）", "ToolSpecCheckModule_RunGenerationCalcC"},
    {"CommandButton_calcD", "計算（荒加工1）", "ToolSpecCheckModule_RunGenerationCalcD"},
    {"CommandButton_calcE", "計算（荒加工2）", "ToolSpecCheckModule_RunGenerationCalcE"},
    {"CommandButton_clearLC", "クリア 仕上げL", "GenerationPlotModule_ClearZeroEFlankLC"},
    {"CommandButton_clearRC", "クリア 仕上げR", "GenerationPlotModule_ClearZeroEFlankRC"},
    {"CommandButton_clearLD", "クリア 荒1L", "GenerationPlotModule_ClearZeroEFlankLD"},
    {"CommandButton_clearRD", "クリア 荒1R", "GenerationPlotModule_ClearZeroEFlankRD"},
    {"CommandButton_clearLE", "クリア 荒2L", "GenerationPlotModule_ClearZeroEFlankLE"},
    {"CommandButton_clearRE", "クリア 荒2R", "GenerationPlotModule_ClearZeroEFlankRE"},
    {"CommandButton_clearShapeL", "クリア 形状創成L", "GenerationPlotModule_ClearShapeFlankL"},
    {"CommandButton_clearShapeR", "クリア 形状創成R", "GenerationPlotModule_ClearShapeFlankR"},
    {"CommandButton_clearAll", "全クリア", "wsZeroEGeneration_ClearZeroEAll"},
    {"CommandButton_series18", "系列18 表示", "wsZeroEGeneration_ToggleSeries18"},
    {"CommandButton_toothWindow", "1歯表示", "wsZeroEGeneration_FitZeroEToothWindow"},
    {"CommandButton_zoom", "拡大・移動", "wsZeroEGeneration_ZoomZeroEChart"},
    {"CommandButton_endmill", "エンドミル選択", "EndmillPickModule_OpenEndmillFormForActiveColumn"},
    {"CommandButton_trajectory", "相手歯先の軌跡", "wsZeroEGeneration_ShowTrajectorySheet"},
};

// The coordinate-table sheet: the window of each chart and its zoom form.
const Button kZeroECoordsButtons[] = {
    {"CommandButton_fit1", "表示範囲 1", "GenerationChartFit_FitGenerationChart1"},
    {"CommandButton_fit2", "表示範囲 2", "GenerationChartFit_FitGenerationChart2"},
    {"CommandButton_zoom1", "拡大・移動 1", "GenerationChartFit_ZoomChart1"},
    {"CommandButton_zoom2", "拡大・移動 2", "GenerationChartFit_ZoomChart2"},
};

// The tooth-alignment sheet: one launch button per process column, the clears of each
// column's drawing and circles, and of the whole drawing.
const Button kCenteringButtons[] = {
    {"CommandButton_calcC", "計算（歯面仕上げ）", "ToolSpecCheckModule_RunDiameterCalcC"},
    {"CommandButton_calcD", "計算（荒加工1）", "ToolSpecCheckModule_RunDiameterCalcD"},
    {"CommandButton_calcE", "計算（荒加工2）", "ToolSpecCheckModule_RunDiameterCalcE"},
    {"CommandButton_clearC", "クリア 仕上げ", "GenerationPlotModule_ClearCenteringC"},
    {"CommandButton_clearD", "クリア 荒1", "GenerationPlotModule_ClearCenteringD"},
    {"CommandButton_clearE", "クリア 荒2", "GenerationPlotModule_ClearCenteringE"},
    {"CommandButton_circlesC", "加工径クリア 仕上げ", "GenerationPlotModule_ClearCirclesC"},
    {"CommandButton_circlesD", "加工径クリア 荒1", "GenerationPlotModule_ClearCirclesD"},
    {"CommandButton_circlesE", "加工径クリア 荒2", "GenerationPlotModule_ClearCirclesE"},
    {"CommandButton_clearAll", "全クリア", "GenerationPlotModule_ClearAllCenteringData"},
};

// The trajectory sheet: the drawing, its window, the zoom form and the reference circles.
const Button kTrajectoryButtons[] = {
    {"CommandButton1", "軌跡計算", "wsTrajectoryOfMatingGear_DrawTipTrajectory"},
    {"CommandButton_fit", "表示範囲", "wsTrajectoryOfMatingGear_FitTrajectoryChart"},
    {"CommandButton_zoom", "拡大・移動", "wsTrajectoryOfMatingGear_ShowTrajectoryZoom"},
    {"CommandButton_reference", "基準円 取込", "wsTrajectoryOfMatingGear_CopyReferenceDiameters"},
};

struct Row {
  int32_t row;
  std::string_view label;
  krv::Value c;  // column C; D and E follow by kind
};

// The finishing column C: a square end mill W 2 on 50 positions from 66.9 down to 59.6.
// D and E: the same tool with 0.1 and 0.2 more offset and 20 positions.
const Row kZeroERows[] = {
    {4, "工具種別", krv::Value("スクエア")},
    {5, "エンドミル型番", krv::Value()},
    {6, "加工工程", krv::Value()},
    {7, "備考", krv::Value()},
    {14, "オフセット量", krv::Value(0.0)},
    {15, "創成位置数", krv::Value(50.0)},
    {16, "開始径", krv::Value(66.9)},
    {17, "終了径", krv::Value(59.6)},
    {18, "開始時刃先深さ", krv::Value(0.6)},
    {19, "終了時刃先深さ", krv::Value(0.6)},
    {28, "ホルダ長さ", krv::Value(40.0)},
    {29, "ホルダ幅", krv::Value(20.0)},
    {30, "コーナR", krv::Value(0.5)},
    {31, "仮想刃先幅", krv::Value(2.0)},
    {32, "テーパ角", krv::Value(0.0)},
    {33, "刃長", krv::Value(10.0)},
    {34, "肩角（ash）", krv::Value(45.0)},
    {35, "シャンク径", krv::Value(6.0)},
};

void ZeroEGeneration(Workbook& book) {
  const auto ws = Sheet(book, "wsZeroEGeneration");
  if (!ws) return;
  ws->Unprotect();
  ws->Range("C3:E3")->SetValue(krv::Value("歯面仕上げ"));
  ws->Range("D3:E3")->SetValue(krv::Value("荒加工"));
  for (const Row& r : kZeroERows) {
    ws->Cells(r.row, 2)->SetValue(krv::Value(r.label));
    for (int32_t k = 0; k < 3; ++k) {
      krv::Value v = r.c;
      if (r.row == 14) v = krv::Value(0.1 * k);
      if (r.row == 15 && k > 0) v = krv::Value(20.0);
      ws->Cells(r.row, 3 + k)->SetValue(v);
    }
  }
  // The tool columns and C13, the start value of the first process of the pass plan.
  for (std::string_view block : {"C4:E7", "C13", "C14:E19", "C21:E24", "C28:E35"})
    ws->Range(block)->SetLocked(false);
  ws->Range("B22")->SetValue(krv::Value("2段加工"));
  ws->Range("C22:E22")->SetValue(krv::Value("なし"));
  // Rows 25 and 26 hold the second stage: greyed, struck through and locked while row 22 is
  // "なし", as the sheet's change handler formats them.
  const host::RangeRef second_stage = ws->Range("C25:E26");
  second_stage->Interior()->SetColor(kGrey);
  second_stage->Font()->SetColor(kGrey);
  second_stage->Borders(host::xlDiagonalDown)->SetLineStyle(host::xlContinuous);
  second_stage->SetLocked(true);

  AddSheetControl(*ws, {.name = "CheckBox1",
                        .kind = host::ControlKind::CheckBox,
                        .caption = "形状創成を描画",
                        .value = krv::Value(false)});
  ChartDefinition chart{.name = "グラフ 1"};
  chart.category = {.minimum = -40, .maximum = 40, .major_unit = 10};
  chart.value = {.minimum = 30, .maximum = 110, .major_unit = 10};
  const char* names[] = {"形状創成L", "形状創成R", "仕上げL", "仕上げR", "荒1L", "荒1R",
                         "荒2L", "荒2R"};
  for (int32_t s = 1; s <= 18; ++s)
    chart.series.push_back({.name = s <= 8 ? names[s - 1] : "系列" + std::to_string(s)});
  AddChart(*ws, chart);
  AddButtons(book, *ws, kZeroEButtons);
  ws->Protect();
}

void ZeroEPointsAndCoords(Workbook& book) {
  if (const auto points = Sheet(book, "wsZeroEPoints")) {
    points->SetVisible(host::xlSheetHidden);
    points->Protect();
  }
  if (const auto coords = Sheet(book, "wsZeroECoords")) {
    coords->Unprotect();
    ChartDefinition one{.name = "グラフ 1"};
    one.series.push_back({.name = "仕上げ",
                          .x_values = BoundTo(*coords, "C8:C10"),
                          .values = BoundTo(*coords, "D8:D10")});
    AddChart(*coords, one);
    ChartDefinition two{.name = "グラフ 2"};
    two.series.push_back({.name = "荒1",
                          .x_values = BoundTo(*coords, "I8:I10"),
                          .values = BoundTo(*coords, "J8:J10")});
    two.series.push_back({.name = "荒2",
                          .x_values = BoundTo(*coords, "O8:O10"),
                          .values = BoundTo(*coords, "P8:P10")});
    AddChart(*coords, two);
    AddButtons(book, *coords, kZeroECoordsButtons);
    coords->Protect();
  }
}

// The tooth-alignment sheet: tool kind, offset, tip depth and four machining diameters per
// column (the end mill itself comes from the zero-E sheet's column).
void CenteringFamily(Workbook& book) {
  if (const auto ws = Sheet(book, "wsCenteringGeneration")) {
    ws->Unprotect();
    ws->Range("C3")->SetValue(krv::Value("歯面仕上げ"));
    ws->Range("D3:E3")->SetValue(krv::Value("荒加工"));
    ws->Range("B4")->SetValue(krv::Value("工具種別"));
    ws->Range("B14")->SetValue(krv::Value("オフセット量"));
    ws->Range("B15")->SetValue(krv::Value("刃先深さ"));
    ws->Range("B19")->SetValue(krv::Value("加工径"));
    ws->Range("C4:E4")->SetValue(krv::Value("スクエア"));
    ws->Range("C14:E14")->SetValue(krv::Value(0.0));
    ws->Range("C15:E15")->SetValue(krv::Value(0.6));
    const double diameters[] = {66.9, 64, 62, 60};
    for (int32_t i = 0; i < 4; ++i)
      ws->Range(ws->Cells(19 + i, 3), ws->Cells(19 + i, 5))->SetValue(krv::Value(diameters[i]));
    for (std::string_view block : {"C4:E4", "C6:E7", "C14:E15", "C19:E28"})
      ws->Range(block)->SetLocked(false);
    ChartDefinition chart{.name = "グラフ 1"};
    chart.category = {.minimum = -40, .maximum = 40, .major_unit = 10};
    chart.value = {.minimum = 30, .maximum = 110, .major_unit = 10};
    for (int32_t s = 1; s <= 8; ++s) chart.series.push_back({.name = "系列" + std::to_string(s)});
    if (const auto points = Sheet(book, "wsCenteringPoints")) {
      // The machining-diameter circles of C, D and E.
      const char* circles[][3] = {{"加工径C", "AP7:AP3000", "AQ7:AQ3000"},
                                  {"加工径D", "AR7:AR3000", "AS7:AS3000"},
                                  {"加工径E", "AT7:AT3000", "AU7:AU3000"}};
      for (const auto& c : circles)
        chart.series.push_back({.name = c[0],
                                .x_values = BoundTo(*points, c[1]),
                                .values = BoundTo(*points, c[2])});
    }
    AddChart(*ws, chart);
    AddButtons(book, *ws, kCenteringButtons);
    ws->Protect();
  }
  if (const auto points = Sheet(book, "wsCenteringPoints")) {
    points->SetVisible(host::xlSheetHidden);
    points->Protect();
  }
  if (const auto coords = Sheet(book, "wsCenteringCoords")) coords->Protect();
}

// The mating-gear trajectory sheet (hidden until shown from the zero-E sheet): a mating gear
// z 45, da 97.2 at centre distance 78; its chart and the data sheet.
void TrajectoryFamily(Workbook& book) {
  if (const auto ws = Sheet(book, "wsTrajectoryOfMatingGear")) {
    ws->Unprotect();
    const std::pair<const char*, double> cells[] = {{"C7", 45},    {"C8", 97.2},  {"C9", 78},
                                                    {"C12", 20.6}, {"C13", 66.9}, {"C14", 59.6},
                                                    {"C18", 0},    {"C19", 0}};
    for (const auto& [address, value] : cells) {
      ws->Range(address)->SetValue(krv::Value(value));
      ws->Range(address)->SetLocked(false);
    }
    ChartDefinition chart{.name = "グラフ 1"};
    const char* names[] = {"エンドミル創成", "ホブ創成", "インボリュート", "相手歯先軌跡",
                           "円1", "円2", "基準円1", "基準円2"};
    for (const char* name : names) chart.series.push_back({.name = name});
    AddChart(*ws, chart);
    AddButtons(book, *ws, kTrajectoryButtons);
    // Left unprotected: showing the sheet (ShowTrajectorySheet) writes its credit and protects it.
    ws->SetVisible(host::xlSheetHidden);
  }
  if (const auto data = Sheet(book, "wsTrajectoryData")) data->Protect();
}

}  // namespace

void GenerationSheets(Workbook& book) {
  TrajectoryFamily(book);
  ZeroEGeneration(book);
  ZeroEPointsAndCoords(book);
  CenteringFamily(book);
}

}  // namespace krv::workbench::layout
