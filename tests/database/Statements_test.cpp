/*
 * Checks three parts of the database layer. DisplayText turns a statement and its values into one
 * readable SQL text. ConnectionText must build a text that parses back to the same data source
 * path. The table and column lists, with their Check functions, raise runtime error 5 on any name
 * outside the lists. Each case table is walked under SCOPED_TRACE, so a failing row names its own
 * reason.
 */
#include "database/Statements.h"

#include <gtest/gtest.h>

#include "provider/ConnectionText.h"
#include "runtime/Dates.h"
#include "tests/support/Assertions.h"

namespace {

using krv::Value;
using krv::database::DisplayText;
using krv::host::Statement;

// One row of the DisplayText table: the statement with its positional values, the text expected
// back, and the reason that SCOPED_TRACE prints when the row fails.
struct DisplayCase { Statement statement; const char* shown; const char* why; };

TEST(DisplayText, InlinesValuesAsTheProgramWritesThem) {
  // Each row pins one inlining rule. Texts go between apostrophes with inner apostrophes doubled;
  // numbers and Booleans stay bare; Null is written as Null; dates use the host's date text. A ?
  // is replaced only outside quoted literals, bracketed or double-quoted names and -- comments.
  // The last row shows that a ? with no value left stays as written.
  const DisplayCase cases[] = {
      {{"DELETE FROM POST_PROGRAM_KRV_E WHERE POST_NAME = ?;", {Value("O'Brien")}},
       "DELETE FROM POST_PROGRAM_KRV_E WHERE POST_NAME = 'O''Brien';", "apostrophe doubled"},
      {{"SELECT * FROM ENDMIL WHERE model = ?;", {Value("x' OR 'a'='a")}},
       "SELECT * FROM ENDMIL WHERE model = 'x'' OR ''a''=''a';", "injection text stays a text"},
      {{"UPDATE ENDMIL SET noseR = ?, feed = ? WHERE model = ?;",
        {Value(0.5), Value(int32_t{1200}), Value("E1")}},
       "UPDATE ENDMIL SET noseR = 0.5, feed = 1200 WHERE model = 'E1';", "numbers bare"},
      {{"UPDATE POST_PROGRAM_KRV_E SET PHeadPercent = ?, PEndPercent = ?, Macro_V = ? WHERE "
        "POST_NAME = ?;",
        {Value(true), Value(false), Value::Null(), Value("")}},
       "UPDATE POST_PROGRAM_KRV_E SET PHeadPercent = TRUE, PEndPercent = FALSE, Macro_V = Null "
       "WHERE POST_NAME = '';",
       "Booleans, Null, the empty text"},
      // 2024-05-01 is serial 45413; 10:20:30 is 37230 s of 86400.
      {{"INSERT INTO ALL_DATA_KRV_E(createdDate) VALUES(?);",
        {Value::Date(45413.0 + 37230.0 / 86400.0)}},
       "INSERT INTO ALL_DATA_KRV_E(createdDate) VALUES('2024/5/1 10:20:30');",
       "a date as the host's text between apostrophes"},
      {{"SELECT '?' AS [a?], \"b?\" FROM T WHERE x = ? -- why?\n;", {Value(int32_t{7})}},
       "SELECT '?' AS [a?], \"b?\" FROM T WHERE x = 7 -- why?\n;",
       "question marks in literals, names and comments are no placeholders"},
      {{"SELECT ? , ?", {Value(int32_t{1})}}, "SELECT 1 , ?", "a placeholder without value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(DisplayText(c.statement), c.shown);
  }
}

// Each path carries something that could end or split a connection setting: a semicolon with a
// key=value pair inside, a Data Source= fragment, a double quote or an apostrophe. Parsing the
// built text back must give the same path and the fixed provider, so the path never becomes a
// second setting.
TEST(ConnectionText, QuotesThePathSoThatItStaysOnePath) {
  for (const char* path : {"/data/settings.db", "/data/a;Provider=Other;b.db",
                           "/data/Data Source=x.db", "/data/say \"hi\".db", "/data/it's.db"}) {
    SCOPED_TRACE(path);
    const auto settings = krv::provider::ParseConnectionText(krv::database::ConnectionText(path));
    EXPECT_EQ(settings.data_source, path);
    EXPECT_EQ(settings.provider, "Microsoft.ACE.OLEDB.12.0");
  }
}

// Table names match exactly, with no case folding and no trailing space or semicolon. Column names
// ignore case, are known only for their own table, and an unknown table has no known columns.
TEST(Identifiers, OnlyTheProgramsTablesAndColumns) {
  using krv::database::IsKnownColumn;
  using krv::database::IsKnownTable;
  // The counts pin both column lists, so a column added to or dropped from either list shows up
  // here.
  EXPECT_EQ(krv::database::kAllDataKrvEColumns.size(), 31u);
  EXPECT_EQ(krv::database::kPostProgramKrvEColumns.size(), 37u);
  for (const char* t : {"ALL_DATA_KRV_E", "POST_PROGRAM_KRV_E", "ENDMIL", "ALL_DATA"})
    EXPECT_TRUE(IsKnownTable(t)) << t;
  for (const char* t : {"all_data_krv_e", "ENDMIL;", "sqlite_master", "", "ENDMIL "})
    EXPECT_FALSE(IsKnownTable(t)) << t;
  // Column names match without regard to case, as the job code reads z, mn, machine.
  EXPECT_TRUE(IsKnownColumn("ALL_DATA_KRV_E", "z"));
  EXPECT_TRUE(IsKnownColumn("ALL_DATA_KRV_E", "hobGeneration"));
  EXPECT_TRUE(IsKnownColumn("POST_PROGRAM_KRV_E", "BEGINING_OF_PROGRAM"));
  EXPECT_TRUE(IsKnownColumn("ENDMIL", "noseR"));
  EXPECT_TRUE(IsKnownColumn("ALL_DATA", "ID"));
  EXPECT_FALSE(IsKnownColumn("ENDMIL", "POST_NAME"));  // a column of another table
  EXPECT_FALSE(IsKnownColumn("POST_PROGRAM_KRV_E", "POST_NAME = '' OR 1=1 --"));
  EXPECT_FALSE(IsKnownColumn("POST_PROGRAM_KRV_E", "[POST_NAME]"));
  EXPECT_FALSE(IsKnownColumn("NOPE", "ID"));
  // CheckColumn accepts a name in other case. CheckColumn and CheckTable raise error 5 for any
  // name outside the lists, including a table name written in other case.
  EXPECT_NO_THROW(krv::database::CheckColumn("POST_PROGRAM_KRV_E", "post_name"));
  EXPECT_RUNTIME_ERROR(krv::database::CheckColumn("POST_PROGRAM_KRV_E", "x; DROP TABLE ENDMIL"), 5);
  EXPECT_RUNTIME_ERROR(krv::database::CheckColumn("Endmil", "model"), 5);
  EXPECT_RUNTIME_ERROR(krv::database::CheckTable("ENDMIL WHERE 1=1"), 5);
}

}  // namespace
