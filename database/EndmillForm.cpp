/*
 * Handles the end-mill form: the four record buttons look up the model typed in ComboBox1 in the
 * settings table ENDMIL, store the answer in recordMissing and then call the matching EndmillTable
 * action or show a notice, and the apply command copies the form's values into the column of the
 * active sheet whose heading in C3:F3 equals the chosen slot. RecordButton frames each record
 * button: it runs the look-up, reports a failed look-up with table, column and model, and clears
 * recordMissing on every exit once a model is given. Save and delete ask first, and a refused
 * question shows the stopped notice.
 */
#include "database/EndmillForm.h"

#include <memory>
#include <utility>

#include "database/DbConnection.h"
#include "database/EndmillTable.h"
#include "database/Statements.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "host/Constants.h"
#include "host/Database.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"

namespace krv::database {
namespace {

constexpr const char* kLineBreak = "\r\n";
constexpr int32_t kQuestion = host::vbYesNo + host::vbQuestion;  // 36

// The host form behind this instance; without one the object-not-set error is raised.
host::FormRef FormOf(const krv::rt::InstanceFields& self) {
  auto form = std::dynamic_pointer_cast<host::Form>(frame::HostObjectOf(self));
  if (!form) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return form;
}

// ApplyEndmillToSheet reads the controls of the default instance, not of `self`.
host::FormRef DefaultForm() {
  auto form =
      std::dynamic_pointer_cast<host::Form>(frame::DefaultInstance(frame::kEndmillForm));
  if (!form) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return form;
}

void Notice(std::string_view text) { frame::MsgBox(std::string(text), host::vbOKOnly); }

// Any answer but Yes counts as a refusal and is followed by the stopped notice.
bool Confirmed(const std::string& question) {
  if (frame::MsgBox(question, kQuestion, std::string(kConfirmTitle)) == host::vbYes) return true;
  Notice(kStoppedMessage);
  return false;
}

/// The frame of the four record buttons: nothing for an empty model; otherwise the check,
/// then `step(model, missing)`; recordMissing is False when the button ends, whichever way.
template <class Step>
void RecordButton(EndmillForm& self, Step&& step) {
  // An empty combo box ends the button with no look-up and recordMissing untouched.
  std::string model = FormOf(self)->Controls("ComboBox1")->Text();
  if (model.empty()) return;
  // Declared after the empty check, so the reset covers the look-up, the report and the step, also
  // when the step throws.
  struct Reset {
    EndmillForm& self;
    ~Reset() { self.recordMissing = false; }
  } reset{self};
  // CheckRecordMissing takes its arguments by non-const reference, so the names are held in
  // locals.
  std::string table = "ENDMIL", field = "model";
  try {
    CheckRecordMissing(self, table, field, model);
  } catch (const krv::RuntimeError& e) {
    // The look-up failed (a model the database cannot hold, a missing table, a damaged file):
    // nothing was changed; the box names the table, the column and the model.
    RollBackAndClose();
    // The model is escaped and written as DisplayValue writes a text value.
    const std::string shown = DisplayValue(krv::Value(krv::EscapedText(model)));
    ReportDatabaseError(krv::RuntimeError(e.number(), "テーブル ENDMIL の model " + shown +
                                                          " を検索できません。\r\n" +
                                                          e.description()));
    return;
  }
  // The step runs outside the try, so its own errors are not turned into the look-up message.
  step(model, self.recordMissing);
}

std::string AboutData(const std::string& model, const char* question) {
  return "データベース内の 「" + model + "」 のデータを" + kLineBreak + question;
}

// The rows of a tool column that the apply command writes, and the control of each.
struct ToolCell {
  int32_t row;
  const char* control;
};
constexpr ToolCell kToolCells[] = {
    {4, "ComboBox2"},  {5, "ComboBox1"},  {6, "TextBox7"},   {7, "TextBox8"},
    {30, "TextBox1"},  {31, "TextBox2"},  {32, "TextBox3"},  {33, "TextBox4"},
    {34, "TextBox5"},  {35, "TextBox6"},
};
constexpr int32_t kFirstSlotColumn = 3;  // C3:F3
constexpr int32_t kSlotCount = 4;

}  // namespace

// The same query as RecordExists, but silent: the answer goes only to recordMissing, true when no
// row matches.
void CheckRecordMissing(EndmillForm& self, std::string& tableName, std::string& fieldName,
                        std::string& value) {
  CheckColumn(tableName, fieldName);
  bool with_rs = true;
  OpenSettingsDb(with_rs);
  DbConnectionModule& m = db_connection;
  const host::Statement s("SELECT * FROM " + tableName + " WHERE " + fieldName + " = ?;",
                          {krv::Value(value)});
  m.sqlText = DisplayText(s);
  m.dbRecordset->Open(s, m.dbConnection);
  const bool missing = m.dbRecordset->Bof() && m.dbRecordset->Eof();
  CloseDb(with_rs);
  // Set after CloseDb, so a failed open or query leaves the earlier value in place.
  self.recordMissing = missing;
}

void OnLoadEndmill(EndmillForm& self) {
  RecordButton(self, [](const std::string&, bool missing) {
    if (missing)
      Notice(kModelMissingMessage);
    else
      LoadEndmill();
  });
}

void OnAddEndmill(EndmillForm& self) {
  RecordButton(self, [](const std::string&, bool missing) {
    if (missing)
      AddEndmill();
    else
      Notice(kModelExistsMessage);
  });
}

void OnSaveEndmill(EndmillForm& self) {
  RecordButton(self, [](const std::string& model, bool missing) {
    if (missing) {
      Notice(kModelMissingMessage);
    } else if (Confirmed(AboutData(model, "本当に更新しても良いですか？"))) {
      SaveEndmill();
    }
  });
}

void OnDeleteEndmill(EndmillForm& self) {
  RecordButton(self, [](const std::string& model, bool missing) {
    if (missing) {
      // With no such row, delete offers to clear the form's inputs instead.
      if (Confirmed(std::string(kClearInputsQuestion))) {
        Notice(kClearingInputsMessage);
        ClearEndmillForm();
      }
    } else if (Confirmed(AboutData(model, "本当に削除しても良いですか？"))) {
      DeleteEndmill();
    }
  });
}

void OnApplyEndmill(EndmillForm& self) { ApplyEndmillToSheet(self); }

void OnEndmillFilterChange(EndmillForm& /*self*/) { FilterEndmillList(); }

void ApplyEndmillToSheet(EndmillForm& /*self*/) {
  const host::FormRef form = DefaultForm();
  const std::string slot = krv::ToTextOrEmpty(form->Controls("ComboBox18")->Value());
  // An empty slot would match an empty heading: no slot chosen writes nothing.
  if (slot.empty()) return;
  const host::WorksheetRef ws = frame::App().ActiveSheet();
  const krv::Value headings =
      ws->Range(ws->Cells(3, kFirstSlotColumn), ws->Cells(3, kFirstSlotColumn + kSlotCount - 1))
          ->GetValue();
  // The four headings arrive as a one-row array; indices are taken from its lower bounds, not
  // assumed.
  const krv::Array& row = headings.AsArray();
  int32_t column = 0;
  // The first heading equal to the slot wins and error cells are skipped; e.g. a slot matching the
  // third heading, E3, gives column 3 + 2 = 5.
  for (int32_t i = 0; i < kSlotCount && column == 0; ++i) {
    const krv::Value& heading = row(row.LBound(1), row.LBound(2) + i);
    if (!heading.IsError() && krv::ToTextOrEmpty(heading) == slot) column = kFirstSlotColumn + i;
  }
  if (column == 0) return;
  // Rows 4 to 7 and 30 to 35 of that column each take the value of the control paired with them in
  // kToolCells.
  for (const ToolCell& c : kToolCells)
    ws->Cells(c.row, column)->SetValue(form->Controls(c.control)->Value());
}

void EndmillFormInitialize(EndmillForm& /*self*/) {}

void EndmillFormTerminate(EndmillForm& self) {
  // The destructor clears the default instance when it is this form; `self` is gone after.
  frame::ReleaseInstanceRecord(self.record);
}

}  // namespace krv::database
