// generation/ToolShape.h: the end mill of one process column of the generation sheets, its
// derived tip quantities and its outline polygons.
//
// Frame of every outline: origin at the tool tip on the tool axis, x across the axis (positive
// to the right), y along the axis away from the tip. Lengths are in the sheet's unit, the
// properties hold angles in degrees; degrees become radians as (θ·PI)/180 with the workbook's
// PI (gear/Constants.h).
//
//   ToolShape t;                         // square end mill, 2 wide, corner radius 0.5
//   t.SetNoseRadius(0.5); t.SetTipWidth(2); t.SetCutLength(10); ...
//   t.FullTipWidth();   // 1: 2R·tan 45°
//   t.TipFlatWidth();   // 1: the flat between the two corner arcs
//   t.OutlinePoints(30).Rows();   // 76
//
// Checks that end the program: a box (OK only, no icon, the host's default title; reason, CR LF,
// consequence), then frame::EndProgram: every module of every subsystem is reset and
// krv::ProgramEnd unwinds to the outermost export, which no ordinary handler stops. The stored
// TipWidth is checked on every read, so the first read after a bad entry ends the run.
//
// Errors (krv::RuntimeError): 11 a zero divisor (a 0 segment count, a tool whose half width at
// the cutting length is 0 cut at p = 0), 5 a cutting plane beyond an untapered tool, 6 a
// non-finite result, 9 an outline with more than 92 arc segments.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "generation/PointTable.h"
#include "runtime/cbinrtl/Entries.h"

namespace krv::generation {

/// The kind the library gives every end mill, and the kind whose left holder points lie at
/// y = DiskWidth (compared exactly: "Disk" is not "disk").
inline constexpr std::string_view kKindEndmill = "endmil";
inline constexpr std::string_view kKindDisk = "disk";

// Messages of the checks (reason, CR LF, consequence).
inline constexpr std::string_view kTipWidthTooSmallMessage =
    "仮想刃先幅が刃先フル時より小さいです。\r\n描画を中止します。";
inline constexpr std::string_view kUsedLengthTooLongMessage =
    "工具の使用長さが長すぎます\r\n歯先面取の描画を中止します。";
inline constexpr std::string_view kCutLengthMismatchMessage =
    "工具の刃丈に不整合が有ります\r\n描画を中止します。";
inline constexpr std::string_view kAxialMismatchReason =
    "工具の刃丈方向に形状不整合の可能性が有ります";
inline constexpr std::string_view kRadialMismatchReason =
    "工具の歯幅・軸方向に形状不整合の可能性が有ります";
/// Second line of checks 2 and 3 in OutlinePoints: the drawing goes on.
inline constexpr std::string_view kContinueDrawing =
    "描画は継続しますが、工具形状に問題が有れば、工具入力値を訂正してください。";
/// Second line of checks 2 and 3 in SectionOutline: the program ends.
inline constexpr std::string_view kCorrectInput = "工具入力値を訂正してください。";

/// Registry class 14.
class ToolShape : public krv::rt::InstanceFields {
 public:
  static constexpr int32_t kRegistryNumber = 14;

  // ---- Properties: setting stores the value; only the TipWidth getter computes ------------

  const std::string& Kind() const noexcept { return kind_; }
  void SetKind(std::string v) noexcept { kind_ = std::move(v); }
  /// Taper (flank) angle θ of the cutting part against the axis, degrees.
  double TaperAngle() const noexcept { return taper_deg_; }
  void SetTaperAngle(double v) noexcept { taper_deg_ = v; }
  /// Corner radius R.
  double NoseRadius() const noexcept { return R_; }
  void SetNoseRadius(double v) noexcept { R_ = v; }
  /// Disk width: the y of the left holder points of kind "disk" only.
  double DiskWidth() const noexcept { return disk_width_; }
  void SetDiskWidth(double v) noexcept { disk_width_ = v; }
  /// The effective virtual tip width W (the width at y = 0 of the two taper lines): a stored
  /// 0 reads as FullTipWidth (a full-radius tip); a stored width below FullTipWidth, however
  /// little, shows kTipWidthTooSmallMessage and ends the program. Example: R 2, θ 0 and a
  /// stored 0 read as 4.
  double TipWidth() const;
  void SetTipWidth(double v) noexcept { W_ = v; }
  /// The stored tip width, unchecked.
  double StoredTipWidth() const noexcept { return W_; }
  double ShankDiameter() const noexcept { return shank_d_; }
  void SetShankDiameter(double v) noexcept { shank_d_ = v; }
  /// Length L of the cutting part from the tip.
  double CutLength() const noexcept { return L_; }
  void SetCutLength(double v) noexcept { L_ = v; }
  /// y at which the full shank diameter begins.
  double ShankStartLength() const noexcept { return shank_start_; }
  void SetShankStartLength(double v) noexcept { shank_start_ = v; }
  /// y of the holder's lower face and of its upper outline edge.
  double HolderLength1() const noexcept { return holder_y1_; }
  void SetHolderLength1(double v) noexcept { holder_y1_ = v; }
  double HolderLength2() const noexcept { return holder_y2_; }
  void SetHolderLength2(double v) noexcept { holder_y2_ = v; }
  /// x of the right holder points: at HolderLength1, inner and outer at HolderLength2.
  double HolderRightX1() const noexcept { return right_x1_; }
  void SetHolderRightX1(double v) noexcept { right_x1_ = v; }
  double HolderRightX2() const noexcept { return right_x2_; }
  void SetHolderRightX2(double v) noexcept { right_x2_ = v; }
  double HolderRightX3() const noexcept { return right_x3_; }
  void SetHolderRightX3(double v) noexcept { right_x3_ = v; }
  /// x (negative) of the left holder points.
  double HolderLeftX1() const noexcept { return left_x1_; }
  void SetHolderLeftX1(double v) noexcept { left_x1_ = v; }
  double HolderLeftX2() const noexcept { return left_x2_; }
  void SetHolderLeftX2(double v) noexcept { left_x2_ = v; }
  double HolderLeftX3() const noexcept { return left_x3_; }
  void SetHolderLeftX3(double v) noexcept { left_x3_ = v; }

  // ---- Tip quantities ------------------------------------------------------------------------

  /// θ in radians.
  double TaperAngleRad() const;
  /// The corner radius whose full tip width is the effective TipWidth, (W/2) / tan((PI/2 − θ)/2).
  double RadiusForTipWidth() const;
  /// Height R − R·sin θ above the tip where the corner arc meets the taper line (R at θ 0,
  /// 0 at θ 90°).
  double TipArcHeight() const;
  /// The virtual tip width of a tool whose corner arcs meet on the axis: 2R·tan((90° − θ)/2).
  double FullTipWidth() const;
  /// The flat between the corner arcs, f = TipWidth − FullTipWidth; the arc centres lie at
  /// (±f/2, R).
  double TipFlatWidth() const;
  /// Half width of the taper line at height `length`, length·tan θ + W/2. A length above
  /// CutLength (not one equal to it) shows kUsedLengthTooLongMessage and ends the program.
  double ChamferPoint(double length) const;
  /// Half width of the taper line at the end of the cutting length, W/2 + tan θ·L (the class
  /// export returns it as a value holding the double).
  double HalfWidthAtCutLength() const;

  // ---- Outline polygons ----------------------------------------------------------------------
  //
  // Both builders first run three checks, in this order:
  //   1. TipArcHeight > L: kCutLengthMismatchMessage, then the program ends;
  //   2. ShankStartLength > HolderLength1, or L > ShankStartLength: kAxialMismatchReason;
  //   3. HolderRightX2 > HolderRightX3, or HolderRightX1 > HolderRightX2, or ShankDiameter/2 >
  //      HolderRightX1: kRadialMismatchReason (the left holder values take no part).
  // Checks 2 and 3 warn with kContinueDrawing in OutlinePoints, which goes on; in
  // SectionOutline they say kCorrectInput and end the program.

  /// The side view as one polyline from the outer right holder point via the tip to the outer
  /// left one: (1 To 2n + 16, 1 To 2), x and y; n segments per corner arc (the generation uses
  /// 30, giving 76 rows: rows 37 and 38 both hold (f/2, 0), row 39 the tip centre (0, 0)).
  /// Duplicated points are kept. n above 92 raises 9.
  PointTable OutlinePoints(double n) const;
  /// OutlinePoints(n) with the left corner-arc centre moved to the origin, tilted by `tilt`,
  /// stretched across by 1/cos(stretch), moved back and turned by `rotation` (degrees).
  PointTable PlacedOutline(double n, int16_t rotation, double tilt, double stretch) const;
  /// The tip centre under the tilt and stretch of PlacedOutline: x and y (the class export
  /// returns them as a value holding a double array (1 To 2)).
  std::array<double, 2> PlacedTipPoint(double tilt, double stretch) const;
  /// OutlinePoints(n) with x·cos(angle), turned by `rotation` (degrees).
  PointTable ProjectedOutline(double n, int16_t rotation, double angle) const;
  /// The tool cut by the plane at distance p from its axis, parallel to it: the right side
  /// from the top down, then its mirror image back up, (1 To 2k + 2, 1 To 2), at most 42 rows.
  /// Each point satisfies x² + p² = r(y)², r the tool's half width at height y. A tapered
  /// tool with R > 0 cut at p = 0 gives 42 rows; an untapered tool with R = 0 a rectangle of
  /// 4 rows. Raises 5 for an untapered tool and |p| beyond W/2; a tapered tool that the plane
  /// misses gives 2 blank rows.
  PointTable SectionOutline(double p) const;

 private:
  void CheckConsistency(bool section) const;

  std::string kind_;
  double taper_deg_ = 0;
  double R_ = 0;
  double disk_width_ = 0;
  double W_ = 0;
  double shank_d_ = 0;
  double L_ = 0;
  double shank_start_ = 0;
  double holder_y1_ = 0;
  double holder_y2_ = 0;
  double right_x1_ = 0, right_x2_ = 0, right_x3_ = 0;
  double left_x1_ = 0, left_x2_ = 0, left_x3_ = 0;
};

}  // namespace krv::generation
