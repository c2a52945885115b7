// Textbook gear formulas with the true π, written independently of the library's steps: the
// reference that the gear tests compare with. The library computes with the workbook's
// PI = 3.14159265358979 (1e-15 relative from π), so relative tolerances of 1e-9 are ample.
#pragma once

#include <cmath>
#include <numbers>

namespace krv::test::gear_ref {

inline constexpr double kPi = std::numbers::pi;

inline double Rad(double deg) { return deg * kPi / 180; }
inline double Deg(double rad) { return rad * 180 / kPi; }
inline double Inv(double a) { return std::tan(a) - a; }

/// The angle in (−π/2, π/2) with inv a = v, by bisection (inv increases there).
inline double InvInverse(double v) {
  double lo = -kPi / 2 + 1e-9, hi = kPi / 2 - 1e-9;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (Inv(mid) < v ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

/// One external helical gear in the normal section.
struct Gear {
  double z, mn, an_deg, b_deg, xn;

  double an() const { return Rad(an_deg); }
  double b() const { return Rad(b_deg); }
  bool odd() const { return std::fmod(z, 2.0) != 0; }
  /// mt = mn / cos β.
  double mt() const { return mn / std::cos(b()); }
  /// tan αt = tan αn / cos β.
  double at() const { return std::atan(std::tan(an()) / std::cos(b())); }
  double d() const { return z * mt(); }
  double db() const { return d() * std::cos(at()); }
  /// sin βb = sin β·cos αn.
  double bb() const { return std::asin(std::sin(b()) * std::cos(an())); }
  /// Transverse arc tooth thickness on d: sn / cos β, sn = mn·(π/2 + 2·xn·tan αn).
  double st() const { return mn * (kPi / 2 + 2 * xn * std::tan(an())) / std::cos(b()); }
  /// Space-width angle on the base circle: the angular pitch 2π/z less the tooth angle
  /// 2·(st/d + inv αt) on the base circle.
  double psi_b() const { return 2 * kPi / z - 2 * (st() / d() + Inv(at())); }
  /// Pressure angle at the centre of a ball of diameter dB resting in the space:
  /// inv φ = inv αt + dB/(z·mn·cos αn) − π/(2z) + 2·xn·tan αn / z.
  double ball_phi(double dB) const {
    return InvInverse(Inv(at()) + dB / (z * mn * std::cos(an())) - kPi / (2 * z) +
                      2 * xn * std::tan(an()) / z);
  }
  /// Diameter of the circle through the ball centres, db / cos φ.
  double ball_centre_diameter(double dB) const { return db() / std::cos(ball_phi(dB)); }
  /// Over-ball distance: opposite balls for even z, the nearest pair cos(90°/z) for odd z.
  double over_ball(double dB) const {
    const double dM = ball_centre_diameter(dB);
    return odd() ? dM * std::cos(kPi / (2 * z)) + dB : dM + dB;
  }
  /// Span over k teeth from base-circle quantities: in the transverse plane (k − 1) base pitches
  /// π·db/z plus the base tooth thickness db·(st/d + inv αt), turned into the normal plane
  /// by cos βb.
  double span(int k) const {
    const double wt = (k - 1) * kPi * db() / z + db() * (st() / d() + Inv(at()));
    return wt * std::cos(bb());
  }
  /// Transverse arc thickness at dy: dy·(st/d + inv αt − inv αy), cos αy = db/dy.
  double arc_thickness(double dy) const {
    return dy * (st() / d() + Inv(at()) - Inv(std::acos(db() / dy)));
  }
  /// The ball touches the flank dB/2 from its centre along the flank normal; in the
  /// transverse plane that is (dB/2)·cos βb along the line of action, which meets the base
  /// circle at roll length rb·tan φ from the ball centre's foot.
  double ball_contact_diameter(double dB) const {
    const double rb = db() / 2;
    const double roll = rb * std::tan(ball_phi(dB)) - dB / 2 * std::cos(bb());
    return 2 * std::sqrt(rb * rb + roll * roll);
  }
};

}  // namespace krv::test::gear_ref
