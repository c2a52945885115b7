/*
 * Computes the x of a profile at a given y from a tip connecting arc and a crowning arc, and
 * builds a table of profile points. CheckTipArc copies the points, centres and radii of a
 * CrowningArc into the shared profile_check state, and refuses an arc whose end lies on the wrong
 * side of the tip centre. ProfileX reads only that state, so CheckTipArc must run before it, as
 * CheckedProfilePoints ensures. ProfileX picks its piece by y: above the arc end, above the
 * evaluation end, or below it.
 */
#include "modification/ProfileCheckModule.h"

#include <cmath>

#include "frame/Host.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::modification {
namespace {

constexpr double kNoTipArc = 1e-6;  // a tip radius below this is no arc
constexpr double kVertical = 1e-6;  // two x closer than this make a vertical line

const krv::Array& Positions(const krv::Value& positions) {
  if (!positions.IsArray()) throw krv::RuntimeError(krv::err::kTypeMismatch);
  return positions.AsArray();
}

}  // namespace

void CheckTipArc(CrowningArc& arc, int16_t& flag) {
  ProfileCheckModule& c = profile_check;
  c.tipX = arc.X3;
  c.tipY = arc.Y3;
  const generation::Point end = arc.TipArcEnd();
  c.arcEndX = end.x;
  c.arcEndY = end.y;
  c.evalEndX = arc.X2;
  c.evalEndY = arc.Y2;
  c.evalStartX = arc.X1;
  c.evalStartY = arc.Y1;
  const krv::Value centre = arc.TipArcCenter();
  if (!centre.IsArray()) throw krv::RuntimeError(krv::err::kTypeMismatch);
  c.tipCenter = {krv::ToDouble(centre.AsArray()(0)), krv::ToDouble(centre.AsArray()(1))};
  c.tipRadius = arc.TipArcRadius;
  c.crownCenter = arc.CrowningCenter().AsArray();
  c.crownRadius = arc.CrowningRadius();
  const bool minus_x = arc.TurnsTowardsMinusX();
  // Which side counts as wrong depends on the turning direction. Towards −x, the arc is refused
  // when the tip centre x exceeds the arc end x.
  const bool refused = minus_x ? c.tipCenter[0] > c.arcEndX : c.arcEndX > c.tipCenter[0];
  if (refused) {
    frame::MsgBox(kTipArcRefusedMessage, 0);
    flag = kStop;
  }
}

double ProfileX(double y) {
  const ProfileCheckModule& c = profile_check;
  // Above the arc end: with a tip radius under kNoTipArc, the line through the tip point and the
  // arc end is used; otherwise the tangent at the arc end.
  if (y >= c.arcEndY) {
    if (krv::ToDouble(c.tipRadius) < kNoTipArc) {
      if (std::abs(c.arcEndX - c.tipX) < kVertical) return c.tipX;
      return krv::Div(c.arcEndX - c.tipX, c.arcEndY - c.tipY) * (y - c.tipY) + c.tipX;
    }
    const double tx = c.tipCenter.at(0), ty = c.tipCenter.at(1);
    // The tangent to the tip circle at E.
    return c.arcEndX - krv::Div((y - c.arcEndY) * (c.arcEndY - ty), c.arcEndX - tx);
  }
  if (y >= c.evalEndY) {  // on the tip connecting arc
    const double tx = c.tipCenter.at(0), ty = c.tipCenter.at(1);
    const double r = krv::ToDouble(c.tipRadius);
    const double s = krv::Sqrt(r * r - (y - ty) * (y - ty));
    // The centre's sign picks the circle side towards x = 0. Example: centre x −5, r 2 and y = ty
    // give −3.
    return tx < 0 ? tx + s : tx - s;
  }
  if (y < c.evalEndY) {  // on the crowning arc, continued below P1
    // A string radius means the crowning has no finite circle, so the straight line through P1 and
    // P2 is used instead.
    if (c.crownRadius.IsString()) {
      if (std::abs(c.evalStartX - c.evalEndX) < kVertical) return c.evalEndX;
      return krv::Div(c.evalStartX - c.evalEndX, c.evalStartY - c.evalEndY) * (y - c.evalEndY) +
             c.evalEndX;
    }
    const double cx = krv::ToDouble(c.crownCenter(0)), cy = krv::ToDouble(c.crownCenter(1));
    const double R = krv::ToDouble(c.crownRadius);
    const double q = R * R - (y - cy) * (y - cy);
    // A negative q means y lies beyond the crowning circle's vertical reach. kNoSolution makes
    // ShapeProfilePoints stop with kStop.
    if (q < 0) {
      frame::MsgBox(kCrowningTooLargeMessage, 0);
      return kNoSolution;
    }
    const double s = krv::Sqrt(q);
    if (cx < 0) return cx + s;
    if (cx > 0) return cx - s;
    return 0;
  }
  return 0;  // y compares neither way
}

krv::Value ProfileXAtRollLength(double y) { return ProfileX(y); }

krv::Value ShapeProfilePoints(const krv::Value& positions, CrowningArc& /*arc*/, int16_t& flag) {
  const krv::Array& table = Positions(positions);
  // The rows run from 0 to n inclusive, so the table holds n + 1 points.
  const int16_t n = krv::CInt(static_cast<double>(table.UBound(1)));
  krv::Array points = krv::Array::Matrix(0, n, 0, 5);
  // A 16-bit counter: the point number i + 1 of row 32767 raises 6, as the host's Integer
  // does, before that row's profile is looked up.
  for (int16_t i = 0; i <= n; krv::Step(i)) {
    const int16_t number = krv::Int16(i + 1);
    const double y = krv::ToDouble(table(i, 1));
    const double x = ProfileX(y);
    if (x == kNoSolution) {
      flag = kStop;
      return {};
    }
    points(i, 0) = static_cast<double>(number);
    // Column 0 of the input row is carried over; x fills both columns 3 and 4, and column 5 starts
    // at 0.
    points(i, 1) = krv::ToDouble(table(i, 0));
    points(i, 2) = y;
    points(i, 3) = x;
    points(i, 4) = x;
    points(i, 5) = 0.0;
  }
  return krv::Value(std::move(points));
}

krv::Value CheckedProfilePoints(const krv::Value& positions, CrowningArc& arc, int16_t& flag) {
  // This fills profile_check, which ShapeProfilePoints relies on through ProfileX; a refused arc
  // returns an empty value with flag set to kStop.
  CheckTipArc(arc, flag);
  if (flag == kStop) return {};
  return ShapeProfilePoints(positions, arc, flag);
}

}  // namespace krv::modification
