// The provider's file layer under SQLite: what lands in the folder between the provider's checks
// by name and SQLite's own opens (put there by the test's call at OpenOptions::after_checks) is
// checked on what SQLite then reads; SQLite deletes no file but those beside its database, and
// grows no database file past the growth limit; an empty database is created new, never through
// a link.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/Database.h"
#include "provider/FileLayer.h"
#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "tests/provider/ForeignConnection.h"
#include "tests/provider/LayerFileRoom.h"
#include "tests/provider/TempDatabase.h"
#include "tests/support/HotJournal.h"

namespace {

namespace fs = std::filesystem;
using krv::Value;
using krv::test::LayerFileRoom;
namespace provider = krv::provider;

class FileLayer : public krv::test::TempDatabase {
 protected:
  void SetUp() override {
    TempDatabase::SetUp();
    StoreOneJob();
  }
  std::map<std::string, std::string> Files() const { return krv::test::FilesUnder(dir_); }
  std::string Beside(const char* suffix) const {
    return "database " + path_.string() + ": the file beside it " + path_.string() + suffix;
  }
  // The refusal of an open and a read of the fixture's database, `swap` called between the
  // provider's checks and SQLite's open; the files of the folder as the swap left them in
  // `swapped`.
  std::string RefusalAfterSwap(const std::function<void()>& swap,
                               std::map<std::string, std::string>& swapped,
                               const char* sql = "SELECT count(*) FROM ALL_DATA_KRV_E") const {
    provider::OpenOptions options;
    options.after_checks = [&] {
      swap();
      swapped = Files();
    };
    return Refusal([&] {
      const auto c = Connect(options);
      c->Execute(sql);
    });
  }
  // The database's folder (O_PATH) and its path without links on `guard`, as the provider's open
  // holds them for the layer.
  void HoldTheFolder(provider::FileGuard& guard) const {
    guard.folder = krv::FileDescriptor(::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    EXPECT_TRUE(guard.folder) << dir_;
    guard.path = fs::canonical(path_).string();
  }
  // The job row the fixture stored, read afresh.
  void ExpectTheUsersJob() const {
    const auto c = Connect();
    EXPECT_EQ(krv::ToDouble(Scalar(*c, "SELECT count(*) FROM ALL_DATA_KRV_E")), 1.0);
    EXPECT_EQ(krv::ToDouble(Scalar(*c, "SELECT Z FROM ALL_DATA_KRV_E WHERE ID = 1")), 20.0);
  }
};

// A journal of 512 zero bytes passes the check by name (it holds no change); a hot journal that
// the check would refuse is renamed over it before SQLite opens the database. The layer checks
// the journal SQLite opens, refuses it with the check's own words, and no file changes: the file
// the journal names is kept, the database is as it was.
TEST_F(FileLayer, AJournalPutInPlaceAfterTheCheckIsRefusedAsTheCheckWould) {
  const std::string journal = path_.string() + "-journal";
  const std::string swap = (dir_ / "swap").string();
  fs::create_directory(dir_ / "other");
  const std::string keep = (dir_ / "other" / "keep.txt").string();
  std::ofstream(keep, std::ios::binary) << "notes kept elsewhere\n";
  const std::string job_file = Bytes(path_);
  const auto pages = static_cast<uint32_t>(job_file.size() / 4096);
  struct Case {
    const char* why;
    krv::test::JournalShape shape;
    std::string said;  // how the refusal begins
  };
  const Case cases[] = {
      {"names a super-journal", {.pages_before = pages, .super_journal = keep},
       Beside("-journal") + " is the hot journal of a write across several databases and names "
                            "the super-journal \"" + keep + "\", which SQLite reads"},
      {"of pages of 64 KiB", {.pages_before = 1, .page_size = 65536, .pages = {{1, 'x'}}},
       Beside("-journal") + " is the journal of a database whose pages are 65536 bytes, and this "
                            "database's are 4096 bytes"},
      {"pages before 2^30", {.pages_before = 1u << 30},
       Beside("-journal") + " is the hot journal of a database that had 1073741824 pages of 4096 "
                            "bytes when its write began: its rollback would make this file of " +
           std::to_string(job_file.size()) + " bytes 4398046511104 bytes long"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    std::ofstream(journal, std::ios::binary) << std::string(512, '\0');
    krv::test::WriteJournal(swap, k.shape);
    std::map<std::string, std::string> swapped;
    const std::string shown = RefusalAfterSwap([&] { fs::rename(swap, journal); }, swapped);
    EXPECT_TRUE(shown.starts_with(k.said)) << shown;
    EXPECT_EQ(Files(), swapped);
    EXPECT_EQ(Bytes(keep), "notes kept elsewhere\n");
    fs::remove(journal);
    ExpectTheUsersJob();
  }
}

// Beside an empty database SQLite deletes a journal unread, and goes on whether or not the
// deletion succeeds. A hot journal of another database put there after the check is kept by the
// layer, and the open ends with the check's own refusal, not as the read of an empty database.
TEST_F(FileLayer, AJournalPutBesideAnEmptyDatabaseAfterTheCheckIsKeptAndRefused) {
  fs::resize_file(path_, 0);
  const std::string journal = path_.string() + "-journal";
  const std::string swap = (dir_ / "swap").string();
  krv::test::WriteJournal(swap, {.pages_before = 2, .pages = {{1, 'a'}, {2, 'b'}}});
  const std::string bytes = Bytes(swap);
  std::map<std::string, std::string> swapped;
  // A statement that reads an empty database without fault.
  const std::string shown = RefusalAfterSwap([&] { fs::rename(swap, journal); }, swapped,
                                             "SELECT count(*) FROM sqlite_master");
  EXPECT_TRUE(shown.starts_with(
      Beside("-journal") + " is the hot journal of a database that had 2 pages of 4096 bytes "
                           "when its write began, and this database is empty (0 bytes)"))
      << shown;
  EXPECT_EQ(Files(), swapped);
  EXPECT_TRUE(Bytes(journal) == bytes);
}

// The log of another database in WAL mode, of the same page size, holding 50 rows of its own job
// table not yet copied into it, is renamed in as the -wal of the user's database (rollback
// journal) after the check: SQLite would have taken its pages for the file's. The layer refuses
// it as the check does; the log and the database are kept, and the user's job is there.
TEST_F(FileLayer, AnotherDatabasesLogPutInPlaceAfterTheCheckIsRefusedAndTheJobKept) {
  const fs::path other = dir_ / "other.db";
  const std::string swap = (dir_ / "swap").string();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  std::string sql = std::string("PRAGMA journal_mode = WAL; ") + krv::test::kCreateAllDataKrvE;
  for (int i = 0; i < 50; ++i)
    sql += "INSERT INTO ALL_DATA_KRV_E(Z) VALUES(" + std::to_string(i) + ");";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  fs::copy_file(other.string() + "-wal", swap);  // while the log holds the rows
  sqlite3_close(db);
  fs::remove(other);
  ASSERT_GT(fs::file_size(swap), 32u);
  const std::string log = Bytes(swap);
  const std::string wal = path_.string() + "-wal";
  std::map<std::string, std::string> swapped;
  const std::string shown = RefusalAfterSwap([&] { fs::rename(swap, wal); }, swapped);
  EXPECT_EQ(shown, Beside("-wal") + " is the log of a database in WAL mode, which this database "
                                    "is not: it belongs to another database, whose pages SQLite "
                                    "would take for this one's; remove or rename it");
  EXPECT_EQ(Files(), swapped);
  EXPECT_TRUE(Bytes(wal) == log);
  fs::remove(wal);
  ExpectTheUsersJob();
}

// The log of another database in WAL mode whose pages are 8192 bytes, renamed in as the -wal of a
// database in WAL mode of 4096-byte pages after the check: the layer refuses it by its page size,
// the log and the database kept.
TEST_F(FileLayer, ALogOfAnotherPageSizeIsRefusedByItsPageSize) {
  krv::test::RunForeign(path_, "PRAGMA journal_mode = WAL");
  const std::string wal = path_.string() + "-wal";
  const std::string swap = (dir_ / "swap").string();
  krv::test::WriteLogOf8192BytePages(dir_ / "other.db", swap);
  const std::string log = Bytes(swap);
  std::map<std::string, std::string> swapped;
  EXPECT_EQ(RefusalAfterSwap([&] { fs::rename(swap, wal); }, swapped),
            Beside("-wal") + " is the log of a database whose pages are 8192 bytes, and this "
                             "database's are 4096 bytes: it belongs to another database, whose "
                             "pages SQLite would take for this one's; remove or rename it");
  EXPECT_EQ(Files(), swapped);
  EXPECT_TRUE(Bytes(wal) == log);
  fs::remove(wal);
  ExpectTheUsersJob();
}

// Another database file renamed over the user's after the check: SQLite's file is not the one
// checked, and the open is refused; neither file is changed.
TEST_F(FileLayer, AnotherFilePutAtTheDatabasesNameAfterTheCheckIsRefused) {
  const fs::path other = dir_ / "other.db";
  provider::CreateEmptyDatabase(other);
  {
    auto c = provider::NewConnection();
    c->Open(krv::database::ConnectionText(other.string()));
    c->Execute(krv::test::kCreateAllData);
  }
  std::map<std::string, std::string> swapped;
  const std::string shown = RefusalAfterSwap([&] { fs::rename(other, path_); }, swapped);
  EXPECT_EQ(shown, "database " + path_.string() +
                       ": another file was put at its name after the program checked it and "
                       "before SQLite opened it; it is not read");
  EXPECT_EQ(Files(), swapped);
}

// The layer driven directly: SQLite may delete the files beside a database open through it; any
// other deletion, and any open of a super-journal, is refused, the refusal recorded for the
// connection whose call it was, and the file kept.
TEST_F(FileLayer, NoFileIsDeletedButOneBesideAnOpenDatabase) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(provider::FileLayer());
  ASSERT_NE(vfs, nullptr);
  fs::create_directory(dir_ / "other");
  const std::string keep = (dir_ / "other" / "keep.txt").string();
  std::ofstream(keep, std::ios::binary) << "notes kept elsewhere\n";
  struct stat64 st {};
  ASSERT_EQ(::stat64(path_.c_str(), &st), 0);
  provider::FileGuard guard;
  guard.device = st.st_dev;
  guard.inode = st.st_ino;
  HoldTheFolder(guard);
  guard.names = {"database D", "D"};
  const provider::GuardedCalls calls(&guard);

  EXPECT_EQ(vfs->xDelete(vfs, keep.c_str(), 0), SQLITE_IOERR_DELETE);
  EXPECT_EQ(guard.refusal, "database D: SQLite was about to delete \"" + keep +
                               "\", which is no file beside this database (SQLite keeps its "
                               "journal, log and shared index there): the file is kept");
  EXPECT_EQ(Bytes(keep), "notes kept elsewhere\n");

  guard.refusal.clear();
  LayerFileRoom room(vfs);
  sqlite3_file* file = room.file();
  EXPECT_EQ(room.Open(keep, SQLITE_OPEN_READONLY | SQLITE_OPEN_SUPER_JOURNAL), SQLITE_CANTOPEN);
  EXPECT_EQ(file->pMethods, nullptr);
  EXPECT_TRUE(guard.refusal.starts_with(
      "database D: SQLite was about to read the super-journal \"" + keep + "\""))
      << guard.refusal;

  // The -journal beside a database a connection holds open, and beside that name only. A
  // deletion is decided for the calling connection's own database: the database is opened
  // through the layer under this guard, as SQLite opens it for the connection whose calls the
  // guard receives (not by another connection, while an unrelated guard calls).
  LayerFileRoom database(vfs);
  ASSERT_EQ(database.Open(guard.path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB), SQLITE_OK);
  const std::string journal = guard.path + "-journal";
  std::ofstream(journal, std::ios::binary) << std::string(512, '\0');
  EXPECT_EQ(vfs->xDelete(vfs, journal.c_str(), 0), SQLITE_OK);
  EXPECT_FALSE(fs::exists(journal));
  const std::string near = guard.path + "-journal2";
  std::ofstream(near, std::ios::binary) << "x";
  EXPECT_EQ(vfs->xDelete(vfs, near.c_str(), 0), SQLITE_IOERR_DELETE);
  EXPECT_TRUE(fs::exists(near));
}

// The layer driven directly on the database file: a write or a truncation may make it at most
// kFileGrowthLimitBytes longer than at its open; one past that is refused with SQLITE_FULL, named
// for the connection, and the file keeps its size.
TEST_F(FileLayer, NoWriteOrTruncationGrowsTheFilePastTheLimit) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(provider::FileLayer());
  ASSERT_NE(vfs, nullptr);
  struct stat64 st {};
  ASSERT_EQ(::stat64(path_.c_str(), &st), 0);
  const int64_t size = st.st_size;
  const int64_t limit = size + provider::kFileGrowthLimitBytes;
  provider::FileGuard guard;
  guard.device = st.st_dev;
  guard.inode = st.st_ino;
  HoldTheFolder(guard);
  guard.names = {"database D", "D"};
  const provider::GuardedCalls calls(&guard);
  LayerFileRoom room(vfs);
  sqlite3_file* file = room.file();
  ASSERT_EQ(room.Open(guard.path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB), SQLITE_OK);
  const std::string page(4096, 'p');
  const auto file_size = [&] {
    sqlite3_int64 n = -1;
    EXPECT_EQ(file->pMethods->xFileSize(file, &n), SQLITE_OK);
    return n;
  };
  const std::string refusal = "database D: SQLite was about to make the database file " +
                              std::to_string(limit + 1) + " bytes long, " +
                              std::to_string(provider::kFileGrowthLimitBytes + 1) +
                              " bytes more than at its open, more than the 64 MB by which the "
                              "program lets a file grow; it is not written that far"
                              "\r\n処理を中止します。";
  EXPECT_EQ(file->pMethods->xWrite(file, page.data(), 4096, limit - 4095), SQLITE_FULL);
  EXPECT_EQ(guard.refusal, refusal);
  EXPECT_EQ(file_size(), size);
  guard.refusal.clear();
  EXPECT_EQ(file->pMethods->xTruncate(file, limit + 1), SQLITE_FULL);
  EXPECT_EQ(guard.refusal, refusal);
  EXPECT_EQ(file_size(), size);
  // Up to the limit itself.
  EXPECT_EQ(file->pMethods->xWrite(file, page.data(), 4096, limit - 4096), SQLITE_OK);
  EXPECT_EQ(file_size(), limit);
  EXPECT_EQ(file->pMethods->xTruncate(file, size), SQLITE_OK);
  EXPECT_EQ(file_size(), size);
  EXPECT_EQ(room.Close(), SQLITE_OK);
}

// A connection opened while another holds the file locked gets the descriptor that a connection
// closed meanwhile left open (SQLite cannot close it without dropping the other's locks): the
// layer knows it for the file checked, and the open goes through.
TEST_F(FileLayer, AFileOpenedAgainWhileAnotherConnectionHoldsItIsKnownForTheOneChecked) {
  const auto holding = Connect();
  holding->BeginTrans();
  holding->Execute({"INSERT INTO ALL_DATA_KRV_E(Z) VALUES(?)", {Value(30.0)}});
  {
    const auto closed = Connect();
    EXPECT_EQ(krv::ToDouble(Scalar(*closed, "SELECT count(*) FROM ALL_DATA_KRV_E")), 1.0);
    closed->Close();
  }
  const auto again = Connect();
  EXPECT_EQ(krv::ToDouble(Scalar(*again, "SELECT count(*) FROM ALL_DATA_KRV_E")), 1.0);
  holding->RollbackTrans();
}

// A new database is created new: a link at the name, to a file elsewhere or to nothing, is
// refused, and nothing at its target is created or written.
TEST_F(FileLayer, AnEmptyDatabaseIsNeverCreatedThroughALink) {
  fs::create_directory(dir_ / "elsewhere");
  const fs::path there = dir_ / "elsewhere" / "notes.txt";
  const fs::path nothing = dir_ / "elsewhere" / "new.db";
  std::ofstream(there, std::ios::binary) << "notes\n";
  for (const fs::path& target : {there, nothing}) {
    SCOPED_TRACE(target.string());
    const fs::path link = dir_ / "linked.db";
    fs::create_symlink(target, link);
    const auto before = Files();
    EXPECT_EQ(Refusal([&] { provider::CreateEmptyDatabase(link); }),
              "the name is a symbolic link, and a new database is never made through one: " +
                  link.string());
    EXPECT_EQ(Files(), before);
    EXPECT_FALSE(fs::exists(nothing));
    fs::remove(link);
  }
  EXPECT_EQ(Bytes(there), "notes\n");
}

}  // namespace
