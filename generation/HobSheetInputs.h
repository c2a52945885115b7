// generation/HobSheetInputs.h: what the trajectory sheet takes from the hob generation drawing:
// the gear and the hob basic rack as that drawing reads them from the hob sheet, and the rack's
// positions rolled over the gear.
//
// The hob drawing draws with this subsystem's contour tracer, so it sits above it; it offers
// its readers through this interface, joined by the library when it loads. While none is
// installed, every operation raises 91 "ホブ創成図の入力を読む機能は利用できません。", which
// ends the calling command quietly. Tests of the generation alone may install a double.
//
//   HobSheetInputs& hob = InstalledHobSheetInputs();
//   const krv::ObjectRef gear = hob.ReadGearInputs();    // a GearGeometry
//   const krv::ObjectRef rack = hob.ReadHobInputs();     // the hob's HobProfile
//   const krv::Array a = hob.RackPositions(rack, 5, z, beta, x, 1, 20);
#pragma once

#include <string_view>

#include "runtime/Array.h"
#include "runtime/Value.h"

namespace krv::generation {

class HobSheetInputs {
 public:
  virtual ~HobSheetInputs() = default;

  /// A new GearGeometry from the hob sheet, as the hob drawing reads it (its module state is
  /// refreshed too).
  virtual krv::ObjectRef ReadGearInputs() = 0;
  /// A new HobProfile of the hob basic rack from the hob sheet, as the hob drawing reads it.
  virtual krv::ObjectRef ReadHobInputs() = 0;
  /// The rack outline of `hob` (an object ReadHobInputs returned) rolled over a gear of z
  /// teeth, helix angle beta_deg and normal shift x: blocks of points, one Empty row between
  /// two blocks, the gear turning (2·PI/z)·pitches/divisions from one block to the next.
  virtual krv::Array RackPositions(const krv::ObjectRef& hob, double step, double z,
                                   double beta_deg, double x, double pitches,
                                   double divisions) = 0;
};

/// The installed readers, or the stand-in that raises 91 for every operation.
HobSheetInputs& InstalledHobSheetInputs() noexcept;

/// Installs `inputs` (not owned: it must stay alive while installed) and returns the readers
/// installed before (nullptr for the stand-in). nullptr restores the stand-in.
HobSheetInputs* InstallHobSheetInputs(HobSheetInputs* inputs) noexcept;

/// The description of the 91 raised while no readers are installed.
inline constexpr std::string_view kHobSheetInputsUnavailable =
    "ホブ創成図の入力を読む機能は利用できません。";

}  // namespace krv::generation
