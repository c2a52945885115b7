// gear/GearMath.h: involute mathematics of helical gears as plain functions: the involute and
// its inverse, base quantities, the conversions between the ways of stating tooth thickness
// (profile shift, over-ball distance, span, arc thickness), mating-gear quantities and limits
// of the hob's basic-rack tooth. The worksheets use each function as a worksheet function;
// the other modules call them directly. No function keeps state.
//
// Units: angle arguments are in degrees, as the sheets hold them, converted as (PI·θ)/180 with
// the workbook's PI (gear/Constants.h); angle results are in radians unless the name says Deg.
// Lengths are in the unit of the module (mm on the sheets). Tooth counts are doubles and need
// not be whole; z counts as even when z − 2·⌊z/2⌋ = 0, every other z (20.5 included) as odd,
// and over-ball distances of odd counts carry the factor cos(0.5·PI/z).
//
// Errors: every function raises krv::RuntimeError and never returns inf or NaN:
//   11  a zero divisor (z = 0, mn = 0, αn = 0 where the tangent divides, M = dp, ...),
//    5  the square root of a negative number (a cosine beyond ±1: a ball centre or a circle
//       inside the base circle, a centre distance below the sum of the base radii), and
//       InverseInvolute without convergence,
//    6  a non-finite result (absurdly large arguments).
// Only WorkingPressureAngle, MatingTipContactDiameter, RackProtuberanceRise and
// RackMinProtuberanceHeight write to their arguments (see there); no other function does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace krv::gear {

// Thickness kinds of NormalProfileShift, compared exactly (case and width sensitive).
inline constexpr std::string_view kKindNormalShift = "歯直転位係数";      // value: xn
inline constexpr std::string_view kKindTransverseShift = "軸直転位係数";  // value: xt
inline constexpr std::string_view kKindOverBall = "OBD";                  // M, aux: dp
inline constexpr std::string_view kKindSpan = "ﾏﾀｷﾞ歯厚";                 // W, aux: k

// Result kinds of PressureAngleConversion, compared exactly.
inline constexpr std::string_view kConvertModule = "mn";
inline constexpr std::string_view kConvertHelixAngle = "beta";
inline constexpr std::string_view kConvertProfileShift = "xn";
inline constexpr std::string_view kConvertBaseSpaceAngle = "kai";

// ---- Involute core -------------------------------------------------------------------------

/// The angle (radians, 0 to PI/2) whose cosine is |x|: ArcCos(−0.5) = ArcCos(0.5) = 1.0471976.
/// ArcCos(0) is 0.5·PI. Raises 5 for |x| > 1.
double ArcCos(double x);
/// The angle (radians, 0 to PI/2) whose sine is |x|: ArcSin(−0.5) = 0.5235988.
/// Raises 11 for x = ±1 (the formula divides by 1 − x²) and 5 for |x| > 1.
double ArcSin(double x);
/// inv a = tan a − a, a in radians. Example: Involute(20° in radians) is 0.014904384.
double Involute(double a);
/// The angle a (radians) with tan a − a = v, by Newton's method from just below a right
/// angle. The tolerance 1e-11 applies to the involute value, not to a, so
/// InverseInvolute(0) is about 0.000271, not 0. Raises 5 when 100 steps do not converge or a
/// step leaves the finite range: some involutes from about 190 up (angles within 0.3° of a
/// right angle, where double precision cannot meet the tolerance), all from about 288 up, and
/// about half of all negative values. Involutes of real pressure angles need fewer than 40
/// steps. A negative v that converges may land on another branch of tan a − a (|a| > π/2).
double InverseInvolute(double v);
/// Base-circle diameter db = (mn·z)·cos αt / cos β. Example: BaseDiameter(20, 2, 20, 0) is
/// 37.587705 (spur gear: db = m·z·cos α). z and mn enter only as their product.
double BaseDiameter(double z, double mn, double alpha_n_deg, double beta_deg);
/// Base helix angle βb in radians, tan βb = (db/d)·tan β. z and mn enter only as a product.
double BaseHelixAngle(double z, double mn, double alpha_n_deg, double beta_deg);
/// Transverse pressure angle αt = atan(tan αn / cos β), radians.
double TransversePressureAngle(double alpha_n_deg, double beta_deg);
/// cos βb = √(1 − cos²αn·sin²β), the cosine of the base helix angle from αn and β in radians
/// (not degrees: GearGeometry and this module call it with their converted angles).
double CosBaseHelix(double alpha_n, double beta);

// ---- Tooth thickness -----------------------------------------------------------------------

/// The normal profile-shift coefficient xn from a thickness stated by `kind`: kKindNormalShift
/// (value is xn), kKindTransverseShift (value is xt; xn = xt / cos β), kKindOverBall (value M,
/// aux dp), kKindSpan (value W, aux k). An unrecognised kind gives the Empty value (reads as
/// 0), not an error; otherwise the result holds a Double.
krv::Value NormalProfileShift(double z, double mn, double alpha_n_deg, double beta_deg,
                              double value, double aux, const std::string& kind);
/// The workbook's self-test of ProfileShiftFromOverBall(36, 2, 0, 30, 90, 4.5). With αn = 0
/// it always raises 11, which its command export swallows; it has no other effect.
void TestProfileShiftFromOverBall();
/// xn from the over-ball distance M over balls of diameter dp (odd z: M measured over the
/// balls in the two nearest spaces). Raises 11 for M = dp or αn = 0, 5 when the ball centre
/// lies inside the base circle. Example: (20, 2, 20, 0, 45.70988, 3.5) gives 0.25.
double ProfileShiftFromOverBall(double z, double mn, double alpha_n_deg, double beta_deg,
                                double M, double dp);
/// xn from the span W over k teeth (k need not be whole here). Raises 11 for αn = 0.
double ProfileShiftFromSpan(double z, double mn, double alpha_n_deg, double beta_deg,
                            double W, double k);
/// xn from the normal arc tooth thickness sn on the reference circle,
/// xn = (sn/mn − PI/2) / (2·tan αn) up to rounding. Raises 11 for z, mn or αn = 0.
double ProfileShiftFromThickness(double z, double mn, double alpha_n_deg, double beta_deg,
                                 double sn);
/// Over-ball distance M from xn (note: dp before xn). Example: (20, 2, 20, 0, 3.5, 0.25) is
/// 45.70988; z = 21 gives 47.59851.
double OverBallFromProfileShift(double z, double mn, double alpha_n_deg, double beta_deg,
                                double dp, double xn);
/// Span W = mn·cos αn·((k − 0.5)·PI + z·inv αt) + 2·xn·mn·sin αn over k teeth.
/// Example: (20, 2, 20, 0, 3, 0) is 15.3209 (gear tables: 7.6604·m).
double SpanFromProfileShift(double z, double mn, double alpha_n_deg, double beta_deg,
                            int16_t k, double xn);
/// Normal arc tooth thickness sn = mn·(PI/2 + 2·xn·tan αn) on the reference circle.
/// Example: (20, 2, 20, 0, 0.25) is 3.50556.
double ThicknessFromProfileShift(double z, double mn, double alpha_n_deg, double beta_deg,
                                 double xn);
/// The angle (radians) subtended at the axis by the tooth space on the base circle,
/// ψb = PI/z − 2·inv αt − 4·tan αt·(xn·cos β)/z.
double BaseSpaceAngle(double z, double alpha_n_deg, double beta_deg, double xn);
/// Transverse arc tooth thickness on the circle of diameter dy; sn / cos β at the reference
/// diameter. Raises 11 for dy = 0 and 5 for dy below the base diameter.
double ArcThicknessAt(double z, double mn, double alpha_n_deg, double beta_deg, double xn,
                      double dy);
/// The real number of teeth to span plus 0.5, not rounded: its whole part is the usual k.
/// Example: SpanToothCount(20, 20, 0, 0.25) is 3.1207.
double SpanToothCount(double z, double alpha_n_deg, double beta_deg, double xn);
/// The even-equivalent over-ball distance Me: M for even z, (M − dp)/cos(0.5·PI/z) + dp for
/// odd z.
double OverBallEven(double z, double M, double dp);
/// The inverse of OverBallEven: Me for even z, (Me − dp)·cos(0.5·PI/z) + dp for odd z.
double OverBallFromEven(double z, double Me, double dp);
/// Diameter of the point where the ball of an over-ball measurement touches the flank: on the
/// line of action, dp/2·cos βb nearer to the base circle than the ball centre. Raises 5 when
/// the ball-centre circle lies inside the base circle.
double BallContactDiameter(double z, double mn, double alpha_n_deg, double beta_deg,
                           double M, double dp);

// ---- Mating and conversion -----------------------------------------------------------------

/// Lead of the helix on the reference cylinder, (z·PI)·mn / sin β. Raises 11 for β = 0.
/// Example: LeadFromHelix(20, 2, 15) is 485.52728.
double LeadFromHelix(double z, double mn, double beta_deg);
/// xn whose radial shift moves the flank by v along the transverse line of action,
/// v / (mn·sin αt) up to rounding. Raises 11 for αn = 0.
double ShiftFromDistance(double mn, double alpha_n_deg, double beta_deg, double v);
/// The transverse flank distance v = (xn·mn)·sin αt, the inverse of ShiftFromDistance.
double DistanceFromShift(double mn, double alpha_n_deg, double beta_deg, double xn);
/// The flank distance in the normal section, (xn·mn)·sin αn.
double NormalDistanceFromShift(double mn, double alpha_n_deg, double xn);
/// The same gear (same base diameter, base helix angle and base space angle) described with
/// the rack of normal pressure angle αn2, by `kind`: kConvertModule (mn2), kConvertHelixAngle
/// (β2 in degrees), kConvertProfileShift (xn2) or kConvertBaseSpaceAngle (ψb of the given gear
/// in degrees); the Empty value for another kind. The equivalent helix angle is computed
/// first, so |sin βb / cos αn2| = 1 raises 11 and > 1 raises 5 whatever the kind.
/// Example: (2, 20, 15, 17, "mn", 0.3, 30) is 1.965258.
krv::Value PressureAngleConversion(double mn, double alpha_n_deg, double beta_deg,
                                   double alpha_n2_deg, const std::string& kind, double xn,
                                   double z);
/// Base helix angle in degrees, asin(sin β·cos αn). Example: (20, 15) is 14.076095.
double BaseHelixAngleDeg(double alpha_n_deg, double beta_deg);
/// x·cos αt / cos β: db/z for x = mn, the base diameter for x = z·mn.
double TransverseBaseModule(double x, double alpha_n_deg, double beta_deg);
/// Working transverse pressure angle (radians) of a pair at centre distance a,
/// cos αw = (z1 + z2)·mn·cos αt / (2·a·cos β).
/// In/out: first β, then αn, are converted in place from degrees to radians with the literal
/// 3.141592654, before anything can fail; a second call converts them again.
/// Example: (20, 40, 2, 20, 0, 60) is 0.349065850 and leaves αn = 0.3490658504444.
/// Raises 11 for a = 0 and 5 when a is below the sum of the base radii.
double WorkingPressureAngle(double z1, double z2, double mn, double& alpha_n, double& beta,
                            double a);
/// Diameter on gear 1 reached by the tip (diameter da2) of gear 2 at centre distance a.
/// In/out: β and αn converted in place exactly as in WorkingPressureAngle.
/// Example: (20, 40, 2, 20, 0, 84, 60) is 37.75626. Raises 5 when da2 is below the base
/// diameter of gear 2.
double MatingTipContactDiameter(double z1, double z2, double mn, double& alpha_n,
                                double& beta, double da2, double a);

// ---- Basic-rack limits (hob tooth; heights from the tip line, angles from the centre line) --

/// Largest tip radius of a rack tooth of thickness s at height ha: the arc that rounds the
/// whole tip width, tangent to both flanks. `flag` kYes adds the protuberance pr to the tip
/// width, kNo does not, any other flag gives 0. ha is a cell value: the text "N/A" gives the
/// text "N/A" back; any other value is read as a number (text that is not numeric: 13).
/// Example: (kNo, 2.5, 3.14159265358979, 20, 0.1) is 0.943821.
krv::Value RackMaxTipRadius(const std::string& flag, const krv::Value& ha, double s,
                            double alpha_deg, double pr);
/// Height of the tip-radius zone, r − r·sin α. Example: (20, 0.4) is 0.263192.
double RackTipRadiusHeight(double alpha_deg, double r);
/// Height of the protuberance transition flank, pr·cos B / sin(α − B).
/// In/out: alpha_pr_deg becomes α − alpha_pr_deg (the transition flank's angle from the
/// tooth centre line), before anything can fail. The second argument is ignored.
/// Example: (20, 0, 0.1, 10) is 0.567128 and leaves 10. Raises 11 for alpha_pr_deg = 0.
double RackProtuberanceRise(double alpha_deg, double ignored, double pr, double& alpha_pr_deg);
/// Smallest protuberance height, the tip-radius height plus the protuberance rise; the same
/// in-place change of alpha_pr_deg. Example: (20, 0.4, 0.1, 10) is 0.830320.
double RackMinProtuberanceHeight(double alpha_deg, double r, double pr, double& alpha_pr_deg);
/// Whole depth at which the flanks of neighbouring tool teeth meet: kYes with a chamfer flank
/// of angle γ from height hc on, kNo without; the Empty value for any other flag.
/// Example: (kNo, 2, 20, 2.5, 3.14159265358979, 4, 30) is 6.815727.
krv::Value RackMaxWholeDepth(const std::string& flag, double m, double alpha_deg, double ha,
                             double s, double hc, double gamma_deg);
/// Chamfer height hc at which a chamfer flank of angle γ closes the tooth space exactly at
/// depth h: the inverse of RackMaxWholeDepth(kYes, ...). Raises 11 for γ = α.
double RackLimitChamferHeight(double m, double alpha_deg, double ha, double s, double h,
                              double gamma_deg);

}  // namespace krv::gear
