// Hostile values and files on real SQLite files: each is refused with the provider's error
// and leaves the database (and the folder) as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <string>

#include "database/Statements.h"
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

class ProviderHostile : public krv::test::TempDatabase {
 protected:
  int32_t Rows(krv::host::Connection& c, const char* table) {
    return krv::CLng(Scalar(c, Statement{std::string("SELECT count(*) FROM ") + table, {}}));
  }
  size_t FilesInFolder() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                             std::filesystem::directory_iterator()));
  }
};

TEST_F(ProviderHostile, ValuesTheColumnsCannotHoldAreRefusedAndNothingIsStored) {
  const auto c = Connect();
  c->Execute(Statement{"CREATE TABLE ENDMIL(model TEXT(254), maker TEXT, noseR DOUBLE)", {}});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { const char* why; Value model; Value maker; Value nose; };
  const Case cases[] = {
      {"NUL then 100,000 characters in TEXT(254)", Value(std::string("a\0", 2) + std::string(100000, 'x')),
       Value("m"), Value(1.0)},
      {"NUL inside a TEXT without length", Value("E1"), Value(std::string("a\0b", 3)), Value(1.0)},
      {"255 characters in TEXT(254)", Value(std::string(255, 'x')), Value("m"), Value(1.0)},
      {"NaN in DOUBLE", Value("E1"), Value("m"), Value(nan)},
      {"+inf in DOUBLE", Value("E1"), Value("m"), Value(inf)},
      {"-inf in DOUBLE", Value("E1"), Value("m"), Value(-inf)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    EXPECT_RUNTIME_ERROR(
        c->Execute(Statement{"INSERT INTO ENDMIL(model, maker, noseR) VALUES(?, ?, ?)",
                             {k.model, k.maker, k.nose}}),
        dberr::kProvider);
    EXPECT_EQ(Rows(*c, "ENDMIL"), 0);
  }
  // 254 characters of three bytes each are 254 characters, not 762.
  std::string kana;
  for (int i = 0; i < 254; ++i) kana += "\xE3\x81\x82";  // あ
  c->Execute(Statement{"INSERT INTO ENDMIL(model, maker, noseR) VALUES(?, ?, ?)",
                       {Value(kana), Value("m"), Value(0.5)}});
  EXPECT_EQ(Scalar(*c, Statement{"SELECT model FROM ENDMIL", {}}).AsString(), kana);
}

TEST_F(ProviderHostile, FilesThatAreNoDatabaseAreRefusedOnOpenAndStayAsTheyWere) {
  struct Case { const char* name; std::string bytes; };
  const Case cases[] = {
      {"short.db", "SQLite format"},
      {"text.db", std::string(4096, 'x')},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto path = dir_ / k.name;
    std::ofstream(path, std::ios::binary) << k.bytes;
    for (const bool read_only : {false, true}) {
      auto c = provider::NewConnection(provider::OpenOptions{.read_only = read_only});
      EXPECT_RUNTIME_ERROR(c->Open(krv::database::ConnectionText(path.string())),
                           dberr::kProvider);
      EXPECT_FALSE(c->IsOpen());
    }
    EXPECT_EQ(Bytes(path), k.bytes);
  }
}

// An empty file (as `touch` makes one) is the empty database SQLite takes it for: it opens,
// holds no table, stays empty while it is only read, and gets SQLite's header with its first
// table. Read-only (by the option or by its mode) it opens and refuses the first write.
TEST_F(ProviderHostile, AnEmptyFileIsAnEmptyDatabase) {
  namespace fs = std::filesystem;
  const auto empty = dir_ / "touched.db";
  std::ofstream(empty, std::ios::binary).close();
  const std::string text = krv::database::ConnectionText(empty.string());
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only" : "read-write");
    auto c = provider::NewConnection(provider::OpenOptions{.read_only = read_only});
    c->Open(text);
    EXPECT_TRUE(c->IsOpen());
    EXPECT_EQ(krv::CLng(Scalar(*c, Statement{"SELECT count(*) FROM sqlite_master", {}})), 0);
    c->Close();
    EXPECT_EQ(fs::file_size(empty), 0u);
  }
  {
    auto c = provider::NewConnection(provider::OpenOptions{.read_only = true});
    c->Open(text);
    EXPECT_RUNTIME_ERROR_CONTAINING(c->Execute(Statement{"CREATE TABLE ENDMIL(model TEXT(254))", {}}),
                                    dberr::kProvider, "readonly");
  }
  fs::permissions(empty, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  {
    auto c = provider::NewConnection();
    c->Open(text);
    EXPECT_RUNTIME_ERROR_CONTAINING(c->Execute(Statement{"CREATE TABLE ENDMIL(model TEXT(254))", {}}),
                                    dberr::kProvider, "readonly");
  }
  EXPECT_EQ(fs::file_size(empty), 0u);
  fs::permissions(empty, fs::perms::owner_write, fs::perm_options::add);
  {
    auto c = provider::NewConnection();
    c->Open(text);
    c->Execute(Statement{"CREATE TABLE ENDMIL(model TEXT(254))", {}});
    c->Execute(Statement{"INSERT INTO ENDMIL(model) VALUES(?)", {Value("E1")}});
    EXPECT_EQ(Rows(*c, "ENDMIL"), 1);
  }
  EXPECT_EQ(Bytes(empty).substr(0, 16), std::string("SQLite format 3\0", 16));
}

TEST_F(ProviderHostile, NoStatementCreatesOrAttachesAFile) {
  const auto c = Connect();
  c->Execute(Statement{"CREATE TABLE ENDMIL(model TEXT(254))", {}});
  const size_t before = FilesInFolder();
  const std::string copy = (dir_ / "copy.db").string();
  const std::string statements[] = {
      "VACUUM INTO '" + copy + "'",
      "vacuum main into '" + copy + "'",
      "/* first */ -- a comment\n  VACUUM INTO '" + copy + "'",
      "VACUUM",
      "ATTACH DATABASE '" + copy + "' AS other",
      "attach '" + copy + "' as other",
  };
  for (const std::string& sql : statements) {
    SCOPED_TRACE(sql);
    EXPECT_RUNTIME_ERROR(c->Execute(Statement{sql, {}}), dberr::kProvider);
    EXPECT_FALSE(std::filesystem::exists(copy));
  }
  // A bound text naming the file is still no way to attach it.
  EXPECT_RUNTIME_ERROR(c->Execute(Statement{"ATTACH ? AS other", {Value(copy)}}),
                       dberr::kProvider);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(FilesInFolder(), before);
  // The connection still works.
  c->Execute(Statement{"INSERT INTO ENDMIL(model) VALUES(?)", {Value("E1")}});
  EXPECT_EQ(Rows(*c, "ENDMIL"), 1);
}

TEST_F(ProviderHostile, OnlyRegularFilesAreOpenedAndTheRefusalSaysWhatThePathIs) {
  const auto fifo = dir_ / "pipe.db";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const auto folder = dir_ / "folder.db";
  std::filesystem::create_directory(folder);
  const auto link = dir_ / "link.db";
  std::filesystem::create_symlink(fifo, link);
  struct Case { std::filesystem::path path; const char* what; };
  const Case cases[] = {
      {fifo, "a FIFO"}, {link, "a FIFO"}, {folder, "a directory"}, {"/dev/null", "a device"}};
  for (const Case& k : cases) {
    for (const bool read_only : {false, true}) {
      SCOPED_TRACE(k.path.string() + (read_only ? " read-only" : ""));
      auto c = provider::NewConnection(provider::OpenOptions{.read_only = read_only});
      auto opened = std::async(std::launch::async, [&] {
        try {
          c->Open(krv::database::ConnectionText(k.path.string()));
          return std::string("opened");
        } catch (const krv::RuntimeError& e) {
          return std::to_string(e.number()) + " " + e.description();
        }
      });
      if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "Open still waits after 5 s";
        // A writer that comes and goes lets the waiting open go on.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
      const std::string result = opened.get();
      EXPECT_EQ(result.rfind(std::to_string(dberr::kProvider) + " ", 0), 0u) << result;
      EXPECT_NE(result.find(k.what), std::string::npos) << result;
      EXPECT_NE(result.find(k.path.string()), std::string::npos) << result;
      EXPECT_FALSE(c->IsOpen());
    }
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// A file that nobody may write (mode 0444) is read-only for every user, root included, as the
// workbook's save treats such a file: it opens and reads, and fails at the first write.
TEST_F(ProviderHostile, AFileNobodyMayWriteIsNeverWritten) {
  {
    const auto c = Connect();
    c->Execute(Statement{"CREATE TABLE ENDMIL(model TEXT(254), noseR DOUBLE)", {}});
    c->Execute(Statement{"INSERT INTO ENDMIL(model, noseR) VALUES(?, ?)", {Value("E1"), Value(0.5)}});
  }
  namespace fs = std::filesystem;
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = Bytes(path_);
  const auto c = Connect();
  EXPECT_EQ(Rows(*c, "ENDMIL"), 1);
  const Statement writes[] = {
      {"INSERT INTO ENDMIL(model, noseR) VALUES(?, ?)", {Value("E2"), Value(1.0)}},
      {"UPDATE ENDMIL SET noseR = ? WHERE model = ?", {Value(2.0), Value("E1")}},
      {"DELETE FROM ENDMIL WHERE model = ?", {Value("E1")}},
      {"CREATE TABLE OTHER(x TEXT)", {}},
  };
  for (const Statement& s : writes) {
    SCOPED_TRACE(s.text);
    EXPECT_RUNTIME_ERROR_CONTAINING(c->Execute(s), dberr::kProvider, "readonly");
    // In a transaction too: the write fails and the rollback finds the transaction.
    c->BeginTrans();
    EXPECT_RUNTIME_ERROR(c->Execute(s), dberr::kProvider);
    c->RollbackTrans();
  }
  EXPECT_EQ(Rows(*c, "ENDMIL"), 1);
  c->Close();
  EXPECT_EQ(Bytes(path_), before);
  // One write permission, for anyone, makes it writable again.
  fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
  const auto w = Connect();
  w->Execute(Statement{"INSERT INTO ENDMIL(model, noseR) VALUES(?, ?)", {Value("E2"), Value(1.0)}});
  EXPECT_EQ(Rows(*w, "ENDMIL"), 2);
}

// Text that is not valid UTF-8 or that holds a NUL character, written by another program, is
// refused when it is read, with the table, the column and the row (by the table's first
// column) in the message. The other values of the row and the other rows read as before.
TEST_F(ProviderHostile, TextThatIsNoValidUtf8OrHoldsANulIsRefusedWhereItIsRead) {
  const auto c = Connect();
  c->Execute(Statement{krv::test::kCreateEndmil, {}});
  c->Execute(Statement{"CREATE TABLE ALL_DATA_KRV_E(ID COUNTER PRIMARY KEY, comment TEXT(254), "
                       "Machine TEXT(254))", {}});
  // Bytes stored as text and as a blob, as a program that does not check them writes them.
  const char* rows[] = {
      "INSERT INTO ENDMIL(model, maker, noseR) VALUES('E1', 'good', 0.5)",
      "INSERT INTO ENDMIL(model, maker, noseR) VALUES(CAST(x'4580' AS TEXT), 'ok', 1.0)",
      "INSERT INTO ENDMIL(model, maker, noseR) VALUES('E3', CAST(x'61006200' AS TEXT), 2.0)",
      "INSERT INTO ENDMIL(model, maker, noseR) VALUES('E4', x'c0af', 3.0)",
      // Past the first eight characters: a NUL, a sequence cut short at the end.
      "INSERT INTO ENDMIL(model, maker, noseR) VALUES('E5', "
      "CAST(x'6162636465666768696a6b6c6d6e6f7000' AS TEXT), 4.0)",
      "INSERT INTO ENDMIL(model, maker, noseR) VALUES('E6', "
      "CAST(x'616263646566676869e38182e3' AS TEXT), 5.0)",
      "INSERT INTO ALL_DATA_KRV_E(ID, comment, Machine) VALUES(7, CAST(x'eda080' AS TEXT), 'M')",
      "INSERT INTO ALL_DATA_KRV_E(ID, comment, Machine) VALUES(8, 'fine', 'M')",
  };
  for (const char* sql : rows) c->Execute(Statement{sql, {}});

  struct Case {
    const char* sql;
    int row;        // 0-based row of the result
    const char* field;
    const char* place;  // what the message names
    const char* why;
  };
  const Case cases[] = {
      {"SELECT model FROM ENDMIL ORDER BY rowid", 1, "model",
       "table ENDMIL, column model, row model = \"E\\x80\"", "not valid UTF-8"},
      {"SELECT * FROM ENDMIL ORDER BY rowid", 2, "maker",
       "table ENDMIL, column maker, row model = \"E3\"", "NUL"},
      {"SELECT * FROM ENDMIL ORDER BY rowid", 3, "maker",
       "table ENDMIL, column maker, row model = \"E4\"", "not valid UTF-8"},
      {"SELECT * FROM ENDMIL ORDER BY rowid", 4, "maker",
       "table ENDMIL, column maker, row model = \"E5\"", "NUL"},
      {"SELECT * FROM ENDMIL ORDER BY rowid", 5, "maker",
       "table ENDMIL, column maker, row model = \"E6\"", "not valid UTF-8"},
      // The row's model is looked up when the result does not hold it.
      {"SELECT DISTINCT maker FROM ENDMIL ORDER BY rowid", 2, "maker",
       "table ENDMIL, column maker, row model = \"E3\"", "NUL"},
      {"SELECT comment, Machine FROM ALL_DATA_KRV_E ORDER BY ID", 0, "comment",
       "table ALL_DATA_KRV_E, column comment, row ID = 7", "not valid UTF-8"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    const auto rs = c->Execute(Statement{k.sql, {}});
    for (int r = 0; r < k.row; ++r) rs->MoveNext();
    KRV_EXPECT_RAISES_(rs->Fields(k.field)->Value(), dberr::kProvider,
                       EXPECT_NE(krv_e_.description().find(k.place), std::string::npos)
                           << krv_e_.description();
                       EXPECT_NE(krv_e_.description().find(k.why), std::string::npos)
                           << krv_e_.description());
  }
  // The other columns of a refused row read as stored.
  const auto rs = c->Execute(Statement{"SELECT * FROM ENDMIL WHERE model = 'E3'", {}});
  EXPECT_EQ(rs->Fields("noseR")->Value().AsDouble(), 2.0);
  EXPECT_EQ(rs->Fields("model")->Value().AsString(), "E3");
  const auto good = c->Execute(Statement{"SELECT Machine FROM ALL_DATA_KRV_E WHERE ID = 7", {}});
  EXPECT_EQ(good->Fields(0)->Value().AsString(), "M");
}

}  // namespace
