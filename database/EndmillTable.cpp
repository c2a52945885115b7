#include "database/EndmillTable.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/DbConnection.h"
#include "database/EndmillForm.h"
#include "database/ListRoom.h"
#include "database/Statements.h"
#include "frame/Documents.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "host/Constants.h"
#include "host/Database.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::database {
namespace {

// The ten values of a model, in the order of the UPDATE: column and control.
struct ValueControl {
  const char* column;
  const char* control;
};
constexpr ValueControl kValueControls[] = {
    {"type", "ComboBox2"},      {"maker", "ComboBox3"},       {"noseR", "TextBox1"},
    {"topland", "TextBox2"},    {"taperAng", "TextBox3"},     {"cutLength", "TextBox4"},
    {"shoulderAng", "TextBox5"}, {"shankDia", "TextBox6"},    {"rotation", "TextBox7"},
    {"feed", "TextBox8"},
};
constexpr std::string_view kModelList = "名称・型式";
constexpr const char* kFilterLists[] = {"ComboBox4", "ComboBox5", "ComboBox6", "ComboBox7"};
constexpr const char* kFilledLists[] = {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4",
                                        "ComboBox5", "ComboBox6", "ComboBox7", "ComboBox18"};
constexpr const char* kInputs[] = {"ComboBox1", "ComboBox2", "ComboBox3", "TextBox1",
                                   "TextBox2",  "TextBox3",  "TextBox4",  "TextBox5",
                                   "TextBox6",  "TextBox7",  "TextBox8"};

krv::Value Text(std::string_view s) { return krv::Value(std::string(s)); }

host::FormRef DefaultForm() {
  auto form =
      std::dynamic_pointer_cast<host::Form>(frame::DefaultInstance(frame::kEndmillForm));
  if (!form) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return form;
}

host::ControlRef Control(host::Form& form, const char* name) { return form.Controls(name); }

std::string Model(host::Form& form) { return Control(form, "ComboBox1")->Text(); }

void SetDropDownList(host::Form& form, const char* name) {
  Control(form, name)->SetStyle(host::fmStyleDropDownList);
}

/// sqlText := the statement's printed form; the recordset opened on it.
void OpenQuery(const host::Statement& s) {
  DbConnectionModule& m = db_connection;
  m.sqlText = DisplayText(s);
  m.dbRecordset->Open(s, m.dbConnection);
}

/// The lists of the form that showed only part of their rows, with the name the user knows.
using CutLists = std::vector<std::pair<std::string_view, ListExtent>>;

/// Adds the first field of the rows of `s` to a list, at most kFormListRoom, Null values left
/// out; a list cut short is noted in `cut`. Every row is read before the first is added: a row
/// that cannot be read adds none.
void AddRows(host::Control& list, const host::Statement& s, std::string_view name,
             CutLists& cut) {
  std::vector<krv::Value> items;
  const ListExtent e = ReadAtMost(s, kFormListRoom, [&](host::Recordset& rs) {
    krv::Value v = rs.Fields(0)->Value();
    if (!v.IsNull()) items.push_back(std::move(v));
  });
  for (const krv::Value& v : items) list.AddItem(v);
  if (e.Cut()) cut.emplace_back(name, e);
}

/// One box for the lists cut short, each on a line of its own.
void ShowCutLists(const CutLists& cut) {
  if (cut.empty()) return;
  std::string text = "ENDMIL の次のリストは、表示できる " + std::to_string(kFormListRoom) +
                     " 件を超えています。";
  for (const auto& [name, e] : cut)
    text += "\r\n" + std::string(name) + ": " + RowsText(e) + "のうち最初の " +
            std::to_string(e.shown) + " 件を表示します。";
  frame::MsgBox(text, host::vbOKOnly);
}

/// The model list of square and radius end mills: the filter's statement with every filter
/// at "全て".
host::Statement AllModelsQuery() {
  return {"SELECT model FROM ENDMIL WHERE (type = ? OR type = ?) ;",
          {Text(kSquare), Text(kRadius)}};
}

/// A filter list: "全て", then the first field of every row; the recordset is closed after
/// it unless `last` (CloseDb then closes it with the connection).
void FillValueFilter(host::Form& form, const char* list_name, std::string_view name,
                     const char* statement, CutLists& cut, bool last = false) {
  const host::ControlRef list = Control(form, list_name);
  list->AddItem(Text(kAllEntries));
  AddRows(*list, statement, name, cut);
  if (!last) db_connection.dbRecordset->Close();
  list->SetListIndex(0);
  SetDropDownList(form, list_name);
}

/// The makers of column D of the settings-store sheet, rows 3 to the last filled one.
void FillMakers(host::Form& form) {
  const host::WorksheetRef ws = frame::App().Worksheets(kDbLinkTab);
  const int32_t last = ws->Cells(ws->RowsCount(), 4)->End(host::xlUp)->Row();
  if (last < 3) return;
  const krv::Value block = ws->Range(ws->Cells(3, 4), ws->Cells(last, 4))->GetValue();
  const host::ControlRef list = Control(form, "ComboBox3");
  if (!block.IsArray()) {
    list->AddItem(block);
    return;
  }
  for (const krv::Value& v : block.AsArray().elements()) list->AddItem(v);
}

/// The tool slots of the active sheet by its code name.
void FillSlots(host::Form& form) {
  const host::WorksheetRef ws = frame::App().ActiveSheet();
  const std::string code_name = ws ? ws->CodeName() : std::string();
  const host::ControlRef list = Control(form, "ComboBox18");
  auto add_row3 = [&](std::initializer_list<int32_t> columns) {
    for (const int32_t c : columns) list->AddItem(ws->Cells(3, c)->GetValue());
  };
  if (code_name == "wsZeroEGeneration" || code_name == "wsEndmilGeneration") {
    add_row3({3, 4, 5, 6});
  } else if (code_name == "wsRoughGeneration") {
    add_row3({3, 5, 7, 9, 11, 13});
  } else if (code_name == "wsSemitopGeneration") {
    add_row3({2});
    list->SetListIndex(0);
  }
}

/// The handler of the list operations: the error's text shown and printed with sqlText; the
/// connection is left for the next open to replace.
template <class Body>
void WithListHandler(Body&& body) {
  try {
    body();
  } catch (const krv::RuntimeError& e) {
    ReportDatabaseError(e);
  }
}

/// The handler of the record changes: an open transaction rolled back, the connection closed,
/// the error shown and printed.
template <class Body>
void WithChangeHandler(Body&& body) {
  try {
    body();
  } catch (const krv::RuntimeError& e) {
    RollBackAndClose();
    ReportDatabaseError(e);
  }
}

/// The UPDATE of the ten values; the rows it changed.
int32_t UpdateRow(host::Form& form) {
  host::Statement s("UPDATE ENDMIL SET ");
  bool first = true;
  for (const ValueControl& v : kValueControls) {
    if (!first) s.text += ", ";
    first = false;
    s.text += std::string(v.column) + " = ?";
    s.params.push_back(krv::Value(Control(form, v.control)->Text()));
  }
  s.text += " WHERE model = ?;";
  s.params.push_back(krv::Value(Model(form)));
  DbConnectionModule& m = db_connection;
  m.sqlText = DisplayText(s);
  int32_t rows = 0;
  SharedConnection().Execute(s, &rows);
  return rows;
}

void Execute(const host::Statement& s) {
  DbConnectionModule& m = db_connection;
  m.sqlText = DisplayText(s);
  SharedConnection().Execute(s);
}

class Picker final : public frame::EndmillPicker {
 public:
  void InitEndmillForm() override { database::InitEndmillForm(); }
  krv::ObjectRef EndmillForm() override { return frame::DefaultInstance(frame::kEndmillForm); }
};
Picker picker;

}  // namespace

void InitEndmillForm() {
  WithListHandler([] {
    // A list that could not be filled whole is emptied with the others, never left half.
    struct EmptiedOnFailure {
      bool filled = false;
      ~EmptiedOnFailure() {
        if (filled) return;
        try {
          const host::FormRef form = DefaultForm();
          for (const char* name : kFilledLists) Control(*form, name)->Clear();
        } catch (const std::exception&) {
          // No form to empty.
        }
      }
    } emptied;
    const host::FormRef form = DefaultForm();
    for (const char* name : kFilledLists) Control(*form, name)->Clear();
    bool with_rs = true;
    OpenSettingsDb(with_rs);

    CutLists cut;
    const host::ControlRef models = Control(*form, "ComboBox1");
    AddRows(*models, AllModelsQuery(), kModelList, cut);
    db_connection.dbRecordset->Close();

    const host::ControlRef types = Control(*form, "ComboBox4");
    for (std::string_view t : {kAllEntries, kSquare, kRadius, kBall}) types->AddItem(Text(t));
    types->SetListIndex(0);
    SetDropDownList(*form, "ComboBox4");

    FillValueFilter(*form, "ComboBox5", "メーカー", "SELECT DISTINCT maker FROM ENDMIL;", cut);
    FillValueFilter(*form, "ComboBox6", "ノーズR",
                    "SELECT DISTINCT noseR FROM ENDMIL order by noseR ;", cut);
    FillValueFilter(*form, "ComboBox7", "トップランド",
                    "SELECT DISTINCT topland FROM ENDMIL order by topland;", cut, /*last=*/true);
    CloseDb(with_rs);

    const host::ControlRef kinds = Control(*form, "ComboBox2");
    for (std::string_view t : {kSquare, kRadius, kBall}) kinds->AddItem(Text(t));
    FillMakers(*form);
    FillSlots(*form);
    SetDropDownList(*form, "ComboBox18");
    emptied.filled = true;
    ShowCutLists(cut);
  });
}

void LoadEndmill() {
  const host::FormRef form = DefaultForm();
  bool with_rs = true;
  OpenSettingsDb(with_rs);
  OpenQuery({"SELECT * FROM ENDMIL WHERE model = ?;", {krv::Value(Model(*form))}});
  host::Recordset& rs = *db_connection.dbRecordset;
  for (const ValueControl& v : kValueControls)
    Control(*form, v.control)->SetValue(krv::Value(krv::ToTextOrEmpty(rs.Fields(v.column)->Value())));
  CloseDb(with_rs);
}

void UpdateEndmillRecord() { UpdateRow(*DefaultForm()); }

void AddEndmill() {
  const host::FormRef form = DefaultForm();
  bool without_rs = false;
  OpenSettingsDb(without_rs);
  WithChangeHandler([&] {
    const std::string model = Model(*form);
    db_connection.dbConnection->BeginTrans();
    Execute({"INSERT INTO ENDMIL(model) VALUES(?);", {krv::Value(model)}});
    UpdateRow(*form);
    db_connection.dbConnection->CommitTrans();
    CloseDb(without_rs);
    InitEndmillForm();
    frame::MsgBox("データベースに 「" + model + "」 を追加しました。", host::vbOKOnly);
  });
}

void SaveEndmill() {
  const host::FormRef form = DefaultForm();
  bool without_rs = false;
  OpenSettingsDb(without_rs);
  WithChangeHandler([&] {
    db_connection.dbConnection->BeginTrans();
    if (UpdateRow(*form) == 0) {
      // The model went away after the check: nothing was saved, and saying so is the truth.
      RollBackAndClose();
      frame::MsgBox(std::string(kModelMissingMessage), host::vbOKOnly);
      return;
    }
    db_connection.dbConnection->CommitTrans();
    CloseDb(without_rs);
    InitEndmillForm();
    frame::MsgBox("正常にデータ更新しました", host::vbOKOnly);
  });
}

void DeleteEndmill() {
  const host::FormRef form = DefaultForm();
  const std::string model = Model(*form);
  for (const char* name : kFilterLists) Control(*form, name)->SetListIndex(0);
  bool without_rs = false;
  OpenSettingsDb(without_rs);
  WithChangeHandler([&] {
    db_connection.dbConnection->BeginTrans();
    Execute({"DELETE FROM ENDMIL WHERE model = ?;", {krv::Value(model)}});
    db_connection.dbConnection->CommitTrans();
    CloseDb(without_rs);
    InitEndmillForm();
    ClearEndmillForm();
    frame::MsgBox("データベースから 「" + model + "」 を削除しました。", host::vbOKOnly);
  });
}

void ClearEndmillForm() {
  const host::FormRef form = DefaultForm();
  for (const char* name : kInputs) Control(*form, name)->SetValue(krv::Value(std::string()));
}

void FilterEndmillList() {
  WithListHandler([] {
    const host::FormRef form = DefaultForm();
    Control(*form, "ComboBox1")->Clear();
    auto filter = [&](const char* name) { return Control(*form, name)->Text(); };
    const std::string type = filter("ComboBox4"), maker = filter("ComboBox5"),
                      nose = filter("ComboBox6"), land = filter("ComboBox7");
    host::Statement s("SELECT model FROM ENDMIL ");
    if (type == kAllEntries) {
      s.text += "WHERE (type = ? OR type = ?) ";
      s.params = {Text(kSquare), Text(kRadius)};
    } else {
      s.text += "where type=? ";
      s.params = {krv::Value(type)};
    }
    if (maker != kAllEntries) {
      s.text += "AND maker=? ";
      s.params.push_back(krv::Value(maker));
    }
    // The list shows the stored numbers as text; the condition compares the number.
    if (nose != kAllEntries) {
      s.text += "AND noseR=? ";
      s.params.push_back(krv::Value(krv::ToDouble(krv::Value(nose))));
    }
    if (land != kAllEntries) {
      s.text += "AND topland=?";
      s.params.push_back(krv::Value(krv::ToDouble(krv::Value(land))));
    }
    s.text += ";";
    bool with_rs = true;
    OpenSettingsDb(with_rs);
    CutLists cut;
    AddRows(*Control(*form, "ComboBox1"), s, kModelList, cut);
    frame::DebugPrint(DisplayText(s));
    CloseDb(with_rs);
    ShowCutLists(cut);
  });
}

frame::EndmillPicker& EndmillPickerService() { return picker; }

}  // namespace krv::database
