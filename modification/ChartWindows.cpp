#include "modification/ChartWindows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/ChartServices.h"
#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/HostBridge.h"
#include "frame/Registry.h"
#include "frame/SheetUtils.h"
#include "host/Application.h"
#include "host/Chart.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "modification/ChartZoomForm.h"
#include "runtime/Array.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::modification {
namespace {

// Cells of the hob sheet (wsHobGeneration) that the windows read.
constexpr const char* kTeethCell = "C5";
constexpr const char* kTipDiameterCell = "C13";
constexpr const char* kSecondDiameterCell = "C14";
constexpr const char* kRootDiameterCell = "S11";
constexpr const char* kHobDrawingTab = "ホブ創成図";

// The profile point table of wsProfileModification: T the roll length, U and W the deviations
// of the left and right flank (V between them is not read), from row 6.
constexpr int32_t kProfileFirstRow = 6;
constexpr int32_t kRollColumn = 20;  // T
constexpr int32_t kLeftColumn = 21;  // U
constexpr int32_t kRightColumn = 23;  // W

constexpr std::string_view kProfileCharts[] = {"profL", "profR"};
constexpr std::string_view kLeadSheetProfileCharts[] = {"prof1", "prof2", "prof3", "prof4"};

// The smallest half-width of the deep-tooth window.
constexpr int32_t kDeepToothMinimum = 15;

double CellNumber(host::Worksheet& ws, const char* address) {
  return ToDouble(ws.Range(address)->GetValue());
}

// whole(x) as a 16-bit number: 6 when out of range.
int16_t Whole16(double x) { return CInt(std::floor(x)); }
// whole(x) as a 32-bit number.
int32_t Whole32(double x) { return CLng(std::floor(x)); }
// A 32-bit sum or difference: 6 on overflow.
int32_t Long(int64_t x) {
  if (x < INT32_MIN || x > INT32_MAX) throw RuntimeError(err::kOverflow);
  return static_cast<int32_t>(x);
}

host::WorksheetRef SheetOrActive(const host::WorksheetRef& sheet) {
  if (sheet) return sheet;
  host::WorksheetRef active = frame::App().ActiveSheet();
  if (!active) throw RuntimeError(err::kObjectNotSet);
  return active;
}

struct WholeWindow {
  int32_t y_min = 0, y_max = 0, x_min = 0, x_max = 0;
};

WholeWindow ToothWindow() {
  const host::WorksheetRef hob = frame::Document(frame::doc::wsHobGeneration);
  const int32_t z = CLng(hob->Range(kTeethCell)->GetValue());
  const double da = CellNumber(*hob, kTipDiameterCell);
  const double df = CellNumber(*hob, kRootDiameterCell);

  const int16_t depth_half = CInt(std::floor((da - df) * 0.5) * 0.5 + 2);
  const double ra = da * 0.5;
  // ra·tan(PI/z): half a tooth pitch along the tangent to the tip circle.
  const double half_pitch = Finite(ra * std::tan(Div(frame::Constants().PI, z)));
  const int16_t pitch_half = Int16(Whole16(half_pitch) + 1);
  const int32_t w = std::max(pitch_half, depth_half);

  WholeWindow win;
  win.y_min = Long(int64_t{Whole32(df * 0.5)} - 1);
  win.y_max = Long(int64_t{win.y_min} + 2 * int64_t{w});
  win.x_min = -w;
  win.x_max = w;
  // The room above the tip; more than 3 moves the window down by a third of it.
  const int64_t v = int64_t{win.y_max} - (int64_t{Whole32(ra)} + 1);
  if (v > 3) {
    win.y_min = Long(win.y_min - v / 3);  // v > 0: integer division is whole(v/3)
    win.y_max = Long(int64_t{win.y_min} + 2 * int64_t{w});
  }
  return win;
}

WholeWindow HobDrawingWindow() {
  const host::WorksheetRef drawing = frame::App().Worksheets(kHobDrawingTab);
  const double a = CellNumber(*drawing, kTipDiameterCell);
  const double b = CellNumber(*drawing, kSecondDiameterCell);
  WholeWindow win;
  win.y_min = Whole32(b * 0.5);
  const int32_t q = Whole32((a - b) * 0.25);
  win.y_max = Long(int64_t{win.y_min} + 2 * int64_t{q} + 4);
  const int16_t x_max = Int16(int64_t{q} + 2);  // (yMax − yMin)/2
  win.x_min = -x_max;
  win.x_max = x_max;
  return win;
}

WholeWindow DeepToothWindow() {
  const host::WorksheetRef hob = frame::Document(frame::doc::wsHobGeneration);
  const double da = CellNumber(*hob, kTipDiameterCell);
  const double df = CellNumber(*hob, kRootDiameterCell);
  // Half the chord of the tip circle that touches the root circle.
  const int16_t hw = Whole16(0.5 * Sqrt(da * da - df * df));
  const int32_t h = std::max<int32_t>(hw, kDeepToothMinimum);
  WholeWindow win;
  win.y_min = Long(int64_t{Whole32(0.5 * df)} - 10);
  win.y_max = Long(int64_t{win.y_min} + 2 * int64_t{h});
  win.x_min = -h;
  win.x_max = h;
  if (hw > kDeepToothMinimum) {
    win.y_min = Long(int64_t{win.y_min} - (hw - kDeepToothMinimum));
    win.y_max = Long(int64_t{win.y_min} + 2 * int64_t{h});
  }
  return win;
}

void ScaleActiveChart(int32_t chart_index, const WholeWindow& w) {
  frame::ScaleChartAxes(chart_index, w.y_min, w.y_max, w.x_min, w.x_max);
}

// The chart services of the frame, answered by this subsystem.
class Services final : public frame::ChartServices {
 public:
  void ShowForChart(const krv::Value& chart) override {
    const krv::ObjectRef form = frame::DefaultInstance(frame::kChartZoomForm);
    modification::ShowForChart(frame::Fields<ChartZoomForm>(form), chart);
  }
  void FitToothWindow(const host::WorksheetRef& sheet) override {
    modification::FitToothWindow(sheet);
  }
};

Services services;

}  // namespace

ChartWindowsModule chart_windows;

void ChartWindowsModule::init() { frame::InstallChartServices(&services); }

void ChartWindowsModule::term() {
  frame::ChartServices* before = frame::InstallChartServices(nullptr);
  // Another binding (a test's double) stays installed.
  if (before != &services) frame::InstallChartServices(before);
}

void ScaleSheetChartAxes(const host::WorksheetRef& sheet, int32_t chart_index, int32_t y_min,
                         int32_t y_max, int32_t x_min, int32_t x_max) {
  if (!sheet) throw RuntimeError(err::kObjectNotSet);
  const host::ChartRef chart = sheet->ChartObjects(chart_index)->Chart();
  const double unit = frame::AxisMajorUnit(y_min, y_max);
  Unprotected unprotected(*sheet);
  frame::SetAxisScale(*chart->Axes(host::xlValue), y_min, y_max, unit);
  frame::SetAxisScale(*chart->Axes(host::xlCategory), x_min, x_max, unit);
  unprotected.Protect();
}

void FitToothWindow(const host::WorksheetRef& sheet) {
  const WholeWindow w = ToothWindow();
  ScaleSheetChartAxes(SheetOrActive(sheet), 1, w.y_min, w.y_max, w.x_min, w.x_max);
}

void FitHobDrawingWindow(const host::WorksheetRef& sheet) {
  const WholeWindow w = HobDrawingWindow();
  ScaleSheetChartAxes(SheetOrActive(sheet), 1, w.y_min, w.y_max, w.x_min, w.x_max);
}

void ShowFirstChartZoom() {
  const krv::ObjectRef form = frame::DefaultInstance(frame::kChartZoomForm);
  ShowForChart(frame::Fields<ChartZoomForm>(form), krv::Value(int32_t{1}));
}

void FitDeepToothWindow() { ScaleActiveChart(1, DeepToothWindow()); }
void FitDeepToothWindow2() { ScaleActiveChart(2, DeepToothWindow()); }

void FitModificationCharts(const host::WorksheetRef& sheet) {
  if (!sheet) throw RuntimeError(err::kObjectNotSet);
  const host::WorksheetRef profile = frame::Document(frame::doc::wsProfileModification);
  const int32_t last = profile->Cells(profile->RowsCount(), kRollColumn)->End(host::xlUp)->Row();
  const int16_t n = Int16(int64_t{last} - (kProfileFirstRow - 1));
  if (n < 1) throw RuntimeError(err::kSubscript);

  // One block read of T:W; V is read along and not used.
  const krv::Value block =
      profile->Range(profile->Cells(kProfileFirstRow, kRollColumn),
                     profile->Cells(kProfileFirstRow + n - 1, kRightColumn))
          ->GetValue();
  std::vector<double> t(n), h;
  h.reserve(2 * static_cast<std::size_t>(n));
  auto at = [&](int32_t row, int32_t column) -> krv::Value {
    if (!block.IsArray()) return block;  // a single cell reads as a scalar
    return block.AsArray()(row, column - kRollColumn + 1);
  };
  for (int32_t i = 0; i < n; ++i) {
    t[i] = ToDouble(at(i + 1, kRollColumn));
    h.push_back(ToDouble(at(i + 1, kLeftColumn)));
    h.push_back(ToDouble(at(i + 1, kRightColumn)));
  }
  const auto [t_min, t_max] = std::minmax_element(t.begin(), t.end());
  const auto [h_min, h_max] = std::minmax_element(h.begin(), h.end());

  ChartFamilyWindow window;
  window.v_min = Long(int64_t{Whole32(*t_min)} - 1);
  window.v_max = Long(int64_t{Whole32(*t_max)} + 2);
  // Hundredths: the deviation axis ends on whole hundredths around the data.
  window.x_min = (std::floor(100 * *h_min) - 2) / 100;
  window.x_max = (std::floor(100 * *h_max) + 3) / 100;

  // The charts by the passed sheet's code name; they are that sheet's own.
  const std::string code_name = sheet->CodeName();
  std::span<const std::string_view> names;
  if (code_name == "wsProfileModification") names = kProfileCharts;
  if (code_name == "wsLeadModification") names = kLeadSheetProfileCharts;
  ScaleNamedCharts(*sheet, names, window);
}

void ScaleNamedCharts(host::Worksheet& sheet, std::span<const std::string_view> chart_names,
                      const ChartFamilyWindow& window) {
  Unprotected unprotected(sheet);
  // The host's object array for the charts, sized to the family.
  krv::Value held = frame::NewHostArray(0);
  krv::Array charts = held.IsArray() ? held.AsArray() : krv::Array();
  if (!chart_names.empty()) {
    charts.ReDim(1, static_cast<int32_t>(chart_names.size()));
    for (std::size_t i = 0; i < chart_names.size(); ++i)
      charts(static_cast<int32_t>(i) + 1) =
          krv::Value(krv::ObjectRef(sheet.ChartObjects(chart_names[i])->Chart()));
  }
  for (std::size_t i = 0; i < chart_names.size(); ++i) {
    const auto chart = std::dynamic_pointer_cast<host::Chart>(
        charts(static_cast<int32_t>(i) + 1).AsObject());
    frame::SetAxisScale(*chart->Axes(host::xlValue), window.v_min, window.v_max);
    frame::SetAxisScale(*chart->Axes(host::xlCategory), window.x_min, window.x_max);
  }
  unprotected.Protect();
}

}  // namespace krv::modification
