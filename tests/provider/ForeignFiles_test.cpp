// Files from elsewhere, part three: a database path that is a symbolic link has the files
// beside its target checked, where SQLite keeps them; a file beside the database that is itself
// a link, and a journal that cannot belong to the database, are refused by name before SQLite
// reads them; a count over an index whose pages form a DAG ends within the action's budget; the
// budget names its limit wherever it stops. Budgets here are counted in steps of SQLite's
// virtual machine, so that no outcome depends on the machine's speed.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/Database.h"
#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "tests/provider/ForeignConnection.h"
#include "tests/provider/TempDatabase.h"
#include "tests/support/IndexDag.h"
#include "tests/support/OtherUser.h"

namespace {

namespace fs = std::filesystem;
using krv::Value;
using krv::host::Statement;
using krv::test::RunForeign;
namespace provider = krv::provider;

constexpr const char* kStopped = "\r\n処理を中止します。";
constexpr const char* kEndless = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ";

// A budget of a million steps, and the refusal that names it.
constexpr int64_t kSteps = 1000000;
const provider::OpenOptions kLimited{.action_work_steps = kSteps};
const std::string kLimit =
    ": the work of this action took more than its limit of 1000000 steps of SQLite's virtual "
    "machine" + std::string(kStopped);

// About 100,000 steps: a tenth of the budget.
const Statement kSome =
    std::string(kEndless) + "SELECT count(*) FROM (SELECT n FROM r LIMIT 5000)";
const Statement kWithoutEnd = std::string(kEndless) + "SELECT count(*) FROM r";

// Another program's transaction on `file` (a new database of `page_size`-byte pages with a table
// q, or else the file as it is, whose table ALL_DATA_KRV_E it rewrites) broken off after SQLite
// wrote part of it into the file: its journal is hot. With `keep_journal_at`, the journal is
// copied there and the file is then left as the broken transaction left it.
void BreakOffATransaction(const fs::path& file, int page_size, const fs::path& keep_journal_at) {
  const pid_t child = ::fork();
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const std::string make =
        page_size > 0 ? "PRAGMA page_size = " + std::to_string(page_size) +
                            "; CREATE TABLE q(a); INSERT INTO q VALUES(randomblob(200000));"
                      : "";
    const std::string change = page_size > 0
                                   ? "UPDATE q SET a = randomblob(300000);"
                                   : "UPDATE ALL_DATA_KRV_E SET Z = 99, HobGeneration = "
                                     "hex(randomblob(150000));";
    // A cache of two pages makes SQLite write the change into the file before the commit.
    const std::string sql = make + "PRAGMA cache_size = 2; BEGIN; " + change;
    const bool ran = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    std::error_code ec;
    if (!keep_journal_at.empty())
      fs::copy_file(file.string() + "-journal", keep_journal_at,
                    fs::copy_options::overwrite_existing, ec);
    ::_exit(ran && !ec ? 0 : 1);  // no commit, no rollback: the journal stays hot
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class ForeignFiles : public krv::test::TempDatabase {
 protected:
  // The refusal of an open and a read of `path` in a child process; "(none)" when both went
  // through, "(no end)" when the child had not ended after 60 s.
  static std::string RefusalInChild(const fs::path& path,
                                    const provider::OpenOptions& options = {}) {
    const std::string shown = krv::workbench::test::InChild([&]() -> std::string {
      ::alarm(60);
      try {
        auto c = provider::NewConnection(options);
        c->Open(krv::database::ConnectionText(path.string()));
        c->Execute("SELECT count(*) FROM sqlite_master");
      } catch (const krv::RuntimeError& e) {
        return e.description();
      }
      return "(none)";
    });
    return shown.empty() ? "(no end)" : shown;
  }
  static std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }
  // ALL_DATA_KRV_E with one row, Z 20.
  void MakeJobTable(const fs::path& file) const {
    auto c = provider::NewConnection();
    c->Open(krv::database::ConnectionText(file.string()));
    c->Execute(krv::test::kCreateAllDataKrvE);
    c->Execute({"INSERT INTO ALL_DATA_KRV_E(Z, HobGeneration) VALUES(?, ?)",
                {Value(20.0), Value("0,1")}});
  }
};

// SQLite keeps the journal, the log and the shared index beside the file the path finally
// names: a database reached through a link (a relative one here) has those files checked
// there. A FIFO beside the target would keep the read waiting for ever; another database's log
// beside a target in WAL mode would replace its tables. Both are refused by name, the target
// left as it was; a read through the link leaves no file behind.
TEST_F(ForeignFiles, ALinkedDatabaseHasTheFilesBesideItsTargetChecked) {
  fs::create_directory(dir_ / "real");
  const fs::path target = dir_ / "real" / "m.db";
  const fs::path link = dir_ / "machining.db";
  provider::CreateEmptyDatabase(target);
  MakeJobTable(target);
  fs::create_symlink("real/m.db", link);
  const std::string named =
      "database " + link.string() + " (linked to " + target.string() + "): the file "
      "beside it " + target.string();

  ASSERT_EQ(::mkfifo((target.string() + "-journal").c_str(), 0600), 0);
  const std::string waited = RefusalInChild(link);
  EXPECT_TRUE(waited.starts_with(named + "-journal is a FIFO, not a file: ")) << waited;
  fs::remove(target.string() + "-journal");

  RunForeign(target, "PRAGMA journal_mode = WAL");
  const fs::path other = dir_ / "other.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; CREATE TABLE q(a); INSERT INTO q VALUES(1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(other.string() + "-wal", target.string() + "-wal");
    sqlite3_close(db);
  }
  const std::string before = Bytes(target), log = Bytes(target.string() + "-wal");
  const std::string shown = Refusal([&] {
    auto c = provider::NewConnection();
    c->Open(krv::database::ConnectionText(link.string()));
    c->Execute("SELECT Z FROM ALL_DATA_KRV_E");
  });
  EXPECT_TRUE(shown.starts_with(named + "-wal holds changes that are not in the database"))
      << shown;
  EXPECT_TRUE(Bytes(target) == before);
  EXPECT_TRUE(Bytes(target.string() + "-wal") == log);

  fs::remove(target.string() + "-wal");
  fs::remove(target.string() + "-shm");
  {
    auto c = provider::NewConnection();
    c->Open(krv::database::ConnectionText(link.string()));
    EXPECT_EQ(krv::ToDouble(Scalar(*c, "SELECT Z FROM ALL_DATA_KRV_E WHERE ID = 1")), 20.0);
  }
  EXPECT_EQ(Names(dir_ / "real"), std::set<std::string>{"m.db"});

  // Links that lead nowhere, or round in a loop.
  fs::create_symlink("gone.db", dir_ / "dangling.db");
  fs::create_symlink("loop-b.db", dir_ / "loop-a.db");
  fs::create_symlink("loop-a.db", dir_ / "loop-b.db");
  const std::pair<const char*, const char*> ends[] = {
      {"dangling.db", "the file does not exist"},
      {"loop-a.db", "its symbolic links lead round in a loop"}};
  for (const auto& [name, said] : ends) {
    const fs::path path = dir_ / name;
    EXPECT_EQ(Refusal([&] {
                provider::NewConnection()->Open(krv::database::ConnectionText(path.string()));
              }),
              "database " + path.string() + ": " + said);
  }
}

// A journal, log or shared index beside the database that is itself a symbolic link is refused
// by name before SQLite opens the database (SQLite does not follow it and said only "unable to
// open database file"); nothing is written beside the database, the link's target included.
TEST_F(ForeignFiles, AFileBesideTheDatabaseThatIsALinkIsRefusedByName) {
  MakeJobTable(path_);
  const std::string file = path_.string();
  const fs::path elsewhere = dir_ / "elsewhere";
  std::ofstream(elsewhere, std::ios::binary) << "kept";
  struct Case {
    const char* suffix;
    bool wal;  // the database in WAL mode
    const char* kept_as;
  };
  const Case cases[] = {{"-journal", false, "journal"},
                        {"-wal", true, "log"},
                        {"-shm", true, "shared index"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.suffix);
    RunForeign(path_, k.wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE");
    const std::string side = file + k.suffix;
    fs::create_symlink(elsewhere, side);
    const std::set<std::string> names = Names(dir_);
    const std::string before = Bytes(path_);
    EXPECT_EQ(RefusalInChild(path_), "database " + file + ": the file beside it " + side +
                                         " is a symbolic link: SQLite keeps the database's " +
                                         k.kept_as +
                                         " under that name and does not follow a link there; "
                                         "remove it");
    EXPECT_EQ(Names(dir_), names);
    EXPECT_TRUE(Bytes(path_) == before);
    EXPECT_TRUE(Bytes(elsewhere) == "kept");
    fs::remove(side);
  }
}

// A journal beside the database that cannot belong to it is refused by name before SQLite
// reads it, the file and the journal left as they were: the hot journal of another database
// whose pages are 64 KiB (SQLite would roll it back into this one, which then held that
// database's tables), and a file that is no journal at all (SQLite would delete it). A hot
// journal of the file itself is rolled back, and a journal whose header SQLite zeroed is none.
TEST_F(ForeignFiles, AJournalThatCannotBelongToTheDatabaseIsRefusedByName) {
  MakeJobTable(path_);
  const std::string file = path_.string();
  const std::string journal = file + "-journal";
  BreakOffATransaction(dir_ / "other.db", 65536, dir_ / "other.journal");
  const std::string other_journal = Bytes(dir_ / "other.journal");
  struct Case {
    const char* why;
    std::string journal;
    std::string refusal;
  };
  const Case cases[] = {
      {"another database's hot journal", other_journal,
       "database " + file + ": the file beside it " + journal +
           " is the journal of a database whose pages are 65536 bytes, and this database's are "
           "4096 bytes: it belongs to another database, whose pages SQLite would write into "
           "this one; remove or rename it"},
      {"no journal", "notes of the job\n",
       "database " + file + ": the file beside it " + journal +
           " is not a journal of SQLite (its header is not a journal's), and SQLite would delete "
           "it at the first read; remove or rename it"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    std::ofstream(journal, std::ios::binary) << k.journal;
    const std::string before = Bytes(path_);
    EXPECT_EQ(RefusalInChild(path_), k.refusal);
    EXPECT_TRUE(Bytes(path_) == before);
    EXPECT_TRUE(Bytes(journal) == k.journal);
    fs::remove(journal);
  }
  // The file's own transaction, broken off: its journal is rolled back at the first read.
  BreakOffATransaction(path_, 0, {});
  ASSERT_TRUE(fs::exists(journal));
  {
    const auto c = Connect();
    EXPECT_EQ(krv::ToDouble(Scalar(*c, "SELECT Z FROM ALL_DATA_KRV_E WHERE ID = 1")), 20.0);
  }
  EXPECT_FALSE(fs::exists(journal));
  // A journal whose header SQLite zeroed (journal_mode PERSIST) holds nothing to roll back.
  std::ofstream(journal, std::ios::binary) << std::string(4096, '\0');
  EXPECT_EQ(krv::ToDouble(Scalar(*Connect(), "SELECT Z FROM ALL_DATA_KRV_E WHERE ID = 1")), 20.0);
}

// The count beside a full list, over the post-processor table of a file whose index b-tree is
// a DAG four levels deep: SQLite's own count walked the whole index in one step, which no
// budget saw (hours). It runs row by row now: as an annotation it gives no row when its share
// of the budget runs out, as a statement of its own it is refused with the budget's text.
TEST_F(ForeignFiles, ACountOverAnIndexDagEndsWithinTheBudget) {
  {
    const auto c = Connect();
    c->Execute(krv::test::kCreatePostProgramKrvE);
    c->Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
               "INSERT INTO POST_PROGRAM_KRV_E(POST_NAME) SELECT 'P' || i FROM n");
  }
  krv::test::MakeIndexDag(path_, "POST_PROGRAM_KRV_E", "PHeadPercent", 4);
  const std::string shown = krv::workbench::test::InChild([&]() -> std::string {
    ::alarm(60);
    const auto c = Connect(kLimited);
    Statement count("SELECT COUNT(*) FROM (SELECT POST_NAME FROM POST_PROGRAM_KRV_E);");
    count.annotates = true;
    const std::string annotation = c->Execute(count)->Eof() ? "no row" : "a row";
    count.annotates = false;
    return annotation + " | " + Refusal([&] { c->Execute(count); });
  });
  EXPECT_EQ(shown, "no row | database " + path_.string() + ", table POST_PROGRAM_KRV_E" + kLimit);
  // The table's rows are counted as they are, row by row.
  EXPECT_EQ(krv::ToDouble(Scalar(*Connect(), "SELECT count(POST_NAME) FROM POST_PROGRAM_KRV_E")),
            10000.0);
}

// The budget names its limit wherever it stops a file: where the open reads the schema (here
// of 20,000 views, some 140,000 steps), and where a statement is prepared and SQLite reads a
// schema that another program changed meanwhile; neither stop is SQLite's bare "interrupted".
TEST_F(ForeignFiles, TheBudgetNamesItsLimitWhereverItStops) {
  const provider::OpenOptions small{.action_work_steps = 20000};
  const std::string limit =
      ": the work of this action took more than its limit of 20000 steps of SQLite's virtual "
      "machine" + std::string(kStopped);
  // 20,000 views written into the schema as another program may, at once, and the schema's
  // version counted up so that connections open on the file read it again.
  const std::string many =
      "PRAGMA writable_schema = ON; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
      "FROM n WHERE i < 20000) INSERT INTO sqlite_master(type, name, tbl_name, rootpage, sql) "
      "SELECT 'view', 'v' || i, 'v' || i, 0, 'CREATE VIEW v' || i || ' AS SELECT 1 AS a' FROM n; "
      "PRAGMA schema_version = 10;";
  const fs::path crowded = dir_ / "crowded.db";
  provider::CreateEmptyDatabase(crowded);
  RunForeign(crowded, many);
  EXPECT_EQ(Refusal([&] {
              auto c = provider::NewConnection(small);
              c->Open(krv::database::ConnectionText(crowded.string()));
            }),
            "database " + crowded.string() + limit);
  // A schema of one table opens within the budget of the action; the 20,000 views another
  // program adds meanwhile are read where the next statement naming one of them is prepared.
  RunForeign(path_, "CREATE TABLE first(a)");
  const provider::UserAction action;
  const auto c = Connect(small);
  EXPECT_EQ(krv::ToDouble(Scalar(*c, "SELECT count(*) FROM first")), 0.0);
  RunForeign(path_, many);
  EXPECT_EQ(Refusal([&] { c->Execute("SELECT a FROM v19999"); }),
            "database " + path_.string() + limit);
}

// The rows a statement reports changed: those of an INSERT, UPDATE or DELETE; 0 for any other
// statement that changes no row (not the rows of the last statement that did).
TEST_F(ForeignFiles, RowsAffectedOfAStatementThatChangesNoRowsAreZero) {
  const auto c = Connect();
  c->Execute(krv::test::kCreateAllDataKrvE);
  struct Case {
    Statement statement;
    int32_t rows;
  };
  const Case cases[] = {
      {{"INSERT INTO ALL_DATA_KRV_E(Z) VALUES(?)", {Value(20.0)}}, 1},
      {{"CREATE TABLE other(a TEXT(254));"}, 0},
      {{"UPDATE ALL_DATA_KRV_E SET Z = ?", {Value(21.0)}}, 1},
      {{"CREATE TABLE another(a TEXT(254));"}, 0},
      {{"UPDATE ALL_DATA_KRV_E SET Z = ? WHERE ID = 7", {Value(21.0)}}, 0},
      {{"DELETE FROM ALL_DATA_KRV_E WHERE ID = 1"}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.statement.text);
    int32_t rows = -5;
    c->Execute(k.statement, &rows);
    EXPECT_EQ(rows, k.rows);
  }
}

// The user action running is its thread's: a connection used on another thread meanwhile is
// outside it. Outside any action every statement has a budget of its own: one that spent its
// budget leaves the next statement of the same connection a whole one.
TEST_F(ForeignFiles, TheBudgetIsTheActionsOfItsThreadOrTheStatementsOwn) {
  const std::string file = "database " + path_.string();
  {
    const provider::UserAction action;
    const auto c = Connect(kLimited);
    EXPECT_EQ(Refusal([&] { c->Execute(kWithoutEnd); }), file + ", table r" + kLimit);
    std::string counted;
    std::thread other([&] {
      try {
        counted = krv::ToText(Scalar(*Connect(kLimited), kSome));
      } catch (const krv::RuntimeError& e) {
        counted = e.description();
      }
    });
    other.join();
    EXPECT_EQ(counted, "5000");
    EXPECT_EQ(Refusal([&] { c->Execute(kSome); }), file + kLimit);
  }
  const auto c = Connect(kLimited);
  EXPECT_EQ(Refusal([&] { c->Execute(kWithoutEnd); }), file + ", table r" + kLimit);
  EXPECT_EQ(krv::ToDouble(Scalar(*c, kSome)), 5000.0);
  EXPECT_EQ(krv::ToDouble(Scalar(*c, kSome)), 5000.0);
}

}  // namespace
