// hob/HobProfile.h: the basic rack of the hob (the tool tooth in the normal section) that
// generates the gear of the hob sheets: its thirteen inputs, every rack dimension derived from
// them, the diameters and the undercut verdict the rack gives on a gear, the validity checks
// that decide whether a drawing may be made, the tip-chamfer solvers and the point lists the
// sheets and charts draw.
//
// Usage: create, set the properties, call members. Nothing is cached: every member recomputes
// from the current properties.
//
//   HobProfile p;
//   p.SetModule(2); p.SetPressureAngle(20); p.SetToolAddendum(2.5); p.SetToolThickness(PI);
//   p.SetWholeDepth(4.5); p.SetTipRadius(0.5); p.SetTipChamfer("あり");
//   p.SetChamferHeight(3.9); p.SetChamferAngle(35); p.SetProtuberance("なし");
//   p.TipWidth();                        // 1.32174
//   p.FormDiameter(30, 0, 0);            // 56.92211
//   p.ChamferStartDiameter(30, 0, 0);    // 63.03953
//
// Units and frames: lengths in mm; angles are stored and passed in degrees (FlankPointAt's
// flank angle alone is in radians) and become radians as angle·(PI/180) with the workbook's
// PI = 3.14159265358979. Heights on the rack run from the tool tip line toward the tool root
// line; flank angles are measured from the tooth's centre line. The datum line is the height
// where the tool tooth is PI·m/2 thick. The gear-side members take the number of teeth z, the
// helix angle β in degrees and the normal profile-shift coefficient x; they only read them.
//
// Errors (krv::RuntimeError, never inf or NaN): 11 a zero divisor (cos β = 0 at β = 90°,
// tan α = 0 at α = 0, z = 0, a step or divisions of 0, ProtuberanceRise of a protuberance
// angle 0); 5 the square root of a negative number (a diameter inside the base circle of the
// flank asked about); 6 a non-finite or out-of-range result (a point count beyond 16 bits).
// IsInvalid raises nothing for the inputs it checks; it reports through message boxes.
//
// Known limit of the model: with a protuberance, FormDiameter takes the rack point at the
// protuberance height hp, but the curve the transition flank generates meets the involute
// above that point: for usual protuberance racks on z 30, m 2 the involute really starts
// 0.2 to 0.45 mm higher in diameter. Without protuberance the formula is exact.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "runtime/Array.h"
#include "runtime/NoSolution.h"
#include "runtime/cbinrtl/Entries.h"

namespace krv::hob {

// Messages of IsInvalid: reason, CR LF, consequence; shown with OK only, no icon, the host's
// default title.
inline constexpr const char* kBadProtuberanceAngleMessage = "プロチュ角度が正しく有りません。";
inline constexpr const char* kNoRootLandMessage =
    "ホブの刃底が成立していません。\r\n刃丈や歯先面取りを見直してください。";
inline constexpr const char* kProtuberanceAngleTooSmallMessage =
    "プロチュ角度が小さすぎます。\r\nプロチュ角度を大きくするかプロチュ量を減らしてください。";
inline constexpr const char* kProtuberanceHeightTooSmallMessage =
    "プロチュ刃丈が小さすぎます。\r\nコンボボックスに示す最小値より大きな値を入力してください。";
inline constexpr const char* kTipRadiusTooLargeMessage =
    "刃先Rが大きすぎます。\r\n刃先Rを見直して下さい。";
inline constexpr const char* kChamferTooHighMessage =
    "面取り刃丈が全歯丈より大きいです。\r\n面取り刃丈か全歯丈を見直して下さい。";
inline constexpr const char* kDrawingStoppedMessage = "描画を中止します。";

/// Registry class 11. The fields are stored in the order of the class's instance record.
class HobProfile : public krv::rt::InstanceFields {
 public:
  static constexpr int32_t kRegistryNumber = 11;

  // ---- Properties: plain fields; a new instance holds 0 and "" ----------------------------

  /// Normal module m.
  double Module() const noexcept { return module_; }
  void SetModule(double v) noexcept { module_ = v; }
  /// Pressure angle α of the main flank, degrees.
  double PressureAngle() const noexcept { return pressure_angle_; }
  void SetPressureAngle(double v) noexcept { pressure_angle_ = v; }
  /// ha: height of the line on which the tool thickness is given.
  double ToolAddendum() const noexcept { return tool_addendum_; }
  void SetToolAddendum(double v) noexcept { tool_addendum_ = v; }
  /// s: tool tooth thickness at height ha.
  double ToolThickness() const noexcept { return tool_thickness_; }
  void SetToolThickness(double v) noexcept { tool_thickness_ = v; }
  /// h: height of the tool root line (whole depth of the tool tooth).
  double WholeDepth() const noexcept { return whole_depth_; }
  void SetWholeDepth(double v) noexcept { whole_depth_ = v; }
  /// r: tool tip radius.
  double TipRadius() const noexcept { return tip_radius_; }
  void SetTipRadius(double v) noexcept { tip_radius_ = v; }
  /// "あり" when the tool has a chamfer flank (a tip chamfer on the gear), "なし" when not.
  const std::string& TipChamfer() const noexcept { return tip_chamfer_; }
  void SetTipChamfer(std::string v) noexcept { tip_chamfer_ = std::move(v); }
  /// hc: height at which the chamfer flank starts.
  double ChamferHeight() const noexcept { return chamfer_height_; }
  void SetChamferHeight(double v) noexcept { chamfer_height_ = v; }
  /// γ: angle of the chamfer flank, degrees.
  double ChamferAngle() const noexcept { return chamfer_angle_; }
  void SetChamferAngle(double v) noexcept { chamfer_angle_ = v; }
  /// "あり" when the tool has a protuberance, "なし" when not.
  const std::string& Protuberance() const noexcept { return protuberance_; }
  void SetProtuberance(std::string v) noexcept { protuberance_ = std::move(v); }
  /// pr: outward offset of the protuberance flank, normal to the main flank.
  double ProtuberanceAmount() const noexcept { return protuberance_amount_; }
  void SetProtuberanceAmount(double v) noexcept { protuberance_amount_ = v; }
  /// αpr: angle between the protuberance transition flank and the main flank, degrees.
  double ProtuberanceAngle() const noexcept { return protuberance_angle_; }
  void SetProtuberanceAngle(double v) noexcept { protuberance_angle_ = v; }
  /// hp: height at which the protuberance transition meets the main flank.
  double ProtuberanceHeight() const noexcept { return protuberance_height_; }
  void SetProtuberanceHeight(double v) noexcept { protuberance_height_ = v; }

  // ---- Rack dimensions ---------------------------------------------------------------------

  /// The three property angles in radians.
  double PressureAngleRad() const;
  double ChamferAngleRad() const;
  double ProtuberanceAngleRad() const;
  /// PI·m/2.
  double HalfPitch() const;
  /// Height of the datum line, ha + (PI·m/2 − s)/2/tan α. 2.5 for m 2, α 20, ha 2.5, s = PI.
  double DatumAddendum() const;
  /// Width of the tip line between the extended flanks: s − 2·ha·tan α, plus 2·pr/cos α with
  /// Protuberance "あり"; 0 for a Protuberance text other than "あり", "なし" or "".
  double TipWidth() const;
  /// The straight part of the tip line left by the two tip radii.
  double TipFlatWidth() const;
  /// The tip radius at which the two tip radii meet.
  double MaxTipRadius() const;
  /// Half the bottom land between two tool teeth; negative when the teeth overlap.
  double RootHalfWidth() const;
  /// r − r·sin α: the height where the tip radius meets the flank beside it.
  double TipRadiusHeight() const;
  /// With Protuberance "あり", pr·cos αp / sin(α − αp), αp = α − αpr: the height over which
  /// the transition flank returns to the main flank (11 for αpr = 0); otherwise 0.
  double ProtuberanceRise() const;

  // ---- On a gear of z teeth, helix angle β (degrees), normal profile shift x ----------------

  /// df = mt·z − 2·DatumAddendum + 2·m·x. 55 for the example rack on z 30, β 0, x 0.
  double RootDiameter(double z, double beta_deg, double x) const;
  /// The diameter at which the generated involute starts (see the limit with a protuberance
  /// above). 56.92211 for the example rack on z 30, β 0, x 0; d when that rack line lies on the
  /// pitch circle.
  double FormDiameter(double z, double beta_deg, double x) const;
  /// "あり" when the lowest point of the straight flank (at TipRadiusHeight, whatever the
  /// protuberance) passes inside the interference point of the base circle, else "なし".
  std::string Undercut(double z, double beta_deg, double x) const;

  // ---- Tip chamfer -------------------------------------------------------------------------

  /// The diameter at which the flank the chamfer flank generates meets the involute, by
  /// bisection to 1e-10 between D1 (the chamfer-height point) and D2 (the tool root line).
  /// kNoSolution when the two flanks do not cross between them, or when the bisection cannot
  /// meet its tolerance (it stops once its midpoint no longer changes, at 200 steps at most).
  /// 63.03953 for the example rack on z 30, β 0, x 0. With γ = α the flanks agree everywhere
  /// and the result is (D1 + D2)/2.
  double ChamferStartDiameter(double z, double beta_deg, double x) const;
  /// The x-coordinate, in the frame turning with the gear, of the point at diameter D of the
  /// gear flank that a straight tool flank of transverse angle a (radians, base diameter dbf)
  /// generates, the flank passing through the chamfer-height point; d the pitch diameter, df
  /// the root diameter, W the transverse tool thickness at the chamfer height.
  double FlankPointAt(double D, double a, double dbf, double d, double df, double W) const;
  /// Arc tooth thickness at diameter D of the tooth whose flank the chamfer flank generates.
  /// 1.18459 for the example rack on z 30, β 0, x 0 at D = 64 (the involute tooth: 1.47480).
  double ChamferThicknessAt(double z, double beta_deg, double x, double D) const;
  /// The ChamferHeight that makes ChamferStartDiameter equal Dt, by bisection to 1e-6 on a
  /// private copy of this rack whose whole depth reaches Dt − df (two GearGeometry instances
  /// and the copy are made through the registry and released on return; this instance is left
  /// unchanged). kNoSolution when Dt cannot be reached. 3.9 for Dt = 63.03953 on the example.
  double ChamferHeightFor(double z, double beta_deg, double x, double Dt) const;

  // ---- Validity --------------------------------------------------------------------------

  /// Runs the seven checks in order, each failing one with its message box (OK only, no icon,
  /// default title), then "描画を中止します。" when any failed, and returns whether one did.
  /// Checks 1 and 2 rewrite the instance for good: without chamfer ChamferHeight := WholeDepth
  /// and ChamferAngle := 0; without protuberance ProtuberanceAmount := 0, ProtuberanceHeight
  /// := TipRadiusHeight and ProtuberanceAngle := 0. A protuberance angle outside (0, α] fails
  /// check 2, and checks 4 and 5 (which need ProtuberanceRise) are then skipped.
  bool IsInvalid();

  // ---- Point lists: 2-column krv::Arrays of doubles (x, y), Empty rows between polylines ----

  /// The tool tooth outline with the bottom lands on both sides, rows 0 to 2n + 13, n =
  /// RoundUp((90 − α)/step, 0) − 1 tip-arc points; x across the tooth (0 on its centre line),
  /// y from the datum line toward the root line. Normalises the instance as IsInvalid's checks
  /// 1 and 2 do (no angle test, no messages).
  krv::Array ProfilePoints(double step);
  /// ProfilePoints in the transverse section: x / cos β, y + m·x.
  krv::Array TransverseProfile(double step, double beta_deg, double x);
  /// The outline rolled over the gear at 2K + 1 positions −K..K, the gear turning by
  /// (2·PI/z)·pitches/divisions between two; blocks of L + 1 rows with one Empty row between
  /// two blocks ((2K + 1)·(L + 2) − 1 rows). Gear centre at the origin, y-axis through the
  /// middle of the space the tool tooth cuts at position 0.
  krv::Array RackPositions(double step, double z, double beta_deg, double x, double pitches,
                           double divisions);
  /// The generated tooth profile sampled from the same positions, from the tooth tip on its
  /// centre line down to the middle of the space, one Empty row, then the samples mirrored;
  /// 1-based (through Transpose), one row per entry. Sampling step Int(10·m)/1000 (m > 0.1)
  /// or Int(100·m)/10000; 5 when that step is 0 (m below 0.01).
  krv::Array GeneratedProfile(double step, double z, double beta_deg, double x, double pitches,
                              double divisions);

 private:
  // Checks 1 and 2 without the angle test and the messages.
  void NormaliseFlags();

  // The instance record's field order.
  double tool_addendum_ = 0;
  double whole_depth_ = 0;
  double pressure_angle_ = 0;
  double chamfer_angle_ = 0;
  double chamfer_height_ = 0;
  double module_ = 0;
  double tip_radius_ = 0;
  double protuberance_amount_ = 0;
  double protuberance_angle_ = 0;
  double protuberance_height_ = 0;
  std::string protuberance_;
  std::string tip_chamfer_;
  double tool_thickness_ = 0;
};

}  // namespace krv::hob
