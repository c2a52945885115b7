// The provider's refusals name the database file and the table (and the column and row of a
// value read), say what to do about a file another program holds and about a read-only file,
// and stop statements that would never end: a view or trigger of endless recursion ends at
// the time limit, its rows at the memory limit, with "処理を中止します。".
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/Database.h"
#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "tests/provider/TempDatabase.h"
#include "tests/support/Assertions.h"

#if defined(__SANITIZE_ADDRESS__)
#define KRV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRV_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KRV_ADDRESS_SANITIZER
#define KRV_ADDRESS_SANITIZER 0
#endif

#if KRV_ADDRESS_SANITIZER
// The sanitizer's allocator interface (GCC ships no header of it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_current_allocated_bytes();
}
#endif

namespace {

using krv::Value;
using krv::host::Statement;
namespace provider = krv::provider;
using std::chrono::milliseconds;

constexpr const char* kInUse = "別のプログラムがこのファイルを使用しています。";
constexpr const char* kReadOnly = "このファイルは読み取り専用のため、書き込めません。";
constexpr const char* kStopped = "\r\n処理を中止します。";

// A connection of another program: plain SQLite, no provider.
struct Foreign {
  explicit Foreign(const std::filesystem::path& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  }
  ~Foreign() { sqlite3_close_v2(db); }
  void Run(const std::string& sql) const {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }
  sqlite3* db = nullptr;
};

// A view or a query of endless recursion, as a file from elsewhere may hold one.
constexpr const char* kEndless =
    "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ";

class Refusals : public krv::test::TempDatabase {
 protected:
  void Damage() const {
    // The pages after the first hold the tables: overwritten, the file is damaged.
    const auto size = std::filesystem::file_size(path_);
    std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096);
    const std::string junk(size - 4096, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
};

// Each failure of the database: the file and the table are named; a file in use and a
// read-only file say so and what to do.
TEST_F(Refusals, NameTheFileAndTheTableAndSayWhatToDo) {
  {
    const auto c = Connect();
    c->Execute(krv::test::kCreateAllDataKrvE);
    c->Execute(krv::test::kCreateEndmil);
    c->Execute({"INSERT INTO ALL_DATA_KRV_E(Z) VALUES(?)", {Value(20.0)}});
    c->Execute({"INSERT INTO ENDMIL(model, noseR) VALUES(?, ?)", {Value("SQ-1"), Value(0.5)}});
    for (int i = 0; i < 200; ++i)
      c->Execute({"INSERT INTO ENDMIL(model, maker) VALUES(?, ?)",
                  {Value("M" + std::to_string(i)), Value(std::string(100, 'm'))}});
  }
  const std::string file = path_.string();
  const provider::OpenOptions quick{.busy_timeout = milliseconds(100)};
  struct Case {
    const char* why;
    std::function<std::string()> refusal;
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {"another program holds a read transaction past the busy timeout",
       [&] {
         const Foreign reader(path_);
         reader.Run("BEGIN");
         reader.Run("SELECT count(*) FROM ALL_DATA_KRV_E");  // keeps its shared lock
         const auto c = Connect(quick);
         c->BeginTrans();
         c->Execute({"UPDATE ALL_DATA_KRV_E SET Z = ? WHERE ID = 1", {Value(21.0)}});
         return Refusal([&] { c->CommitTrans(); });
       },
       {"database " + file + ", table ALL_DATA_KRV_E: database is locked (SQLite error 5)\r\n",
        kInUse}},
      {"another program writes while the file is opened",
       [&] {
         const Foreign writer(path_);
         writer.Run("BEGIN EXCLUSIVE");
         return Refusal([&] { Connect(quick); });
       },
       {"database " + file + ": database is locked (SQLite error 5)\r\n", kInUse}},
      {"another program writes while a statement reads",
       [&] {
         const auto c = Connect(quick);
         const Foreign writer(path_);
         writer.Run("BEGIN EXCLUSIVE");
         return Refusal([&] { c->Execute("SELECT * FROM ENDMIL"); });
       },
       // The open read the schema: the refusal names the table.
       {"database " + file + ", table ENDMIL: database is locked (SQLite error 5)\r\n", kInUse}},
      {"a read-only file",
       [&] {
         namespace fs = std::filesystem;
         fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read);
         const auto c = Connect();
         const std::string shown = Refusal(
             [&] { c->Execute({"UPDATE ENDMIL SET noseR = ? WHERE model = ?", {Value(1.0), Value("SQ-1")}}); });
         fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
         return shown;
       },
       {"database " + file +
            ", table ENDMIL: attempt to write a readonly database (SQLite error 8)\r\n",
        kReadOnly}},
      {"a damaged page",
       [&] {
         const std::string before = Bytes(path_);
         Damage();
         const auto c = Connect();
         const std::string shown = Refusal([&] { c->Execute("SELECT * FROM ENDMIL"); });
         std::ofstream(path_, std::ios::binary | std::ios::trunc) << before;
         return shown;
       },
       {"database " + file + ", table ENDMIL: database disk image is malformed (SQLite error 11"}},
      {"a nose radius that is not finite",
       [&] {
         Foreign(path_).Run(
             "PRAGMA ignore_check_constraints = 1; "
             "UPDATE ENDMIL SET noseR = 1e999 WHERE model = 'SQ-1'");
         const auto c = Connect();
         const auto rs = c->Execute("SELECT DISTINCT noseR FROM ENDMIL ORDER BY noseR");
         return Refusal([&] {
           for (; !rs->Eof(); rs->MoveNext()) (void)rs->Fields(0)->Value();
         });
       },
       {"database " + file +
        ", table ENDMIL, column noseR, row model = \"SQ-1\": the number is not finite"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string shown = c.refusal();
    for (const std::string& part : c.named)
      EXPECT_NE(shown.find(part), std::string::npos) << shown;
  }
}

// A view the program reads or a trigger of a table it writes, of endless recursion that gives
// no row: the statement stops at the work limit (here a short one) with one refusal naming the
// file and the table; a write so stopped leaves the file as it was, without a journal.
TEST_F(Refusals, AStatementWithoutEndStopsAtItsWorkLimit) {
  {
    const auto c = Connect();
    c->Execute(krv::test::kCreateAllDataKrvE);
    c->Execute({"INSERT INTO ALL_DATA_KRV_E(Z) VALUES(?)", {Value(20.0)}});
    const Foreign other(path_);
    other.Run(std::string("CREATE VIEW ENDMIL AS ") + kEndless +
              "SELECT 'SQ-' || n AS model, n AS noseR FROM r WHERE n < 0");
    other.Run(std::string("CREATE VIEW POST_PROGRAM_KRV_E AS ") + kEndless +
              "SELECT 'P' || n AS POST_NAME FROM r WHERE n < 0");
    other.Run(std::string("CREATE TRIGGER endless AFTER UPDATE ON ALL_DATA_KRV_E BEGIN "
                          "SELECT count(*) FROM (") +
              kEndless + "SELECT n FROM r); END");
  }
  const std::string before = Bytes(path_);
  const provider::OpenOptions limited{.action_work_limit = milliseconds(300)};
  const std::string limit =
      ": the work of this action took more than its limit of 300 ms of processor time" +
      std::string(kStopped);
  struct Case {
    const char* why;
    const char* table;
    std::function<void(krv::host::Connection&)> action;
  };
  const Case cases[] = {
      {"the end-mill form's list", "ENDMIL",
       [](krv::host::Connection& c) { c.Execute("SELECT model FROM ENDMIL WHERE model = 'x'"); }},
      {"a filter list, sorted", "ENDMIL",
       [](krv::host::Connection& c) {
         c.Execute("SELECT DISTINCT noseR FROM ENDMIL ORDER BY noseR");
       }},
      {"the post-processor names", "POST_PROGRAM_KRV_E",
       [](krv::host::Connection& c) { c.Execute("SELECT POST_NAME FROM POST_PROGRAM_KRV_E"); }},
      {"the job save", "ALL_DATA_KRV_E",
       [](krv::host::Connection& c) {
         c.BeginTrans();
         c.Execute({"UPDATE ALL_DATA_KRV_E SET Z = ? WHERE ID = 1", {Value(21.0)}});
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    const auto c = Connect(limited);
    const std::string shown = Refusal([&] { k.action(*c); });
    EXPECT_EQ(shown, "database " + path_.string() + ", table " + k.table + limit);
    // SQLite ended the transaction of the stopped write; the handler's rollback is not needed.
    if (c->InTransaction()) c->RollbackTrans();
    EXPECT_EQ(krv::ToDouble(Scalar(*c, "SELECT Z FROM ALL_DATA_KRV_E WHERE ID = 1")), 20.0);
    c->Close();
    EXPECT_EQ(Bytes(path_), before);
    EXPECT_FALSE(std::filesystem::exists(path_.string() + "-journal"));
  }
}

#if KRV_ADDRESS_SANITIZER
// The most the heap held at once in this process, noted after every allocation.
std::atomic<size_t> heap_peak{0};
void NoteHeapAfterAllocation(const volatile void*, size_t) {
  const size_t now = __sanitizer_get_current_allocated_bytes();
  size_t seen = heap_peak.load(std::memory_order_relaxed);
  while (now > seen && !heap_peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}
void NoteNothingAtFree(const volatile void*) {}
#endif

// The peak memory of a child process that runs `action`, in kB; `action`'s result is the
// child's exit status (0 for success). That is the child's maximum resident set; under the
// address sanitizer the resident set holds the sanitizer's own memory besides the program's
// (every freed block waits in its quarantine, 256 MB, before it is reused; every block has red
// zones and a shadow), so there it is the most the heap held at once, as the sanitizer's
// allocator counts the blocks the program holds, passed back through a pipe.
long PeakMemoryOfChild(const std::function<int()>& action, int* status) {
#if KRV_ADDRESS_SANITIZER
  int peak_pipe[2];
  EXPECT_EQ(::pipe(peak_pipe), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    heap_peak = __sanitizer_get_current_allocated_bytes();
    __sanitizer_install_malloc_and_free_hooks(NoteHeapAfterAllocation, NoteNothingAtFree);
    const int result = action();
    const long peak_kb = static_cast<long>(heap_peak.load() / 1024);
    const bool written = ::write(peak_pipe[1], &peak_kb, sizeof peak_kb) == sizeof peak_kb;
    ::_exit(written ? result : 4);
  }
  ::close(peak_pipe[1]);
  long peak_kb = -1;
  EXPECT_EQ(::read(peak_pipe[0], &peak_kb, sizeof peak_kb), static_cast<ssize_t>(sizeof peak_kb));
  ::close(peak_pipe[0]);
  EXPECT_EQ(::waitpid(child, status, 0), child);
  return peak_kb;
#else
  const pid_t child = ::fork();
  if (child == 0) ::_exit(action());
  rusage usage{};
  EXPECT_EQ(::wait4(child, status, 0, &usage), child);
  return usage.ru_maxrss;
#endif
}

// A view of endless rows with the provider's own limits: reading it, whole or sorted, ends
// with one refusal while the process stays under 300 MB.
TEST_F(Refusals, RowsWithoutEndStopBeforeTheMemoryRunsShort) {
  Foreign(path_).Run(std::string("CREATE VIEW ENDMIL AS ") + kEndless +
                     "SELECT 'SQ-' || n AS model, 'square' AS type, n * 0.5 AS noseR FROM r");
  for (const char* sql : {"SELECT * FROM ENDMIL", "SELECT DISTINCT noseR FROM ENDMIL ORDER BY noseR"}) {
    SCOPED_TRACE(sql);
    int status = 0;
    const long peak_kb = PeakMemoryOfChild(
        [&] {
          provider::LimitSqliteHeap();  // as the host does where it starts
          try {
            Connect()->Execute(sql);
          } catch (const krv::RuntimeError& e) {
            const std::string& shown = e.description();
            const bool named = shown.starts_with("database " + path_.string() + ", table ENDMIL: ");
            return named && shown.ends_with(kStopped) ? 0 : 3;
          }
          return 2;
        },
        &status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);  // 2: no refusal, 3: another text
    EXPECT_LT(peak_kb, 300 * 1024);
  }
}

// The refusal a child process meets opening the fixture's file and reading from it; "" when
// none, "(no end)" when the child had not ended after 20 s (a FIFO keeps SQLite waiting).
std::string RefusalInChild(const std::filesystem::path& path) {
  int fds[2];
  if (::pipe(fds) != 0) return "(no pipe)";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    ::alarm(20);
    std::string shown;
    try {
      auto c = provider::NewConnection();
      c->Open(krv::database::ConnectionText(path.string()));
      c->Execute("SELECT count(*) FROM sqlite_master");
    } catch (const krv::RuntimeError& e) {
      shown = e.description();
    }
    const ssize_t wrote = ::write(fds[1], shown.data(), shown.size());
    ::_exit(wrote < 0 ? 1 : 0);
  }
  ::close(fds[1]);
  std::string shown;
  std::array<char, 4096> buffer{};
  for (ssize_t got; (got = ::read(fds[0], buffer.data(), buffer.size())) > 0;)
    shown.append(buffer.data(), static_cast<std::size_t>(got));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? "(no end)" : shown;
}

// No step of a statement runs unbounded: a view, a trigger, a CHECK, a generated column or an
// index of the file that calls an SQL function the program does not use (instr, whose one
// call on long texts takes minutes) is refused by name before it runs; so is a statement.
TEST_F(Refusals, AFunctionTheProgramDoesNotUseIsRefusedByName) {
  const std::string file = path_.string();
  struct Case {
    const char* why;
    const char* schema;  // written by another program
    Statement statement;
    std::string refusal;
  };
  const std::string refused = "the SQL function instr() is not allowed: the program does not "
                              "use it (SQLite error 1)";
  const std::string refused_json_each =
      "the SQL function json_each() is not allowed: the program does not use it (SQLite error 1)";
  const Case cases[] = {
      {"a view the end-mill form reads",
       "CREATE VIEW ENDMIL AS SELECT 'SQ-1' AS model, instr('abc', 'b') AS noseR",
       {"SELECT model FROM ENDMIL"},
       "database " + file + ": not authorized to use function: instr (SQLite error 1)"},
      {"a trigger of the job save",
       "CREATE TABLE audit(x); CREATE TRIGGER t AFTER UPDATE ON ALL_DATA_KRV_E BEGIN "
       "INSERT INTO audit VALUES(instr(new.HobGeneration, 'x')); END",
       {"UPDATE ALL_DATA_KRV_E SET Z = ? WHERE ID = 1", {Value(21.0)}},
       "database " + file +
           ", table ALL_DATA_KRV_E: not authorized to use function: instr (SQLite error 1)"},
      {"a check of a table written",
       "CREATE TABLE ENDMIL(model TEXT CHECK (instr(model, 'x') >= 0))",
       {"INSERT INTO ENDMIL(model) VALUES(?)", {Value("SQ-1")}},
       "database " + file + ", table ENDMIL: " + refused},
      {"a generated column read",
       "CREATE TABLE ENDMIL(model TEXT, noseR AS (instr(model, 'x'))); "
       "INSERT INTO ENDMIL(model) VALUES('SQ-1')",
       {"SELECT noseR FROM ENDMIL"},
       "database " + file + ", table ENDMIL: " + refused},
      {"an index of a table written",
       "CREATE TABLE ENDMIL(model TEXT); CREATE INDEX i ON ENDMIL(instr(model, 'a'))",
       {"INSERT INTO ENDMIL(model) VALUES(?)", {Value("SQ-1")}},
       "database " + file + ", table ENDMIL: " + refused},
      {"a statement", "", {"SELECT instr('abc', 'b')"},
       "database " + file + ": not authorized to use function: instr (SQLite error 1)"},
      // Cheap functions are refused alike: the list is the program's own, not the dear ones.
      {"a view calling coalesce()",
       "CREATE VIEW ENDMIL AS SELECT coalesce(NULL, 'SQ-1') AS model",
       {"SELECT model FROM ENDMIL"},
       "database " + file + ": not authorized to use function: coalesce (SQLite error 1)"},
      {"a trigger calling upper()",
       "CREATE TABLE audit(x); CREATE TRIGGER t AFTER UPDATE ON ALL_DATA_KRV_E BEGIN "
       "INSERT INTO audit VALUES(upper(new.productionNum)); END",
       {"UPDATE ALL_DATA_KRV_E SET Z = ? WHERE ID = 1", {Value(21.0)}},
       "database " + file +
           ", table ALL_DATA_KRV_E: not authorized to use function: upper (SQLite error 1)"},
      // The table-valued JSON functions, which no authorizer is asked about, are refused by
      // name as the other functions are.
      {"a view the end-mill form reads, of the rows of json_each()",
       "CREATE VIEW ENDMIL AS SELECT value AS model FROM json_each('[\"SQ-1\", \"SQ-2\"]')",
       {"SELECT model FROM ENDMIL"},
       "database " + file + ", table ENDMIL: " + refused_json_each},
      {"a trigger of the job save, of the rows of json_tree()",
       "CREATE TABLE audit(x); CREATE TRIGGER t AFTER UPDATE ON ALL_DATA_KRV_E BEGIN "
       "INSERT INTO audit SELECT value FROM json_tree(new.HobGeneration); END",
       {"UPDATE ALL_DATA_KRV_E SET Z = ? WHERE ID = 1", {Value(21.0)}},
       "database " + file + ", table ALL_DATA_KRV_E: " +
           "the SQL function json_tree() is not allowed: the program does not use it (SQLite "
           "error 1)"},
      {"a statement, of the rows of json_each()", "", {"SELECT value FROM json_each('[1]')"},
       "database " + file + ", table json_each: " + refused_json_each},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    std::filesystem::remove(path_);
    provider::CreateEmptyDatabase(path_);
    {
      const auto c = Connect();
      c->Execute(krv::test::kCreateAllDataKrvE);
      c->Execute({"INSERT INTO ALL_DATA_KRV_E(Z, HobGeneration) VALUES(?, ?)",
                  {Value(20.0), Value("0,1")}});
    }
    if (*k.schema != 0) Foreign(path_).Run(k.schema);
    const auto c = Connect();
    EXPECT_EQ(Refusal([&] { c->Execute(k.statement); }), k.refusal);
  }
  // The program's own tables check their values with its functions.
  std::filesystem::remove(path_);
  provider::CreateEmptyDatabase(path_);
  const auto c = Connect();
  c->Execute(krv::test::kCreateAllDataKrvE);
  int32_t rows = 0;
  c->Execute({"INSERT INTO ALL_DATA_KRV_E(createdDate, productionNum, Z) VALUES(?, ?, ?)",
              {Value::Date(45000.5), Value("P-1"), Value(20.0)}},
             &rows);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(krv::ToDouble(Scalar(*c, "SELECT count(*) FROM ALL_DATA_KRV_E WHERE length(productionNum) = 3")), 1.0);
}

// A journal, log or shared index beside the database that is no file is refused, naming it,
// before SQLite looks at it: a FIFO would keep the open waiting for ever.
TEST_F(Refusals, AFileBesideTheDatabaseThatIsNoFileIsRefusedByName) {
  Connect()->Execute(krv::test::kCreateEndmil);
  const std::string file = path_.string();
  struct Case {
    const char* suffix;
    bool fifo;  // a FIFO, or else a folder
    const char* what;
  };
  const Case cases[] = {{"-journal", true, "a FIFO"},  {"-journal", false, "a directory"},
                        {"-wal", true, "a FIFO"},      {"-shm", false, "a directory"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.suffix) + " " + k.what);
    const std::string side = file + k.suffix;
    if (k.fifo)
      ASSERT_EQ(::mkfifo(side.c_str(), 0600), 0);
    else
      std::filesystem::create_directory(side);
    const std::string shown = RefusalInChild(path_);
    EXPECT_TRUE(shown.starts_with("database " + file + ": the file beside it " + side + " is " +
                                  k.what + ", not a file: SQLite keeps the database's "))
        << shown;
    std::filesystem::remove(side);
  }
}

// A log beside the database is the log of whichever database bears the name: SQLite would
// copy its pages into the file. Another database's log beside a database in rollback mode or
// in WAL mode is refused before SQLite reads it, and the file keeps its tables and its bytes.
// A database in WAL mode without a log opens.
TEST_F(Refusals, AStrayLogNeverReplacesTheTables) {
  namespace fs = std::filesystem;
  const std::string file = path_.string();
  const fs::path other = dir_ / "other.db";
  {
    const auto c = Connect();
    c->Execute(krv::test::kCreateAllDataKrvE);
    c->Execute({"INSERT INTO ALL_DATA_KRV_E(Z) VALUES(?)", {Value(20.0)}});
  }
  for (const bool wal : {false, true}) {
    SCOPED_TRACE(wal ? "a database in WAL mode" : "a database in rollback mode");
    if (wal) Foreign(path_).Run("PRAGMA journal_mode = WAL");
    ASSERT_FALSE(fs::exists(file + "-wal"));
    // Another database in WAL mode, its log copied while it holds changes.
    fs::remove(other);
    {
      const Foreign writer(other);
      writer.Run("PRAGMA journal_mode = WAL; CREATE TABLE elsewhere(a); "
                 "INSERT INTO elsewhere VALUES(1)");
      fs::copy_file(other.string() + "-wal", file + "-wal");
    }
    const std::string before = Bytes(path_), log = Bytes(file + "-wal");
    const std::string shown = Refusal([&] { Connect()->Execute("SELECT Z FROM ALL_DATA_KRV_E"); });
    EXPECT_TRUE(shown.starts_with("database " + file + ": the file beside it " + file + "-wal "))
        << shown;
    EXPECT_EQ(Bytes(path_), before);
    EXPECT_EQ(Bytes(file + "-wal"), log);
    fs::remove(file + "-wal");
    fs::remove(file + "-shm");
    const auto c = Connect();
    EXPECT_EQ(krv::ToDouble(Scalar(*c, "SELECT Z FROM ALL_DATA_KRV_E WHERE ID = 1")), 20.0);
  }
}

// The rows a statement changed are its own: an audit trigger's row is not counted, so the job
// save's check that it wrote its one row holds.
TEST_F(Refusals, RowsAffectedAreTheStatementsOwn) {
  const auto c = Connect();
  c->Execute(krv::test::kCreateAllDataKrvE);
  c->Execute({"INSERT INTO ALL_DATA_KRV_E(Z) VALUES(?)", {Value(20.0)}});
  Foreign(path_).Run("CREATE TABLE audit(at, what); "
                     "CREATE TRIGGER a AFTER UPDATE ON ALL_DATA_KRV_E BEGIN "
                     "INSERT INTO audit VALUES(1, 'update'); INSERT INTO audit VALUES(2, 'z'); END");
  int32_t rows = -5;
  c->Execute({"UPDATE ALL_DATA_KRV_E SET Z = ? WHERE ID = ?", {Value(21.0), Value(1)}}, &rows);
  EXPECT_EQ(rows, 1);
  c->Execute({"UPDATE ALL_DATA_KRV_E SET Z = ? WHERE ID = ?", {Value(21.0), Value(7)}}, &rows);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(krv::ToDouble(Scalar(*c, "SELECT count(*) FROM audit")), 2.0);
}

// One budget of work for every statement of one user action, on any connection: once a
// statement spent it, the next statement of the action is stopped too, also on another
// connection; the next action starts afresh. A count that only annotates spends at most half
// of what is left and gives no row when that runs out, leaving work for the rest. The budget
// is counted in steps of SQLite's virtual machine: the same on any machine.
TEST_F(Refusals, TheStatementsOfOneActionShareOneBudget) {
  Connect()->Execute(krv::test::kCreateEndmil);
  const provider::OpenOptions limited{.action_work_steps = 1000000};
  const std::string limit = ": the work of this action took more than its limit of 1000000 "
                            "steps of SQLite's virtual machine" + std::string(kStopped);
  const std::string file = "database " + path_.string();
  // About 100,000 steps: a tenth of the budget.
  const Statement some = std::string(kEndless) + "SELECT count(*) FROM (SELECT n FROM r LIMIT 5000)";
  const Statement endless = std::string(kEndless) + "SELECT count(*) FROM r";
  {
    const provider::UserAction action;
    const auto first = Connect(limited);
    EXPECT_EQ(krv::ToDouble(Scalar(*first, some)), 5000.0);
    Statement count = endless;
    count.annotates = true;
    EXPECT_TRUE(first->Execute(count)->Eof());           // half the budget spent, no row
    EXPECT_EQ(krv::ToDouble(Scalar(*first, some)), 5000.0);  // the other half left
    EXPECT_EQ(Refusal([&] { first->Execute(endless); }), file + ", table r" + limit);
    const auto second = Connect(limited);
    EXPECT_EQ(Refusal([&] { second->Execute(some); }), file + limit);
  }
  const provider::UserAction next;
  EXPECT_EQ(krv::ToDouble(Scalar(*Connect(limited), some)), 5000.0);
}

// Temporary storage stays in memory, and a connection grows the file by at most 64 MB: a
// trigger chain that would write more is stopped and rolled back, the file as it was.
TEST_F(Refusals, TemporaryStorageAndTheFilesGrowthAreBounded) {
  {
    const auto c = Connect();
    c->Execute(krv::test::kCreateAllDataKrvE);
    EXPECT_EQ(krv::ToDouble(Scalar(*c, "PRAGMA temp_store")), 2.0);  // MEMORY
  }
  Foreign(path_).Run("CREATE TABLE copies(x); "
                     "CREATE TRIGGER grow AFTER INSERT ON ALL_DATA_KRV_E BEGIN "
                     "INSERT INTO copies VALUES(new.HobGeneration); "
                     "INSERT INTO copies VALUES(new.HobGeneration); "
                     "INSERT INTO copies VALUES(new.HobGeneration); "
                     "INSERT INTO copies VALUES(new.HobGeneration); END");
  const std::string before = Bytes(path_);
  const auto c = Connect();
  const std::string text(15 << 20, '0');  // five copies: 75 MB
  EXPECT_EQ(Refusal([&] {
              c->Execute({"INSERT INTO ALL_DATA_KRV_E(HobGeneration) VALUES(?)", {Value(text)}});
            }),
            "database " + path_.string() +
                ", table ALL_DATA_KRV_E: the file would grow by more than 64 MB, or the disk is "
                "full (SQLite error 13)" + kStopped);
  c->Close();
  EXPECT_EQ(Bytes(path_), before);
  EXPECT_FALSE(std::filesystem::exists(path_.string() + "-journal"));
}

// SQLite's heap cap is the process's, set once where the host starts: a connection's open
// leaves it as it is.
TEST_F(Refusals, TheHeapCapIsSetOnceNotAtEachOpen) {
  provider::LimitSqliteHeap();
  EXPECT_EQ(sqlite3_hard_heap_limit64(-1), provider::kSqliteHeapLimitBytes);
  const sqlite3_int64 found = sqlite3_hard_heap_limit64(0);  // another user of SQLite lifts it
  Connect()->Execute("SELECT count(*) FROM sqlite_master");
  EXPECT_EQ(sqlite3_hard_heap_limit64(-1), 0);
  sqlite3_hard_heap_limit64(found);
}

}  // namespace
