#include "database/PostProgramTable.h"

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/ListRoom.h"
#include "database/Statements.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "host/Database.h"
#include "host/Form.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::database {
namespace {

constexpr const char* kTable = "POST_PROGRAM_KRV_E";
constexpr const char* kNameBox = "ComboBox_ConfigList";
constexpr std::string_view kSiemens = "SIEMENS";

/// One field of a configuration row and its control; `group` is the UPDATE that writes it.
struct Binding {
  const char* column;
  const char* control;
  int group;
  bool toggle;  // a Yes/No field shown by a toggle button
};
// In the order LoadPost fills the controls.
constexpr Binding kBindings[] = {
    {"BEGINING_OF_PROGRAM", "TextBox_PP1", 1, false},
    {"PRECALCULATION", "TextBox_PP2", 1, false},
    {"BEGINING_OF_PROCESSING", "TextBox_PP3", 1, false},
    {"TOOTH_PROCESS_SEQUENCE_DECISION", "TextBox_PP4", 1, false},
    {"END_OF_PROCESSING", "TextBox_PP5", 1, false},
    {"END_OF_PROGRAM", "TextBox_PP6", 1, false},
    {"coordP_ROUGH2", "TextBox_C_ROUGH2", 2, false},
    {"coordP_ROUGH1", "TextBox_C_ROUGH1", 2, false},
    {"coordP_FINISH_L", "TextBox_C_FINISH_L", 2, false},
    {"coordP_FINISH_R", "TextBox_C_FINISH_R", 2, false},
    {"tool_ROUGH2_1", "TextBox_T_ROUGH2_1", 3, false},
    {"tool_ROUGH1_1", "TextBox_T_ROUGH1_1", 3, false},
    {"tool_FINISH_1", "TextBox_T_FINISH_1", 3, false},
    {"offset_ROUGH2_1", "TextBox_O_ROUGH2_1", 4, false},
    {"offset_ROUGH1_1", "TextBox_O_ROUGH1_1", 4, false},
    {"offset_FINISH_1", "TextBox_O_FINISH_1", 4, false},
    {"tool_ROUGH2_2", "TextBox_T_ROUGH2_2", 5, false},
    {"tool_ROUGH1_2", "TextBox_T_ROUGH1_2", 5, false},
    {"tool_FINISH_2", "TextBox_T_FINISH_2", 5, false},
    {"offset_ROUGH2_2", "TextBox_O_ROUGH2_2", 6, false},
    {"offset_ROUGH1_2", "TextBox_O_ROUGH1_2", 6, false},
    {"offset_FINISH_2", "TextBox_O_FINISH_2", 6, false},
    {"mainPNum", "TextBox_P1", 7, false},
    {"processPNum2LH", "TextBox_P2", 7, false},
    {"processPNum2RH", "TextBox_P3", 7, false},
    {"processPNum1LHL", "TextBox_P4", 7, false},
    {"processPNum1LHR", "TextBox_P5", 7, false},
    {"processPNum1RHL", "TextBox_P6", 7, false},
    {"processPNum1RHR", "TextBox_P7", 7, false},
    {"PHeadPercent", "ToggleButton1", 8, true},
    {"PEndPercent", "ToggleButton2", 8, true},
    {"outputfileO", "ToggleButton3", 8, true},
    {"MPextension", "ComboBox14", 8, false},
    {"SPextension", "ComboBox15", 8, false},
    {"NCdevice", "ComboBox16", 8, false},
    {"Macro_V", "ComboBox17", 8, false},
};
constexpr int kGroups = 8;
// Groups whose statement is printed to the debug output before it runs.
bool Printed(int group) { return group == 2 || group == 7; }

host::FormRef Form() {
  auto form =
      std::dynamic_pointer_cast<host::Form>(frame::DefaultInstance(frame::kNcOutputForm));
  if (!form) throw RuntimeError(err::kObjectNotSet);
  return form;
}

std::string Name(host::Form& form) { return form.Controls(kNameBox)->Text(); }

DbConnectionModule& Db() { return db_connection; }

/// sqlText := the statement as printed; then runs it on the open connection (91 when none is
/// open: UpdatePostRecord called on its own). The rows it changed.
int32_t Execute(const host::Statement& s) {
  if (!Db().dbConnection) throw RuntimeError(err::kObjectNotSet);
  Db().sqlText = DisplayText(s);
  int32_t affected = 0;
  Db().dbConnection->Execute(s, &affected);
  return affected;
}

void Query(const host::Statement& s) {
  Db().sqlText = DisplayText(s);
  Db().dbRecordset->Open(s, Db().dbConnection);
}

/// The UPDATEs of UpdatePostRecord; the rows they changed together.
int32_t UpdateRows() {
  const host::FormRef form = Form();
  const std::string name = Name(*form);
  int32_t changed = 0;
  for (int group = 1; group <= kGroups; ++group) {
    std::string text = std::string("UPDATE ") + kTable + " SET ";
    std::vector<Value> params;
    bool first = true;
    for (const Binding& b : kBindings) {
      if (b.group != group) continue;
      if (!first) text += ", ";
      first = false;
      // The stored statement texts have no blank after this one equals sign.
      text += std::string(b.column) +
              (std::string_view(b.column) == "TOOTH_PROCESS_SEQUENCE_DECISION" ? " =?" : " = ?");
      const host::ControlRef control = form->Controls(b.control);
      params.push_back(b.toggle ? Value(EqualsTrue(control->Value(), true))
                                : Value(control->Text()));
    }
    text += " WHERE POST_NAME = ?;";
    params.push_back(Value(name));
    const host::Statement s(std::move(text), std::move(params));
    if (Printed(group)) frame::DebugPrint(DisplayText(s));
    changed += Execute(s);
  }
  return changed;
}

/// The error path of a transaction: rollback and close (each as far as it goes), the error's
/// text shown and printed, then sqlText printed.
void ReportTransactionError(const RuntimeError& e) {
  try {
    if (Db().dbConnection && Db().dbConnection->InTransaction())
      Db().dbConnection->RollbackTrans();
  } catch (const RuntimeError&) {
  }
  try {
    if (Db().dbConnection && Db().dbConnection->IsOpen()) {
      bool no_recordset = false;
      CloseDb(no_recordset);
    }
  } catch (const RuntimeError&) {
  }
  frame::MsgBox(e.description(), 0);
  frame::DebugPrint(e.description());
  frame::DebugPrint(Db().sqlText);
}

/// An error after the commit: the connection is closed already; its text is shown, unless
/// the refill of the list showed it already (an announced error).
void ReportError(const RuntimeError& e) {
  if (e.announced()) return;
  frame::MsgBox(e.description(), 0);
  frame::DebugPrint(e.description());
}

}  // namespace

std::string UpdateQuestion(const std::string& name) {
  return "データベース内の 「" + name + "」 のデータを\r\n本当に更新しても良いですか？";
}
std::string DeleteQuestion(const std::string& name) {
  return "データベース内の 「" + name + "」 のデータを\r\n本当に削除しても良いですか？";
}
std::string AddedMessage(const std::string& name) {
  return "データベースに 「" + name + "」 を追加しました。";
}
std::string DeletedMessage(const std::string& name) {
  return "データベースから 「" + name + "」 を削除しました。";
}

namespace {

void FillPostListRows() {
  const host::ControlRef list = Form()->Controls(kNameBox);
  list->Clear();
  bool with_recordset = true;
  OpenSettingsDb(with_recordset);
  // Every name is read before the first is added: a row that cannot be read adds none. The
  // list holds kFormListRoom names; the rows beyond are counted, not read.
  std::vector<Value> names;
  const ListExtent e = ReadAtMost(std::string("SELECT POST_NAME FROM ") + kTable + ";",
                                  kFormListRoom, [&](host::Recordset& rs) {
                                    names.emplace_back(ToTextOrEmpty(rs.Fields("POST_NAME")->Value()));
                                  });
  for (const Value& name : names) list->AddItem(name);
  CloseDb(with_recordset);
  if (e.Cut())
    frame::MsgBox(RowsBeyondRoom("保存されている設定", "設備（設定）リスト", e) + "\r\n最初の " +
                      std::to_string(e.shown) + " 件を表示します。",
                  0);
}

}  // namespace

void FillPostList() {
  try {
    FillPostListRows();
  } catch (const RuntimeError& e) {
    if (e.announced()) throw;
    // The fill on its own (its export, the refill of an add or a deletion) says why it failed
    // as the form's open does; the callers that report a failure of the list leave an
    // announced one to this box.
    ReportPostTableFailure(e);
    throw RuntimeError::Announced(e.number(), PostTableUnreadableMessage(e.description()));
  }
}

bool PostNameExists(std::string& name) {
  bool with_recordset = true;
  OpenSettingsDb(with_recordset);
  Query(std::string("SELECT POST_NAME FROM ") + kTable + ";");
  bool found = false;
  // A row without a name (Null) is no configuration: it matches no name, the empty one
  // included, so that the load never looks for a row its query cannot find.
  for (const host::RecordsetRef rs = Db().dbRecordset; !found && !rs->Eof(); rs->MoveNext()) {
    const Value stored = rs->Fields("POST_NAME")->Value();
    found = !stored.IsNull() && ToTextOrEmpty(stored) == name;
  }
  CloseDb(with_recordset);
  return found;
}

void LoadPost() {
  const host::FormRef form = Form();
  std::string name = Name(*form);
  if (!PostNameExists(name)) return;
  bool with_recordset = true;
  OpenSettingsDb(with_recordset);
  std::vector<FieldRoom> declared;
  for (const Binding& b : kBindings)
    if (const int32_t length = DeclaredTextLength(kTable, b.column); length > 0)
      declared.push_back({b.column, length});
  if (const std::optional<OverlongField> over =
          FirstOverlongField(kTable, "POST_NAME", Value(name), declared, "設定 「" + name + "」")) {
    bool recordset_unopened = false;  // created by the open, never opened: not closed
    CloseDb(recordset_unopened);
    throw RuntimeError(err::kOverflow, "設定 「" + name + "」 の列 " + std::string(over->column) +
                                           " の " + std::to_string(over->length) +
                                           " 文字は、列に宣言された " +
                                           std::to_string(over->room) + " 文字を超えています。");
  }
  Query(host::Statement(std::string("SELECT * FROM ") + kTable + " WHERE POST_NAME = ?;",
                        {Value(name)}));
  const host::RecordsetRef rs = Db().dbRecordset;
  // The whole row first: a field that cannot be read leaves every control as it was.
  std::vector<Value> values;
  values.reserve(std::size(kBindings));
  for (const Binding& b : kBindings) {
    const Value field = rs->Fields(b.column)->Value();
    values.push_back(b.toggle ? Value(EqualsTrue(field, true)) : Value(ToTextOrEmpty(field)));
  }
  for (std::size_t i = 0; i < values.size(); ++i)
    form->Controls(kBindings[i].control)->SetValue(values[i]);
  const bool siemens = form->Controls("ComboBox16")->Text() == kSiemens;
  form->Controls("Label111")->SetVisible(!siemens);
  form->Controls("TextBox_PC")->SetVisible(!siemens);
  CloseDb(with_recordset);
}

void UpdatePostRecord() { UpdateRows(); }

void AddPost() {
  bool no_recordset = false;
  OpenSettingsDb(no_recordset);
  try {
    Db().dbConnection->BeginTrans();
    Execute(host::Statement(std::string("INSERT INTO ") + kTable + "(POST_NAME) VALUES(?);",
                            {Value(Name(*Form()))}));
    UpdateRows();
    Db().dbConnection->CommitTrans();
    CloseDb(no_recordset);
  } catch (const RuntimeError& e) {
    ReportTransactionError(e);
    return;
  }
  try {
    FillPostList();
  } catch (const RuntimeError& e) {
    ReportError(e);
    return;
  }
  frame::MsgBox(AddedMessage(Name(*Form())), 0);
}

void SavePost() {
  bool no_recordset = false;
  OpenSettingsDb(no_recordset);
  try {
    Db().dbConnection->BeginTrans();
    if (UpdateRows() == 0) {
      // The row was deleted meanwhile: nothing was saved, so no success is reported.
      Db().dbConnection->RollbackTrans();
      CloseDb(no_recordset);
      frame::MsgBox(std::string(kPostNotStoredMessage), 0);
      return;
    }
    Db().dbConnection->CommitTrans();
    CloseDb(no_recordset);
  } catch (const RuntimeError& e) {
    ReportTransactionError(e);
    return;
  }
  frame::MsgBox(std::string(kSavedMessage), 0);
}

void DeletePost() {
  const std::string name = Name(*Form());
  bool no_recordset = false;
  OpenSettingsDb(no_recordset);
  try {
    Db().dbConnection->BeginTrans();
    Execute(host::Statement(std::string("DELETE FROM ") + kTable + " WHERE POST_NAME = ?;",
                            {Value(name)}));
    Db().dbConnection->CommitTrans();
    CloseDb(no_recordset);
  } catch (const RuntimeError& e) {
    ReportTransactionError(e);
    return;
  }
  try {
    FillPostList();
    ClearPostForm();
  } catch (const RuntimeError& e) {
    ReportError(e);
    return;
  }
  frame::MsgBox(DeletedMessage(name), 0);
}

std::string PostTableUnreadableMessage(const std::string& cause) {
  return std::string("NCポストプロセッサの設定を読み込めません（テーブル ") + kTable + "）。\r\n" +
         cause;
}

void ReportPostTableFailure(const RuntimeError& e) {
  CloseAfterError();
  Form()->Controls(kNameBox)->Clear();
  if (!e.announced())
    ReportDatabaseError(RuntimeError(e.number(), PostTableUnreadableMessage(e.description())));
}

void ClearPostForm() {
  const host::FormRef form = Form();
  form->Controls(kNameBox)->SetValue(Value(""));
  for (int i = 1; i <= 6; ++i) form->Controls("TextBox_PP" + std::to_string(i))->SetValue(Value(""));
}

}  // namespace krv::database
