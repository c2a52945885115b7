#include "generation/TrajectorySheet.h"

#include <cmath>

#include "frame/ChartServices.h"
#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/SheetUtils.h"
#include "host/Application.h"
#include "host/Chart.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::generation {
namespace {

bool IsBlankPoint(const krv::Value& v) { return v.IsEmpty() || (v.IsString() && v.AsString().empty()); }

const krv::Array& TwoColumns(const krv::Value& points) {
  if (!points.IsArray()) throw krv::RuntimeError(krv::err::kTypeMismatch);
  const krv::Array& a = points.AsArray();
  if (a.Rank() != 2) throw krv::RuntimeError(krv::err::kSubscript);
  return a;
}

}  // namespace

void RotatePoints(krv::Value& points, const double& angle) {
  const krv::Array& p = TwoColumns(points);
  const double c = std::cos(angle), s = std::sin(angle);
  const int32_t l1 = p.LBound(1), l2 = p.LBound(2), n = p.UBound(1) - l1;
  krv::Array r = krv::Array::Matrix(0, n, 0, 1);
  for (int32_t i = 0; i <= n; ++i) {
    if (IsBlankPoint(p(l1 + i, l2))) continue;
    const double x = krv::CDbl(p(l1 + i, l2)), y = krv::CDbl(p(l1 + i, l2 + 1));
    r(i, 0) = krv::Value(x * c - y * s);
    r(i, 1) = krv::Value(x * s + y * c);
  }
  points = krv::Value(std::move(r));
}

void FilterAndRotatePoints(krv::Value& points, const double& angle) {
  const krv::Array& p = TwoColumns(points);
  const int32_t l2 = p.LBound(2);
  int32_t k = 0;
  for (int32_t i = p.LBound(1); i <= p.UBound(1); ++i)
    if (krv::CDbl(p(i, l2)) > 0) ++k;
  if (k == 0) {
    points = krv::Value(krv::Array::Matrix(0, 0, 0, 1));
    return;
  }
  krv::Array kept = krv::Array::Matrix(0, k - 1, 0, 1);
  int32_t j = 0;
  for (int32_t i = p.LBound(1); i <= p.UBound(1); ++i) {
    if (!(krv::CDbl(p(i, l2)) > 0)) continue;
    kept(j, 0) = p(i, l2);
    kept(j, 1) = p(i, l2 + 1);
    ++j;
  }
  points = krv::Value(std::move(kept));
  RotatePoints(points, angle);
}

void FitTrajectoryChart() {
  const host::WorksheetRef hob = frame::Document(frame::doc::wsHobGeneration);
  const double da = krv::CDbl(hob->Range("C13")->GetValue());
  const double d14 = krv::CDbl(hob->Range("C14")->GetValue());
  const int16_t y_min = krv::CInt(krv::Value(std::floor(d14 * 0.5) - 1));
  const int16_t y_max = krv::CInt(krv::Value(y_min + std::floor((da - d14) * 0.5) + 3));
  const int16_t half = krv::CInt(krv::Value((y_max - y_min) * 0.5));
  const double unit = half <= 5 ? 1 : half <= 9 ? 2 : 5;
  const host::WorksheetRef sheet = frame::Document(frame::doc::wsTrajectoryOfMatingGear);
  sheet->Select();
  const host::WorksheetRef ws = frame::App().ActiveSheet();
  krv::Unprotected unprotected(*ws);
  const host::ChartObjectRef chart_object = ws->ChartObjects("グラフ 1");
  chart_object->Activate();
  const host::ChartRef chart = chart_object->Chart();
  chart->PlotArea()->Select();
  frame::SetAxisScale(*chart->Axes(host::xlValue), y_min, y_max, unit);
  frame::SetAxisScale(*chart->Axes(host::xlCategory), -half, half, unit);
  unprotected.Protect();
  sheet->Select();
  frame::App().ActiveSheet()->Range("A1")->Select();
}

void RefitTrajectoryChart() { FitTrajectoryChart(); }

void ShowTrajectoryZoom() { frame::InstalledChartServices().ShowForChart(krv::Value(int32_t{1})); }

void CopyReferenceDiameters() {
  const host::WorksheetRef hob = frame::Document(frame::doc::wsHobGeneration);
  const host::WorksheetRef ws = frame::Document(frame::doc::wsTrajectoryOfMatingGear);
  ws->Range("C18")->SetValue(hob->Range("S17")->GetValue());
  ws->Range("C19")->SetValue(hob->Range("S18")->GetValue());
}

}  // namespace krv::generation
