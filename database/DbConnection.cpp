#include "database/DbConnection.h"

#include <memory>
#include <optional>
#include <string>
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

namespace krv::database {

DbConnectionModule db_connection;

namespace {

template <class T>
std::shared_ptr<T> Created(std::string_view prog_id) {
  auto object = std::dynamic_pointer_cast<T>(frame::CreateObjectViaHost(prog_id, ""));
  if (!object) throw krv::RuntimeError(krv::err::kCannotCreateObject);
  return object;
}

void OpenOn(int16_t row, bool with_rs) {
  const std::string path = krv::ToText(
      frame::Document(frame::doc::wsMenu)->Cells(row, kPathColumn)->GetValue());
  DbConnectionModule& m = db_connection;
  m.dbConnection = Created<host::Connection>("ADODB.Connection");
  if (with_rs) m.dbRecordset = Created<host::Recordset>("ADODB.Recordset");
  m.dbConnection->Open(ConnectionText(path));
}

/// One row of a field list: its name, value and type.
struct FieldRow {
  std::string name;
  krv::Value value;
  std::string type;
};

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

std::string Apostrophed(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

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

std::string DateText(const krv::Value& v) {
  if (IsEmptyValue(v)) return "Null";
  if (v.kind() != krv::Kind::Date)
    throw krv::RuntimeError(krv::err::kTypeMismatch, "a date is expected");
  return "#" + krv::ToText(v) + "#";
}

/// The value of a row as the statement writes it; nullopt for a row of another type.
std::optional<std::string> ValueText(const FieldRow& row) {
  if (row.type == "String") return Apostrophed(krv::ToText(row.value));
  if (row.type == "Date") return DateText(row.value);
  if (row.type == "Number" || row.type == "YesNo") return NumberText(row.value);
  return std::nullopt;
}

[[noreturn]] void NoFields() {
  throw krv::RuntimeError(krv::err::kInvalidArgument, "the field list has no field to write");
}

}  // namespace

void OpenSettingsDb(bool& withRs) { OpenOn(kSettingsPathRow, withRs); }

void OpenMachiningDb(bool& withRs) { OpenOn(kMachiningPathRow, withRs); }

host::Connection& SharedConnection() {
  if (!db_connection.dbConnection) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return *db_connection.dbConnection;
}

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

std::string BuildInsertSql(const std::string& tableName, const krv::Array& fields) {
  std::string names;
  std::string values;
  for (const FieldRow& row : RowsOf(tableName, fields)) {
    const std::optional<std::string> value = ValueText(row);
    if (!value) continue;
    names += "[" + row.name + "],";
    values += *value + ",";
  }
  if (names.empty()) NoFields();
  names.pop_back();
  values.pop_back();
  return "INSERT INTO " + tableName + " (" + names + ") VALUES (" + values + ");";
}

std::string BuildUpdateSql(const std::string& tableName, const krv::Array& fields,
                           const std::string& keyField, const krv::Value& keyValue) {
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

namespace {

/// The digits of `s` from `i`, exactly `count` of them; -1 otherwise.
int32_t Digits(std::string_view s, std::size_t i, std::size_t count) {
  if (i + count > s.size()) return -1;
  int32_t n = 0;
  for (std::size_t k = i; k < i + count; ++k) {
    if (s[k] < '0' || s[k] > '9') return -1;
    n = n * 10 + (s[k] - '0');
  }
  return n;
}

}  // namespace

std::optional<double> SqliteDateText(std::string_view s) {
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  const int32_t y = Digits(s, 0, 4), m = Digits(s, 5, 2), d = Digits(s, 8, 2);
  // Years before 100 would be read through the two-digit window of the date parser.
  if (y < 100 || m < 0 || d < 0) return std::nullopt;
  std::string text = std::to_string(y) + "/" + std::to_string(m) + "/" + std::to_string(d);
  double fraction = 0;
  if (s.size() > 10) {
    if ((s[10] != ' ' && s[10] != 'T') || s.size() < 16 || s[13] != ':') return std::nullopt;
    const int32_t hh = Digits(s, 11, 2), mm = Digits(s, 14, 2);
    int32_t ss = 0;
    std::size_t end = 16;
    if (s.size() > 16) {
      if (s[16] != ':' || (ss = Digits(s, 17, 2)) < 0) return std::nullopt;
      end = 19;
      if (s.size() > 19) {
        if (s[19] != '.' || s.size() == 20) return std::nullopt;
        double scale = 0.1;
        for (std::size_t k = 20; k < s.size(); ++k, scale /= 10) {
          if (s[k] < '0' || s[k] > '9') return std::nullopt;
          fraction += (s[k] - '0') * scale;
        }
        end = s.size();
      }
    }
    if (hh < 0 || mm < 0 || end != s.size()) return std::nullopt;
    text += " " + std::to_string(hh) + ":" + std::to_string(mm) + ":" + std::to_string(ss);
  }
  double serial = 0;
  if (!krv::ParseDate(text, &serial)) return std::nullopt;
  return serial + fraction / 86400.0;
}

double StoredDate(const krv::Value& v) {
  if (v.kind() == krv::Kind::Date) return v.AsDate();
  if (v.IsString())
    if (const auto serial = SqliteDateText(v.AsString())) return *serial;
  return krv::CDate(v);
}

krv::RuntimeError AtStoredValue(const krv::RuntimeError& e, std::string_view table,
                                std::string_view column, const krv::Value& id) {
  return krv::RuntimeError(e.number(), e.description() + "（テーブル " + std::string(table) +
                                           "、列 " + std::string(column) + "、ID " +
                                           krv::ToTextOrEmpty(id) + "）");
}

void RollBackAndClose() {
  DbConnectionModule& m = db_connection;
  if (m.dbConnection && m.dbConnection->IsOpen()) {
    if (m.dbConnection->InTransaction()) m.dbConnection->RollbackTrans();
    m.dbConnection->Close();
  }
  m.dbRecordset = nullptr;
  m.dbConnection = nullptr;
}

void ReportDatabaseError(const krv::RuntimeError& e) {
  const std::string& text = e.description();
  frame::MsgBox(text, host::vbOKOnly);
  frame::DebugPrint(text);
  frame::DebugPrint(db_connection.sqlText);
}

}  // namespace krv::database
