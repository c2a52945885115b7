// gear/GearFormulaFunctions.h: worksheet functions of the calculation sheets for stock
// allowances, crownings and leads: the radial amount and flank rotation that a change of tooth
// thickness means, flank-normal amounts as radial amounts and rotation angles, crowning radius
// and amount, the lead after a helix-slope deviation, the phase between two leads, the
// transverse pressure angle, and linear interpolation. No function keeps state or writes to
// its arguments.
//
// Units: angles in degrees, converted as (θ·PI)/180 with the workbook's PI (gear/Constants.h);
// lengths in the unit of the module. Symbols: z teeth, mn normal module, αn normal pressure
// angle, β helix angle, αn2 the normal pressure angle of the rack the gear is converted to
// (PressureAngleConversion, gear/GearMath.h). The flag kYes ("あり") selects that rack; any
// other text means without. The hand "RH" is right hand; any other text left hand.
//
// Errors: krv::RuntimeError, never inf or NaN: 11 a zero divisor, 5 a negative square root
// (and an unrecognised thickness kind), 6 a non-finite result, plus the errors of the GearMath
// functions called. Through the worksheet export every error shows as #VALUE!.
#pragma once

#include <string>

#include "runtime/Value.h"

namespace krv::gear {

// ---- Stock allowance -----------------------------------------------------------------------

/// Radial tool position difference between two thickness values t1 → t2 of one kind
/// (NormalProfileShift's kinds, aux its auxiliary value): (x2 − x1)·mn, or with the flag kYes
/// the same difference in the equivalent gear of pressure angle αn2, (xb − xa)·mn2.
/// Example: (30, 2, 20, 15, "歯直転位係数", 0.2, 0.3, 0, 17, "なし") is 0.2; with "あり"
/// 0.2339625. Raises 5 for a kind NormalProfileShift does not know.
double AllowanceToShiftAmount(double z, double mn, double alpha_n_deg, double beta_deg,
                              const std::string& kind, double t1, double t2, double aux,
                              double alpha_n2_deg, const std::string& flag);
/// The angle (degrees) by which each flank of the tooth space turns when the thickness goes
/// from t1 to t2: half the change of the base space angle, (ψ1 − ψ2)/2.
/// Example: (30, 2, 20, 15, "歯直転位係数", 0.2, 0.3, 0) is 0.1390264. Raises 5 for an
/// unknown kind.
double AllowanceToFlankRotationDeg(double z, double mn, double alpha_n_deg, double beta_deg,
                                   const std::string& kind, double t1, double t2, double aux);
/// The workbook's self-test of AllowanceToRotationDeg and FlankToRadialAmount with a sample
/// gear; discards both results and has no effect.
void TestAllowanceFunctions();

/// The radial amount of a flank-normal amount v, v / sin a with a = αn2 for the flag kYes and
/// αn otherwise. z, mn and β take no part. Example: (28, 1.07, 18, 13.8, −0.0923, 15, "なし")
/// is −0.2986891. Raises 11 for a = 0.
double FlankToRadialAmount(double z, double mn, double alpha_n_deg, double beta_deg, double v,
                           double alpha_n2_deg, const std::string& flag);
/// The rotation (degrees) of the gear about its axis that moves a flank by the flank-normal
/// distance v: (v / cos βb) / rb in radians. z and mn enter only as their product.
/// Example: (28, 1.07, 18, 13.8, −0.0923) is −0.3711985. Raises 11 for z·mn = 0.
double AllowanceToRotationDeg(double z, double mn, double alpha_n_deg, double beta_deg, double v);

// ---- Crowning ------------------------------------------------------------------------------

/// The workbook's self-test of CrowningRadiusFromAmount(0.001, 50.4); no effect.
void TestCrowningRadius();
/// Crowning radius of a flank-normal crowning v at pressure angle α over the face width c:
/// CrowningRadiusFromAmount(v / sin α, c). Raises 11 for α = 0 or v = 0.
double CrowningRadiusFromFlankAmount(double alpha_deg, double v, double c);
/// Radius of the arc of height (sagitta) h over the chord c, (h² + c²/4) / 2h. Raises 11 for
/// h = 0. Example: (0.001, 50.4) is 317520.0005.
double CrowningRadiusFromAmount(double h, double c);
/// Sagitta of the arc of radius R over the chord c, R − √(R² − (c/2)²). Raises 5 for c > 2R.
double CrowningAmountFromRadius(double R, double c);

// ---- Leads ---------------------------------------------------------------------------------

/// Lead of a flank whose helix deviates by f over the face width W:
/// W·2·PI·r / (tan β·W + f) with the reference radius r = (z·mn / cos β)/2, negated for "RH".
/// A spur gear (β exactly 0) with f < 0.0001, negative f included, gives the Integer 0 (no
/// lead to correct). With f = 0 and β ≠ 0 it is the gear's own lead PI·d / tan β.
/// Example: (20, 2, 15, 20, 0.01, "RH") is −484.62296. Raises 11 for tan β·W + f = 0.
krv::Value CorrectedLeadFromSlope(double z, double mn, double beta_deg, double W, double f,
                                  const std::string& hand);
/// Half the phase angle (degrees) between helices of leads L1 and L2 over the axial distance F,
/// (F/L1 − F/L2)·360·0.5; a lead of 0 stands for a straight tooth (infinite lead), and both 0
/// give the Integer 0. Example: (500, 480, 10) is −0.15.
krv::Value LeadPhaseAngle(double L1, double L2, double F);

// ---- Angles and interpolation --------------------------------------------------------------

/// Transverse pressure angle in degrees, atan(tan a / cos h), with a = αn, h = β, or for the
/// flag kYes a = αn2 and h the equivalent gear's helix angle.
/// Example: (2, 20, 15, 17, "なし") is 20.646896; with "あり" 17.543052.
double TransverseAngleDeg(double mn, double alpha_n_deg, double beta_deg, double alpha_n2_deg,
                          const std::string& flag);
/// y at x on the line through (x1, y1) and (x2, y2); extrapolates outside. Raises 11 for
/// x1 = x2.
double LinearInterpolate(double y1, double y2, double x1, double x2, double x);

}  // namespace krv::gear
