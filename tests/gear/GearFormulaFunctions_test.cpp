#include "gear/GearFormulaFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gear/GearMath.h"
#include "runtime/Value.h"
#include "tests/gear/GearReference.h"
#include "tests/support/Assertions.h"

// Expected values: published values of the worksheets (7 significant digits), and the same
// quantities derived here from gear geometry with the true π (tests/gear/GearReference.h).
// The functions use the workbook's PI (1e-15 relative from π): relative 1e-9 is ample.

namespace krv::gear {
namespace {

namespace ref = krv::test::gear_ref;

constexpr double kRel = 1e-9;

const std::string kWith = "あり", kWithout = "なし";
const std::string kShiftKind(kKindNormalShift);

// ---- Stock allowance -----------------------------------------------------------------------

// A change Δxn of the profile shift moves each flank by Δxn·mn·sin αn along its normal. Stated
// with a rack of pressure angle αn2 (same base cylinder, same flank) the same flank movement is
// Δxn2·mn2·sin αn2, so the radial amount becomes Δxn·mn·sin αn / sin αn2.
TEST(AllowanceToShiftAmount, IsTheRadialToolMovement) {
  EXPECT_NEAR(AllowanceToShiftAmount(30, 2, 20, 15, kShiftKind, 0.2, 0.3, 0, 17, kWithout), 0.2,
              1e-12);
  const double with_rack = 0.1 * 2 * std::sin(ref::Rad(20)) / std::sin(ref::Rad(17));
  EXPECT_NEAR(with_rack, 0.2339625, 5e-8);  // the worksheet's value
  EXPECT_REL(AllowanceToShiftAmount(30, 2, 20, 15, kShiftKind, 0.2, 0.3, 0, 17, kWith), with_rack,
             kRel);
  // The gear's own pressure angle changes nothing.
  EXPECT_NEAR(AllowanceToShiftAmount(30, 2, 20, 15, kShiftKind, 0.2, 0.3, 0, 20, kWith), 0.2, 1e-9);
  // Any flag text but "あり" means without.
  EXPECT_NEAR(AllowanceToShiftAmount(30, 2, 20, 15, kShiftKind, 0.2, 0.3, 0, 17, "ｱﾘ"), 0.2, 1e-12);
}

TEST(AllowanceToShiftAmount, ReadsEveryKindOfThickness) {
  struct Case {
    double z, mn, an, b;
    const char* why;
  };
  for (const Case c : {Case{30, 2, 20, 15, "helical, even"}, Case{21, 2.5, 20, 0, "spur, odd"}}) {
    SCOPED_TRACE(c.why);
    const ref::Gear g1{c.z, c.mn, c.an, c.b, 0.2}, g2{c.z, c.mn, c.an, c.b, 0.05};
    // Finishing from xn 0.2 to xn 0.05 is a radial move of −0.15·mn whatever the kind.
    const double expected = -0.15 * c.mn;
    EXPECT_NEAR(
        AllowanceToShiftAmount(c.z, c.mn, c.an, c.b, std::string(kKindTransverseShift),
                               0.2 * std::cos(g1.b()), 0.05 * std::cos(g1.b()), 0, 17, kWithout),
        expected, 1e-9);
    EXPECT_NEAR(AllowanceToShiftAmount(c.z, c.mn, c.an, c.b, std::string(kKindOverBall),
                                       g1.over_ball(3.5), g2.over_ball(3.5), 3.5, 17, kWithout),
                expected, 1e-9);
    EXPECT_NEAR(AllowanceToShiftAmount(c.z, c.mn, c.an, c.b, std::string(kKindSpan), g1.span(4),
                                       g2.span(4), 4, 17, kWithout),
                expected, 1e-9);
  }
}

TEST(AllowanceToFlankRotationDeg, IsHalfTheChangeOfTheBaseSpaceAngle) {
  // Δψb = −4·tan αn·Δxn / z; each flank turns by half of it.
  const double expected = ref::Deg(0.5 * 4 * std::tan(ref::Rad(20)) * 0.1 / 30);
  EXPECT_NEAR(expected, 0.1390264, 5e-8);  // the worksheet's value
  EXPECT_REL(AllowanceToFlankRotationDeg(30, 2, 20, 15, kShiftKind, 0.2, 0.3, 0), expected, kRel);
  EXPECT_REL(AllowanceToFlankRotationDeg(30, 2, 20, 15, kShiftKind, 0.3, 0.2, 0), -expected, kRel);
  const ref::Gear g1{30, 2, 20, 15, 0.2}, g2{30, 2, 20, 15, 0.3};
  EXPECT_REL(AllowanceToFlankRotationDeg(30, 2, 20, 15, std::string(kKindOverBall),
                                         g1.over_ball(3.5), g2.over_ball(3.5), 3.5),
             expected, 1e-7);
}

TEST(AllowanceFunctions, UnknownKindIsAnErrorNotZero) {
  for (const char* kind : {"", "obd", "ﾋﾟｯﾁ円上円弧歯厚", "基礎円上隙間角"}) {
    SCOPED_TRACE(kind);
    EXPECT_RUNTIME_ERROR(AllowanceToShiftAmount(30, 2, 20, 15, kind, 0.2, 0.3, 0, 17, kWithout), 5);
    EXPECT_RUNTIME_ERROR(AllowanceToShiftAmount(30, 2, 20, 15, kind, 0.2, 0.3, 0, 17, kWith), 5);
    EXPECT_RUNTIME_ERROR(AllowanceToFlankRotationDeg(30, 2, 20, 15, kind, 0.2, 0.3, 0), 5);
  }
}

TEST(FlankToRadialAmount, DividesBySineOfThePressureAngle) {
  const double v = -0.0923;
  EXPECT_REL(FlankToRadialAmount(28, 1.07, 18, 13.8, v, 15, kWithout), v / std::sin(ref::Rad(18)),
             kRel);
  EXPECT_NEAR(FlankToRadialAmount(28, 1.07, 18, 13.8, v, 15, kWithout), -0.2986891, 5e-8);
  EXPECT_REL(FlankToRadialAmount(28, 1.07, 18, 13.8, v, 15, kWith), v / std::sin(ref::Rad(15)),
             kRel);
  EXPECT_NEAR(FlankToRadialAmount(28, 1.07, 18, 13.8, v, 15, kWith), -0.3566198, 5e-8);
  // z, mn and β take no part.
  EXPECT_EQ(FlankToRadialAmount(0, 0, 18, 89, v, 15, kWithout),
            FlankToRadialAmount(28, 1.07, 18, 13.8, v, 15, kWithout));
  EXPECT_RUNTIME_ERROR(FlankToRadialAmount(28, 1.07, 0, 13.8, v, 15, kWithout), 11);
  EXPECT_RUNTIME_ERROR(FlankToRadialAmount(28, 1.07, 18, 13.8, v, 0, kWith), 11);
}

TEST(AllowanceToRotationDeg, RollsTheLineOfActionOnTheBaseCircle) {
  // ε = (v / cos βb) / rb.
  const ref::Gear g{28, 1.07, 18, 13.8, 0};
  const double expected = ref::Deg(-0.0923 / std::cos(g.bb()) / (g.db() / 2));
  EXPECT_NEAR(expected, -0.3711985, 5e-8);  // the worksheet's value
  EXPECT_REL(AllowanceToRotationDeg(28, 1.07, 18, 13.8, -0.0923), expected, kRel);
  EXPECT_REL(AllowanceToRotationDeg(1.07, 28, 18, 13.8, -0.0923), expected, kRel);
  EXPECT_RUNTIME_ERROR(AllowanceToRotationDeg(0, 1.07, 18, 13.8, -0.0923), 11);
}

TEST(GearFormulaSelfTests, RunWithoutError) {
  EXPECT_NO_THROW(TestAllowanceFunctions());
  EXPECT_NO_THROW(TestCrowningRadius());
}

// ---- Crowning ------------------------------------------------------------------------------

TEST(Crowning, RadiusAndAmountOfOneArc) {
  // R = (h² + c²/4) / 2h = (1e-6 + 635.04) / 0.002 = 317520.0005.
  EXPECT_NEAR(CrowningRadiusFromAmount(0.001, 50.4), 317520.0005, 1e-6);
  // Back within 2e-11: R − √(R² − c²/4) cancels, and half an ulp of R² ≈ 1.0e11 (7.6e-6) moves
  // the root by 7.6e-6 / 2R ≈ 1.2e-11.
  EXPECT_NEAR(CrowningAmountFromRadius(CrowningRadiusFromAmount(0.001, 50.4), 50.4), 0.001, 2e-11);
  // An arc of radius 100 over the chord 120: h = 100 − √(100² − 60²) = 20.
  EXPECT_NEAR(CrowningAmountFromRadius(100, 120), 20, 1e-12);
  EXPECT_NEAR(CrowningRadiusFromAmount(20, 120), 100, 1e-12);
  // Along the flank normal the amount is h·sin α.
  EXPECT_REL(CrowningRadiusFromFlankAmount(20, 0.001, 50.4),
             CrowningRadiusFromAmount(0.001 / std::sin(ref::Rad(20)), 50.4), kRel);
  EXPECT_NEAR(CrowningRadiusFromFlankAmount(30, 10, 120), 100, 1e-9);  // h = 10 / 0.5 = 20
}

TEST(Crowning, ErrorsByNumber) {
  EXPECT_RUNTIME_ERROR(CrowningRadiusFromAmount(0, 50.4), 11);
  EXPECT_RUNTIME_ERROR(CrowningRadiusFromFlankAmount(0, 0.001, 50.4), 11);
  EXPECT_RUNTIME_ERROR(CrowningRadiusFromFlankAmount(20, 0, 50.4), 11);
  EXPECT_RUNTIME_ERROR(CrowningAmountFromRadius(25, 50.4), 5);  // chord longer than 2R
}

// ---- Leads ---------------------------------------------------------------------------------

double AsDouble(const krv::Value& v) {
  EXPECT_EQ(v.kind(), krv::Kind::Double);
  return v.IsNumber() && v.kind() == krv::Kind::Double ? v.AsDouble() : 0;
}

TEST(CorrectedLeadFromSlope, AddsTheDeviationToTheHelixAdvance) {
  // Over the face width W the helix advances W·tan β around the reference circle, the deviation
  // f adds to it: tan β' = tan β + f/W, L = 2π·r / tan β', r = z·mn / (2·cos β).
  const double r = 20 * 2 / (2 * std::cos(ref::Rad(15)));
  const double lead = 2 * ref::kPi * r / (std::tan(ref::Rad(15)) + 0.01 / 20);
  EXPECT_NEAR(lead, 484.62296, 5e-6);  // the worksheet's value
  EXPECT_REL(AsDouble(CorrectedLeadFromSlope(20, 2, 15, 20, 0.01, "RH")), -lead, kRel);
  EXPECT_REL(AsDouble(CorrectedLeadFromSlope(20, 2, 15, 20, 0.01, "LH")), lead, kRel);
  EXPECT_REL(AsDouble(CorrectedLeadFromSlope(20, 2, 15, 20, 0.01, "rh")), lead, kRel);
  // Without a deviation it is the gear's lead, π·z·mn / sin β.
  const double own = ref::kPi * 20 * 2 / std::sin(ref::Rad(15));
  EXPECT_NEAR(own, 485.52728, 5e-6);
  EXPECT_REL(AsDouble(CorrectedLeadFromSlope(20, 2, 15, 20, 0, "LH")), own, kRel);
  EXPECT_REL(AsDouble(CorrectedLeadFromSlope(2, 20, 15, 20, 0, "LH")), own, kRel);
  // A spur gear: the whole advance is the deviation, L = W·2π·r / f with r = z·mn/2.
  const double spur = 20 * 2 * ref::kPi * 20 / 0.01;
  EXPECT_REL(AsDouble(CorrectedLeadFromSlope(20, 2, 0, 20, 0.01, "LH")), spur, kRel);
  EXPECT_REL(AsDouble(CorrectedLeadFromSlope(20, 2, 0, 20, 0.01, "RH")), -spur, kRel);
}

TEST(CorrectedLeadFromSlope, SpurGearBelowTheThresholdIsWholeZero) {
  // f < 0.0001 on a spur gear, negative f included, is the whole number 0, for either hand.
  for (double f : {0.0, 0.00009, -0.01, -5.0}) {
    for (const char* hand : {"RH", "LH"}) {
      SCOPED_TRACE(std::to_string(f) + " " + hand);
      const krv::Value v = CorrectedLeadFromSlope(20, 2, 0, 20, f, hand);
      ASSERT_EQ(v.kind(), krv::Kind::Integer);
      EXPECT_EQ(v.AsInteger(), 0);
    }
  }
  // From 0.0001 on it is a lead.
  EXPECT_EQ(CorrectedLeadFromSlope(20, 2, 0, 20, 0.0001, "LH").kind(), krv::Kind::Double);
  EXPECT_RUNTIME_ERROR(CorrectedLeadFromSlope(20, 2, 15, 0, 0, "LH"), 11);  // tan β·0 + 0
}

TEST(LeadPhaseAngle, IsHalfThePhaseDifference) {
  struct Case {
    double L1, L2, F, expected;
    const char* why;
  };
  // Over F the helix of lead L turns by F/L of a revolution; the result is half the difference
  // in degrees, a lead of 0 being a straight tooth.
  constexpr Case kCases[] = {
      {0, 500, 10, -3.6, "first straight: −(10/500)·360/2"},
      {500, 0, 10, 3.6, "second straight"},
      {500, 480, 10, -0.15, "(10/500 − 10/480)·180"},
      {-500, 500, 10, -7.2, "opposite hands"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_NEAR(AsDouble(LeadPhaseAngle(c.L1, c.L2, c.F)), c.expected, 1e-12);
  }
  const krv::Value both_straight = LeadPhaseAngle(0, 0, 10);
  ASSERT_EQ(both_straight.kind(), krv::Kind::Integer);
  EXPECT_EQ(both_straight.AsInteger(), 0);
}

// ---- Angles and interpolation --------------------------------------------------------------

TEST(TransverseAngleDeg, OfTheGearOrOfTheEquivalentRack) {
  // tan αt = tan αn / cos β.
  const double own = ref::Deg(std::atan(std::tan(ref::Rad(20)) / std::cos(ref::Rad(15))));
  EXPECT_NEAR(own, 20.646896, 5e-7);
  EXPECT_REL(TransverseAngleDeg(2, 20, 15, 17, kWithout), own, kRel);
  // The equivalent gear keeps the base helix: sin β2 = sin βb / cos αn2, sin βb = sin β·cos αn.
  const double b2 =
      std::asin(std::sin(ref::Rad(15)) * std::cos(ref::Rad(20)) / std::cos(ref::Rad(17)));
  const double equivalent = ref::Deg(std::atan(std::tan(ref::Rad(17)) / std::cos(b2)));
  EXPECT_NEAR(equivalent, 17.543052, 5e-7);
  EXPECT_REL(TransverseAngleDeg(2, 20, 15, 17, kWith), equivalent, kRel);
  EXPECT_REL(TransverseAngleDeg(2, 20, 0, 17, kWith), 17, kRel);
  EXPECT_REL(TransverseAngleDeg(2, 20, 0, 17, kWithout), 20, kRel);
}

TEST(LinearInterpolate, InterpolatesAndExtrapolates) {
  EXPECT_EQ(LinearInterpolate(1, 3, 0, 10, 5), 2);
  EXPECT_EQ(LinearInterpolate(1, 3, 0, 10, 20), 5);
  EXPECT_EQ(LinearInterpolate(1, 3, 0, 10, -10), -1);
  EXPECT_EQ(LinearInterpolate(1, 3, 10, 0, 10), 1);
  EXPECT_RUNTIME_ERROR(LinearInterpolate(1, 3, 4, 4, 5), 11);
}

}  // namespace
}  // namespace krv::gear
