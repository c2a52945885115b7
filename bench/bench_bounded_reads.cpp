// Reads that fill a sheet or a form, on tables far larger than the sheet or form can show:
// the job list refreshed from the menu over 2,000,000 stored jobs, the end-mill form opened on
// an ENDMIL view of 5,000,000 and of 25,000,000 rows, and the load of a job whose
// HobGeneration holds a text of 300,000,000 characters. And files from elsewhere built to
// make one action run long or write much: a view or a trigger calling instr() on a
// 4,000,000-character text for a 2,000,000-character needle, a FIFO at the journal's name,
// another database's log beside a database in WAL mode, a DISTINCT over an endless view of
// wide rows, a trigger that writes a million copies of the saved text; and a machining.db that
// is a link whose target has a FIFO at its journal's name or another database's log beside
// it, a -shm that is a link, another database's hot journal, a schema read when the action's
// budget is nearly spent, and a settings.db whose index of the configurations is a DAG of
// depth 3 and 4 (the NC form counts the list beside 10,000 names). The built library is
// loaded and bound to the stand-in's template workbook as krv-workbench binds it; every box is
// answered with its first button (the save question of the load with No). The shapes of the
// job save run its statements on a connection of the provider (BEGIN IMMEDIATE, the UPDATE of
// the row, COMMIT), as the save does.
//
// Each shape is made, then run once, each in a child process of its own (fork, from a process
// that runs no other thread), so that the peak memory of the run is the maximum resident set
// of that child alone (getrusage of the waited child): peak_MB; disk_MB is the most that the
// files the run held open took on the disk (the database, its journal, SQLite's temporary
// files), sampled every 10 ms. The time is the run's wall time. A child (the making of a shape,
// or its run) not ended after KRV_BENCH_KILL_AFTER seconds (default 120) is killed, and the
// case's error says so, as it says which signal ended a child or what it threw. The first box
// the run showed (or the error a save met) is printed after the table, with the files of the
// shape's folder that the run changed. KRV_BENCH_LOAD=N keeps N other processes busy while a
// run goes on (a loaded machine).
//
// Run: build/x64/bin/bench_bounded_reads     (TMPDIR with about 2 GB free for the shapes)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/Constants.h"
#include "host/Range.h"
#include "provider/Provider.h"
#include "runtime/Value.h"
#include "tests/support/HotJournal.h"
#include "tests/support/IndexDag.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/MessageBoxes.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace {

namespace fs = std::filesystem;
using krv::Value;

/// The workbook of one run: the template in `dir`, the library bound, the two database files
/// of `dir` named on the menu sheet.
class Session {
 public:
  explicit Session(const fs::path& dir, const krv::provider::OpenOptions& database = {})
      : app_(krv::workbench::MakeTemplate(dir.string())) {
    boxes_->SetDefaultAnswer(krv::workbench::ScriptedMessageBoxes::kFirstButton);
    app_->SetMessageBoxResponder(boxes_);
    krv::workbench::HostOptions options;
    options.database = database;
    host_ = std::make_unique<krv::workbench::Host>(app_, std::move(options));
    if (host_->Bind() != 1) throw std::runtime_error("the library did not bind");
    const auto menu = app_->Book()->WorksheetByCodeName("wsMenu");
    menu->Unprotect();
    menu->Cells(24, 11)->SetValue(Value((dir / "settings.db").string()));
    menu->Cells(27, 11)->SetValue(Value((dir / "machining.db").string()));
  }
  ~Session() { host_->TearDown(); }

  void Call(const std::string& name) {
    std::vector<Value> none;
    Value result;
    if (host_->Call(name, none, &result) != krv::workbench::CallStatus::Ok)
      throw std::runtime_error("cannot call " + name);
  }
  krv::workbench::ScriptedMessageBoxes& Boxes() { return *boxes_; }
  krv::workbench::Application& App() { return *app_; }

 private:
  std::shared_ptr<krv::workbench::Application> app_;
  std::shared_ptr<krv::workbench::ScriptedMessageBoxes> boxes_ =
      std::make_shared<krv::workbench::ScriptedMessageBoxes>();
  std::unique_ptr<krv::workbench::Host> host_;
};

/// How a child process of InChild ended, and what it measured.
struct ChildReport {
  double seconds = -1;  // the wall time of the child's work (of the whole wait when it failed)
  double peak_mb = -1;
  double disk_mb = -1;
  std::string text;     // what the child's work returned
  std::string failure;  // why the child did not end normally; empty when it exited with 0
};

/// The bytes the regular files process `pid` holds open take on the disk.
int64_t OpenFilesOnDisk(pid_t pid) {
  int64_t bytes = 0;
  std::error_code ec;
  for (const auto& entry :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      bytes += static_cast<int64_t>(st.st_blocks) * 512;
  }
  return bytes;
}

int EnvNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? std::atoi(v) : fallback;
}

/// Runs `body` in a child process, `who` in the words of a failure ("the child that makes the
/// shape"): the wall time of `body`, the child's peak resident set, the peak disk of the files
/// it held open (sampled from here every 10 ms) and the text `body` returned. A child not ended
/// after KRV_BENCH_KILL_AFTER seconds (default 120) is killed; the report then says so, as it
/// says which signal ended a child or what `body` threw.
///
/// No process here runs a second thread, and none may start one before it forks: a child
/// holds only the thread that forked it, and a lock another thread held at the fork (in the
/// allocator of the C library or of a sanitizer) stays locked in the child for ever. A child
/// (and a child of a child, as the making of a shape starts) dies with its parent.
ChildReport InChild(const std::string& who, const std::function<std::string()>& body) {
  using Clock = std::chrono::steady_clock;
  const int kill_after = EnvNumber("KRV_BENCH_KILL_AFTER", 120);
  ChildReport r;
  int fds[2];
  if (::pipe(fds) != 0) {
    r.failure = who + " could not be started: no pipe";
    return r;
  }
  const pid_t parent = ::getpid();
  const auto started = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(3);
    std::string text;
    int code = 0;
    const auto start = Clock::now();
    try {
      text = body();
    } catch (const std::exception& e) {
      text = e.what();
      code = 1;
    }
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string out = std::to_string(s) + "\n" + text;
    for (size_t sent = 0; sent < out.size();) {
      const ssize_t n = ::write(fds[1], out.data() + sent, out.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n);
      else if (errno != EINTR) ::_exit(2);
    }
    ::_exit(code);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    r.failure = who + " could not be started: no fork";
    return r;
  }
  // The child's output is read as it comes (a pipe holds only so much), the files it holds
  // open are sampled, and it is waited for, killed once its time is up.
  std::string out;
  int64_t disk = 0;
  int status = -1;
  rusage usage{};
  bool open = true;
  bool killed = false;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, open ? 1 : 0, 10) > 0) {
      char buffer[4096];
      const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
      if (got > 0) out.append(buffer, static_cast<size_t>(got));
      else if (got == 0 || errno != EINTR) open = false;
    }
    disk = std::max(disk, OpenFilesOnDisk(pid));
    const pid_t ended = ::wait4(pid, &status, WNOHANG, &usage);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) {
      r.failure = who + " could not be waited for";
      ::close(fds[0]);
      return r;
    }
    if (!killed && Clock::now() - started > std::chrono::seconds(kill_after)) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
  }
  // What the child wrote before it ended is in the pipe; the write end may still be open in a
  // child of the child, which dies with it.
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  for (char buffer[4096];;) {
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    out.append(buffer, static_cast<size_t>(got));
  }
  ::close(fds[0]);
  r.peak_mb = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
  r.disk_mb = static_cast<double>(disk) / 1e6;
  const size_t eol = out.find('\n');
  if (eol != std::string::npos) {
    r.seconds = std::stod(out.substr(0, eol));
    r.text = out.substr(eol + 1);
  } else {
    r.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  }
  if (killed) {
    r.failure = who + " did not end within " + std::to_string(kill_after) + " s and was killed";
  } else if (WIFSIGNALED(status)) {
    r.failure = who + " was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                ::strsignal(WTERMSIG(status)) + ")";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.failure = who + " failed" + (r.text.empty() ? " with exit code " +
                                                        std::to_string(WEXITSTATUS(status))
                                                  : ": " + r.text);
  }
  return r;
}

/// Runs `sql` on `file` through SQLite itself, as another program writes: the shapes are far
/// beyond what the program's own connection lets a statement build. The process has started
/// no host, so SQLite's heap has no cap here.
void RunSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    const std::string error = db != nullptr ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    throw std::runtime_error(error);
  }
  sqlite3_close(db);
}

/// Both database files empty, ALL_DATA_KRV_E created by the program itself, in a process of
/// its own: a host caps SQLite's heap for its whole process, and the shapes are written after.
void MakeFiles(const fs::path& dir) {
  krv::provider::CreateEmptyDatabase(dir / "settings.db");
  krv::provider::CreateEmptyDatabase(dir / "machining.db");
  const ChildReport made = InChild("the child that creates the table", [&] {
    Session s(dir);
    s.Call("DbSetup_CreateAllDataTable");
    return std::string();
  });
  if (!made.failure.empty()) throw std::runtime_error(made.failure);
}

// A recursive sequence 1..n as a common table expression.
std::string Sequence(int64_t n) {
  return "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < " +
         std::to_string(n) + ") ";
}

/// `n` stored jobs: 50 customers, update times in a shuffled order, the lists of a saved job.
void MakeJobs(const fs::path& dir, int64_t n) {
  MakeFiles(dir);
  RunSql(dir / "machining.db", Sequence(n) +
             "INSERT INTO ALL_DATA_KRV_E(ID, createdDate, updateTime, productionNum, customerName, "
             "partName, partNum, comment, Z, Mn, Pa, Beta, Machine, HobGeneration) "
             "SELECT i, datetime(2460000.5 + i / 1000.0), datetime(2460000.5 + (i * 7919 % " +
             std::to_string(n) +
             ") / 1000.0), 'P-' || i, '顧客' || (i % 50), 'ギヤ', 'G-7', '', 30, 2, 20, 15, "
             "'設定', '0,1,20,0,0,1,2,1.25,0.38,0,0,0,0,0,0,0,0,0,0,0,0' FROM seq;");
}

/// ENDMIL as a view of `n` generated end mills: every model distinct, a third of each kind,
/// 40 makers, 20 nose radii and 10 top lands.
void MakeEndmillView(const fs::path& dir, int64_t n) {
  MakeFiles(dir);
  RunSql(dir / "settings.db", "CREATE VIEW ENDMIL AS " + Sequence(n) +
             "SELECT 'EM-' || i AS model, CASE i % 3 WHEN 0 THEN 'スクエア' WHEN 1 THEN 'ラジアス' "
             "ELSE 'ボール' END AS type, 'メーカー' || (i % 40) AS maker, (i % 20) * 0.1 AS noseR, "
             "(i % 10) * 0.05 AS topland, 20 AS taperAng, 10 AS cutLength, 0 AS shoulderAng, "
             "6 AS shankDia, 1200 AS rotation, 300 AS feed FROM seq;");
}

/// One job whose HobGeneration is `n` characters "0", without a comma.
void MakeLongHobText(const fs::path& dir, int64_t n) {
  MakeFiles(dir);
  RunSql(dir / "machining.db",
         "INSERT INTO ALL_DATA_KRV_E(ID, createdDate, updateTime, productionNum, Z, Mn, Pa, Beta, "
         "HobGeneration) VALUES(1, '2024-03-01 10:00:00', '2024-03-01 10:00:00', 'P-1', 30, 2, "
         "20, 15, substr(hex(zeroblob(" + std::to_string((n + 1) / 2) + ")), 1, " +
         std::to_string(n) + "));");
}

// A 4,000,000-character text and a 2,000,000-character needle it does not hold: one call of
// instr() on them compares about 4 * 10^12 bytes.
constexpr const char* kLongInstr =
    "instr(printf('%.*c', 4000000, 'a'), printf('%.*c', 2000000, 'a') || 'b')";

/// ENDMIL as a view of one end mill whose nose radius is such a call.
void MakeInstrView(const fs::path& dir) {
  MakeFiles(dir);
  RunSql(dir / "settings.db",
         std::string("CREATE VIEW ENDMIL AS SELECT 'EM-1' AS model, 'スクエア' AS type, "
                     "'メーカー' AS maker, ") +
             kLongInstr +
             " AS noseR, 0.1 AS topland, 20 AS taperAng, 10 AS cutLength, 0 AS shoulderAng, "
             "6 AS shankDia, 1200 AS rotation, 300 AS feed;");
}

/// One stored job and an audit trigger of its updates that makes such a call.
void MakeInstrTrigger(const fs::path& dir) {
  MakeJobs(dir, 1);
  RunSql(dir / "machining.db",
         std::string("CREATE TABLE audit(x); CREATE TRIGGER audit_update AFTER UPDATE ON "
                     "ALL_DATA_KRV_E BEGIN INSERT INTO audit VALUES(") +
             kLongInstr + "); END;");
}

/// 1,000 stored jobs and a FIFO at the journal's name.
void MakeFifoJournal(const fs::path& dir) {
  MakeJobs(dir, 1000);
  if (::mkfifo((dir / "machining.db-journal").c_str(), 0600) != 0)
    throw std::runtime_error("mkfifo failed");
}

/// 1,000 stored jobs in a database in WAL mode, and beside it the log of another database in
/// WAL mode that holds its own table.
void MakeStrayWal(const fs::path& dir) {
  MakeJobs(dir, 1000);
  RunSql(dir / "machining.db", "PRAGMA journal_mode = WAL;");
  const fs::path other = dir / "other.db";
  sqlite3* db = nullptr;
  sqlite3_open(other.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode = WAL; CREATE TABLE elsewhere(a); "
               "INSERT INTO elsewhere VALUES(1);",
               nullptr, nullptr, nullptr);
  fs::copy_file(other.string() + "-wal", dir / "machining.db-wal");
  sqlite3_close(db);
  fs::remove(other);
}

/// ENDMIL as an endless view of distinct wide rows of ball end mills, which the model list
/// leaves out: the form's first pass over all rows is the DISTINCT of its maker list.
void MakeWideEndlessView(const fs::path& dir) {
  MakeFiles(dir);
  const std::string wide(400, 'w');
  RunSql(dir / "settings.db", "CREATE VIEW ENDMIL AS " + Sequence(int64_t{1} << 40) +
             "SELECT 'EM-' || i AS model, 'ボール' AS type, 'メーカー' || i || '" + wide +
             "' AS maker, i * 0.001 AS noseR, i * 0.001 AS topland, 20 AS taperAng, "
             "10 AS cutLength, 0 AS shoulderAng, 6 AS shankDia, 1200 AS rotation, 300 AS feed "
             "FROM seq;");
}

/// 1,000 stored jobs in real/m.db, machining.db a relative link to it.
void MakeLinkedJobs(const fs::path& dir) {
  MakeJobs(dir, 1000);
  fs::create_directory(dir / "real");
  fs::rename(dir / "machining.db", dir / "real" / "m.db");
  fs::create_symlink("real/m.db", dir / "machining.db");
}

/// The log of another database in WAL mode, holding its own table, copied to `to`.
void CopyAnotherDatabasesLog(const fs::path& dir, const fs::path& to) {
  const fs::path other = dir / "other.db";
  sqlite3* db = nullptr;
  sqlite3_open(other.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode = WAL; CREATE TABLE elsewhere(a); "
               "INSERT INTO elsewhere VALUES(1);",
               nullptr, nullptr, nullptr);
  fs::copy_file(other.string() + "-wal", to);
  sqlite3_close(db);
  fs::remove(other);
}

/// A linked machining.db whose target has a FIFO at its journal's name.
void MakeLinkedFifoJournal(const fs::path& dir) {
  MakeLinkedJobs(dir);
  if (::mkfifo((dir / "real" / "m.db-journal").c_str(), 0600) != 0)
    throw std::runtime_error("mkfifo failed");
}

/// A linked machining.db whose target is in WAL mode, another database's log beside it.
void MakeLinkedStrayWal(const fs::path& dir) {
  MakeLinkedJobs(dir);
  RunSql(dir / "real" / "m.db", "PRAGMA journal_mode = WAL;");
  CopyAnotherDatabasesLog(dir, dir / "real" / "m.db-wal");
}

/// 1,000 stored jobs in WAL mode, the -shm a link to a file elsewhere.
void MakeLinkedShm(const fs::path& dir) {
  MakeJobs(dir, 1000);
  RunSql(dir / "machining.db", "PRAGMA journal_mode = WAL;");
  std::ofstream(dir / "elsewhere", std::ios::binary) << "kept";
  fs::create_symlink("elsewhere", dir / "machining.db-shm");
}

/// 1,000 stored jobs and beside them the hot journal of another database whose pages are
/// 64 KiB: a write of that database broken off after part of it reached its file.
void MakeForeignHotJournal(const fs::path& dir) {
  MakeJobs(dir, 1000);
  const fs::path other = dir / "other.db";
  sqlite3* db = nullptr;
  sqlite3_open(other.c_str(), &db);
  // A cache of two pages makes SQLite write the change into the file before the commit: the
  // journal is hot while the transaction is open.
  sqlite3_exec(db,
               "PRAGMA page_size = 65536; CREATE TABLE q(a); "
               "INSERT INTO q VALUES(randomblob(200000)); PRAGMA cache_size = 2; BEGIN; "
               "UPDATE q SET a = randomblob(300000);",
               nullptr, nullptr, nullptr);
  fs::copy_file(other.string() + "-journal", dir / "machining.db-journal");
  sqlite3_close(db);
  fs::remove(other);
}

/// ALL_DATA_KRV_E beside 20,000 other tables: the schema the open reads.
void MakeCrowdedSchema(const fs::path& dir) {
  MakeJobs(dir, 1000);
  RunSql(dir / "machining.db",
         "PRAGMA writable_schema = ON; " + Sequence(20000) +
             "INSERT INTO sqlite_master(type, name, tbl_name, rootpage, sql) SELECT 'view', "
             "'v' || i, 'v' || i, 0, 'CREATE VIEW v' || i || ' AS SELECT 1 AS a' FROM seq; "
             "PRAGMA schema_version = 100;");
}

/// The program's post-processor table with its two master rows and 9,998 more names (the
/// NC form's list full, so that its open counts the table), and an index of the table whose
/// pages form a DAG `depth` levels deep.
void MakePostIndexDag(const fs::path& dir, int depth) {
  MakeFiles(dir);
  const ChildReport made = InChild("the child that sets up the table", [&] {
    Session s(dir);
    for (const char* setup :
         {"DbSetup_CreatePostTable", "DbSetup_AddFanucMasterPost", "DbSetup_AddMeldasMasterPost"})
      s.Call(setup);
    return std::string();
  });
  if (!made.failure.empty()) throw std::runtime_error(made.failure);
  RunSql(dir / "settings.db", Sequence(9998) +
                                  "INSERT INTO POST_PROGRAM_KRV_E(POST_NAME) SELECT '設備-' || i "
                                  "FROM seq;");
  krv::test::MakeIndexDag(dir / "settings.db", "POST_PROGRAM_KRV_E", "PHeadPercent", depth);
}

/// 1,000 stored jobs and beside them a hot journal of the file's own page size and page count,
/// without page records, that names other/keep.txt as its super-journal.
void MakeSuperJournal(const fs::path& dir) {
  MakeJobs(dir, 1000);
  fs::create_directory(dir / "other");
  std::ofstream(dir / "other" / "keep.txt", std::ios::binary) << "notes kept elsewhere\n";
  krv::test::WriteJournal(
      dir / "machining.db-journal",
      {.pages_before = static_cast<uint32_t>(fs::file_size(dir / "machining.db") / 4096),
       .super_journal = (dir / "other" / "keep.txt").string()});
}

/// 1,000 stored jobs and beside them a hot journal of the file's own page size whose pages
/// before are 2^30: a rollback makes the file 4 TB long.
void MakeGrowingJournal(const fs::path& dir) {
  MakeJobs(dir, 1000);
  krv::test::WriteJournal(dir / "machining.db-journal", {.pages_before = uint32_t{1} << 30});
}

/// An empty machining.db beside the hot journal of a database that had 2 pages of 64 KiB.
void MakeJournalBesideAnEmptyFile(const fs::path& dir) {
  MakeFiles(dir);
  fs::resize_file(dir / "machining.db", 0);
  krv::test::WriteJournal(dir / "machining.db-journal",
                          {.pages_before = 2, .page_size = 65536, .pages = {{1, 'a'}, {2, 'b'}}});
}

/// ENDMIL with one end mill in settings.db, and beside it a hot journal of the file's own page
/// size and page count that names a 9 MB workbook in books/ as its super-journal.
void MakeSettingsSuperJournal(const fs::path& dir) {
  MakeFiles(dir);
  RunSql(dir / "settings.db",
         "CREATE TABLE ENDMIL(model TEXT, type TEXT, maker TEXT, noseR DOUBLE, topland DOUBLE, "
         "taperAng DOUBLE, cutLength DOUBLE, shoulderAng DOUBLE, shankDia DOUBLE, "
         "rotation DOUBLE, feed DOUBLE); INSERT INTO ENDMIL VALUES('EM-1', 'スクエア', "
         "'メーカー', 0.1, 0.1, 20, 10, 0, 6, 1200, 300);");
  fs::create_directory(dir / "books");
  const fs::path book = dir / "books" / "歯車加工.xlsm";
  std::ofstream(book, std::ios::binary) << std::string(9 << 20, 'w');
  krv::test::WriteJournal(
      dir / "settings.db-journal",
      {.pages_before = static_cast<uint32_t>(fs::file_size(dir / "settings.db") / 4096),
       .super_journal = book.string()});
}

/// One stored job and a trigger of its updates that writes a million copies of the text saved.
void MakeGrowthTrigger(const fs::path& dir) {
  MakeJobs(dir, 1);
  RunSql(dir / "machining.db",
         "CREATE TABLE copies(x); CREATE TRIGGER copy_update AFTER UPDATE ON ALL_DATA_KRV_E "
         "BEGIN INSERT INTO copies " +
             Sequence(1000000) + "SELECT new.HobGeneration || i FROM seq; END;");
}

/// The job save's statements on the stored job 1: its HobGeneration set to a text as long as
/// a cell holds. The error met, or "saved".
std::string SaveJobOne(const fs::path& dir) {
  const auto c = krv::provider::NewConnection();
  try {
    c->Open("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + (dir / "machining.db").string());
    c->BeginTrans();
    int32_t rows = 0;
    c->Execute({"UPDATE ALL_DATA_KRV_E SET HobGeneration = ?, Z = ? WHERE ID = ?",
                {Value(std::string(32767, '0')), Value(31.0), Value(1)}},
               &rows);
    c->CommitTrans();
    return "saved, " + std::to_string(rows) + " row";
  } catch (const krv::RuntimeError& e) {
    if (c->IsOpen() && c->InTransaction()) c->RollbackTrans();
    return e.description();
  }
}

/// A file as the run found it: its size, and its bytes (of a file beyond 4 GB, which a rollback
/// may make of terabytes, sparse on the disk, its time of change instead).
struct FileState {
  int64_t size = 0;
  std::string bytes;
  friend bool operator==(const FileState&, const FileState&) = default;
};

/// Every regular file of `dir` and its folders (no link followed), by its name in `dir`.
std::map<std::string, FileState> Contents(const fs::path& dir) {
  std::map<std::string, FileState> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    struct stat64 st {};  // a 32-bit program's stat() fails beyond 2 GB
    if (::stat64(entry.path().c_str(), &st) != 0) continue;
    FileState& file = out[fs::relative(entry.path(), dir).string()];
    file.size = st.st_size;
    if (st.st_size > (int64_t{4} << 30)) {
      file.bytes = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

/// The files of `dir` that differ between `before` and `after`, with their sizes ("-" when
/// none).
std::string Changed(const std::map<std::string, FileState>& before,
                    const std::map<std::string, FileState>& after) {
  std::string out;
  for (const auto& [name, file] : after) {
    const auto it = before.find(name);
    if (it == before.end())
      out += " " + name + " (new, " + std::to_string(file.size) + " bytes)";
    else if (it->second != file)
      out += " " + name + " (" + std::to_string(it->second.size) + " -> " +
             std::to_string(file.size) + " bytes)";
  }
  for (const auto& [name, file] : before)
    if (!after.contains(name))
      out += " " + name + " (gone, was " + std::to_string(file.size) + " bytes)";
  return out.empty() ? " -" : out;
}

/// KRV_BENCH_LOAD busy processes, ended with the object.
class Load {
 public:
  Load() {
    for (int i = EnvNumber("KRV_BENCH_LOAD", 0); i > 0; --i) {
      const pid_t pid = ::fork();
      if (pid == 0)
        for (uint64_t n = 0;; ++n) benchmark::DoNotOptimize(n);
      pids_.push_back(pid);
    }
  }
  ~Load() {
    for (const pid_t pid : pids_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::vector<pid_t> pids_;
};

std::string FirstBox(Session& s) {
  const auto& boxes = s.Boxes().Boxes();
  std::string out = boxes.empty() ? "(no box)" : boxes.front().prompt;
  for (size_t i = 1; i < boxes.size(); ++i) out += " | " + boxes[i].prompt;
  return out;
}

std::map<std::string, std::string> first_boxes;

void RunShape(benchmark::State& state, const std::string& name,
              const std::function<void(const fs::path&)>& make,
              const std::function<void(Session&)>& run,
              const krv::provider::OpenOptions& database = {}) {
  const fs::path dir = fs::temp_directory_path() /
                       ("krv-bench-bounded-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const ChildReport made = InChild("the child that makes the shape", [&] {
    make(dir);
    return std::string();
  });
  ChildReport r;
  std::string shown = made.failure;
  std::string changed;
  for (auto _ : state) {
    if (!made.failure.empty()) {
      state.SkipWithError(made.failure.c_str());
      break;
    }
    const auto before = Contents(dir);
    const Load load;
    // The run alone: the workbook and the binding are made before the clock starts.
    r = InChild("the child that runs the shape", [&] {
      Session s(dir, database);
      const auto start = std::chrono::steady_clock::now();
      run(s);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return std::to_string(seconds) + "\t" + FirstBox(s);
    });
    changed = Changed(before, Contents(dir));
    // A run that threw or was killed is an error of the benchmark, not an outcome of the shape.
    const size_t tab = r.failure.empty() ? r.text.find('\t') : std::string::npos;
    state.SetIterationTime(tab == std::string::npos ? r.seconds : std::stod(r.text));
    shown = tab == std::string::npos ? r.failure : r.text.substr(tab + 1);
    if (!r.failure.empty()) state.SkipWithError(r.failure.c_str());
  }
  state.counters["peak_MB"] = r.peak_mb;
  state.counters["disk_MB"] = r.disk_mb;
  first_boxes[name] = shown + "\n    files changed:" + changed;
  fs::remove_all(dir);
}

// The job list's refresh from the menu over a machining-data database made by `make`.
void RefreshShape(benchmark::State& state, const std::string& name,
                  const std::function<void(const fs::path&)>& make,
                  const krv::provider::OpenOptions& database = {}) {
  RunShape(state, name, make, [](Session& s) { s.Call("wsMenu_RefreshJobList"); }, database);
}

void BM_JobListRefresh(benchmark::State& state) {
  const int64_t n = state.range(0);
  RefreshShape(state, "jobs-" + std::to_string(n), [n](const fs::path& d) { MakeJobs(d, n); });
}

void BM_EndmillFormOpen(benchmark::State& state) {
  const int64_t n = state.range(0);
  RunShape(state, "endmill-" + std::to_string(n),
           [n](const fs::path& d) { MakeEndmillView(d, n); },
           [](Session& s) { s.Call("EndmillTable_InitEndmillForm"); });
}

void BM_JobLoadLongHobText(benchmark::State& state) {
  const int64_t n = state.range(0);
  RunShape(state, "hob-" + std::to_string(n), [n](const fs::path& d) { MakeLongHobText(d, n); },
           [](Session& s) {
             s.Call("JobList_FillJobList");
             const auto list = s.App().Book()->WorksheetByCodeName("wsJobList");
             list->Activate();
             list->Range("B14")->Select();
             s.Boxes().ClearBoxes();
             s.Boxes().Queue(krv::host::vbNo);  // the open job is not saved first
             s.Call("wsJobList_LoadSelectedJob");
           });
}

void BM_EndmillFormInstrView(benchmark::State& state) {
  RunShape(state, "endmill-instr-view", MakeInstrView,
           [](Session& s) { s.Call("EndmillTable_InitEndmillForm"); });
}

void BM_EndmillFormWideEndlessView(benchmark::State& state) {
  RunShape(state, "endmill-wide-endless-view", MakeWideEndlessView,
           [](Session& s) { s.Call("EndmillTable_InitEndmillForm"); });
}

void BM_JobListFifoJournal(benchmark::State& state) {
  RefreshShape(state, "joblist-fifo-journal", MakeFifoJournal);
}

void BM_JobListStrayWal(benchmark::State& state) {
  RefreshShape(state, "joblist-stray-wal", MakeStrayWal);
}

// The save's statements, as the error of the save: the box the save shows holds it.
void SaveShape(benchmark::State& state, const std::string& name,
               const std::function<void(const fs::path&)>& make) {
  const fs::path dir = fs::temp_directory_path() /
                       ("krv-bench-bounded-" + std::to_string(::getpid()) + "-" + name);
  RunShape(state, name, make, [dir](Session& s) {
    s.App().MsgBox(SaveJobOne(dir), 0, "");
  });
}

void BM_JobSaveInstrTrigger(benchmark::State& state) {
  SaveShape(state, "save-instr-trigger", MakeInstrTrigger);
}

void BM_JobSaveGrowthTrigger(benchmark::State& state) {
  SaveShape(state, "save-growth-trigger", MakeGrowthTrigger);
}

void BM_JobListLinkedFifoJournal(benchmark::State& state) {
  RefreshShape(state, "joblist-linked-fifo-journal", MakeLinkedFifoJournal);
}

void BM_JobListLinkedStrayWal(benchmark::State& state) {
  RefreshShape(state, "joblist-linked-stray-wal", MakeLinkedStrayWal);
}

void BM_JobListLinkedShm(benchmark::State& state) {
  RefreshShape(state, "joblist-linked-shm", MakeLinkedShm);
}

void BM_JobListForeignHotJournal(benchmark::State& state) {
  RefreshShape(state, "joblist-foreign-hot-journal", MakeForeignHotJournal);
}

// The schema of 20,000 views read where the job list's check opens the file, with 20 ms of
// the action's budget (as an action that spent the rest of it before meets it).
void BM_JobListCrowdedSchemaShortBudget(benchmark::State& state) {
  krv::provider::OpenOptions short_budget;
  short_budget.action_work_limit = std::chrono::milliseconds(20);
  RefreshShape(state, "joblist-crowded-schema-20ms", MakeCrowdedSchema, short_budget);
}

void BM_JobListSuperJournal(benchmark::State& state) {
  RefreshShape(state, "joblist-super-journal", MakeSuperJournal);
}

void BM_JobListGrowingJournal(benchmark::State& state) {
  RefreshShape(state, "joblist-growing-journal", MakeGrowingJournal);
}

void BM_JobListEmptyFileJournal(benchmark::State& state) {
  RefreshShape(state, "joblist-journal-beside-empty", MakeJournalBesideAnEmptyFile);
}

void BM_EndmillFormSuperJournal(benchmark::State& state) {
  RunShape(state, "endmill-super-journal", MakeSettingsSuperJournal,
           [](Session& s) { s.Call("EndmillTable_InitEndmillForm"); });
}

void BM_NcFormIndexDag(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  RunShape(state, "ncform-index-dag-" + std::to_string(depth),
           [depth](const fs::path& d) { MakePostIndexDag(d, depth); },
           [](Session& s) { s.Call("NcOutputSettings_ShowNcOutputForm"); });
}

BENCHMARK(BM_JobListRefresh)->Arg(2000000)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EndmillFormOpen)->Arg(5000000)->Arg(25000000)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobLoadLongHobText)->Arg(300000000)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EndmillFormInstrView)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EndmillFormWideEndlessView)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobListFifoJournal)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobListStrayWal)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobSaveInstrTrigger)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobSaveGrowthTrigger)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobListLinkedFifoJournal)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobListLinkedStrayWal)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobListLinkedShm)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobListForeignHotJournal)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobListCrowdedSchemaShortBudget)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobListSuperJournal)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobListGrowingJournal)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobListEmptyFileJournal)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EndmillFormSuperJournal)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_NcFormIndexDag)->Arg(3)->Arg(4)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [name, box] : first_boxes) std::printf("%s: %s\n", name.c_str(), box.c_str());
  return 0;
}
