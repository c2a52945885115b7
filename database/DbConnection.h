// database/DbConnection.h: the one database connection the whole library shares (module
// DbConnection), its opening on the settings or the machining-data database, the path dialog
// of the menu sheet and the two text builders of INSERT and UPDATE statements.
//
// Every database operation of the program follows one pattern on the shared state:
//   Query:  OpenSettingsDb(true); sqlText := DisplayText(s); dbRecordset->Open(s, dbConnection);
//           read the rows; CloseDb(true).
//   Change: OpenSettingsDb(false); sqlText := DisplayText(s); dbConnection->Execute(s), or
//           BeginTrans, several Execute, CommitTrans (RollbackTrans in the handler);
//           CloseDb(false).
// Values are always bound ("?" placeholders); sqlText holds the statement as the program
// prints it (database::DisplayText), so the debug output reads like the statement itself.
//
// The two database files are named on the menu sheet (wsMenu, document 22): K24 the settings
// database (tables ENDMIL, POST_PROGRAM_KRV_E), K27 the machining-data database
// (ALL_DATA_KRV_E, ALL_DATA). The program never creates either file.
//
// Nothing here handles an error: a missing, locked or unnamed file (the provider's error,
// number host::dberr::kProvider), a recordset that is not open, reaches the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/Database.h"
#include "runtime/Errors.h"
#include "runtime/Array.h"
#include "runtime/Value.h"

namespace krv::database {

/// The shared database state, from binding to release. There is at most one connection
/// object: an open replaces the reference held (the old object is released, not closed; the
/// provider closes a connection with its last reference).
struct DbConnectionModule {
  /// The connection opened last by OpenSettingsDb / OpenMachiningDb; none after CloseDb.
  host::ConnectionRef dbConnection;
  /// A recordset created, not opened, by an open asked for one; none after CloseDb.
  host::RecordsetRef dbRecordset;
  /// The statement built last, as printed; never cleared between operations.
  std::string sqlText;
  /// The date shown and picked by the job archive's date-picker form; the zero date at start.
  krv::Value calendarDate = krv::Value::Date(0);
  /// Set by the date-picker form when the user clicks a day.
  bool calendarDatePicked = false;

  void init() {}
  /// Releases both references without closing them, back to the zero date, False and "".
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
extern DbConnectionModule db_connection;

// Cells of the menu sheet that hold the database paths.
inline constexpr int16_t kPathColumn = 11;           // K
inline constexpr int16_t kSettingsPathRow = 24;      // K24
inline constexpr int16_t kMachiningPathRow = 27;     // K27

/// The message of a cancelled file dialog.
inline constexpr std::string_view kCancelledMessage = "キャンセルされました。";

/// "「<menu tab>」の K<row> に設定情報|加工データのデータベースファイルが選ばれていません。"
/// CR LF "「設定情報|加工データのデータベースを選択」ボタンでファイルを選んで下さい。": the
/// description of an open whose path cell is empty (row kSettingsPathRow or kMachiningPathRow).
std::string NoDatabaseChosenMessage(const std::string& menu_tab, int16_t row);
/// Opens dbConnection on the settings database (the path in K24 of the menu sheet, as text):
/// a new "ADODB.Connection" through the host, with `withRs` also a new "ADODB.Recordset" in
/// dbRecordset (otherwise dbRecordset keeps what it holds), then Open with
/// ConnectionText(path). When Open fails, the new objects are already in place, unopened; an
/// empty path cell, or one of blanks only (spaces, tabs, U+3000), fails with dberr::kProvider
/// and NoDatabaseChosenMessage.
void OpenSettingsDb(bool& withRs);
/// The same on the machining-data database (K27).
void OpenMachiningDb(bool& withRs);
/// dbConnection, for work on the connection a caller opened: 91 when there is none.
host::Connection& SharedConnection();

/// Closes dbRecordset (with `withRs`) and dbConnection, then releases both references.
void CloseDb(bool& withRs);

/// Lets the user pick a file with the host's file-open dialog, starting in the workbook's
/// folder followed by "/", and writes the first chosen path into cell (row, col) of the menu
/// sheet, unprotected for the write and protected again (no password). Nothing chosen: the
/// message kCancelledMessage (OK only, default title) and nothing is written.
void ChooseDbFile(int16_t& row, int16_t& col);

/// The field list of the builders: a two-dimensional array whose rows are the first
/// dimension; in each row index 0 is the field name, 1 the value, 2 the type: "String",
/// "Date", "Number" or "YesNo" (exact). A row of another type is left out.
///
/// Values are written as the host writes them: "String" between apostrophes with each
/// apostrophe doubled; "Number" / "YesNo" a number or Boolean as CStr writes it, Null when
/// empty ("" or Empty; Null too); "Date" a date between #, Null when empty. Any other value
/// for those types raises 13. The table and every field name must be the program's
/// (database::CheckColumn: 5); a list with no row left raises 5.
///
/// Example: (productionNum, "A-1", String), (Z, 20, Number), (Mn, Empty, Number) on
/// ALL_DATA_KRV_E give
///   INSERT INTO ALL_DATA_KRV_E ([productionNum],[Z],[Mn]) VALUES ('A-1',20,Null);
std::string BuildInsertSql(const std::string& tableName, const krv::Array& fields);
/// The UPDATE of the same rows, keyed on `keyField` (a column of the table, bracketed) and
/// `keyValue` (its text between apostrophes, apostrophes doubled, whatever its type):
///   UPDATE ALL_DATA_KRV_E SET [productionNum]='A-1',[Z]=20,[Mn]=Null WHERE [ID]='12';
std::string BuildUpdateSql(const std::string& tableName, const krv::Array& fields,
                           const std::string& keyField, const krv::Value& keyValue);

// ---- Values read from the database ---------------------------------------------------------

/// A date text as SQLite keeps it: "YYYY-MM-DD", optionally followed by a blank or "T" and
/// "HH:MM", "HH:MM:SS" or "HH:MM:SS.fff"; nullopt for any other text or a day that does not
/// exist. A table that another program wrote without declared column types delivers its dates
/// so. Example: "2024-03-09T08:00:00.500" is DateSerial(2024, 3, 9) + 8 h 0.5 s.
std::optional<double> SqliteDateText(std::string_view s);
/// A stored date as a serial: a Date as it is, SQLite's date text, otherwise CDate (13 for a
/// text that is no date).
double StoredDate(const krv::Value& v);
/// The error of a stored value of the wrong kind with its place: the description followed by
/// "（データベース <file>、テーブル <table>、列 <column>、ID <id>）", the file as the menu
/// sheet names the database of that table (K24 for ENDMIL and POST_PROGRAM_KRV_E, K27 for
/// the job tables; the part left out when the cell cannot be read).
krv::RuntimeError AtStoredValue(const krv::RuntimeError& e, std::string_view table,
                                std::string_view column, const krv::Value& id);

/// One field of a stored row and the most characters the place it goes to takes: its cells,
/// or its column's declared length.
struct FieldRoom {
  std::string_view column;
  int64_t chars = 0;
};
/// A stored field longer than its room: the column, its length in characters, the room.
struct OverlongField {
  std::string_view column;
  int64_t length = 0;
  int64_t room = 0;
};
/// Measures in the database, on the shared connection (open) and before anything of the row is
/// read, the fields of the row of `table` whose `key` column equals `key_value` (the first such
/// row), in the order given, each with "SELECT length(<column>) FROM <table> WHERE <key> = ?;":
/// the first longer than its room; nullopt when every field fits or there is no such row. A
/// field the database cannot measure (a missing column, a value longer than the provider
/// reads) raises with "列 <column>（<row>）を読み込めません。" CR LF the error's text, `row`
/// naming the row ("ID 12"). Names must be the program's (5 otherwise).
std::optional<OverlongField> FirstOverlongField(std::string_view table, std::string_view key,
                                                const krv::Value& key_value,
                                                std::span<const FieldRoom> fields,
                                                std::string_view row);

// ---- The handlers of the database operations ------------------------------------------------

/// After a failure on the shared connection: rolls back a transaction that is open (only
/// then), closes the connection when it is open, and releases both references.
void RollBackAndClose();
/// The same without a transaction to consider.
inline void CloseAfterError() { RollBackAndClose(); }
/// The handler's report: the error's text in a box (OK only, default title), then the text
/// and sqlText, the statement built last, to the debug output (no line for sqlText when it
/// is empty: the action built no statement).
void ReportDatabaseError(const krv::RuntimeError& e);

/// sqlText for one user action, held for the action's scope: empty while it runs, so that its
/// report names the action's own statement or none (not the statement of an earlier action);
/// given back its earlier statement at the end when the action built none, so that sqlText
/// still holds the last statement built.
class ActionStatement {
 public:
  ActionStatement();
  ~ActionStatement();
  ActionStatement(const ActionStatement&) = delete;
  ActionStatement& operator=(const ActionStatement&) = delete;

 private:
  std::string earlier_;
};

}  // namespace krv::database
