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

#include <chrono>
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

namespace {

using krv::Value;
using krv::host::Statement;
namespace dberr = krv::host::dberr;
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
  // The description of the provider's error that `action` raises; "" when none is raised.
  static std::string Refusal(const std::function<void()>& action) {
    try {
      action();
    } catch (const krv::RuntimeError& e) {
      EXPECT_EQ(e.number(), dberr::kProvider) << e.description();
      return e.description();
    }
    ADD_FAILURE() << "no error";
    return {};
  }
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
       // The statement is refused before SQLite has read which table it names.
       {"database " + file + ": database is locked (SQLite error 5)\r\n", kInUse}},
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
// no row: the statement stops at its time limit (here a short one) with one refusal naming the
// file and the table; a write so stopped leaves the file as it was, without a journal.
TEST_F(Refusals, AStatementWithoutEndStopsAtItsTimeLimit) {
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
  const provider::OpenOptions limited{.statement_time_limit = milliseconds(300)};
  const std::string limit = ": the statement ran longer than its limit of 300 ms" + std::string(kStopped);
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

// The peak memory of a child process that runs `action`, in kB; `action`'s result is the
// child's exit status (0 for success).
long PeakMemoryOfChild(const std::function<int()>& action, int* status) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(action());
  rusage usage{};
  EXPECT_EQ(::wait4(child, status, 0, &usage), child);
  return usage.ru_maxrss;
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

}  // namespace
