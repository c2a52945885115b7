// host/Chart.h: charts embedded in a worksheet.
//
// A sheet owns its chart objects; a chart has two axes (xlCategory = 1 the x axis, xlValue = 2
// the y axis) and a series collection in which filtered (hidden) series stay addressable.
// Writes to a chart of a protected sheet (axis scales, series binding) raise 1004, so that the
// unprotect/protect brackets of the callers are observable.
#pragma once

#include <cstdint>
#include <string>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

class ChartObject : public krv::Object {
 public:
  virtual std::string Name() = 0;
  virtual ChartRef Chart() = 0;
  /// Makes the chart the application's ActiveChart.
  virtual void Activate() = 0;
  virtual WorksheetRef Parent() = 0;
};

class Chart : public krv::Object {
 public:
  /// Axes(xlCategory | xlValue); another type → 1004.
  virtual AxisRef Axes(int32_t type) = 0;
  /// FullSeriesCollection(n), 1-based, filtered series included; beyond the count → 1004.
  virtual SeriesRef FullSeriesCollection(int32_t index) = 0;
  virtual int32_t FullSeriesCount() = 0;
  virtual PlotAreaRef PlotArea() = 0;
  virtual ChartObjectRef Parent() = 0;
};

/// One axis. A write that leaves MinimumScale >= MaximumScale raises 1004.
class Axis : public krv::Object {
 public:
  virtual double MinimumScale() = 0;
  virtual void SetMinimumScale(double v) = 0;
  virtual double MaximumScale() = 0;
  virtual void SetMaximumScale(double v) = 0;
  virtual double MajorUnit() = 0;
  virtual void SetMajorUnit(double v) = 0;
  virtual bool MajorUnitIsAuto() = 0;
  virtual void SetMajorUnitIsAuto(bool is_auto) = 0;
};

/// One series. XValues and Values are bound to a Range (an Object value; the binding stays
/// observable) or hold an array of numbers.
class Series : public krv::Object {
 public:
  virtual std::string Name() = 0;
  virtual krv::Value XValues() = 0;
  virtual void SetXValues(const krv::Value& range_or_array) = 0;
  virtual krv::Value Values() = 0;
  virtual void SetValues(const krv::Value& range_or_array) = 0;
  virtual bool IsFiltered() = 0;
  virtual void SetIsFiltered(bool filtered) = 0;
};

class PlotArea : public krv::Object {
 public:
  virtual void Select() = 0;
};

}  // namespace krv::host
