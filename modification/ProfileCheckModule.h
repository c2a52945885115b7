// modification/ProfileCheckModule.h: the profile point check (module ProfileCheckModule). It
// turns one flank's CrowningArc into the profile deviation at every generating position: a
// check of the tip connecting arc fills the module's cache from the arc, and the profile is then
// evaluated at each position's roll length:
//   below P2             the crowning arc through P1 and P2 (the line P1P2 when straight),
//                        continued below P1;
//   P2 up to E           the tip connecting arc;
//   E and above          the tangent to the tip circle at E (the line E–P3 without a tip arc).
//
// Notices (OK only, no icon, the host's default title) and the 16-bit stop flag: a failed check
// shows its notice and sets the flag to −1; nothing here ever clears it (the caller starts it
// at 0).
//
// The half of the tip circle and of the crowning circle is chosen by the sign of the centre's
// absolute x (tx < 0, cx < 0): right while the deviations are small against the radii, as
// they are on the profile sheet.
//
// Errors of the arc's methods (11, 5, 13: modification/CrowningArc.h) and a negative root on
// the tip arc are not caught: they reach the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "modification/CrowningArc.h"
#include "runtime/Array.h"
#include "runtime/Value.h"

namespace krv::modification {

inline constexpr const char* kTipArcRefusedMessage =
    "歯先部接続円弧半径が大きく、歯先形状が成り立っていません。\r\n"
    "歯先部接続円弧半径見直して（小さくする）再度計算してください。\r\n"
    "描画を中止します。";
inline constexpr const char* kCrowningTooLargeMessage =
    "歯形クラウニング量が大きすぎます。\r\n見直して再度計算してください。";
inline constexpr int16_t kStop = -1;

/// The module's cache, filled by CheckTipArc from the arc it checks.
struct ProfileCheckModule {
  double tipX = 0, tipY = 0;              // P3
  double arcEndX = 0, arcEndY = 0;        // E
  double evalEndX = 0, evalEndY = 0;      // P2
  double evalStartX = 0, evalStartY = 0;  // P1
  std::vector<double> tipCenter;          // TipArcCenter (x, y)
  krv::Value tipRadius;                   // TipArcRadius after TipArcEndPoint
  krv::Array crownCenter;                 // CrowningCenter: two numbers or two "－"
  krv::Value crownRadius;                 // CrowningRadius: a number or "∞"

  void init() {
    tipCenter.clear();
    crownCenter = krv::Array::Vector(0, -1);
  }
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
inline ProfileCheckModule profile_check;

/// CheckTipArc, then (unless it set the flag) ShapeProfilePoints; Empty when stopped.
/// positions: the generating positions (ToolPositionTable: rows 0..n, column 0 the diameter,
/// column 1 the roll length).
krv::Value CheckedProfilePoints(const krv::Value& positions, CrowningArc& arc, int16_t& flag);
/// Refills the cache from `arc` (TipArcEndPoint may snap its TipArcRadius) and refuses a tip
/// arc whose end point lies beyond the tip-arc centre in the direction the arc turns (equal x
/// is accepted): kTipArcRefusedMessage, flag −1. The cache stays filled either way.
void CheckTipArc(CrowningArc& arc, int16_t& flag);
/// Double array (0 To n, 0 To 5): column 0 the row number i + 1, 1 the diameter, 2 the roll
/// length, 3 and 4 the profile deviation there, 5 zero. When the crowning circle does not reach
/// a position: flag −1 and Empty (the notice was shown once, for that position). `arc` is not
/// read: the points come from the cache of the last CheckTipArc. Rows are counted in 16 bits:
/// n = 32767 raises 6 at the last row's number.
krv::Value ShapeProfilePoints(const krv::Value& positions, CrowningArc& arc, int16_t& flag);
/// The profile deviation at roll length y from the cache; kNoSolution, after
/// kCrowningTooLargeMessage, when the crowning circle does not reach y.
krv::Value ProfileXAtRollLength(double y);
/// The same as a number.
double ProfileX(double y);

}  // namespace krv::modification
