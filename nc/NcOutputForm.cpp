/*
 * Handles the NC output form's events. It finds the form object, saves its settings to wsDbLink
 * when it closes, keeps toggle captions and alignment options in step with the process lists, and
 * runs the four post-list buttons against the settings database. Each list button first calls
 * CheckRecordMissing to set self.recordMissing, acts on that flag, then clears it, so the flag
 * lasts for one click only. The create button runs whatever function InstallCreateNcPrograms last
 * installed, and raises an error while none is.
 */
#include "nc/NcOutputForm.h"

#include <memory>

#include "database/DbConnection.h"
#include "database/PostProgramTable.h"
#include "database/Statements.h"
#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "host/Constants.h"
#include "host/Database.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "nc/NcOutputSettings.h"
#include "runtime/Array.h"
#include "runtime/Errors.h"

namespace krv::nc {
namespace {

// Grid rows 1..9 are stored in sheet rows 22..30 of wsDbLink.
constexpr int32_t kGridRows = 9;
// Grid columns J..O of row r: the stage list, then the boxes r + 40, r, r + 10, r + 20, r + 30.
constexpr int32_t kGridBoxOffsets[] = {40, 0, 10, 20, 30};

// The create action, installed by the NC program writers (or a test); not module state: the
// end-of-program reset leaves it, as it leaves the host's callbacks.
CreateAction installed_create = nullptr;

}  // namespace

host::FormRef NcOutputFormInstance() {
  // A missing default instance, or one that is not a form, raises kObjectNotSet.
  auto form = std::dynamic_pointer_cast<host::Form>(frame::DefaultInstance(frame::kNcOutputForm));
  if (!form) throw RuntimeError(err::kObjectNotSet);
  return form;
}

host::FormRef FormOf(const NcOutputForm& self) {
  auto form = std::dynamic_pointer_cast<host::Form>(frame::HostObjectOf(self));
  if (!form) throw RuntimeError(err::kObjectNotSet);
  return form;
}

std::string ConfigurationChangedQuestion(const std::string& chosen) {
  return "設備（設定）リスト が  「" + chosen + "」　に変更されています。\r\n" +
         "初期設定を更新しても良いですか？";
}

void NcOutputFormInitialize(NcOutputForm& /*self*/) {}

void NcOutputFormTerminate(NcOutputForm& self) { frame::ReleaseInstanceRecord(self.record); }

void SaveFormToSheet(NcOutputForm& self) {
  const host::FormRef form = FormOf(self);
  const host::WorksheetRef ws = frame::Document(frame::doc::wsDbLink);
  krv::Unprotected unprotected(*ws);
  auto value = [&](const std::string& control) { return form->Controls(control)->Value(); };
  // The two checkbox states are always saved. The other settings are saved only while
  // CheckBox_memorize is ticked, so unticking it leaves the last saved values on the sheet.
  ws->Range("L17")->SetValue(value("CheckBox_integrat"));
  ws->Range("L18")->SetValue(value("CheckBox_memorize"));
  if (IsOn(value("CheckBox_memorize"))) {
    ws->Range("K13")->SetValue(value("TextBox_MP"));
    ws->Range("K14")->SetValue(value("TextBox_PC"));
    ws->Range("K33")->SetValue(value("CheckBox_isProfile"));
    ws->Range("K34")->SetValue(value("CheckBox_isBias"));
    // Rows 1..9 by columns 0..5 fill J22:O30 in a single assignment, so no cell is written one at
    // a time.
    Array grid = Array::Matrix(1, kGridRows, 0, 5);
    for (int32_t r = 1; r <= kGridRows; ++r) {
      grid(r, 0) = value("ComboBox" + std::to_string(r));
      for (int32_t c = 0; c < 5; ++c)
        grid(r, c + 1) = value("TextBox" + std::to_string(r + kGridBoxOffsets[c]));
    }
    ws->Range("J22:O30")->SetValue(Value(std::move(grid)));
  }
  unprotected.Protect();
}

// The settings are saved first; the configuration question follows only when K16 differs from the
// chosen list entry. cancel is never set, so the form always closes.
void OnQueryClose(NcOutputForm& self, int16_t& /*cancel*/, int16_t& /*close_mode*/) {
  SaveFormToSheet(self);
  const host::WorksheetRef ws = frame::Document(frame::doc::wsDbLink);
  const std::string kept = ToText(ws->Range("K16")->GetValue());
  const std::string chosen = ToText(FormOf(self)->Controls("ComboBox_ConfigList")->Value());
  if (kept == chosen) return;
  krv::Unprotected unprotected(*ws);
  // Yes stores the chosen name in K16; No leaves K16 as it was.
  if (frame::MsgBox(ConfigurationChangedQuestion(chosen), host::vbYesNo + host::vbQuestion,
                    std::string("確認")) == host::vbYes) {
    ws->Range("K16")->SetValue(Value(chosen));
    frame::MsgBox(std::string(kConfigurationKept), 0);
  }
  unprotected.Protect();
}

void StageListChange(int16_t row) { EnableProcessBoxes(row); }

void ToggleCaption(NcOutputForm& self, int k) {
  const host::ControlRef toggle = FormOf(self)->Controls("ToggleButton" + std::to_string(k));
  toggle->SetCaption(IsOn(toggle->Value()) ? "ON" : "OFF");
}

void OnProcessCheckChange(NcOutputForm& /*self*/) { FillProcessCombos(); }

void AlignmentClick(NcOutputForm& self, int k) {
  const host::FormRef form = FormOf(self);
  // Choosing an alignment option also ticks the centering box before the process lists are
  // refilled.
  if (IsOn(form->Controls("OptionButton" + std::to_string(k))->Value()))
    form->Controls("CheckBox_isCentering")->SetValue(Value(true));
  FillProcessCombos();
}

void OnCenteringChange(NcOutputForm& self) {
  const host::FormRef form = FormOf(self);
  // Ticking the box does nothing here; unticking it clears all three alignment options and refills
  // the lists.
  if (IsOn(form->Controls("CheckBox_isCentering")->Value())) return;
  for (const char* option : {"OptionButton1", "OptionButton2", "OptionButton3"})
    form->Controls(option)->SetValue(Value(false));
  FillProcessCombos();
}

void CheckRecordMissing(NcOutputForm& self, std::string& table, std::string& field,
                        std::string& value) {
  // Cleared first: an error below must not leave a True that would answer the next click.
  self.recordMissing = false;
  database::CheckTable(table);
  database::CheckColumn(table, field);
  bool with_recordset = true;
  database::OpenSettingsDb(with_recordset);
  // The looked-up value is passed as a parameter; table and field are joined into the text and
  // come from ListButton's fixed names.
  const host::Statement s("SELECT * FROM " + table + " WHERE " + field + " = ?;", {Value(value)});
  auto& db = database::db_connection;
  db.sqlText = database::DisplayText(s);
  db.dbRecordset->Open(s, db.dbConnection);
  // A recordset that is at both BOF and EOF has no rows, meaning no stored record has that name.
  const bool missing = db.dbRecordset->Bof() && db.dbRecordset->Eof();
  database::CloseDb(with_recordset);
  if (missing) self.recordMissing = true;
}

namespace {

constexpr const char* kConfirmTitle = "確認";

/// Runs one list button: nothing for an empty name; otherwise the check, then `action` with
/// the name; recordMissing is reset at the end.
template <class Action>
void ListButton(NcOutputForm& self, Action action) {
  // Text is used, so a typed name counts even when it is not on the list.
  std::string name = FormOf(self)->Controls("ComboBox_ConfigList")->Text();
  if (name.empty()) return;
  std::string table = "POST_PROGRAM_KRV_E", field = "POST_NAME";
  CheckRecordMissing(self, table, field, name);
  action(FormOf(self)->Controls("ComboBox_ConfigList")->Text());
  // If the check or the action throws, this line is skipped. OnLoadPost clears the flag in its
  // handler, and CheckRecordMissing clears it at the start of the next click.
  self.recordMissing = false;
}

bool Confirmed(const std::string& question) {
  return frame::MsgBox(question, host::vbYesNo + host::vbQuestion, std::string(kConfirmTitle)) ==
         host::vbYes;
}
void Notice(std::string_view text) { frame::MsgBox(std::string(text), 0); }

}  // namespace

void OnLoadPost(NcOutputForm& self) {
  try {
    ListButton(self, [&](const std::string&) {
      // Loading needs a stored record; a missing one only shows a notice.
      if (self.recordMissing)
        Notice(database::kPostNotStoredMessage);
      else
        database::LoadPost();
    });
  } catch (const RuntimeError& e) {
    // The same report as the form's open: the table (or the file) and the cause, one box.
    self.recordMissing = false;
    database::ReportPostTableFailure(e);
  }
}

void OnAddPost(NcOutputForm& self) {
  ListButton(self, [&](const std::string&) {
    // Adding needs the name to be absent; a stored name only shows a notice.
    if (self.recordMissing)
      database::AddPost();
    else
      Notice(database::kPostStoredMessage);
  });
}

void OnSavePost(NcOutputForm& self) {
  ListButton(self, [&](const std::string& name) {
    if (self.recordMissing)
      Notice(database::kPostNotStoredMessage);
    else if (Confirmed(database::UpdateQuestion(name)))
      database::SavePost();
    else
      Notice(database::kInterruptedMessage);
  });
}

void OnDeletePost(NcOutputForm& self) {
  ListButton(self, [&](const std::string& name) {
    // For a name not stored, the button offers to clear the form's inputs instead; a stored record
    // is deleted only after confirmation.
    if (self.recordMissing) {
      if (Confirmed(std::string(database::kClearInputQuestion))) {
        Notice(database::kClearingInputMessage);
        database::ClearPostForm();
      } else {
        Notice(database::kInterruptedMessage);
      }
    } else if (Confirmed(database::DeleteQuestion(name))) {
      database::DeletePost();
    } else {
      Notice(database::kInterruptedMessage);
    }
  });
}

CreateAction InstallCreateNcPrograms(CreateAction action) noexcept {
  // The previous action is returned so a caller such as a test can put it back.
  const CreateAction before = installed_create;
  installed_create = action;
  return before;
}

void OnCreateClick(NcOutputForm& self) {
  if (!installed_create) throw RuntimeError(err::kObjectNotSet, std::string(kCreateUnavailable));
  installed_create(self);
}

}  // namespace krv::nc
