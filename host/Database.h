// host/Database.h: the database objects of the program: the automation objects
// "ADODB.Connection" and "ADODB.Recordset", the catalogue (registry number 8) and its table
// objects (registry number 9). provider/ implements them on SQLite files.
//
// Values never enter the text of a statement: a Statement carries its text with "?"
// placeholders and the values bound to them, in order. DisplayText renders a statement the
// way the program writes it to the debug output, values inlined. Table and column names that
// reach a statement from an argument pass CheckTable / CheckColumn first.
//
// Every failure is a krv::RuntimeError: a failure of the database itself (missing file, not a
// database, busy, constraint, read-only) has number dberr::kProvider and the provider's
// message with its result code as description; the other numbers are below.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Convert.h"
#include "runtime/Dates.h"
#include "runtime/Errors.h"
#include "runtime/Value.h"

namespace krv::host {

class Connection;
class Recordset;
class Field;
class Catalog;
class Table;
using ConnectionRef = std::shared_ptr<Connection>;
using RecordsetRef = std::shared_ptr<Recordset>;
using FieldRef = std::shared_ptr<Field>;
using CatalogRef = std::shared_ptr<Catalog>;
using TableRef = std::shared_ptr<Table>;

/// Error numbers of the database objects, as automation reports them.
namespace dberr {
inline constexpr int32_t kProvider = -2147467259;    // the database failed: its message and code
inline constexpr int32_t kNoCurrentRecord = 3021;    // a field read at EOF (or on an empty result)
inline constexpr int32_t kItemNotFound = 3265;       // no field of that name or index
inline constexpr int32_t kObjectClosed = 3704;       // the object is not open
inline constexpr int32_t kObjectOpen = 3705;         // Open on an object that is already open
inline constexpr int32_t kProviderNotFound = 3706;   // a provider other than kProviderName
}  // namespace dberr

/// The only provider the connection text may name (compared without regard to ASCII case).
inline constexpr std::string_view kProviderName = "Microsoft.ACE.OLEDB.12.0";

/// The connection text of a database file, the path quoted so that ";" or "=" in it stay
/// part of the path: ConnectionText("C:\\db;1.accdb") is
/// `Provider=Microsoft.ACE.OLEDB.12.0;Data Source="C:\db;1.accdb";`. A quote in the path is
/// doubled.
inline std::string ConnectionText(std::string_view path) {
  std::string text = "Provider=";
  text += kProviderName;
  text += ";Data Source=\"";
  for (const char c : path) {
    if (c == '"') text += '"';
    text += c;
  }
  text += "\";";
  return text;
}

/// A statement and the values bound to its "?" placeholders, in order. Bindable kinds: Null,
/// Boolean (stored 1/0), Integer, Long, Double, Date (stored as "YYYY-MM-DD HH:MM:SS", exact
/// at whole seconds) and String ("" stays "", never Null). Empty, Object, Error and Array
/// values raise 13 at execution.
struct Statement {
  std::string text;
  std::vector<krv::Value> params;

  Statement(const char* sql) : text(sql) {}
  Statement(std::string sql) : text(std::move(sql)) {}
  Statement(std::string sql, std::vector<krv::Value> values)
      : text(std::move(sql)), params(std::move(values)) {}
};

namespace detail {
// A bound value as the program writes it into the text of a statement.
inline std::string DisplayValue(const krv::Value& v) {
  switch (v.kind()) {
    case krv::Kind::Null: return "Null";
    case krv::Kind::Boolean: return v.AsBoolean() ? "TRUE" : "FALSE";
    case krv::Kind::Integer: return std::to_string(v.AsInteger());
    case krv::Kind::Long: return std::to_string(v.AsLong());
    case krv::Kind::Double: return krv::DoubleToText(v.AsDouble());
    case krv::Kind::Date: return "'" + krv::DateToText(v.AsDate()) + "'";
    case krv::Kind::String: {
      std::string out = "'";
      for (const char c : v.AsString()) {
        if (c == '\'') out += '\'';
        out += c;
      }
      return out + "'";
    }
    default: return "?";  // not bindable: execution raises 13
  }
}
}  // namespace detail

/// The statement as the program prints it: each placeholder outside quotes, brackets and
/// comments replaced by its value: texts and dates between apostrophes (apostrophes inside
/// doubled), numbers as CStr writes them, Booleans TRUE/FALSE, Null as Null. Never raises.
/// Example: {"UPDATE ENDMIL SET maker = ? WHERE model = ?;", {"O'Brien", 4.5}} displays as
/// UPDATE ENDMIL SET maker = 'O''Brien' WHERE model = 4.5;
inline std::string DisplayText(const Statement& s) {
  std::string out;
  out.reserve(s.text.size());
  std::size_t next = 0;
  char close = 0;  // the character that ends the quoted part we are in, or 0
  const std::string_view t = s.text;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (close != 0) {
      out += c;
      if (c == close) close = 0;
    } else if (c == '\'' || c == '"' || c == '`') {
      out += c;
      close = c;
    } else if (c == '[') {
      out += c;
      close = ']';
    } else if (c == '-' && i + 1 < t.size() && t[i + 1] == '-') {
      const std::size_t end = std::min(t.find('\n', i), t.size());
      out.append(t.substr(i, end - i));
      i = end - 1;
    } else if (c == '?' && next < s.params.size()) {
      out += detail::DisplayValue(s.params[next++]);
    } else {
      out += c;
    }
  }
  return out;
}

// The program's tables and their columns, in table order. These are the only identifiers a
// statement may take from an argument.
inline constexpr std::array<std::string_view, 31> kAllDataKrvEColumns = {
    "ID", "createdDate", "updateTime", "productionNum", "customerName", "partName", "partNum",
    "comment", "Z", "Mn", "Pa", "Beta", "Machine", "HobGeneration", "disk1", "disk2", "disk3",
    "disk1C", "disk2C", "disk3C", "gearJudgeRange", "profileAdjust", "biasAdjust",
    "makeProgram", "programInfo", "process", "coordProg", "toolN", "offsetN", "rotation",
    "feed"};
inline constexpr std::array<std::string_view, 37> kPostProgramKrvEColumns = {
    "POST_NAME", "BEGINING_OF_PROGRAM", "BEGINING_OF_PROCESSING", "END_OF_PROCESSING",
    "END_OF_PROGRAM", "PRECALCULATION", "TOOTH_PROCESS_SEQUENCE_DECISION", "coordP_ROUGH2",
    "coordP_ROUGH1", "coordP_FINISH_L", "coordP_FINISH_R", "tool_ROUGH2_1", "tool_ROUGH1_1",
    "tool_FINISH_1", "offset_ROUGH2_1", "offset_ROUGH1_1", "offset_FINISH_1", "tool_ROUGH2_2",
    "tool_ROUGH1_2", "tool_FINISH_2", "offset_ROUGH2_2", "offset_ROUGH1_2", "offset_FINISH_2",
    "mainPNum", "processPNum2LH", "processPNum2RH", "processPNum1LHL", "processPNum1LHR",
    "processPNum1RHL", "processPNum1RHR", "PHeadPercent", "PEndPercent", "outputfileO",
    "MPextension", "SPextension", "NCdevice", "Macro_V"};
inline constexpr std::array<std::string_view, 11> kEndmilColumns = {
    "model", "type", "maker", "noseR", "topland", "taperAng", "cutLength", "shoulderAng",
    "shankDia", "rotation", "feed"};
/// The sibling product's job table, read only; the columns the program reads.
inline constexpr std::array<std::string_view, 14> kAllDataColumns = {
    "id", "createdDate", "updateTime", "productionNum", "customerName", "partName", "partNum",
    "comment", "z", "mn", "pa", "beta", "machine", "hobGeneration"};

namespace detail {
inline bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

inline std::span<const std::string_view> ColumnsOf(std::string_view table) {
  if (table == "ALL_DATA_KRV_E") return kAllDataKrvEColumns;
  if (table == "POST_PROGRAM_KRV_E") return kPostProgramKrvEColumns;
  if (table == "ENDMIL") return kEndmilColumns;
  if (table == "ALL_DATA") return kAllDataColumns;
  return {};
}
}  // namespace detail

/// A table of the program, named exactly (case-sensitive, as TableExists compares).
inline bool IsKnownTable(std::string_view table) { return !detail::ColumnsOf(table).empty(); }

/// A column of that table; column names compare without regard to ASCII case, as the
/// database matches them ("z" is ALL_DATA_KRV_E's "Z").
inline bool IsKnownColumn(std::string_view table, std::string_view column) {
  const auto columns = detail::ColumnsOf(table);
  return std::any_of(columns.begin(), columns.end(), [column](std::string_view c) {
    return detail::EqualsAsciiNoCase(c, column);
  });
}

/// Raise 5 (invalid argument) for a name that is not one of the program's tables / columns,
/// before any statement is built with it.
inline void CheckTable(std::string_view table) {
  if (!IsKnownTable(table))
    throw krv::RuntimeError(krv::err::kInvalidArgument,
                            "unknown table name: " + std::string(table));
}
inline void CheckColumn(std::string_view table, std::string_view column) {
  CheckTable(table);
  if (!IsKnownColumn(table, column))
    throw krv::RuntimeError(krv::err::kInvalidArgument, "unknown column name: " +
                                                            std::string(table) + "." +
                                                            std::string(column));
}

/// "ADODB.Connection". One database file per open connection. Dropping the last reference
/// closes an open connection (an open transaction rolls back, every lock is released).
class Connection : public krv::Object {
 public:
  /// Opens an existing database file named by a connection text of the form
  /// "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=<path>;" (keys without regard to case,
  /// values optionally in double or single quotes, the final ";" optional). Never creates a
  /// file. Another provider raises kProviderNotFound; an unknown or repeated key, an empty
  /// path, a missing file or a file that is not a database raise kProvider; an open
  /// connection raises kObjectOpen. A busy file is waited for up to 2 s.
  virtual void Open(std::string_view connection_text) = 0;
  virtual bool IsOpen() const = 0;
  /// Runs one statement. A statement that returns rows (a SELECT, or "SELECT @@IDENTITY",
  /// which answers the last id inserted on this connection) gives an open recordset and
  /// records_affected -1; any other statement gives nullptr and the number of rows it
  /// inserted, changed or deleted. "CREATE TABLE" of the program's column types (COUNTER
  /// PRIMARY KEY, TEXT(n), TEXT, DOUBLE, BIT, DATETIME) is translated with type and length
  /// checks: a value of the wrong type fails with "data type mismatch" in the description.
  virtual RecordsetRef Execute(const Statement& statement,
                               int32_t* records_affected = nullptr) = 0;
  /// BEGIN IMMEDIATE: the write lock is taken here, so a busy file fails at BeginTrans (after
  /// the busy wait) rather than at the first write. On a read-only file the transaction begins
  /// without the lock, so that its first write fails and the caller's rollback still works.
  /// CommitTrans and RollbackTrans without an open transaction raise kProvider.
  virtual void BeginTrans() = 0;
  virtual void CommitTrans() = 0;
  virtual void RollbackTrans() = 0;
  virtual bool InTransaction() const = 0;
  /// Closes the connection and every recordset opened on it; an open transaction rolls back.
  /// kObjectClosed when not open.
  virtual void Close() = 0;
  /// The id of the last row inserted on this connection (0 before any).
  virtual int64_t LastInsertId() const = 0;
};

/// "ADODB.Recordset": forward-only, read-only. The rows are read when it opens, so an open
/// recordset holds no lock on the file.
class Recordset : public krv::Object {
 public:
  /// Runs a row-returning statement on an open connection (91 for a null connection,
  /// kObjectOpen when already open, kObjectClosed for a closed connection).
  virtual void Open(const Statement& statement, const ConnectionRef& connection) = 0;
  virtual bool IsOpen() const = 0;
  /// BOF and EOF: both True for an empty result; EOF after MoveNext from the last row.
  /// kObjectClosed when not open, as every member below.
  virtual bool Bof() const = 0;
  virtual bool Eof() const = 0;
  /// kNoCurrentRecord at EOF.
  virtual void MoveNext() = 0;
  virtual int32_t FieldCount() const = 0;
  /// A field by name (ASCII case-insensitive) or by 0-based index; kItemNotFound otherwise.
  /// A field reads the current row whenever its value is taken.
  virtual FieldRef Fields(std::string_view name) = 0;
  virtual FieldRef Fields(int32_t index) = 0;
  /// kObjectClosed when not open.
  virtual void Close() = 0;
};

/// A column of a recordset.
class Field : public krv::Object {
 public:
  virtual std::string Name() const = 0;
  /// The value of the current row by the column's declared type: TEXT String, DOUBLE Double,
  /// BIT Boolean (any non-zero, -1 and 1 included, is True), DATETIME Date, COUNTER Long;
  /// a missing value Null. kNoCurrentRecord at BOF/EOF, kObjectClosed on a closed recordset.
  virtual krv::Value Value() const = 0;
};

/// The catalogue (registry number 8): the tables and views of one database file.
class Catalog : public krv::Object {
 public:
  /// ActiveConnection := connection text: opens a connection of its own (the errors of
  /// Connection::Open), closed when the catalogue is released or connected again.
  virtual void SetActiveConnection(std::string_view connection_text) = 0;
  /// Tables and views in the database's order. kObjectClosed before ActiveConnection is set.
  virtual std::vector<TableRef> Tables() = 0;
};

/// A table of the catalogue (registry number 9).
class Table : public krv::Object {
 public:
  virtual std::string Name() const = 0;
  /// "TABLE", "VIEW", or "SYSTEM TABLE" for the database's own tables (names sqlite_...).
  virtual std::string Type() const = 0;
};

}  // namespace krv::host
