// gear/GearGeometry.h: one external involute helical gear, given in the normal section, and
// every geometric question the drawing, generation and stock-allowance code asks about it:
// transverse and base quantities, the lead, the normal profile-shift coefficient from
// whichever way the tooth thickness was entered, the measurements back from it (over balls,
// span, arc thickness), space-width angles on the base circle, the involute and its inverse,
// flank distances, and the tooth-space point lists the charts plot.
//
// Usage: create, set the seven properties, call operations. Nothing is cached: every
// operation recomputes from the properties, so a property may change between calls.
//
//   GearGeometry g;
//   g.SetTeeth(30); g.SetNormalModule(2); g.SetNormalPressureAngle(20); g.SetHelixAngle(15);
//   g.SetThicknessKind("歯直転位係数"); g.SetThicknessValue(0.2);
//   g.PitchDiameter();          // 62.1166
//   g.OverBallDistance(3.5);    // 67.7794
//
// Units: the properties hold angles in degrees; results in radians unless the name ends in
// Deg. Lengths are in the unit of the module. Degrees become radians as (θ·PI)/180 with the
// workbook's PI (gear/Constants.h); only InverseInvolute starts from the literal 3.141592654.
// The tooth count is a double; z counts as even when z − 2·⌊0.5·z⌋ = 0, every other count
// (a non-whole one included) as odd, and over-ball values of odd counts carry cos(0.5·PI/z).
//
// Errors (krv::RuntimeError, never inf or NaN): 11 a zero divisor (z = 0, mn = 0, cos β = 0,
// αn = 0 where the tangent divides, a zero diameter); 5 the square root of a negative number
// or a cosine beyond ±1 (a diameter inside the base circle, a centre distance too small) and
// InverseInvolute without convergence; 6 a non-finite result; 9 a point list longer than its
// working array. A thickness kind that is none of the six keys shows one message box and
// raises an announced 9999 (see NormalShift).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "frame/RegistryNumbers.h"
#include "runtime/Array.h"
#include "runtime/Value.h"
#include "runtime/cbinrtl/Entries.h"

namespace krv::gear {

// Thickness kinds that only GearGeometry understands, besides the four of NormalProfileShift
// (gear/GearMath.h); compared exactly.
inline constexpr std::string_view kKindArcThickness = "ﾋﾟｯﾁ円上円弧歯厚";  // st on d
inline constexpr std::string_view kKindBaseSpaceAngle = "基礎円上隙間角";  // ψb, degrees

/// The message of an unrecognised thickness kind (reason, CR LF, consequence).
inline constexpr std::string_view kBadThicknessKindMessage =
    "歯厚入力選択が正しく有りません。\r\n処理を中止します。";

/// Registry class 10: the fields of one instance live in its instance record.
class GearGeometry : public krv::rt::InstanceFields {
 public:
  static constexpr int32_t kRegistryNumber = frame::kGearGeometry;

  // ---- Properties: plain fields; setting stores the value and does nothing else ------------

  /// Normal pressure angle αn, degrees.
  double NormalPressureAngle() const noexcept { return alpha_n_deg_; }
  void SetNormalPressureAngle(double v) noexcept { alpha_n_deg_ = v; }
  /// Helix angle β on the pitch cylinder, degrees (0 for a spur gear).
  double HelixAngle() const noexcept { return beta_deg_; }
  void SetHelixAngle(double v) noexcept { beta_deg_ = v; }
  /// Normal module mn.
  double NormalModule() const noexcept { return mn_; }
  void SetNormalModule(double v) noexcept { mn_ = v; }
  /// The tooth-thickness value s, read according to ThicknessKind.
  double ThicknessValue() const noexcept { return s_; }
  void SetThicknessValue(double v) noexcept { s_ = v; }
  /// Ball diameter for "OBD", number of teeth spanned for "ﾏﾀｷﾞ歯厚"; ignored otherwise.
  double MeasureAux() const noexcept { return aux_; }
  void SetMeasureAux(double v) noexcept { aux_ = v; }
  /// Which quantity ThicknessValue holds (see NormalShift).
  const std::string& ThicknessKind() const noexcept { return kind_; }
  void SetThicknessKind(std::string v) noexcept { kind_ = std::move(v); }
  /// Number of teeth z (need not be whole).
  double Teeth() const noexcept { return z_; }
  void SetTeeth(double v) noexcept { z_ = v; }

  // ---- Transverse and base quantities ------------------------------------------------------

  /// αn in radians.
  double NormalPressureAngleRad() const;
  /// β in radians.
  double HelixAngleRad() const;
  /// mt = mn / cos β.
  double TransverseModule() const;
  /// αt = atan(tan αn / cos β), radians.
  double TransversePressureAngle() const;
  double TransversePressureAngleDeg() const;
  /// d = z·mt.
  double PitchDiameter() const;
  /// db = z·mt·cos αt.
  double BaseDiameter() const;
  /// βb = atan(db/d·tan β), radians.
  double BaseHelixAngle() const;
  double BaseHelixAngleDeg() const;
  /// PI·d / tan β; 0 when HelixAngle is exactly 0 (a spur gear has no lead).
  double Lead() const;

  // ---- Profile shift, space width and measurements -----------------------------------------

  /// The normal profile-shift coefficient xn from ThicknessValue s by ThicknessKind:
  ///   "歯直転位係数" s;  "軸直転位係数" s / cos β;  "OBD" over-ball distance over balls of
  ///   diameter MeasureAux;  "ﾏﾀｷﾞ歯厚" span over MeasureAux teeth;  "ﾋﾟｯﾁ円上円弧歯厚"
  ///   transverse arc thickness on the pitch circle;  "基礎円上隙間角" the space-width angle on
  ///   the base circle in degrees (through ShiftFromBaseSpaceAngle).
  /// Any other kind shows kBadThicknessKindMessage (OK only, no icon, default title) once and
  /// raises krv::RuntimeError::Announced(9999): the running command stops without reporting it
  /// again, and a worksheet or class export shows #VALUE!. Every operation below that needs xn
  /// (and TipPathPoints) fails the same way.
  double NormalShift() const;
  /// xt = xn·cos β.
  double TransverseShift() const;
  /// Space-width angle on the base circle ψb = PI/z − 2·inv αt − 4·tan αt·xt/z, radians.
  /// When αt is exactly 0 (αn = 0) it is s read as degrees, for any kind, and xn is not
  /// evaluated.
  double BaseSpaceAngle() const;
  double BaseSpaceAngleDeg() const;
  /// xn for a base space-width angle w in degrees, (PI − 2·z·inv αt − z·ψ) / (4·tan αn); the
  /// inverse of BaseSpaceAngle for αn ≠ 0. Raises 11 for αn = 0.
  double ShiftFromBaseSpaceAngle(double w_deg) const;
  /// Over-ball distance M over balls of diameter dB (odd z: over the two nearest spaces).
  double OverBallDistance(double dB) const;
  /// dm + dB, the over-ball distance without the odd-count reduction (= OverBallDistance for
  /// even z).
  double OverBallEven(double dB) const;
  /// Diameter of the point where the ball touches the flank. Raises 5 when the ball-centre
  /// circle lies inside the base circle.
  double BallContactDiameter(double dB) const;
  /// Span over k teeth, mn·cos αn·((k − 0.5)·PI + z·inv αt) + 2·xn·mn·sin αn.
  double SpanMeasurement(int16_t k) const;
  /// The real number of teeth to span plus 0.5, not rounded (its whole part is the usual k).
  double SpanTeeth() const;
  /// Transverse arc tooth thickness on the circle of diameter dy. Raises 5 for dy below db,
  /// 11 for dy = 0.
  double ArcThicknessAt(double dy) const;
  /// The space-width angle (degrees) left between the sections of a ball of diameter v and
  /// the flanks on the base circle, (ψb − v·tan βb·sin βb / (0.5·db))·180/PI.
  double BallSectionSpaceAngleDeg(double v) const;

  // ---- Matching tool, flank distances and the involute -------------------------------------

  /// Normal module of a tool of normal pressure angle αtool (degrees) that meshes with this
  /// gear with the same base helix and transverse base pitch. Spur gear: mn·cos αn / cos αtool.
  double ToolModule(double alpha_tool_deg) const;
  /// Helix angle (degrees) of that tool, asin(sin βb / cos αtool).
  double ToolHelixAngle(double alpha_tool_deg) const;
  /// v / cos βb.
  double DivideByCosBaseHelix(double v) const;
  /// v·cos βb.
  double MultiplyByCosBaseHelix(double v) const;
  /// The xn whose radial shift moves the flank by v along the transverse line of action,
  /// ((v / sin αt) / mt) / cos β = v / (mn·sin αt). Raises 11 for αn = 0.
  double ShiftFromDistance(double v) const;
  /// The inverse of ShiftFromDistance, mn·xn·sin αt.
  double DistanceFromShift(double xn) const;
  /// inv a = tan a − a, a in radians.
  double Involute(double a) const;
  /// The angle a (radians) with tan a − a = v, by Newton's method from 3.141592654/2.00001.
  /// The tolerance 1e-11 applies to the involute value, so InverseInvolute(0) is about
  /// 0.000271; InverseInvolute(0.0149044) is 0.349066 (20°). Raises 5 when 100 steps do not
  /// converge (involutes of about 200 and more, some negative values).
  double InverseInvolute(double v) const;

  // ---- Tooth-space point lists (x, y), the y axis through the middle of the space ----------

  /// The two flanks of one tooth space from the base circle out to diameter D; w is the
  /// space-width angle on the base circle in degrees. Bounds (1 To 2n + 1, 1 To 2): n points of
  /// the right flank (0.2° roll steps), one Empty row, the n mirrored points of the left flank.
  /// Raises 5 for D below db, 9 for more than 50000 points per flank.
  krv::Array InvolutePoints(double D, double w_deg) const;
  /// A circle of diameter D from 0° to 270° in 1° steps: (0 To 270, 0 To 1).
  krv::Array CirclePoints(double D) const;
  /// Lines from the centre to the circle of diameter D at half an angular pitch either side of
  /// the y axis: (0 To 4, 0 To 1) = centre, right end, Empty, centre, left end.
  krv::Array PitchLines(double D) const;
  /// The measuring ball of diameter dB in the normal section, centred on the y axis at the
  /// ball-centre radius (OverBallEven − dB)/2: (0 To 120, 0 To 1), 0° to 360° in 3° steps.
  krv::Array BallPoints(double dB) const;
  /// The same ball's section in the transverse plane (radius 0.5·dB·cos βb).
  krv::Array BallPointsTransverse(double dB) const;
  /// The path of the tip corner of a mating gear (z2 teeth, tip diameter da2, same module and
  /// angles, centre on +y at distance a) relative to this gear, in 0.1° steps of the mating
  /// gear's angle from −αw to αw: (0 To n − 1, 0 To 2), columns x, y and the gear's rotation
  /// in degrees. Evaluates NormalShift first (an unknown kind stops here). Raises 5 when the
  /// centre distance is below the sum of the base radii or da2 below the mating base diameter,
  /// 11 for a, z, da2 = 0, and 9 for more than 1001 rows (αw above 50°).
  krv::Array TipPathPoints(double z2, double da2, double a) const;

 private:
  bool EvenTeeth() const;
  double OddFactor() const;

  double alpha_n_deg_ = 0;
  double beta_deg_ = 0;
  double mn_ = 0;
  double s_ = 0;
  double aux_ = 0;
  std::string kind_;
  double z_ = 0;
};

}  // namespace krv::gear
