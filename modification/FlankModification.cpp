/*
 * Computes lead deviations of the two flanks, L and R, along the face width from the class's
 * public fields. Diameters become roll lengths on the base radius. Slopes are interpolated over
 * roll length between the two lead-measuring diameters (SlopeAt), spread over EvalWidth with a
 * sign chosen by hand and side (SlopeRate), and turned into leads (CorrectedLead) and phase angles
 * (PhaseAngle). LeadDeviationAt adds the crowning arc to the slope term. The table members build
 * 2-D arrays from these, and ProfileSlopes reads the column layout that ProfileWithLead writes.
 * Every member is const.
 */
#include "modification/FlankModification.h"

#include <cmath>

#include "gear/Constants.h"
#include "gear/GearMath.h"
#include "modification/CrowningArc.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::modification {
namespace {

constexpr double kSpurSlopeLimit = 0.0001;  // below this a spur gear has no lead

// 13 for a value that is not an array, 9 for an array that is not two-dimensional.
const krv::Array& Table(const krv::Value& v) {
  if (!v.IsArray()) throw krv::RuntimeError(krv::err::kTypeMismatch);
  const krv::Array& a = v.AsArray();
  if (a.Rank() != 2) throw krv::RuntimeError(krv::err::kSubscript);
  return a;
}

double At(const krv::Array& t, int32_t r, int32_t c) { return krv::ToDouble(t(r, c)); }

}  // namespace

double FlankModification::HelixAngleRad() const { return (kPI * HelixAngle) / 180; }

double FlankModification::BaseRadius() const {
  return gear::BaseDiameter(Teeth, NormalModule, NormalPressureAngle, HelixAngle) / 2;
}

double FlankModification::RollLength(double diameter) const {
  const double rb = BaseRadius();
  const double r = diameter / 2;
  // Example: base radius 30 and diameter 100 give √(2500 − 900) = 40.
  return krv::Sqrt(r * r - rb * rb);  // 5 inside the base circle
}

// LH L and RH R keep the sign of f, LH R and RH L flip it, and any other hand or side gives 0; f
// 0.02 over an EvalWidth of 20 gives ±0.001.
double FlankModification::SlopeRate(double f, const std::string& side) const {
  if (HelixHand == "LH") {
    if (side == "L") return krv::Div(f, EvalWidth);
    if (side == "R") return krv::Div(-f, EvalWidth);
  } else if (HelixHand == "RH") {
    if (side == "L") return krv::Div(-f, EvalWidth);
    if (side == "R") return krv::Div(f, EvalWidth);
  }
  return 0;
}

krv::Value FlankModification::CrowningRadius(const std::string& side) const {
  double C;
  if (side == "L")
    C = std::abs(LeadCrowningL);
  else if (side == "R")
    C = std::abs(LeadCrowningR);
  else
    return kInfinite;
  if (C == 0) return kInfinite;
  const double half_w = 0.5 * EvalWidth;
  // EvalWidth 20 and C 0.01 give (100 + 0.0001)/0.02 = 5000.005; the sign of the crowning is
  // dropped.
  return krv::Div(half_w * half_w + C * C, C + C);
}

// A(x) = sign(C)·(√(R² − (x − m)²) − (R − |C|)): the crowning of amount C, mirrored for a
// negative amount.
double FlankModification::ArcTerm(double x, double amount) const {
  if (amount == 0) return 0;
  const double C = std::abs(amount);
  const double half_w = 0.5 * EvalWidth;
  const double R = krv::Div(half_w * half_w + C * C, C + C);
  const double m = (CrowningEnd2 + CrowningEnd1) / 2;
  // With this R the arc is C at the midpoint m and 0 at m ± EvalWidth/2, because R² −
  // (EvalWidth/2)² = (R − C)²; more than R from m the root raises 5.
  const double arc = krv::Sqrt(R * R - (x - m) * (x - m)) - (R - C);
  return amount < 0 ? -arc : arc;
}

double FlankModification::SlopeAt(double rho, const std::string& side) const {
  double s1 = 0, s2 = 0;
  if (side == "L") {
    s1 = HelixSlopeL1;
    s2 = HelixSlopeL2;
  } else if (side == "R") {
    s1 = HelixSlopeR1;
    s2 = HelixSlopeR2;
  }
  const double rho1 = RollLength(LeadMeasDia1), rho2 = RollLength(LeadMeasDia2);
  // The line through (rho1, s1) and (rho2, s2), extended beyond them: s 0.01 and 0.03 at 30 and 40
  // give 0.02 at 35. Equal measuring diameters raise 11.
  return s1 + krv::Div((s2 - s1) * (rho - rho1), rho2 - rho1);
}

double FlankModification::CorrectedLead(double f) const {
  const double beta = HelixAngleRad();
  const double r = krv::Div(NormalModule * Teeth, std::cos(beta)) / 2;
  if (f < kSpurSlopeLimit && HelixAngle == 0) return 0;
  // tan β raised by f/EvalWidth, so lead = 2πr/(tan β + f/W); spur example: r 50, W 20 and f 0.02
  // give 2π·50·20/0.02 ≈ 314159.
  const double lead = krv::Div(2 * kPI * r * EvalWidth, EvalWidth * std::tan(beta) + f);
  return HelixHand == "RH" ? -lead : lead;
}

double FlankModification::PhaseAngle(double a, double b, double s) const {
  if (a == 0 && b == 0) return 0;
  if (a == 0) return krv::Div(-s, b) * 360;
  if (b == 0) return krv::Div(s, a) * 360;
  // Leads 100 and 50 with s 10 give (0.1 − 0.2)·360 = −36; a zero lead drops its term.
  return (krv::Div(s, a) - krv::Div(s, b)) * 360;
}

double FlankModification::LeadDeviationAt(double x, double rho, const std::string& side) const {
  double amount = 0;
  if (side == "L") amount = LeadCrowningL;
  if (side == "R") amount = LeadCrowningR;
  const double f = SlopeAt(rho, side);
  const double k = SlopeRate(f, side);
  // The slope term is zero at SectionPos2; a side other than L or R gives 0.
  return ArcTerm(x, amount) + (x - SectionPos2) * k;
}

krv::Value FlankModification::LeadTable() const {
  // Columns L and R. Row 0 is the lead for f 0, rows 1 to 3 the leads for slopes 1 to 3, and rows
  // 4 to 6 their phase angles against row 0 over CrowningEnd1 − SectionPos2.
  krv::Array t = krv::Array::Matrix(0, 6, 0, 1);
  const double nominal = CorrectedLead(0);
  const double s = CrowningEnd1 - SectionPos2;
  const double slopes[2][3] = {{HelixSlopeL1, HelixSlopeL2, HelixSlopeL3},
                               {HelixSlopeR1, HelixSlopeR2, HelixSlopeR3}};
  for (int32_t col = 0; col <= 1; ++col) {
    t(0, col) = nominal;
    for (int32_t k = 1; k <= 3; ++k) {
      const double lead = CorrectedLead(slopes[col][k - 1]);
      t(k, col) = lead;
      t(3 + k, col) = PhaseAngle(nominal, lead, s);
    }
  }
  return krv::Value(std::move(t));
}

krv::Value FlankModification::LeadCurves() const {
  krv::Array t = krv::Array::Matrix(0, 52, 0, 6);
  // Rows 1 to 51 run x from 0 down to −FaceWidth: FaceWidth 25 gives 0, −0.5, … −25.
  const double step = krv::Div(FaceWidth, 50);
  const double kL[3] = {SlopeRate(HelixSlopeL1, "L"), SlopeRate(HelixSlopeL2, "L"),
                        SlopeRate(HelixSlopeL3, "L")};
  const double kR[3] = {SlopeRate(HelixSlopeR1, "R"), SlopeRate(HelixSlopeR2, "R"),
                        SlopeRate(HelixSlopeR3, "R")};
  for (int32_t i = 0; i <= 50; ++i) {
    const double x = static_cast<double>(-i) * step;
    const double t_rel = x - SectionPos2;
    const double aL = ArcTerm(x, LeadCrowningL), aR = ArcTerm(x, LeadCrowningR);
    t(i + 1, 0) = x;
    for (int32_t k = 0; k < 3; ++k) {
      t(i + 1, 1 + k) = aL + t_rel * kL[k];
      t(i + 1, 4 + k) = aR + t_rel * kR[k];
    }
  }
  // Rows 0 and 52 repeat the first and last x, with −1 in every curve column.
  t(0, 0) = t(1, 0);
  t(52, 0) = t(51, 0);
  for (int32_t c = 1; c <= 6; ++c) {
    t(0, c) = -1.0;
    t(52, c) = -1.0;
  }
  return krv::Value(std::move(t));
}

krv::Value FlankModification::JudgeLines() const {
  krv::Array t = krv::Array::Matrix(0, 1, 0, 5);
  for (int32_t row = 0; row <= 1; ++row) {
    const double end = row == 0 ? -1.0 : 1.0;
    t(row, 0) = end;
    t(row, 1) = JudgeHigh;
    t(row, 2) = end;
    t(row, 3) = JudgeLow;
    t(row, 4) = end;
    t(row, 5) = SectionPos2;
  }
  return krv::Value(std::move(t));
}

krv::Value FlankModification::ProfileWithLead(const krv::Value& profile, bool add_profile) const {
  const krv::Array& p = Table(profile);
  const int32_t n = p.UBound(1);
  // Column 0 is the row number and columns 1 and 2 are copied. Columns 3 to 5 hold the L
  // deviations at the three sections and 6 to 8 the R ones, plus profile column 3 or 4 when
  // add_profile is set.
  krv::Array t = krv::Array::Matrix(1, n, 0, 8);
  const double sections[3] = {SectionPos1, SectionPos2, SectionPos3};
  for (int32_t i = 1; i <= n; ++i) {
    const double rho = At(p, i, 2);
    t(i, 0) = static_cast<double>(i);
    t(i, 1) = At(p, i, 1);
    t(i, 2) = rho;
    const double pL = add_profile ? At(p, i, 3) : 0;
    const double pR = add_profile ? At(p, i, 4) : 0;
    for (int32_t k = 0; k < 3; ++k) {
      t(i, 3 + k) = LeadDeviationAt(sections[k], rho, "L") + pL;
      t(i, 6 + k) = LeadDeviationAt(sections[k], rho, "R") + pR;
    }
  }
  return krv::Value(std::move(t));
}

krv::Value FlankModification::ProfileSlopes(const krv::Value& table) const {
  const krv::Array& T = Table(table);
  const int32_t n = T.UBound(1);
  const double rho_a = RollLength(ProfileEvalDia1), rho_b = RollLength(ProfileEvalDia2);
  krv::Array result = krv::Array::Matrix(1, 3, 1, 2);
  double va = 0, vb = 0;  // once for the whole call
  for (int32_t flank = 0; flank <= 1; ++flank) {
    for (int32_t section = 1; section <= 3; ++section) {
      const int32_t c = 2 + 3 * flank + section;
      for (int32_t j = 2; j <= n; ++j) {
        const double x0 = At(T, j - 1, 2), x1 = At(T, j, 2);
        const double y0 = At(T, j - 1, c), y1 = At(T, j, c);
        // Only a step where the roll length falls down the rows brackets a point: rows at 40 and
        // 30 holding 2 and 1 give 1.5 at 35.
        if (x1 < rho_a && rho_a <= x0) va = y0 + krv::Div(y1 - y0, x1 - x0) * (rho_a - x0);
        if (x1 < rho_b && rho_b <= x0) vb = y0 + krv::Div(y1 - y0, x1 - x0) * (rho_b - x0);
      }
      result(section, 1 + flank) = va - vb;
    }
  }
  return krv::Value(std::move(result));
}

krv::Value FlankModification::TipRootLeads(const krv::Value& table) const {
  const krv::Array& T = Table(table);
  const int32_t n = T.UBound(1);
  krv::Array result = krv::Array::Matrix(1, 2, 1, 2);
  const char* sides[2] = {"L", "R"};
  for (int32_t col = 1; col <= 2; ++col) {
    // Row 1 comes from the first table row's roll length and row 2 from the last.
    result(1, col) = CorrectedLead(SlopeAt(At(T, 1, 2), sides[col - 1]));
    result(2, col) = CorrectedLead(SlopeAt(At(T, n, 2), sides[col - 1]));
  }
  return krv::Value(std::move(result));
}

krv::Value FlankModification::BiasTable(const krv::Value& table) const {
  const krv::Array& T = Table(table);
  const int32_t n = T.UBound(1);
  krv::Array result = krv::Array::Matrix(1, n, 1, 6);
  const double nominal = CorrectedLead(0);
  const double s = CrowningEnd1 - SectionPos2;
  // For each row: slope, lead and phase angle, for L in columns 1 to 3 and for R in 4 to 6.
  for (int32_t i = 1; i <= n; ++i) {
    const double rho = At(T, i, 2);
    const char* sides[2] = {"L", "R"};
    for (int32_t f = 0; f <= 1; ++f) {
      const double slope = SlopeAt(rho, sides[f]);
      const double lead = CorrectedLead(slope);
      result(i, 1 + 3 * f) = slope;
      result(i, 2 + 3 * f) = lead;
      result(i, 3 + 3 * f) = PhaseAngle(nominal, lead, s);
    }
  }
  return krv::Value(std::move(result));
}

double AngleData::LastAngleRad() const { return (kPI * LastAngle) / 180; }
double AngleData::FirstAngleRad() const { return (kPI * FirstAngle) / 180; }

}  // namespace krv::modification
