// modification/FlankModification.h: the calculation object behind the lead modification sheet
// (class FlankModification, registry class 16). It holds the gear, the lead crowning of the
// flanks "L" and "R", the helix-slope deviations of three lead traces per flank and the face
// positions and diameters of the evaluation, and computes from them the lead curves, the
// nominal and corrected leads with their phase angles, and the profile traces that the lead
// modification causes at three face sections, with their slopes and bias.
//
// Conventions: angles in degrees (HelixAngleRad: PI·β/180 with the workbook's PI); face
// positions run from 0 at one end face to −FaceWidth at the other; "L", "R", "LH", "RH" are
// compared exactly. Derived on every call: rb = BaseDiameter(z, mn, αn, β)/2 (gear/GearMath.h),
// the roll length ρ(D) = √((D/2)² − rb²), the crowning centre m = (CrowningEnd2 +
// CrowningEnd1)/2, the phase distance s = CrowningEnd1 − SectionPos2.
//
// Lead crowning of amount C and radius R = ((W/2)² + C²)/2|C| (W = EvalWidth):
// A(x) = sign(C)·(√(R² − (x − m)²) − (R − |C|)), C at m and 0 at m ± W/2 for either sign, so a
// negative amount mirrors the positive one; C = 0 gives 0 (radius "∞").
//
// Tables are Double arrays indexed row first with the bounds each method names. Nothing is
// validated and nothing caught: 5 for a diameter inside the base circle or a face position
// farther from m than R, 11 for EvalWidth = 0 with a hand "LH"/"RH", for two equal lead-trace
// roll lengths, or for W·tan β + f = 0.
#pragma once

#include <cstdint>
#include <string>

#include "frame/Registry.h"
#include "runtime/Array.h"
#include "runtime/Value.h"

namespace krv::modification {

class FlankModification : public krv::rt::InstanceFields {
 public:
  static constexpr int32_t kRegistryNumber = frame::kFlankModification;

  // The 27 fields in record order; public variables of the class.
  double NormalPressureAngle = 0;  // αn, degrees
  double HelixAngle = 0;           // β, degrees
  double HelixSlopeL2 = 0, HelixSlopeR2 = 0;
  double HelixSlopeL3 = 0, HelixSlopeR3 = 0;
  double HelixSlopeL1 = 0, HelixSlopeR1 = 0;
  double LeadCrowningL = 0, LeadCrowningR = 0;
  std::string HelixHand;  // "LH" or "RH"
  double EvalWidth = 0;   // W
  double JudgeLow = 0, JudgeHigh = 0;
  double LeadMeasDia2 = 0, LeadMeasDia3 = 0, LeadMeasDia1 = 0;
  double NormalModule = 0;
  double ProfileEvalDia2 = 0, ProfileEvalDia1 = 0;
  double SectionPos2 = 0, SectionPos3 = 0, SectionPos1 = 0;
  double FaceWidth = 0;
  double CrowningEnd2 = 0, CrowningEnd1 = 0;
  double Teeth = 0;

  /// PI·HelixAngle/180.
  double HelixAngleRad() const;
  /// Rows 0 To 6, columns 0 (L) and 1 (R): the nominal lead, the leads corrected by the
  /// helix slopes of traces 1 to 3, and the phase angles PhaseAngle(nominal, trace k, s).
  krv::Value LeadTable() const;
  /// Rows 0 To 52, columns 0 To 6: face position x = 0, −step, …, −FaceWidth (step
  /// FaceWidth/50) in rows 1 to 51, then A_L(x) + (x − SectionPos2)·k for the three L traces
  /// and the same for R; rows 0 and 52 repeat the first and last face position with −1 in
  /// every other column (chart markers).
  krv::Value LeadCurves() const;
  /// Rows 0 To 1, columns 0 To 5: (∓1, JudgeHigh, ∓1, JudgeLow, ∓1, SectionPos2).
  krv::Value JudgeLines() const;
  /// Rows 1 To 2, columns 1 (L) and 2 (R): CorrectedLead(SlopeAt(ρ)) at the roll length of the
  /// first and the last row of a ProfileWithLead table.
  krv::Value TipRootLeads(const krv::Value& table) const;
  /// Rows 1 To n, columns 0 To 8 from a profile table (rows 1 To n, columns 1 To 4: a carried
  /// value, the roll length, the profile modification of L and of R): row number, the two
  /// first columns, then LeadDeviationAt at SectionPos1, 2, 3 for "L" and for "R", plus the
  /// profile modification when add_profile.
  krv::Value ProfileWithLead(const krv::Value& profile, bool add_profile) const;
  /// Rows 1 To 3 (sections), columns 1 (L) and 2 (R): va − vb, the traces interpolated at the
  /// roll lengths of ProfileEvalDia1 and ProfileEvalDia2 along the falling roll lengths of
  /// column 2 (a segment from row j − 1 to j holds ρ when x_j < ρ ≤ x_(j−1)); 0 where no
  /// segment holds it. va and vb carry over between columns, as the workbook computed them.
  krv::Value ProfileSlopes(const krv::Value& table) const;
  /// Rows 1 To n, columns 1 To 6: slope, corrected lead and phase angle per row, L then R.
  krv::Value BiasTable(const krv::Value& table) const;
  /// Degrees of rotation between helices of leads a and b over s; a lead 0 is infinite.
  /// Example: PhaseAngle(0, 1000, 10) is −3.6.
  double PhaseAngle(double a, double b, double s) const;
  /// A(x) + (x − SectionPos2)·k, k the slope rate of SlopeAt(ρ) on that side.
  double LeadDeviationAt(double x, double rho, const std::string& side) const;
  /// ((W/2)² + C²)/2C with C = |LeadCrowning| of the side; "∞" for C = 0 or another side.
  krv::Value CrowningRadius(const std::string& side) const;
  /// s1 + (s2 − s1)·(ρ − ρ1)/(ρ2 − ρ1) from traces 1 and 2 of the side (0 for another side).
  double SlopeAt(double rho, const std::string& side) const;
  /// 2·PI·r·W/(W·tan β + f), r the pitch radius; 0 for f < 0.0001 on a spur gear (β exactly
  /// 0); negated for "RH". CorrectedLead(0) is the nominal lead π·d/tan β.
  double CorrectedLead(double f) const;

 private:
  double BaseRadius() const;
  double RollLength(double diameter) const;
  double SlopeRate(double f, const std::string& side) const;
  double ArcTerm(double x, double amount) const;
};

/// AngleData: a record of twelve public fields with two angle conversions; it has no registry
/// number, so the registry never makes one. The ten middle fields are named for their types.
class AngleData : public krv::rt::InstanceFields {
 public:
  double FirstAngle = 0;  // degrees
  int16_t Integer1 = 0, Integer2 = 0;
  double Double1 = 0, Double2 = 0;
  int16_t Integer3 = 0, Integer4 = 0;
  double Double3 = 0, Double4 = 0, Double5 = 0, Double6 = 0;
  double LastAngle = 0;  // degrees

  /// PI·LastAngle/180.
  double LastAngleRad() const;
  /// PI·FirstAngle/180.
  double FirstAngleRad() const;
};

}  // namespace krv::modification
