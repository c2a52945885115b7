#include "gear/GearFormulaFunctions.h"

#include <cmath>
#include <string>
#include <string_view>

#include "gear/Constants.h"
#include "gear/GearMath.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

// The formulas keep the workbook's grouping and order (no FMA contraction, no fast-math):
// the calculation sheets hold results computed with it.

namespace krv::gear {
namespace {

using std::atan;
using std::cos;
using std::sin;
using std::tan;

/// xn of one thickness value. NormalProfileShift answers an unknown kind with Empty; a
/// difference of two such zeros would look like a valid "no allowance", so it is an error.
double ShiftOf(double z, double mn, double alpha_n_deg, double beta_deg, double t, double aux,
               const std::string& kind) {
  const krv::Value xn = NormalProfileShift(z, mn, alpha_n_deg, beta_deg, t, aux, kind);
  if (xn.IsEmpty()) throw RuntimeError(err::kInvalidArgument);
  return ToDouble(xn);
}

/// PressureAngleConversion read as a double: the kinds used here always give a number.
double Converted(double mn, double alpha_n_deg, double beta_deg, double alpha_n2_deg,
                 std::string_view kind, double xn, double z) {
  return ToDouble(
      PressureAngleConversion(mn, alpha_n_deg, beta_deg, alpha_n2_deg, std::string(kind), xn, z));
}

}  // namespace

// ---- Stock allowance -----------------------------------------------------------------------

double AllowanceToShiftAmount(double z, double mn, double alpha_n_deg, double beta_deg,
                              const std::string& kind, double t1, double t2, double aux,
                              double alpha_n2_deg, const std::string& flag) {
  const double x1 = ShiftOf(z, mn, alpha_n_deg, beta_deg, t1, aux, kind);
  const double x2 = ShiftOf(z, mn, alpha_n_deg, beta_deg, t2, aux, kind);
  if (flag == kYes) {
    // The module of the equivalent gear does not depend on z or xn: the sample 30 only fills
    // the argument.
    const double mn2 = Converted(mn, alpha_n_deg, beta_deg, alpha_n2_deg, kConvertModule, 0, 30);
    const double xa =
        Converted(mn, alpha_n_deg, beta_deg, alpha_n2_deg, kConvertProfileShift, x1, z);
    const double xb =
        Converted(mn, alpha_n_deg, beta_deg, alpha_n2_deg, kConvertProfileShift, x2, z);
    return Finite((xb - xa) * mn2);
  }
  return Finite((x2 - x1) * mn);
}

double AllowanceToFlankRotationDeg(double z, double mn, double alpha_n_deg, double beta_deg,
                                   const std::string& kind, double t1, double t2, double aux) {
  const double x1 = ShiftOf(z, mn, alpha_n_deg, beta_deg, t1, aux, kind);
  const double x2 = ShiftOf(z, mn, alpha_n_deg, beta_deg, t2, aux, kind);
  const double psi_1 = Degrees(BaseSpaceAngle(z, alpha_n_deg, beta_deg, x1));
  const double psi_2 = Degrees(BaseSpaceAngle(z, alpha_n_deg, beta_deg, x2));
  return Finite((psi_1 - psi_2) * 0.5);
}

void TestAllowanceFunctions() {
  (void)AllowanceToRotationDeg(28, 1.07, 18, 13.8, -0.0923);
  (void)FlankToRadialAmount(28, 1.07, 18, 13.8, -0.0923, 15, std::string(kNo));
}

double FlankToRadialAmount(double /*z*/, double /*mn*/, double alpha_n_deg, double /*beta_deg*/,
                           double v, double alpha_n2_deg, const std::string& flag) {
  const double a = flag == kYes ? alpha_n2_deg : alpha_n_deg;
  return Div(v, sin(Radians(a)));
}

// Along the transverse line of action the distance is v / cos βb, and a rotation of the gear by
// the angle ε rolls that line by rb·ε.
double AllowanceToRotationDeg(double z, double mn, double alpha_n_deg, double beta_deg, double v) {
  const double rb = BaseDiameter(z, mn, alpha_n_deg, beta_deg) / 2;
  const double beta_b = BaseHelixAngle(z, mn, alpha_n_deg, beta_deg);
  const double t = Div(v, cos(beta_b));
  return Degrees(Div(t, rb));
}

// ---- Crowning ------------------------------------------------------------------------------

void TestCrowningRadius() { (void)CrowningRadiusFromAmount(0.001, 50.4); }

double CrowningRadiusFromFlankAmount(double alpha_deg, double v, double c) {
  const double h = Div(v, sin(Radians(alpha_deg)));
  return Div(h * h + 0.25 * (c * c), 2 * h);
}

// Arc of radius R over chord c: sagitta h = R − √(R² − (c/2)²), so R = (h² + c²/4) / 2h.
double CrowningRadiusFromAmount(double h, double c) { return Div(h * h + 0.25 * (c * c), 2 * h); }

double CrowningAmountFromRadius(double R, double c) {
  const double half_c = 0.5 * c;
  return Finite(R - Sqrt(R * R - half_c * half_c));
}

// ---- Leads ---------------------------------------------------------------------------------

// A helix of lead L on the radius r rises L over the circumference 2·PI·r, so over the face
// width W it advances W·tan β around the circumference; the deviation f adds to that advance.
krv::Value CorrectedLeadFromSlope(double z, double mn, double beta_deg, double W, double f,
                                  const std::string& hand) {
  const double beta_r = Radians(beta_deg);
  const double r = Div(z * mn, cos(beta_r)) / 2;
  // A spur gear without a deviation worth the name has no lead. The rule keeps negative f
  // (it compares f, not |f|), as the sheets that use it expect.
  if (beta_deg == 0 && f < 0.0001) return krv::Value(int16_t{0});
  const double lead = Div(W * ((kPI + kPI) * r), tan(beta_r) * W + f);
  return krv::Value(hand == "RH" ? lead * -1 : lead);
}

krv::Value LeadPhaseAngle(double L1, double L2, double F) {
  if (L1 == 0 && L2 == 0) return krv::Value(int16_t{0});
  if (L1 == 0) return krv::Value(Div(-F, L2) * 360 * 0.5);
  if (L2 == 0) return krv::Value(Div(F, L1) * 360 * 0.5);
  return krv::Value(Finite((Div(F, L1) - Div(F, L2)) * 360 * 0.5));
}

// ---- Angles and interpolation --------------------------------------------------------------

double TransverseAngleDeg(double mn, double alpha_n_deg, double beta_deg, double alpha_n2_deg,
                          const std::string& flag) {
  double a = alpha_n_deg;
  double h = beta_deg;
  if (flag == kYes) {
    a = alpha_n2_deg;
    h = Converted(mn, alpha_n_deg, beta_deg, alpha_n2_deg, kConvertHelixAngle, 0, 30);
  }
  return Degrees(atan(Div(tan(Radians(a)), cos(Radians(h)))));
}

double LinearInterpolate(double y1, double y2, double x1, double x2, double x) {
  return Finite(Div((y2 - y1) * (x - x1), x2 - x1) + y1);
}

}  // namespace krv::gear
