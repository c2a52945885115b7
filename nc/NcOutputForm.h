// nc/NcOutputForm.h: the code of the NC output form (registry form 0). The form's controls are
// the workbook's (workbench/template/NcOutput.h lists them); module NcOutputSettings fills
// them. This file holds the form's own record, its handlers and the procedures the form runs:
// keeping the settings on "DB連携保存" (SaveFormToSheet), the close question, the stage-list,
// toggle, refill and alignment handlers, and the create button.
//
// Handler bindings (each export takes the form object first):
//   ComboBox1..9 Change          EnableProcessBoxes r
//   ToggleButton1..3 Change      caption "ON" / "OFF" by the value
//   CheckBox1..3 Change          FillProcessCombos
//   OptionButton1..3 Click       CheckBox_isCentering ticked when the clicked button is on,
//                                then FillProcessCombos
//   CheckBox_isCentering Change  turned off: the three options off, then FillProcessCombos
//   CommandButton_Create Click   the installed create action (CreateNcPrograms)
//   CommandButton_LoadPost, _AddPost, _SavePost, _DeletePost Click: the list buttons below
//   QueryClose                   SaveFormToSheet, then the configuration question
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/Fwd.h"
#include "runtime/Convert.h"
#include "runtime/Value.h"
#include "runtime/cbinrtl/Entries.h"

namespace krv::nc {

/// Registry form 0: the form-level variable of one instance.
struct NcOutputForm : krv::rt::InstanceFields {
  static constexpr int32_t kRegistryNumber = 0;
  /// Set by CheckRecordMissing when the searched configuration is not stored.
  bool recordMissing = false;
};

/// The default instance as the host's form (created on first use).
host::FormRef NcOutputFormInstance();
/// The host's form of an instance's fields.
host::FormRef FormOf(const NcOutputForm& self);
/// A control value or stored cell that reads as on: the logical True or the text "True".
inline bool IsOn(const krv::Value& v) { return krv::EqualsTrue(v, /*accept_text=*/true); }

/// The close question's texts.
std::string ConfigurationChangedQuestion(const std::string& chosen);
inline constexpr std::string_view kConfigurationKept = "初期設定を更新しました";

void NcOutputFormInitialize(NcOutputForm& self);
/// Releases the instance, which clears the default instance when it is this one.
void NcOutputFormTerminate(NcOutputForm& self);

/// Writes L17 := CheckBox_integrat and L18 := CheckBox_memorize; when CheckBox_memorize is on
/// also K13 := TextBox_MP, K14 := TextBox_PC, K33 := CheckBox_isProfile, K34 :=
/// CheckBox_isBias and the stage grid (hidden rows as they stand) into J22:O30 in one write.
/// The sheet is unprotected for the writes and protected again (no password).
void SaveFormToSheet(NcOutputForm& self);

/// QueryClose(Cancel, CloseMode): SaveFormToSheet; when ComboBox_ConfigList differs from K16,
/// asks ConfigurationChangedQuestion (Yes/No, "確認"); Yes writes the name to K16 and shows
/// kConfigurationKept. Never cancels the close.
void OnQueryClose(NcOutputForm& self, int16_t& cancel, int16_t& close_mode);

/// The change handler of stage list R.
template <int R>
void OnStageListChange(NcOutputForm& /*self*/);
/// The change handler of toggle K: caption "ON" when its value is True, else "OFF".
template <int K>
void OnToggleChange(NcOutputForm& self);
/// CheckBox1..3 Change: FillProcessCombos.
void OnProcessCheckChange(NcOutputForm& self);
/// OptionButton K Click: ticks CheckBox_isCentering when that option is on; FillProcessCombos.
template <int K>
void OnAlignmentClick(NcOutputForm& self);
/// CheckBox_isCentering Change: when it is off, OptionButton1..3 off; then FillProcessCombos.
void OnCenteringChange(NcOutputForm& self);

// ---- The configuration list buttons --------------------------------------------------------
// Each does nothing when ComboBox_ConfigList is empty; otherwise it checks whether the name is
// stored (CheckRecordMissing) and then:
//   load    not stored: message A          stored: LoadPost
//   add     not stored: AddPost            stored: message B
//   save    not stored: message A          stored: question C; Yes SavePost, No message F
//   delete  not stored: question D; Yes message G and ClearPostForm, No message F
//           stored: question E; Yes DeletePost, No message F
// and resets recordMissing. The texts are database/PostProgramTable.h's. The load button
// reports a configuration that cannot be read (no table or column, a damaged or missing file)
// as the form's open does, database::ReportPostTableFailure: one box, the fields unchanged.

/// recordMissing := False, then True when the settings database's `table` has no row whose
/// `field` equals `value` (the database's own comparison; the value bound). Table and field
/// must be the program's (5 otherwise).
void CheckRecordMissing(NcOutputForm& self, std::string& table, std::string& field,
                        std::string& value);
void OnLoadPost(NcOutputForm& self);
void OnAddPost(NcOutputForm& self);
void OnSavePost(NcOutputForm& self);
void OnDeletePost(NcOutputForm& self);

/// The create action, installed by the NC program writers. While none is installed the
/// button raises 91 kCreateUnavailable (the export ends quietly).
using CreateAction = void (*)(NcOutputForm& self);
CreateAction InstallCreateNcPrograms(CreateAction action) noexcept;
void OnCreateClick(NcOutputForm& self);
inline constexpr std::string_view kCreateUnavailable = "NCプログラムの作成機能は利用できません。";

// ---- Template definitions ------------------------------------------------------------------

void StageListChange(int16_t row);
void ToggleCaption(NcOutputForm& self, int k);
void AlignmentClick(NcOutputForm& self, int k);

template <int R>
void OnStageListChange(NcOutputForm&) {
  StageListChange(static_cast<int16_t>(R));
}
template <int K>
void OnToggleChange(NcOutputForm& self) {
  ToggleCaption(self, K);
}
template <int K>
void OnAlignmentClick(NcOutputForm& self) {
  AlignmentClick(self, K);
}

}  // namespace krv::nc
