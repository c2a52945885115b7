/*
 * Implements a sheet's embedded charts: axes that keep a scale, series bound to a range of the
 * workbook or to an array, the chart that holds both, and the chart object placed on the sheet.
 * Each of these objects holds its sheet only weakly and locks it on every use. A write checks the
 * sheet's protection first and then the value, so a refused write leaves the object as it was.
 * AddChart validates a definition, builds the object and its chart and registers them on the
 * sheet, and ChartObject::Definition reads the current state back.
 */
#include "workbench/Charts.h"

#include <cmath>

#include "host/Constants.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "workbench/Application.h"
#include "workbench/HostError.h"
#include "workbench/Range.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

// Callers may dereference the result, because a sheet that no longer exists raises HostError here.
std::shared_ptr<Worksheet> SheetOf(const std::weak_ptr<Worksheet>& sheet) {
  auto s = sheet.lock();
  if (!s) HostError("グラフのシートがありません");
  return s;
}

// Refuses chart writes on a protected sheet, as cell formats are refused.
void CheckChartWritable(const std::weak_ptr<Worksheet>& sheet) {
  if (SheetOf(sheet)->ProtectContents()) HostError("保護されているシートのグラフは変更できません");
}

void CheckFinite(double v) {
  if (!std::isfinite(v)) HostError("軸の値が正しくありません");
}

}  // namespace

// A bound range wins over an array when both are set, and the tab name is always quoted: a tab a'b
// with rectangle A1:A10 gives 'a''b'!$A$1:$A$10.
std::string SourceText(const SeriesSource& source) {
  if (source.range) {
    std::string quoted = "'";
    for (const char ch : source.range->sheet) {
      quoted += ch;
      if (ch == '\'') quoted += '\'';  // a quote inside a quoted tab name doubles
    }
    return quoted + "'!" + RectAddress(source.range->rect);
  }
  return source.array.IsAllocated() ? "{array}" : "";
}

// ---- Axis --------------------------------------------------------------------------------

void Axis::CheckWritable() const { CheckChartWritable(sheet_); }

void Axis::SetMinimumScale(double v) {
  CheckWritable();
  CheckFinite(v);
  // Each bound is checked against the other's current value, so order matters: from 0..100,
  // setting the minimum to 150 fails until the maximum is raised to 200 first.
  if (v >= scale_.maximum) HostError("軸の最小値は最大値より小さくしてください");
  scale_.minimum = v;
}

void Axis::SetMaximumScale(double v) {
  CheckWritable();
  CheckFinite(v);
  if (v <= scale_.minimum) HostError("軸の最大値は最小値より大きくしてください");
  scale_.maximum = v;
}

void Axis::SetMajorUnit(double v) {
  CheckWritable();
  CheckFinite(v);
  if (v <= 0) HostError("目盛間隔は正の数にしてください");
  scale_.major_unit = v;
  // An explicit unit turns automatic off; turning it back on later keeps this unit as the stored
  // value.
  scale_.major_unit_is_auto = false;
}

void Axis::SetMajorUnitIsAuto(bool is_auto) {
  CheckWritable();
  scale_.major_unit_is_auto = is_auto;
}

// ---- Series ------------------------------------------------------------------------------

void Series::CheckWritable() const { CheckChartWritable(sheet_); }

krv::Value Series::Read(const SeriesSource& source) const {
  if (source.range) {
    // The sheet is looked up by tab name on each read, so a sheet no longer found under that name
    // raises an error.
    const auto sheet = SheetOf(sheet_)->Book()->FindSheet(source.range->sheet);
    if (!sheet) HostError("系列の参照するシート " + source.range->sheet + " がありません");
    return krv::Value(sheet->MakeRange(source.range->rect));
  }
  if (source.array.IsAllocated()) return krv::Value(source.array);
  return krv::Value();
}

SeriesSource Series::Bind(const krv::Value& v) const {
  SeriesSource source;
  if (v.IsObject()) {
    const auto range = v.As<workbench::Range>();
    // A range of another workbook is refused, since only its tab name is stored and would be
    // looked up in this book.
    if (!range || range->Sheet()->Book() != SheetOf(sheet_)->Book()) {
      HostError("系列にはこのブックの範囲か配列を指定してください");
    }
    source.range = SeriesSource::Bound{range->Sheet()->Name(), range->Area()};
    return source;
  }
  // An unallocated array is refused because Read treats it as nothing bound.
  if (!v.IsArray() || !v.AsArray().IsAllocated()) {
    HostError("系列にはこのブックの範囲か配列を指定してください");
  }
  if (v.AsArray().Rank() > 2) HostError("系列の配列は 1 次元か 2 次元にしてください");
  // All elements are checked before anything is stored, so a nested array or an object leaves the
  // current source as it is.
  for (const krv::Value& e : v.AsArray().elements()) {
    if (e.IsArray() || e.IsObject()) HostError("系列の配列の要素が値ではありません");
  }
  source.array = v.AsArray();
  return source;
}

void Series::SetXValues(const krv::Value& range_or_array) {
  CheckWritable();
  // Bind runs before the assignment, so a refused value keeps the old x values.
  def_.x_values = Bind(range_or_array);
}

void Series::SetValues(const krv::Value& range_or_array) {
  CheckWritable();
  def_.values = Bind(range_or_array);
}

void Series::SetIsFiltered(bool filtered) {
  CheckWritable();
  def_.filtered = filtered;
}

// ---- Chart -------------------------------------------------------------------------------

Chart::Chart(std::weak_ptr<ChartObject> parent, std::weak_ptr<Worksheet> sheet,
             const ChartDefinition& definition)
    : parent_(std::move(parent)),
      category_(std::make_shared<workbench::Axis>(sheet, definition.category)),
      value_(std::make_shared<workbench::Axis>(sheet, definition.value)) {
  // Every series gets the same weak sheet, so all of them, like both axes, check protection on
  // that one sheet.
  series_.reserve(definition.series.size());
  for (const SeriesDefinition& s : definition.series) {
    series_.push_back(std::make_shared<workbench::Series>(sheet, s));
  }
}

host::AxisRef Chart::Axes(int32_t type) {
  if (type == host::xlCategory) return category_;
  if (type == host::xlValue) return value_;
  HostError("軸の種類が正しくありません");
}

host::SeriesRef Chart::FullSeriesCollection(int32_t index) {
  // Indexes are 1-based: with 3 series, index 3 reads series_[2], and 0 or 4 are refused.
  if (index < 1 || index > FullSeriesCount()) HostError("系列がありません");
  return series_[static_cast<size_t>(index - 1)];
}

host::ChartObjectRef Chart::Parent() { return parent_.lock(); }

// ---- ChartObject -------------------------------------------------------------------------

void ChartObject::Activate() {
  const auto app = SheetOf(sheet_)->Book()->App();
  // With no application on the book, Activate does nothing.
  if (app) app->SetActiveChart(chart_);
}

host::WorksheetRef ChartObject::Parent() { return SheetOf(sheet_); }

ChartDefinition ChartObject::Definition() const {
  ChartDefinition d;
  d.name = name_;
  d.category = chart_->Category()->Scale();
  d.value = chart_->Value()->Scale();
  for (const auto& s : chart_->AllSeries()) d.series.push_back(s->Definition());
  return d;
}

std::shared_ptr<ChartObject> AddChart(Worksheet& sheet, const ChartDefinition& definition) {
  if (sheet.FindChartObject(definition.name)) {
    HostError("グラフ " + definition.name + " は既にあります");
  }
  // These are the same rules the axis setters enforce, so a definition cannot hold a scale those
  // setters would refuse; minimum 5 with maximum 5 fails.
  const auto AxisValid = [](const AxisScale& a) {
    return std::isfinite(a.minimum) && std::isfinite(a.maximum) && a.minimum < a.maximum &&
           std::isfinite(a.major_unit) && a.major_unit > 0;
  };
  if (!AxisValid(definition.category) || !AxisValid(definition.value)) {
    HostError("グラフ " + definition.name + " の軸の値が正しくありません");
  }
  const std::weak_ptr<Worksheet> weak = sheet.weak_from_this();
  auto object = std::make_shared<ChartObject>(weak, definition.name);
  // The chart is made after the object because it keeps a weak reference back to it; chart_ is set
  // through friendship.
  object->chart_ = std::make_shared<workbench::Chart>(object, weak, definition);
  sheet.AddChartObject(object);
  return object;
}

SeriesSource BoundTo(Worksheet& sheet, std::string_view address) {
  const auto rect = ParseRectAddress(address);
  if (!rect) HostError("範囲 " + std::string(address) + " が正しくありません");
  SeriesSource source;
  source.range = SeriesSource::Bound{sheet.Name(), *rect};
  return source;
}

// ---- Callback 4 --------------------------------------------------------------------------

namespace {

class NewHostArray final : public host::Callback {
 public:
  krv::Value Call(std::span<krv::Value> args) override {
    // Only one argument equal to 0 is accepted; anything else throws the runtime invalid-argument
    // error, not a host error.
    if (args.size() != 1 || krv::CLng(args[0]) != 0) throw RuntimeError(err::kInvalidArgument);
    return krv::Value(krv::Array());  // unallocated: the caller ReDims it
  }
};

}  // namespace

host::CallbackRef NewHostArrayCallback() { return std::make_shared<NewHostArray>(); }

}  // namespace krv::workbench
