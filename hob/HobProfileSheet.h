// hob/HobProfileSheet.h: the hob generation drawing of the hob sheet (wsHobGeneration, tab
// "ホブ創成図"). RunHobProfile reads the gear and the hob basic rack from the sheet, lets the
// rack check itself, writes every point list of the drawing into the hidden point table
// (wsHobProfileTable, from row 4, one block write per list), binds series 1, 2 and 7 of the
// chart "グラフ 1", hides or shows series 10 to 15 and writes the results S5:S11.
//
//   hob::RunHobProfile();            // the drawing button; the job load after writing a job
//   hob::UpdateThicknessLabels();    // the C9 change handler: labels and look of rows 10 to 12
//
// Point table columns (x, y pairs): B:C rack, D:E transverse rack, F:G rack positions, H:I tip,
// J:K pitch, L:M base, N:O root, P:Q form circle, R:S and T:U the two optional circles, V:W the
// traced contour, X:Y the finished involute, Z:AA pitch lines, AB:AI the over-ball drawing.
//
// Every command restores events, screen updating and the protection of both sheets on every
// exit path (frame/Guards.h); a successful drawing ends with both sheets protected and the
// table sheet hidden.
#pragma once

#include <cstdint>
#include <string>

#include "host/Fwd.h"

#include "runtime/Value.h"

namespace krv::hob {

/// Module state: the gear and rack last read from the hob sheet and six inputs. Termination
/// zeroes the inputs and releases both objects: an object kept past it would outlive the
/// binding and end in the library's static destructors.
struct HobProfileSheetModule {
  krv::ObjectRef gear;  // GearGeometry
  krv::ObjectRef hob;   // HobProfile
  double finished_thickness = 0;  // C11
  double tip_diameter = 0;        // C13
  double step_pitches = 0;        // C17
  double step_divisions = 0;      // C18
  double mark_diameter1 = 0;      // S17, 0 = no circle
  double mark_diameter2 = 0;      // S18, 0 = no circle
  void init() {}
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
inline HobProfileSheetModule hob_profile_sheet;

/// First row of every list of the point table.
inline constexpr int32_t kTableFirstRow = 4;
/// Angle step of the tip-radius arc of the rack lists, degrees.
inline constexpr double kProfileStep = 5;
inline constexpr const char* kHobChartName = "グラフ 1";
inline constexpr const char* kObdButton = "CommandButton_obdOnOff";
inline constexpr const char* kObdKind = "OBD";

/// The drawing command.
void RunHobProfile();
/// A new GearGeometry from C5:C10 and C12; reads C11, C13, S17 and S18 into the module.
krv::ObjectRef ReadGearInputs();
/// A new HobProfile from C6, C7 and C19:C29; reads C17 and C18 into the module.
krv::ObjectRef ReadHobInputs();
/// Writes every list of the drawing from the module's gear and rack, the results S5:S11 and
/// the optional circles.
void FillProfileTable();
/// Clears the values of the point table's columns B to AW from row 4.
void ClearProfileTable();
/// Reads the gear again and redraws the optional circles only.
void RefreshGearOnly();
/// Draws or hides the two optional circles (series 14 and 15).
void UpdateProfileChart();
/// Labels B10:B12, the look of C12 and the over-ball button by the kind in C9.
void UpdateThicknessLabels();
/// The labels, the look of C12 (and the diagonal on B12:C12) and the over-ball button of the
/// hob sheet `hob` (unprotected by the caller) for `kind`; false, and nothing changed, for a
/// text that is none of the four kinds.
bool ApplyThicknessLabels(host::Worksheet& hob, const std::string& kind);

}  // namespace krv::hob
