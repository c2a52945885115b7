// bench/PolylineDistance.h: the two-sided Hausdorff distance between sets of polylines, and
// between polylines and involute flanks given by their textbook formula. The contour peer
// measures with it how far the traced contour, the polygon union and the involute lie apart.
//
//   std::vector<Polyline> a = {{{0, 0}, {1, 0}}}, b = {{{0, 0.001}, {1, 0.001}}};
//   Hausdorff(a, b);   // 0.001
//
// The directed distance sup over p in A of d(p, B) is found by branch and bound along each
// piece of A (a segment, or an arc of an involute): intervals are halved until an upper bound
// of d over the interval cannot beat the best value found by more than the tolerance (default
// 1e-10 mm). Two bounds, the smaller counts:
// - Lipschitz: d changes no faster than the point moves, so on an arc of length l between
//   evaluated values f0 and f1 nothing exceeds (f0 + f1 + l)/2;
// - convexity: the distance to one segment of B is convex along a straight chord, so on a chord
//   whose ends have the same nearest segment j, d ≤ d_j ≤ max(d_j(a), d_j(b)); an arc adds its
//   largest distance from its chord. Without this bound two curves that lie close over a long
//   stretch would need halving down to the tolerance everywhere.
// The result lies below the true value by at most the tolerance. No Boost, no library code.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace krv::bench {

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};
using Polyline = std::vector<Point>;

inline constexpr double kDistanceTolerance = 1e-10;
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

inline double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

inline double DistanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/// The distance to a set, with the feature (segment, flank) that is nearest.
struct Nearest {
  double distance = kInfinity;
  std::size_t feature = 0;
};

/// What a directed distance measures to: the nearest feature of a point, and an upper bound of
/// the distance over a straight chord from what is known at its ends.
class DistanceTarget {
 public:
  virtual ~DistanceTarget() = default;
  virtual Nearest Near(Point p) const = 0;
  virtual double ChordBound(Point a, Point b, const Nearest& na, const Nearest& nb) const = 0;
};

/// The segments (and lone points) of a set of polylines.
class PolylineTarget final : public DistanceTarget {
 public:
  explicit PolylineTarget(const std::vector<Polyline>& lines) {
    for (const Polyline& line : lines) {
      if (line.size() == 1) segments_.push_back({line[0], line[0]});
      for (std::size_t i = 1; i < line.size(); ++i) segments_.push_back({line[i - 1], line[i]});
    }
  }
  bool Empty() const { return segments_.empty(); }
  Nearest Near(Point p) const override {
    Nearest best;
    for (std::size_t j = 0; j < segments_.size(); ++j) {
      const double d = DistanceToSegment(p, segments_[j].first, segments_[j].second);
      if (d < best.distance) best = {d, j};
    }
    return best;
  }
  double ChordBound(Point a, Point b, const Nearest& na, const Nearest& nb) const override {
    double bound = kInfinity;
    for (const std::size_t j : {na.feature, nb.feature}) {
      if (j >= segments_.size()) continue;
      const auto& [s0, s1] = segments_[j];
      bound = std::min(bound, std::max(DistanceToSegment(a, s0, s1), DistanceToSegment(b, s0, s1)));
    }
    return bound;
  }

 private:
  std::vector<std::pair<Point, Point>> segments_;
};

/// sup over the arc point(t), t in [t0, t1], of the target's distance. `length(ta, tb)` is the
/// arc length between two parameters, `bend(ta, tb)` the largest distance of the arc from its
/// chord (0 for a straight piece). `best` is the largest value known so far.
inline double SupAlong(const std::function<Point(double)>& point,
                       const std::function<double(double, double)>& length,
                       const std::function<double(double, double)>& bend,
                       const DistanceTarget& target, double t0, double t1, double best,
                       double tolerance = kDistanceTolerance) {
  struct End {
    double t;
    Point p;
    Nearest n;
  };
  const auto at = [&](double t) {
    const Point p = point(t);
    return End{t, p, target.Near(p)};
  };
  std::vector<std::pair<End, End>> open{{at(t0), at(t1)}};
  best = std::max({best, open[0].first.n.distance, open[0].second.n.distance});
  while (!open.empty()) {
    const auto [a, b] = open.back();
    open.pop_back();
    const double lipschitz = (a.n.distance + b.n.distance + length(a.t, b.t)) / 2;
    const double convex = target.ChordBound(a.p, b.p, a.n, b.n) + bend(a.t, b.t);
    if (std::min(lipschitz, convex) <= best + tolerance) continue;
    const double tm = (a.t + b.t) / 2;
    if (tm <= a.t || tm >= b.t) continue;  // the interval cannot be halved any more
    const End m = at(tm);
    best = std::max(best, m.n.distance);
    open.push_back({a, m});
    open.push_back({m, b});
  }
  return best;
}

/// sup over the points of the polylines `a` of the target's distance; 0 for an empty set.
inline double DirectedDistance(const std::vector<Polyline>& a, const DistanceTarget& target,
                               double tolerance = kDistanceTolerance) {
  double best = 0;
  for (const Polyline& line : a) {
    if (line.size() == 1) best = std::max(best, target.Near(line[0]).distance);
    for (std::size_t i = 1; i < line.size(); ++i) {
      const Point p0 = line[i - 1], p1 = line[i];
      const double l = Distance(p0, p1);
      best = SupAlong(
          [&](double t) { return Point{p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y)}; },
          [&](double ta, double tb) { return l * (tb - ta); },
          [](double, double) { return 0.0; }, target, 0, 1, best, tolerance);
    }
  }
  return best;
}

inline bool IsEmpty(const std::vector<Polyline>& s) {
  return std::all_of(s.begin(), s.end(), [](const Polyline& l) { return l.empty(); });
}

/// The two-sided Hausdorff distance of two sets of polylines (+inf when one is empty and the
/// other not, 0 when both are).
inline double Hausdorff(const std::vector<Polyline>& a, const std::vector<Polyline>& b,
                        double tolerance = kDistanceTolerance) {
  if (IsEmpty(a) != IsEmpty(b)) return kInfinity;
  const double ab = DirectedDistance(a, PolylineTarget(b), tolerance);
  const double ba = DirectedDistance(b, PolylineTarget(a), tolerance);
  return std::max(ab, ba);
}

// ---- Involute flanks -------------------------------------------------------------------------

/// inv a = tan a − a.
inline double Inv(double a) { return std::tan(a) - a; }

/// An involute flank of a gear centred at the origin, as a polar angle φ measured from the +y
/// axis toward +x: φ(R) = offset + sign·inv(arccos(rb/R)) for radii R ≥ rb. The space of a
/// gear with base space-width angle ηb has its right flank at offset ηb/2, sign +1, and its
/// left flank at offset −ηb/2, sign −1.
struct InvoluteFlank {
  double rb = 0, offset = 0, sign = 1;

  double PolarAngle(double R) const { return offset + sign * Inv(std::acos(rb / R)); }
  /// The point of the flank at roll angle t (R = rb·√(1 + t²)). Its arc length from the base
  /// circle is rb·t²/2, its radius of curvature rb·t.
  Point AtRoll(double t) const {
    const double R = rb * std::sqrt(1 + t * t);
    const double phi = offset + sign * (t - std::atan(t));
    return {R * std::sin(phi), R * std::cos(phi)};
  }
  double RollAt(double R) const { return std::sqrt(std::max(0.0, R * R / (rb * rb) - 1)); }
  /// The distance of p (outside the base circle) to the flank: the involutes of one base circle
  /// are parallel curves whose common normals touch the base circle, and two of them whose
  /// polar angles differ by δ at every radius lie rb·δ apart.
  double Distance(Point p) const {
    const double R = std::hypot(p.x, p.y);
    return rb * std::abs(std::atan2(p.x, p.y) - PolarAngle(R));
  }
};

/// A piece of an involute flank between radii R0 < R1.
struct FlankPiece {
  InvoluteFlank flank;
  double R0 = 0, R1 = 0;
};

/// The flanks (whole, not cut to their pieces' radii) as a distance target. Along a chord the
/// distance to a flank is convex on the flank's convex side and bulges at most l²/(8(ρ − d))
/// on its concave side, ρ the flank's radius of curvature nearby (the bound adds that bulge).
class FlankTarget final : public DistanceTarget {
 public:
  explicit FlankTarget(const std::vector<FlankPiece>& pieces) : pieces_(pieces) {}
  Nearest Near(Point p) const override {
    Nearest best;
    for (std::size_t j = 0; j < pieces_.size(); ++j) {
      const double d = pieces_[j].flank.Distance(p);
      if (d < best.distance) best = {d, j};
    }
    return best;
  }
  double ChordBound(Point a, Point b, const Nearest& na, const Nearest& nb) const override {
    double bound = kInfinity;
    const double l = Distance(a, b);
    for (const std::size_t j : {na.feature, nb.feature}) {
      if (j >= pieces_.size()) continue;
      const InvoluteFlank& f = pieces_[j].flank;
      const double da = f.Distance(a), db = f.Distance(b), d = std::max(da, db);
      const double R = std::min(std::hypot(a.x, a.y), std::hypot(b.x, b.y));
      const double rho = f.rb * f.RollAt(R) - d - l;  // the curvature radius nearby, at least
      if (rho <= 0) continue;
      bound = std::min(bound, d + l * l / (8 * rho));
    }
    return bound;
  }

 private:
  std::vector<FlankPiece> pieces_;
};

/// The two-sided Hausdorff distance of polylines to pieces of involute flanks: every point of
/// the polylines measured to the nearest flank (see InvoluteFlank::Distance), every point of
/// the pieces to the nearest polyline.
inline double HausdorffToFlanks(const std::vector<Polyline>& lines,
                                const std::vector<FlankPiece>& pieces,
                                double tolerance = kDistanceTolerance) {
  if (pieces.empty() || IsEmpty(lines)) return kInfinity;
  const double to_flanks = DirectedDistance(lines, FlankTarget(pieces), tolerance);
  const PolylineTarget target(lines);
  double to_lines = 0;
  for (const FlankPiece& piece : pieces) {
    const InvoluteFlank& f = piece.flank;
    to_lines = SupAlong([&](double t) { return f.AtRoll(t); },
                        [&](double ta, double tb) { return f.rb * (tb * tb - ta * ta) / 2; },
                        [&](double ta, double tb) {
                          // The sagitta bound of an arc of length s, curvature radius ≥ rb·ta.
                          const double s = f.rb * (tb * tb - ta * ta) / 2;
                          return ta > 0 ? s * s / (8 * f.rb * ta) : kInfinity;
                        },
                        target, f.RollAt(piece.R0), f.RollAt(piece.R1), to_lines, tolerance);
  }
  return std::max(to_flanks, to_lines);
}

// ---- Cutting polylines to an annulus -----------------------------------------------------------

/// The parts of the polylines between radii R0 and R1 about the origin, each segment cut
/// exactly where it crosses either circle; consecutive inside parts stay one polyline.
inline std::vector<Polyline> CutToAnnulus(const std::vector<Polyline>& lines, double R0,
                                          double R1) {
  std::vector<Polyline> pieces;
  for (const Polyline& line : lines) {
    Polyline current;
    const auto flush = [&] {
      if (current.size() >= 2) pieces.push_back(current);
      current.clear();
    };
    for (std::size_t i = 1; i < line.size(); ++i) {
      const Point a = line[i - 1], b = line[i];
      const double dx = b.x - a.x, dy = b.y - a.y;
      // Parameters where |a + t·d| = R on either circle, with 0 and 1: the parts between
      // consecutive ones lie wholly inside or wholly outside.
      std::vector<double> cuts{0, 1};
      const double A = dx * dx + dy * dy, B = a.x * dx + a.y * dy;
      for (const double R : {R0, R1}) {
        const double C = a.x * a.x + a.y * a.y - R * R, disc = B * B - A * C;
        if (A == 0 || disc < 0) continue;
        for (const double t : {(-B - std::sqrt(disc)) / A, (-B + std::sqrt(disc)) / A})
          if (t > 0 && t < 1) cuts.push_back(t);
      }
      std::sort(cuts.begin(), cuts.end());
      for (std::size_t k = 1; k < cuts.size(); ++k) {
        const double tm = (cuts[k - 1] + cuts[k]) / 2;
        const double rm = std::hypot(a.x + tm * dx, a.y + tm * dy);
        const Point p0{a.x + cuts[k - 1] * dx, a.y + cuts[k - 1] * dy};
        const Point p1{a.x + cuts[k] * dx, a.y + cuts[k] * dy};
        if (rm >= R0 && rm <= R1) {
          if (current.empty() || !(current.back() == p0)) {
            flush();
            current.push_back(p0);
          }
          current.push_back(p1);
        } else {
          flush();
        }
      }
    }
    flush();
  }
  return pieces;
}

}  // namespace krv::bench
