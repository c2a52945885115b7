#include "gear/GearMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "gear/Constants.h"
#include "tests/support/Assertions.h"

// Expected values come from textbook gear formulas evaluated in this file with the true π
// (namespace ref below), from hand calculations in comments, or from round trips. The code
// uses the workbook's PI = 3.14159265358979, which differs from π by 1e-15 relative, so a
// relative tolerance of 1e-9 is ample; the two mating-gear functions convert angles with
// 3.141592654 (1.1e-10 relative from π) and get 1e-8.

namespace krv::gear {
namespace {

constexpr double kRel = 1e-9;
constexpr double kRel10 = 1e-8;  // functions that convert angles with 3.141592654

// ---- Independent reference: textbook formulas with the true π --------------------------------
namespace ref {
constexpr double kPi = std::numbers::pi;
double Rad(double deg) { return deg * kPi / 180; }
double Inv(double a) { return std::tan(a) - a; }
/// The angle in [0, π/2) with inv a = v, by bisection (inv is increasing there).
double InvInverse(double v) {
  double lo = 0, hi = kPi / 2 - 1e-12;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (Inv(mid) < v ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}
double AlphaT(double an_deg, double b_deg) {
  return std::atan(std::tan(Rad(an_deg)) / std::cos(Rad(b_deg)));
}
/// Reference diameter d = z·mt, mt = mn / cos β.
double D(double z, double mn, double b_deg) { return z * mn / std::cos(Rad(b_deg)); }
/// db = d·cos αt.
double Db(double z, double mn, double an_deg, double b_deg) {
  return D(z, mn, b_deg) * std::cos(AlphaT(an_deg, b_deg));
}
/// sin βb = sin β·cos αn.
double BetaB(double an_deg, double b_deg) {
  return std::asin(std::sin(Rad(b_deg)) * std::cos(Rad(an_deg)));
}
bool Odd(double z) { return std::fmod(z, 2.0) != 0; }
/// Over-ball distance: inv φ = inv αt + dp/(z·mn·cos αn) − π/(2z) + 2·xn·tan αn / z,
/// ball-centre circle dM = db / cos φ; odd z: M = dM·cos(90°/z) + dp, even: dM + dp.
double OverBall(double z, double mn, double an, double b, double dp, double xn) {
  const double inv_phi = Inv(AlphaT(an, b)) + dp / (z * mn * std::cos(Rad(an))) -
                         kPi / (2 * z) + 2 * xn * std::tan(Rad(an)) / z;
  const double dM = Db(z, mn, an, b) / std::cos(InvInverse(inv_phi));
  return Odd(z) ? dM * std::cos(kPi / (2 * z)) + dp : dM + dp;
}
/// Span over k teeth: W = mn·cos αn·((k − 0.5)·π + z·inv αt) + 2·xn·mn·sin αn.
double Span(double z, double mn, double an, double b, int k, double xn) {
  return mn * std::cos(Rad(an)) * ((k - 0.5) * kPi + z * Inv(AlphaT(an, b))) +
         2 * xn * mn * std::sin(Rad(an));
}
/// Normal arc tooth thickness sn = mn·(π/2 + 2·xn·tan αn).
double Thickness(double mn, double an, double xn) {
  return mn * (kPi / 2 + 2 * xn * std::tan(Rad(an)));
}
/// Tooth-space angle on the base circle: 2π/z minus the base tooth angle 2·(st/d + inv αt),
/// st/d = (π/2 + 2·xn·tan αn)/z.
double BaseSpace(double z, double an, double b, double xn) {
  return 2 * kPi / z - 2 * ((kPi / 2 + 2 * xn * std::tan(Rad(an))) / z + Inv(AlphaT(an, b)));
}
/// Transverse arc thickness at dy: sy = dy·(st/d + inv αt − inv αy), cos αy = db/dy.
double ArcThickness(double z, double mn, double an, double b, double xn, double dy) {
  const double st = Thickness(mn, an, xn) / std::cos(Rad(b));
  const double ay = std::acos(Db(z, mn, an, b) / dy);
  return dy * (st / D(z, mn, b) + Inv(AlphaT(an, b)) - Inv(ay));
}
/// Teeth to span, plus 0.5: the span whose anvils touch the flanks on the circle
/// d + 2·xn·mn. The contact lies W/2 from the base cylinder along the flank normal in the
/// base tangent plane, i.e. at transverse roll length (W/2)·cos βb: W = 2·√(rx² − rb²)/cos βb.
double SpanTeeth(double z, double mn, double an, double b, double xn) {
  const double rb = Db(z, mn, an, b) / 2, rx = D(z, mn, b) / 2 + xn * mn;
  const double W = 2 * std::sqrt(rx * rx - rb * rb) / std::cos(BetaB(an, b));
  return ((W - 2 * xn * mn * std::sin(Rad(an))) / (mn * std::cos(Rad(an))) -
          z * Inv(AlphaT(an, b))) / kPi + 0.5;
}
/// The ball touches the flank dp/2 from its centre along the flank normal; its transverse
/// part is (dp/2)·cos βb, so the contact lies at roll length √(RM² − rb²) − (dp/2)·cos βb.
double BallContact(double z, double mn, double an, double b, double M, double dp) {
  const double Me = Odd(z) ? (M - dp) / std::cos(kPi / (2 * z)) + dp : M;
  const double rM = (Me - dp) / 2, rb = Db(z, mn, an, b) / 2;
  const double roll = std::sqrt(rM * rM - rb * rb) - dp / 2 * std::cos(BetaB(an, b));
  return 2 * std::sqrt(rb * rb + roll * roll);
}
}  // namespace ref

// Spur and helical, even and odd z, positive and negative shift, a count that is not whole.
struct GearCase {
  double z, mn, an, b, xn, dp;
  const char* why;
};
constexpr GearCase kGears[] = {
    {20, 2, 20, 0, 0.25, 3.5, "spur, even, positive shift"},
    {21, 2, 20, 0, 0.25, 3.5, "spur, odd"},
    {40, 2.5, 20, 0, -0.3, 4.5, "spur, even, negative shift"},
    {30, 3, 20, 15, -0.2, 5.5, "helical, even, negative shift"},
    {27, 1.5, 17.5, 22, 0.4, 2.8, "helical, odd, positive shift"},
    {33, 4, 25, 30, -0.35, 7, "helical, odd, negative shift"},
    {64, 1.25, 14.5, 10, 0.05, 2.2, "helical, many teeth, small angle"},
    {20.5, 2, 20, 0, 0.1, 3.5, "a count that is not whole counts as odd"},
};

// ---- Involute core ---------------------------------------------------------------------------

TEST(GearMathArcCos, GivesTheAngleOfTheAbsoluteValue) {
  EXPECT_DOUBLE_EQ(ArcCos(0), 0.5 * kPI);  // 1.570796326794895, the workbook's PI/2
  EXPECT_REL(ArcCos(0.5), ref::kPi / 3, kRel);
  EXPECT_REL(ArcCos(-0.5), ref::kPi / 3, kRel);  // not 2π/3: callers rely on it
  EXPECT_REL(ArcCos(0.2), std::acos(0.2), kRel);
  EXPECT_EQ(ArcCos(1), 0);
  EXPECT_EQ(ArcCos(-1), 0);
}

TEST(GearMathArcSin, GivesTheAngleOfTheAbsoluteValue) {
  EXPECT_REL(ArcSin(0.5), ref::kPi / 6, kRel);
  EXPECT_REL(ArcSin(-0.5), ref::kPi / 6, kRel);  // 0.5235987755983, positive
  EXPECT_REL(ArcSin(0.9), std::asin(0.9), kRel);
  EXPECT_EQ(ArcSin(0), 0);
}

TEST(GearMathArcCos, BeyondOneIsInvalidArgumentAndArcSinOfOneDividesByZero) {
  EXPECT_RUNTIME_ERROR(ArcCos(1.0000001), 5);
  EXPECT_RUNTIME_ERROR(ArcCos(-1.5), 5);
  EXPECT_RUNTIME_ERROR(ArcSin(1), 11);
  EXPECT_RUNTIME_ERROR(ArcSin(-1), 11);
  EXPECT_RUNTIME_ERROR(ArcSin(1.5), 5);
}

TEST(GearMathInvolute, MatchesTable) {
  // Gear tables: inv 20° = 0.014904, inv 14.5° = 0.0055448, inv 30° = 0.053751.
  EXPECT_NEAR(Involute(ref::Rad(20)), 0.0149044, 5e-8);
  EXPECT_NEAR(Involute(ref::Rad(14.5)), 0.0055448, 5e-8);
  EXPECT_NEAR(Involute(ref::Rad(30)), 0.0537515, 5e-8);
  EXPECT_EQ(Involute(0), 0);
}

TEST(GearMathInverseInvolute, InvertsTheInvoluteOfRealPressureAngles) {
  for (double deg : {0.5, 5.0, 14.5, 20.0, 25.0, 30.0, 45.0, 60.0, 80.0, 89.0}) {
    SCOPED_TRACE(deg);
    const double a = ref::Rad(deg);
    EXPECT_REL(InverseInvolute(ref::Inv(a)), a, kRel);
  }
  // inv 20° back to 20° within 1e-8°.
  EXPECT_NEAR(InverseInvolute(ref::Inv(ref::Rad(20))) * 180 / ref::kPi, 20, 1e-8);
}

TEST(GearMathInverseInvolute, StopsOnTheInvoluteToleranceNearZero) {
  // f ≈ a³/3 meets the tolerance 1e-11 long before a reaches 0: a ≈ 0.000271.
  const double a = InverseInvolute(0);
  EXPECT_GT(a, 0.00025);
  EXPECT_LT(a, 0.00029);
  EXPECT_LE(std::abs(ref::Inv(a)), 1e-11);
}

TEST(GearMathInverseInvolute, NegativeValuesThatConvergeGiveTheNegativeRoot) {
  // inv is odd: inv(−a) = −inv(a).
  for (double v : {-0.01, -1.0}) {
    SCOPED_TRACE(v);
    EXPECT_REL(InverseInvolute(v), -ref::InvInverse(-v), kRel);
  }
}

TEST(GearMathInverseInvolute, RaisesInsteadOfLoopingForever) {
  // From about 288 up the tolerance cannot be met in double precision; some negative values
  // make the steps leave the branch and overflow. Each would otherwise never end or give NaN.
  for (double v : {288.0, 300.0, 1e4, 1e20, -0.5, -2.0, -10.0, -100.0}) {
    SCOPED_TRACE(v);
    EXPECT_RUNTIME_ERROR(InverseInvolute(v), 5);
  }
}

TEST(GearMathBase, MatchesTextbookBaseQuantities) {
  for (const auto& g : kGears) {
    SCOPED_TRACE(g.why);
    EXPECT_REL(BaseDiameter(g.z, g.mn, g.an, g.b), ref::Db(g.z, g.mn, g.an, g.b), kRel);
    EXPECT_REL(BaseDiameter(g.mn, g.z, g.an, g.b), ref::Db(g.z, g.mn, g.an, g.b), kRel);
    EXPECT_REL(TransversePressureAngle(g.an, g.b), ref::AlphaT(g.an, g.b), kRel);
    EXPECT_REL(TransverseBaseModule(g.mn, g.an, g.b), ref::Db(g.z, g.mn, g.an, g.b) / g.z, kRel);
    if (g.b != 0) {
      EXPECT_REL(BaseHelixAngle(g.z, g.mn, g.an, g.b), ref::BetaB(g.an, g.b), kRel);
      EXPECT_REL(BaseHelixAngleDeg(g.an, g.b), ref::BetaB(g.an, g.b) * 180 / ref::kPi, kRel);
    } else {
      EXPECT_EQ(BaseHelixAngle(g.z, g.mn, g.an, g.b), 0);
      EXPECT_EQ(BaseHelixAngleDeg(g.an, g.b), 0);
    }
  }
  // Spur gear z 20, m 2, α 20°: db = 40·cos 20° = 37.58770.
  EXPECT_NEAR(BaseDiameter(20, 2, 20, 0), 37.58770, 5e-6);
  EXPECT_NEAR(BaseHelixAngleDeg(20, 15), 14.076095, 5e-7);
}

// ---- Tooth thickness -------------------------------------------------------------------------

TEST(GearMathOverBall, MatchesTextbookAndReturnsTheCoefficient) {
  for (const auto& g : kGears) {
    SCOPED_TRACE(g.why);
    const double M = ref::OverBall(g.z, g.mn, g.an, g.b, g.dp, g.xn);
    EXPECT_REL(OverBallFromProfileShift(g.z, g.mn, g.an, g.b, g.dp, g.xn), M, kRel);
    EXPECT_NEAR(ProfileShiftFromOverBall(g.z, g.mn, g.an, g.b, M, g.dp), g.xn, 1e-9);
  }
  // Worked values: spur z 20 and z 21, m 2, α 20°, dp 3.5, x 0.25.
  EXPECT_NEAR(OverBallFromProfileShift(20, 2, 20, 0, 3.5, 0.25), 45.70988, 5e-6);
  EXPECT_NEAR(OverBallFromProfileShift(21, 2, 20, 0, 3.5, 0.25), 47.59851, 5e-6);
  EXPECT_NEAR(ProfileShiftFromOverBall(21, 2, 20, 0, 47.59851, 3.5), 0.25, 1e-5);
}

TEST(GearMathOverBall, OddCountsCarryTheChordFactor) {
  // Odd z: M = (Me − dp)·cos(90°/z) + dp; z 20.5 is odd too.
  for (double z : {21.0, 20.5, 3.0}) {
    SCOPED_TRACE(z);
    const double f = std::cos(ref::kPi / (2 * z));
    EXPECT_REL(OverBallFromEven(z, 50, 3.5), (50 - 3.5) * f + 3.5, kRel);
    EXPECT_REL(OverBallEven(z, 50, 3.5), (50 - 3.5) / f + 3.5, kRel);
  }
  EXPECT_EQ(OverBallEven(20, 50, 3.5), 50);
  EXPECT_EQ(OverBallFromEven(20, 50, 3.5), 50);
  EXPECT_EQ(OverBallFromEven(0, 50, 3.5), 50);  // 0 − 2·⌊0⌋ = 0: even, nothing divides
  EXPECT_REL(OverBallEven(21, OverBallFromEven(21, 47.5, 3.5), 3.5), 47.5, kRel);
}

TEST(GearMathBallContact, TouchesOnTheLineOfAction) {
  for (const auto& g : kGears) {
    SCOPED_TRACE(g.why);
    const double M = ref::OverBall(g.z, g.mn, g.an, g.b, g.dp, g.xn);
    EXPECT_REL(BallContactDiameter(g.z, g.mn, g.an, g.b, M, g.dp),
               ref::BallContact(g.z, g.mn, g.an, g.b, M, g.dp), kRel);
  }
}

TEST(GearMathSpan, MatchesTextbookAndReturnsTheCoefficient) {
  for (const auto& g : kGears) {
    SCOPED_TRACE(g.why);
    const int16_t k = static_cast<int16_t>(ref::SpanTeeth(g.z, g.mn, g.an, g.b, g.xn));
    const double W = ref::Span(g.z, g.mn, g.an, g.b, k, g.xn);
    EXPECT_REL(SpanFromProfileShift(g.z, g.mn, g.an, g.b, k, g.xn), W, kRel);
    EXPECT_NEAR(ProfileShiftFromSpan(g.z, g.mn, g.an, g.b, W, k), g.xn, 1e-9);
    EXPECT_NEAR(
        ProfileShiftFromSpan(g.z, g.mn, g.an, g.b,
                             SpanFromProfileShift(g.z, g.mn, g.an, g.b, k, g.xn), k),
        g.xn, 1e-12);
  }
  // Gear tables: z 20, k 3, α 20°, x 0: W = 7.6604·m; m 2.
  EXPECT_NEAR(SpanFromProfileShift(20, 2, 20, 0, 3, 0.0), 15.3209, 5e-5);
}

TEST(GearMathSpanToothCount, PutsTheAnvilsOnTheShiftedReferenceCircle) {
  for (const auto& g : kGears) {
    SCOPED_TRACE(g.why);
    EXPECT_REL(SpanToothCount(g.z, g.an, g.b, g.xn), ref::SpanTeeth(g.z, g.mn, g.an, g.b, g.xn),
               kRel);
  }
  EXPECT_NEAR(SpanToothCount(20, 20, 0, 0.25), 3.1207, 5e-5);  // whole part 3
}

TEST(GearMathThickness, MatchesTextbookAndReturnsTheCoefficient) {
  for (const auto& g : kGears) {
    SCOPED_TRACE(g.why);
    const double sn = ref::Thickness(g.mn, g.an, g.xn);
    EXPECT_REL(ThicknessFromProfileShift(g.z, g.mn, g.an, g.b, g.xn), sn, kRel);
    EXPECT_NEAR(ProfileShiftFromThickness(g.z, g.mn, g.an, g.b, sn), g.xn, 1e-9);
  }
  // m 2, α 20°, x 0.25: sn = 2·(π/2 + 0.5·tan 20°) = 3.14159 + 0.36397 = 3.50556.
  EXPECT_NEAR(ThicknessFromProfileShift(20, 2, 20, 0, 0.25), 3.50556, 5e-6);
}

TEST(GearMathArcThickness, MatchesTextbookAtEveryDiameter) {
  for (const auto& g : kGears) {
    SCOPED_TRACE(g.why);
    const double d = ref::D(g.z, g.mn, g.b), db = ref::Db(g.z, g.mn, g.an, g.b);
    for (double dy : {db * (1 + 1e-7), 0.5 * (db + d), d, d + 2 * g.mn}) {
      EXPECT_NEAR(ArcThicknessAt(g.z, g.mn, g.an, g.b, g.xn, dy),
                  ref::ArcThickness(g.z, g.mn, g.an, g.b, g.xn, dy), kRel * d);
    }
    // On the reference circle: the transverse arc thickness sn / cos β.
    EXPECT_REL(ArcThicknessAt(g.z, g.mn, g.an, g.b, g.xn, d),
               ref::Thickness(g.mn, g.an, g.xn) / std::cos(ref::Rad(g.b)), kRel);
  }
  // z 20, m 2, α 20°, β 15°, x 0.25: 3.50556 / cos 15° = 3.62923 at d = 40 / cos 15°.
  EXPECT_NEAR(ArcThicknessAt(20, 2, 20, 15, 0.25, 41.41105), 3.62923, 5e-5);
}

TEST(GearMathBaseSpaceAngle, MatchesTextbook) {
  for (const auto& g : kGears) {
    SCOPED_TRACE(g.why);
    EXPECT_REL(BaseSpaceAngle(g.z, g.an, g.b, g.xn), ref::BaseSpace(g.z, g.an, g.b, g.xn), kRel);
  }
}

TEST(GearMathNormalProfileShift, DispatchesOnTheExactKindText) {
  const double M = ref::OverBall(27, 1.5, 17.5, 22, 2.8, 0.4);
  const double W = ref::Span(27, 1.5, 17.5, 22, 4, 0.4);
  struct Case { const char* kind; double value, aux, xn; };
  const Case cases[] = {
      {"歯直転位係数", 0.4, 0, 0.4},
      {"軸直転位係数", 0.4 * std::cos(ref::Rad(22)), 0, 0.4},  // xt = xn·cos β
      {"OBD", M, 2.8, 0.4},
      {"ﾏﾀｷﾞ歯厚", W, 4, 0.4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const Value r = NormalProfileShift(27, 1.5, 17.5, 22, c.value, c.aux, c.kind);
    ASSERT_EQ(r.kind(), Kind::Double);
    EXPECT_NEAR(r.AsDouble(), c.xn, 1e-9);
  }
  // Lower case, full-width letters, full-width katakana, a blank: not a kind.
  for (const char* kind : {"obd", "ＯＢＤ", "マタギ歯厚", "OBD ", ""}) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(NormalProfileShift(27, 1.5, 17.5, 22, M, 2.8, kind).IsEmpty());
  }
}

TEST(GearMathThickness, ZeroDivisorsAndImpossibleGeometryRaise) {
  EXPECT_RUNTIME_ERROR(ProfileShiftFromOverBall(20, 2, 20, 0, 3.5, 3.5), 11);  // M = dp
  EXPECT_RUNTIME_ERROR(ProfileShiftFromOverBall(21, 2, 20, 0, 3.5, 3.5), 11);  // odd, M = dp
  EXPECT_RUNTIME_ERROR(ProfileShiftFromOverBall(20, 2, 0, 0, 45, 3.5), 11);    // αn = 0
  EXPECT_RUNTIME_ERROR(ProfileShiftFromOverBall(20, 2, 20, 0, 30, 3.5), 5);   // centre < db
  EXPECT_RUNTIME_ERROR(ProfileShiftFromSpan(20, 2, 0, 0, 15, 3), 11);
  EXPECT_RUNTIME_ERROR(ProfileShiftFromThickness(20, 2, 0, 0, 3.5), 11);
  EXPECT_RUNTIME_ERROR(ProfileShiftFromThickness(0, 2, 20, 0, 3.5), 11);
  EXPECT_RUNTIME_ERROR(ProfileShiftFromThickness(20, 0, 20, 0, 3.5), 11);
  EXPECT_RUNTIME_ERROR(ThicknessFromProfileShift(0, 2, 20, 0, 0.25), 11);
  EXPECT_RUNTIME_ERROR(OverBallFromProfileShift(0, 2, 20, 0, 3.5, 0.25), 11);
  EXPECT_RUNTIME_ERROR(OverBallFromProfileShift(20, 0, 20, 0, 3.5, 0.25), 11);
  EXPECT_RUNTIME_ERROR(BaseSpaceAngle(0, 20, 0, 0.25), 11);
  EXPECT_RUNTIME_ERROR(ArcThicknessAt(20, 2, 20, 0, 0.25, 0), 11);
  EXPECT_RUNTIME_ERROR(ArcThicknessAt(20, 2, 20, 0, 0.25, 37), 5);  // below db 37.588
  EXPECT_RUNTIME_ERROR(ArcThicknessAt(20, 0, 20, 0, 0.25, 40), 11);
  EXPECT_RUNTIME_ERROR(SpanToothCount(0, 20, 0, 0.25), 11);
  EXPECT_RUNTIME_ERROR(BallContactDiameter(20, 2, 20, 0, 40, 3.5), 5);  // dM 36.5 < db
  EXPECT_RUNTIME_ERROR(BaseHelixAngle(0, 2, 20, 15), 11);
  EXPECT_RUNTIME_ERROR(NormalProfileShift(20, 2, 20, 0, 3.5, 3.5, "OBD"), 11);
  EXPECT_RUNTIME_ERROR(OverBallFromProfileShift(20, 2, 20, 0, 3.5, 1e6), 5);  // inv φ ≫ 288
}

TEST(GearMathThickness, AbsurdMagnitudesRaiseOverflowNotInfinity) {
  EXPECT_RUNTIME_ERROR(SpanFromProfileShift(20, 1e308, 20, 0, 3, 1e308), 6);
  EXPECT_RUNTIME_ERROR(BaseDiameter(1e300, 1e300, 20, 0), 6);
  EXPECT_RUNTIME_ERROR(NormalDistanceFromShift(1e300, 20, 1e300), 6);
}

TEST(GearMathTestProfileShiftFromOverBall, AlwaysDividesByZero) {
  // αn = 0: tan αn + tan αn = 0 in the last step; the command export swallows it.
  EXPECT_RUNTIME_ERROR(TestProfileShiftFromOverBall(), 11);
}

// ---- Mating and conversion -------------------------------------------------------------------

TEST(GearMathLead, IsPiTimesDiameterOverTanBeta) {
  for (const auto& g : kGears) {
    if (g.b == 0) continue;
    SCOPED_TRACE(g.why);
    EXPECT_REL(LeadFromHelix(g.z, g.mn, g.b),
               ref::kPi * ref::D(g.z, g.mn, g.b) / std::tan(ref::Rad(g.b)), kRel);
    EXPECT_REL(LeadFromHelix(g.mn, g.z, g.b), LeadFromHelix(g.z, g.mn, g.b), 1e-15);
  }
  EXPECT_NEAR(LeadFromHelix(20, 2, 15), 485.52728, 5e-6);
  EXPECT_RUNTIME_ERROR(LeadFromHelix(20, 2, 0), 11);  // a spur gear has no lead
}

TEST(GearMathFlankDistance, IsTheRadialShiftAlongTheLineOfAction) {
  for (const auto& g : kGears) {
    SCOPED_TRACE(g.why);
    const double v = g.xn * g.mn * std::sin(ref::AlphaT(g.an, g.b));
    EXPECT_REL(DistanceFromShift(g.mn, g.an, g.b, g.xn), v, kRel);
    EXPECT_NEAR(ShiftFromDistance(g.mn, g.an, g.b, v), g.xn, 1e-12);
    EXPECT_REL(NormalDistanceFromShift(g.mn, g.an, g.xn), g.xn * g.mn * std::sin(ref::Rad(g.an)),
               kRel);
  }
  EXPECT_RUNTIME_ERROR(ShiftFromDistance(2, 0, 15, 0.1), 11);
  EXPECT_RUNTIME_ERROR(ShiftFromDistance(0, 20, 15, 0.1), 11);
}

TEST(GearMathPressureAngleConversion, KeepsBaseDiameterHelixAndSpace) {
  // z 30, mn 2, αn 20°, β 15°, xn 0.3 described with a 17° rack.
  const double z = 30, mn = 2, an = 20, b = 15, xn = 0.3, an2 = 17;
  const Value mn2 = PressureAngleConversion(mn, an, b, an2, "mn", xn, z);
  const Value b2 = PressureAngleConversion(mn, an, b, an2, "beta", xn, z);
  const Value xn2 = PressureAngleConversion(mn, an, b, an2, "xn", xn, z);
  const Value kai = PressureAngleConversion(mn, an, b, an2, "kai", xn, z);
  ASSERT_EQ(mn2.kind(), Kind::Double);
  ASSERT_EQ(b2.kind(), Kind::Double);
  ASSERT_EQ(xn2.kind(), Kind::Double);
  ASSERT_EQ(kai.kind(), Kind::Double);
  EXPECT_NEAR(mn2.AsDouble(), 1.965258, 5e-7);
  EXPECT_NEAR(b2.AsDouble(), 14.733477, 5e-7);
  EXPECT_NEAR(xn2.AsDouble(), 0.676661, 5e-7);
  EXPECT_NEAR(kai.AsDouble(), 3.280422, 5e-7);
  // The equivalent gear is the same gear: same db (58.12690), βb and ψb.
  const double m2 = mn2.AsDouble(), beta2 = b2.AsDouble(), x2 = xn2.AsDouble();
  EXPECT_REL(ref::Db(z, m2, an2, beta2), ref::Db(z, mn, an, b), kRel);
  EXPECT_NEAR(ref::Db(z, mn, an, b), 58.12690, 5e-6);
  EXPECT_REL(ref::BetaB(an2, beta2), ref::BetaB(an, b), kRel);
  EXPECT_REL(ref::BaseSpace(z, an2, beta2, x2), ref::BaseSpace(z, an, b, xn), kRel);
  EXPECT_REL(kai.AsDouble(), ref::BaseSpace(z, an, b, xn) * 180 / ref::kPi, kRel);
}

TEST(GearMathPressureAngleConversion, SameAngleGivesTheGearBackAndOtherKindsAreEmpty) {
  const double z = 27, mn = 1.5, an = 17.5, b = 22, xn = -0.4;
  EXPECT_NEAR(PressureAngleConversion(mn, an, b, an, "mn", xn, z).AsDouble(), mn, 1e-12);
  EXPECT_NEAR(PressureAngleConversion(mn, an, b, an, "beta", xn, z).AsDouble(), b, 1e-10);
  EXPECT_NEAR(PressureAngleConversion(mn, an, b, an, "xn", xn, z).AsDouble(), xn, 1e-10);
  for (const char* kind : {"MN", "Beta", "XN", "", "kai "}) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(PressureAngleConversion(mn, an, b, 20, kind, xn, z).IsEmpty());
  }
}

TEST(GearMathPressureAngleConversion, RaisesForImpossibleConversions) {
  EXPECT_RUNTIME_ERROR(PressureAngleConversion(2, 20, 15, 0, "xn", 0.3, 30), 11);  // tan 0
  EXPECT_RUNTIME_ERROR(PressureAngleConversion(2, 20, 15, 17, "xn", 0.3, 0), 11);
  EXPECT_RUNTIME_ERROR(PressureAngleConversion(2, 20, 15, 17, "kai", 0.3, 0), 11);
  // sin βb / cos αn2 > 1 fails before the kind is looked at, even for an unknown kind.
  EXPECT_RUNTIME_ERROR(PressureAngleConversion(2, 20, 60, 89, "mn", 0.3, 30), 5);
  EXPECT_RUNTIME_ERROR(PressureAngleConversion(2, 20, 60, 89, "other", 0.3, 30), 5);
}

struct MatingCase {
  double z1, z2, mn, an, b, x_sum;
  const char* why;
};
constexpr MatingCase kPairs[] = {
    {20, 40, 2, 20, 0, 0, "spur, standard centre distance"},
    {20, 40, 2, 20, 0, 0.5, "spur, shifted"},
    {17, 31, 3, 20, 15, -0.3, "helical, negative shift sum"},
    {25, 50, 1.5, 17.5, 25, 0.8, "helical, positive shift sum"},
};

TEST(GearMathWorkingPressureAngle, MatchesTheShiftSumAndConvertsInPlace) {
  for (const auto& p : kPairs) {
    SCOPED_TRACE(p.why);
    // inv αw = inv αt + 2·(x1 + x2)·tan αn / (z1 + z2); a = (z1 + z2)·mt·cos αt / (2·cos αw).
    const double at = ref::AlphaT(p.an, p.b);
    const double aw = ref::InvInverse(ref::Inv(at) + 2 * p.x_sum * std::tan(ref::Rad(p.an)) /
                                                         (p.z1 + p.z2));
    const double a = (p.z1 + p.z2) * p.mn / std::cos(ref::Rad(p.b)) * std::cos(at) /
                     (2 * std::cos(aw));
    double an = p.an, b = p.b;
    EXPECT_REL(WorkingPressureAngle(p.z1, p.z2, p.mn, an, b, a), aw, kRel10);
    EXPECT_EQ(an, 3.141592654 * p.an / 180);
    EXPECT_EQ(b, 3.141592654 * p.b / 180);
  }
  double an = 20, b = 0;
  EXPECT_NEAR(WorkingPressureAngle(20, 40, 2, an, b, 60), 0.349065850, 5e-10);
  EXPECT_NEAR(an, 0.3490658504444, 5e-14);
  EXPECT_EQ(b, 0);
  an = 20;
  EXPECT_NEAR(WorkingPressureAngle(20, 40, 2, an, b, 61), 0.391630788, 5e-10);
  // A second call with the same variables converts the radians again.
  an = 20;
  b = 15;
  (void)WorkingPressureAngle(20, 40, 2, an, b, 62);
  (void)WorkingPressureAngle(20, 40, 2, an, b, 62);
  EXPECT_EQ(an, 3.141592654 * (3.141592654 * 20.0 / 180) / 180);
}

TEST(GearMathWorkingPressureAngle, ConvertsBeforeItFails) {
  double an = 20, b = 15;
  EXPECT_RUNTIME_ERROR(WorkingPressureAngle(20, 40, 2, an, b, 0), 11);
  EXPECT_EQ(an, 3.141592654 * 20 / 180);
  EXPECT_EQ(b, 3.141592654 * 15 / 180);
  an = 20, b = 0;
  EXPECT_RUNTIME_ERROR(WorkingPressureAngle(20, 40, 2, an, b, 50), 5);  // a < rb1 + rb2
  an = 20, b = 0;
  EXPECT_RUNTIME_ERROR(MatingTipContactDiameter(20, 40, 2, an, b, 84, 0), 11);
  EXPECT_EQ(an, 3.141592654 * 20 / 180);
  an = 20, b = 0;
  EXPECT_RUNTIME_ERROR(MatingTipContactDiameter(20, 40, 2, an, b, 70, 60), 5);  // da2 < db2
}

TEST(GearMathMatingTipContact, IntersectsTheLineOfActionWithTheTipCircle) {
  for (const auto& p : kPairs) {
    SCOPED_TRACE(p.why);
    // Gear 1 at the origin, gear 2 at (a, 0); the line of action through the pitch point
    // (a·rb1/(rb1 + rb2), 0) in direction (sin αw, cos αw) is tangent to both base circles.
    const double at = ref::AlphaT(p.an, p.b);
    const double aw = ref::InvInverse(ref::Inv(at) + 2 * p.x_sum * std::tan(ref::Rad(p.an)) /
                                                         (p.z1 + p.z2));
    const double rb1 = ref::Db(p.z1, p.mn, p.an, p.b) / 2, rb2 = ref::Db(p.z2, p.mn, p.an, p.b) / 2;
    const double a = (rb1 + rb2) / std::cos(aw);
    const double da2 = ref::D(p.z2, p.mn, p.b) + 2 * p.mn;  // a tip one module above d
    const double px = a * rb1 / (rb1 + rb2), ux = std::sin(aw), uy = std::cos(aw);
    // |P(t) − (a, 0)|² = (da2/2)²: t² + 2·t·(px − a)·ux + (px − a)² − (da2/2)² = 0;
    // the root nearer to gear 1's tangent point is the smaller one.
    const double bq = (px - a) * ux, cq = (px - a) * (px - a) - da2 * da2 / 4;
    const double t = -bq - std::sqrt(bq * bq - cq);
    const double expected = 2 * std::hypot(px + t * ux, t * uy);
    double an = p.an, b = p.b;
    EXPECT_REL(MatingTipContactDiameter(p.z1, p.z2, p.mn, an, b, da2, a), expected, kRel10);
    EXPECT_EQ(an, 3.141592654 * p.an / 180);
  }
  double an = 20, b = 0;
  EXPECT_NEAR(MatingTipContactDiameter(20, 40, 2, an, b, 84, 60), 37.75626, 5e-6);
}

// ---- Basic-rack limits -----------------------------------------------------------------------

constexpr double kHalfPitch = 3.14159265358979;  // s = half the pitch of m 2
const std::string kFlagYes(kYes), kFlagNo(kNo);

TEST(GearMathRack, MaxTipRadiusRoundsTheWholeTip) {
  // Tip width w at the tip line; the arc tangent to both flanks has r = (w/2)·tan(45° + α/2).
  const double t = std::tan(ref::Rad(45 + 10));
  const double w_no = kHalfPitch - 2 * 2.5 * std::tan(ref::Rad(20));
  const double w_yes = w_no + 2 * 0.1 / std::cos(ref::Rad(20));
  const Value no = RackMaxTipRadius(kFlagNo, Value(2.5), kHalfPitch, 20, 0.1);
  const Value yes = RackMaxTipRadius(kFlagYes, Value(2.5), kHalfPitch, 20, 0.1);
  ASSERT_EQ(no.kind(), Kind::Double);
  ASSERT_EQ(yes.kind(), Kind::Double);
  EXPECT_REL(no.AsDouble(), w_no / 2 * t, kRel);
  EXPECT_REL(yes.AsDouble(), w_yes / 2 * t, kRel);
  EXPECT_NEAR(no.AsDouble(), 0.943821, 5e-7);
  EXPECT_NEAR(yes.AsDouble(), 1.095802, 5e-7);
  EXPECT_EQ(RackMaxTipRadius("", Value(2.5), kHalfPitch, 20, 0.1).AsDouble(), 0);
  EXPECT_EQ(RackMaxTipRadius("ｱﾘ", Value(2.5), kHalfPitch, 20, 0.1).AsDouble(), 0);
}

TEST(GearMathRack, MaxTipRadiusPassesNotAvailableThrough) {
  const Value na = RackMaxTipRadius(kFlagYes, Value("N/A"), kHalfPitch, 20, 0.1);
  ASSERT_TRUE(na.IsString());
  EXPECT_EQ(na.AsString(), "N/A");
  // A numeric text is a number; other text cannot be read as one.
  EXPECT_NEAR(RackMaxTipRadius(kFlagNo, Value("2.5"), kHalfPitch, 20, 0.1).AsDouble(), 0.943821,
              5e-7);
  EXPECT_RUNTIME_ERROR(RackMaxTipRadius(kFlagNo, Value("n/a"), kHalfPitch, 20, 0.1), 13);
  EXPECT_RUNTIME_ERROR(RackMaxTipRadius(kFlagNo, Value(2.5), kHalfPitch, 90, 0.1), 11);
}

TEST(GearMathRack, TipRadiusAndProtuberanceHeights) {
  // r·(1 − sin 20°) = 0.4·0.657980 = 0.263192.
  EXPECT_NEAR(RackTipRadiusHeight(20, 0.4), 0.263192, 5e-7);
  // The transition flank at 10° to the main flank closes pr = 0.1 over pr·cos 10°/sin 10°.
  double apr = 10;
  EXPECT_REL(RackProtuberanceRise(20, 123, 0.1, apr), 0.1 / std::tan(ref::Rad(10)), kRel);
  EXPECT_EQ(apr, 10);  // 20 − 10
  apr = 5;
  EXPECT_REL(RackProtuberanceRise(20, 0, 0.1, apr),
             0.1 * std::cos(ref::Rad(15)) / std::sin(ref::Rad(5)), kRel);
  EXPECT_EQ(apr, 15);
  apr = 10;
  EXPECT_NEAR(RackMinProtuberanceHeight(20, 0.4, 0.1, apr), 0.830320, 5e-7);
  EXPECT_EQ(apr, 10);
  apr = 0;
  EXPECT_RUNTIME_ERROR(RackProtuberanceRise(20, 0, 0.1, apr), 11);
  EXPECT_EQ(apr, 20);  // changed before the division fails
  apr = 0;
  EXPECT_RUNTIME_ERROR(RackMinProtuberanceHeight(20, 0.4, 0.1, apr), 11);
}

TEST(GearMathRack, WholeDepthAndChamferHeightAreInverse) {
  // Without chamfer: 2.5 + (π/2)/tan 20° = 2.5 + 4.315727 = 6.815727.
  const Value no = RackMaxWholeDepth(kFlagNo, 2, 20, 2.5, kHalfPitch, 4, 30);
  ASSERT_EQ(no.kind(), Kind::Double);
  EXPECT_NEAR(no.AsDouble(), 6.815727, 5e-7);
  // With a 30° chamfer flank from 4: the half space left at 4 is π/2 − 1.5·tan 20° = 1.024830,
  // closed over 1.024830 / tan 30° = 1.775077 more.
  const Value yes = RackMaxWholeDepth(kFlagYes, 2, 20, 2.5, kHalfPitch, 4, 30);
  ASSERT_EQ(yes.kind(), Kind::Double);
  EXPECT_NEAR(yes.AsDouble(), 5.775077, 5e-7);
  EXPECT_NEAR(RackLimitChamferHeight(2, 20, 2.5, kHalfPitch, 5.775077, 30), 4, 2e-6);
  for (double hc : {3.0, 4.0, 5.5}) {
    SCOPED_TRACE(hc);
    const double h = RackMaxWholeDepth(kFlagYes, 2.5, 17.5, 2.9, 3.6, hc, 27).AsDouble();
    EXPECT_REL(RackLimitChamferHeight(2.5, 17.5, 2.9, 3.6, h, 27), hc, kRel);
  }
  EXPECT_TRUE(RackMaxWholeDepth("", 2, 20, 2.5, kHalfPitch, 4, 30).IsEmpty());
  EXPECT_TRUE(RackMaxWholeDepth("ナシ", 2, 20, 2.5, kHalfPitch, 4, 30).IsEmpty());
}

TEST(GearMathRack, ZeroAnglesDivideByZero) {
  EXPECT_RUNTIME_ERROR(RackMaxWholeDepth(kFlagNo, 2, 0, 2.5, kHalfPitch, 4, 30), 11);
  EXPECT_RUNTIME_ERROR(RackMaxWholeDepth(kFlagYes, 2, 20, 2.5, kHalfPitch, 4, 0), 11);
  EXPECT_RUNTIME_ERROR(RackLimitChamferHeight(2, 0, 2.5, kHalfPitch, 5, 30), 11);
  EXPECT_RUNTIME_ERROR(RackLimitChamferHeight(2, 20, 2.5, kHalfPitch, 5, 0), 11);
  EXPECT_RUNTIME_ERROR(RackLimitChamferHeight(2, 20, 2.5, kHalfPitch, 5, 20), 11);  // γ = α
}

}  // namespace
}  // namespace krv::gear
