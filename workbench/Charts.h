// workbench/Charts.h: the stand-in's embedded charts: chart objects placed on a sheet, their
// two axes, their series (filtered ones included) and the plot area.
//
// A series source is a bound range of the workbook or an array; a bound range stays a
// reference (XValues() hands back a Range of the same sheet and address), so tests can see
// what a series points at (SourceText(): "'tab'!$A$1:$A$10"). Every write to an axis or a
// series of a protected sheet raises 1004. Axis scales are kept exactly as written; the
// stand-in draws nothing, so an automatic major unit keeps the last unit written.
//
//   auto chart = workbench::AddChart(*sheet, {.name = "profL", .series = {{.name = "右"}}});
//   chart->Chart()->Axes(host::xlValue)->SetMaximumScale(0.05);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Callbacks.h"
#include "host/Chart.h"
#include "workbench/Address.h"

namespace krv::workbench {

class Worksheet;
class ChartObject;

/// What a series shows along one axis: nothing yet, a rectangle of a sheet, or an array.
struct SeriesSource {
  /// The bound range: the sheet by tab name and the rectangle.
  struct Bound {
    std::string sheet;
    Rect rect;
    friend bool operator==(const Bound&, const Bound&) = default;
  };
  std::optional<Bound> range;
  /// The array assigned, when not a range (unallocated when neither).
  krv::Array array;
};

/// "'tab'!$A$1:$A$10" for a bound range, "{array}" for an array, "" for nothing.
std::string SourceText(const SeriesSource& source);

/// Scale of one axis as the template defines it and the file keeps it.
struct AxisScale {
  double minimum = 0;
  double maximum = 100;
  double major_unit = 10;
  bool major_unit_is_auto = true;
  friend bool operator==(const AxisScale&, const AxisScale&) = default;
};

struct SeriesDefinition {
  std::string name;
  SeriesSource x_values;
  SeriesSource values;
  bool filtered = false;
};

struct ChartDefinition {
  std::string name;
  AxisScale category;  // Axes(xlCategory), the x axis
  AxisScale value;     // Axes(xlValue), the y axis
  std::vector<SeriesDefinition> series;
};

class Axis final : public host::Axis {
 public:
  Axis(std::weak_ptr<Worksheet> sheet, const AxisScale& scale)
      : sheet_(std::move(sheet)), scale_(scale) {}

  double MinimumScale() override { return scale_.minimum; }
  /// Leaving minimum >= maximum, a non-finite value or a protected sheet → 1004, unchanged.
  void SetMinimumScale(double v) override;
  double MaximumScale() override { return scale_.maximum; }
  void SetMaximumScale(double v) override;
  double MajorUnit() override { return scale_.major_unit; }
  /// A unit that is not a positive finite number → 1004. Turns the automatic unit off.
  void SetMajorUnit(double v) override;
  bool MajorUnitIsAuto() override { return scale_.major_unit_is_auto; }
  void SetMajorUnitIsAuto(bool is_auto) override;

  const AxisScale& Scale() const { return scale_; }

 private:
  void CheckWritable() const;
  std::weak_ptr<Worksheet> sheet_;
  AxisScale scale_;
};

class Series final : public host::Series {
 public:
  Series(std::weak_ptr<Worksheet> sheet, SeriesDefinition definition)
      : sheet_(std::move(sheet)), def_(std::move(definition)) {}

  std::string Name() override { return def_.name; }
  /// The bound Range (an Object value), the array, or Empty when nothing is bound.
  krv::Value XValues() override { return Read(def_.x_values); }
  /// A Range of this workbook binds; an allocated array of scalars is kept; anything else,
  /// or a protected sheet, → 1004.
  void SetXValues(const krv::Value& range_or_array) override;
  krv::Value Values() override { return Read(def_.values); }
  void SetValues(const krv::Value& range_or_array) override;
  bool IsFiltered() override { return def_.filtered; }
  void SetIsFiltered(bool filtered) override;

  const SeriesDefinition& Definition() const { return def_; }

 private:
  krv::Value Read(const SeriesSource& source) const;
  SeriesSource Bind(const krv::Value& v) const;
  void CheckWritable() const;
  std::weak_ptr<Worksheet> sheet_;
  SeriesDefinition def_;
};

class PlotArea final : public host::PlotArea {
 public:
  void Select() override { ++selections_; }
  /// How often Select ran, for tests.
  int32_t Selections() const { return selections_; }

 private:
  int32_t selections_ = 0;
};

class Chart final : public host::Chart {
 public:
  Chart(std::weak_ptr<ChartObject> parent, std::weak_ptr<Worksheet> sheet,
        const ChartDefinition& definition);

  /// xlCategory or xlValue; another type → 1004.
  host::AxisRef Axes(int32_t type) override;
  /// 1-based, filtered series included; outside 1..count → 1004.
  host::SeriesRef FullSeriesCollection(int32_t index) override;
  int32_t FullSeriesCount() override { return static_cast<int32_t>(series_.size()); }
  host::PlotAreaRef PlotArea() override { return plot_area_; }
  host::ChartObjectRef Parent() override;

  const std::shared_ptr<workbench::Axis>& Category() const { return category_; }
  const std::shared_ptr<workbench::Axis>& Value() const { return value_; }
  const std::vector<std::shared_ptr<workbench::Series>>& AllSeries() const { return series_; }
  const std::shared_ptr<workbench::PlotArea>& ThePlotArea() const { return plot_area_; }

 private:
  std::weak_ptr<ChartObject> parent_;
  std::shared_ptr<workbench::Axis> category_;
  std::shared_ptr<workbench::Axis> value_;
  std::vector<std::shared_ptr<workbench::Series>> series_;
  std::shared_ptr<workbench::PlotArea> plot_area_ = std::make_shared<workbench::PlotArea>();
};

class ChartObject final : public host::ChartObject,
                          public std::enable_shared_from_this<ChartObject> {
 public:
  /// Use AddChart, which also builds the chart.
  ChartObject(std::weak_ptr<Worksheet> sheet, std::string name)
      : sheet_(std::move(sheet)), name_(std::move(name)) {}

  std::string Name() override { return name_; }
  host::ChartRef Chart() override { return chart_; }
  /// Makes the chart the application's ActiveChart.
  void Activate() override;
  host::WorksheetRef Parent() override;

  const std::shared_ptr<workbench::Chart>& TheChart() const { return chart_; }
  /// The chart as the template would define it now (for the workbook file).
  ChartDefinition Definition() const;

 private:
  friend std::shared_ptr<ChartObject> AddChart(Worksheet& sheet,
                                               const ChartDefinition& definition);
  std::weak_ptr<Worksheet> sheet_;
  std::string name_;
  std::shared_ptr<workbench::Chart> chart_;
};

/// Places a new chart on `sheet`, after its other charts. A name the sheet has already → 1004.
std::shared_ptr<ChartObject> AddChart(Worksheet& sheet, const ChartDefinition& definition);

/// Binds a series source to a rectangle of a sheet (for definitions).
SeriesSource BoundTo(Worksheet& sheet, std::string_view address);

/// Callback 4, NewHostArray(type): an unallocated dynamic array for type 0 (chart objects);
/// another type → 5.
host::CallbackRef NewHostArrayCallback();

}  // namespace krv::workbench
