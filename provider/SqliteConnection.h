// provider/SqliteConnection.h: the connection object on one SQLite file, and the helpers its
// recordsets share. Internal to the provider; the library sees host::Connection.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/Database.h"
#include "provider/Provider.h"

struct sqlite3;

namespace krv::provider {

class SqliteRecordset;

/// The processor time the statements of one user action may still take.
struct WorkBudget {
  std::chrono::nanoseconds limit;
  std::chrono::nanoseconds spent{0};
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
  /// Starts charging the work of the statement about to run to the budget of the action
  /// (or of this connection, outside any action); `annotates`: it may spend half of what is
  /// left. StopClock charges what it took.
  void StartClock(bool annotates = false);
  void StopClock() noexcept;
  /// The limit of the budget the running statement spends, for its message.
  std::chrono::milliseconds BudgetLimit() const;
  class Clock;
  /// SQLite's progress handler: non-zero (stop) once the statement spent what it may.
  static int OnProgress(void* connection);

  OpenOptions options_;
  sqlite3* db_ = nullptr;
  std::vector<std::weak_ptr<SqliteRecordset>> recordsets_;
  /// The database file as the connection text named it, for the messages.
  std::string file_;
  /// The table the statement prepared last names (set by the authorizer); the table of a
  /// transaction's COMMIT is that of its last statement.
  std::string table_;
  /// The budget of this connection's statements outside any user action.
  std::shared_ptr<WorkBudget> own_budget_;
  /// The budget the running statement spends, and the thread's processor time at its start
  /// and at which it stops.
  std::shared_ptr<WorkBudget> budget_;
  std::chrono::nanoseconds started_{0};
  std::chrono::nanoseconds stop_at_{0};
  std::chrono::steady_clock::time_point next_look_{};
  bool ran_out_ = false;
};
static_assert(!std::is_copy_constructible_v<SqliteConnection>);  // owns the database handle

}  // namespace krv::provider
