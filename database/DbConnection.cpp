/*
 * Opens the settings or machining database named on the menu sheet through ADODB objects created
 * by the host, keeping the connection, recordset and the last statement text in the shared
 * db_connection state. Callers open with OpenSettingsDb or OpenMachiningDb, then work through
 * SharedConnection, and finish with CloseDb or, after a failure, RollBackAndClose. BuildInsertSql
 * and BuildUpdateSql turn a two-dimensional name, value and type list into statement text. The
 * remaining helpers read stored dates, find overlong columns and extend error text with the
 * database file, table, column and ID for ReportDatabaseError.
 */
#include "database/DbConnection.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/Statements.h"
#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "host/Constants.h"
#include "host/Dialogs.h"
#include "host/Range.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"
#include "runtime/Convert.h"
#include "runtime/Dates.h"
#include "runtime/Errors.h"
#include "runtime/SqliteDateText.h"
#include "runtime/Text.h"

namespace krv::database {

// Shared by every function here; sqlText is the statement text that ReportDatabaseError prints.
DbConnectionModule db_connection;

namespace {

template <class T>
std::shared_ptr<T> Created(std::string_view prog_id) {
  // dynamic_pointer_cast yields null both when the host returns nothing and when the object is not
  // a T, so both cases raise kCannotCreateObject.
  auto object = std::dynamic_pointer_cast<T>(frame::CreateObjectViaHost(prog_id, ""));
  if (!object) throw krv::RuntimeError(krv::err::kCannotCreateObject);
  return object;
}

// The new objects are stored before the blank-path check, so they replace any earlier ones even
// when that check throws.
void OpenOn(int16_t row, bool with_rs) {
  const host::WorksheetRef menu = frame::Document(frame::doc::wsMenu);
  const std::string path = krv::ToText(menu->Cells(row, kPathColumn)->GetValue());
  DbConnectionModule& m = db_connection;
  m.dbConnection = Created<host::Connection>("ADODB.Connection");
  if (with_rs) m.dbRecordset = Created<host::Recordset>("ADODB.Recordset");
  // The provider would only say that its connection text names no file, or for blanks that
  // it cannot open a file of that name.
  if (krv::IsBlankText(path))
    throw krv::RuntimeError(host::dberr::kProvider, NoDatabaseChosenMessage(menu->Name(), row));
  m.dbConnection->Open(ConnectionText(path));
}

/// One row of a field list: its name, value and type.
struct FieldRow {
  std::string name;
  krv::Value value;
  std::string type;
};

// Checks the table first, then takes columns 0, 1 and 2 of each row from LBound to UBound of
// dimension 1 as name, value and type, and checks each name against the table.
std::vector<FieldRow> RowsOf(const std::string& table, const krv::Array& fields) {
  CheckTable(table);
  if (fields.Rank() != 2)
    throw krv::RuntimeError(krv::err::kInvalidArgument, "the field list is not a table");
  std::vector<FieldRow> rows;
  for (int32_t r = fields.LBound(1); r <= fields.UBound(1); ++r) {
    FieldRow row{krv::ToText(fields(r, 0)), fields(r, 1), krv::ToText(fields(r, 2))};
    CheckColumn(table, row.name);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Doubles every apostrophe and wraps the result, so O'Neil becomes 'O''Neil'.
std::string Apostrophed(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// Empty, Null and a zero-length string all count as no value.
bool IsEmptyValue(const krv::Value& v) {
  return v.IsEmpty() || v.IsNull() || (v.IsString() && v.AsString().empty());
}

/// A value of a "Number" or "YesNo" row: a number or Boolean as CStr writes it, Null when
/// empty.
std::string NumberText(const krv::Value& v) {
  if (IsEmptyValue(v)) return "Null";
  if (!v.IsNumber() && v.kind() != krv::Kind::Boolean)
    throw krv::RuntimeError(krv::err::kTypeMismatch, "a number or Boolean is expected");
  return krv::ToText(v);
}

// Wraps the date's text in # delimiters, writes Null for an empty value and rejects any value that
// is not a date.
std::string DateText(const krv::Value& v) {
  if (IsEmptyValue(v)) return "Null";
  if (v.kind() != krv::Kind::Date)
    throw krv::RuntimeError(krv::err::kTypeMismatch, "a date is expected");
  return "#" + krv::ToText(v) + "#";
}

/// The value of a row as the statement writes it; nullopt for a row of another type.
std::optional<std::string> ValueText(const FieldRow& row) {
  // Type names must match exactly, including case; callers skip a row that yields nullopt.
  if (row.type == "String") return Apostrophed(krv::ToText(row.value));
  if (row.type == "Date") return DateText(row.value);
  if (row.type == "Number" || row.type == "YesNo") return NumberText(row.value);
  return std::nullopt;
}

[[noreturn]] void NoFields() {
  throw krv::RuntimeError(krv::err::kInvalidArgument, "the field list has no field to write");
}

}  // namespace

// Only the settings row gets the settings wording; every other row is described as the machining
// data database.
std::string NoDatabaseChosenMessage(const std::string& menu_tab, int16_t row) {
  const bool settings = row == kSettingsPathRow;
  return "「" + menu_tab + "」の K" + std::to_string(row) + " に" +
         (settings ? "設定情報" : "加工データ") +
         "のデータベースファイルが選ばれていません。\r\n「" +
         (settings ? "設定情報" : "加工データ") +
         "のデータベースを選択」ボタンでファイルを選んで下さい。";
}

// withRs is only read, although it is passed by reference.
void OpenSettingsDb(bool& withRs) { OpenOn(kSettingsPathRow, withRs); }

void OpenMachiningDb(bool& withRs) { OpenOn(kMachiningPathRow, withRs); }

// Throws kObjectNotSet when nothing is open, for example after CloseDb or RollBackAndClose.
host::Connection& SharedConnection() {
  if (!db_connection.dbConnection) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return *db_connection.dbConnection;
}

// Closes the recordset before the connection; a missing object throws before either pointer is
// released.
void CloseDb(bool& withRs) {
  DbConnectionModule& m = db_connection;
  if (withRs) {
    if (!m.dbRecordset) throw krv::RuntimeError(krv::err::kObjectNotSet);
    m.dbRecordset->Close();
  }
  if (!m.dbConnection) throw krv::RuntimeError(krv::err::kObjectNotSet);
  m.dbConnection->Close();
  m.dbRecordset = nullptr;
  m.dbConnection = nullptr;
}

// On cancel the cell is left as it was; otherwise the first selected path is written into the cell
// while the sheet is unprotected, and the sheet is protected again.
void ChooseDbFile(int16_t& row, int16_t& col) {
  const std::string start = frame::ThisWorkbook()->Path() + "/";
  const host::FileDialogRef dialog = frame::App().FileDialog(host::msoFileDialogOpen);
  dialog->SetInitialFileName(start);
  dialog->Show();
  if (dialog->SelectedItemsCount() == 0) {
    frame::MsgBox(std::string(kCancelledMessage), host::vbOKOnly);
    return;
  }
  const std::string path = dialog->SelectedItems(1);
  const host::WorksheetRef menu = frame::Document(frame::doc::wsMenu);
  krv::Unprotected unprotected(*menu);
  menu->Cells(row, col)->SetValue(krv::Value(path));
  unprotected.Protect();
}

// Example: on table T the rows (NAME, a'b, String) and (N, 3, Number) give INSERT INTO T
// ([NAME],[N]) VALUES ('a''b',3); pop_back drops each trailing comma.
std::string BuildInsertSql(const std::string& tableName, const krv::Array& fields) {
  std::string names;
  std::string values;
  for (const FieldRow& row : RowsOf(tableName, fields)) {
    const std::optional<std::string> value = ValueText(row);
    if (!value) continue;
    names += "[" + row.name + "],";
    values += *value + ",";
  }
  // When every row was skipped, NoFields throws, so no statement with empty lists is built.
  if (names.empty()) NoFields();
  names.pop_back();
  values.pop_back();
  return "INSERT INTO " + tableName + " (" + names + ") VALUES (" + values + ");";
}

std::string BuildUpdateSql(const std::string& tableName, const krv::Array& fields,
                           const std::string& keyField, const krv::Value& keyValue) {
  // The key value is always quoted as text, whatever its type.
  CheckColumn(tableName, keyField);
  std::string list;
  for (const FieldRow& row : RowsOf(tableName, fields)) {
    const std::optional<std::string> value = ValueText(row);
    if (!value) continue;
    list += "[" + row.name + "]=" + *value + ",";
  }
  if (list.empty()) NoFields();
  list.pop_back();
  return "UPDATE " + tableName + " SET " + list + " WHERE [" + keyField + "]=" +
         Apostrophed(krv::ToText(keyValue)) + ";";
}

std::optional<double> SqliteDateText(std::string_view s) {
  return krv::ParseSqliteDateText(s, krv::SqliteDateForms::Any);
}

// Date values pass unchanged; strings are first tried as SQLite date text in any form, and
// anything else goes to CDate, which may throw.
double StoredDate(const krv::Value& v) {
  if (v.kind() == krv::Kind::Date) return v.AsDate();
  if (v.IsString())
    if (const auto serial = SqliteDateText(v.AsString())) return *serial;
  return krv::CDate(v);
}

namespace {

/// The database file of one of the program's tables, as the menu sheet names it; "" when the
/// cell cannot be read.
std::string DatabaseFileOf(std::string_view table) noexcept {
  // Only these two tables live in the settings database; every other name maps to the machining
  // path.
  const bool settings = table == "ENDMIL" || table == "POST_PROGRAM_KRV_E";
  try {
    return krv::ToTextOrEmpty(frame::Document(frame::doc::wsMenu)
                                  ->Cells(settings ? kSettingsPathRow : kMachiningPathRow,
                                          kPathColumn)
                                  ->GetValue());
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

// Keeps the error number and appends the file when it is readable, then the table, column and ID,
// inside full-width parentheses.
krv::RuntimeError AtStoredValue(const krv::RuntimeError& e, std::string_view table,
                                std::string_view column, const krv::Value& id) {
  const std::string file = DatabaseFileOf(table);
  return krv::RuntimeError(e.number(), e.description() + "（" +
                                           (file.empty() ? "" : "データベース " + file + "、") +
                                           "テーブル " + std::string(table) + "、列 " +
                                           std::string(column) + "、ID " +
                                           krv::ToTextOrEmpty(id) + "）");
}

// Reads one column length per query with the key bound as a parameter and returns the first column
// longer than its allowed chars; a Null length passes, and a missing row ends the search with
// nullopt.
std::optional<OverlongField> FirstOverlongField(std::string_view table, std::string_view key,
                                                const krv::Value& key_value,
                                                std::span<const FieldRoom> fields,
                                                std::string_view row) {
  CheckColumn(table, key);
  for (const FieldRoom& field : fields) {
    CheckColumn(table, field.column);
    const host::Statement s("SELECT length(" + std::string(field.column) + ") FROM " +
                                std::string(table) + " WHERE " + std::string(key) + " = ?;",
                            {key_value});
    // Recorded before each execute so that a failing query's text reaches ReportDatabaseError.
    db_connection.sqlText = DisplayText(s);
    krv::Value length;
    try {
      const host::RecordsetRef rs = SharedConnection().Execute(s);
      if (rs->Eof()) return std::nullopt;
      length = rs->Fields(0)->Value();
    } catch (const krv::RuntimeError& e) {
      throw krv::RuntimeError(e.number(), "列 " + std::string(field.column) + "（" +
                                              std::string(row) + "）を読み込めません。\r\n" +
                                              e.description());
    }
    if (!length.IsNull() && krv::ToDouble(length) > static_cast<double>(field.chars))
      return OverlongField{field.column, static_cast<int64_t>(krv::ToDouble(length)), field.chars};
  }
  return std::nullopt;
}

// Accepts a missing or closed connection, rolls back only an open transaction and always clears
// both pointers.
void RollBackAndClose() {
  DbConnectionModule& m = db_connection;
  if (m.dbConnection && m.dbConnection->IsOpen()) {
    if (m.dbConnection->InTransaction()) m.dbConnection->RollbackTrans();
    m.dbConnection->Close();
  }
  m.dbRecordset = nullptr;
  m.dbConnection = nullptr;
}

// Shows the message, then prints it and, when one is recorded, the last statement text to the
// debug output.
void ReportDatabaseError(const krv::RuntimeError& e) {
  const std::string& text = e.description();
  frame::MsgBox(text, host::vbOKOnly);
  frame::DebugPrint(text);
  if (!db_connection.sqlText.empty()) frame::DebugPrint(db_connection.sqlText);
}

// Takes the earlier statement text and clears sqlText for this scope; the destructor restores the
// earlier text only if nothing new was recorded, so a failed statement's text survives for
// reporting.
ActionStatement::ActionStatement() : earlier_(std::move(db_connection.sqlText)) {
  db_connection.sqlText.clear();
}

ActionStatement::~ActionStatement() {
  if (db_connection.sqlText.empty()) db_connection.sqlText = std::move(earlier_);
}

}  // namespace krv::database
