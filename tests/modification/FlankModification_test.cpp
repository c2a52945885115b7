/*
 * Checks FlankModification against values recomputed here from closed forms. A plain object with
 * public fields yields corrected leads and phase angles, the lead deviation at a face position and
 * roll length, and tables: leads, lead curves, judge lines, profile traces with the lead added,
 * bias, tip/root leads and profile slopes. Each table's bounds are checked before its cells.
 * SampleGear supplies the shared gear and Rho turns a diameter into a roll length, the key most
 * methods take. Impossible geometry surfaces as runtime errors 5 and 11. A last test covers
 * AngleData's degree-to-radian conversion.
 */
#include "modification/FlankModification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gear/GearMath.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "tests/support/Assertions.h"

// Expected values: the leads from π·d/tan β (true π; the class uses the workbook's PI, 3e-15
// relative away, so 1e-12 relative), the crowning from the sagitta of the circle over W, the
// slopes from tables built with known linear traces.

namespace krv::modification {
namespace {

// True π; the 1e-12 relative tolerances absorb the class's own PI value.
constexpr double kPiTrue = 3.14159265358979323846;

// Reads cell (r, c) of a two-dimensional array value as a double.
double Cell(const krv::Value& v, int32_t r, int32_t c) { return krv::ToDouble(v.AsArray()(r, c)); }

// Tables here start at 0 or 1 depending on the method, so both ends of both dimensions are
// asserted.
void ExpectBounds(const krv::Value& v, int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
  ASSERT_TRUE(v.IsArray());
  const krv::Array& a = v.AsArray();
  EXPECT_EQ(a.LBound(1), r0);
  EXPECT_EQ(a.UBound(1), r1);
  EXPECT_EQ(a.LBound(2), c0);
  EXPECT_EQ(a.UBound(2), c1);
}

// The sample gear: z 30, mn 2, αn 20°, β 15°, evaluation width 16 between face positions −2
// and −18 (crowning centre m = −10), reference section −10.
FlankModification SampleGear(const std::string& hand) {
  FlankModification f;
  f.Teeth = 30;
  f.NormalModule = 2;
  f.NormalPressureAngle = 20;
  f.HelixAngle = 15;
  f.HelixHand = hand;
  f.EvalWidth = 16;
  f.FaceWidth = 20;
  f.CrowningEnd1 = -2;
  f.CrowningEnd2 = -18;
  f.SectionPos1 = -4;
  f.SectionPos2 = -10;
  f.SectionPos3 = -16;
  f.JudgeHigh = -2;
  f.JudgeLow = -18;
  // Lead traces 1 and 2 are measured at diameters 60 and 61, and these define SlopeAt's line.
  // Trace 3's diameter is never used by SlopeAt.
  f.LeadMeasDia1 = 60;
  f.LeadMeasDia2 = 61;
  f.LeadMeasDia3 = 61.5;
  // ProfileSlopes uses these two diameters as ρa (61.8) and ρb (59.5).
  f.ProfileEvalDia1 = 61.8;
  f.ProfileEvalDia2 = 59.5;
  return f;
}

double BaseRadius(const FlankModification& f) {
  return gear::BaseDiameter(f.Teeth, f.NormalModule, f.NormalPressureAngle, f.HelixAngle) / 2;
}
// The roll length √(r² − rb²) at diameter d; it is NaN for a diameter inside the base circle.
double Rho(const FlankModification& f, double d) {
  const double rb = BaseRadius(f), r = d / 2;
  return std::sqrt(r * r - rb * rb);
}

// R = ((W/2)² + C²)/(2|C|), so W 20 and C 0.01 give 5000.005. Flank text other than L or R, such
// as lowercase l, gives "∞", as does C = 0. PhaseAngle(a, b, s) is (s/a − s/b)·360 with a zero
// lead dropping its term: (500, 1000, 10) gives 7.2 − 3.6 = 3.6.
TEST(FlankModification, CrowningRadiusAndPhaseAngleExamples) {
  FlankModification f;
  f.EvalWidth = 20;
  f.LeadCrowningL = 0.01;
  f.LeadCrowningR = -0.01;
  EXPECT_NEAR(krv::ToDouble(f.CrowningRadius("L")), 5000.005, 1e-9);  // (100 + 1e-4)/0.02
  EXPECT_NEAR(krv::ToDouble(f.CrowningRadius("R")), 5000.005, 1e-9);  // |C|
  EXPECT_EQ(f.CrowningRadius("l").AsString(), "∞");
  f.LeadCrowningL = 0;
  EXPECT_EQ(f.CrowningRadius("L").AsString(), "∞");
  EXPECT_EQ(f.PhaseAngle(0, 0, 10), 0);
  EXPECT_NEAR(f.PhaseAngle(0, 1000, 10), -3.6, 1e-12);
  EXPECT_NEAR(f.PhaseAngle(500, 1000, 10), 3.6, 1e-12);
  EXPECT_NEAR(f.PhaseAngle(500, 0, 10), 7.2, 1e-12);
}

// With helix angle 0, tan β′ is just slope/W. Slope 1 gives π·20/(1/10) ≈ 628.319, while slopes 0,
// 5e-5 and −1 all give 0. The sign is negative only for the exact text RH; rh stays positive.
TEST(FlankModification, SpurGearLeads) {
  FlankModification f;
  f.Teeth = 20;
  f.NormalModule = 1;
  f.EvalWidth = 10;
  f.HelixHand = "LH";
  for (const double slope : {0.0, 5e-5, -1.0}) EXPECT_EQ(f.CorrectedLead(slope), 0) << slope;
  EXPECT_NEAR(f.CorrectedLead(1), 2 * kPiTrue * 10 * 10 / 1, 1e-9);  // 628.319
  EXPECT_NEAR(f.CorrectedLead(1), 628.319, 5e-4);
  f.HelixHand = "RH";
  EXPECT_NEAR(f.CorrectedLead(1), -628.319, 5e-4);
  f.HelixHand = "rh";
  EXPECT_NEAR(f.CorrectedLead(1), 628.319, 5e-4);
}

TEST(FlankModification, HelicalLeadsFollowTheCorrectedHelixAngle) {
  for (const char* hand : {"LH", "RH"}) {
    SCOPED_TRACE(hand);
    FlankModification f = SampleGear(hand);
    const double beta = 15 * kPiTrue / 180;
    // d = z·mn/cos β, and the nominal lead is π·d/tan β, negated for RH.
    const double d = 2 * 30 / std::cos(beta);
    const double sign = std::string(hand) == "RH" ? -1 : 1;
    const double nominal = kPiTrue * d / std::tan(beta);
    EXPECT_NEAR(f.CorrectedLead(0), sign * nominal, 1e-12 * nominal);
    // tan β' = tan β + f/W, lead = π·d / tan β'.
    for (const double slope : {0.007, -0.004}) {
      const double lead = kPiTrue * d / (std::tan(beta) + slope / 16);
      EXPECT_NEAR(f.CorrectedLead(slope), sign * lead, 1e-12 * lead);
    }
    // LeadTable: nominal, three traces per flank, phase angles over s = −2 − (−10) = 8.
    f.HelixSlopeL1 = 0.007, f.HelixSlopeL2 = 0.002, f.HelixSlopeL3 = -0.003;
    f.HelixSlopeR1 = -0.001, f.HelixSlopeR2 = 0.004, f.HelixSlopeR3 = 0.005;
    // Rows 0..6 hold the nominal lead, the three trace leads and their three phase angles; columns
    // 0 and 1 are flanks L and R. s is CrowningEnd1 − SectionPos2 = 8.
    const krv::Value t = f.LeadTable();
    ExpectBounds(t, 0, 6, 0, 1);
    const double slopes[2][3] = {{0.007, 0.002, -0.003}, {-0.001, 0.004, 0.005}};
    for (int c = 0; c <= 1; ++c) {
      EXPECT_NEAR(Cell(t, 0, c), sign * nominal, 1e-12 * nominal);
      for (int k = 1; k <= 3; ++k) {
        const double lead = sign * kPiTrue * d / (std::tan(beta) + slopes[c][k - 1] / 16);
        EXPECT_NEAR(Cell(t, k, c), lead, 1e-12 * std::abs(lead));
        const double phase = (8 / (sign * nominal) - 8 / lead) * 360;
        EXPECT_NEAR(Cell(t, 3 + k, c), phase, 1e-9);
      }
    }
  }
}

TEST(FlankModification, NegativeLeadCrowningMirrorsThePositiveOne) {
  // With slope 0 the deviation is the arc term A(x): C at m = −10, 0 at m ± W/2 = −2, −18, and
  // between them C − (x − m)²/(R + √(R² − (x − m)²)) for |C|, mirrored for C < 0.
  for (const double C : {0.006, -0.006}) {
    SCOPED_TRACE(C);
    FlankModification f = SampleGear("LH");
    f.LeadCrowningL = C;
    // All helix slopes are 0 here, so only the arc term remains at any roll length.
    const double rho = Rho(f, 60.5);
    EXPECT_NEAR(f.LeadDeviationAt(-10, rho, "L"), C, 1e-10);
    EXPECT_NEAR(f.LeadDeviationAt(-2, rho, "L"), 0, 1e-10);
    EXPECT_NEAR(f.LeadDeviationAt(-18, rho, "L"), 0, 1e-10);
    const double R = (8.0 * 8.0 + C * C) / (2 * std::abs(C));
    // Positions 0 and −20 lie beyond the crowning ends, where the arc continues below zero. For C
    // = 0.006, R ≈ 5333.34 and x = −20 gives about 0.006 − 100/10666.7 ≈ −0.0034.
    for (const double x : {-0.0, -5.0, -13.0, -20.0}) {
      const double u = x + 10;
      const double arc = std::abs(C) - u * u / (R + std::sqrt(R * R - u * u));
      EXPECT_NEAR(f.LeadDeviationAt(x, rho, "L"), C > 0 ? arc : -arc, 1e-12) << x;
    }
  }
}

TEST(FlankModification, LeadCurvesJudgeLinesAndSlopes) {
  FlankModification f = SampleGear("RH");
  f.LeadCrowningL = 0.006;
  f.LeadCrowningR = -0.004;
  f.HelixSlopeL1 = 0.007, f.HelixSlopeL2 = 0.002, f.HelixSlopeL3 = -0.003;
  f.HelixSlopeR1 = -0.001, f.HelixSlopeR2 = 0.004, f.HelixSlopeR3 = 0.005;
  const krv::Value c = f.LeadCurves();
  // Rows 0 and 52 frame the curves: column 0 holds 0 and −20 and every other column holds −1. Rows
  // 1..51 step x from 0 to −20 by 0.4. Columns 1–3 are L traces 1–3 and columns 4–6 are R traces
  // 1–3.
  ExpectBounds(c, 0, 52, 0, 6);
  EXPECT_EQ(Cell(c, 0, 0), 0);
  EXPECT_EQ(Cell(c, 52, 0), -20);
  for (int col = 1; col <= 6; ++col) {
    EXPECT_EQ(Cell(c, 0, col), -1);
    EXPECT_EQ(Cell(c, 52, col), -1);
  }
  // RH: flank L rates −f/W, flank R +f/W; the deviation adds (x − SectionPos2)·rate.
  const double rho = Rho(f, 60.5);
  for (int i = 0; i <= 50; ++i) {
    const double x = -i * 20.0 / 50;
    EXPECT_NEAR(Cell(c, i + 1, 0), x, 1e-12);
    // Removing the SlopeAt term leaves the crowning part, and each trace column then adds its own
    // slope term. The trace-2 columns are not checked.
    const double aL = f.LeadDeviationAt(x, rho, "L") - (x + 10) * -f.SlopeAt(rho, "L") / 16;
    const double aR = f.LeadDeviationAt(x, rho, "R") - (x + 10) * f.SlopeAt(rho, "R") / 16;
    EXPECT_NEAR(Cell(c, i + 1, 1), aL + (x + 10) * -0.007 / 16, 1e-12);
    EXPECT_NEAR(Cell(c, i + 1, 3), aL + (x + 10) * 0.003 / 16, 1e-12);
    EXPECT_NEAR(Cell(c, i + 1, 4), aR + (x + 10) * -0.001 / 16, 1e-12);
    EXPECT_NEAR(Cell(c, i + 1, 6), aR + (x + 10) * 0.005 / 16, 1e-12);
  }
  // SlopeAt: s1 at ρ1, s2 at ρ2, the same line beyond; trace 3 never enters.
  EXPECT_NEAR(f.SlopeAt(Rho(f, 60), "L"), 0.007, 1e-15);
  EXPECT_NEAR(f.SlopeAt(Rho(f, 61), "L"), 0.002, 1e-15);
  const double beyond = Rho(f, 62);
  EXPECT_NEAR(f.SlopeAt(beyond, "L"),
              0.007 + (0.002 - 0.007) * (beyond - Rho(f, 60)) / (Rho(f, 61) - Rho(f, 60)), 1e-15);
  EXPECT_EQ(f.SlopeAt(beyond, "X"), 0);

  const krv::Value j = f.JudgeLines();
  // Three column pairs: the first column of each pair holds −1 then 1, and the second holds a
  // fixed position: JudgeHigh −2, JudgeLow −18 and SectionPos2 −10.
  ExpectBounds(j, 0, 1, 0, 5);
  const double row0[6] = {-1, -2, -1, -18, -1, -10};
  for (int col = 0; col <= 5; ++col) {
    EXPECT_EQ(Cell(j, 0, col), row0[col]);
    EXPECT_EQ(Cell(j, 1, col), col % 2 == 0 ? 1 : row0[col]);
  }
}

TEST(FlankModification, AnotherHandTextRemovesTheSlopeTerms) {
  // The hand text "right" drops the slope terms; with no crowning set, every deviation is then 0.
  FlankModification f = SampleGear("right");
  f.HelixSlopeL1 = 0.007, f.HelixSlopeR3 = 0.005;
  const krv::Value c = f.LeadCurves();
  for (int i = 1; i <= 51; ++i)
    for (int col = 1; col <= 6; ++col) EXPECT_EQ(Cell(c, i, col), 0);
  EXPECT_EQ(f.LeadDeviationAt(-3, Rho(f, 60.5), "L"), 0);
}

// Rows 1..n carry a label 100 + i, the roll length, and L and R profile deviations of 0.001·i and
// −0.002·i, which ProfileWithLead adds when asked.
krv::Value ProfileTable(const std::vector<double>& rho) {
  krv::Array p = krv::Array::Matrix(1, static_cast<int32_t>(rho.size()), 1, 4);
  for (int32_t i = 1; i <= static_cast<int32_t>(rho.size()); ++i) {
    p(i, 1) = 100.0 + i;
    p(i, 2) = rho[i - 1];
    p(i, 3) = 0.001 * i;
    p(i, 4) = -0.002 * i;
  }
  return krv::Value(std::move(p));
}

TEST(FlankModification, ProfileWithLeadBiasAndTipRootLeads) {
  FlankModification f = SampleGear("LH");
  f.LeadCrowningL = 0.006;
  f.LeadCrowningR = 0.004;
  f.HelixSlopeL1 = 0.007, f.HelixSlopeL2 = 0.002;
  f.HelixSlopeR1 = -0.001, f.HelixSlopeR2 = 0.004;
  const std::vector<double> rho = {12, 11, 10, 9, 8, 7};
  const krv::Value profile = ProfileTable(rho);
  for (const bool add : {false, true}) {
    // Column 0 is the row index, 1 the copied label and 2 ρ. Columns 3–5 and 6–8 hold the L and R
    // deviations at sections −4, −10 and −16, plus the profile columns when add is true. Exact
    // equality requires the same order of operations.
    const krv::Value t = f.ProfileWithLead(profile, add);
    ExpectBounds(t, 1, 6, 0, 8);
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(Cell(t, i, 0), i);
      EXPECT_EQ(Cell(t, i, 1), 100 + i);
      EXPECT_EQ(Cell(t, i, 2), rho[i - 1]);
      const double sections[3] = {-4, -10, -16};
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Cell(t, i, 3 + k), f.LeadDeviationAt(sections[k], rho[i - 1], "L") + (add ? 0.001 * i : 0));
        EXPECT_EQ(Cell(t, i, 6 + k), f.LeadDeviationAt(sections[k], rho[i - 1], "R") + (add ? -0.002 * i : 0));
      }
    }
  }
  const krv::Value t = f.ProfileWithLead(profile, true);
  // Columns 4–6 for flank R hold the slope at each row's ρ, its corrected lead, and the phase over
  // s = 8 against the nominal lead.
  const krv::Value bias = f.BiasTable(t);
  ExpectBounds(bias, 1, 6, 1, 6);
  const double nominal = f.CorrectedLead(0);
  for (int i = 1; i <= 6; ++i) {
    const double slope = f.SlopeAt(rho[i - 1], "R");
    EXPECT_EQ(Cell(bias, i, 4), slope);
    EXPECT_EQ(Cell(bias, i, 5), f.CorrectedLead(slope));
    EXPECT_EQ(Cell(bias, i, 6), f.PhaseAngle(nominal, f.CorrectedLead(slope), 8));
  }
  // Row 1 uses the first table row (ρ 12) and row 2 the last (ρ 7); the columns are flanks L and
  // R.
  const krv::Value leads = f.TipRootLeads(t);
  ExpectBounds(leads, 1, 2, 1, 2);
  EXPECT_EQ(Cell(leads, 1, 1), f.CorrectedLead(f.SlopeAt(12, "L")));
  EXPECT_EQ(Cell(leads, 2, 2), f.CorrectedLead(f.SlopeAt(7, "R")));
}

// A ProfileWithLead-shaped table whose trace columns c = 3..8 are y = c·ρ + c.
krv::Value TraceTable(const std::vector<double>& rho) {
  krv::Array t = krv::Array::Matrix(1, static_cast<int32_t>(rho.size()), 0, 8);
  for (int32_t i = 1; i <= static_cast<int32_t>(rho.size()); ++i) {
    t(i, 2) = rho[i - 1];
    for (int32_t c = 3; c <= 8; ++c) t(i, c) = c * rho[i - 1] + c;
  }
  return krv::Value(std::move(t));
}

TEST(FlankModification, ProfileSlopesOnHandMadeTables) {
  const FlankModification f = SampleGear("LH");
  const double ra = Rho(f, 61.8), rb = Rho(f, 59.5);
  // ρa must exceed ρb by more than 1, so the hand-made rows stay in falling order.
  ASSERT_GT(ra, rb + 1);
  // ρa is row 2's own roll length (the upper end of segment 2–3 is included), ρb lies inside
  // segment 3–4: va − vb = c·(ρa − ρb).
  const krv::Value slopes = f.ProfileSlopes(TraceTable({ra + 1, ra, rb + 0.3, rb - 0.2, rb - 1}));
  ExpectBounds(slopes, 1, 3, 1, 2);
  for (int section = 1; section <= 3; ++section)
    for (int flank = 0; flank <= 1; ++flank) {
      // Section k of flank L reads column 2 + k and of flank R column 5 + k, matching
      // ProfileWithLead's layout.
      const int c = 2 + 3 * flank + section;
      EXPECT_NEAR(Cell(slopes, section, 1 + flank), c * (ra - rb), 1e-12);
    }
  // ρb as the last row's roll length matches nothing (the lower end is excluded): vb = 0 and
  // the result is the trace at ρa itself.
  const krv::Value at_end = f.ProfileSlopes(TraceTable({ra + 1, ra, rb + 0.3, rb}));
  // Section 2, flank L is column 4: 4·ρa + 4 − 0.
  EXPECT_NEAR(Cell(at_end, 2, 1), 4 * ra + 4, 1e-12);
  // Rising roll lengths and a single row find no segment: 0 everywhere.
  for (const krv::Value& none : {f.ProfileSlopes(TraceTable({rb - 1, rb, ra, ra + 1})),
                                 f.ProfileSlopes(TraceTable({ra}))})
    for (int section = 1; section <= 3; ++section)
      for (int col = 1; col <= 2; ++col) EXPECT_EQ(Cell(none, section, col), 0);
}

// Error 5 comes from a square root of a negative number: a measurement diameter inside the base
// circle, or a position beyond the crowning circle. Error 11 comes from division by zero: equal
// roll lengths ρ1 = ρ2, or zero width with zero crowning.
TEST(FlankModification, ImpossibleInputRaises) {
  FlankModification f = SampleGear("LH");
  f.LeadMeasDia1 = 50;  // inside the base circle (db about 58.1)
  EXPECT_RUNTIME_ERROR(f.SlopeAt(5, "L"), 5);
  EXPECT_RUNTIME_ERROR(f.LeadDeviationAt(-3, 5, "L"), 5);
  f.LeadMeasDia1 = 61;  // ρ1 = ρ2
  EXPECT_RUNTIME_ERROR(f.SlopeAt(5, "L"), 11);
  f = SampleGear("LH");
  f.LeadCrowningL = 0.006;
  EXPECT_RUNTIME_ERROR(f.LeadDeviationAt(-20000, 5, "L"), 5);  // beyond the crowning circle
  f.EvalWidth = 0;
  f.LeadCrowningL = 0;
  EXPECT_RUNTIME_ERROR(f.LeadDeviationAt(-3, 5, "L"), 11);
}

// Degrees are converted to radians, sign included: 90 gives π/2 and −45 gives −π/4.
TEST(AngleData, ConvertsItsAngles) {
  AngleData a;
  a.FirstAngle = 90;
  a.LastAngle = -45;
  EXPECT_NEAR(a.FirstAngleRad(), kPiTrue / 2, 1e-14);
  EXPECT_NEAR(a.LastAngleRad(), -kPiTrue / 4, 1e-14);
}

}  // namespace
}  // namespace krv::modification
