#include "generation/ContourTrace.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "frame/Host.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::generation {
namespace {

constexpr const char* kCutOffPrompt = "輪郭の追跡を打ち切りました。";

bool IsSeparator(const krv::Value& x) {
  return x.IsEmpty() || (x.IsString() && x.AsString().empty());
}

// A count or index held in the module's 16-bit state: 6 beyond 32767.
int16_t Narrow16(int64_t n) { return krv::CInt(static_cast<double>(n)); }

int32_t LastIndex(const Curve& c) { return static_cast<int32_t>(c.size()) - 1; }

const krv::Array& TwoDimensional(const krv::Value& v) {
  if (!v.IsArray()) throw krv::RuntimeError(krv::err::kTypeMismatch);
  const krv::Array& a = v.AsArray();
  if (a.Rank() != 2) throw krv::RuntimeError(krv::err::kSubscript);
  return a;
}

// The nearest crossing of the walked segment p0–p1 with a segment of another curve.
struct Crossing {
  double distance = kNoSolution;
  int32_t curve = -1, index = 0;
  Point at;
};

void ConsiderSegment(const Point& p0, const Point& p1, const Curve& c, int32_t curve,
                     int32_t from, int32_t to, Crossing& best) {
  // The cheap test first: the same crossings without the lines of every pair.
  if (!SegmentsStraddle(p0, p1, c[from], c[to])) return;
  const SegmentCrossing s = CrossSegments(p0, p1, c[from], c[to]);
  if (s.on_x == kNoSolution) return;
  const double dx = s.on_x - p0.x, dy = s.on_y - p0.y;
  const double distance = krv::Sqrt(dx * dx + dy * dy);
  if (distance > kCrossingMinDistance && distance < best.distance) {
    best.distance = distance;
    best.curve = curve;
    best.index = from;
    best.at = {s.on_x, s.on_y};
  }
}

Crossing NearestCrossing(const std::vector<Curve>& curves, int32_t walked, const Point& p0,
                         const Point& p1, int step) {
  Crossing best;
  for (int32_t k = 0; k < static_cast<int32_t>(curves.size()); ++k) {
    if (k == walked) continue;
    const Curve& c = curves[k];
    const int32_t last = LastIndex(c);
    if (step == 1) {
      for (int32_t f = 0; f <= last - 1; ++f) ConsiderSegment(p0, p1, c, k, f, f + 1, best);
    } else {
      for (int32_t f = last; f >= 1; --f) ConsiderSegment(p0, p1, c, k, f, f - 1, best);
    }
  }
  return best;
}

const Point& At(const std::vector<Curve>& curves, int32_t curve, int32_t point) {
  if (curve < 0 || curve >= static_cast<int32_t>(curves.size()))
    throw krv::RuntimeError(krv::err::kSubscript);
  const Curve& c = curves[static_cast<std::size_t>(curve)];
  if (point < 0 || point > LastIndex(c)) throw krv::RuntimeError(krv::err::kSubscript);
  return c[static_cast<std::size_t>(point)];
}

}  // namespace

// ---- On plain vectors ----------------------------------------------------------------------

std::vector<Curve> SplitPointList(const krv::Array& input) {
  std::vector<Curve> curves(1);
  if (input.Extent(1) == 0) return curves;
  const int32_t col_x = input.LBound(2), col_y = col_x + 1;
  for (int32_t row = input.LBound(1); row <= input.UBound(1); ++row) {
    const krv::Value& x = input(row, col_x);
    if (IsSeparator(x)) {
      curves.emplace_back();
      continue;
    }
    curves.back().push_back({krv::ToDouble(x), krv::ToDouble(input(row, col_y))});
  }
  return curves;
}

CurvePoint LowestPoint(const std::vector<Curve>& curves) {
  CurvePoint lowest{-1, -1};
  double lowest_y = 0;
  for (int32_t k = 0; k < static_cast<int32_t>(curves.size()); ++k) {
    const Curve& c = curves[k];
    for (int32_t i = 0; i <= LastIndex(c); ++i) {
      if (lowest.curve < 0 || c[i].y < lowest_y) {
        lowest = {k, i};
        lowest_y = c[i].y;
      }
    }
  }
  if (lowest.curve < 0) throw krv::RuntimeError(krv::err::kSubscript);  // no point at all
  return lowest;
}

int64_t WalkStepBound(const std::vector<Curve>& curves) {
  int64_t segments = 0;
  for (const Curve& c : curves) segments += std::max<int64_t>(0, LastIndex(c));
  return kWalkStepsPerSegment * segments + kWalkStepsSpare;
}

std::vector<Point> Walk(const std::vector<Curve>& curves, CurvePoint start, int step,
                        int64_t max_steps) {
  if (step != 1 && step != -1) throw krv::RuntimeError(krv::err::kInvalidArgument);
  Point p0 = At(curves, start.curve, start.point);
  if (curves[start.curve].size() == 1) return {p0};
  Point p1 = At(curves, start.curve, start.point + step);
  int32_t walked = start.curve, index = start.point;
  std::vector<Point> walk;
  const int64_t bound = max_steps > 0 ? max_steps : WalkStepBound(curves);
  for (int64_t n = 0; n < bound; ++n) {
    const Crossing crossing = NearestCrossing(curves, walked, p0, p1, step);
    walk.push_back(p0);
    if (crossing.curve >= 0) {
      p0 = crossing.at;
      walked = crossing.curve;
      index = crossing.index;
      p1 = At(curves, walked, index + step);
      continue;
    }
    index += step;
    const int32_t end = step == 1 ? LastIndex(curves[walked]) : 0;
    if (index == end) {
      walk.push_back(p1);
      return walk;
    }
    p0 = At(curves, walked, index);
    p1 = At(curves, walked, index + step);
  }
  frame::MsgBox(kCutOffPrompt, 0);
  return walk;
}

std::vector<Point> RemoveRepeated(const std::vector<Point>& points) {
  std::vector<Point> kept;
  if (points.empty()) return kept;
  kept.reserve(points.size());
  kept.push_back(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (std::abs(points[i].x - points[i - 1].x) > kRepeatTolerance ||
        std::abs(points[i].y - points[i - 1].y) > kRepeatTolerance)
      kept.push_back(points[i]);
  }
  return kept;
}

std::vector<Point> Trace(const krv::Array& input) {
  const std::vector<Curve> curves = SplitPointList(input);
  contour_trace.curve_count = Narrow16(static_cast<int64_t>(curves.size()) - 1);
  const CurvePoint start = LowestPoint(curves);
  contour_trace.start_curve = Narrow16(start.curve);
  contour_trace.start_point = Narrow16(start.point);
  const int32_t last = LastIndex(curves[start.curve]);
  std::vector<Point> contour;
  if (start.point == 0) {
    contour = Walk(curves, start, 1);
  } else if (start.point == last) {
    contour = Walk(curves, start, -1);
  } else {
    contour = Walk(curves, start, -1);
    std::reverse(contour.begin(), contour.end());
    const std::vector<Point> forward = Walk(curves, start, 1);
    contour.insert(contour.end(), forward.begin(), forward.end());
  }
  return RemoveRepeated(contour);
}

krv::Array PointRows(const std::vector<Point>& points) {
  krv::Array rows = krv::Array::Matrix(1, static_cast<int32_t>(points.size()), 1, 2);
  std::vector<krv::Value>& cells = rows.elements();
  for (std::size_t i = 0; i < points.size(); ++i) {
    cells[2 * i] = points[i].x;
    cells[2 * i + 1] = points[i].y;
  }
  return rows;
}

// ---- The workbook's procedures -------------------------------------------------------------

void TraceContour(const krv::Value& input, krv::Value& result) {
  result = PointRows(Trace(TwoDimensional(input)));
}

void SplitCurves(const krv::Value& input, krv::Value& curves, krv::Value& counts) {
  const std::vector<Curve> split = SplitPointList(TwoDimensional(input));
  const int32_t c = static_cast<int32_t>(split.size()) - 1;
  int32_t m = 0;
  for (const Curve& k : split) m = std::max(m, LastIndex(k));
  krv::Array curve_array = krv::Array::Vector(0, c);
  krv::Array count_array = krv::Array::Vector(0, c);
  for (int32_t k = 0; k <= c; ++k) {
    const Curve& points = split[k];
    krv::Array slots = krv::Array::Matrix(0, m, 0, 1);
    for (int32_t i = 0; i <= m; ++i) {
      const bool held = i <= LastIndex(points);
      slots(i, 0) = held ? points[i].x : 0.0;
      slots(i, 1) = held ? points[i].y : 0.0;
    }
    curve_array(k) = krv::Value(std::move(slots));
    count_array(k) = Narrow16(LastIndex(points));
  }
  contour_trace.curve_count = Narrow16(c);
  curves = krv::Value(std::move(curve_array));
  counts = krv::Value(std::move(count_array));
}

krv::Value WalkContour(const krv::Value& curves, const krv::Value& counts,
                       const std::string& /*direction*/, int16_t step) {
  if (!curves.IsArray() || !counts.IsArray()) throw krv::RuntimeError(krv::err::kTypeMismatch);
  const krv::Array& curve_array = curves.AsArray();
  const krv::Array& count_array = counts.AsArray();
  std::vector<Curve> split;
  for (int32_t k = curve_array.LBound(1); k <= curve_array.UBound(1); ++k) {
    const krv::Array& slots = TwoDimensional(curve_array(k));
    const int32_t last = krv::CLng(count_array(k));
    Curve points;
    points.reserve(static_cast<std::size_t>(std::max(0, last + 1)));
    for (int32_t i = 0; i <= last; ++i)
      points.push_back({krv::ToDouble(slots(i, 0)), krv::ToDouble(slots(i, 1))});
    split.push_back(std::move(points));
  }
  const CurvePoint start{contour_trace.start_curve, contour_trace.start_point};
  return PointRows(Walk(split, start, step));
}

krv::Value RemoveRepeatedPoints(const krv::Value& points) {
  const krv::Array& rows = TwoDimensional(points);
  std::vector<Point> list;
  if (rows.Extent(1) > 0) {
    const int32_t col_x = rows.LBound(2);
    list.reserve(static_cast<std::size_t>(rows.Extent(1)));
    for (int32_t r = rows.LBound(1); r <= rows.UBound(1); ++r)
      list.push_back({krv::ToDouble(rows(r, col_x)), krv::ToDouble(rows(r, col_x + 1))});
  }
  return PointRows(RemoveRepeated(list));
}

}  // namespace krv::generation
