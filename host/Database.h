// host/Database.h: the database objects of the program: the automation objects
// "ADODB.Connection" and "ADODB.Recordset", the catalogue (registry number 8) and its table
// objects (registry number 9). provider/ implements them on SQLite files.
//
// Values never enter the text of a statement: a Statement carries its text with "?"
// placeholders and the values bound to them, in order (database/Statements.h renders it for
// the debug output and checks the names the program takes from arguments).
//
// Every failure is a krv::RuntimeError: a failure of the database itself (missing file, not a
// database, busy, constraint, read-only) has number dberr::kProvider and the provider's
// message with its result code as description; the other numbers are below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Fwd.h"
#include "runtime/Errors.h"
#include "runtime/Value.h"

namespace krv::host {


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

/// A statement and the values bound to its "?" placeholders, in order. Bindable kinds: Null,
/// Boolean (stored 1/0), Integer, Long, Double, Date (stored as "YYYY-MM-DD HH:MM:SS", exact
/// at whole seconds) and String ("" stays "", never Null). Empty, Object, Error and Array
/// values raise 13 at execution.
///
/// A statement that only annotates what the action shows (the count of the rows beyond a cut
/// list) has `annotates` set: it may spend at most half of the work its action has left, and
/// when that runs out it gives no row instead of failing, so the action goes on.
struct Statement {
  std::string text;
  std::vector<krv::Value> params;
  bool annotates = false;

  Statement(const char* sql) : text(sql) {}
  Statement(std::string sql) : text(std::move(sql)) {}
  Statement(std::string sql, std::vector<krv::Value> values)
      : text(std::move(sql)), params(std::move(values)) {}
};

/// "ADODB.Connection". One database file per open connection. Dropping the last reference
/// closes an open connection (an open transaction rolls back, every lock is released).
class Connection : public krv::Object {
 public:
  /// Opens an existing database file named by a connection text of the form
  /// "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=<path>;" (keys without regard to case,
  /// values optionally in double or single quotes, the final ";" optional). Never creates a
  /// file. Another provider raises kProviderNotFound; an unknown or repeated key, an empty
  /// path, a missing file, a path that is no regular file (a FIFO, a device, a directory:
  /// the message says which) or a file that is not a database raise kProvider; an open
  /// connection raises kObjectOpen. A file whose mode lets nobody write it opens read-only for
  /// every user, root included, and fails at its first write. A busy file is waited for up to
  /// 2 s.
  virtual void Open(std::string_view connection_text) = 0;
  virtual bool IsOpen() const = 0;
  /// Runs one statement. A statement that returns rows (a SELECT, or "SELECT @@IDENTITY",
  /// which answers the last id inserted on this connection) gives an open recordset and
  /// records_affected -1; any other statement gives nullptr and the number of rows it
  /// inserted, changed or deleted itself (not those of the triggers it fired). "CREATE
  /// TABLE" of the program's column types (COUNTER PRIMARY KEY, TEXT(n), TEXT, DOUBLE, BIT,
  /// DATETIME) is translated with type and length checks: a value of the wrong type fails
  /// with "data type mismatch" in the description.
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
  /// a missing value Null. A stored text that is not valid UTF-8 or holds a NUL character
  /// raises kProvider, naming the table, the column and the row (by the value of the table's
  /// first column). kNoCurrentRecord at BOF/EOF, kObjectClosed on a closed recordset.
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
