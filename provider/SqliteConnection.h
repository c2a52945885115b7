// provider/SqliteConnection.h: the connection object on one SQLite file, and the helpers its
// recordsets share. Internal to the provider; the library sees host::Connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/Database.h"
#include "provider/FileLayer.h"
#include "provider/Provider.h"

struct sqlite3;

namespace krv::provider {

class SqliteRecordset;

/// The work the statements of one user action (or one statement outside any action) may
/// take: processor time of the thread in nanoseconds, or steps of SQLite's virtual machine.
struct WorkBudget {
  bool steps = false;
  int64_t limit = 0;
  int64_t spent = 0;
};

/// The rows of a query, read completely: `cells` holds row after row of `names.size()`
/// values each. `refused` lists the cells whose text cannot be read (not valid UTF-8, or
/// holding a NUL character), in the order of their index, each with the provider's message
/// naming table, column and row; reading such a cell raises that message.
struct QueryResult {
  std::vector<std::string> names;
  std::vector<krv::Value> cells;
  std::vector<std::pair<std::size_t, std::string>> refused;
};

class SqliteConnection final : public host::Connection,
                               public std::enable_shared_from_this<SqliteConnection> {
 public:
  explicit SqliteConnection(const OpenOptions& options) : options_(options) {}
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  void Open(std::string_view connection_text) override;
  bool IsOpen() const override { return db_ != nullptr; }
  host::RecordsetRef Execute(const host::Statement& statement,
                             int32_t* records_affected) override;
  void BeginTrans() override;
  void CommitTrans() override;
  void RollbackTrans() override;
  bool InTransaction() const override;
  void Close() override;
  int64_t LastInsertId() const override;

  /// Runs a row-returning statement and reads all its rows; a statement that returns no rows
  /// raises kProvider without being run. The recordset is closed with this connection.
  QueryResult Query(const host::Statement& statement, const std::shared_ptr<SqliteRecordset>& rs);

 private:
  void RequireOpen() const;
  void Run(const char* sql);
  void Register(const std::shared_ptr<SqliteRecordset>& rs);
  void CloseNow() noexcept;
  /// Raises the file layer's refusal of a call SQLite made for the statement that ran, where
  /// SQLite went on without the file (it ignores a failed deletion of a journal it found stale).
  void RaiseLayerRefusal() const;
  /// Starts charging the work of the statement about to run to the budget of the thread's
  /// user action (outside any action, to a budget of the statement's own); `annotates`: it
  /// may spend half of what is left. StopClock charges what it took.
  void StartClock(bool annotates = false);
  void StopClock() noexcept;
  /// The work done so far, in the unit of the running statement's budget.
  int64_t WorkNow() const noexcept;
  /// The limit of the budget the running statement spends, as its message says it.
  std::string BudgetLimit() const;
  class Clock;
  /// SQLite's progress handler: non-zero (stop) once the statement spent what it may.
  static int OnProgress(void* connection);

  OpenOptions options_;
  /// What the file layer under the connection checks its files against, and its refusal; the
  /// layer's files point to it until the handle closes (the destructor closes it first).
  std::unique_ptr<FileGuard> guard_;
  sqlite3* db_ = nullptr;
  std::vector<std::weak_ptr<SqliteRecordset>> recordsets_;
  /// The database file as the connection text named it, for the messages.
  std::string file_;
  /// The table the statement prepared last names (set by the authorizer); the table of a
  /// transaction's COMMIT is that of its last statement.
  std::string table_;
  /// The budget the running statement spends, and the work done (WorkNow) at its start and
  /// at which it stops.
  std::shared_ptr<WorkBudget> budget_;
  int64_t started_ = 0;
  int64_t stop_at_ = 0;
  /// The steps of SQLite's virtual machine this connection ran, as its progress handler
  /// counts them.
  int64_t steps_ = 0;
  std::chrono::steady_clock::time_point next_look_{};
  bool ran_out_ = false;
};
static_assert(!std::is_copy_constructible_v<SqliteConnection>);  // owns the database handle

}  // namespace krv::provider
