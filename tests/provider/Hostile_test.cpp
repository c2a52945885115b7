// Hostile values and files on real SQLite files: each is refused with the provider's error
// and leaves the database (and the folder) as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
      {"empty.db", ""},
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

}  // namespace
