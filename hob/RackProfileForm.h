// hob/RackProfileForm.h: the rack profile form (registry form 4). The user picks a purpose
// (ComboBox1) and a standard (ComboBox2); the form computes the hob basic rack of that
// standard as multiples of the module (and, for the two pre-machining profiles, a
// protuberance from the stock allowance of the module), shows it rounded to 3 decimals and
// writes the eleven rack values, unrounded, to C19:C29 of the active sheet (CommandButton1).
//
//   ShowProfileForm(form, m, alpha);   // the hob sheet's button, with its C6 and C7
//
// Every handler takes the form's instance fields; the controls are the form's (Controls()).
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Value.h"
#include "runtime/cbinrtl/Entries.h"

namespace krv::hob {

inline constexpr const char* kChamferNotice = "面取りは、まだ設定出来ていません";

/// Registry form 4: the form-level variables, in declaration order.
struct RackProfileForm : krv::rt::InstanceFields {
  static constexpr int32_t kRegistryNumber = 4;
  double mn = 0;
  double alpha = 0;
  double hk = 0;
  double s = 0;
  double h = 0;
  double r = 0;
  std::string chamfer;
  double hd = 0;
  double alphad = 0;
  std::string prochu;
  double p_h = 0;
  double p_theta = 0;
  double p_c = 0;
};

/// Fills the purposes (the list is cleared first), shows m and α, hides both check boxes,
/// resets chamfer and protuberance to "なし" and 0, and shows the form modally.
void ShowProfileForm(RackProfileForm& self, double& module, double& alpha);
/// ComboBox1 Change: the standards of the purpose; both check boxes hidden and unticked.
void FillStandardList(RackProfileForm& self);
/// ComboBox2 Change: the rack values of the standard, then every label from the values held.
void ApplyStandard(RackProfileForm& self);
/// CommandButton1 Click: the eleven values to C19:C29 of the active sheet, in one block.
void WriteRackToSheet(RackProfileForm& self);
/// CheckBox1 Change: the notice when ticked; the labels only (the values stay "なし", 0, 0).
void ToggleChamfer(RackProfileForm& self);
/// CheckBox2 Change: protuberance on (with the pre-machining values) or off (all 0).
void ToggleProtuberance(RackProfileForm& self);
/// The pre-shaving / pre-grinding stock allowance of module m; Empty outside the tables.
krv::Value PreShavingAllowance(const krv::Value& module);
krv::Value PreGrindingAllowance(const krv::Value& module);

void RackProfileFormInitialize(RackProfileForm& self);
void RackProfileFormTerminate(RackProfileForm& self);

}  // namespace krv::hob
