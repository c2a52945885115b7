/*
 * Tests the plane geometry routines both directly and through their C-ABI exports. Randomised
 * cases check that computed points satisfy the curve equations, hand-worked cases pin exact
 * outputs including the 9999999 sentinel paths, and an exact integer orientation test judges
 * segment crossings. Call packs the arguments into a Value vector, invokes one export and checks
 * its status, while El reads array elements as doubles. The fixture clears the recorded message
 * boxes before each test, so Boxes() holds only what that test raised. Its fixed-seed generator
 * makes the randomised loops see the same inputs on every run.
 */
#include "generation/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "frame/Export.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "tests/support/BoundEnvironment.h"
#include "tests/support/Assertions.h"

// Expected values: residuals of the curve equations, inputs built from the answer (circles made
// to pass through a chosen point), an exact integer orientation predicate, and hand
// calculations noted beside each case. Residuals of 1e-9 are ample for coordinates of order 10
// (rounding leaves about 1e-14).

extern "C" {
// Each export takes an argument array, its length and an out Value, and returns a status that Call
// compares with frame::kOk.
int32_t PlaneGeometryModule_QuadraticRoot(krv::Value*, int32_t, krv::Value*);
int32_t PlaneGeometryModule_LineThroughPoints(krv::Value*, int32_t, krv::Value*);
int32_t PlaneGeometryModule_PointsAtDistanceOnLine(krv::Value*, int32_t, krv::Value*);
int32_t PlaneGeometryModule_CircleCircleIntersection(krv::Value*, int32_t, krv::Value*);
int32_t PlaneGeometryModule_CircleThroughThreePoints(krv::Value*, int32_t, krv::Value*);
int32_t PlaneGeometryModule_LineCircleIntersection(krv::Value*, int32_t, krv::Value*);
int32_t PlaneGeometryModule_TestPointsAtDistanceOnLine(krv::Value*, int32_t, krv::Value*);
int32_t PlaneGeometryModule_TestLineCircleIntersection(krv::Value*, int32_t, krv::Value*);
int32_t PlaneGeometryModule_TestCircleCircleIntersection(krv::Value*, int32_t, krv::Value*);
int32_t CommonUtilModule_SegmentIntersection(krv::Value*, int32_t, krv::Value*);
int32_t CommonUtilModule_CircleCrossingAngle(krv::Value*, int32_t, krv::Value*);
}

namespace krv::generation {
namespace {

constexpr double kResidual = 1e-9;

// The vector is taken by value, so args.data() stays valid for the whole call. EXPECT rather than
// ASSERT lets the test go on and inspect the result even when the status is wrong.
krv::Value Call(frame::ExportFn fn, std::vector<krv::Value> args) {
  krv::Value result;
  EXPECT_EQ(fn(args.data(), static_cast<int32_t>(args.size()), &result), frame::kOk);
  return result;
}

// Only error code 2015 counts; any other error value, or a non-error, gives false.
bool IsValueError(const krv::Value& v) { return v.IsError() && v.AsError() == 2015; }

double El(const krv::Value& v, int32_t i) { return krv::ToDouble(v.AsArray()(i)); }
double El(const krv::Value& v, int32_t r, int32_t c) { return krv::ToDouble(v.AsArray()(r, c)); }

// Absolute gap between the point's distance from the centre and the radius. For example (3, 4)
// against the circle of radius 5 about the origin gives 0.
double OnCircle(Point p, Circle c) {
  return std::abs(std::hypot(p.x - c.centre.x, p.y - c.centre.y) - c.radius);
}
// This is a vertical residual, not the perpendicular distance. For slope a it is √(1 + a²) times
// the normal distance, which is why the random slopes stay within ±5.
double OnLine(Point p, Line l) { return std::abs(p.y - (l.slope * p.x + l.intercept)); }

class PlaneGeometry : public ::testing::Test {
 protected:
  // Without this, boxes raised by an earlier test would break the Boxes().empty() checks.
  void SetUp() override { test::ClearBoxes(); }
  // One generator serves every Uniform call in a test, so the order of the calls fixes which
  // values each case gets.
  std::mt19937 rng{20260214};
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(rng); }
};

// ---- Randomised properties -----------------------------------------------------------------

TEST_F(PlaneGeometry, LineIntersectionsLieOnBothLines) {
  for (int i = 0; i < 500; ++i) {
    const Line l1{Uniform(-5, 5), Uniform(-10, 10)}, l2{Uniform(-5, 5), Uniform(-10, 10)};
    const Point p = IntersectLines(l1, l2);
    if (std::abs(p.x) > 1e3) continue;  // nearly parallel: far away, residuals scale with it
    EXPECT_LT(OnLine(p, l1), kResidual);
    EXPECT_LT(OnLine(p, l2), kResidual);
  }
}

TEST_F(PlaneGeometry, LineCircleIntersectionsLieOnLineAndCircle) {
  int met = 0;
  for (int i = 0; i < 500; ++i) {
    const Line line{Uniform(-4, 4), Uniform(-10, 10)};
    const Circle circle{{Uniform(-5, 5), Uniform(-5, 5)}, Uniform(0.5, 10)};
    const PointPair pair = IntersectLineCircle(line, circle);
    // A miss is only accepted when the centre is really farther from the line than the radius.
    if (pair == kNoPointPair) {
      EXPECT_GT(DistanceToLine(circle.centre, line), circle.radius);
      continue;
    }
    ++met;
    for (const Point& p : {pair.p0, pair.p1}) {
      EXPECT_LT(OnLine(p, line), kResidual);
      EXPECT_LT(OnCircle(p, circle), kResidual);
    }
    // The routine orders its pair by x, so swapping p0 and p1 would fail here.
    EXPECT_GE(pair.p0.x, pair.p1.x);  // point 0 has the larger x
  }
  // This guards against most random lines missing their circles, which would leave the property
  // barely tested.
  EXPECT_GT(met, 100);
  EXPECT_TRUE(test::Boxes().empty());
}

TEST_F(PlaneGeometry, CircleIntersectionsLieOnBothCirclesAndFindTheChosenPoint) {
  // Circles built through a chosen point P: P must be one of the two results.
  for (int i = 0; i < 500; ++i) {
    const Point p{Uniform(-5, 5), Uniform(-5, 5)};
    const Point c1{Uniform(-5, 5), Uniform(-5, 5)};
    Point c2{Uniform(-5, 5), Uniform(-5, 5)};
    if (i % 10 == 0) c2.x = c1.x;  // equal x: the form through an angle divided by zero here
    // Each radius is the distance from its centre to p, so p lies on both circles and the circles
    // always meet. That is why no miss case is handled.
    const Circle k1{c1, std::hypot(p.x - c1.x, p.y - c1.y)};
    const Circle k2{c2, std::hypot(p.x - c2.x, p.y - c2.y)};
    const PointPair pair = IntersectCircles(k1, k2);
    for (const Point& q : {pair.p0, pair.p1}) {
      EXPECT_LT(OnCircle(q, k1), kResidual);
      EXPECT_LT(OnCircle(q, k2), kResidual);
    }
    const double miss = std::min(std::hypot(pair.p0.x - p.x, pair.p0.y - p.y),
                                 std::hypot(pair.p1.x - p.x, pair.p1.y - p.y));
    EXPECT_LT(miss, 1e-7);  // the chord's half length is a root: 1e-14 becomes 1e-7 near tangency
  }
}

TEST_F(PlaneGeometry, CircleCircleWithCentresOnOneVerticalMeetsWherePythagorasSays) {
  // Centres (0, 0) and (0, 2), both radius 2: a = 1, hh = √3, u = (0, 1), n = (−1, 0).
  const PointPair pair = IntersectCircles({{0, 0}, 2}, {{0, 2}, 2});
  EXPECT_NEAR(pair.p0.x, -std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(pair.p0.y, 1, 1e-15);
  EXPECT_NEAR(pair.p1.x, std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(pair.p1.y, 1, 1e-15);
  // The same through the export (the literal angle form raised 11 here).
  const krv::Value v = Call(PlaneGeometryModule_CircleCircleIntersection, {0.0, 0.0, 2.0, 0.0, 2.0, 2.0});
  // El would fail on a non-array result, so the test stops here instead.
  ASSERT_TRUE(v.IsArray());
  EXPECT_NEAR(El(v, 0, 0), -std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(El(v, 1, 0), std::sqrt(3.0), 1e-15);
}

TEST_F(PlaneGeometry, CircleThroughThreePointsIsEquidistant) {
  int found = 0;
  for (int i = 0; i < 500; ++i) {
    const Point p1{Uniform(-5, 5), Uniform(-5, 5)};
    const Point p2{Uniform(-5, 5), Uniform(-5, 5)};
    const Point p3{Uniform(-5, 5), Uniform(-5, 5)};
    const auto circle = CircleThrough(p1, p2, p3);
    if (!circle) continue;
    ++found;
    const double r = circle->radius;
    const double tolerance = kResidual * std::max(1.0, r);  // far centres of flat triangles
    EXPECT_NEAR(std::hypot(p2.x - circle->centre.x, p2.y - circle->centre.y), r, tolerance);
    EXPECT_NEAR(std::hypot(p3.x - circle->centre.x, p3.y - circle->centre.y), r, tolerance);
  }
  // Random triples are almost never collinear, so nearly every case must yield a circle.
  EXPECT_GT(found, 490);
}

TEST_F(PlaneGeometry, CircleThroughAHorizontalPairGoesThroughTheSentinelSlope) {
  // P1 (0, 0), P2 (4, 0) (equal y), P3 (0, 2): true circumcentre (2, 1). The first bisector has
  // the slope 9999999 and intercept 0 − 2·9999999; the second, of P2 and P3, slope 2 and
  // intercept 1 − 2·2 = −3. Centre x = −(b1 − b2)/(a1 − a2), centre y = x·a1 + b1.
  const double a1 = 9999999, b1 = 0 - 2 * a1, a2 = 2, b2 = 1 - 2 * 2;
  // This repeats the routine's own arithmetic, so EXPECT_EQ can demand bit-for-bit equality.
  // Traced: b1 = −19999998 and b2 = −3, so cx = 19999995/9999997 = 2 + 1/9999997 and cy =
  // 9999999/9999997 ≈ 1.0000002.
  const double cx = -(b1 - b2) / (a1 - a2);
  const double cy = cx * a1 + b1;
  const double r = std::sqrt((0 - cx) * (0 - cx) + (0 - cy) * (0 - cy));
  const krv::Value v = Call(PlaneGeometryModule_CircleThroughThreePoints, {0.0, 0.0, 4.0, 0.0, 0.0, 2.0});
  EXPECT_EQ(El(v, 0), cx);
  EXPECT_EQ(El(v, 1), cy);
  EXPECT_EQ(El(v, 2), r);
  EXPECT_NEAR(cx, 2, 1e-6);  // the sentinel route stays close to the true centre
  EXPECT_NEAR(cy, 1, 1e-5);
}

// ---- Segment intersection ------------------------------------------------------------------

// Exact orientation of c against the line a→b, in integers.
int64_t Orient(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
  // Twice the signed area of a, b, c. It is positive when c lies left of a→b. With coordinates in
  // [−5, 5] the products stay small, so the integer result is exact.
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}
int Sign(int64_t v) { return (v > 0) - (v < 0); }

TEST_F(PlaneGeometry, SegmentOnResultsAgreeWithAnExactPredicateInEitherOrder) {
  std::uniform_int_distribution<int> coordinate(-5, 5);
  int on_count = 0;
  for (int i = 0; i < 5000; ++i) {
    int64_t p[8];
    for (auto& v : p) v = coordinate(rng);
    const int64_t x1 = p[0], y1 = p[1], x2 = p[2], y2 = p[3], x3 = p[4], y3 = p[5], x4 = p[6], y4 = p[7];
    // A zero-length segment has no direction, so neither the predicate nor the crossing is defined
    // for it.
    if ((x1 == x2 && y1 == y2) || (x3 == x4 && y3 == y4)) continue;  // no point segments
    // Product ≤ 0 admits touching at an end point or a vertex on the other segment. It also admits
    // collinear overlaps, which the parallel test below removes.
    const bool straddle = Sign(Orient(x1, y1, x2, y2, x3, y3)) * Sign(Orient(x1, y1, x2, y2, x4, y4)) <= 0 &&
                          Sign(Orient(x3, y3, x4, y4, x1, y1)) * Sign(Orient(x3, y3, x4, y4, x2, y2)) <= 0;
    // This is zero for both parallel and collinear pairs, where there is no single crossing point
    // to report.
    const bool parallel = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3) == 0;
    const bool expected_on = straddle && !parallel;
    const SegmentCrossing ab = CrossSegments({double(x1), double(y1)}, {double(x2), double(y2)},
                                             {double(x3), double(y3)}, {double(x4), double(y4)});
    const SegmentCrossing ba = CrossSegments({double(x3), double(y3)}, {double(x4), double(y4)},
                                             {double(x1), double(y1)}, {double(x2), double(y2)});
    SCOPED_TRACE(testing::Message() << "A (" << x1 << "," << y1 << ")-(" << x2 << "," << y2
                                    << ") B (" << x3 << "," << y3 << ")-(" << x4 << "," << y4 << ")");
    // The routine signals no crossing by setting on_x to kNoSolution.
    EXPECT_EQ(ab.on_x != kNoSolution, expected_on);
    EXPECT_EQ(ba.on_x != kNoSolution, expected_on);
    if (!expected_on) continue;
    ++on_count;
    // Swapping the two segments must give the same point to within rounding.
    EXPECT_NEAR(ab.on_x, ba.on_x, 1e-12);
    EXPECT_NEAR(ab.on_y, ba.on_y, 1e-12);
    // The point lies on both segments: exactly on each line (cross product) within rounding.
    const double px = ab.on_x, py = ab.on_y;
    // The direction vectors are integers no longer than about 14. A cross product of zero means
    // the point is on the line through that segment.
    EXPECT_NEAR((x2 - x1) * (py - y1) - (y2 - y1) * (px - x1), 0, 1e-9);
    EXPECT_NEAR((x4 - x3) * (py - y3) - (y4 - y3) * (px - x3), 0, 1e-9);
  }
  // This ensures enough random pairs actually cross for the point checks to mean something.
  EXPECT_GT(on_count, 300);
}

// Each point is given y first, then x, matching the export's argument order at the call below. For
// example, the case "A vertical x = 1" has x1 = x2 = 1.
struct SegmentCase {
  double y1, x1, y2, x2, y3, x3, y4, x4;
  // "onX"/"onY" give 1 when the segments cross and 9999999 otherwise. "X"/"Y" give the meeting
  // point of the full lines, or 9999999 when the lines are parallel.
  const char* mode;
  double expected;
  const char* why;
};
constexpr SegmentCase kSegmentCases[] = {
    // Crossing diagonals of the square (0,0)-(2,2): the literal K = (x1 − x3)(y3 − y4) +
    // (y3 − y1)(x3 − x4) gives K·L = 16 > 0 and rejected this crossing.
    {0, 0, 2, 2, 2, 0, 0, 2, "onX", 1, "crossing diagonals are on"},
    {0, 0, 2, 2, 2, 0, 0, 2, "onY", 1, "crossing diagonals are on"},
    // A from (0,0) to (1,1) stops short of B on x + y = 4: the literal form accepted it.
    {0, 0, 1, 1, 4, 0, 0, 4, "onX", 9999999, "A stops short of B"},
    {0, 0, 1, 1, 4, 0, 0, 4, "X", 2, "the lines still meet at (2, 2)"},
    {0, 0, 1, 1, 4, 0, 0, 4, "Y", 2, "the lines still meet at (2, 2)"},
    {0, 0, 1, 1, 1, 1, 0, 2, "onX", 1, "meeting at an end point"},
    {0, 0, 1, 1, 1, 1, 0, 2, "onY", 1, "meeting at an end point"},
    {0, 1, 4, 1, 0, 0, 2, 2, "onY", 1, "A vertical x = 1 against y = x"},
    {0, 0, 2, 2, 0, 1, 4, 1, "onX", 1, "B vertical x = 1 against y = x"},
    {0, 0, 1, 0, 0, 1, 1, 1, "onX", 9999999, "both vertical"},
    {0, 0, 1, 1, 1, 0, 2, 1, "X", 9999999, "parallel"},
};

TEST_F(PlaneGeometry, SegmentIntersectionCasesThroughTheExport) {
  for (const SegmentCase& c : kSegmentCases) {
    SCOPED_TRACE(c.why);
    const krv::Value v = Call(CommonUtilModule_SegmentIntersection,
                              {c.y1, c.x1, c.y2, c.x2, c.y3, c.x3, c.y4, c.x4, c.mode});
    // Every mode listed is valid, so an empty result means the mode was not recognised.
    ASSERT_FALSE(v.IsEmpty());
    EXPECT_NEAR(krv::ToDouble(v), c.expected, 1e-12);
  }
  // Modes are case-sensitive: lower-case "x" matches none and returns an empty value.
  EXPECT_TRUE(Call(CommonUtilModule_SegmentIntersection,
                   {0.0, 0.0, 2.0, 2.0, 2.0, 0.0, 0.0, 2.0, "x"}).IsEmpty());
}

// ---- The workbook's routines: edge cases ---------------------------------------------------

TEST_F(PlaneGeometry, VerticalAndPerpendicularSlopesUseTheSentinel) {
  // The points (1, 2) and (1, 5) share x, so the slope becomes the sentinel. The intercept is then
  // 2 − 1·9999999, from a zero-based two-element array.
  const krv::Value vertical = LineThroughPoints(1, 2, 1, 5);
  EXPECT_EQ(vertical.AsArray().LBound(), 0);
  EXPECT_EQ(vertical.AsArray().UBound(), 1);
  EXPECT_EQ(El(vertical, 0), 9999999);
  EXPECT_EQ(El(vertical, 1), 2 - 1 * 9999999.0);  // computed with the sentinel
  // Arguments are the point (x, y) and the given slope. Slope 0 gives the sentinel, the sentinel
  // gives 0 with intercept y, and 2 gives −1/2 with intercept 1 − (−0.5)·2 = 2.
  const krv::Value of_flat = PerpendicularThroughPoint(3, 4, 0);
  EXPECT_EQ(El(of_flat, 0), 9999999);
  EXPECT_EQ(El(of_flat, 1), 4 - 3 * 9999999.0);
  const krv::Value of_vertical = PerpendicularThroughPoint(3, 4, 9999999);
  EXPECT_EQ(El(of_vertical, 0), 0);
  EXPECT_EQ(El(of_vertical, 1), 4);
  const krv::Value of_two = PerpendicularThroughPoint(2, 1, 2);  // slope −1/2 through (2, 1)
  EXPECT_EQ(El(of_two, 0), -0.5);
  EXPECT_EQ(El(of_two, 1), 2);
  // The bisector of (0, 0) and (4, 0) is the vertical x = 2, so its slope is the sentinel.
  const krv::Value bisector = PerpendicularBisector(0, 0, 4, 0);
  EXPECT_EQ(El(bisector, 0), 9999999);
  EXPECT_EQ(DistancePointToLine(0, 5, 0.75, 0), 4);  // |−5| / √(1 + 9/16) = 5 / 1.25
}

TEST_F(PlaneGeometry, NearTangentLineGivesTheTangentPointTwice) {
  // y = 1 + 5e-6 against the unit circle: the distance is within 1e-5 of r, so it touches. The
  // foot comes through the sentinel slope: x = (0 − b)/(0 − 9999999), about 1e-7.
  const krv::Value v = LineCircleIntersection(0, 1 + 5e-6, 0, 0, 1);
  ASSERT_TRUE(v.IsArray());
  // Both rows hold the same point when the line only touches the circle.
  EXPECT_EQ(El(v, 0, 0), El(v, 1, 0));
  EXPECT_EQ(El(v, 0, 1), El(v, 1, 1));
  EXPECT_NEAR(El(v, 0, 0), 0, 1e-6);
  EXPECT_NEAR(El(v, 0, 1), 1 + 5e-6, 1e-12);
  // 2e-5 outside: no intersection.
  const krv::Value miss = LineCircleIntersection(0, 1 + 2e-5, 0, 0, 1);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(El(miss, r, c), 9999999);
  // A vertical line through the sentinel: x = 0.6 against the unit circle at (±0.6, ±0.8).
  const krv::Value vertical = LineCircleIntersection(9999999, -0.6 * 9999999, 0, 0, 1);
  EXPECT_NEAR(El(vertical, 0, 0), 0.6, 1e-6);
  EXPECT_NEAR(std::abs(El(vertical, 0, 1)), 0.8, 1e-6);
  // None of these calls may raise a message box.
  EXPECT_TRUE(test::Boxes().empty());
}

TEST_F(PlaneGeometry, PointsAtDistanceOnLineChecksThePointUnlessYIsTheSentinel) {
  // y = 0.75x + 1, from x = 4 (y0 = 4) at distance 5: s = 1.25, ±(4, 3).
  const krv::Value v = PointsAtDistanceOnLine(0.75, 1, 5, 4, 4);
  EXPECT_EQ(El(v, 0, 0), 8);
  EXPECT_EQ(El(v, 0, 1), 7);
  EXPECT_EQ(El(v, 1, 0), 0);
  EXPECT_EQ(El(v, 1, 1), 1);
  // A y of 9999999 skips the on-line check entirely.
  EXPECT_EQ(El(PointsAtDistanceOnLine(0.75, 1, 5, 4, 9999999), 0, 0), 8);
  // 4.0009 is 0.0009 from the line value 4, inside the 0.001 tolerance.
  EXPECT_EQ(El(PointsAtDistanceOnLine(0.75, 1, 5, 4, 4.0009), 0, 0), 8);  // within 0.001: on
  EXPECT_TRUE(test::Boxes().empty());

  // A y of 4.1 is 0.1 off the line: the export returns four sentinels and raises exactly one box.
  const krv::Value off = Call(PlaneGeometryModule_PointsAtDistanceOnLine, {0.75, 1.0, 5.0, 4.0, 4.1});
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(El(off, r, c), 9999999);
  ASSERT_EQ(test::Boxes().size(), 1u);
  // The exact prompt text, style 0 and no title are all checked.
  EXPECT_EQ(test::Boxes()[0].prompt,
            "直線上の点から指定した距離の直線状の点を求める計算で、入力された点が直線状にありません。"
            "\r\n計算を中止します。");
  EXPECT_EQ(test::Boxes()[0].style, 0);
  EXPECT_FALSE(test::Boxes()[0].title.has_value());
}

TEST_F(PlaneGeometry, QuadraticRootModes) {
  // x² − 3x + 2 has roots 2 and 1. With a > 0, "plus" gives the larger root.
  EXPECT_EQ(krv::ToDouble(QuadraticRoot(1, -3, 2, "plus")), 2);
  EXPECT_EQ(krv::ToDouble(QuadraticRoot(1, -3, 2, "minus")), 1);
  // Mode names are case-sensitive: "Plus" matches neither and gives an empty value.
  EXPECT_TRUE(QuadraticRoot(1, -3, 2, "Plus").IsEmpty());
  // The discriminant 0 − 4·1·1 = −4 is negative, and this raises runtime error 5.
  EXPECT_RUNTIME_ERROR(QuadraticRootOf(1, 0, 1, RootSign::Plus), 5);
  // With a = 0 the routine raises runtime error 11.
  EXPECT_RUNTIME_ERROR(QuadraticRootOf(0, 1, 1, RootSign::Minus), 11);
}

TEST_F(PlaneGeometry, ErrorCasesGiveValueErrorThroughTheExports) {
  // The exports turn these runtime errors into the error value 2015 instead of failing the call.
  EXPECT_TRUE(IsValueError(Call(PlaneGeometryModule_QuadraticRoot, {1.0, 0.0, 1.0, "plus"})));
  EXPECT_TRUE(IsValueError(Call(PlaneGeometryModule_QuadraticRoot, {0.0, 1.0, 1.0, "minus"})));
  // Concentric circles: 11; one inside the other: 5.
  EXPECT_RUNTIME_ERROR(IntersectCircles({{1, 1}, 2}, {{1, 1}, 1}), 11);
  EXPECT_RUNTIME_ERROR(IntersectCircles({{0, 0}, 3}, {{0.5, 0}, 1}), 5);
  EXPECT_TRUE(IsValueError(Call(PlaneGeometryModule_CircleCircleIntersection, {1.0, 1.0, 2.0, 1.0, 1.0, 1.0})));
  EXPECT_TRUE(IsValueError(Call(PlaneGeometryModule_CircleCircleIntersection, {0.0, 0.0, 3.0, 0.5, 0.0, 1.0})));
  EXPECT_TRUE(IsValueError(Call(CommonUtilModule_CircleCrossingAngle, {13.0, 1.0, 0.0, 1.0, 5.0})));
  // The non-numeric radius "r" gives the error value, while the numeric text "13" below is
  // accepted.
  EXPECT_TRUE(IsValueError(Call(CommonUtilModule_CircleCrossingAngle, {"r", 1.0, 0.0, 2.0, 5.0})));
  // Too far apart: four sentinels, no error.
  const PointPair apart = IntersectCircles({{0, 0}, 1}, {{3, 0}, 1});
  EXPECT_EQ(apart, kNoPointPair);
}

TEST_F(PlaneGeometry, CollinearPointsHaveNoCircle) {
  // Collinear points give three strings instead of numbers, still in a zero-based array with upper
  // bound 2.
  const krv::Value v = CircleThroughThreePoints(0, 0, 1, 1, 2, 2);
  EXPECT_EQ(v.AsArray().UBound(), 2);
  EXPECT_EQ(v.AsArray()(0).AsString(), "－");
  EXPECT_EQ(v.AsArray()(1).AsString(), "－");
  EXPECT_EQ(v.AsArray()(2).AsString(), "∞");
}

TEST_F(PlaneGeometry, LineIntersectionBase1AndCircleCrossingAngle) {
  // Unlike LineThroughPoints, this result is one-based, holding x at index 1 and y at index 2.
  const krv::Value meet = LineIntersectionBase1(1, 0, -1, 4);  // y = x and y = 4 − x at (2, 2)
  EXPECT_EQ(meet.AsArray().LBound(), 1);
  EXPECT_EQ(El(meet, 1), 2);
  EXPECT_EQ(El(meet, 2), 2);
  // Equal slopes give empty strings in both cells.
  const krv::Value parallel = LineIntersectionBase1(1, 0, 1, 4);
  EXPECT_EQ(parallel.AsArray()(1).AsString(), "");
  EXPECT_EQ(parallel.AsArray()(2).AsString(), "");
  // y = 5 against r = 13: the "minus" root x = −12, angle atan(−12/5).
  const krv::Value angle = Call(CommonUtilModule_CircleCrossingAngle, {13.0, -10.0, 5.0, 10.0, 5.0});
  EXPECT_NEAR(krv::ToDouble(angle), std::atan(-12.0 / 5.0), 1e-15);
  const krv::Value as_text = Call(CommonUtilModule_CircleCrossingAngle, {"13", -10.0, 5.0, 10.0, 5.0});
  EXPECT_NEAR(krv::ToDouble(as_text), std::atan(-12.0 / 5.0), 1e-15);
}

TEST_F(PlaneGeometry, TestCommandsAreQuietAndEveryRoutineIsListed) {
  // The test commands take no arguments and must finish without raising any message box.
  for (frame::ExportFn fn : {PlaneGeometryModule_TestPointsAtDistanceOnLine,
                             PlaneGeometryModule_TestLineCircleIntersection,
                             PlaneGeometryModule_TestCircleCircleIntersection})
    Call(fn, {});
  EXPECT_TRUE(test::Boxes().empty());
  int32_t count = 0;
  // Manifest reports its entry count through the out parameter and returns that many entries.
  const frame::ManifestEntry* rows = frame::Manifest(&count);
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) names.emplace_back(rows[i].name);
  // Every export must be listed, including the ContourTraceModule ones, so a routine missing from
  // the manifest fails here by name.
  for (const char* name :
       {"PlaneGeometryModule_QuadraticRoot", "PlaneGeometryModule_LineThroughPoints",
        "PlaneGeometryModule_DistancePointToLine", "PlaneGeometryModule_PerpendicularThroughPoint",
        "PlaneGeometryModule_PerpendicularBisector", "PlaneGeometryModule_PointsAtDistanceOnLine",
        "PlaneGeometryModule_LineIntersection", "PlaneGeometryModule_LineCircleIntersection",
        "PlaneGeometryModule_CircleCircleIntersection",
        "PlaneGeometryModule_CircleThroughThreePoints",
        "PlaneGeometryModule_TestPointsAtDistanceOnLine",
        "PlaneGeometryModule_TestLineCircleIntersection",
        "PlaneGeometryModule_TestCircleCircleIntersection",
        "CommonUtilModule_LineIntersectionBase1", "CommonUtilModule_SegmentIntersection",
        "CommonUtilModule_CircleCrossingAngle", "ContourTraceModule_TraceContour",
        "ContourTraceModule_SplitCurves", "ContourTraceModule_WalkContour",
        "ContourTraceModule_RemoveRepeatedPoints"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace
}  // namespace krv::generation
