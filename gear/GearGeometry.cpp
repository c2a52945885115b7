#include "gear/GearGeometry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/Host.h"
#include "gear/Constants.h"
#include "gear/GearMath.h"
#include "runtime/Checked.h"
#include "runtime/Errors.h"
#include "runtime/WorksheetMath.h"

// The formulas keep the workbook's grouping and order (the build keeps it: no FMA contraction,
// no fast-math), so that the results agree with the stored ones to the last digit. Every
// operation evaluates the ones it builds on afresh, as the workbook does: the properties may
// change between calls and nothing is cached.
// Symbols: z teeth, mn normal module, alpha_n / beta the property angles in radians, alpha_t
// transverse pressure angle, db base diameter, beta_b base helix angle, xn / xt normal and
// transverse profile-shift coefficients, s the thickness value, dB a ball diameter.

namespace krv::gear {
namespace {

using std::atan;
using std::cos;
using std::sin;
using std::tan;

// Working-array limits of the point lists: the flanks share one array of 100001 columns (so at
// most 50000 points each beside the separator), the tip path one of 1001 rows.
constexpr int32_t kMaxFlankPoints = 50000;
constexpr int32_t kMaxTipPathRows = 1001;

}  // namespace

// ---- Transverse and base quantities --------------------------------------------------------

double GearGeometry::NormalPressureAngleRad() const { return Radians(alpha_n_deg_); }

double GearGeometry::HelixAngleRad() const { return Radians(beta_deg_); }

double GearGeometry::TransverseModule() const { return Div(mn_, cos(HelixAngleRad())); }

double GearGeometry::TransversePressureAngle() const {
  return atan(Div(tan(NormalPressureAngleRad()), cos(HelixAngleRad())));
}

double GearGeometry::TransversePressureAngleDeg() const {
  return Degrees(TransversePressureAngle());
}

double GearGeometry::PitchDiameter() const { return Finite(z_ * TransverseModule()); }

// Twin of gear::BaseDiameter kept: stored results depend on z·mt·cos αt vs (mn·z)·cos αt/cos β.
double GearGeometry::BaseDiameter() const {
  return Finite(z_ * TransverseModule() * cos(TransversePressureAngle()));
}

// Twin of gear::BaseHelixAngle kept: stored results depend on db/d here vs rb/r there.
double GearGeometry::BaseHelixAngle() const {
  return atan(Div(BaseDiameter(), PitchDiameter()) * tan(HelixAngleRad()));
}

double GearGeometry::BaseHelixAngleDeg() const { return Degrees(BaseHelixAngle()); }

double GearGeometry::Lead() const {
  if (beta_deg_ == 0) return 0;
  return Div(kPI * PitchDiameter(), tan(HelixAngleRad()));
}

bool GearGeometry::EvenTeeth() const { return z_ - 2 * std::floor(z_ * 0.5) == 0; }

double GearGeometry::OddFactor() const { return cos(Div(0.5 * kPI, z_)); }

// ---- Profile shift, space width and measurements -------------------------------------------

double GearGeometry::NormalShift() const {
  const double s = s_;
  if (kind_ == kKindNormalShift) return s;
  if (kind_ == kKindTransverseShift) return Div(s, cos(HelixAngleRad()));
  if (kind_ == kKindOverBall)
    return ProfileShiftFromOverBall(z_, mn_, alpha_n_deg_, beta_deg_, s, aux_);
  if (kind_ == kKindSpan) return ProfileShiftFromSpan(z_, mn_, alpha_n_deg_, beta_deg_, s, aux_);
  if (kind_ == kKindArcThickness) {
    // Twin of ProfileShiftFromThickness kept: stored results depend on mt here vs zv there.
    return Div(Div(s, TransverseModule()) - kPI / 2, 2 * tan(NormalPressureAngleRad()));
  }
  if (kind_ == kKindBaseSpaceAngle) return ShiftFromBaseSpaceAngle(s);
  // Shown once: the error stops the running command, so no caller goes on with a made-up xn.
  const std::string message(kBadThicknessKindMessage);
  frame::MsgBox(message, 0);
  throw RuntimeError::Announced(err::kProject, message);
}

double GearGeometry::TransverseShift() const {
  return Finite(NormalShift() * cos(HelixAngleRad()));
}

double GearGeometry::BaseSpaceAngle() const {
  const double alpha_t = TransversePressureAngle();
  // A pressure angle of 0 has no involute: the value is taken as the angle itself.
  if (alpha_t == 0) return Finite(Radians(s_));
  return gear::BaseSpaceAngle(z_, alpha_n_deg_, beta_deg_, NormalShift());
}

double GearGeometry::BaseSpaceAngleDeg() const { return Degrees(BaseSpaceAngle()); }

double GearGeometry::ShiftFromBaseSpaceAngle(double w_deg) const {
  const double psi = Radians(w_deg);
  return Div(kPI - 2 * z_ * Involute(TransversePressureAngle()) - z_ * psi,
             4 * tan(NormalPressureAngleRad()));
}

// Twin of OverBallFromProfileShift kept: stored results depend on the grouping of inv φ.
double GearGeometry::OverBallDistance(double dB) const {
  const double alpha_n = NormalPressureAngleRad();
  const double inv_phi =
      Involute(TransversePressureAngle()) +
      Div(2 * NormalShift() * tan(alpha_n) + Div(dB, mn_ * cos(alpha_n)) - 0.5 * kPI, z_);
  const double phi = InverseInvolute(inv_phi);
  const double dm = Div(z_ * mn_ * cos(alpha_n), cos(phi) * CosBaseHelix(alpha_n, HelixAngleRad()));
  if (EvenTeeth()) return Finite(dm + dB);
  return Finite(dm * OddFactor() + dB);
}

double GearGeometry::OverBallEven(double dB) const {
  const double M = OverBallDistance(dB);
  if (EvenTeeth()) return M;
  return Div(M - dB, OddFactor()) + dB;
}

// The contact point lies on the line of action, dB/2·cos βb (the ball radius in the transverse
// plane) nearer to the base circle than the ball centre.
double GearGeometry::BallContactDiameter(double dB) const {
  const double dm = OverBallEven(dB) - dB;
  const double db = BaseDiameter();
  const double a = Sqrt(dm * dm - db * db);
  const double roll = a - dB * cos(BaseHelixAngle());
  return Sqrt(roll * roll + db * db);
}

double GearGeometry::SpanMeasurement(int16_t k) const {
  return SpanFromProfileShift(z_, mn_, alpha_n_deg_, beta_deg_, k, NormalShift());
}

// The span touches the flanks near the circle d + 2·xn·mn; K is the spanned angle over PI.
double GearGeometry::SpanTeeth() const {
  const double alpha_n = NormalPressureAngleRad();
  const double beta = HelixAngleRad();
  const double f = Div(NormalShift(), z_);
  const double cb = cos(beta);
  const double sb = sin(beta);
  const double ta = tan(alpha_n);
  const double A = cb * cb + ta * ta;
  const double sec_2f = Div(1, cb) + 2 * f;
  const double K = ((1 + Div(sb * sb, A)) * Sqrt(A * (sec_2f * sec_2f) - 1) -
                    Involute(TransversePressureAngle()) - 2 * f * ta) /
                   kPI;
  return Finite(z_ * K + 0.5);
}

// sy = dy·(PI/z − ψb/2 − inv αy): half the angular pitch less half the space, measured on the
// base circle and carried out to dy along the involute.
// Twin of gear::ArcThicknessAt kept: stored results depend on xt = xn·cos β vs mn·xn/mt.
double GearGeometry::ArcThicknessAt(double dy) const {
  const double alpha_t = TransversePressureAngle();
  const double psi = Div(kPI - 4 * TransverseShift() * tan(alpha_t), z_) - 2 * Involute(alpha_t);
  const double alpha_y = ArcCos(Div(BaseDiameter(), dy));
  return Finite(dy * (Div(kPI, z_) - 0.5 * psi - Involute(alpha_y)));
}

double GearGeometry::BallSectionSpaceAngleDeg(double v) const {
  const double psi_b = BaseSpaceAngle();
  const double beta_b = BaseHelixAngle();
  return Finite(Degrees(psi_b - Div(v * tan(beta_b) * sin(beta_b), 0.5 * BaseDiameter())));
}

// ---- Matching tool, flank distances and the involute ---------------------------------------

// Same base helix and transverse base pitch: sin β1 = sin βb / cos α0, and
// mn1 = mt·cos αt·cos β1 / cos α1 with tan α1 = tan α0 / cos β1.
double GearGeometry::ToolModule(double alpha_tool_deg) const {
  const double a0 = Radians(alpha_tool_deg);
  const double beta_1 = ArcSin(Div(sin(BaseHelixAngle()), cos(a0)));
  const double alpha_1 = atan(Div(tan(a0), cos(beta_1)));
  return Div(Div(mn_ * cos(TransversePressureAngle()), cos(HelixAngleRad())) * cos(beta_1),
             cos(alpha_1));
}

double GearGeometry::ToolHelixAngle(double alpha_tool_deg) const {
  const double a0 = Radians(alpha_tool_deg);
  const double beta_1 = ArcSin(Div(sin(BaseHelixAngle()), cos(a0)));
  return Degrees(beta_1);
}

double GearGeometry::DivideByCosBaseHelix(double v) const { return Div(v, cos(BaseHelixAngle())); }

double GearGeometry::MultiplyByCosBaseHelix(double v) const {
  return Finite(v * cos(BaseHelixAngle()));
}

double GearGeometry::ShiftFromDistance(double v) const {
  return Div(Div(Div(v, sin(TransversePressureAngle())), TransverseModule()), cos(HelixAngleRad()));
}

double GearGeometry::DistanceFromShift(double xn) const {
  return Finite(mn_ * xn * sin(TransversePressureAngle()));
}

double GearGeometry::Involute(double a) const { return Finite(tan(a) - a); }

// Newton's method on f(a) = tan a − a − v with f'(a) = 1/cos²a − 1, from just below a right
// angle: f is convex and increasing on (0, π/2), so the iterates fall monotonically to the
// root. The start uses the ten-digit 3.141592654, not PI: the stored results were computed
// from it. Near π/2 (v above about 200) one step of a moves tan a by more than the tolerance,
// and some negative v leave the branch; the step limit turns both into error 5 instead of an
// endless loop.
double GearGeometry::InverseInvolute(double v) const {
  constexpr int kMaxSteps = 100;
  constexpr double kTolerance = 1e-11;
  double a = 3.141592654 / 2.00001;
  double f = tan(a) - a - v;
  for (int step = 0; !(std::abs(f) <= kTolerance); ++step) {
    if (step == kMaxSteps || !std::isfinite(f)) throw RuntimeError(err::kInvalidArgument);
    const double c = cos(a);
    const double k = 1 / (c * c) - 1;
    if (k == 0 || !std::isfinite(k)) throw RuntimeError(err::kInvalidArgument);
    a = (k * a - f) / k;
    f = tan(a) - a - v;
  }
  return a;
}

// ---- Tooth-space point lists ---------------------------------------------------------------

// The involute of the base circle rb unrolled by the roll angle t, turned by h so that it
// starts w/2 right of the y axis (angles from +y towards +x):
//   x = rb·sin(t + h) − rb·t·cos(t + h),  y = rb·cos(t + h) + rb·t·sin(t + h).
krv::Array GearGeometry::InvolutePoints(double D, double w_deg) const {
  const double db = BaseDiameter();
  const double rb = db / 2;
  const double h = Radians(w_deg) / 2;
  const double half_D = 0.5 * D;
  const double half_db = 0.5 * db;
  const double t_end = Div(Sqrt(half_D * half_D - half_db * half_db), half_db);
  const double step = Radians(0.2);

  // Sized once: the points up to t_end, within the working-array limit.
  const double expected = std::min(t_end / step + 2, static_cast<double>(kMaxFlankPoints));
  std::vector<double> xs, ys;
  xs.reserve(static_cast<std::size_t>(expected));
  ys.reserve(static_cast<std::size_t>(expected));
  for (double t = 0; t <= t_end; t += step) {
    if (static_cast<int32_t>(xs.size()) == kMaxFlankPoints) throw RuntimeError(err::kSubscript);
    const double a = t + h;
    xs.push_back(rb * sin(a) - rb * t * cos(a));
    ys.push_back(rb * cos(a) + rb * t * sin(a));
  }

  // Row 0 x, row 1 y; column n stays Empty between the right flank and its mirror image.
  const auto n = static_cast<int32_t>(xs.size());
  krv::Array flanks = krv::Array::Matrix(0, 1, 0, 2 * n);
  for (int32_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    flanks(0, i) = xs[k];
    flanks(1, i) = ys[k];
    flanks(0, n + 1 + i) = -xs[k];
    flanks(1, n + 1 + i) = ys[k];
  }
  return krv::Transpose(flanks);
}

// Angles from +x towards +y. The list stops at 270°: the charts leave the lowest quarter open.
krv::Array GearGeometry::CirclePoints(double D) const {
  krv::Array points = krv::Array::Matrix(0, 270, 0, 1);
  for (int32_t i = 0; i <= 270; ++i) {
    const double theta = Radians(i);
    points(i, 0) = 0.5 * D * cos(theta);
    points(i, 1) = 0.5 * D * sin(theta);
  }
  return points;
}

krv::Array GearGeometry::PitchLines(double D) const {
  const double theta = Div(kPI, z_);
  krv::Array lines = krv::Array::Matrix(0, 4, 0, 1);
  lines(0, 0) = 0.0;
  lines(0, 1) = 0.0;
  lines(1, 0) = 0.5 * D * sin(theta);
  lines(1, 1) = 0.5 * D * cos(theta);
  lines(3, 0) = 0.0;
  lines(3, 1) = 0.0;
  lines(4, 0) = -0.5 * D * sin(theta);
  lines(4, 1) = 0.5 * D * cos(theta);
  return lines;
}

namespace {

/// A circle of radius r about (0, yc), 0° to 360° in 3° steps from +x towards +y.
krv::Array BallCircle(double r, double yc) {
  krv::Array points = krv::Array::Matrix(0, 120, 0, 1);
  for (int32_t i = 0; i <= 120; ++i) {
    const double theta = Radians(3 * i);
    points(i, 0) = r * cos(theta);
    points(i, 1) = r * sin(theta) + yc;
  }
  return points;
}

}  // namespace

// The ball sits in the space at the radius of the ball centres, (M − dB)/2 with M the even-count
// value: an odd count's reduced distance is no radius.
krv::Array GearGeometry::BallPoints(double dB) const {
  const double M = OverBallEven(dB);
  return BallCircle(0.5 * dB, 0.5 * M - 0.5 * dB);
}

krv::Array GearGeometry::BallPointsTransverse(double dB) const {
  const double M = OverBallEven(dB);
  return BallCircle(0.5 * dB * cos(BaseHelixAngle()), 0.5 * M - 0.5 * dB);
}

// The mating gear turns by θ about its centre (0, a) while this gear turns by
// φ = (z2/z)·θ + (z2/z)·(inv αa2 − inv αw); at θ = 0 its tip corner lies on the centre line.
// The tip point (ra2·sin θ, a − ra2·cos θ) of the fixed frame is turned by φ into the frame
// of this gear.
krv::Array GearGeometry::TipPathPoints(double z2, double da2, double a) const {
  (void)NormalShift();  // an unrecognised thickness kind stops the drawing here
  const double alpha_t = TransversePressureAngle();
  const double cos_beta = cos(HelixAngleRad());
  const double rb2 = Div(z2 * mn_ * cos(alpha_t), cos_beta) / 2;
  const double alpha_w = ArcCos(Div(Div((z_ + z2) * mn_ * cos(alpha_t), cos_beta) * 0.5, a));
  const double ra2 = da2 / 2;
  const double alpha_a2 = ArcCos(Div(rb2, ra2));
  const double delta = Involute(alpha_a2) - Involute(alpha_w);
  const double ratio = Div(z2, z_);
  const double offset = ratio * delta;
  const double step = Radians(0.1);

  std::vector<double> rows;
  rows.reserve(3 * kMaxTipPathRows);
  for (double theta = -alpha_w; theta <= alpha_w; theta += step) {
    if (static_cast<int32_t>(rows.size()) == 3 * kMaxTipPathRows) {
      throw RuntimeError(err::kSubscript);
    }
    const double phi = ratio * theta + offset;
    const double x = ra2 * sin(theta);
    const double y = a - ra2 * cos(theta);
    rows.push_back(x * cos(phi) - y * sin(phi));
    rows.push_back(x * sin(phi) + y * cos(phi));
    rows.push_back(Degrees(phi));
  }

  const auto n = static_cast<int32_t>(rows.size() / 3);
  krv::Array path = krv::Array::Matrix(0, n - 1, 0, 2);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t c = 0; c < 3; ++c) path(i, c) = rows[static_cast<std::size_t>(3 * i + c)];
  }
  return path;
}

}  // namespace krv::gear
