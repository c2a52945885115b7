// The generating envelope of a list of rack positions, found by brute force: every segment of
// the first half of every outline (its right flank) cut with a circle about the gear centre.
// Independent of the code under test: it reads only the point list.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Value.h"

namespace krv::test {

/// The segments of the right half (rows 0 to k) of every block of a RackPositions list.
struct RightFlanks {
  struct Segment {
    double x0, y0, x1, y1;
  };
  std::vector<Segment> segments;

  /// `list` as RackPositions returns it: blocks of `points` rows, one Empty row between two.
  explicit RightFlanks(const krv::Array& list) {
    const int32_t first = list.LBound(1), last = list.UBound(1);
    int32_t points = 0;
    while (first + points <= last && !list(first + points, 0).IsEmpty()) ++points;
    const int32_t half = (points - 1) / 2;  // rows 0..k, k = n + 6, of rows 0..2k + 1
    for (int32_t b = first; b + points - 1 <= last; b += points + 1) {
      for (int32_t j = 1; j <= half; ++j) {
        segments.push_back({list(b + j - 1, 0).AsDouble(), list(b + j - 1, 1).AsDouble(),
                            list(b + j, 0).AsDouble(), list(b + j, 1).AsDouble()});
      }
    }
  }

  /// The largest polar angle (radians, from +y toward +x) of the flanks on the circle of
  /// radius R: the half space angle the tool has cut there. −inf when no flank reaches R.
  double LargestPolarAngle(double R) const {
    double best = -std::numeric_limits<double>::infinity();
    for (const Segment& s : segments) {
      const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
      const double a = dx * dx + dy * dy;
      const double b = 2 * (s.x0 * dx + s.y0 * dy);
      const double c = s.x0 * s.x0 + s.y0 * s.y0 - R * R;
      const double disc = b * b - 4 * a * c;
      if (a == 0 || disc < 0) continue;
      const double root = std::sqrt(disc);
      for (const double t : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
        if (t < 0 || t > 1) continue;
        const double angle = std::atan2(s.x0 + t * dx, s.y0 + t * dy);
        if (angle > best) best = angle;
      }
    }
    return best;
  }
};

/// inv a = tan a − a.
inline double Inv(double a) { return std::tan(a) - a; }

/// The involute flank of a gear (z, mn, αn in degrees, β in degrees, normal shift x) as the
/// half space angle at radius R: ηb/2 + inv(arccos(rb/R)), ηb = π/z − 2·inv αt − 4·tan αn·x/z.
struct InvoluteFlank {
  double z, mn, alpha_n_deg, beta_deg, x;
  double AlphaT() const {
    return std::atan(std::tan(alpha_n_deg * M_PI / 180) / std::cos(beta_deg * M_PI / 180));
  }
  double BaseRadius() const {
    return z * mn / std::cos(beta_deg * M_PI / 180) * std::cos(AlphaT()) / 2;
  }
  double HalfSpaceAngle(double R) const {
    const double eta_b =
        M_PI / z - 2 * Inv(AlphaT()) - 4 * std::tan(alpha_n_deg * M_PI / 180) * x / z;
    return eta_b / 2 + Inv(std::acos(BaseRadius() / R));
  }
};

}  // namespace krv::test
