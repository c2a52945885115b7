#include "gear/GearGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gear/GearMath.h"
#include "runtime/Convert.h"
#include "tests/gear/GearReference.h"
#include "tests/support/BoundWorkbook.h"
#include "tests/support/Assertions.h"

// Expected values come from the textbook formulas of tests/gear/GearReference.h (true π), from
// published values of a worked example (4 decimals), or from geometric properties of the point
// lists. The class uses the workbook's PI (1e-15 relative from π): relative 1e-9 is ample.

namespace krv::gear {
namespace {

namespace ref = krv::test::gear_ref;

constexpr double kRel = 1e-9;
constexpr double kTable = 5e-5;  // published values are rounded to 4 decimals

struct GearCase {
  double z, mn, an, b, xn, dB;
  int16_t k;
  const char* why;
  ref::Gear Ref() const { return {z, mn, an, b, xn}; }
};
constexpr GearCase kGears[] = {
    {20, 2, 20, 0, 0.25, 3.5, 3, "spur, even"},
    {21, 2, 20, 0, 0.25, 3.5, 3, "spur, odd"},
    {30, 2, 20, 15, 0.2, 3.5, 4, "helical, even (the worked example)"},
    {31, 2, 20, 15, 0.2, 3.5, 4, "helical, odd"},
    {17, 3, 14.5, 25, -0.1, 5, 3, "helical, odd, negative shift, small angle"},
    {44, 1.5, 17.5, 33, 0.35, 2.5, 6, "helical, even, large helix"},
    {25.5, 2, 20, 10, 0.1, 3.5, 4, "a count that is not whole counts as odd"},
};

GearGeometry MakeGear(const GearCase& c, std::string_view kind, double value, double aux = 0) {
  GearGeometry g;
  g.SetTeeth(c.z);
  g.SetNormalModule(c.mn);
  g.SetNormalPressureAngle(c.an);
  g.SetHelixAngle(c.b);
  g.SetThicknessKind(std::string(kind));
  g.SetThicknessValue(value);
  g.SetMeasureAux(aux);
  return g;
}
GearGeometry MakeGear(const GearCase& c) { return MakeGear(c, kKindNormalShift, c.xn); }

const GearCase& Example() { return kGears[2]; }

// ---- Transverse and base quantities ----------------------------------------------------------

TEST(GearGeometry, TransverseAndBaseQuantities) {
  for (const auto& c : kGears) {
    SCOPED_TRACE(c.why);
    const GearGeometry g = MakeGear(c);
    const ref::Gear r = c.Ref();
    EXPECT_REL(g.NormalPressureAngleRad(), r.an(), kRel);
    EXPECT_REL(g.HelixAngleRad(), r.b(), kRel);
    EXPECT_REL(g.TransverseModule(), r.mt(), kRel);
    EXPECT_REL(g.TransversePressureAngle(), r.at(), kRel);
    EXPECT_REL(g.TransversePressureAngleDeg(), ref::Deg(r.at()), kRel);
    EXPECT_REL(g.PitchDiameter(), r.d(), kRel);
    EXPECT_REL(g.BaseDiameter(), r.db(), kRel);
    EXPECT_REL(g.BaseHelixAngle(), r.bb(), kRel);
    EXPECT_REL(g.BaseHelixAngleDeg(), ref::Deg(r.bb()), kRel);
    // A helix of lead L rises L over one turn of the pitch circle: tan β = π·d / L.
    EXPECT_REL(g.Lead(), c.b == 0 ? 0 : ref::kPi * r.d() / std::tan(r.b()), kRel);
  }
}

TEST(GearGeometry, SpurGearHasNoTransverseDifferenceAndNoLead) {
  const GearGeometry g = MakeGear(kGears[0]);
  EXPECT_EQ(g.TransverseModule(), 2);
  EXPECT_EQ(g.TransversePressureAngle(), g.NormalPressureAngleRad());
  EXPECT_EQ(g.BaseHelixAngle(), 0);
  EXPECT_EQ(g.Lead(), 0);
}

TEST(GearGeometry, NothingIsCached) {
  GearGeometry g = MakeGear(Example());
  EXPECT_NEAR(g.PitchDiameter(), 62.1166, kTable);
  g.SetTeeth(60);
  EXPECT_NEAR(g.PitchDiameter(), 2 * 62.1166, 2 * kTable);
  g.SetThicknessValue(0.3);
  EXPECT_EQ(g.NormalShift(), 0.3);
}

// ---- Measurements from the profile shift -----------------------------------------------------

TEST(GearGeometry, WorkedExampleMatchesPublishedValues) {
  // z = 30, mn = 2, αn = 20°, β = 15°, xn = 0.2.
  const GearGeometry g = MakeGear(Example());
  EXPECT_NEAR(g.PitchDiameter(), 62.1166, kTable);
  EXPECT_NEAR(g.BaseDiameter(), 58.1269, kTable);
  EXPECT_NEAR(g.OverBallDistance(3.5), 67.7794, kTable);
  EXPECT_NEAR(g.SpanMeasurement(4), 21.8662, kTable);
  EXPECT_NEAR(g.SpanTeeth(), 4.5009, kTable);
  EXPECT_NEAR(g.ArcThicknessAt(g.PitchDiameter()), 3.5539, kTable);
  EXPECT_NEAR(g.ShiftFromBaseSpaceAngle(g.BaseSpaceAngleDeg()), 0.2, 1e-12);
}

TEST(GearGeometry, MeasurementsMatchTextbookFormulas) {
  for (const auto& c : kGears) {
    SCOPED_TRACE(c.why);
    const GearGeometry g = MakeGear(c);
    const ref::Gear r = c.Ref();
    EXPECT_REL(g.NormalShift(), c.xn, kRel);
    EXPECT_REL(g.TransverseShift(), c.xn * std::cos(r.b()), kRel);
    EXPECT_REL(g.BaseSpaceAngle(), r.psi_b(), kRel);
    EXPECT_REL(g.BaseSpaceAngleDeg(), ref::Deg(r.psi_b()), kRel);
    EXPECT_REL(g.OverBallDistance(c.dB), r.over_ball(c.dB), kRel);
    EXPECT_REL(g.OverBallEven(c.dB), r.ball_centre_diameter(c.dB) + c.dB, kRel);
    EXPECT_REL(g.BallContactDiameter(c.dB), r.ball_contact_diameter(c.dB), kRel);
    EXPECT_REL(g.SpanMeasurement(c.k), r.span(c.k), kRel);
    EXPECT_REL(g.ArcThicknessAt(r.d()), r.st(), kRel);
    const double da = r.d() + 2 * c.mn;
    EXPECT_REL(g.ArcThicknessAt(da), r.arc_thickness(da), kRel);
    // On the base circle itself (the class's own db: the reference one may lie inside it by
    // a rounding step) the thickness is db·(st/d + inv αt).
    EXPECT_REL(g.ArcThicknessAt(g.BaseDiameter()), r.db() * (r.st() / r.d() + ref::Inv(r.at())),
               kRel);
  }
}

TEST(GearGeometry, OddCountsReduceTheOverBallDistanceOnly) {
  // z = 31: the balls sit in the two nearest spaces, cos(90°/31) off opposite.
  const GearCase c{31, 2, 20, 15, 0.2, 3.5, 4, "helical, odd"};
  const GearGeometry g = MakeGear(c);
  const double dM = c.Ref().ball_centre_diameter(3.5);
  EXPECT_REL(g.OverBallDistance(3.5), dM * std::cos(ref::kPi / 62) + 3.5, kRel);
  EXPECT_REL(g.OverBallEven(3.5), dM + 3.5, kRel);
  const GearGeometry even = MakeGear(Example());
  EXPECT_EQ(even.OverBallEven(3.5), even.OverBallDistance(3.5));
}

TEST(GearGeometry, SpanTeethFollowsTheContactCircle) {
  // The anvils touch the flanks on the circle rx = d/2 + xn·mn; the span there is
  // W = 2·√(rx² − rb²)/cos βb, and W = mn·cos αn·((k − 0.5)·π + z·inv αt) + 2·xn·mn·sin αn
  // solved for k. Spur check: cos αx = d·cos α/(d + 2·x·m), k = z/π·(tan αx − 2x·tan α/z −
  // inv α) + 0.5 (gear handbooks).
  for (const auto& c : kGears) {
    SCOPED_TRACE(c.why);
    const ref::Gear r = c.Ref();
    const double rb = r.db() / 2, rx = r.d() / 2 + c.xn * c.mn;
    const double W = 2 * std::sqrt(rx * rx - rb * rb) / std::cos(r.bb());
    const double k = ((W - 2 * c.xn * c.mn * std::sin(r.an())) / (c.mn * std::cos(r.an())) -
                      c.z * ref::Inv(r.at())) /
                         ref::kPi +
                     0.5;
    EXPECT_REL(MakeGear(c).SpanTeeth(), k, kRel);
    if (c.b == 0) {
      const double ax = std::acos(r.d() * std::cos(r.an()) / (r.d() + 2 * c.xn * c.mn));
      const double k_spur =
          c.z / ref::kPi * (std::tan(ax) - 2 * c.xn * std::tan(r.an()) / c.z - ref::Inv(r.an())) +
          0.5;
      EXPECT_REL(MakeGear(c).SpanTeeth(), k_spur, kRel);
    }
  }
}

TEST(GearGeometry, BallSectionSpaceAngle) {
  for (const auto& c : kGears) {
    SCOPED_TRACE(c.why);
    const ref::Gear r = c.Ref();
    // The ball of diameter v, seen along the base helix, narrows the space on the base circle
    // by v·tan βb·sin βb over the base radius.
    const double expected =
        ref::Deg(r.psi_b() - c.dB * std::tan(r.bb()) * std::sin(r.bb()) / (r.db() / 2));
    EXPECT_REL(MakeGear(c).BallSectionSpaceAngleDeg(c.dB), expected, kRel);
    if (c.b == 0) {
      EXPECT_REL(MakeGear(c).BallSectionSpaceAngleDeg(c.dB), ref::Deg(r.psi_b()), kRel);
    }
  }
}

// ---- Every thickness kind in and back out ----------------------------------------------------

TEST(GearGeometry, EveryKindGivesTheShiftAndTheMeasurementsBack) {
  for (const auto& c : kGears) {
    const ref::Gear r = c.Ref();
    struct Entry {
      std::string_view kind;
      double value, aux;
    };
    const Entry entries[] = {
        {kKindNormalShift, c.xn, 0},
        {kKindTransverseShift, c.xn * std::cos(r.b()), 0},
        {kKindOverBall, r.over_ball(c.dB), c.dB},
        {kKindSpan, r.span(c.k), static_cast<double>(c.k)},
        {kKindArcThickness, r.st(), 0},
        {kKindBaseSpaceAngle, ref::Deg(r.psi_b()), 0},
    };
    for (const auto& e : entries) {
      SCOPED_TRACE(std::string(c.why) + ", kind " + std::string(e.kind));
      const GearGeometry g = MakeGear(c, e.kind, e.value, e.aux);
      EXPECT_NEAR(g.NormalShift(), c.xn, 1e-9);
      EXPECT_REL(g.OverBallDistance(c.dB), r.over_ball(c.dB), kRel);
      EXPECT_REL(g.SpanMeasurement(c.k), r.span(c.k), kRel);
      EXPECT_REL(g.ArcThicknessAt(r.d()), r.st(), kRel);
      EXPECT_REL(g.BaseSpaceAngleDeg(), ref::Deg(r.psi_b()), kRel);
    }
  }
}

TEST(GearGeometry, ShiftFromBaseSpaceAngleInvertsTheSpaceAngle) {
  for (const auto& c : kGears) {
    SCOPED_TRACE(c.why);
    const GearGeometry g = MakeGear(c);
    EXPECT_NEAR(g.ShiftFromBaseSpaceAngle(ref::Deg(c.Ref().psi_b())), c.xn, 1e-9);
    // A wider space is a smaller shift: dψ/dxn = −4·tan αn / z.
    const double dpsi_deg = 0.01;
    EXPECT_NEAR(g.ShiftFromBaseSpaceAngle(ref::Deg(c.Ref().psi_b()) + dpsi_deg),
                c.xn - ref::Rad(dpsi_deg) * c.z / (4 * std::tan(ref::Rad(c.an))), 1e-9);
  }
}

// The message boxes of the class go through the frame to a bound host: the frame in-process,
// bound to the stand-in's template workbook, boxes answered from a queue and recorded.
using GearGeometryBound = test::BoundWorkbook;

TEST_F(GearGeometryBound, WithoutPressureAngleTheSpaceAngleIsTheValueInDegrees) {
  // αt = 0 has no involute: ψb is s read as degrees, for any kind, and no message appears.
  for (std::string_view kind : {kKindNormalShift, kKindOverBall, std::string_view("?")}) {
    msgbox->boxes.clear();
    GearCase c = kGears[0];
    c.an = 0;
    const GearGeometry g = MakeGear(c, kind, 12);
    EXPECT_REL(g.BaseSpaceAngle(), ref::Rad(12), kRel);
    EXPECT_REL(g.BaseSpaceAngleDeg(), 12, kRel);
    EXPECT_TRUE(msgbox->boxes.empty());
  }
}

// An unrecognised kind shows its message once (answered OK) and stops with an announced 9999.
void ExpectKindStop(test::AnsweringBoxes& boxes, const std::function<void()>& call,
                    const char* what) {
  SCOPED_TRACE(what);
  boxes.boxes.clear();
  boxes.answers = {host::vbOK};
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 9999);
    EXPECT_TRUE(e.announced());
  }
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].prompt, "歯厚入力選択が正しく有りません。\r\n処理を中止します。");
  EXPECT_EQ(boxes.boxes[0].style, 0);
  EXPECT_FALSE(boxes.boxes[0].title.has_value());
}

TEST_F(GearGeometryBound, UnknownKindShowsItsMessageOnceAndStops) {
  // Exact comparison: case, width and whitespace count.
  for (const char* kind : {"", "obd", "ＯＢＤ", "OBD ", "ﾋﾟｯﾁ円上円弧歯厚 "}) {
    SCOPED_TRACE(std::string("kind '") + kind + "'");
    const GearGeometry g = MakeGear(Example(), kind, 0.2, 3.5);
    ExpectKindStop(*msgbox, [&] { (void)g.NormalShift(); }, "NormalShift");
    ExpectKindStop(*msgbox, [&] { (void)g.TransverseShift(); }, "TransverseShift");
    ExpectKindStop(*msgbox, [&] { (void)g.BaseSpaceAngleDeg(); }, "BaseSpaceAngleDeg");
    ExpectKindStop(*msgbox, [&] { (void)g.OverBallDistance(3.5); }, "OverBallDistance");
    ExpectKindStop(*msgbox, [&] { (void)g.BallContactDiameter(3.5); }, "BallContactDiameter");
    ExpectKindStop(*msgbox, [&] { (void)g.SpanMeasurement(4); }, "SpanMeasurement");
    ExpectKindStop(*msgbox, [&] { (void)g.SpanTeeth(); }, "SpanTeeth");
    ExpectKindStop(*msgbox, [&] { (void)g.ArcThicknessAt(62); }, "ArcThicknessAt");
    ExpectKindStop(*msgbox, [&] { (void)g.BallSectionSpaceAngleDeg(3.5); }, "BallSectionSpaceAngleDeg");
    ExpectKindStop(*msgbox, [&] { (void)g.BallPoints(3.5); }, "BallPoints");
    ExpectKindStop(*msgbox, [&] { (void)g.TipPathPoints(45, 94, 79); }, "TipPathPoints");
  }
}

TEST_F(GearGeometryBound, QuantitiesWithoutTheShiftIgnoreTheKind) {
  const GearGeometry g = MakeGear(Example(), "?", 0);
  EXPECT_NEAR(g.BaseDiameter(), 58.1269, kTable);
  EXPECT_GT(g.Lead(), 0);
  (void)g.CirclePoints(60);
  (void)g.PitchLines(60);
  (void)g.InvolutePoints(64, 3);
  EXPECT_TRUE(msgbox->boxes.empty());
}

// ---- Matching tool, flank distances, involute ------------------------------------------------

TEST(GearGeometry, ToolOfAnotherPressureAngleMeshesWithTheGear) {
  for (const auto& c : kGears) {
    for (double a0_deg : {14.5, 20.0, 25.0, 30.0}) {
      SCOPED_TRACE(std::string(c.why) + ", tool angle " + std::to_string(a0_deg));
      const GearGeometry g = MakeGear(c);
      const ref::Gear r = c.Ref();
      const double m1 = g.ToolModule(a0_deg);
      const double b1 = ref::Rad(g.ToolHelixAngle(a0_deg));
      const double a0 = ref::Rad(a0_deg);
      // Same base helix: sin βb = sin β1·cos α0.
      EXPECT_REL(std::sin(b1) * std::cos(a0), std::sin(r.bb()), kRel);
      // Same transverse base pitch: π·m1·cos αt1 / cos β1 = π·db / z.
      const double at1 = std::atan(std::tan(a0) / std::cos(b1));
      EXPECT_REL(ref::kPi * m1 * std::cos(at1) / std::cos(b1), ref::kPi * r.db() / c.z, kRel);
      if (c.b == 0) {
        EXPECT_REL(m1, c.mn * std::cos(r.an()) / std::cos(a0), kRel);
        EXPECT_EQ(g.ToolHelixAngle(a0_deg), 0);
      }
    }
  }
}

TEST(GearGeometry, FlankDistanceConversions) {
  for (const auto& c : kGears) {
    SCOPED_TRACE(c.why);
    const GearGeometry g = MakeGear(c);
    const ref::Gear r = c.Ref();
    EXPECT_REL(g.DivideByCosBaseHelix(0.05), 0.05 / std::cos(r.bb()), kRel);
    EXPECT_REL(g.MultiplyByCosBaseHelix(0.05), 0.05 * std::cos(r.bb()), kRel);
    // A radial shift Δxn·mn moves the flank by Δxn·mn·sin αt along the transverse line of
    // action.
    EXPECT_REL(g.DistanceFromShift(0.1), 0.1 * c.mn * std::sin(r.at()), kRel);
    EXPECT_REL(g.ShiftFromDistance(0.1 * c.mn * std::sin(r.at())), 0.1, kRel);
    EXPECT_REL(g.ShiftFromDistance(g.DistanceFromShift(-0.37)), -0.37, kRel);
  }
}

TEST(GearGeometry, Involute) {
  const GearGeometry g;
  EXPECT_NEAR(g.Involute(ref::Rad(20)), 0.014904384, 5e-10);  // involute tables: 20°
  EXPECT_NEAR(g.Involute(ref::Rad(14.5)), 0.005545, 5e-7);    // 14.5°
  EXPECT_EQ(g.Involute(0), 0);
}

TEST(GearGeometry, InverseInvoluteMeetsItsTolerance) {
  const GearGeometry g;
  for (double a_deg : {5.0, 14.5, 20.0, 30.0, 45.0, 60.0, 80.0}) {
    SCOPED_TRACE(a_deg);
    const double v = ref::Inv(ref::Rad(a_deg));
    const double a = g.InverseInvolute(v);
    EXPECT_LE(std::abs(ref::Inv(a) - v), 1e-11);
    // |Δa| ≤ 1e-11 / tan²a, at most 1.3e-9 at 5°.
    EXPECT_NEAR(a, ref::Rad(a_deg), 2e-9);
  }
  EXPECT_NEAR(g.InverseInvolute(0.0149044), 0.349066, 1e-6);  // 20°
  // The tolerance is on the involute, so 0 gives about 0.000271 (inv a ≈ a³/3 ≤ 1e-11).
  const double a0 = g.InverseInvolute(0);
  EXPECT_GT(a0, 0.00026);
  EXPECT_LT(a0, 0.00028);
  EXPECT_LE(ref::Inv(a0), 1e-11);
  // Negative involutes converge to negative angles.
  const double an = g.InverseInvolute(-0.001);
  EXPECT_LT(an, 0);
  EXPECT_LE(std::abs(ref::Inv(an) + 0.001), 1e-11);
}

// ---- Errors ----------------------------------------------------------------------------------

TEST(GearGeometry, ErrorsByNumber) {
  const GearCase& c = Example();
  const double db = c.Ref().db();
  GearCase zero_teeth = c;
  zero_teeth.z = 0;
  GearCase no_angle = c;
  no_angle.an = 0;
  GearCase no_module = c;
  no_module.mn = 0;
  // z = 0: the angular pitch PI/z.
  EXPECT_RUNTIME_ERROR(MakeGear(zero_teeth).BaseSpaceAngle(), 11);
  EXPECT_RUNTIME_ERROR(MakeGear(zero_teeth).PitchLines(60), 11);
  // αn = 0: the shift from a space angle divides by tan αn.
  EXPECT_RUNTIME_ERROR(MakeGear(no_angle, kKindBaseSpaceAngle, 3).NormalShift(), 11);
  EXPECT_RUNTIME_ERROR(MakeGear(no_angle).ShiftFromDistance(0.1), 11);
  // mn = 0: the arc thickness divides by mt.
  EXPECT_RUNTIME_ERROR(MakeGear(no_module, kKindArcThickness, 3).NormalShift(), 11);
  // Inside the base circle there is no involute.
  EXPECT_RUNTIME_ERROR(MakeGear(c).ArcThicknessAt(db - 0.01), 5);
  EXPECT_RUNTIME_ERROR(MakeGear(c).ArcThicknessAt(0), 11);
  EXPECT_RUNTIME_ERROR(MakeGear(c).InvolutePoints(db - 0.01, 3), 5);
  // An over-ball value whose ball centres lie inside the base circle.
  EXPECT_RUNTIME_ERROR(MakeGear(c, kKindOverBall, db * 0.9 + 3.5, 3.5).NormalShift(), 5);
  // Involutes near a right angle cannot meet the tolerance.
  EXPECT_RUNTIME_ERROR(MakeGear(c).InverseInvolute(1e6), 5);
  // More than 50000 roll steps per flank (a final roll angle beyond 174.5 rad).
  EXPECT_RUNTIME_ERROR(MakeGear(c).InvolutePoints(db * 200, 3), 9);
}

// ---- Point lists ------------------------------------------------------------------------------

double X(const krv::Array& a, int32_t r, int32_t c) { return krv::ToDouble(a(r, c)); }

TEST(GearGeometryPoints, InvoluteFlanksLieOnTheInvoluteOfTheBaseCircle) {
  const GearGeometry g = MakeGear(Example());
  const ref::Gear r = Example().Ref();
  const double rb = r.db() / 2;
  const double D = r.d() + 2 * Example().mn;  // tip circle
  const double w_deg = ref::Deg(r.psi_b());
  const double h = ref::Rad(w_deg) / 2;
  const double step = ref::Rad(0.2);
  const krv::Array p = g.InvolutePoints(D, w_deg);

  ASSERT_EQ(p.Rank(), 2);
  EXPECT_EQ(p.LBound(1), 1);
  EXPECT_EQ(p.LBound(2), 1);
  EXPECT_EQ(p.UBound(2), 2);
  ASSERT_EQ(p.UBound(1) % 2, 1);
  const int32_t n = (p.UBound(1) - 1) / 2;
  ASSERT_GT(n, 10);
  EXPECT_TRUE(p(n + 1, 1).IsEmpty());
  EXPECT_TRUE(p(n + 1, 2).IsEmpty());

  for (int32_t j = 1; j <= n; ++j) {
    const double t = (j - 1) * step;  // roll angle of the point
    const double x = X(p, j, 1), y = X(p, j, 2);
    // The involute point of roll angle t: radius rb·√(1 + t²), polar angle from the y axis
    // h + t − atan t (h + inv of its pressure angle).
    EXPECT_NEAR(std::hypot(x, y), rb * std::sqrt(1 + t * t), 1e-9);
    EXPECT_NEAR(std::atan2(x, y), h + t - std::atan(t), 1e-9);
    // The left flank mirrors the right one about the y axis.
    EXPECT_EQ(X(p, n + 1 + j, 1), -x);
    EXPECT_EQ(X(p, n + 1 + j, 2), y);
  }
  // The flank starts on the base circle w/2 right of the y axis and ends at D: its last point
  // is within D, the next roll step would leave it.
  EXPECT_NEAR(X(p, 1, 1), rb * std::sin(h), 1e-12);
  EXPECT_NEAR(X(p, 1, 2), rb * std::cos(h), 1e-12);
  const double t_last = (n - 1) * step;
  EXPECT_LE(rb * std::sqrt(1 + t_last * t_last), D / 2 + 1e-9);
  EXPECT_GT(rb * std::sqrt(1 + (t_last + step) * (t_last + step)), D / 2 - 1e-9);
}

TEST(GearGeometryPoints, InvoluteFromTheBaseCircleOnlyIsOnePointEach) {
  const GearGeometry g = MakeGear(Example());
  const double db = g.BaseDiameter();
  const krv::Array p = g.InvolutePoints(db, 4);
  ASSERT_EQ(p.UBound(1), 3);
  const double h = ref::Rad(2);
  EXPECT_NEAR(X(p, 1, 1), db / 2 * std::sin(h), 1e-12);
  EXPECT_NEAR(X(p, 1, 2), db / 2 * std::cos(h), 1e-12);
  EXPECT_TRUE(p(2, 1).IsEmpty());
  EXPECT_EQ(X(p, 3, 1), -X(p, 1, 1));
}

TEST(GearGeometryPoints, CircleRunsFromZeroTo270DegreesInDegreeSteps) {
  const GearGeometry g = MakeGear(Example());
  const krv::Array p = g.CirclePoints(60);
  EXPECT_EQ(p.LBound(1), 0);
  EXPECT_EQ(p.UBound(1), 270);
  EXPECT_EQ(p.LBound(2), 0);
  EXPECT_EQ(p.UBound(2), 1);
  for (int32_t i = 0; i <= 270; ++i) {
    EXPECT_NEAR(std::hypot(X(p, i, 0), X(p, i, 1)), 30, 1e-12);
    EXPECT_NEAR(X(p, i, 0), 30 * std::cos(ref::Rad(i)), 1e-12);
    EXPECT_NEAR(X(p, i, 1), 30 * std::sin(ref::Rad(i)), 1e-12);
  }
  EXPECT_NEAR(X(p, 270, 0), 0, 1e-12);
  EXPECT_NEAR(X(p, 270, 1), -30, 1e-12);
}

TEST(GearGeometryPoints, PitchLinesAtHalfAnAngularPitch) {
  const GearGeometry g = MakeGear(Example());  // z = 30: half a pitch is 6°
  const krv::Array p = g.PitchLines(60);
  EXPECT_EQ(p.LBound(1), 0);
  EXPECT_EQ(p.UBound(1), 4);
  EXPECT_EQ(p.UBound(2), 1);
  EXPECT_EQ(X(p, 0, 0), 0);
  EXPECT_EQ(X(p, 0, 1), 0);
  EXPECT_NEAR(X(p, 1, 0), 3.1359, kTable);   // 30·sin 6°
  EXPECT_NEAR(X(p, 1, 1), 29.8357, kTable);  // 30·cos 6°
  EXPECT_TRUE(p(2, 0).IsEmpty());
  EXPECT_TRUE(p(2, 1).IsEmpty());
  EXPECT_EQ(X(p, 3, 0), 0);
  EXPECT_EQ(X(p, 3, 1), 0);
  EXPECT_EQ(X(p, 4, 0), -X(p, 1, 0));
  EXPECT_EQ(X(p, 4, 1), X(p, 1, 1));
}

TEST(GearGeometryPoints, BallsSitAtTheBallCentreRadius) {
  for (const auto& c : kGears) {
    SCOPED_TRACE(c.why);
    const GearGeometry g = MakeGear(c);
    const ref::Gear r = c.Ref();
    // Centre at the full ball-centre radius, also for odd z (not the reduced over-ball value).
    const double yc = r.ball_centre_diameter(c.dB) / 2;
    const krv::Array normal = g.BallPoints(c.dB);
    const krv::Array transverse = g.BallPointsTransverse(c.dB);
    for (const auto* p : {&normal, &transverse}) {
      EXPECT_EQ(p->LBound(1), 0);
      EXPECT_EQ(p->UBound(1), 120);
      EXPECT_EQ(p->UBound(2), 1);
    }
    const double rt = c.dB / 2 * std::cos(r.bb());  // the ball's transverse section
    for (int32_t i = 0; i <= 120; ++i) {
      EXPECT_NEAR(std::hypot(X(normal, i, 0), X(normal, i, 1) - yc), c.dB / 2, 1e-9);
      EXPECT_NEAR(std::hypot(X(transverse, i, 0), X(transverse, i, 1) - yc), rt, 1e-9);
      EXPECT_NEAR(std::atan2(X(normal, i, 1) - yc, X(normal, i, 0)),
                  std::remainder(ref::Rad(3.0 * i), 2 * ref::kPi), 1e-9);
    }
    EXPECT_NEAR(X(normal, 120, 0), X(normal, 0, 0), 1e-12);
    EXPECT_NEAR(X(normal, 120, 1), X(normal, 0, 1), 1e-12);
  }
}

TEST(GearGeometryPoints, TipPathFollowsTheMatingTip) {
  // Gear z = 30 against z2 = 45, same module and angles, centre distance 0.4 above standard.
  const GearGeometry g = MakeGear(Example());
  const ref::Gear r = Example().Ref();
  const double z2 = 45;
  const ref::Gear mate{z2, 2, 20, 15, 0};
  const double a = (r.d() + mate.d()) / 2 + 0.4;
  const double da2 = mate.d() + 2 * 2;
  const double ra2 = da2 / 2;
  const krv::Array p = g.TipPathPoints(z2, da2, a);

  // Working pressure angle: the line of action is tangent to both base circles,
  // cos αw = (rb1 + rb2)/a; the tip's pressure angle cos αa2 = rb2/ra2.
  const double aw = std::acos((r.db() + mate.db()) / 2 / a);
  const double aa2 = std::acos(mate.db() / 2 / ra2);
  const double ratio = z2 / 30;
  const double delta = ref::Inv(aa2) - ref::Inv(aw);
  const double step = ref::Rad(0.1);

  EXPECT_EQ(p.LBound(1), 0);
  EXPECT_EQ(p.LBound(2), 0);
  EXPECT_EQ(p.UBound(2), 2);
  const int32_t n = p.UBound(1) + 1;
  EXPECT_NEAR(n, 2 * aw / step + 1, 1.0);
  for (int32_t i = 0; i < n; ++i) {
    const double theta = -aw + i * step;  // the mating gear's angle
    const double phi = ref::Rad(X(p, i, 2));
    EXPECT_NEAR(phi, ratio * (theta + delta), 1e-9);
    // Turned back by the gear's rotation, the point is the mating tip corner at θ:
    // (ra2·sin θ, a − ra2·cos θ), on the tip circle about (0, a).
    const double x = X(p, i, 0), y = X(p, i, 1);
    const double fx = x * std::cos(phi) + y * std::sin(phi);
    const double fy = -x * std::sin(phi) + y * std::cos(phi);
    EXPECT_NEAR(std::hypot(fx, fy - a), ra2, 1e-9);
    EXPECT_NEAR(fx, ra2 * std::sin(theta), 1e-9);
    // Its distance from this gear's axis does not depend on the rotation.
    EXPECT_NEAR(std::hypot(x, y), std::sqrt(a * a + ra2 * ra2 - 2 * a * ra2 * std::cos(theta)),
                1e-9);
  }
  EXPECT_NEAR(X(p, 0, 2), ref::Deg(ratio * (delta - aw)), 1e-9);
}

TEST(GearGeometryPoints, TipPathErrorsByNumber) {
  const GearGeometry g = MakeGear(Example());
  const ref::Gear mate{45, 2, 20, 15, 0};
  const double rb_sum = (g.BaseDiameter() + mate.db()) / 2;
  const double da2 = mate.d() + 4;
  EXPECT_RUNTIME_ERROR(g.TipPathPoints(45, da2, rb_sum * 0.99), 5);    // base circles overlap
  EXPECT_RUNTIME_ERROR(g.TipPathPoints(45, mate.db() * 0.99, 80), 5);  // tip inside base circle
  EXPECT_RUNTIME_ERROR(g.TipPathPoints(45, da2, 0), 11);
  EXPECT_RUNTIME_ERROR(g.TipPathPoints(45, 0, 80), 11);
  // αw above 50°: more than 1001 rows of 0.1°.
  EXPECT_RUNTIME_ERROR(g.TipPathPoints(45, da2, rb_sum / std::cos(ref::Rad(51))), 9);
  EXPECT_NO_THROW(g.TipPathPoints(45, da2, rb_sum / std::cos(ref::Rad(49))));
}

}  // namespace
}  // namespace krv::gear
