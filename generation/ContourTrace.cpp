#include "generation/ContourTrace.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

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

// The segments of all curves filed in a uniform grid of cells: each segment in every cell it
// passes through, cells widened by a margin far above rounding. Two segments that cross both
// pass through a cell that holds the crossing, so the segments filed in the cells the walked
// segment passes through include every one the plain search would find crossing it. The
// cells are visited in strips across the walked segment's longer direction, nearest to its
// start first; once the nearest crossing found lies before the next strip, no crossing in a
// later strip can be nearer, nor equally near (it would lie in a strip already seen).
class SegmentGrid {
 public:
  explicit SegmentGrid(const std::vector<Curve>& curves) {
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0, length = 0;
    bool any = false;
    for (int32_t k = 0; k < static_cast<int32_t>(curves.size()); ++k) {
      const Curve& c = curves[k];
      for (int32_t i = 0; i + 1 < static_cast<int32_t>(c.size()); ++i) {
        segments_.push_back({k, i});
        length += std::abs(c[i + 1].x - c[i].x) + std::abs(c[i + 1].y - c[i].y);
      }
      for (const Point& p : c) {
        min_x = any ? std::min(min_x, p.x) : p.x;
        max_x = any ? std::max(max_x, p.x) : p.x;
        min_y = any ? std::min(min_y, p.y) : p.y;
        max_y = any ? std::max(max_y, p.y) : p.y;
        any = true;
      }
    }
    if (segments_.empty()) return;
    const double n = static_cast<double>(segments_.size());
    margin_ = 1e-9 * (1 + std::max({std::abs(min_x), std::abs(max_x), std::abs(min_y),
                                     std::abs(max_y)}));
    origin_ = {min_x - 2 * margin_, min_y - 2 * margin_};
    const double width = max_x - min_x + 4 * margin_, height = max_y - min_y + 4 * margin_;
    // About one segment per cell where they spread evenly (where they crowd, as the tips of the
    // rack positions do at the root, finer cells would cost more to fill than they save); at
    // most about four cells per segment however the points spread.
    double cell = std::sqrt(width * height / n);
    if (!(cell > 0)) cell = std::max(length / n, std::max(width, height) / n);
    if (!(cell > 0)) cell = 1;
    for (;;) {
      columns_ = static_cast<int32_t>(std::clamp(std::ceil(width / cell), 1.0, 4096.0));
      rows_ = static_cast<int32_t>(std::clamp(std::ceil(height / cell), 1.0, 4096.0));
      if (static_cast<double>(columns_) * rows_ <= 4 * n + 16) break;
      cell *= 1.5;
    }
    size_[0] = width / columns_;
    size_[1] = height / rows_;
    inverse_[0] = 1 / size_[0];
    inverse_[1] = 1 / size_[1];
    // One pass over the segments: each cell's entries form a list, newest first.
    heads_.assign(static_cast<std::size_t>(columns_) * rows_, -1);
    entries_.reserve(segments_.size() * 4);
    for (std::size_t id = 0; id < segments_.size(); ++id) {
      const auto [k, i] = segments_[id];
      BlocksAlong(curves[k][i], curves[k][i + 1], true, [&](const Block& block) {
        for (int32_t row = block.row0; row <= block.row1; ++row) {
          for (int32_t col = block.col0; col <= block.col1; ++col) {
            int32_t& head = heads_[static_cast<std::size_t>(row) * columns_ + col];
            entries_.push_back({static_cast<int32_t>(id), head});
            head = static_cast<int32_t>(entries_.size()) - 1;
          }
        }
        return true;
      });
    }
    seen_.assign(segments_.size(), 0);
  }

  /// The nearest crossing of p0–p1 with a segment of a curve other than `walked`, as
  /// NearestCrossing finds it.
  Crossing Nearest(const std::vector<Curve>& curves, int32_t walked, const Point& p0,
                   const Point& p1, int step) {
    Crossing best;
    if (segments_.empty()) return best;
    ++query_;
    const double length = std::hypot(p1.x - p0.x, p1.y - p0.y);
    BlocksAlong(p0, p1, false, [&](const Block& block) {
      if (best.curve >= 0 && best.distance < block.t0 * length - 4 * margin_) return false;
      for (int32_t row = block.row0; row <= block.row1; ++row) {
        for (int32_t col = block.col0; col <= block.col1; ++col) {
          const std::size_t cell = static_cast<std::size_t>(row) * columns_ + col;
          for (int32_t e = heads_[cell]; e >= 0; e = entries_[e].next)
            Consider(curves, walked, p0, p1, step, entries_[e].segment, best);
        }
      }
      return true;
    });
    return best;
  }

 private:
  /// A block of cells a segment passes through: a strip across its longer direction, or all
  /// cells of a segment that lies within a few; t0 is where the segment enters the block (the
  /// fraction of the segment from its start).
  struct Block {
    int32_t col0, row0, col1, row1;
    double t0;
  };

  void Consider(const std::vector<Curve>& curves, int32_t walked, const Point& p0,
                const Point& p1, int step, int32_t id, Crossing& best) {
    if (seen_[id] == query_) return;
    seen_[id] = query_;
    const auto [k, i] = segments_[id];
    if (k == walked) return;
    // The segment as the plain search takes it in walking order.
    const int32_t from = step == 1 ? i : i + 1, to = step == 1 ? i + 1 : i;
    Crossing candidate;
    ConsiderSegment(p0, p1, curves[k], k, from, to, candidate);
    if (candidate.curve < 0) return;
    // The plain search keeps the first of equally near crossings: lower curves first, then
    // the segments in walking order.
    const bool nearer = candidate.distance < best.distance;
    const bool earlier =
        candidate.distance == best.distance &&
        (k < best.curve ||
         (k == best.curve && (step == 1 ? from < best.index : from > best.index)));
    if (best.curve < 0 || nearer || earlier) best = candidate;
  }

  int32_t Index(int axis, double v) const {
    const double origin = axis == 0 ? origin_.x : origin_.y;
    const int32_t count = axis == 0 ? columns_ : rows_;
    const double i = std::floor((v - origin) * inverse_[axis]);
    return i <= 0 ? 0 : i >= count - 1 ? count - 1 : static_cast<int32_t>(i);
  }

  /// Calls visit(block) for the blocks of cells the segment a–b passes through, from a's end
  /// on, until visit returns false. `few`: a segment within at most four cells comes as one
  /// block of them (cheaper to file; a search wants the strips in order).
  template <class Visit>
  void BlocksAlong(const Point& a, const Point& b, bool few, Visit visit) const {
    const int32_t col0 = Index(0, std::min(a.x, b.x) - margin_);
    const int32_t col1 = Index(0, std::max(a.x, b.x) + margin_);
    const int32_t row0 = Index(1, std::min(a.y, b.y) - margin_);
    const int32_t row1 = Index(1, std::max(a.y, b.y) + margin_);
    if (few && (col1 - col0 + 1) * (row1 - row0 + 1) <= 4) {
      visit(Block{col0, row0, col1, row1, 0});
      return;
    }
    const double dx = b.x - a.x, dy = b.y - a.y;
    const int axis = std::abs(dx) >= std::abs(dy) ? 0 : 1;  // along the longer direction
    const double au = axis == 0 ? a.x : a.y, du = axis == 0 ? dx : dy;
    const double av = axis == 0 ? a.y : a.x, dv = axis == 0 ? dy : dx;
    const double origin = axis == 0 ? origin_.x : origin_.y;
    const int32_t low = axis == 0 ? col0 : row0, high = axis == 0 ? col1 : row1;
    const int32_t first = du >= 0 ? low : high, last = du >= 0 ? high : low;
    const int32_t dir = du >= 0 ? 1 : -1;
    const double per_u = du != 0 ? 1 / du : 0;
    for (int32_t s = first;; s += dir) {
      // The part of the segment inside the strip, widened by the margin.
      double t0 = 0, t1 = 1;
      if (du != 0) {
        const double lo = origin + s * size_[axis] - margin_;
        const double hi = origin + (s + 1) * size_[axis] + margin_;
        const double ta = (lo - au) * per_u, tb = (hi - au) * per_u;
        t0 = std::clamp(std::min(ta, tb), 0.0, 1.0);
        t1 = std::clamp(std::max(ta, tb), 0.0, 1.0);
      }
      const double v0 = av + t0 * dv, v1 = av + t1 * dv;
      const int32_t m0 = Index(1 - axis, std::min(v0, v1) - margin_);
      const int32_t m1 = Index(1 - axis, std::max(v0, v1) + margin_);
      if (!visit(axis == 0 ? Block{s, m0, s, m1, t0} : Block{m0, s, m1, s, t0}) || s == last)
        return;
    }
  }

  std::vector<std::pair<int32_t, int32_t>> segments_;  // (curve, index of the first point)
  Point origin_;
  double margin_ = 0;
  double size_[2] = {1, 1};  // cell width and height
  double inverse_[2] = {1, 1};
  int32_t columns_ = 1, rows_ = 1;
  struct Entry {
    int32_t segment, next;  // next: the cell's following entry, −1 after its last
  };
  std::vector<int32_t> heads_;  // each cell's first entry, −1 for none
  std::vector<Entry> entries_;
  std::vector<uint32_t> seen_;  // the last query that looked at each segment
  uint32_t query_ = 0;
};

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

namespace {

// The walk with a grid of the curves' segments (nullptr: the plain search).
std::vector<Point> WalkOn(const std::vector<Curve>& curves, CurvePoint start, int step,
                          int64_t max_steps, SegmentGrid* grid) {
  if (step != 1 && step != -1) throw krv::RuntimeError(krv::err::kInvalidArgument);
  Point p0 = At(curves, start.curve, start.point);
  if (curves[start.curve].size() == 1) return {p0};
  Point p1 = At(curves, start.curve, start.point + step);
  int32_t walked = start.curve, index = start.point;
  std::vector<Point> walk;
  const int64_t bound = max_steps > 0 ? max_steps : WalkStepBound(curves);
  for (int64_t n = 0; n < bound; ++n) {
    const Crossing crossing = grid ? grid->Nearest(curves, walked, p0, p1, step)
                                   : NearestCrossing(curves, walked, p0, p1, step);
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

}  // namespace

std::vector<Point> Walk(const std::vector<Curve>& curves, CurvePoint start, int step,
                        int64_t max_steps, CrossingSearch search) {
  if (search == CrossingSearch::kPlain) return WalkOn(curves, start, step, max_steps, nullptr);
  SegmentGrid grid(curves);
  return WalkOn(curves, start, step, max_steps, &grid);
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

std::vector<Point> Trace(const krv::Array& input, CrossingSearch search) {
  const std::vector<Curve> curves = SplitPointList(input);
  contour_trace.curve_count = krv::Int16(static_cast<int64_t>(curves.size()) - 1);
  const CurvePoint start = LowestPoint(curves);
  contour_trace.start_curve = krv::Int16(start.curve);
  contour_trace.start_point = krv::Int16(start.point);
  const int32_t last = LastIndex(curves[start.curve]);
  // One grid for both walks (a start curve of one point walks nothing and needs none).
  std::optional<SegmentGrid> grid;
  if (search == CrossingSearch::kGrid && last > 0) grid.emplace(curves);
  SegmentGrid* grid_ptr = grid ? &*grid : nullptr;
  std::vector<Point> contour;
  if (start.point == 0) {
    contour = WalkOn(curves, start, 1, 0, grid_ptr);
  } else if (start.point == last) {
    contour = WalkOn(curves, start, -1, 0, grid_ptr);
  } else {
    contour = WalkOn(curves, start, -1, 0, grid_ptr);
    std::reverse(contour.begin(), contour.end());
    const std::vector<Point> forward = WalkOn(curves, start, 1, 0, grid_ptr);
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
  krv::Array curve_array = krv::Array::Shaped({{0, c}, {0, m}, {0, 1}});
  krv::Array count_array = krv::Array::Vector(0, c);
  for (int32_t k = 0; k <= c; ++k) {
    const Curve& points = split[k];
    for (int32_t i = 0; i <= m; ++i) {
      const bool held = i <= LastIndex(points);
      curve_array(k, i, 0) = held ? points[i].x : 0.0;
      curve_array(k, i, 1) = held ? points[i].y : 0.0;
    }
    count_array(k) = krv::Int16(LastIndex(points));
  }
  contour_trace.curve_count = krv::Int16(c);
  curves = krv::Value(std::move(curve_array));
  counts = krv::Value(std::move(count_array));
}

krv::Value WalkContour(const krv::Value& curves, const krv::Value& counts,
                       const std::string& /*direction*/, int16_t step) {
  if (!curves.IsArray() || !counts.IsArray()) throw krv::RuntimeError(krv::err::kTypeMismatch);
  const krv::Array& curve_array = curves.AsArray();
  const krv::Array& count_array = counts.AsArray();
  if (curve_array.Rank() != 3) throw krv::RuntimeError(krv::err::kSubscript);
  std::vector<Curve> split;
  for (int32_t k = curve_array.LBound(1); k <= curve_array.UBound(1); ++k) {
    const int32_t last = krv::CLng(count_array(k));
    Curve points;
    points.reserve(static_cast<std::size_t>(std::max(0, last + 1)));
    for (int32_t i = 0; i <= last; ++i)
      points.push_back({krv::ToDouble(curve_array(k, i, 0)), krv::ToDouble(curve_array(k, i, 1))});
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
