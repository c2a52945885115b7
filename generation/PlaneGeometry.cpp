/*
 * Plane geometry on Point, Line and Circle aggregates, where a line is a slope and an intercept
 * and kNoSolution stands for a vertical slope, a missing point or no result. The aggregate
 * functions build on one another: IntersectLineCircle measures the distance with DistanceToLine,
 * drops a perpendicular with PerpendicularThrough and IntersectLines, then steps along the line
 * with PointsAtDistance. The workbook routines below take plain numbers and return Values: a slope
 * and intercept pair, a point pair as a 2 × 2 array, or a single number chosen by a mode string.
 */
#include "generation/PlaneGeometry.h"

#include <cmath>

#include "frame/Host.h"
#include "runtime/Array.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"

namespace krv::generation {
namespace {

constexpr const char* kOffLinePrompt =
    "直線上の点から指定した距離の直線状の点を求める計算で、入力された点が直線状にありません。"
    "\r\n計算を中止します。";
// How far the given y may sit from the line's y at x before PointsAtDistance refuses the point.
constexpr double kOnLineTolerance = 0.001;
// Distances this close to the radius count as touching, so a near tangent gives one point twice
// and not a negative root.
constexpr double kTangentTolerance = 1e-5;
// Bisectors whose slopes differ by less than this are taken as parallel, meaning the three points
// lie on one line.
constexpr double kParallelBisectors = 1e-6;

// Slope in element 0, intercept in element 1, 0-based.
krv::Value LineValue(const Line& line) {
  krv::Array a = krv::Array::Vector(0, 1);
  a(0) = line.slope;
  a(1) = line.intercept;
  return krv::Value(std::move(a));
}

// One row per point, x in column 0 and y in column 1.
krv::Value PairValue(const PointPair& pair) {
  krv::Array a = krv::Array::Matrix(0, 1, 0, 1);
  a(0, 0) = pair.p0.x;
  a(0, 1) = pair.p0.y;
  a(1, 0) = pair.p1.x;
  a(1, 1) = pair.p1.y;
  return krv::Value(std::move(a));
}

}  // namespace

// ---- Geometry on aggregates ----------------------------------------------------------------

double QuadraticRootOf(double a, double b, double c, RootSign sign) {
  // Example: a = 1, b = −3, c = 2 gives discriminant 1; Plus gives (3 + 1) / 2 = 2 and Minus gives
  // 1.
  const double discriminant = b * b - 4 * a * c;
  if (sign == RootSign::Plus) return krv::Div(-b + krv::Sqrt(discriminant), 2 * a);
  return krv::Div(-b - krv::Sqrt(discriminant), 2 * a);
}

Line LineThrough(Point p1, Point p2) {
  Line line;
  // Example: (1, 2) and (3, 6) give slope −4 / −2 = 2 and intercept 2 − 1·2 = 0. With equal x the
  // slope is the sentinel, and the intercept is still computed from it.
  line.slope = p1.x - p2.x == 0 ? kNoSolution : krv::Div(p1.y - p2.y, p1.x - p2.x);
  line.intercept = p1.y - p1.x * line.slope;
  return line;
}

double DistanceToLine(Point p, Line line) {
  const double a = line.slope, b = line.intercept;
  // |a·x − y + b| / √(a² + 1). Example: (0, 1) against y = x gives 1 / √2 ≈ 0.707.
  return krv::Div(std::abs(a * p.x - p.y + b), krv::Sqrt(a * a + 1));
}

// A horizontal line gets a vertical perpendicular and the reverse; any other slope m becomes −1/m,
// so 2 becomes −0.5.
Line PerpendicularThrough(Point p, double slope) {
  Line line;
  if (slope == 0)
    line.slope = kNoSolution;
  else if (slope == kNoSolution)
    line.slope = 0;
  else
    line.slope = krv::Div(-1, slope);
  line.intercept = p.y - p.x * line.slope;
  return line;
}

Line BisectorOf(Point p1, Point p2) {
  Line line;
  // The bisector is perpendicular to the segment, so a segment with equal y gives a vertical
  // bisector. Example: (0, 0) and (2, 2) give slope −1 through the midpoint (1, 1), intercept 2.
  line.slope = p1.y - p2.y == 0 ? kNoSolution : -krv::Div(p1.x - p2.x, p1.y - p2.y);
  const double mid_x = (p1.x + p2.x) / 2;
  const double mid_y = (p1.y + p2.y) / 2;
  line.intercept = mid_y - mid_x * line.slope;
  return line;
}

// Passing y = kNoSolution skips the on-line check; the point is then taken at the line's own y for
// x.
PointPair PointsAtDistance(Line line, double d, double x, double y) {
  const double a = line.slope, b = line.intercept;
  const double y0 = a * x + b;
  if (y != kNoSolution && std::abs(y0 - y) > kOnLineTolerance) {
    frame::MsgBox(kOffLinePrompt, 0);
    return kNoPointPair;
  }
  const double s = krv::Sqrt(a * a + 1);
  PointPair pair;
  // Steps ±d along the unit direction (1, a)/√(a² + 1). Example: y = x, d = 1 from (1, 1) gives
  // about (1.707, 1.707) and (0.293, 0.293).
  pair.p0 = {x + krv::Div(d, s), y0 + krv::Div(a * d, s)};
  pair.p1 = {x - krv::Div(d, s), y0 - krv::Div(a * d, s)};
  return pair;
}

Point IntersectLines(Line l1, Line l2) {
  // Equal slopes, parallel or both vertical, have no single crossing.
  if (l1.slope - l2.slope == 0) return {kNoSolution, kNoSolution};
  Point p;
  // Example: y = x and y = −x + 2 give x = (2 − 0) / (1 + 1) = 1, y = 1.
  p.x = krv::Div(l2.intercept - l1.intercept, l1.slope - l2.slope);
  p.y = p.x * l1.slope + l1.intercept;
  return p;
}

PointPair IntersectLineCircle(Line line, Circle circle) {
  const double r = circle.radius;
  double dist = DistanceToLine(circle.centre, line);
  if (std::abs(dist - r) < kTangentTolerance) dist = r;  // a near tangent is a tangent
  if (dist > r) return kNoPointPair;
  // The foot of the perpendicular from the centre; for a horizontal or vertical line the
  // perpendicular has the sentinel slope, and the foot comes out of that arithmetic.
  const Point foot = IntersectLines(line, PerpendicularThrough(circle.centre, line.slope));
  const double half_chord = krv::Sqrt(r * r - dist * dist);
  // The foot lies on the line by construction, so the sentinel y skips the check that could show a
  // box. Example: y = x against the unit circle at the origin has its foot at (0, 0) and half
  // chord 1, giving about (±0.707, ±0.707).
  PointPair pair = PointsAtDistance(line, half_chord, foot.x, kNoSolution);
  // A first point at the sentinel x is reported as no crossing.
  if (pair.p0.x == kNoSolution) return kNoPointPair;
  return pair;
}

PointPair IntersectCircles(Circle c1, Circle c2) {
  const double x1 = c1.centre.x, y1 = c1.centre.y, r1 = c1.radius;
  const double x2 = c2.centre.x, y2 = c2.centre.y, r2 = c2.radius;
  const double D = krv::Sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
  // Only circles too far apart to meet are turned away here.
  if (D > r2 + r1) return kNoPointPair;
  // a along the centre line from centre 1 to the chord, hh half the chord.
  const double a = krv::Div(D * D + r1 * r1 - r2 * r2, 2 * D);  // 11 for concentric circles
  const double hh = krv::Sqrt(r1 * r1 - a * a);                 // 5 for one inside the other
  const double ux = krv::Div(x2 - x1, D), uy = krv::Div(y2 - y1, D);
  const double nx = -uy, ny = ux;  // u turned a quarter turn counter-clockwise
  PointPair pair;
  // Example: unit circles at (0, 0) and (1, 0): D = 1, a = 0.5, hh ≈ 0.866, giving (0.5, 0.866)
  // and (0.5, −0.866).
  pair.p0 = {x1 + a * ux + hh * nx, y1 + a * uy + hh * ny};
  pair.p1 = {x1 + a * ux - hh * nx, y1 + a * uy - hh * ny};
  return pair;
}

std::optional<Circle> CircleThrough(Point p1, Point p2, Point p3) {
  const Line l1 = BisectorOf(p1, p2);
  const Line l2 = BisectorOf(p2, p3);
  if (std::abs(l1.slope - l2.slope) < kParallelBisectors) return std::nullopt;
  Circle circle;
  // The centre is where the two bisectors cross. Example: (0, 0), (2, 0), (0, 2): the first
  // bisector is vertical, so its sentinel slope enters the arithmetic, and the centre comes out at
  // about (1.0000001, 1.0000001) with radius about √2.
  circle.centre.x = -krv::Div(l1.intercept - l2.intercept, l1.slope - l2.slope);
  circle.centre.y = circle.centre.x * l1.slope + l1.intercept;
  const double dx = p1.x - circle.centre.x, dy = p1.y - circle.centre.y;
  circle.radius = krv::Sqrt(dx * dx + dy * dy);
  return circle;
}

bool SegmentsStraddle(Point a1, Point a2, Point b1, Point b2) {
  const double x1 = a1.x, y1 = a1.y, x2 = a2.x, y2 = a2.y;
  const double x3 = b1.x, y3 = b1.y, x4 = b2.x, y4 = b2.y;
  const double I = (x3 - x1) * (y1 - y2) + (x1 - x2) * (y1 - y3);
  const double J = (x4 - x1) * (y1 - y2) + (x1 - x2) * (y1 - y4);
  if (I * J > 0) return false;
  const double K = (x3 - x4) * (y1 - y3) + (y3 - y4) * (x3 - x1);
  const double L = (x3 - x4) * (y2 - y3) + (y3 - y4) * (x3 - x2);
  // K and L do the same for a1 and a2 against line b; a zero product, an endpoint on the other
  // line, counts as straddling.
  return K * L <= 0;
}

SegmentCrossing CrossSegments(Point a1, Point a2, Point b1, Point b2) {
  const double x1 = a1.x, y1 = a1.y, x2 = a2.x, y2 = a2.y;
  const double x3 = b1.x, y3 = b1.y, x4 = b2.x, y4 = b2.y;
  const bool a_vertical = x2 == x1, b_vertical = x4 == x3;
  const double k1 = a_vertical ? 0 : krv::Div(y2 - y1, x2 - x1);
  const double k2 = b_vertical ? 0 : krv::Div(y4 - y3, x4 - x3);
  SegmentCrossing s;
  // Both segments sloped and not parallel: the crossing of the two full lines. Example: (0, 0)–(2,
  // 2) against (0, 2)–(2, 0) gives (1, 1). Both vertical or parallel leave x and y as
  // SegmentCrossing starts them.
  if (!a_vertical && !b_vertical && k1 != k2) {
    const double m1 = y1 - k1 * x1;
    const double m2 = y3 - k2 * x3;
    s.x = krv::Div(m2 - m1, k1 - k2);
    s.y = s.x * k1 + m1;
  }
  if (a_vertical && !b_vertical) {
    s.x = x1;
    s.y = (y3 - k2 * x3) + k2 * x1;
  }
  if (!a_vertical && b_vertical) {
    s.x = x3;
    s.y = (y1 - k1 * x1) + k1 * x3;
  }
  // on_x and on_y take the crossing only when it lies on both segments; x and y hold it even when
  // it does not.
  if (SegmentsStraddle(a1, a2, b1, b2)) {
    s.on_x = s.x;
    s.on_y = s.y;
  }
  return s;
}

// ---- The workbook's routines ---------------------------------------------------------------

krv::Value QuadraticRoot(double a, double b, double c, const std::string& mode) {
  // Any other mode gives Empty.
  if (mode == "plus") return QuadraticRootOf(a, b, c, RootSign::Plus);
  if (mode == "minus") return QuadraticRootOf(a, b, c, RootSign::Minus);
  return {};
}

krv::Value LineThroughPoints(double x1, double y1, double x2, double y2) {
  return LineValue(LineThrough({x1, y1}, {x2, y2}));
}

double DistancePointToLine(double x, double y, double a, double b) {
  return DistanceToLine({x, y}, {a, b});
}

krv::Value PerpendicularThroughPoint(double x, double y, double a) {
  return LineValue(PerpendicularThrough({x, y}, a));
}

krv::Value PerpendicularBisector(double x1, double y1, double x2, double y2) {
  return LineValue(BisectorOf({x1, y1}, {x2, y2}));
}

krv::Value PointsAtDistanceOnLine(double a, double b, double d, double x, double y) {
  return PairValue(PointsAtDistance({a, b}, d, x, y));
}

krv::Value LineIntersection(double a1, double b1, double a2, double b2) {
  const Point p = IntersectLines({a1, b1}, {a2, b2});
  krv::Array result = krv::Array::Vector(0, 1);
  result(0) = p.x;
  result(1) = p.y;
  return krv::Value(std::move(result));
}

krv::Value LineCircleIntersection(double a, double b, double cx, double cy, double r) {
  return PairValue(IntersectLineCircle({a, b}, {{cx, cy}, r}));
}

krv::Value CircleCircleIntersection(double x1, double y1, double r1, double x2, double y2,
                                    double r2) {
  return PairValue(IntersectCircles({{x1, y1}, r1}, {{x2, y2}, r2}));
}

krv::Value CircleThroughThreePoints(double x1, double y1, double x2, double y2, double x3,
                                    double y3) {
  krv::Array result = krv::Array::Vector(0, 2);
  if (const auto circle = CircleThrough({x1, y1}, {x2, y2}, {x3, y3})) {
    result(0) = circle->centre.x;
    result(1) = circle->centre.y;
    result(2) = circle->radius;
  } else {
    result(0) = "－";
    result(1) = "－";
    result(2) = "∞";
  }
  return krv::Value(std::move(result));
}

// Each point's y comes before its x in the argument list.
krv::Value SegmentIntersection(double y1, double x1, double y2, double x2, double y3,
                               double x3, double y4, double x4, const std::string& mode) {
  const SegmentCrossing s = CrossSegments({x1, y1}, {x2, y2}, {x3, y3}, {x4, y4});
  if (mode == "Y") return s.y;
  if (mode == "X") return s.x;
  if (mode == "onY") return s.on_y;
  if (mode == "onX") return s.on_x;
  return {};
}

krv::Value LineIntersectionBase1(double a1, double b1, double a2, double b2) {
  krv::Array result = krv::Array::Vector(1, 2);
  // Parallel lines give empty strings rather than the sentinel point.
  if (a1 == a2) {
    result(1) = "";
    result(2) = "";
  } else {
    const Point p = IntersectLines({a1, b1}, {a2, b2});
    result(1) = p.x;
    result(2) = p.y;
  }
  return krv::Value(std::move(result));
}

double CircleCrossingAngle(const krv::Value& r, const krv::Value& x1, const krv::Value& y1,
                           const krv::Value& x2, const krv::Value& y2) {
  const double R = krv::ToDouble(r);
  const double X1 = krv::ToDouble(x1), Y1 = krv::ToDouble(y1);
  const double X2 = krv::ToDouble(x2), Y2 = krv::ToDouble(y2);
  const double k = krv::Div(Y1 - Y2, X1 - X2);
  const double m = Y1 - k * X1;
  // Putting y = kx + m into x² + y² = R² gives (k² + 1)x² + 2km·x + m² − R² = 0. The minus root is
  // taken, and the angle atan(x/y) is returned in radians. Example: R = 1 with (0, 1) and (1, 0)
  // gives x = 0, y = 1, angle 0.
  const double x = QuadraticRootOf(k * k + 1, 2 * k * m, m * m - R * R, RootSign::Minus);
  const double y = x * k + m;
  return std::atan(krv::Div(x, y));
}

// These three call the routines with fixed inputs and discard the results.
void TestPointsAtDistanceOnLine() { (void)PointsAtDistanceOnLine(1, 0, 1, 1, 1); }
void TestLineCircleIntersection() { (void)LineCircleIntersection(1, 0, 0, 0, 1); }
void TestCircleCircleIntersection() { (void)CircleCircleIntersection(0, 0, 1, 1, 0, 1); }

}  // namespace krv::generation
