// The provider's file layer works for a connection in the folder in which the provider's walk
// found the database: a folder of the path swapped for another user's link after the walk leads
// none of SQLite's calls into the folder behind the link. Every file SQLite opens through the
// layer is the layer's file (a temporary file too), and a name of the database's that holds no
// regular file is refused without waiting on it (the -shm too). The refusal of a call is the
// calling connection's, and what the check by name refuses beside an empty database the layer
// keeps there too. What is put at a name after the check is named in the refusal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/Database.h"
#include "provider/FileLayer.h"
#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "runtime/LinkRule.h"
#include "tests/provider/ForeignConnection.h"
#include "tests/provider/LayerFileRoom.h"
#include "tests/provider/TempDatabase.h"
#include "tests/support/HotJournal.h"
#include "tests/support/OtherUser.h"
#include "tests/support/SharedFolder.h"

namespace {

namespace fs = std::filesystem;
using krv::Value;
using krv::test::LayerFileRoom;
using krv::workbench::test::InChild;
using krv::workbench::test::InChildAs;
namespace provider = krv::provider;

// The user a child runs as where the test needs one without root's privilege to open any file:
// nobody when the tests run as root, else the user who runs them.
uid_t UnprivilegedUser() { return ::geteuid() == 0 ? krv::workbench::test::kNobody : ::geteuid(); }

// Gives `path` (not followed when a link) to `user`, when the tests run as root.
void GiveTo(const fs::path& path, uid_t user) {
  if (::geteuid() != 0) return;
  ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The descriptors this process holds on the folder `folder`.
std::size_t DescriptorsOf(const fs::path& folder) {
  const fs::path target = fs::canonical(folder);
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec) == target) ++n;
  }
  return n;
}

// The descriptors this process holds open.
std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Z of job 1 in the file at `path`, read by plain SQLite; -1 when it cannot be read.
double StoredZ(const fs::path& path) {
  sqlite3* db = nullptr;
  double z = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT Z FROM ALL_DATA_KRV_E WHERE ID = 1", -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      z = sqlite3_column_double(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return z;
}

// What happens to a folder and to what is in it while it is watched: each event, as
// "<name> <what>" ("." for the folder itself).
class FolderWatch {
 public:
  explicit FolderWatch(const fs::path& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_) watch_ = ::inotify_add_watch(fd_.get(), folder.c_str(), kEvents);
  }
  bool watching() const { return watch_ >= 0; }
  std::vector<std::string> Events() const {
    std::vector<std::string> seen;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(fd_.get(), buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        std::string what = e->len > 0 ? std::string(e->name) : std::string(".");
        for (const auto& [bit, name] : kNames)
          if ((e->mask & bit) != 0) what += std::string(" ") + name;
        seen.push_back(std::move(what));
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return seen;
  }

 private:
  static constexpr uint32_t kEvents =
      IN_OPEN | IN_ACCESS | IN_MODIFY | IN_CREATE | IN_DELETE | IN_ATTRIB;
  static constexpr std::pair<uint32_t, const char*> kNames[] = {
      {IN_OPEN, "opened"},   {IN_ACCESS, "read"},    {IN_MODIFY, "written"},
      {IN_CREATE, "created"}, {IN_DELETE, "deleted"}, {IN_ATTRIB, "attributes changed"}};
  krv::FileDescriptor fd_;
  int watch_ = -1;
};

class HeldFolder : public krv::test::TempDatabase {
 protected:
  void SetUp() override {
    TempDatabase::SetUp();
    StoreOneJob();
  }
  std::string Place() const { return "database " + path_.string(); }
  std::string Beside(const char* suffix) const {
    return Place() + ": the file beside it " + path_.string() + suffix;
  }
  // The refusal of an open and a read of the fixture's database, `put` called between the
  // provider's checks and SQLite's open.
  std::string RefusalAfterChecks(const std::function<void()>& put,
                                 provider::OpenOptions options = {}) const {
    options.after_checks = put;
    return Refusal([&] { Connect(options)->Execute("SELECT count(*) FROM ALL_DATA_KRV_E"); });
  }
  // The fixture's database as the provider's open holds it for the layer, on `guard`.
  void HoldTheDatabase(provider::FileGuard& guard) const {
    struct stat64 st {};
    ASSERT_EQ(::stat64(path_.c_str(), &st), 0);
    guard.device = st.st_dev;
    guard.inode = st.st_ino;
    guard.folder = krv::FileDescriptor(::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(guard.folder) << dir_;
    guard.path = fs::canonical(path_).string();
    guard.names = {Place(), path_.string()};
  }
  // The table of jobs in the database at `file` with one job, ID 1 and `z`.
  static void StoreJob(const fs::path& file, double z) {
    const auto c = provider::NewConnection();
    c->Open(krv::database::ConnectionText(file.string()));
    c->Execute(krv::test::kCreateAllDataKrvE);
    c->Execute({"INSERT INTO ALL_DATA_KRV_E(Z) VALUES(?)", {Value(z)}});
  }
};

// A shared folder `sticky` (mode 1777, root's, as /tmp) holds nobody's folder `dir` with the
// database the program opens (job 1, Z 20) and nobody's link `swap` to root's private folder
// `private` (0700), which holds root's own machining.db (job 1, Z 99). nobody exchanges `dir`
// and `swap` (one rename that swaps the two names): by name, the database's path then leads
// through nobody's link into root's folder. Made after the provider's checks, and made after
// the open before a write: either way the connection reads the job of the file it checked, its
// update lands in that file (now under the name `swap`), and nothing in root's folder is opened,
// read, written, created, deleted or changed: its file keeps its bytes, no journal is made there.
TEST_F(HeldFolder, AFolderSwappedForAnotherUsersLinkLeadsNoCallIntoTheFolderBehindIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links owned by another user";
  using krv::test::kLinkOwner;
  struct Case {
    const char* why;
    bool after_checks;  // swapped between the checks and SQLite's open, else after the open
  };
  for (const Case k : {Case{"swapped after the checks", true},
                       Case{"swapped after the open, before a write", false}}) {
    SCOPED_TRACE(k.why);
    const fs::path top = dir_ / (k.after_checks ? "after-checks" : "after-open");
    const fs::path sticky = top / "sticky", priv = top / "private", dir = sticky / "dir",
                   swap = sticky / "swap";
    krv::test::MakeFolder(sticky, 01777);
    krv::test::MakeFolder(priv, 0700);
    krv::test::MakeFolder(dir, 0755, kLinkOwner);
    const fs::path db = dir / "machining.db", roots = priv / "machining.db";
    provider::CreateEmptyDatabase(db);
    StoreJob(db, 20);
    GiveTo(db, kLinkOwner);
    provider::CreateEmptyDatabase(roots);
    StoreJob(roots, 99);
    krv::test::MakeLink(priv, swap, kLinkOwner);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string roots_bytes = Bytes(roots);
    const auto exchange = [&] {
      ASSERT_EQ(::renameat2(AT_FDCWD, dir.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE), 0)
          << std::strerror(errno);
    };

    const FolderWatch watch(priv);
    ASSERT_TRUE(watch.watching());
    provider::OpenOptions options;
    if (k.after_checks) options.after_checks = exchange;
    std::string outcome;
    try {
      const auto c = provider::NewConnection(options);
      c->Open(krv::database::ConnectionText(db.string()));
      const std::string z = krv::ToText(Scalar(*c, "SELECT Z FROM ALL_DATA_KRV_E WHERE ID = 1"));
      if (!k.after_checks) exchange();
      int32_t rows = 0;
      c->Execute({"UPDATE ALL_DATA_KRV_E SET Z = ? WHERE ID = 1", {Value(21.0)}}, &rows);
      c->Close();
      outcome = "Z " + z + ", " + std::to_string(rows) + " row updated";
    } catch (const krv::RuntimeError& e) {
      outcome = e.description();
    }
    EXPECT_EQ(outcome, "Z 20, 1 row updated");
    // Read before anything here looks at root's folder.
    EXPECT_EQ(watch.Events(), std::vector<std::string>{});
    EXPECT_TRUE(Bytes(roots) == roots_bytes);
    EXPECT_EQ(Names(priv), std::set<std::string>{"machining.db"});
    ASSERT_TRUE(fs::is_symlink(dir));  // the exchange was made
    EXPECT_EQ(StoredZ(swap / "machining.db"), 21.0);
    EXPECT_EQ(Names(swap), std::set<std::string>{"machining.db"});
  }
}

// A FIFO renamed in as the -shm of a database in WAL mode after the check, by a user who may not
// write it (its own FIFO of mode 0444): SQLite's read-write open of it fails, and its read-only
// open would wait for a writer for ever. The open ends with a refusal that says what stands
// there (a hang ends the child by its alarm, and the test with "(no end)"); the FIFO and the
// database are kept.
TEST_F(HeldFolder, AFifoPutInAsTheSharedIndexIsRefusedWithoutWaiting) {
  const uid_t user = UnprivilegedUser();
  fs::permissions(dir_, fs::perms(0755));
  const fs::path folder = dir_ / "users";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms(0755));
  GiveTo(folder, user);
  const fs::path db = folder / "wal.db";
  provider::CreateEmptyDatabase(db);
  krv::test::RunForeign(db, std::string(krv::test::kCreateAllDataKrvE) +
                                "INSERT INTO ALL_DATA_KRV_E(Z) VALUES(20); "
                                "PRAGMA journal_mode = WAL;");
  const std::string shm = db.string() + "-shm";
  ASSERT_FALSE(fs::exists(shm));
  GiveTo(db, user);
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(fifo.c_str(), 0444), 0);  // whatever the umask
  GiveTo(fifo, user);
  const std::string before = Bytes(db);
  const std::string shown = InChildAs(user, [&]() -> std::string {
    ::alarm(30);
    provider::OpenOptions options;
    options.after_checks = [&] { ::rename(fifo.c_str(), shm.c_str()); };
    try {
      const auto c = provider::NewConnection(options);
      c->Open(krv::database::ConnectionText(db.string()));
      c->Execute("SELECT count(*) FROM ALL_DATA_KRV_E");
    } catch (const krv::RuntimeError& e) {
      return e.description();
    }
    return "(none)";
  });
  EXPECT_EQ(shown.empty() ? "(no end)" : shown,
            "database " + db.string() + ": the file beside it " + shm +
                " is a FIFO, not a file: SQLite keeps the database's shared index under that "
                "name; remove or rename it");
  EXPECT_TRUE(fs::is_fifo(shm));
  EXPECT_TRUE(Bytes(db) == before);
}

// Temporary storage in a file (PRAGMA temp_store = FILE, which the provider takes): a DISTINCT
// over 300,000 distinct texts of about 30 bytes (9 MB, more than SQLite's cache of 2 MB for the
// temporary database holds) spills to a temporary file that SQLite opens through the layer,
// without a name.
// The count is right; run in a child, so that a crash ends the child, not the tests. The budget
// is counted in steps of SQLite's virtual machine, far beyond what the statement takes.
TEST_F(HeldFolder, ASortThatSpillsToATemporaryFileRunsThroughTheLayer) {
  const std::string counted = InChild([&]() -> std::string {
    ::alarm(120);
    const auto c = Connect({.action_work_steps = int64_t{1} << 40});
    c->Execute("PRAGMA temp_store = FILE");
    return krv::ToText(Scalar(*c,
                              "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r "
                              "WHERE n < 300000) SELECT count(*) FROM (SELECT DISTINCT n || "
                              "' distinct rows, each one' FROM r)"));
  });
  EXPECT_EQ(counted, "300000");
}

// The layer driven directly: a temporary file (no name, deleted on close) gets the layer's
// methods, holds what is written into it, and its close leaves no descriptor open.
TEST_F(HeldFolder, ATemporaryFileIsTheLayersAndItsCloseLeavesNoDescriptorOpen) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(provider::FileLayer());
  ASSERT_NE(vfs, nullptr);
  provider::FileGuard guard;
  HoldTheDatabase(guard);
  const provider::GuardedCalls calls(&guard);
  const std::size_t before = OpenDescriptors();
  {
    LayerFileRoom room(vfs);
    ASSERT_EQ(room.OpenTemporary(SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_DELETEONCLOSE |
                                 SQLITE_OPEN_CREATE | SQLITE_OPEN_READWRITE),
              SQLITE_OK);
    sqlite3_file* file = room.file();
    ASSERT_NE(file->pMethods, nullptr);
    const std::string page(4096, 't');
    EXPECT_EQ(file->pMethods->xWrite(file, page.data(), 4096, 8192), SQLITE_OK);
    std::string back(4096, '\0');
    EXPECT_EQ(file->pMethods->xRead(file, back.data(), 4096, 8192), SQLITE_OK);
    EXPECT_TRUE(back == page);
    sqlite3_int64 size = -1;
    EXPECT_EQ(file->pMethods->xFileSize(file, &size), SQLITE_OK);
    EXPECT_EQ(size, 3 * 4096);  // the page written at 8192
    EXPECT_EQ(room.Close(), SQLITE_OK);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

// Two connections on one empty database; a hot journal of another database put beside it after
// both opened. SQLite would delete it at the next read of either; the connection that reads
// meets the refusal (the layer's, for its own call), and the journal is kept.
TEST_F(HeldFolder, AJournalPutBesideAnEmptyDatabaseIsRefusedToTheConnectionThatReads) {
  fs::resize_file(path_, 0);
  const auto first = Connect();
  const auto second = Connect();
  const std::string journal = path_.string() + "-journal";
  krv::test::WriteJournal(journal, {.pages_before = 2, .pages = {{1, 'a'}, {2, 'b'}}});
  const std::string bytes = Bytes(journal);
  const std::string refused =
      Beside("-journal") + " is the hot journal of a database that had 2 pages of 4096 bytes when "
                           "its write began, and this database is empty (0 bytes)";
  for (const auto& [why, connection] : {std::pair{"the second connection", second},
                                        std::pair{"the first connection", first}}) {
    SCOPED_TRACE(why);
    const krv::host::ConnectionRef& c = connection;  // a lambda captures no structured binding
    const std::string shown = Refusal([&] { c->Execute("SELECT count(*) FROM sqlite_master"); });
    EXPECT_TRUE(shown.starts_with(refused)) << shown;
    EXPECT_TRUE(Bytes(journal) == bytes);
  }
  EXPECT_EQ(fs::file_size(path_), 0u);
}

// Beside an empty database SQLite deletes a journal or a log unread at the next read. Put there
// after the open, what the check by name refuses there is refused and kept: a journal whose first
// byte is 0 with data after it, and a log of 32 bytes (a header's length; beside a database not
// in WAL mode any log is another database's).
TEST_F(HeldFolder, WhatTheCheckRefusesBesideAnEmptyDatabaseIsKeptWhenPutThereAfterTheOpen) {
  fs::resize_file(path_, 0);
  struct Case {
    const char* why;
    const char* suffix;
    std::string bytes;
    std::string refusal;
  };
  const Case cases[] = {
      {"a journal whose first byte is 0", "-journal",
       std::string(1, '\0') + std::string(511, 'j'),
       Beside("-journal") +
           " holds no change to roll back, and this database is empty (0 bytes): SQLite takes "
           "any journal beside an empty database for a stale one and deletes it at the first "
           "read; remove or rename it"},
      {"a log of 32 bytes", "-wal", std::string(32, 'w'),
       Beside("-wal") + " is the log of a database in WAL mode, which this database is not: it "
                        "belongs to another database, whose pages SQLite would take for this "
                        "one's; remove or rename it"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    const auto c = Connect();
    const std::string side = path_.string() + k.suffix;
    std::ofstream(side, std::ios::binary) << k.bytes;
    EXPECT_EQ(Refusal([&] { c->Execute("SELECT count(*) FROM sqlite_master"); }), k.refusal);
    EXPECT_TRUE(fs::exists(side) && Bytes(side) == k.bytes);
    EXPECT_EQ(fs::file_size(path_), 0u);
    fs::remove(side);
  }
}

// The layer driven directly on the database file, with a chunk size set (the default VFS grows a
// file by a size hint only then, to whole chunks): a hint past the growth limit is not passed on,
// the file keeps its size; a hint within it grows the file to the next whole chunk.
TEST_F(HeldFolder, ASizeHintPastTheGrowthLimitLeavesTheFileAsItWas) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(provider::FileLayer());
  ASSERT_NE(vfs, nullptr);
  provider::FileGuard guard;
  HoldTheDatabase(guard);
  const provider::GuardedCalls calls(&guard);
  LayerFileRoom room(vfs);
  ASSERT_EQ(room.Open(guard.path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB), SQLITE_OK);
  sqlite3_file* file = room.file();
  const auto file_size = [&] {
    sqlite3_int64 n = -1;
    EXPECT_EQ(file->pMethods->xFileSize(file, &n), SQLITE_OK);
    return n;
  };
  const sqlite3_int64 size = file_size();
  constexpr int kChunk = 1 << 20;
  ASSERT_LT(size, kChunk);
  int chunk = kChunk;
  ASSERT_EQ(file->pMethods->xFileControl(file, SQLITE_FCNTL_CHUNK_SIZE, &chunk), SQLITE_OK);
  sqlite3_int64 past = size + provider::kFileGrowthLimitBytes + 1;
  file->pMethods->xFileControl(file, SQLITE_FCNTL_SIZE_HINT, &past);
  EXPECT_EQ(file_size(), size);
  sqlite3_int64 within = size + 1;
  EXPECT_EQ(file->pMethods->xFileControl(file, SQLITE_FCNTL_SIZE_HINT, &within), SQLITE_OK);
  EXPECT_EQ(file_size(), kChunk);  // size + 1 bytes, rounded up to one chunk
}

// What stands at a name after the check (put there between the provider's checks and SQLite's
// open) is named in the refusal, in the words of the check by name where it has them: a symbolic
// link at the database's name (to the database itself, moved beside it), at the -journal's or the
// -wal's (to a file of notes elsewhere, which SQLite would take for a hot journal or a log), a
// directory at the database's name, opened read-write or read-only. No file changes.
TEST_F(HeldFolder, WhatIsPutAtANameAfterTheCheckIsNamedInTheRefusal) {
  const std::string file = path_.string();
  const std::string target = fs::canonical(path_).string();
  const fs::path moved = dir_ / "moved.db";
  fs::create_directory(dir_ / "other");
  const fs::path notes = dir_ / "other" / "notes.txt";
  std::ofstream(notes, std::ios::binary) << "notes kept elsewhere\n";
  const std::string job_file = Bytes(path_);
  const auto moved_away = [&](const std::function<void()>& then) {
    return [&, then] {
      fs::rename(path_, moved);
      then();
    };
  };
  const auto moved_back = [&] {
    fs::remove(path_);
    fs::rename(moved, path_);
  };
  const auto link_beside = [&](const char* suffix) {
    return [&, suffix] { fs::create_symlink(notes, file + suffix); };
  };
  const auto unlink_beside = [&](const char* suffix) {
    return [&, suffix] { fs::remove(file + suffix); };
  };
  const auto linked = [&](const char* suffix, const char* kept) {
    return Beside(suffix) + " is a symbolic link: SQLite keeps the database's " + kept +
           " under that name and does not follow a link there; remove it";
  };
  const std::string directory =
      Place() + ": the database path is now a directory, not a file; it is not read";
  struct Case {
    const char* why;
    bool read_only;
    std::function<void()> put, undo;
    std::string refusal;
  };
  const Case cases[] = {
      {"a link at the database's name", false,
       moved_away([&] { fs::create_symlink("moved.db", path_); }), moved_back,
       Place() + ": a symbolic link was put at " + target +
           " after the program followed the links of the path; it is not followed"},
      {"a link at the -journal's name", false, link_beside("-journal"),
       unlink_beside("-journal"), linked("-journal", "journal")},
      {"a link at the -wal's name", false, link_beside("-wal"), unlink_beside("-wal"),
       linked("-wal", "log")},
      {"a directory at the database's name, opened read-write", false,
       moved_away([&] { fs::create_directory(path_); }), moved_back, directory},
      {"a directory at the database's name, opened read-only", true,
       moved_away([&] { fs::create_directory(path_); }), moved_back, directory},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    bool put = false;
    EXPECT_EQ(RefusalAfterChecks(
                  [&] {
                    k.put();
                    put = true;
                  },
                  {.read_only = k.read_only}),
              k.refusal);
    ASSERT_TRUE(put);
    k.undo();
    EXPECT_TRUE(Bytes(path_) == job_file);
    EXPECT_EQ(Bytes(notes), "notes kept elsewhere\n");
    EXPECT_EQ(Names(dir_), (std::set<std::string>{"data.db", "other"}));
  }
}

// A file the user may not read (mode 0, opened by a user other than root): the check's own open
// of it fails, and the refusal says why.
TEST_F(HeldFolder, ACheckThatCannotOpenTheFileSaysWhy) {
  const uid_t user = UnprivilegedUser();
  fs::permissions(dir_, fs::perms(0755));
  ASSERT_EQ(::chmod(path_.c_str(), 0), 0);
  const std::string shown = InChildAs(user, [&]() -> std::string {
    ::alarm(30);
    try {
      Connect()->Execute("SELECT count(*) FROM ALL_DATA_KRV_E");
    } catch (const krv::RuntimeError& e) {
      return e.description();
    }
    return "(none)";
  });
  EXPECT_EQ(shown, Place() + ": the file cannot be opened to be checked: Permission denied");
}

// A connection holds its database's folder from its open to its close, and no longer: after
// Close() (the connection object still there) and after an open refused at its first read (a hot
// journal put beside an empty database after the checks), no descriptor of the folder is left.
TEST_F(HeldFolder, AClosedConnectionAndARefusedOpenHoldNoDescriptorOfTheFolder) {
  const auto c = Connect();
  ASSERT_EQ(DescriptorsOf(dir_), 1u);  // the folder held while the connection is open
  c->Close();
  EXPECT_EQ(DescriptorsOf(dir_), 0u);

  fs::resize_file(path_, 0);
  provider::OpenOptions options;
  options.after_checks = [&] {
    krv::test::WriteJournal(path_.string() + "-journal",
                            {.pages_before = 2, .pages = {{1, 'a'}, {2, 'b'}}});
  };
  const auto refused = provider::NewConnection(options);
  const std::string shown =
      Refusal([&] { refused->Open(krv::database::ConnectionText(path_.string())); });
  EXPECT_TRUE(shown.starts_with(Beside("-journal"))) << shown;
  EXPECT_EQ(DescriptorsOf(dir_), 0u);
}

// One database reached by two names (a hard link in another folder), in WAL mode: SQLite keeps
// one shared index for the file, named after the connection that mapped it first, and the
// connection that unmaps it last deletes it by that name. With the first name's connection
// closed first, no connection holds that name's folder any more: the folder is moved away and a
// new folder put at its name, holding a file at the index's name, which the close of the second
// connection leaves as it was. Both names read the job.
TEST_F(HeldFolder, TheSharedIndexOfADatabaseReachedByTwoNamesIsNotDeletedByItsPath) {
  const fs::path first = dir_ / "first";
  const fs::path second = dir_ / "second";
  fs::create_directory(first);
  fs::create_directory(second);
  fs::rename(path_, first / "a.db");
  krv::test::RunForeign(first / "a.db", "PRAGMA journal_mode = WAL");
  fs::create_hard_link(first / "a.db", second / "b.db");
  const auto open = [](const fs::path& file) {
    auto c = provider::NewConnection();
    c->Open(krv::database::ConnectionText(file.string()));
    return c;
  };
  const krv::host::Statement z{"SELECT Z FROM ALL_DATA_KRV_E WHERE ID = 1"};
  const auto a = open(first / "a.db");
  EXPECT_EQ(krv::ToDouble(Scalar(*a, z)), 20.0);
  const auto b = open(second / "b.db");
  EXPECT_EQ(krv::ToDouble(Scalar(*b, z)), 20.0);
  ASSERT_TRUE(fs::exists(first / "a.db-shm"));  // the one index, under the first name
  a->Close();
  fs::rename(first, dir_ / "moved");
  fs::create_directory(first);
  std::ofstream(first / "a.db-shm", std::ios::binary) << "not an index";
  b->Close();
  EXPECT_EQ(Bytes(first / "a.db-shm"), "not an index");
  EXPECT_EQ(StoredZ(second / "b.db"), 20.0);
}

// SQLite opens a database whose path (absolute, without links) is at most 504 bytes long: the
// longest path of its VFS, 512 bytes, less room for "-journal". A path of 504 bytes is made and
// opened; one of 505 is refused in the program's words before any file is made or opened: the
// creation of an empty database there leaves no file, and the open of a file there says why.
TEST_F(HeldFolder, ADatabasePathLongerThanSQLiteTakesIsRefusedAndLeavesNoFile) {
  fs::path deep = fs::canonical(dir_);
  while (deep.string().size() < 300)
    deep /= std::string(std::min<std::size_t>(200, 300 - deep.string().size()), 'd');
  fs::create_directories(deep);
  const std::size_t room = 504 - deep.string().size() - 1;  // the longest name that fits
  const fs::path fits = deep / std::string(room, 'n');
  ASSERT_EQ(fits.string().size(), 504u);
  provider::CreateEmptyDatabase(fits);
  const auto c = provider::NewConnection();
  c->Open(krv::database::ConnectionText(fits.string()));
  c->Execute(krv::test::kCreateAllDataKrvE);
  c->Close();

  const fs::path longer = deep / std::string(room + 1, 'n');
  const std::string why =
      "the path is 505 bytes long, and SQLite opens a database whose path is at most 504 bytes "
      "long";
  EXPECT_EQ(Refusal([&] { provider::CreateEmptyDatabase(longer); }), why + ": " + longer.string());
  EXPECT_FALSE(fs::exists(fs::symlink_status(longer)));
  std::ofstream(longer, std::ios::binary).flush();  // an empty file: an empty database
  EXPECT_EQ(Refusal([&] {
              provider::NewConnection()->Open(krv::database::ConnectionText(longer.string()));
            }),
            "database " + longer.string() + ": " + why);
  EXPECT_EQ(Names(deep),
            (std::set<std::string>{fits.filename().string(), longer.filename().string()}));
}

// SQLite asks whether it may read and write a name of the database by the layer, which answers
// for what stands at the name itself: the database file may be, a link at the journal's name to
// a file that may be is refused (the link is not followed), a missing log is not there.
TEST_F(HeldFolder, WhetherANameMayBeReadAndWrittenIsAnsweredForWhatStandsThere) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(provider::FileLayer());
  ASSERT_NE(vfs, nullptr);
  provider::FileGuard guard;
  HoldTheDatabase(guard);
  const fs::path notes = dir_ / "notes.txt";
  std::ofstream(notes, std::ios::binary) << "notes\n";
  fs::create_symlink(notes, guard.path + "-journal");
  const provider::GuardedCalls calls(&guard);
  for (const auto& [name, may] : {std::pair{guard.path, 1}, std::pair{guard.path + "-journal", 0},
                                  std::pair{guard.path + "-wal", 0}}) {
    SCOPED_TRACE(name);
    int out = -1;
    EXPECT_EQ(vfs->xAccess(vfs, name.c_str(), SQLITE_ACCESS_READWRITE, &out), SQLITE_OK);
    EXPECT_EQ(out, may);
  }
}

}  // namespace
