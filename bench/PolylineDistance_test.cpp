// The contour peer's distance routine on shapes whose Hausdorff distance is known in closed
// form, so that the peer's report can be trusted.
#include "bench/PolylineDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace krv::bench {
namespace {

constexpr double kPi = std::numbers::pi;

/// n + 1 points along a segment, so that the polyline has inner vertices.
Polyline Line(Point a, Point b, int n) {
  Polyline line;
  for (int i = 0; i <= n; ++i)
    line.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
  return line;
}

TEST(PolylineDistance, ParallelLinesLieTheirShiftApart) {
  // A line and its parallel 0.001 away (along the normal of a slanted line), with vertices at
  // other places on each.
  const double c = std::cos(0.3), s = std::sin(0.3), shift = 0.001;
  const Polyline a = Line({0, 0}, {10 * c, 10 * s}, 7);
  const Polyline b = Line({-shift * s, shift * c}, {10 * c - shift * s, 10 * s + shift * c}, 13);
  EXPECT_NEAR(Hausdorff({a}, {b}), shift, 1e-12);
  EXPECT_NEAR(Hausdorff({b}, {a}), shift, 1e-12);
}

TEST(PolylineDistance, ArcAgainstItsChordIsTheSagitta) {
  struct Case {
    double radius, angle;  // the arc's radius and angle
    int points;            // odd: the arc's middle is a vertex
  };
  for (const Case c : {Case{30, 0.2, 201}, Case{5, 1.0, 1001}, Case{1, kPi, 2001}}) {
    SCOPED_TRACE(c.angle);
    Polyline arc;
    for (int i = 0; i < c.points; ++i) {
      const double t = -c.angle / 2 + c.angle * i / (c.points - 1);
      arc.push_back({c.radius * std::sin(t), c.radius * std::cos(t)});
    }
    const Polyline chord{arc.front(), arc.back()};
    const double sagitta = c.radius * (1 - std::cos(c.angle / 2));
    EXPECT_NEAR(Hausdorff({arc}, {chord}), sagitta, 1e-9 * c.radius);
    // From the chord alone: both its ends lie on the arc, its middle stands the sagitta below
    // the arc's middle vertex, and the two arc segments there are inclined by half the step
    // dt, so the nearest point of the arc polyline is sagitta·cos(dt/2) away. Only a search
    // along the chord finds it.
    const double dt = c.angle / (c.points - 1);
    EXPECT_NEAR(DirectedDistance({chord}, PolylineTarget({arc})), sagitta * std::cos(dt / 2),
                1e-9 * c.radius);
  }
}

TEST(PolylineDistance, TwoSidedTakesTheLargerDirection) {
  // A segment and a longer one on the same line: every point of the short one lies on the
  // long one, the far end of the long one lies 1 from the short one.
  const std::vector<Polyline> short_line{{{0, 0}, {1, 0}}}, long_line{{{0, 0}, {2, 0}}};
  EXPECT_EQ(DirectedDistance(short_line, PolylineTarget(long_line)), 0);
  EXPECT_NEAR(Hausdorff(short_line, long_line), 1, 1e-12);
  EXPECT_NEAR(Hausdorff(long_line, short_line), 1, 1e-12);
}

TEST(PolylineDistance, InvoluteAgainstItsParallelOneIsRbTimesTheTurn) {
  // The involutes of one base circle turned by δ lie rb·δ apart everywhere: the turned flank
  // sampled with chords of 0.005 mm (their sagitta below 1e-6 mm) against the flank itself.
  const double rb = 28.19077862, delta = 1e-3;
  const InvoluteFlank flank{rb, 0.05, 1};
  const InvoluteFlank turned{rb, 0.05 + delta, 1};
  ASSERT_NEAR(flank.Distance(flank.AtRoll(0.3)), 0, 1e-12);
  EXPECT_NEAR(flank.PolarAngle(rb * std::sqrt(1 + 0.09)), 0.05 + 0.3 - std::atan(0.3), 1e-12);
  EXPECT_NEAR(flank.Distance(turned.AtRoll(0.3)), rb * delta, 1e-12);
  Polyline sampled;
  const double t0 = turned.RollAt(28.6), t1 = turned.RollAt(31.4);
  for (double t = t0; t < t1; t += 0.005 / (rb * t1)) sampled.push_back(turned.AtRoll(t));
  sampled.push_back(turned.AtRoll(t1));
  // The polyline against the flank, and both ways against the piece between 29 and 31, which
  // the longer polyline covers with its feet.
  EXPECT_NEAR(DirectedDistance({sampled}, FlankTarget({{flank, 29, 31}})), rb * delta, 1e-6);
  EXPECT_NEAR(HausdorffToFlanks(CutToAnnulus({sampled}, 28.8, 31.2), {{flank, 29, 31}}),
              rb * delta, 1e-6);
  // Both flanks of a space against a polyline along one: the far flank does not count from
  // the polyline's side, but the whole far flank is away from the polyline.
  const InvoluteFlank left{rb, -0.05, -1};
  const double far = HausdorffToFlanks({sampled}, {{turned, 29, 31}, {left, 29, 31}});
  EXPECT_GT(far, 2.8);  // the left flank at radius 29 lies more than 2·0.05·28 from the right
}

TEST(PolylineDistance, CutToAnnulusCutsOnTheCircles) {
  // A radial line from radius 0 to 10 cut to radii 2..5: one piece, its ends on the circles.
  const std::vector<Polyline> pieces = CutToAnnulus({{{0, 0}, {0, 10}}}, 2, 5);
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(pieces[0].size(), 2u);
  EXPECT_NEAR(pieces[0][0].y, 2, 1e-12);
  EXPECT_NEAR(pieces[0][1].y, 5, 1e-12);
  // A chord that passes inside the inner circle leaves two pieces.
  const std::vector<Polyline> two = CutToAnnulus({{{-4, 1}, {4, 1}}}, 2, 5);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NEAR(std::hypot(two[0].back().x, two[0].back().y), 2, 1e-12);
  EXPECT_NEAR(std::hypot(two[1].front().x, two[1].front().y), 2, 1e-12);
}

}  // namespace
}  // namespace krv::bench
