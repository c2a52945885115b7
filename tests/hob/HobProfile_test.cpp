// HobProfile without a host: rack dimensions, the gear-side diameters, the chamfer solvers that
// need no registry, the point lists and the generating envelope checked by brute force.
#include "hob/HobProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "runtime/Value.h"
#include "tests/hob/Envelope.h"
#include "tests/hob/ExampleRack.h"
#include "tests/support/Assertions.h"

namespace krv::hob {
namespace {

/// The example rack scaled to module m, without chamfer: a straight rack.
HobProfile StraightRack(double m = 2) {
  HobProfile p = ExampleRack();
  const double k = m / 2;
  p.SetModule(m);
  p.SetToolAddendum(2.5 * k);
  p.SetToolThickness(kWorkbookPI * k);
  p.SetWholeDepth(4.5 * k);
  p.SetTipRadius(0.5 * k);
  p.SetTipChamfer("なし");
  return p;
}

const double kTanAlpha = std::tan(20 * M_PI / 180);

TEST(HobProfile, NewInstanceHoldsZerosAndEmptyTexts) {
  const HobProfile p;
  for (double v : {p.Module(), p.PressureAngle(), p.ToolAddendum(), p.ToolThickness(),
                   p.WholeDepth(), p.TipRadius(), p.ChamferHeight(), p.ChamferAngle(),
                   p.ProtuberanceAmount(), p.ProtuberanceAngle(), p.ProtuberanceHeight()})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(p.TipChamfer(), "");
  EXPECT_EQ(p.Protuberance(), "");
  EXPECT_EQ(HobProfile::kRegistryNumber, 11);
}

struct DimensionCase {
  const char* name;
  double (HobProfile::*member)() const;
  double expected;
  const char* why;
};
const DimensionCase kExampleDimensions[] = {
    {"PressureAngleRad", &HobProfile::PressureAngleRad, 20 * M_PI / 180, "20°"},
    {"ChamferAngleRad", &HobProfile::ChamferAngleRad, 35 * M_PI / 180, "35°"},
    {"HalfPitch", &HobProfile::HalfPitch, M_PI, "PI·2/2"},
    {"DatumAddendum", &HobProfile::DatumAddendum, 2.5, "s = PI: the datum line is at ha"},
    {"TipWidth", &HobProfile::TipWidth, M_PI - 5 * kTanAlpha, "s − 2·ha·tan α = 1.32174"},
    {"TipFlatWidth", &HobProfile::TipFlatWidth,
     M_PI - 5 * kTanAlpha - 2 * 0.5 * std::tan(35 * M_PI / 180), "tip radii take r·tan 35° each"},
    {"MaxTipRadius", &HobProfile::MaxTipRadius,
     (M_PI - 5 * kTanAlpha) / 2 / std::tan(35 * M_PI / 180), "0.94382"},
    {"RootHalfWidth", &HobProfile::RootHalfWidth,
     M_PI - 1.4 * kTanAlpha - M_PI / 2 - 0.6 * std::tan(35 * M_PI / 180), "0.64111"},
    {"TipRadiusHeight", &HobProfile::TipRadiusHeight, 0.5 - 0.5 * std::sin(20 * M_PI / 180),
     "0.32899"},
    {"ProtuberanceRise", &HobProfile::ProtuberanceRise, 0, "no protuberance"},
};

TEST(HobProfile, ExampleRackDimensions) {
  const HobProfile p = ExampleRack();
  for (const DimensionCase& c : kExampleDimensions) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.why);
    EXPECT_NEAR((p.*c.member)(), c.expected, 1e-12);  // the workbook's PI differs by 3e-15
  }
  // The published five-digit values.
  EXPECT_NEAR(p.TipWidth(), 1.32174, 5e-6);
  EXPECT_NEAR(p.TipFlatWidth(), 0.62153, 5e-6);
  EXPECT_NEAR(p.MaxTipRadius(), 0.94382, 5e-6);
  EXPECT_NEAR(p.RootHalfWidth(), 0.64111, 5e-6);
  EXPECT_NEAR(p.TipRadiusHeight(), 0.32899, 5e-6);
}

TEST(HobProfile, ProtuberanceChangesTipWidthAndRise) {
  HobProfile p = ExampleRack();
  p.SetProtuberance("あり");
  p.SetProtuberanceAmount(0.1);
  p.SetProtuberanceAngle(10);
  // αp = 20° − 10° = 10°: pr·cos αp / sin(α − αp) = 0.1·cos 10° / sin 10°.
  EXPECT_NEAR(p.ProtuberanceRise(), 0.1 / std::tan(10 * M_PI / 180), 1e-12);
  EXPECT_NEAR(p.TipWidth(), M_PI - 5 * kTanAlpha + 0.2 / std::cos(20 * M_PI / 180), 1e-12);
  // Any other text: no tip width, so no tip radius fits.
  for (const char* text : {"有り", "あり ", "yes"}) {
    SCOPED_TRACE(text);
    p.SetProtuberance(text);
    EXPECT_EQ(p.TipWidth(), 0);
    EXPECT_EQ(p.MaxTipRadius(), 0);
    EXPECT_EQ(p.ProtuberanceRise(), 0);
  }
  p.SetProtuberance("");
  EXPECT_NEAR(p.TipWidth(), M_PI - 5 * kTanAlpha, 1e-12);
  // A protuberance angle of 0 leaves the transition flank parallel: no rise exists.
  p.SetProtuberance("あり");
  p.SetProtuberanceAngle(0);
  EXPECT_RUNTIME_ERROR(p.ProtuberanceRise(), 11);
}

TEST(HobProfile, RootAndFormDiameters) {
  const HobProfile p = ExampleRack();
  // DatumAddendum 2.5: df = 2·z − 5 on spur gears without shift.
  for (double z : {10.0, 17.0, 30.0, 101.0}) EXPECT_NEAR(p.RootDiameter(z, 0, 0), 2 * z - 5, 1e-12);
  // Helical, shifted: df = z·m/cos β − 2·2.5 + 2·m·x.
  EXPECT_NEAR(p.RootDiameter(30, 15, 0.3), 60 / std::cos(15 * M_PI / 180) - 5 + 1.2, 1e-12);

  // The straight flank starts at ρ = 27.5 + 0.32899 from the centre when the rack passes the
  // pitch point; the line of action meets it |ρ − 30|/tan 20° from the centre line.
  const double rho = 27.5 + 0.5 - 0.5 * std::sin(20 * M_PI / 180);
  const double along = (30 - rho) / kTanAlpha;
  EXPECT_NEAR(p.FormDiameter(30, 0, 0), 2 * std::hypot(rho, along), 1e-11);
  EXPECT_NEAR(p.FormDiameter(30, 0, 0), 56.92211, 5e-6);
  // ρ = d/2 gives d: x chosen so that df/2 + 0.32899 = 30.
  const double x = (30 - rho) / 2;
  EXPECT_NEAR(p.FormDiameter(30, 0, x), 60, 1e-11);
}

TEST(HobProfile, UndercutFromEighteenTeethDown) {
  const HobProfile p = ExampleRack();
  // t = (z − 2.5 + 0.32899) − z·cos²20°: negative up to z = 18.
  for (double z : {12.0, 17.0, 18.0}) EXPECT_EQ(p.Undercut(z, 0, 0), "あり") << z;
  for (double z : {19.0, 20.0, 30.0}) EXPECT_EQ(p.Undercut(z, 0, 0), "なし") << z;
  // A profile shift lifts the rack out of the undercut.
  EXPECT_EQ(p.Undercut(17, 0, 0.3), "なし");
  // Either side of t = 0: the tip radius whose lowest straight point lies on the interference
  // height z·cos²α, r·(1 − sin α) = z·cos²α − (z − 2.5), nudged by one part in 1e9.
  const double z = 18, c = std::cos(20 * M_PI / 180), s = std::sin(20 * M_PI / 180);
  const double r0 = (z * c * c - (z - 2.5)) / (1 - s);
  HobProfile q = p;
  q.SetTipRadius(r0 * (1 + 1e-9));
  EXPECT_EQ(q.Undercut(z, 0, 0), "なし");
  q.SetTipRadius(r0 * (1 - 1e-9));
  EXPECT_EQ(q.Undercut(z, 0, 0), "あり");
}

TEST(HobProfile, ErrorsByNumber) {
  HobProfile p = ExampleRack();
  EXPECT_RUNTIME_ERROR(p.ChamferThicknessAt(0, 0, 0, 64), 11);
  EXPECT_RUNTIME_ERROR(p.ChamferThicknessAt(30, 0, 0, 10), 5);  // inside the base circle
  EXPECT_RUNTIME_ERROR(p.ProfilePoints(0), 11);
  EXPECT_RUNTIME_ERROR(p.ProfilePoints(-5), 5);  // a negative step leaves no tip arc
  EXPECT_RUNTIME_ERROR(p.RackPositions(5, 0, 0, 0, 1, 20), 11);
  EXPECT_RUNTIME_ERROR(p.RackPositions(5, 30, 0, 0, 1, 0), 11);
  p.SetPressureAngle(0);
  EXPECT_RUNTIME_ERROR(p.DatumAddendum(), 11);
}

// ---- Chamfer solvers ------------------------------------------------------------------------

TEST(HobProfileChamfer, WorkedExample) {
  const HobProfile p = ExampleRack();
  // D1: the chamfer flank through the chamfer-height point rc = 27.5 + 3.9 on the line of
  // action of 35°; D2: the tool root line 55 + 2·4.5.
  const double rc = 27.5 + 3.9;
  const double D1 = 2 * std::hypot((rc - 30) / std::tan(35 * M_PI / 180), rc);
  EXPECT_NEAR(D1, 62.92718, 5e-6);
  const double Ds = p.ChamferStartDiameter(30, 0, 0);
  EXPECT_GT(Ds, D1);
  EXPECT_LT(Ds, 64);
  EXPECT_NEAR(Ds, 63.03953, 5e-6);

  // The involute tooth's arc thickness at D: D·(π/(2z) + inv α − inv αD) (x = 0).
  auto involute_thickness = [](double D) {
    const double a = 20 * M_PI / 180;
    const double aD = std::acos(60 * std::cos(a) / D);
    return D * (M_PI / 60 + test::Inv(a) - test::Inv(aD));
  };
  EXPECT_NEAR(involute_thickness(64), 1.47480, 5e-6);
  EXPECT_NEAR(p.ChamferThicknessAt(30, 0, 0, 64), 1.18459, 5e-6);
  // Where the chamfer starts the two teeth agree; above it the chamfered one is thinner.
  EXPECT_NEAR(p.ChamferThicknessAt(30, 0, 0, Ds), involute_thickness(Ds), 1e-8);
  EXPECT_NEAR(p.ChamferThicknessAt(30, 0, 0, Ds), 1.94715, 5e-6);
  for (double D : {63.2, 63.5, 63.9}) EXPECT_LT(p.ChamferThicknessAt(30, 0, 0, D), involute_thickness(D));
}

TEST(HobProfileChamfer, FlankPointAtTheChamferHeightPointIsOnTheToolFlank) {
  // At the diameter D1 the chamfer flank's point is the tool's chamfer-height corner itself,
  // touched at the rack travel that puts that corner on the line of action: x = −(that point
  // turned back), i.e. the corner's rack x less the travel, turned. On the main flank at the
  // pitch diameter (A = dbf·tan a / 2 cancels) the contact is the pitch point: x = −d/2·sin θ
  // with θ = (W/2 − (hc − (d − df)/2)·tan a)/(d/2).
  const HobProfile p = ExampleRack();
  const double a = 20 * M_PI / 180, d = 60, df = 55;
  const double W = M_PI + 2 * (3.9 - 2.5) * std::tan(a);
  const double E = (W - 2 * (3.9 - 2.5) * std::tan(a)) / 2;  // = PI/2: half the datum thickness
  const double theta = E / 30;
  EXPECT_NEAR(p.FlankPointAt(d, a, d * std::cos(a), d, df, W), -30 * std::sin(theta), 1e-12);
}

TEST(HobProfileChamfer, ChamferAngleEqualToPressureAngleStopsAfterOneStep) {
  HobProfile p = ExampleRack();
  p.SetChamferAngle(20);
  const double rc = 27.5 + 3.9;
  const double D1 = 2 * std::hypot((rc - 30) / kTanAlpha, rc);
  EXPECT_NEAR(p.ChamferStartDiameter(30, 0, 0), (D1 + 64) / 2, 1e-12);
}

TEST(HobProfileChamfer, FlanksThatDoNotCrossGiveNoSolution) {
  HobProfile p = ExampleRack();
  // A chamfer flank steeper than the main flank stays inside the involute tooth.
  p.SetChamferAngle(10);
  EXPECT_EQ(p.ChamferStartDiameter(30, 0, 0), kNoSolution);
}

// ---- Point lists ----------------------------------------------------------------------------

struct RowCase {
  int32_t row;
  double x, y;
};
const RowCase kExampleRows[] = {
    {0, 3.78271, 2},        {1, 2.50048, 2},         {2, 2.08035, 1.4},
    {3, 0.78061, -2.17101}, {4, 0.78061, -2.17101},  {5, 0.78061, -2.17101},
    {6, 0.76392, -2.21131}, {19, 0.31077, -2.5},     {20, -0.31077, -2.5},
    {39, -3.78271, 2},
};

TEST(HobProfilePoints, ExampleOutline) {
  HobProfile p = ExampleRack();
  const krv::Array a = p.ProfilePoints(5);
  // n = RoundUp(70/5) − 1 = 13 arc points: rows 0 to 39.
  ASSERT_EQ(a.LBound(1), 0);
  ASSERT_EQ(a.UBound(1), 39);
  ASSERT_EQ(a.LBound(2), 0);
  ASSERT_EQ(a.UBound(2), 1);
  for (const RowCase& c : kExampleRows) {
    SCOPED_TRACE(c.row);
    EXPECT_NEAR(a(c.row, 0).AsDouble(), c.x, 5e-6);
    EXPECT_NEAR(a(c.row, 1).AsDouble(), c.y, 5e-6);
  }
  // Every cell is a number; the outline is symmetric; the tip line is TipFlatWidth long.
  for (int32_t i = 0; i <= 39; ++i) {
    EXPECT_DOUBLE_EQ(a(39 - i, 0).AsDouble(), -a(i, 0).AsDouble());
    EXPECT_DOUBLE_EQ(a(39 - i, 1).AsDouble(), a(i, 1).AsDouble());
  }
  EXPECT_NEAR(a(19, 0).AsDouble() - a(20, 0).AsDouble(), p.TipFlatWidth(), 1e-12);
  // The arc points lie on the tip radius about (0.31077, −2).
  for (int32_t i = 6; i <= 19; ++i)
    EXPECT_NEAR(std::hypot(a(i, 0).AsDouble() - a(19, 0).AsDouble(), a(i, 1).AsDouble() + 2), 0.5,
                1e-12);
  // ProfilePoints normalised the instance as IsInvalid's first two checks do.
  EXPECT_NEAR(p.ProtuberanceHeight(), p.TipRadiusHeight(), 0);
}

TEST(HobProfilePoints, ArcPointCountFollowsTheStep) {
  struct Case {
    double alpha, step;
    int32_t last_row;
    const char* why;
  };
  const Case cases[] = {
      {20, 5, 39, "70/5 = 14: n = 13"},
      {22, 5, 39, "68/5 = 13.6 rounds up to 14: n = 13, last arc angle 87°"},
      {20, 7, 31, "10 steps: n = 9"},
      {20, 70, 13, "a step of 90 − α: n = 0"},
      {20, 100, 13, "a larger step: n = 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    HobProfile p = ExampleRack();
    p.SetPressureAngle(c.alpha);
    const krv::Array a = p.ProfilePoints(c.step);
    EXPECT_EQ(a.UBound(1), c.last_row);
    const int32_t k = (c.last_row - 1) / 2;
    // The tip point lies on the tip line, r below the centre of the tip radius.
    EXPECT_NEAR(a(k, 1).AsDouble(), -p.DatumAddendum(), 1e-12);
    for (int32_t i = 6; i < k; ++i) EXPECT_GT(a(i, 1).AsDouble(), -p.DatumAddendum());
  }
}

TEST(HobProfilePoints, CoincidentRowsWithoutChamferOrProtuberance) {
  HobProfile p = StraightRack();
  const krv::Array a = p.ProfilePoints(5);
  EXPECT_EQ(a(1, 0).AsDouble(), a(2, 0).AsDouble());  // no chamfer: rows 1 and 2
  EXPECT_EQ(a(1, 1).AsDouble(), a(2, 1).AsDouble());
  EXPECT_EQ(p.ChamferHeight(), 4.5);                   // normalised
  EXPECT_EQ(p.ChamferAngle(), 0);
  for (int32_t i : {4, 5}) {  // no protuberance: rows 3, 4 and 5
    EXPECT_EQ(a(i, 0).AsDouble(), a(3, 0).AsDouble());
    EXPECT_EQ(a(i, 1).AsDouble(), a(3, 1).AsDouble());
  }
}

TEST(HobProfilePoints, ProtuberanceOutline) {
  HobProfile p = ExampleRack();
  p.SetProtuberance("あり");
  p.SetProtuberanceAmount(0.1);
  p.SetProtuberanceAngle(10);
  p.SetProtuberanceHeight(1.5);
  const krv::Array a = p.ProfilePoints(5);
  // Row 5 lies pr outward of the main flank, measured normal to it.
  const double alpha = 20 * M_PI / 180;
  auto normal_offset = [&](int32_t row) {  // distance from the main flank through row 3
    const double dx = a(row, 0).AsDouble() - a(3, 0).AsDouble();
    const double dy = a(row, 1).AsDouble() - a(3, 1).AsDouble();
    return dx * std::cos(alpha) - dy * std::sin(alpha);
  };
  EXPECT_NEAR(normal_offset(4), 0.1, 1e-12);
  EXPECT_NEAR(normal_offset(5), 0.1, 1e-12);
  EXPECT_NEAR(a(3, 1).AsDouble(), 1.5 - 2.5, 1e-12);  // hp from the tip line
}

TEST(HobProfilePoints, TransverseProfileStretchesAndShifts) {
  HobProfile p = ExampleRack();
  const krv::Array P = p.ProfilePoints(5);
  const krv::Array same = p.TransverseProfile(5, 0, 0);
  const krv::Array T = p.TransverseProfile(5, 15, 0.3);
  for (int32_t i = 0; i <= 39; ++i) {
    EXPECT_EQ(same(i, 0).AsDouble(), P(i, 0).AsDouble());
    EXPECT_EQ(same(i, 1).AsDouble(), P(i, 1).AsDouble());
    EXPECT_NEAR(T(i, 0).AsDouble(), P(i, 0).AsDouble() / std::cos(15 * M_PI / 180), 1e-12);
    EXPECT_NEAR(T(i, 1).AsDouble(), P(i, 1).AsDouble() + 0.6, 1e-12);
  }
}

TEST(HobProfilePoints, RackPositionsBlocks) {
  HobProfile p = ExampleRack();
  const double z = 30, pitches = 1, divisions = 20;
  const krv::Array R = p.RackPositions(5, z, 0, 0, pitches, divisions);
  const krv::Array T = p.TransverseProfile(5, 0, 0);
  // Δs = (2π/30)·(1/20)·30 = π/10; the half chord of the circle 32 at distance 27.5 (16.36)
  // plus s (PI), over Δs: 62.1.
  const double ds = 2 * kWorkbookPI / z * pitches / divisions * 30;
  const int32_t K =
      static_cast<int32_t>(std::floor((std::sqrt(32.0 * 32.0 - 27.5 * 27.5) + kWorkbookPI) / ds)) + 1;
  EXPECT_EQ(K, 63);
  const int32_t L = 39;
  ASSERT_EQ(R.LBound(1), 0);
  ASSERT_EQ(R.UBound(1), (2 * K + 1) * (L + 2) - 2);
  // Empty separators, never 0; block K is the outline lifted by rp = 30, unturned.
  for (int32_t b = 0; b < 2 * K; ++b) {
    EXPECT_TRUE(R(b * (L + 2) + L + 1, 0).IsEmpty());
    EXPECT_TRUE(R(b * (L + 2) + L + 1, 1).IsEmpty());
  }
  for (int32_t j = 0; j <= L; ++j) {
    EXPECT_NEAR(R(K * (L + 2) + j, 0).AsDouble(), T(j, 0).AsDouble(), 1e-12);
    EXPECT_NEAR(R(K * (L + 2) + j, 1).AsDouble(), T(j, 1).AsDouble() + 30, 1e-12);
  }
  // Position i is the outline rolled: its points keep their distance from the rolling
  // line's contact point, turned by i·Δθ.
  const int32_t i = 5;
  const double theta = i * ds / 30;
  for (int32_t j = 0; j <= L; ++j) {
    const double a = i * ds + T(j, 0).AsDouble(), c = 30 + T(j, 1).AsDouble();
    EXPECT_NEAR(R((i + K) * (L + 2) + j, 0).AsDouble(), a * std::cos(theta) - c * std::sin(theta),
                1e-12);
    EXPECT_NEAR(R((i + K) * (L + 2) + j, 1).AsDouble(), a * std::sin(theta) + c * std::cos(theta),
                1e-12);
  }
}

// ---- Generating envelope, by brute force ----------------------------------------------------

struct GearCase {
  double z, beta, x;
  double divisions;
};

// 1. A straight rack generates the involute from the form circle to the tip: at every radius
// the largest polar angle the right flanks reach over all positions is the involute's half
// space angle. Between two positions the envelope is a polygon of tangents, short of the
// involute by about ρ·Δθ²/8 (1e-6 to 5e-6 mm here).
TEST(HobProfileEnvelope, StraightRackGeneratesTheInvolute) {
  const GearCase cases[] = {
      {30, 0, 0, 200}, {30, 15, 0.3, 300}, {17, 0, 0.4, 400}, {45, 25, -0.2, 250}};
  for (const GearCase& c : cases) {
    SCOPED_TRACE("z " + std::to_string(c.z) + " β " + std::to_string(c.beta) + " x " +
                 std::to_string(c.x) + " divisions " + std::to_string(c.divisions));
    HobProfile p = StraightRack();
    const test::RightFlanks flanks(p.RackPositions(5, c.z, c.beta, c.x, 1, c.divisions));
    const test::InvoluteFlank inv{c.z, 2, 20, c.beta, c.x};
    const double r_form = p.FormDiameter(c.z, c.beta, c.x) / 2;
    const double rp = c.z * 2 / std::cos(c.beta * M_PI / 180) / 2;
    const double r_tip = rp + 2 * c.x + (4.5 - 2.5);  // the tool root line
    for (int i = 0; i <= 40; ++i) {
      const double R = r_form + (r_tip - 1e-6 - r_form) * i / 40;
      const double error = R * (flanks.LargestPolarAngle(R) - inv.HalfSpaceAngle(R));
      EXPECT_LE(std::fabs(error), 1e-5) << "R " << R;
    }
  }
}

// 2. Below the form circle the tip radius leaves material (the fillet); the envelope leaves
// the involute at FormDiameter. The fillet is tangent to the involute there, so it departs
// slowly: it is measurably inside (2e-5 mm) within 0.1 mm of radius below the form circle.
TEST(HobProfileEnvelope, EnvelopeLeavesTheInvoluteAtTheFormDiameter) {
  const GearCase cases[] = {{30, 0, 0, 300}, {30, 15, 0.3, 300}, {17, 0, 0.4, 400}};
  for (const GearCase& c : cases) {
    SCOPED_TRACE("z " + std::to_string(c.z) + " β " + std::to_string(c.beta));
    HobProfile p = StraightRack();
    const test::RightFlanks flanks(p.RackPositions(5, c.z, c.beta, c.x, 1, c.divisions));
    const test::InvoluteFlank inv{c.z, 2, 20, c.beta, c.x};
    const double r_form = p.FormDiameter(c.z, c.beta, c.x) / 2;
    auto short_of_involute = [&](double R) {
      return R * (inv.HalfSpaceAngle(R) - flanks.LargestPolarAngle(R));
    };
    // Scanning down from 0.1 mm above the form circle, the first radius where the envelope
    // falls short of the involute by more than 2e-5 mm.
    double leaves = 0;
    for (double R = r_form + 0.1; R > r_form - 0.5; R -= 0.001) {
      if (short_of_involute(R) > 2e-5) {
        leaves = R;
        break;
      }
    }
    EXPECT_LE(leaves, r_form);
    EXPECT_GT(leaves, r_form - 0.1);
    // Never beyond the involute: no undercut on these gears.
    const double rb = inv.BaseRadius();
    for (double R = rb + 0.01; R < r_form; R += 0.05) EXPECT_GE(short_of_involute(R), -1e-5);
  }
}

// 2b. The tip radius cuts into the involute above the base circle exactly where Undercut says
// "あり": the example rack on spur gears of 17 to 20 teeth. The cut is shallow and close to
// the base circle (8e-5 mm within 0.002 mm of it for z 17, 3e-6 mm within 1e-4 mm for z 18),
// so the radii run from 1e-6 mm above rb in growing steps; near rb the polygon of tangents
// lies within 1e-10 mm of the involute, so 1e-7 mm tells a cut.
TEST(HobProfileEnvelope, UndercutAgreesWithTheSweep) {
  for (double z : {17.0, 18.0, 19.0, 20.0}) {
    SCOPED_TRACE("z " + std::to_string(z));
    HobProfile p = ExampleRack();
    const test::RightFlanks flanks(p.RackPositions(5, z, 0, 0, 1, 400));
    const test::InvoluteFlank inv{z, 2, 20, 0, 0};
    const double rb = inv.BaseRadius();
    double deepest = -1;  // how far the tool reaches beyond the involute, mm of arc
    for (double above = 1e-6; above < 1; above *= 1.2) {
      const double R = rb + above;
      deepest = std::max(deepest, R * (flanks.LargestPolarAngle(R) - inv.HalfSpaceAngle(R)));
    }
    const bool cut = deepest > 1e-7;
    EXPECT_EQ(p.Undercut(z, 0, 0), cut ? "あり" : "なし") << "deepest cut " << deepest;
  }
}

// ---- GeneratedProfile -----------------------------------------------------------------------

TEST(HobProfileGenerated, SamplesLieWithinTheirStepOfTheInvolute) {
  struct Case {
    double m, t;
  };
  for (const Case c : {Case{0.05, 0.0005}, Case{2.5, 0.025}}) {
    SCOPED_TRACE("m " + std::to_string(c.m));
    HobProfile p = StraightRack(c.m);
    const double z = 30;
    const krv::Array g = p.GeneratedProfile(5, z, 0, 0, 1, 100);
    ASSERT_EQ(g.LBound(1), 1);
    ASSERT_EQ(g.LBound(2), 1);
    ASSERT_EQ(g.UBound(2), 2);
    const int32_t entries = g.UBound(1);
    ASSERT_EQ(entries % 2, 1);
    const int32_t N = (entries - 3) / 2;  // entries 0..N, Empty, mirror
    EXPECT_TRUE(g(N + 2, 1).IsEmpty());
    EXPECT_TRUE(g(N + 2, 2).IsEmpty());
    const double rp = z * c.m / 2;
    const double r_tip = rp + (2.25 - 1.25) * c.m;
    // Sample 0: the tooth tip on its centre line; the last one within t of the space middle.
    EXPECT_NEAR(g(1, 1).AsDouble(), r_tip * std::sin(M_PI / z), 1e-12);
    EXPECT_NEAR(g(1, 2).AsDouble(), r_tip * std::cos(M_PI / z), 1e-12);
    EXPECT_LT(g(N + 1, 1).AsDouble(), c.t);
    const test::InvoluteFlank inv{z, c.m, 20, 0, 0};
    const double r_form = p.FormDiameter(z, 0, 0) / 2;
    int checked = 0;
    for (int32_t i = 1; i <= N + 1; ++i) {
      const double x = g(i, 1).AsDouble(), y = g(i, 2).AsDouble();
      EXPECT_DOUBLE_EQ(g(N + 2 + i, 1).AsDouble(), -x);
      EXPECT_DOUBLE_EQ(g(N + 2 + i, 2).AsDouble(), y);
      const double R = std::hypot(x, y);
      if (R < r_form || R > r_tip - c.t) continue;  // fillet and tip circle
      ++checked;
      EXPECT_LE(std::fabs(R * (std::atan2(x, y) - inv.HalfSpaceAngle(R))), c.t) << "sample " << i;
    }
    EXPECT_GT(checked, 20);
  }
}

TEST(HobProfileGenerated, SizedByTheWalkItself) {
  // A rack 30 mm deep on module 0.05 (step 0.0005): the walk takes thousands of samples, each
  // appended as it is made; nothing is sized in advance.
  HobProfile deep = StraightRack(0.05);
  deep.SetWholeDepth(30);
  const krv::Array g = deep.GeneratedProfile(5, 30, 0, 0, 3, 1);
  EXPECT_GT(g.UBound(1), 10000);
  EXPECT_TRUE(g((g.UBound(1) + 1) / 2, 1).IsEmpty());
  // Below a module of 0.01 the step Int(100·m)/10000 is 0 and the walk would never end.
  HobProfile tiny = StraightRack(0.005);
  EXPECT_RUNTIME_ERROR(tiny.GeneratedProfile(5, 30, 0, 0, 1, 20), 5);
}

}  // namespace
}  // namespace krv::hob
