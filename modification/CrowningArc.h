// modification/CrowningArc.h: the target profile of one tooth flank (class CrowningArc,
// registry class 17) in the profile plane: x the profile deviation, y the roll length from the
// base circle, both in one length unit and treated as an ordinary Euclidean plane.
//
// The profile runs along the crowning arc from P1 (X1, Y1) to P2 (X2, Y2) (sagitta Crowning
// over the chord, a straight line for 0), then along the tip connecting arc of radius
// TipArcRadius, which starts at P2 tangent to the crowning arc, to its end point E, and from E
// along the tangent to P3 (X3, Y3), the effective tip. The class also gives the single arc
// through the three points.
//
//   CrowningArc a;                       // P1 (0, 10), P2 (0, 20), h 0.01
//   a.Y1 = 10; a.Y2 = 20; a.Crowning = 0.01;
//   a.CrowningRadius();                  // 1250.005
//   a.CrowningCenter();                  // about (−1249.995, 15)
//
// Results are Values as the sheet receives them: "∞" an infinite radius, "－" a coordinate that
// does not exist (the centre of a straight line), 9999999 (kNoSolution) no tip-arc centre.
// Nothing is cached; the only side effect is TipArcEndPoint's snap of TipArcRadius.
//
// Errors (nothing is caught): 11 a zero divisor (a normal at P2 with slope 0 in TipArcSide),
// 5 a negative root (a tip point inside the tip circle in TipArcEndPoint), 13 TipArcEndPoint
// when TipArcCenter gave 9999999. The plane geometry's off-line box can appear inside
// TipArcCenter (generation/PlaneGeometry.h).
#pragma once

#include <cstdint>
#include <optional>

#include "frame/Registry.h"
#include "generation/PlaneGeometry.h"
#include "runtime/Value.h"

namespace krv::modification {

inline constexpr const char* kInfinite = "∞";
inline constexpr const char* kNoCoordinate = "－";

class CrowningArc : public krv::rt::InstanceFields {
 public:
  static constexpr int32_t kRegistryNumber = frame::kCrowningArc;

  // The eight fields, in record order; public variables of the class, 0 when created.
  double Crowning = 0;  // h, sagitta over P1P2: > 0 bulges towards +x, < 0 towards −x
  double X1 = 0, Y1 = 0;  // P1, profile evaluation start
  double X2 = 0, Y2 = 0;  // P2, profile evaluation end
  double X3 = 0, Y3 = 0;  // P3, effective tip
  double TipArcRadius = 0;  // r of the tip connecting arc

  /// Signed R = ((c/2)² + h²) / 2h over the chord c = |P1P2|, or "∞" for h = 0.
  krv::Value CrowningRadius() const;
  /// Array (0 To 1): the centre of the crowning arc on the bisector of P1P2 at |R| from P1,
  /// on the −x side for R > 0 and the +x side for R < 0 (by the sign of the absolute x of the
  /// candidate points); ("－", "－") for a straight profile.
  krv::Value CrowningCenter() const;
  /// The radius of the circle tangent to the profile at P2 through P3, or "∞" when the normal
  /// at P2 and the bisector of P2P3 are parallel (a straight profile with X3 = X2).
  krv::Value MaxTipArcRadius() const;
  /// True (−1) when P3 lies on the −x side of the tangent at P2 (always for a straight
  /// profile), False (0) otherwise.
  krv::Value TipArcSide() const;
  /// Array (0 To 1) of Doubles: the tip-arc centre on the normal at P2 at r from P2, on the −x
  /// side for TipArcSide True; or the number 9999999 (P2 off its normal by more than 0.001).
  krv::Value TipArcCenter() const;
  /// Array (0 To 1) of Doubles: E, where a straight line from P3 touches the tip circle (the
  /// touching point with the larger x for side True, the smaller for False); P3 when the
  /// tangent length is below 1e-5. When |d − r| < 1e-5 (d the distance from the centre to P3)
  /// TipArcRadius is set to d first.
  krv::Value TipArcEndPoint();
  /// CircleThroughThreePoints(P1, P2, P3): centre x, centre y, radius or ("－", "－", "∞").
  krv::Value ThreePointArcCenter() const;
  /// Sagitta R3 − √(R3² − (c/2)²) of the three-point arc over P1P2; the Integer 0 when the
  /// radius is "∞".
  krv::Value ThreePointArcCrowning() const;

  // ---- The same on plain numbers, for the profile check ------------------------------------

  /// The crowning radius, none for a straight profile.
  std::optional<double> CrowningRadiusValue() const;
  /// The crowning centre, none for a straight profile.
  std::optional<generation::Point> CrowningCentre() const;
  /// The normal at P2: y = Y2 for a straight profile, else the radius line through P2.
  generation::Line NormalAtP2() const;
  bool TurnsTowardsMinusX() const;
  /// The tip-arc centre, none when PointsAtDistance found P2 off the normal.
  std::optional<generation::Point> TipArcCentre() const;
  /// E (may snap TipArcRadius); 13 without a tip-arc centre.
  generation::Point TipArcEnd();

 private:
  double Chord() const;
};

}  // namespace krv::modification
