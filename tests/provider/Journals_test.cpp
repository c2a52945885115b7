// Hot journals beside a database that cannot be the file's own: one that names a super-journal
// (SQLite reads that file at the rollback and deletes it), one whose rollback would grow the
// file past the growth limit, one written by SQLite before 3.5.8 (its page size 0), and any
// journal beside an empty database file (SQLite deletes it unread). Each is refused by name
// before SQLite reads it, every file in the folder left as it was; plain SQLite, reading the
// same folder afterwards, changes a file there, which shows what the refusal kept.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <variant>

#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "tests/provider/ForeignConnection.h"
#include "tests/provider/TempDatabase.h"
#include "tests/support/HotJournal.h"

namespace {

namespace fs = std::filesystem;
using krv::Value;
using krv::test::JournalShape;
using krv::test::RunForeign;
namespace provider = krv::provider;

// The 64 MB growth limit in pages of 4096 bytes.
constexpr uint32_t kLimitPages = (64u << 20) / 4096;

// The bytes of the journal `shape` describes, the sum of its super-journal record one off.
std::string WrongSum(const JournalShape& shape) {
  std::string super = krv::test::SuperJournalRecord(shape);
  super[super.size() - 9] = static_cast<char>(super[super.size() - 9] + 1);
  return krv::test::JournalRecords(shape) + super;
}

class Journals : public krv::test::TempDatabase {
 protected:
  void SetUp() override {
    TempDatabase::SetUp();
    StoreOneJob();
  }
  std::map<std::string, std::string> Files() const { return krv::test::FilesUnder(dir_); }
  std::string File() const { return path_.string(); }
  std::string Journal() const { return path_.string() + "-journal"; }
  // The refusal's line saying how the owner of the database's journal rolls it back.
  std::string OwnersRollback() const {
    return "\r\nIf it is this database's journal, its owner can roll it back with: sqlite3 '" +
           File() + "' 'PRAGMA quick_check'";
  }
  // The line that says what that command would do besides: `what`.
  std::string RollbackWould(const std::string& what) const {
    return "\r\nIf it is this database's journal, the command that rolls it back (sqlite3 '" +
           File() + "' 'PRAGMA quick_check') would " + what;
  }
};

// Each journal is refused by name, with the database file, the journal and the file the
// journal names as they were. The same folder read by plain SQLite afterwards: the super-journal
// is deleted, the file grows, the journal beside the empty file is deleted.
TEST_F(Journals, AHotJournalThatCannotBeTheFilesOwnIsRefusedAndEveryFileKept) {
  const std::string job_file = Bytes(path_);
  const uint32_t pages = static_cast<uint32_t>(job_file.size() / 4096);
  ASSERT_EQ(job_file.size(), pages * 4096u);
  fs::create_directory(dir_ / "other");
  const std::string keep = (dir_ / "other" / "keep.txt").string();
  const std::string beside = "database " + File() + ": the file beside it " + Journal();
  const std::string size_now = std::to_string(job_file.size());
  const auto grown = [&](uint64_t pages_before) {
    return beside + " is the hot journal of a database that had " +
           std::to_string(pages_before) + " pages of 4096 bytes when its write began: its "
           "rollback would make this file of " + size_now + " bytes " +
           std::to_string(pages_before * 4096) + " bytes long, more than the 64 MB by which "
           "the program lets a file grow; remove or rename it" +
           RollbackWould("make this file " + std::to_string(pages_before * 4096) + " bytes long");
  };
  const std::string super =
      beside + " is the hot journal of a write across several databases and names the "
               "super-journal \"" + keep + "\", which SQLite reads at the rollback and deletes "
               "when no journal it lists points back to it: this program never attaches a "
               "database, so the journal is not of its writes; remove or rename it" +
      RollbackWould("also delete the super-journal it names, when no journal listed there points "
                    "back to it");
  const std::string stale =
      ", and this database is empty (0 bytes): SQLite takes any journal beside an empty "
      "database for a stale one and deletes it at the first read; remove or rename it";
  struct Case {
    const char* why;
    bool empty_file;          // the database file emptied first
    std::variant<JournalShape, std::string> journal;  // its fields, or its bytes
    std::string refusal;
    bool read_by_sqlite;      // plain SQLite reads the folder afterwards (not for 4 TB)
  };
  const Case cases[] = {
      {"names a super-journal in another folder", false,
       JournalShape{.pages_before = pages, .super_journal = keep}, super, true},
      {"names it in a record whose checksum is wrong (SQLite rolls back and keeps the file)",
       false, WrongSum(JournalShape{.pages_before = pages, .super_journal = keep}),
       beside + " is the hot journal of a write across several databases and names the "
                "super-journal \"" + keep + "\" in a record whose checksum is wrong, which SQLite "
                "ignores: this program never attaches a database, so a journal that names a "
                "super-journal is not of its writes; remove or rename it" + OwnersRollback(),
       true},
      {"names it after a hole of 3 GB (open() of a 32-bit program fails past 2 GB)", false,
       JournalShape{.pages_before = pages, .super_journal = keep,
                    .super_journal_at = uint64_t{3} << 30},
       super, true},
      {"grows the file by one page more than the limit", false,
       JournalShape{.pages_before = pages + kLimitPages + 1}, grown(pages + kLimitPages + 1),
       true},
      {"pages before 2^30: 4 TB", false, JournalShape{.pages_before = 1u << 30},
       grown(uint64_t{1} << 30), false},
      {"page size 0, as SQLite before 3.5.8 wrote it", false,
       JournalShape{.pages_before = pages, .page_size = 0},
       beside + " is the hot journal of a version of SQLite before 3.5.8, whose header gives "
                "the page size as 0 for the database's own: this program's SQLite writes the "
                "page size into every journal, so the journal is not of its writes; remove or "
                "rename it" + OwnersRollback(),
       true},
      {"beside an empty file: a hot journal of 2 pages of 64 KiB", true,
       JournalShape{.pages_before = 2, .page_size = 65536, .pages = {{1, 'a'}, {2, 'b'}}},
       beside + " is the hot journal of a database that had 2 pages of 65536 bytes when its "
                "write began" + stale + "\r\nIf it is the journal of another database, its "
                "owner can roll it back beside that database, named as it with -journal added, "
                "with: sqlite3 <that database> 'PRAGMA quick_check'",
       true},
      {"beside an empty file: a journal whose header SQLite zeroed", true,
       std::string(512, '\0'), beside + " holds no change to roll back" + stale, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << (k.empty_file ? "" : job_file);
    if (const auto* shape = std::get_if<JournalShape>(&k.journal))
      krv::test::WriteJournal(Journal(), *shape);
    else
      std::ofstream(Journal(), std::ios::binary) << std::get<std::string>(k.journal);
    std::ofstream(keep, std::ios::binary) << "notes kept elsewhere\n";
    const auto before = Files();
    EXPECT_EQ(Refusal([&] {
                const auto c = Connect();
                c->Execute("SELECT count(*) FROM sqlite_master");
              }),
              k.refusal);
    EXPECT_EQ(Files(), before);
    if (k.read_by_sqlite) {
      RunForeign(path_, "SELECT count(*) FROM sqlite_master");
      EXPECT_NE(Files(), before);
    }
    fs::remove(Journal());
  }
}

// The pair of the limit: a journal whose rollback grows the file by exactly 64 MB is rolled back
// (the file is then that long), the journal gone. An empty journal beside an empty file, which
// SQLite takes for none, is left alone, and the file is the empty database.
TEST_F(Journals, AJournalThatCanBeTheFilesOwnIsRolledBackOrLeftAlone) {
  const uint32_t pages = static_cast<uint32_t>(fs::file_size(path_) / 4096);
  krv::test::WriteJournal(Journal(), {.pages_before = pages + kLimitPages});
  {
    const auto c = Connect();
    EXPECT_EQ(krv::ToDouble(Scalar(*c, "SELECT Z FROM ALL_DATA_KRV_E WHERE ID = 1")), 20.0);
  }
  EXPECT_EQ(fs::file_size(path_), (uint64_t{pages} + kLimitPages) * 4096);
  EXPECT_FALSE(fs::exists(Journal()));

  fs::resize_file(path_, 0);
  std::ofstream(Journal(), std::ios::binary);
  EXPECT_EQ(krv::ToDouble(Scalar(*Connect(), "SELECT count(*) FROM sqlite_master")), 0.0);
  EXPECT_EQ(fs::file_size(path_), 0u);
  EXPECT_EQ(fs::file_size(Journal()), 0u);
}

}  // namespace

namespace {

// What a crash inside the first write into an empty file leaves: a journal of one header, 0
// pages before, no page record, which holds nothing for any database. SQLite deletes it and
// reads the empty database. Its pair: a journal of 0 pages before that holds a page record, and
// one that names a super-journal, stay refused there.
TEST_F(Journals, TheJournalOfACrashInsideTheFirstWriteIntoAnEmptyFileIsLeftToSQLite) {
  fs::resize_file(path_, 0);
  for (const uint32_t sector : {512u, 4096u}) {
    SCOPED_TRACE(sector);
    krv::test::WriteJournal(Journal(), {.pages_before = 0, .sector_size = sector});
    EXPECT_EQ(krv::ToDouble(Scalar(*Connect(), "SELECT count(*) FROM sqlite_master")), 0.0);
    EXPECT_EQ(fs::file_size(path_), 0u);
    EXPECT_FALSE(fs::exists(Journal()));
  }
  fs::create_directory(dir_ / "other");
  const std::string keep = (dir_ / "other" / "keep.txt").string();
  std::ofstream(keep, std::ios::binary) << "notes kept elsewhere\n";
  for (const JournalShape& shape :
       {JournalShape{.pages_before = 0, .pages = {{1, 'a'}}},
        JournalShape{.pages_before = 0, .super_journal = keep}}) {
    krv::test::WriteJournal(Journal(), shape);
    const auto before = Files();
    EXPECT_TRUE(Refusal([&] { Connect()->Execute("SELECT count(*) FROM sqlite_master"); })
                    .starts_with("database " + File() + ": the file beside it " + Journal() +
                                 " is the hot journal of a database that had 0 pages of 4096 "
                                 "bytes when its write began, and this database is empty"));
    EXPECT_EQ(Files(), before);
  }
}

// A journal whose page size SQLite does not take (a power of two from 512 to 65536) is refused
// by name; so too where the database's own header gives the page size as 0 (no page size to
// compare with) and the journal's fields are near 2^32, whose product passes any 64-bit number.
TEST_F(Journals, AJournalOfAPageSizeSQLiteDoesNotTakeIsRefused) {
  std::string job_file = Bytes(path_);
  const std::string beside = "database " + File() + ": the file beside it " + Journal();
  const auto refusal = [&](uint32_t page_size) {
    return beside + " gives its pages as " + std::to_string(page_size) +
           " bytes, which is no page size of SQLite (a power of two from 512 to 65536): SQLite "
           "would take its header for a torn one, delete the journal unread and read this "
           "database as it is; remove or rename it";
  };
  struct Case {
    const char* why;
    bool header_page_size_0;  // the database's header gives its page size as 0
    JournalShape journal;
  };
  const Case cases[] = {
      {"1000 bytes", false, {.pages_before = 3, .page_size = 1000}},
      {"256 bytes", false, {.pages_before = 3, .page_size = 256}},
      {"2^32 - 1 bytes, 2^32 - 1 pages, beside a header of page size 0", true,
       {.pages_before = 0xFFFFFFFFu, .page_size = 0xFFFFFFFFu}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    std::string bytes = job_file;
    if (k.header_page_size_0) bytes[16] = bytes[17] = '\0';
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    krv::test::WriteJournal(Journal(), k.journal);
    const auto before = Files();
    EXPECT_EQ(Refusal([&] { Connect()->Execute("SELECT count(*) FROM sqlite_master"); }),
              refusal(k.journal.page_size));
    EXPECT_EQ(Files(), before);
    fs::remove(Journal());
  }
}

// The log of another database in WAL mode whose pages are 8192 bytes, beside a database in WAL
// mode of 4096-byte pages before the open: the check by name refuses it by its page size, the log
// and the database kept. (The same log put in place after the check: FileLayer_test.cpp.)
TEST_F(Journals, ALogOfAnotherPageSizeIsRefusedByName) {
  RunForeign(path_, "PRAGMA journal_mode = WAL");
  const std::string wal = File() + "-wal";
  krv::test::WriteLogOf8192BytePages(dir_ / "other.db", wal);
  const auto before = Files();
  EXPECT_EQ(Refusal([&] { Connect()->Execute("SELECT count(*) FROM ALL_DATA_KRV_E"); }),
            "database " + File() + ": the file beside it " + wal +
                " is the log of a database whose pages are 8192 bytes, and this database's are "
                "4096 bytes: it belongs to another database, whose pages SQLite would take for "
                "this one's; remove or rename it");
  EXPECT_EQ(Files(), before);
}

}  // namespace
