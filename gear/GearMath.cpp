#include "gear/GearMath.h"

#include <cmath>

#include "gear/Constants.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"

// The formulas are written in the workbook's grouping and order (the build keeps it: no FMA
// contraction, no fast-math); results stored by the workbook depend on it to the last digit.
// Symbols: z teeth, mn normal module, alpha_n / beta radians of the degree arguments, alpha_t
// transverse pressure angle, xn normal profile-shift coefficient, dp ball diameter.

namespace krv::gear {
namespace {

using std::atan;
using std::cos;
using std::sin;
using std::tan;

/// αt = atan(tan αn / cos β), both arguments in radians.
double AlphaT(double alpha_n, double beta) { return atan(Div(tan(alpha_n), cos(beta))); }

/// z counts as even when z − 2·⌊0.5·z⌋ = 0; a count that is not whole is odd.
bool IsEven(double z) { return z - 2 * std::floor(0.5 * z) == 0; }

/// The over-ball factor of an odd count, cos(0.5·PI/z).
double OddFactor(double z) { return cos(Div(0.5 * kPI, z)); }

/// Converts an angle in place with the ten-digit 3.141592654 that the two mating-gear
/// functions use instead of PI; their results on the sheets were computed with it.
void RadiansInPlace10(double& deg) { deg = 3.141592654 * deg / 180; }

[[noreturn]] void NoConvergence() { throw RuntimeError(err::kInvalidArgument); }

}  // namespace

double CosBaseHelix(double alpha_n, double beta) {
  const double c = cos(alpha_n);
  const double s = sin(beta);
  return Sqrt(1 - (c * c) * (s * s));
}

// ---- Involute core -------------------------------------------------------------------------

double ArcCos(double x) {
  if (x == 0) return 0.5 * kPI;
  const double x2 = x * x;
  return atan(Sqrt(Div(1 - x2, x2)));
}

double ArcSin(double x) {
  const double x2 = x * x;
  return atan(Sqrt(Div(x2, 1 - x2)));
}

double Involute(double a) { return Finite(tan(a) - a); }

// Newton's method on f(a) = tan a − a − v, f'(a) = 1/cos²a − 1 = tan²a, from just below a
// right angle: on (0, π/2) f is convex and increasing, so the iterates fall monotonically to
// the root for every v ≥ 0 that double precision can resolve, in at most 38 steps (v = 0).
// From about v = 190 the tolerance can no longer always be met near π/2, and for many
// negative v the steps leave the branch; the step limit turns both into error 5 instead of an
// endless loop or inf/NaN.
double InverseInvolute(double v) {
  constexpr int kMaxSteps = 100;
  constexpr double kTolerance = 1e-11;
  double a = kPI / 2.00001;
  double f = tan(a) - a - v;
  for (int step = 0; !(std::abs(f) <= kTolerance); ++step) {
    if (step == kMaxSteps || !std::isfinite(f)) NoConvergence();
    const double c = cos(a);
    const double c2 = c * c;
    if (c2 == 0) NoConvergence();
    const double d = 1 / c2 - 1;
    if (d == 0) NoConvergence();
    a = (d * a - f) / d;
    if (!std::isfinite(a)) NoConvergence();
    f = tan(a) - a - v;
  }
  return a;
}

// Twin of GearGeometry::BaseDiameter kept: stored results depend on each grouping.
double BaseDiameter(double z, double mn, double alpha_n_deg, double beta_deg) {
  const double beta = Radians(beta_deg);
  const double alpha_t = AlphaT(Radians(alpha_n_deg), beta);
  return Div((mn * z) * cos(alpha_t), cos(beta));
}

// Twin of GearGeometry::BaseHelixAngle kept: stored results depend on each grouping.
double BaseHelixAngle(double z, double mn, double alpha_n_deg, double beta_deg) {
  const double beta = Radians(beta_deg);
  const double alpha_t = AlphaT(Radians(alpha_n_deg), beta);
  const double rb = Div((mn * z) * cos(alpha_t), cos(beta)) / 2;
  const double r = Div(mn * z * 0.5, cos(beta));
  return atan(Div(rb, r) * tan(beta));
}

double TransversePressureAngle(double alpha_n_deg, double beta_deg) {
  return AlphaT(Radians(alpha_n_deg), Radians(beta_deg));
}

// ---- Tooth thickness -----------------------------------------------------------------------

krv::Value NormalProfileShift(double z, double mn, double alpha_n_deg, double beta_deg,
                              double value, double aux, const std::string& kind) {
  const double beta = Radians(beta_deg);
  if (kind == kKindNormalShift) return value;
  if (kind == kKindTransverseShift) return Div(value, cos(beta));
  if (kind == kKindOverBall) {
    return ProfileShiftFromOverBall(z, mn, alpha_n_deg, beta_deg, value, aux);
  }
  if (kind == kKindSpan) return ProfileShiftFromSpan(z, mn, alpha_n_deg, beta_deg, value, aux);
  return krv::Value();
}

void TestProfileShiftFromOverBall() {
  (void)ProfileShiftFromOverBall(36, 2, 0, 30, 90, 4.5);
}

// inv φ = inv αt + dp/(mn·z·cos αn) − (PI/2 − 2·xn·tan αn)/z at the ball centre, whose
// circle dM satisfies dM·cos φ = db; db = mn·z·cos αn / cos βb. Solved for xn.
double ProfileShiftFromOverBall(double z, double mn, double alpha_n_deg, double beta_deg,
                                double M, double dp) {
  const double alpha_n = Radians(alpha_n_deg);
  const double beta = Radians(beta_deg);
  const double alpha_t = AlphaT(alpha_n, beta);
  const double cbb = CosBaseHelix(alpha_n, beta);
  const double Me = IsEven(z) ? M : Div(M - dp, OddFactor(z)) + dp;
  const double dM = Me - dp;
  const double c = Div((mn * z) * cos(alpha_n), dM * cbb);
  const double phi = ArcCos(c);
  return Div(z * (Involute(phi) - Involute(alpha_t)) - Div(dp, mn * cos(alpha_n)) + 0.5 * kPI,
             tan(alpha_n) + tan(alpha_n));
}

double ProfileShiftFromSpan(double z, double mn, double alpha_n_deg, double beta_deg,
                            double W, double k) {
  const double alpha_n = Radians(alpha_n_deg);
  const double alpha_t = AlphaT(alpha_n, Radians(beta_deg));
  const double W0 = (mn * cos(alpha_n)) * ((k - 0.5) * kPI + z * Involute(alpha_t));
  return Div(W - W0, (mn + mn) * sin(alpha_n));
}

// Twin of GearGeometry::NormalShift (arc thickness) kept: stored results depend on each grouping.
// Through the virtual number of teeth zv = z / cos³β.
double ProfileShiftFromThickness(double z, double mn, double alpha_n_deg, double beta_deg,
                                 double sn) {
  const double alpha_n = Radians(alpha_n_deg);
  const double zv = Div(z, Pow(cos(Radians(beta_deg)), 3));
  return Finite((Div(Div(sn, zv), mn) - Div(kPI, 2 * zv)) * Div(zv, 2 * tan(alpha_n)));
}

// Twin of GearGeometry::OverBallDistance kept: stored results depend on each grouping.
double OverBallFromProfileShift(double z, double mn, double alpha_n_deg, double beta_deg,
                                double dp, double xn) {
  const double alpha_n = Radians(alpha_n_deg);
  const double beta = Radians(beta_deg);
  const double alpha_t = AlphaT(alpha_n, beta);
  const double cbb = CosBaseHelix(alpha_n, beta);
  const double inv_phi =
      (2 * tan(alpha_n) * xn + (Div(dp, mn * cos(alpha_n)) - 0.5 * kPI)) * Div(1, z) +
      Involute(alpha_t);
  const double phi = InverseInvolute(inv_phi);
  const double Me = Div((mn * z) * cos(alpha_n), cos(phi) * cbb) + dp;
  return Finite(IsEven(z) ? Me : (Me - dp) * OddFactor(z) + dp);
}

double SpanFromProfileShift(double z, double mn, double alpha_n_deg, double beta_deg,
                            int16_t k, double xn) {
  const double alpha_n = Radians(alpha_n_deg);
  const double alpha_t = AlphaT(alpha_n, Radians(beta_deg));
  return Finite((mn * cos(alpha_n)) * ((k - 0.5) * kPI + z * Involute(alpha_t)) +
                (xn + xn) * mn * sin(alpha_n));
}

double ThicknessFromProfileShift(double z, double mn, double alpha_n_deg, double beta_deg,
                                 double xn) {
  const double alpha_n = Radians(alpha_n_deg);
  const double zv = Div(z, Pow(cos(Radians(beta_deg)), 3));
  return Finite((Div(0.5 * kPI, zv) + Div(2 * tan(alpha_n) * xn, zv)) * (mn * zv));
}

double BaseSpaceAngle(double z, double alpha_n_deg, double beta_deg, double xn) {
  const double beta = Radians(beta_deg);
  const double alpha_t = AlphaT(Radians(alpha_n_deg), beta);
  return Finite(Div(kPI, z) - 2 * Involute(alpha_t) -
                Div(4 * tan(alpha_t) * (xn * cos(beta)), z));
}

// Twin of GearGeometry::ArcThicknessAt kept: stored results depend on each grouping.
// sy = dy·(st/d + inv αt − inv αy), written through the base space angle ψb.
double ArcThicknessAt(double z, double mn, double alpha_n_deg, double beta_deg, double xn,
                      double dy) {
  const double db = BaseDiameter(z, mn, alpha_n_deg, beta_deg);
  const double beta = Radians(beta_deg);
  const double alpha_t = AlphaT(Radians(alpha_n_deg), beta);
  const double mt = Div(mn, cos(beta));
  const double xt = Div(mn * xn, mt);
  const double psi_b = Div(kPI - 4 * xt * tan(alpha_t), z) - 2 * Involute(alpha_t);
  const double alpha_y = ArcCos(Div(db, dy));
  return Finite(dy * ((Div(kPI, z) - 0.5 * psi_b) - Involute(alpha_y)));
}

// The span touches the flanks near the circle of diameter d + 2·xn·mn.
double SpanToothCount(double z, double alpha_n_deg, double beta_deg, double xn) {
  const double alpha_n = Radians(alpha_n_deg);
  const double beta = Radians(beta_deg);
  const double alpha_t = AlphaT(alpha_n, beta);
  const double f = Div(xn, z);
  const double cb = cos(beta);
  const double ta = tan(alpha_n);
  const double A = cb * cb + ta * ta;
  const double sec_plus = Div(1, cb) + 2 * f;
  const double B = sec_plus * sec_plus;
  const double sb = sin(beta);
  const double V = Sqrt(A * B - 1) * (1 + Div(sb * sb, A)) - Involute(alpha_t) - 2 * f * ta;
  return Finite(((1 / kPI) * V) * z + 0.5);
}

double OverBallEven(double z, double M, double dp) {
  return IsEven(z) ? M : Div(M - dp, OddFactor(z)) + dp;
}

double OverBallFromEven(double z, double Me, double dp) {
  return IsEven(z) ? Me : Finite((Me - dp) * OddFactor(z) + dp);
}

double BallContactDiameter(double z, double mn, double alpha_n_deg, double beta_deg,
                           double M, double dp) {
  const double beta = Radians(beta_deg);
  const double alpha_t = AlphaT(Radians(alpha_n_deg), beta);
  const double db = Div((mn * z) * cos(alpha_t), cos(beta));
  const double dM = OverBallEven(z, M, dp) - dp;
  const double d = Div(mn * z, cos(beta));
  const double beta_b = atan(Div(db, d) * tan(beta));
  const double roll = Sqrt(dM * dM - db * db) - dp * cos(beta_b);
  return Sqrt(db * db + roll * roll);
}

// ---- Mating and conversion -----------------------------------------------------------------

double LeadFromHelix(double z, double mn, double beta_deg) {
  return Div((z * kPI) * mn, sin(Radians(beta_deg)));
}

double ShiftFromDistance(double mn, double alpha_n_deg, double beta_deg, double v) {
  const double beta = Radians(beta_deg);
  const double alpha_t = AlphaT(Radians(alpha_n_deg), beta);
  const double mt = Div(mn, cos(beta));
  return Div(Div(Div(v, sin(alpha_t)), mt), cos(beta));
}

double DistanceFromShift(double mn, double alpha_n_deg, double beta_deg, double xn) {
  const double alpha_t = AlphaT(Radians(alpha_n_deg), Radians(beta_deg));
  return Finite((xn * mn) * sin(alpha_t));
}

double NormalDistanceFromShift(double mn, double alpha_n_deg, double xn) {
  return Finite((xn * mn) * sin(Radians(alpha_n_deg)));
}

// The equivalent gear keeps db, βb and ψb: sin β2 = sin βb / cos αn2, mn2 from db, xn2 from ψb.
krv::Value PressureAngleConversion(double mn, double alpha_n_deg, double beta_deg,
                                   double alpha_n2_deg, const std::string& kind, double xn,
                                   double z) {
  const double beta = Radians(beta_deg);
  const double alpha_t = AlphaT(Radians(alpha_n_deg), beta);
  const double alpha_n2 = Radians(alpha_n2_deg);
  const double beta_b = atan(tan(beta) * cos(alpha_t));
  const double beta2 = ArcSin(Div(sin(beta_b), cos(alpha_n2)));
  const double alpha_t2 = atan(Div(tan(alpha_n2), cos(beta2)));
  const double beta2_deg = Degrees(beta2);
  const double mn2 = Div(Div(mn * cos(alpha_t), cos(beta)) * cos(beta2), cos(alpha_t2));
  if (kind == kConvertModule) return mn2;
  if (kind == kConvertHelixAngle) return beta2_deg;
  if (kind == kConvertProfileShift) {
    const double psi_b = BaseSpaceAngle(z, alpha_n_deg, beta_deg, xn);
    return Div(kPI - z * (psi_b + 2 * Involute(alpha_t2)), 4 * tan(alpha_n2));
  }
  if (kind == kConvertBaseSpaceAngle) {
    const double psi_b = BaseSpaceAngle(z, alpha_n_deg, beta_deg, xn);
    return Degrees(psi_b);
  }
  return krv::Value();
}

double BaseHelixAngleDeg(double alpha_n_deg, double beta_deg) {
  return Degrees(ArcSin(sin(Radians(beta_deg)) * cos(Radians(alpha_n_deg))));
}

double TransverseBaseModule(double x, double alpha_n_deg, double beta_deg) {
  const double beta = Radians(beta_deg);
  const double alpha_t = AlphaT(Radians(alpha_n_deg), beta);
  return Div(x * cos(alpha_t), cos(beta));
}

// cos αw = (z1 + z2)·mn·cos αt / (2·a·cos β), written as the workbook groups it.
double WorkingPressureAngle(double z1, double z2, double mn, double& alpha_n, double& beta,
                            double a) {
  RadiansInPlace10(beta);
  RadiansInPlace10(alpha_n);
  const double alpha_t = AlphaT(alpha_n, beta);
  const double c = Div(Div(((z2 + z1) * mn) * cos(alpha_t), cos(beta)) * 0.5, a);
  return ArcCos(c);
}

// The tip of gear 2 lies on the line of action √((da2/2)² − rb2²) from gear 2's tangent
// point; the line's length between the tangent points is (rb1 + rb2)·tan αw.
double MatingTipContactDiameter(double z1, double z2, double mn, double& alpha_n,
                                double& beta, double da2, double a) {
  RadiansInPlace10(beta);
  RadiansInPlace10(alpha_n);
  const double alpha_t = AlphaT(alpha_n, beta);
  const double rb1 = Div((mn * z1) * cos(alpha_t), cos(beta)) / 2;
  const double rb2 = Div((mn * z2) * cos(alpha_t), cos(beta)) / 2;
  const double alpha_w = ArcCos(Div(Div(((z2 + z1) * mn) * cos(alpha_t), cos(beta)) * 0.5, a));
  const double ra2 = 0.5 * da2;
  const double L = Sqrt(ra2 * ra2 - rb2 * rb2);
  const double roll = (rb2 + rb1) * tan(alpha_w) - L;
  return 2 * Sqrt(rb1 * rb1 + roll * roll);
}

// ---- Basic-rack limits ---------------------------------------------------------------------

// The arc tangent to both flanks (corner angle 90° + α at each end) that spans the tip width
// w has the radius (w/2) / tan(45° − α/2).
krv::Value RackMaxTipRadius(const std::string& flag, const krv::Value& ha, double s,
                            double alpha_deg, double pr) {
  if (ha.IsString() && ha.AsString() == kNotAvailable) return krv::Value(kNotAvailable);
  const double alpha = Radians(alpha_deg);
  double w = 0;
  if (flag == kYes) {
    w = (s - (2 * ToDouble(ha)) * tan(alpha)) + (Div(pr, cos(alpha)) + Div(pr, cos(alpha)));
  } else if (flag == kNo) {
    w = s - (2 * ToDouble(ha)) * tan(alpha);
  }
  return Div(0.5 * w, tan(0.5 * (0.5 * kPI - alpha)));
}

double RackTipRadiusHeight(double alpha_deg, double r) {
  return Finite(r - r * sin(Radians(alpha_deg)));
}

double RackProtuberanceRise(double alpha_deg, double /*ignored*/, double pr,
                            double& alpha_pr_deg) {
  alpha_pr_deg = alpha_deg - alpha_pr_deg;
  const double A = Radians(alpha_deg);
  const double B = Radians(alpha_pr_deg);
  return Div(pr * cos(B), sin(A - B));
}

double RackMinProtuberanceHeight(double alpha_deg, double r, double pr, double& alpha_pr_deg) {
  alpha_pr_deg = alpha_deg - alpha_pr_deg;
  const double A = Radians(alpha_deg);
  const double B = Radians(alpha_pr_deg);
  return Finite((r - r * sin(A)) + Div(pr * cos(B), sin(A - B)));
}

// Half the space width at height ha is (PI·m)/2 − s/2; each flank closes it by tan α per unit
// of depth, a chamfer flank by tan γ from hc on.
krv::Value RackMaxWholeDepth(const std::string& flag, double m, double alpha_deg, double ha,
                             double s, double hc, double gamma_deg) {
  const double A = Radians(alpha_deg);
  const double G = Radians(gamma_deg);
  if (flag == kYes) {
    return Finite(hc + Div(((kPI * m) * 0.5 - 0.5 * s) - (hc - ha) * tan(A), tan(G)));
  }
  if (flag == kNo) return Finite(ha + Div((kPI * m) * 0.5 - 0.5 * s, tan(A)));
  return krv::Value();
}

double RackLimitChamferHeight(double m, double alpha_deg, double ha, double s, double h,
                              double gamma_deg) {
  const double A = Radians(alpha_deg);
  const double G = Radians(gamma_deg);
  const double D = Div((kPI * m) * 0.5 - 0.5 * s, tan(A)) + ha;
  const double q = Div(D - h, Div(1, tan(A)) - Div(1, tan(G)));
  return Finite(h - Div(q, tan(G)));
}

}  // namespace krv::gear
