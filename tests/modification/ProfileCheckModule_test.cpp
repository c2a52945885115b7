#include "modification/ProfileCheckModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "tests/support/Assertions.h"
#include "tests/support/BoundEnvironment.h"

// The profile at each roll length against the geometric definition of its piece: the circle
// through P1 and P2 with the given sagitta, the tip circle, and the tangent from P3 to it.

namespace krv::modification {
namespace {

using generation::Point;

CrowningArc Arc(Point p1, Point p2, Point p3, double h, double r) {
  CrowningArc a;
  a.X1 = p1.x, a.Y1 = p1.y, a.X2 = p2.x, a.Y2 = p2.y, a.X3 = p3.x, a.Y3 = p3.y;
  a.Crowning = h;
  a.TipArcRadius = r;
  return a;
}

krv::Value Positions(const std::vector<double>& roll_lengths) {
  krv::Array t = krv::Array::Matrix(0, static_cast<int32_t>(roll_lengths.size()) - 1, 0, 4);
  for (int32_t i = 0; i < static_cast<int32_t>(roll_lengths.size()); ++i) {
    t(i, 0) = 40.0 + i;  // a diameter, carried through
    t(i, 1) = roll_lengths[i];
  }
  return krv::Value(std::move(t));
}

class ProfileCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ClearBoxes();
    profile_check.init();
  }
  void TearDown() override { profile_check.term(); }
};

TEST_F(ProfileCheck, StraightProfileWithTipArc) {
  // Tip circle centre (−5, 20), r 5. E: the tangent point from P3 (−0.02, 25) with the larger
  // x, found here by angles: φ the direction from the centre to P3, β = acos(r/d).
  CrowningArc arc = Arc({0, 10}, {0, 20}, {-0.02, 25}, 0, 5);
  int16_t flag = 0;
  CheckTipArc(arc, flag);
  ASSERT_EQ(flag, 0);
  const double d = std::hypot(-0.02 + 5, 25 - 20), phi = std::atan2(5, -0.02 + 5);
  const double beta = std::acos(5 / d);
  Point E{-5 + 5 * std::cos(phi - beta), 20 + 5 * std::sin(phi - beta)};
  const Point other{-5 + 5 * std::cos(phi + beta), 20 + 5 * std::sin(phi + beta)};
  if (other.x > E.x) E = other;
  auto tangent = [&](double y) { return E.x + (y - E.y) * (-0.02 - E.x) / (25 - E.y); };
  auto tip_arc = [](double y) { return -5 + std::sqrt(25 - (y - 20) * (y - 20)); };
  struct At {
    double y, x;
  };
  const At cases[] = {{5, 0},      {15, 0},      {20.01, tip_arc(20.01)}, {22, tangent(22)},
                      {25, -0.02}, {26, tangent(26)}};
  for (const At& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_NEAR(ProfileX(c.y), c.x, 1e-9);
  }
  EXPECT_NEAR(ProfileX(20.01), -0.00001, 5e-7);  // the published values, 5 decimals
  EXPECT_NEAR(ProfileX(22), -0.00798, 5e-6);
  EXPECT_NEAR(ProfileX(26), -0.02401, 5e-6);
}

TEST_F(ProfileCheck, CrownedProfileWithoutTipArc) {
  // h 0.01 over P1 (0, 10), P2 (0, 20): the circle through both with its centre on y = 15 at
  // x = 0.01 − R, R = 1250.005; above P2 the line P2–P3. Compare at 1e-6: the centre comes
  // through the sentinel slope (5e-7).
  CrowningArc arc = Arc({0, 10}, {0, 20}, {-0.02, 25}, 0.01, 0);
  int16_t flag = 0;
  CheckTipArc(arc, flag);
  ASSERT_EQ(flag, 0);
  const double R = 1250.005, cx = 0.01 - R;
  auto circle = [&](double y) { return cx + std::sqrt(R * R - (y - 15) * (y - 15)); };
  for (const double y : {0.0, 5.0, 15.0, 19.0}) EXPECT_NEAR(ProfileX(y), circle(y), 1e-6) << y;
  EXPECT_NEAR(ProfileX(15), 0.01, 1e-6);
  EXPECT_NEAR(ProfileX(20), 0, 1e-12);
  EXPECT_NEAR(ProfileX(22.5), -0.01, 1e-12);
  EXPECT_NEAR(ProfileX(25), -0.02, 1e-12);
  EXPECT_NEAR(ProfileX(5), -0.03, 5e-5);
  EXPECT_NEAR(ProfileX(0), -0.08, 5e-5);
  EXPECT_TRUE(test::Boxes().empty());
}

TEST_F(ProfileCheck, CrowningTooLargeStopsAtTheFirstPositionOutside) {
  // h 2: R = (25 + 4)/4 = 7.25, centre (−5.25, 15): the circle spans 7.75 to 22.25.
  CrowningArc arc = Arc({0, 10}, {0, 20}, {-0.02, 25}, 2, 0);
  int16_t flag = 0;
  const krv::Value points = CheckedProfilePoints(Positions({5, 6, 7, 8, 12}), arc, flag);
  EXPECT_TRUE(points.IsEmpty());
  EXPECT_EQ(flag, -1);
  ASSERT_EQ(test::Boxes().size(), 1u);
  EXPECT_EQ(test::Boxes()[0].prompt,
            "歯形クラウニング量が大きすぎます。\r\n見直して再度計算してください。");
  EXPECT_EQ(test::Boxes()[0].style, 0);
  EXPECT_FALSE(test::Boxes()[0].title.has_value());
}

TEST_F(ProfileCheck, RefusedTipArcSkipsThePoints) {
  // P3 far on the −x side: both tangent points lie left of the tip circle's centre (−5, 20).
  CrowningArc arc = Arc({0, 10}, {0, 20}, {-20, 21}, 0, 5);
  int16_t flag = 0;
  const krv::Value points = CheckedProfilePoints(Positions({5, 15}), arc, flag);
  EXPECT_TRUE(points.IsEmpty());
  EXPECT_EQ(flag, -1);
  ASSERT_EQ(test::Boxes().size(), 1u);
  EXPECT_EQ(test::Boxes()[0].prompt,
            "歯先部接続円弧半径が大きく、歯先形状が成り立っていません。\r\n"
            "歯先部接続円弧半径見直して（小さくする）再度計算してください。\r\n"
            "描画を中止します。");
  EXPECT_EQ(profile_check.tipX, -20);  // the cache stays filled
}

TEST_F(ProfileCheck, PointArrayShape) {
  CrowningArc arc = Arc({0, 10}, {0, 20}, {-0.02, 25}, 0.01, 0);
  int16_t flag = 0;
  const krv::Value v = CheckedProfilePoints(Positions({9, 12, 15, 18, 21, 24}), arc, flag);
  ASSERT_TRUE(v.IsArray());
  const krv::Array& a = v.AsArray();
  EXPECT_EQ(a.LBound(1), 0);
  EXPECT_EQ(a.UBound(1), 5);
  EXPECT_EQ(a.LBound(2), 0);
  EXPECT_EQ(a.UBound(2), 5);
  for (int32_t i = 0; i <= 5; ++i) {
    EXPECT_EQ(krv::ToDouble(a(i, 0)), i + 1);
    EXPECT_EQ(krv::ToDouble(a(i, 1)), 40 + i);
    EXPECT_EQ(krv::ToDouble(a(i, 3)), krv::ToDouble(a(i, 4)));
    EXPECT_EQ(krv::ToDouble(a(i, 5)), 0);
  }
  EXPECT_EQ(flag, 0);
}

TEST_F(ProfileCheck, TheRowCounterOverflowsPastRow32767) {
  // Rows 0 To n with a 16-bit counter: n = 32766 is the last table it fills; with n = 32767
  // the point number of the last row, 32767 + 1, leaves the range and raises 6.
  CrowningArc arc = Arc({0, 10}, {0, 20}, {-0.02, 25}, 0.01, 0);
  int16_t flag = 0;
  CheckTipArc(arc, flag);
  ASSERT_EQ(flag, 0);
  const krv::Value full = ShapeProfilePoints(Positions(std::vector<double>(32767, 15)), arc, flag);
  ASSERT_TRUE(full.IsArray());
  EXPECT_EQ(full.AsArray().UBound(1), 32766);
  EXPECT_EQ(krv::ToDouble(full.AsArray()(32766, 0)), 32767);
  EXPECT_RUNTIME_ERROR(ShapeProfilePoints(Positions(std::vector<double>(32768, 15)), arc, flag),
                       krv::err::kOverflow);
  EXPECT_EQ(flag, 0);
}

TEST_F(ProfileCheck, StraightProfileWithTipOnItsLineWorksForAnyRadius) {
  // X3 = X2: the maximal tip radius is "∞" and the profile above P2 is the line x = X2, so
  // any radius is accepted and gives E = P2 (up to 1e6; beyond, the snap makes E = P3, on the
  // same line).
  for (const double r : {0.0, 0.5, 5.0, 100.0, 1e4, 1e6, 1e9}) {
    SCOPED_TRACE(r);
    CrowningArc arc = Arc({0.003, 10}, {0.003, 20}, {0.003, 25}, 0, r);
    EXPECT_EQ(arc.MaxTipArcRadius().AsString(), "∞");
    int16_t flag = 0;
    CheckTipArc(arc, flag);
    EXPECT_EQ(flag, 0);
    // Huge tip circles meet in rounding: 1e-6 on E and 1e-7 on x (a tip arc of radius 1e9
    // over 5 leaves the line by (5²)/(2·1e9) anyway).
    EXPECT_NEAR(profile_check.arcEndX, 0.003, 1e-9);
    if (r <= 1e6) {
      EXPECT_NEAR(profile_check.arcEndY, 20, 1e-6);
    }
    for (const double y : {5.0, 15.0, 20.0, 22.0, 25.0, 30.0})
      EXPECT_NEAR(ProfileX(y), 0.003, r <= 100 ? 1e-12 : 1e-7) << y;
  }
  EXPECT_TRUE(test::Boxes().empty());
}

TEST_F(ProfileCheck, TermAndResetEmptyTheCache) {
  CrowningArc arc = Arc({0, 10}, {0, 20}, {-0.02, 25}, 0.01, 5);
  int16_t flag = 0;
  for (const bool through_reset : {false, true}) {
    CheckTipArc(arc, flag);
    ASSERT_EQ(profile_check.tipCenter.size(), 2u);
    ASSERT_TRUE(profile_check.crownCenter.IsAllocated());
    if (through_reset)
      profile_check.reset();
    else
      profile_check.term();
    EXPECT_TRUE(profile_check.tipCenter.empty());
    EXPECT_FALSE(profile_check.crownCenter.IsAllocated());
    EXPECT_TRUE(profile_check.tipRadius.IsEmpty());
    EXPECT_TRUE(profile_check.crownRadius.IsEmpty());
    EXPECT_EQ(profile_check.arcEndY, 0);
    EXPECT_EQ(profile_check.evalStartY, 0);
  }
}

}  // namespace
}  // namespace krv::modification
