#include "modification/ChartAxisTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "frame/ColumnExtents.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "frame/SheetUtils.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Dictionary.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "modification/ChartZoomForm.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::modification {
namespace {

// The data blocks of the square windows, from row 8: chart 1 C:D, chart 2 I:J and O:P.
constexpr int16_t kDataFirstRow = 8;
constexpr int16_t kChart1Column = 3;
constexpr int16_t kChart2FirstColumn = 9;
constexpr int16_t kChart2SecondColumn = 15;

// The margins around the data: right, left, top, bottom.
constexpr int32_t kRightMargin = 22;
constexpr int32_t kLeftMargin = 30;
constexpr int32_t kTopMargin = 32;
constexpr int32_t kBottomMargin = 5;

int16_t Whole16(double x) { return CInt(std::floor(x)); }

struct Bounds {
  int16_t x_min, x_max, y_min, y_max;
};

// The margined bounds of one block, from its extents record.
Bounds MarginedBounds(int16_t column) {
  const krv::ObjectRef record = GetXYExtents(kDataFirstRow, column);
  host::Dictionary& extents = *std::dynamic_pointer_cast<host::Dictionary>(record);
  auto item = [&](const char* key) { return ToDouble(extents.Item(krv::Value(key))); };
  return {Int16(Whole16(item("XMin")) - kLeftMargin), Int16(Whole16(item("XMax")) + kRightMargin),
          Int16(Whole16(item("YMin")) - kBottomMargin), Int16(Whole16(item("YMax")) + kTopMargin)};
}

// The even-sided window around the bounds, written into chart `chart_index` of the active
// sheet. The upper y bound is the margined yMin plus the span and the lower x bound the
// margined xMax minus the span, so the axis of smaller extent gets the larger window and both
// blocks always lie inside. The span, the centres and the window's far ends are Integer
// arithmetic on the bounds: 6 beyond 32767.
void ScaleSquare(int32_t chart_index, const Bounds& b) {
  int16_t span = std::max(Int16(b.x_max - b.x_min), Int16(b.y_max - b.y_min));
  if (span % 2 != 0) Step(span);
  const int16_t xc = Whole16(Int16(b.x_max + b.x_min) * 0.5);
  const int16_t yc = Whole16(Int16(b.y_max + b.y_min) * 0.5);
  const int32_t y_min = CInt(yc - span * 0.5);
  const int32_t y_max = Int16(b.y_min + span);
  const int32_t x_min = Int16(b.x_max - span);
  const int32_t x_max = CInt(xc + span * 0.5);
  frame::ScaleChartAxes(chart_index, y_min, y_max, x_min, x_max);
}

void ShowZoom(int32_t chart_index) {
  const krv::ObjectRef form = frame::DefaultInstance(frame::kChartZoomForm);
  ShowForChart(frame::Fields<ChartZoomForm>(form), krv::Value(chart_index));
}

}  // namespace

krv::ObjectRef GetXYExtents(int16_t first_row, int16_t column) {
  return frame::ColumnPairExtents(first_row, column);
}

void ScaleChart1Axes() { ScaleSquare(1, MarginedBounds(kChart1Column)); }

void ScaleChart2Axes() {
  const Bounds first = MarginedBounds(kChart2FirstColumn);
  const Bounds second = MarginedBounds(kChart2SecondColumn);
  ScaleSquare(2, {std::min(first.x_min, second.x_min), std::max(first.x_max, second.x_max),
                  std::min(first.y_min, second.y_min), std::max(first.y_max, second.y_max)});
}

void ShowChart1Zoom() { ShowZoom(1); }
void ShowChart2Zoom() { ShowZoom(2); }

}  // namespace krv::modification
