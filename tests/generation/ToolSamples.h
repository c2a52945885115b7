// Sample gears and end mills of the generation tests, and the measure of how far a generated
// flank stands off the involute, computed from the tool polygons alone.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "gear/GearGeometry.h"
#include "gear/GearMath.h"
#include "generation/PointTable.h"
#include "generation/ToolRecords.h"
#include "generation/ToolShape.h"

namespace krv::test {

inline constexpr double kPi = std::numbers::pi;
inline double Rad(double deg) { return deg * kPi / 180; }
inline double Inv(double a) { return std::tan(a) - a; }

inline gear::GearGeometry MakeGear(double z, double mn, double an_deg, double b_deg, double xn) {
  gear::GearGeometry g;
  g.SetTeeth(z);
  g.SetNormalModule(mn);
  g.SetNormalPressureAngle(an_deg);
  g.SetHelixAngle(b_deg);
  g.SetThicknessKind(std::string(gear::kKindNormalShift));
  g.SetThicknessValue(xn);
  return g;
}

/// An end mill as the driver sets it up from the sheet: cutting length 10, shoulder 45°,
/// shank 6, holder 40 long and 20 wide; the shank starts where the 45° shoulder reaches it.
inline generation::ToolShape MakeTool(double R, double W, double taper_deg = 0,
                                      double cut_length = 10) {
  generation::ToolShape t;
  t.SetKind(std::string(generation::kKindEndmill));
  t.SetTaperAngle(taper_deg);
  t.SetNoseRadius(R);
  t.SetTipWidth(W);
  const double D = 6;
  t.SetShankDiameter(D);
  t.SetCutLength(cut_length);
  const double theta = Rad(taper_deg);
  const double full = 2 * R * (1 - std::sin(theta)) / std::cos(theta);
  const double Dc = (W == 0 ? full : W) + 2 * cut_length * std::tan(theta);
  t.SetShankStartLength(cut_length + (D - Dc) * 0.5 / std::tan(Rad(45)));
  t.SetHolderLength1(40);
  t.SetHolderLength2(40);
  for (auto set : {&generation::ToolShape::SetHolderRightX1, &generation::ToolShape::SetHolderRightX2,
                   &generation::ToolShape::SetHolderRightX3})
    (t.*set)(10);
  for (auto set : {&generation::ToolShape::SetHolderLeftX1, &generation::ToolShape::SetHolderLeftX2,
                   &generation::ToolShape::SetHolderLeftX3})
    (t.*set)(-10);
  return t;
}

inline generation::DiskToolSpec MakeSettings(std::string kind, double n, double start, double end,
                                             double offset, double ramp_start, double ramp_end) {
  generation::DiskToolSpec s;
  s.ToolKind = std::move(kind);
  s.PositionCount = n;
  s.StartDiameter = start;
  s.EndDiameter = end;
  s.OffsetLength = offset;
  s.RampStart = ramp_start;
  s.RampEnd = ramp_end;
  return s;
}

/// The polar angle of (x, y) from +y, clockwise positive (towards +x).
inline double PolarFromY(double x, double y) { return std::atan2(x, y); }

/// The smallest polar angle at radius r over the closed polygons of flank L of a rotated
/// outline table (columns 1, 2; blocks separated by blank rows); +inf when no polygon reaches r.
inline double SmallestPolarAngle(const generation::PointTable& rotated, double r) {
  double best = std::numeric_limits<double>::infinity();
  const int32_t lb = rotated.LBound(1), ub = rotated.UBound(1);
  int32_t first = lb;
  while (first <= ub) {
    int32_t last = first;
    while (last + 1 <= ub && !rotated.IsBlank(last + 1)) ++last;
    for (int32_t k = first; k <= last; ++k) {
      const int32_t next = k == last ? first : k + 1;  // closed polygon
      const double x0 = rotated(k, 1), y0 = rotated(k, 2);
      const double dx = rotated(next, 1) - x0, dy = rotated(next, 2) - y0;
      // |p0 + t·d| = r:  (d·d) t² + 2 (p0·d) t + p0·p0 − r² = 0
      const double a = dx * dx + dy * dy;
      if (a == 0) continue;
      const double b = x0 * dx + y0 * dy;
      const double c = x0 * x0 + y0 * y0 - r * r;
      const double disc = b * b - a * c;
      if (disc < 0) continue;
      for (const double t : {(-b - std::sqrt(disc)) / a, (-b + std::sqrt(disc)) / a}) {
        if (t < 0 || t > 1) continue;
        best = std::min(best, PolarFromY(x0 + t * dx, y0 + t * dy));
      }
    }
    first = last + 1;
    while (first <= ub && rotated.IsBlank(first)) ++first;
  }
  return best;
}

/// How far the generated flank L stands off the involute at radius r, along the flank normal
/// in the normal section (positive: material left; negative: the tool cut into the flank).
/// The involute of flank L lies at the polar angle −(ηb/2 + inv α) + OffsetAngle, cos α = rb/r;
/// an angle δ at radius r is rb·δ along the transverse normal of an involute, rb·δ·cos βb along
/// the true normal.
inline double FlankDeviation(const generation::PointTable& rotated, double r, double rb,
                             double eta_b, double offset_angle, double beta_b) {
  const double involute = -(eta_b / 2 + Inv(std::acos(rb / r))) + offset_angle;
  return (SmallestPolarAngle(rotated, r) - involute) * rb * std::cos(beta_b);
}

}  // namespace krv::test
