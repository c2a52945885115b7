// The contour of a straight rack rolled over a spur gear is the generated tooth space: the
// tracer must turn the rack positions into one symmetric outline without self-intersections
// whose flank lies on the involute.
//
// The rack positions are built here, independently of the hob code, from the worked rack of
// the hob drawing (m 2, α 20°, ha 2.5, s = π, h 4.5, tip radius 0.5, chamfer at 3.9 with 35°,
// no protuberance): its tooth outline with the bottom lands, shifted along the rolling line by
// u and turned by u/rp about the gear centre, one block per position, blocks separated by an
// empty row. Gear z 30, β 0, x 0: rp = 30, rb = 30·cos 20°. Published values of that worked
// example: form diameter 56.92211, chamfer start diameter 63.03953 (5 decimals).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "generation/ContourTrace.h"
#include "runtime/Array.h"
#include "tests/support/BoundEnvironment.h"

namespace krv::generation {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
constexpr double m = 2, alpha = 20 * kDeg, ha = 2.5, s = kPi, h = 4.5, r = 0.5, hc = 3.9,
                 gamma = 35 * kDeg;
constexpr double z = 30;
constexpr double rp = m * z / 2;
constexpr double kFormDiameter = 56.92211, kChamferStartDiameter = 63.03953;

// The tool tooth outline: x across the tooth, y from the datum line toward the root line.
std::vector<Point> RackOutline(double step_deg) {
  const double hd = ha + (kPi * m / 2 - s) / 2 / std::tan(alpha);  // datum addendum, 2.5 here
  const double w = kPi * m / 2 - (hc - ha) * std::tan(alpha) - s / 2 - (h - hc) * std::tan(gamma);
  const double t = r - r * std::sin(alpha);  // where the tip radius meets the flank
  const int n = static_cast<int>(std::ceil((90 - 20) / step_deg)) - 1;
  std::vector<Point> half;
  half.push_back({kPi * m / 2 + w, h - hd});                    // far end of the bottom land
  half.push_back({kPi * m / 2 - w, h - hd});                    // foot of the flank
  half.push_back({half[1].x - (h - hc) * std::tan(gamma), hc - hd});  // chamfer flank
  half.push_back({half[2].x - (hc - t) * std::tan(alpha), t - hd});   // main flank
  half.push_back(half[3]);  // no protuberance: the transition and offset flanks are points
  half.push_back(half[3]);
  const double cx = half[5].x - r * std::cos(alpha), cy = half[5].y + r * std::sin(alpha);
  for (int i = 1; i <= n; ++i) {
    const double theta = (20 + i * step_deg) * kDeg;
    half.push_back({cx + r * std::cos(theta), cy - r * std::sin(theta)});
  }
  half.push_back({cx, cy - r});  // the tip line
  std::vector<Point> outline = half;
  for (auto it = half.rbegin(); it != half.rend(); ++it) outline.push_back({-it->x, it->y});
  return outline;
}

krv::Array RackPositionList(double divisions) {
  const std::vector<Point> outline = RackOutline(5);
  const int32_t L = static_cast<int32_t>(outline.size()) - 1;
  const double d_theta = (2 * kPi / z) * 1 / divisions;  // one pitch
  const double d_s = d_theta * rp;
  const double rf = rp - 2.5;
  const int32_t K = static_cast<int32_t>(std::floor((std::sqrt((rf + h) * (rf + h) - rf * rf) + s) / d_s)) + 1;
  krv::Array rows = krv::Array::Matrix(0, L + 2 * K * (L + 2), 0, 1);
  for (int32_t i = -K; i <= K; ++i) {
    const int32_t b = i + K;
    const double u = i * d_s, theta = u / rp;
    for (int32_t j = 0; j <= L; ++j) {
      const double a = u + outline[j].x, c = rp + outline[j].y;
      rows(b * (L + 2) + j, 0) = a * std::cos(theta) - c * std::sin(theta);
      rows(b * (L + 2) + j, 1) = a * std::sin(theta) + c * std::cos(theta);
    }
  }
  return rows;
}

double DistanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double DistanceToPolyline(Point p, const std::vector<Point>& line) {
  double best = std::hypot(p.x - line[0].x, p.y - line[0].y);
  for (std::size_t i = 1; i < line.size(); ++i)
    best = std::min(best, DistanceToSegment(p, line[i - 1], line[i]));
  return best;
}

double Orient(Point a, Point b, Point c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

int ProperCrossings(const std::vector<Point>& line) {
  int crossings = 0;
  for (std::size_t i = 1; i < line.size(); ++i)
    for (std::size_t j = i + 2; j < line.size(); ++j) {
      const Point a = line[i - 1], b = line[i], c = line[j - 1], d = line[j];
      if (Orient(a, b, c) * Orient(a, b, d) < 0 && Orient(c, d, a) * Orient(c, d, b) < 0)
        ++crossings;
    }
  return crossings;
}

struct FlankFit {
  double largest = 0;  // normal distance from the involute, mm
  int left = 0, right = 0;  // points between the form and chamfer start diameters
};

// Normal distance of each flank point from the involute of the space at polar angle
// ±(ηb/2 + inv αR) from the y axis, ηb/2 = π/2z − inv α (x = 0, s half the pitch): the arc
// R·Δφ between the point and the involute at its radius, times cos αR.
FlankFit FitToInvolute(const std::vector<Point>& contour) {
  const double rb = rp * std::cos(alpha);
  const double inv_alpha = std::tan(alpha) - alpha;
  const double half_space_base = kPi / (2 * z) - inv_alpha;
  FlankFit fit;
  for (const Point& p : contour) {
    const double R = std::hypot(p.x, p.y);
    if (R < kFormDiameter / 2 || R > kChamferStartDiameter / 2) continue;
    const double alpha_R = std::acos(rb / R);
    const double phi_involute = half_space_base + std::tan(alpha_R) - alpha_R;
    const double phi = std::atan2(std::abs(p.x), p.y);
    fit.largest = std::max(fit.largest, R * std::abs(phi - phi_involute) * std::cos(alpha_R));
    (p.x > 0 ? fit.right : fit.left) += 1;
  }
  return fit;
}

class RackTrace : public ::testing::TestWithParam<double> {
 protected:
  void SetUp() override { test::ClearBoxes(); }
};

// "Divisions20": the case of 20 divisions (every count tested is whole).
std::string DivisionsName(const ::testing::TestParamInfo<double>& info) {
  return "Divisions" + std::to_string(static_cast<int>(info.param));
}

TEST(RackTraceFixture, OutlineMatchesTheWorkedRack) {
  const std::vector<Point> outline = RackOutline(5);
  ASSERT_EQ(outline.size(), 40u);  // n = 13 arc points, rows 0 to 39
  EXPECT_NEAR(outline[0].x, 3.78271, 1e-5);
  EXPECT_NEAR(outline[2].x, 2.08035, 1e-5);
  EXPECT_NEAR(outline[2].y, 1.4, 1e-12);
  EXPECT_NEAR(outline[3].x, 0.78061, 1e-5);
  EXPECT_NEAR(outline[3].y, -2.17101, 1e-5);
  EXPECT_NEAR(outline[6].x, 0.76392, 1e-5);
  EXPECT_NEAR(outline[19].x, 0.31077, 1e-5);
  EXPECT_NEAR(outline[19].y, -2.5, 1e-12);
  EXPECT_EQ(outline[39].x, -outline[0].x);
}

TEST_P(RackTrace, ContourIsTheSymmetricInvoluteSpace) {
  const double divisions = GetParam();
  const krv::Array positions = RackPositionList(divisions);
  const std::vector<Point> contour = Trace(positions);
  SCOPED_TRACE(testing::Message() << "divisions " << divisions << ", " << contour.size()
                                  << " points, " << contour_trace.curve_count + 1 << " curves");
  EXPECT_TRUE(test::Boxes().empty());  // not cut off
  ASSERT_GT(contour.size(), 100u);

  double asymmetry = 0;
  for (const Point& p : contour)
    asymmetry = std::max(asymmetry, DistanceToPolyline({-p.x, p.y}, contour));
  EXPECT_LT(asymmetry, 1e-9);
  EXPECT_EQ(ProperCrossings(contour), 0);

  const FlankFit fit = FitToInvolute(contour);
  EXPECT_GT(fit.left, 10);
  EXPECT_GT(fit.right, 10);
  EXPECT_LT(fit.largest, 1e-3);
  RecordProperty("largest_normal_distance_um", std::to_string(fit.largest * 1e3));
  std::printf("divisions %g: %zu points, flank within %.3g mm of the involute\n", divisions,
              contour.size(), fit.largest);
}

INSTANTIATE_TEST_SUITE_P(Divisions, RackTrace, ::testing::Values(20.0, 200.0),
                         DivisionsName);

TEST(RackTraceFiner, FinerDivisionsComeCloserToTheInvolute) {
  test::ClearBoxes();
  const FlankFit coarse = FitToInvolute(Trace(RackPositionList(20)));
  const FlankFit fine = FitToInvolute(Trace(RackPositionList(60)));
  EXPECT_LT(fine.largest, coarse.largest);
  EXPECT_TRUE(test::Boxes().empty());
}


// The grid search of the walk against the plain one: the same contour, point for point (bit
// for bit), on the rack positions and on lattices where many segments cross at one point, so
// that the choice among equally near crossings shows.
class GridWalk : public ::testing::TestWithParam<double> {
 protected:
  void SetUp() override { test::ClearBoxes(); }
};

void ExpectSameWalks(const krv::Array& input) {
  const std::vector<Point> plain = Trace(input, CrossingSearch::kPlain);
  const CurvePoint plain_start{contour_trace.start_curve, contour_trace.start_point};
  const std::vector<Point> grid = Trace(input, CrossingSearch::kGrid);
  EXPECT_EQ(contour_trace.start_curve, plain_start.curve);
  EXPECT_EQ(contour_trace.start_point, plain_start.point);
  ASSERT_EQ(grid.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(grid[i].x, plain[i].x) << i;
    EXPECT_EQ(grid[i].y, plain[i].y) << i;
  }
  // Both directions of every walk from the lowest point, without the trace's merging.
  const std::vector<Curve> curves = SplitPointList(input);
  const CurvePoint start = LowestPoint(curves);
  for (const int step : {1, -1}) {
    const int32_t next = start.point + step;
    if (next < 0 || next >= static_cast<int32_t>(curves[start.curve].size())) continue;
    EXPECT_EQ(Walk(curves, start, step, 0, CrossingSearch::kGrid),
              Walk(curves, start, step, 0, CrossingSearch::kPlain))
        << "step " << step;
  }
}

TEST_P(GridWalk, RackPositionsTraceAlikeWithAndWithoutTheGrid) {
  const krv::Array positions = RackPositionList(GetParam());
  ExpectSameWalks(positions);
  EXPECT_GT(Trace(positions).size(), 100u);
  EXPECT_TRUE(test::Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Divisions, GridWalk, ::testing::Values(20.0, 50.0, 150.0, 200.0),
                         DivisionsName);

TEST(GridWalkTies, LatticesWithSharedCrossingsTraceAlike) {
  test::ClearBoxes();
  // Zigzags on an integer lattice: neighbouring curves cross at lattice points, where several
  // segments of several curves meet, and share whole segments; a short slanted curve ends
  // exactly on a lattice line.
  for (const int curves : {3, 8, 25}) {
    SCOPED_TRACE(curves);
    std::vector<std::vector<Point>> lines;
    for (int c = 0; c < curves; ++c) {
      std::vector<Point> line;
      for (int i = 0; i <= 20; ++i)
        line.push_back({static_cast<double>(i), static_cast<double>((i + c) % 3 + c % 4)});
      lines.push_back(line);
      lines.push_back({{c * 0.5, -1.0}, {c * 0.5 + 1, 2.0}, {c * 0.5 + 2, 2.0}});
    }
    int32_t rows = 0;
    for (const auto& l : lines) rows += static_cast<int32_t>(l.size()) + 1;
    krv::Array input = krv::Array::Matrix(0, rows - 2, 0, 1);
    int32_t at = 0;
    for (const auto& l : lines) {
      for (const Point& p : l) {
        input(at, 0) = p.x;
        input(at, 1) = p.y;
        ++at;
      }
      ++at;  // the separator (the last one falls outside)
    }
    ExpectSameWalks(input);
  }
  EXPECT_TRUE(test::Boxes().empty());
}

}  // namespace
}  // namespace krv::generation
