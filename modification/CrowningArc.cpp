/*
 * Computes the flank profile geometry afresh from the eight fields on every call. The numeric
 * members form a chain: crowning radius, crowning centre, normal at P2, tip-arc side and centre,
 * tip-arc end. Each recomputes the steps before it, and the Value members wrap them for the sheet.
 * Line and circle work goes to generation's plane geometry; divisions and roots go through
 * krv::Div and krv::Sqrt.
 */
#include "modification/CrowningArc.h"

#include <cmath>

#include "runtime/Array.h"
#include "runtime/Checked.h"
#include "runtime/Errors.h"

namespace krv::modification {
namespace {

using generation::Circle;
using generation::Line;
using generation::Point;

constexpr double kSnapTolerance = 1e-5;  // tip point on the tip circle
constexpr double kNoTangent = 1e-5;      // tangent length from P3: none

krv::Value PointValue(double x, double y) {
  krv::Array a = krv::Array::Vector(0, 1);
  a(0) = x;
  a(1) = y;
  return krv::Value(std::move(a));
}

}  // namespace

double CrowningArc::Chord() const {
  return krv::Sqrt((X2 - X1) * (X2 - X1) + (Y2 - Y1) * (Y2 - Y1));
}

std::optional<double> CrowningArc::CrowningRadiusValue() const {
  const double h = Crowning;
  if (h == 0) return std::nullopt;
  const double half_c = Chord() / 2;
  // The sign follows h: chord 8 and h 1 give (16 + 1)/2 = 8.5, and h −1 gives −8.5.
  return krv::Div(half_c * half_c + h * h, 2 * h);
}

krv::Value CrowningArc::CrowningRadius() const {
  const auto R = CrowningRadiusValue();
  if (!R) return kInfinite;
  return *R;
}

std::optional<Point> CrowningArc::CrowningCentre() const {
  const Line bisector = generation::BisectorOf({X1, Y1}, {X2, Y2});
  const auto R = CrowningRadiusValue();
  if (!R) return std::nullopt;
  // The two points of the bisector at |R| from P1, the one with the larger x first.
  const generation::PointPair c =
      generation::IntersectLineCircle(bisector, Circle{{X1, Y1}, std::abs(*R)});
  // Example for R < 0: h −0.01 over P1 (0, 10), P2 (0, 20) gives R −1250.005, and p0 (about
  // 1249.995, 15) is not negative, so it is the centre.
  if (*R > 0) return c.p0.x > 0 ? c.p1 : c.p0;
  return c.p0.x < 0 ? c.p1 : c.p0;
}

krv::Value CrowningArc::CrowningCenter() const {
  const auto centre = CrowningCentre();
  if (!centre) {
    krv::Array a = krv::Array::Vector(0, 1);
    a(0) = kNoCoordinate;
    a(1) = kNoCoordinate;
    return krv::Value(std::move(a));
  }
  return PointValue(centre->x, centre->y);
}

Line CrowningArc::NormalAtP2() const {
  const auto centre = CrowningCentre();
  if (!centre) return {0, Y2};
  return generation::LineThrough({X2, Y2}, *centre);
}

// The centre lies on the normal at P2 for tangency there and on the bisector of P2P3 for equal
// distance to both points, so it is their intersection; its distance to P3 is the radius.
krv::Value CrowningArc::MaxTipArcRadius() const {
  const Line normal = NormalAtP2();
  const Line bisector = generation::BisectorOf({X2, Y2}, {X3, Y3});
  const Point q = generation::IntersectLines(normal, bisector);
  if (q.x == kNoSolution) return kInfinite;
  return krv::Sqrt((Y3 - q.y) * (Y3 - q.y) + (X3 - q.x) * (X3 - q.x));
}

bool CrowningArc::TurnsTowardsMinusX() const {
  if (!CrowningRadiusValue()) return true;
  const Line normal = NormalAtP2();
  // With a normal of slope 1 through P2 (0, 20), the tangent is y = −x + 20 and reaches Y3 25 at x
  // −5, so X3 −6 gives True.
  const double m = krv::Div(-1, normal.slope);  // the tangent at P2
  const double t = Y2 - m * X2;
  const double xt = krv::Div(Y3 - t, m);  // where the tangent reaches the tip's height
  return xt >= X3;
}

krv::Value CrowningArc::TipArcSide() const { return TurnsTowardsMinusX(); }

std::optional<Point> CrowningArc::TipArcCentre() const {
  const bool minus_x = TurnsTowardsMinusX();
  const Line normal = NormalAtP2();
  // The two points on the normal at TipArcRadius from P2; the −x side takes the one with the
  // smaller x, the other side the larger, and p0 on a tie.
  const generation::PointPair s = generation::PointsAtDistance(normal, TipArcRadius, X2, Y2);
  if (s.p0.x == kNoSolution) return std::nullopt;
  if (minus_x && s.p1.x < s.p0.x) return s.p1;
  if (!minus_x && s.p1.x > s.p0.x) return s.p1;
  return s.p0;
}

krv::Value CrowningArc::TipArcCenter() const {
  const auto centre = TipArcCentre();
  if (!centre) return kNoSolution;
  return PointValue(centre->x, centre->y);
}

Point CrowningArc::TipArcEnd() {
  const auto centre = TipArcCentre();
  if (!centre) throw krv::RuntimeError(krv::err::kTypeMismatch);  // 9999999 is no array
  const Point T = *centre;
  const double d = krv::Sqrt((X3 - T.x) * (X3 - T.x) + (Y3 - T.y) * (Y3 - T.y));
  // The snap makes a P3 lying on the tip circle within 1e-5 give a zero tangent length, instead of
  // the root of a tiny negative number (5).
  if (std::abs(d - TipArcRadius) < kSnapTolerance) TipArcRadius = d;
  const double r = TipArcRadius;
  const double L = krv::Sqrt(d * d - r * r);  // tangent length from P3
  if (std::abs(L) < kNoTangent) return {X3, Y3};
  // The touching points are where the tip circle meets the circle about P3 with radius L: centre
  // (0, 0), r 3 and P3 (0, 5) give L 4 and (±2.4, 1.8), and the −x side takes (2.4, 1.8).
  const generation::PointPair i = generation::IntersectCircles({T, r}, {{X3, Y3}, L});
  if (TurnsTowardsMinusX()) return i.p1.x > i.p0.x ? i.p1 : i.p0;
  return i.p1.x < i.p0.x ? i.p1 : i.p0;
}

krv::Value CrowningArc::TipArcEndPoint() {
  const Point e = TipArcEnd();
  return PointValue(e.x, e.y);
}

krv::Value CrowningArc::ThreePointArcCenter() const {
  return generation::CircleThroughThreePoints(X1, Y1, X2, Y2, X3, Y3);
}

krv::Value CrowningArc::ThreePointArcCrowning() const {
  const krv::Value R3 = ThreePointArcCenter().AsArray()(2);
  if (R3.IsString()) return int16_t{0};
  const double r3 = R3.AsDouble();
  const double half_c = Chord() / 2;
  // Example: r3 5 over a chord of 8 gives 5 − 3 = 2.
  return r3 - krv::Sqrt(r3 * r3 - half_c * half_c);
}

}  // namespace krv::modification
