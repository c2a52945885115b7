// The shared connection, the path dialog of the menu and the statement builders.
#include "database/DbConnection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "database/DbSetup.h"
#include "host/Constants.h"
#include "provider/DateText.h"
#include "runtime/Array.h"
#include "runtime/Dates.h"
#include "tests/database/DatabaseSession.h"
#include "tests/support/Assertions.h"

namespace krv::database {
namespace {

using test::DatabaseSession;

// DatabaseSession gives each test a fresh folder with empty settings.db and machining.db. Their
// paths are in the menu's K24 and K27, which the open functions read.
class Connection : public DatabaseSession {};

TEST_F(Connection, OpenWithoutRecordsetKeepsTheRecordsetMadeEarlier) {
  // The flag is a named bool because the open and close functions take it by reference, as the
  // exports also do.
  bool with_rs = true;
  OpenSettingsDb(with_rs);
  // This is the recordset made by the first open. The second open, without a recordset, must leave
  // it in place.
  const host::RecordsetRef earlier = db_connection.dbRecordset;
  ASSERT_NE(earlier, nullptr);
  const host::ConnectionRef first = db_connection.dbConnection;

  bool without_rs = false;
  OpenSettingsDb(without_rs);
  EXPECT_EQ(db_connection.dbRecordset, earlier);
  // The second open creates a new connection object, even though the first is still open.
  EXPECT_NE(db_connection.dbConnection, first);  // a new object replaces the reference
  EXPECT_TRUE(db_connection.dbConnection->IsOpen());
  // The module dropped its reference without closing; the test's copy in first keeps the old
  // connection alive.
  EXPECT_TRUE(first->IsOpen());  // released by the module, not closed

  // Even with the flag false, closing clears both references, including the recordset made
  // earlier.
  CloseDb(without_rs);
  ExpectNoReferences();
}

TEST_F(Connection, CloseWithoutRecordsetAfterAnOpenedQuery) {
  // The table is seeded through the test's own connection before the module opens the file.
  Run(machining, "CREATE TABLE T(a TEXT(254));");
  Run(machining, {"INSERT INTO T(a) VALUES(?);", {krv::Value("x")}});
  bool with_rs = true;
  OpenMachiningDb(with_rs);
  const host::RecordsetRef rs = db_connection.dbRecordset;
  // The recordset is opened on the module's connection, so closing that connection has to deal
  // with it.
  rs->Open("SELECT a FROM T;", db_connection.dbConnection);
  EXPECT_EQ(krv::ToText(rs->Fields("a")->Value()), "x");

  bool without_rs = false;
  // The flag is false, yet the open recordset is closed too.
  CloseDb(without_rs);
  ExpectNoReferences();
  EXPECT_FALSE(rs->IsOpen());  // closed together with its connection
  // Nothing holds the file: another connection writes at once.
  Run(machining, {"INSERT INTO T(a) VALUES(?);", {krv::Value("y")}});
}

// With the flag true, both the recordset and its connection end up closed and released.
TEST_F(Connection, CloseWithRecordsetClosesBoth) {
  bool with_rs = true;
  OpenSettingsDb(with_rs);
  const host::ConnectionRef c = db_connection.dbConnection;
  db_connection.dbRecordset->Open("SELECT 1;", c);
  CloseDb(with_rs);
  ExpectNoReferences();
  EXPECT_FALSE(c->IsOpen());
}

// An empty path raises the provider's error number, and its description says which cell to fill.
// No box is shown, and TearDown fails on any box nobody queued.
TEST_F(Connection, EmptyPathFailsWithTheProvidersErrorAndNoMessage) {
  // The machining row is cleared first, and its description names K27.
  SetPath(kMachiningPathRow, "");
  bool machining_rs = false;
  // The description names the cell and the menu button that fills it.
  EXPECT_RUNTIME_ERROR_DESCRIPTION(
      OpenMachiningDb(machining_rs), host::dberr::kProvider,
      "「メニュー画面」の K27 に加工データのデータベースファイルが選ばれていません。\r\n"
      "「加工データのデータベースを選択」ボタンでファイルを選んで下さい。");
  // The settings row is cleared next, and its description names K24.
  SetPath(kSettingsPathRow, "");
  bool with_rs = true;
  EXPECT_RUNTIME_ERROR_DESCRIPTION(
      OpenSettingsDb(with_rs), host::dberr::kProvider,
      "「メニュー画面」の K24 に設定情報のデータベースファイルが選ばれていません。\r\n"
      "「設定情報のデータベースを選択」ボタンでファイルを選んで下さい。");
  // The new objects are in place, unopened.
  ASSERT_NE(db_connection.dbConnection, nullptr);
  // Even after the failure, a fresh unopened connection is in place, and a recordset is made
  // because the flag is true.
  EXPECT_FALSE(db_connection.dbConnection->IsOpen());
  EXPECT_NE(db_connection.dbRecordset, nullptr);

  // Call expects kOk, so through the export the failure does not escape as an error, and the empty
  // box list shows it was not shown either.
  Call("DbConnection_OpenSettingsDb", {krv::Value(true)});  // ends quietly
  EXPECT_TRUE(boxes->Boxes().empty());
}

// A cell of blanks (spaces, a tab, the full-width space) names no file: it is read as empty
// and named, as an empty cell is.
TEST_F(Connection, ABlankPathIsAnEmptyCell) {
  // The last two entries hold the full-width space as UTF-8, alone and between two spaces. Each
  // blank must give the same K27 message as an empty cell.
  for (const char* blank : {" ", "   ", "\t", "\xE3\x80\x80", " \xE3\x80\x80 "}) {
    SCOPED_TRACE(blank);
    SetPath(kMachiningPathRow, blank);
    bool without_rs = false;
    EXPECT_RUNTIME_ERROR_DESCRIPTION(
        OpenMachiningDb(without_rs), host::dberr::kProvider,
        "「メニュー画面」の K27 に加工データのデータベースファイルが選ばれていません。\r\n"
        "「加工データのデータベースを選択」ボタンでファイルを選んで下さい。");
  }
}

// Existence is checked afterwards, so an open that made the file as a side effect would fail this
// check.
TEST_F(Connection, MissingFileIsNotCreated) {
  const auto missing = dir / "missing.db";
  SetPath(kMachiningPathRow, missing.string());
  bool without_rs = false;
  EXPECT_RUNTIME_ERROR(OpenMachiningDb(without_rs), host::dberr::kProvider);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// The file name holds ';' and 'Data Source=', which could split a key=value connection text.
// Finding Marker, with no b.db appearing, shows the whole path reached one file.
TEST_F(Connection, PathWithSemicolonAndEqualsOpensExactlyThatFile) {
  const auto odd = dir / "a;Data Source=b.db";
  provider::CreateEmptyDatabase(odd);
  Run(odd, "CREATE TABLE Marker(a TEXT);");
  SetPath(kSettingsPathRow, odd.string());
  bool with_rs = true;
  OpenSettingsDb(with_rs);
  db_connection.dbRecordset->Open("SELECT name FROM sqlite_master WHERE name = 'Marker';",
                                  db_connection.dbConnection);
  EXPECT_FALSE(db_connection.dbRecordset->Eof());
  CloseDb(with_rs);
  EXPECT_FALSE(std::filesystem::exists(dir / "b.db"));
  // The catalogue takes the same connection text.
  Run(odd, "CREATE TABLE POST_PROGRAM_KRV_E(POST_NAME TEXT(254));");
  // TableExists finds the table just created in the odd file, so its lookup reaches that same
  // file.
  EXPECT_TRUE(TableExists("POST", "POST_PROGRAM_KRV_E"));
}

// The exports receive the flag as a Value. Call checks each returns kOk, and closing with false
// still releases both references.
TEST_F(Connection, ExportsPassTheFlagByReferenceAndCloseReleasesBoth) {
  Call("DbConnection_OpenSettingsDb", {krv::Value(true)});
  ASSERT_NE(db_connection.dbConnection, nullptr);
  EXPECT_TRUE(db_connection.dbConnection->IsOpen());
  Call("DbConnection_CloseDb", {krv::Value(false)});
  ExpectNoReferences();
}

// reset and term clear the module's references without closing, and restore its fields to their
// starting values.
TEST_F(Connection, ResetAndTerminatorReleaseWithoutClosing) {
  bool with_rs = true;
  OpenSettingsDb(with_rs);
  const host::ConnectionRef held = db_connection.dbConnection;
  // These fields get non-default values first, so that clearing them can be seen.
  db_connection.sqlText = "SELECT 1;";
  db_connection.calendarDate = krv::Value::Date(45292);
  db_connection.calendarDatePicked = true;
  db_connection.reset();
  ExpectNoReferences();
  EXPECT_TRUE(held->IsOpen());  // released, not closed: the test still holds it
  EXPECT_EQ(db_connection.sqlText, "");
  // calendarDate goes back to a Date of serial 0, not to an empty value.
  EXPECT_EQ(db_connection.calendarDate.kind(), krv::Kind::Date);
  EXPECT_EQ(db_connection.calendarDate.AsDate(), 0.0);
  EXPECT_FALSE(db_connection.calendarDatePicked);

  // term is checked on the connection reference and sqlText only.
  db_connection.sqlText = "x";
  db_connection.dbConnection = held;
  db_connection.term();
  EXPECT_EQ(db_connection.dbConnection, nullptr);
  EXPECT_EQ(db_connection.sqlText, "");
}

// ---- ChooseDbFile ---------------------------------------------------------------------------

class ChooseFile : public DatabaseSession {};

// Row 24, column 11 is K24, the settings path cell. Of the files chosen, only the first is
// written.
TEST_F(ChooseFile, SeveralChosenWritesTheFirstAndProtectsTheMenuAgain) {
  menu->Protect();
  dialogs->ChooseSeveral({"/data/first.db", "/data/second.db"});
  Call("DbConnection_ChooseDbFile", {krv::Value(int16_t{24}), krv::Value(int16_t{11})});
  EXPECT_EQ(krv::ToText(MenuCell(24)), "/data/first.db");
  EXPECT_TRUE(menu->ProtectContents());
  ASSERT_EQ(dialogs->Calls().size(), 1u);
  EXPECT_EQ(dialogs->Calls()[0].kind, workbench::DialogKind::FileOpen);
  // The dialog opens in the template's folder, with a trailing slash.
  EXPECT_EQ(dialogs->Calls()[0].initial, dir.string() + "/");
  EXPECT_EQ(dialogs->Calls()[0].title, "");
  // Choosing a file shows no box.
  EXPECT_TRUE(boxes->Boxes().empty());
}

// Called directly with int16_t variables, since the row and column are passed by reference. The
// menu is protected after the write, even though it started unprotected.
TEST_F(ChooseFile, UnprotectedMenuIsProtectedAfterTheWrite) {
  menu->Unprotect();
  dialogs->Choose("/data/jobs.db");
  int16_t row = 27, col = 11;
  ChooseDbFile(row, col);
  EXPECT_EQ(krv::ToText(MenuCell(27)), "/data/jobs.db");
  EXPECT_TRUE(menu->ProtectContents());
}

// Cancelling shows one OK-only box with the default title. The queued vbOK answers it; without the
// answer, TearDown would fail the test.
TEST_F(ChooseFile, CancelShowsTheMessageAndLeavesTheCell) {
  menu->Protect();
  const krv::Value before = MenuCell(24);
  dialogs->Cancel();
  boxes->Queue(host::vbOK);
  Call("DbConnection_ChooseDbFile", {krv::Value(int16_t{24}), krv::Value(int16_t{11})});
  EXPECT_EQ(Prompts(), std::vector<std::string>{"キャンセルされました。"});
  ExpectOkOnlyBoxes();
  EXPECT_EQ(krv::ToText(MenuCell(24)), krv::ToText(before));
  EXPECT_TRUE(menu->ProtectContents());
}

// ---- Statement builders ---------------------------------------------------------------------

struct Row {
  // One field of the list: the column name, its value, and the declared type text the builders
  // switch on.
  const char* name;
  krv::Value value;
  const char* type;
};

// The result is a rows-by-3 matrix: column 0 holds the name, 1 the value, 2 the type. first_row
// shifts the row bounds; for example, three rows from 1 give rows 1..3 and columns 0..2, as a read
// range does.
krv::Array FieldList(const std::vector<Row>& rows, int32_t first_row = 0) {
  krv::Array a = krv::Array::Matrix(first_row, first_row + static_cast<int32_t>(rows.size()) - 1,
                                    0, 2);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int32_t r = first_row + static_cast<int32_t>(i);
    a(r, 0) = krv::Value(rows[i].name);
    a(r, 1) = rows[i].value;
    a(r, 2) = krv::Value(rows[i].type);
  }
  return a;
}

// The rows cover text, a number, and an empty number that becomes Null.
const std::vector<Row> kExampleRows = {
    {"productionNum", krv::Value("A-1"), "String"},
    {"Z", krv::Value(20.0), "Number"},
    {"Mn", krv::Value(), "Number"},
};

class Builders : public DatabaseSession {};

// The key value 12.0 is written as the quoted text '12', and Mn's empty value becomes Null in both
// statements.
TEST_F(Builders, TheTwoWorkedExamples) {
  EXPECT_EQ(BuildInsertSql("ALL_DATA_KRV_E", FieldList(kExampleRows)),
            "INSERT INTO ALL_DATA_KRV_E ([productionNum],[Z],[Mn]) VALUES ('A-1',20,Null);");
  EXPECT_EQ(BuildUpdateSql("ALL_DATA_KRV_E", FieldList(kExampleRows), "ID", krv::Value(12.0)),
            "UPDATE ALL_DATA_KRV_E SET [productionNum]='A-1',[Z]=20,[Mn]=Null WHERE [ID]='12';");
  // Through the exports, the rows starting at 1 as a range reads them.
  EXPECT_EQ(krv::ToText(Call("DbConnection_BuildInsertSql",
                             {krv::Value("ALL_DATA_KRV_E"), krv::Value(FieldList(kExampleRows, 1))})),
            "INSERT INTO ALL_DATA_KRV_E ([productionNum],[Z],[Mn]) VALUES ('A-1',20,Null);");
}

// insert is the text after "VALUES (" without the closing ");", and update is the SET list.
struct BuilderCase {
  const char* why;
  std::vector<Row> rows;
  const char* insert;  // the VALUES list
  const char* update;  // the SET list
};

TEST_F(Builders, ValuesByType) {
  const BuilderCase cases[] = {
      {"empty text stays '', empty number and date become Null",
       {{"comment", krv::Value(""), "String"},
        {"Z", krv::Value(""), "Number"},
        {"createdDate", krv::Value(), "Date"}},
       "'',Null,Null",
       "[comment]='',[Z]=Null,[createdDate]=Null"},
      {"apostrophes doubled",
       {{"customerName", krv::Value("O'Brien"), "String"}},
       "'O''Brien'",
       "[customerName]='O''Brien'"},
      {"a lower-case type is not recognised: left out by both",
       {{"partName", krv::Value("gear"), "string"}, {"Pa", krv::Value(20.0), "Number"}},
       "20",
       "[Pa]=20"},
      {"Booleans and decimals as CStr writes them",
       {{"Beta", krv::Value(true), "YesNo"}, {"Mn", krv::Value(1.25), "Number"}},
       "True,1.25",
       "[Beta]=True,[Mn]=1.25"},
      {"a date between # (2024-01-01 12:00 is serial 45292.5)",
       {{"updateTime", krv::Value::Date(45292.5), "Date"}},
       "#2024/1/1 12:00:00#",
       "[updateTime]=#2024/1/1 12:00:00#"},
  };
  for (const BuilderCase& c : cases) {
    SCOPED_TRACE(c.why);
    const krv::Array list = FieldList(c.rows);
    const std::string insert = BuildInsertSql("ALL_DATA_KRV_E", list);
    // 8 is the length of "VALUES (", so the substring is the values and the closing ");".
    EXPECT_EQ(insert.substr(insert.find("VALUES (") + 8), std::string(c.insert) + ");");
    // A key of 1.0 becomes '1' in the WHERE clause.
    EXPECT_EQ(BuildUpdateSql("ALL_DATA_KRV_E", list, "ID", krv::Value(1.0)),
              "UPDATE ALL_DATA_KRV_E SET " + std::string(c.update) + " WHERE [ID]='1';");
  }
}

// Every apostrophe in the key value is doubled, so the whole value stays a single quoted literal.
TEST_F(Builders, KeyValueApostrophesDoubled) {
  EXPECT_EQ(BuildUpdateSql("POST_PROGRAM_KRV_E", FieldList({{"NCdevice", krv::Value("X"), "String"}}),
                           "POST_NAME", krv::Value("x' OR 'a'='a")),
            "UPDATE POST_PROGRAM_KRV_E SET [NCdevice]='X' WHERE [POST_NAME]='x'' OR ''a''=''a';");
}

// A list the builders must refuse. key differs from "ID" only in the key-field case.
struct RefusedCase {
  const char* why;
  const char* table;
  std::vector<Row> rows;
  const char* key;
};

// Through the exports, a refused list comes back as an error Value, not a raised error. Text is
// refused for Number even when it is numeric, and a Date row needs a Date value, not a number.
TEST_F(Builders, RefusedListsGiveValueError) {
  const RefusedCase cases[] = {
      {"a table that is not the program's", "Users", kExampleRows, "ID"},
      {"a field that is not the table's", "ALL_DATA_KRV_E",
       {{"Z]=1;--", krv::Value(1.0), "Number"}}, "ID"},
      {"a key field that is not the table's", "ALL_DATA_KRV_E", kExampleRows, "ID]=1 OR [ID"},
      {"text for a number", "ALL_DATA_KRV_E", {{"Z", krv::Value("1;DROP"), "Number"}}, "ID"},
      {"numeric text for a number", "ALL_DATA_KRV_E", {{"Z", krv::Value("20"), "Number"}}, "ID"},
      {"text for a yes/no value", "ALL_DATA_KRV_E", {{"Z", krv::Value("TRUE"), "YesNo"}}, "ID"},
      {"text for a date", "ALL_DATA_KRV_E",
       {{"createdDate", krv::Value("2024/1/1#"), "Date"}}, "ID"},
      {"a number for a date", "ALL_DATA_KRV_E", {{"createdDate", krv::Value(45292.0), "Date"}},
       "ID"},
      {"no row of a known type", "ALL_DATA_KRV_E", {{"Z", krv::Value(1.0), "number"}}, "ID"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.why);
    const krv::Value list(FieldList(c.rows));
    // The INSERT takes no key. It is skipped for the bad-key case, where it would be built
    // normally.
    if (std::string(c.key) == "ID") {  // the INSERT has no key
      const krv::Value insert = Call("DbConnection_BuildInsertSql", {krv::Value(c.table), list});
      ASSERT_TRUE(insert.IsError()) << krv::ToText(insert);
      // The INSERT's error code is checked; the UPDATE is checked only for being an error.
      EXPECT_EQ(insert.AsError(), 2015);
    }
    const krv::Value update = Call("DbConnection_BuildUpdateSql",
                                   {krv::Value(c.table), list, krv::Value(c.key), krv::Value(1.0)});
    ASSERT_TRUE(update.IsError()) << krv::ToText(update);
  }
}

// Matrix(0, -1, 0, 2) has no rows. Called directly, both builders raise kInvalidArgument instead
// of returning an error Value.
TEST_F(Builders, EmptyListIsAnError) {
  const krv::Array empty = krv::Array::Matrix(0, -1, 0, 2);
  EXPECT_RUNTIME_ERROR(BuildInsertSql("ALL_DATA_KRV_E", empty), krv::err::kInvalidArgument);
  EXPECT_RUNTIME_ERROR(BuildUpdateSql("ALL_DATA_KRV_E", empty, "ID", krv::Value(1.0)),
                       krv::err::kInvalidArgument);
}

// SQLite's date texts, as a table without declared column types delivers them, against the
// calendar's serials.
TEST(SqliteDateText, ReadsSqlitesFormsAndNothingElse) {
  // 2024 is a leap year, so this serial exists and the "2023-02-29" case below has no day.
  const double day = krv::DateSerial(2024, 2, 29);
  struct Case {
    const char* text;
    std::optional<double> serial;
  };
  // Accepted forms are four-digit years with two-digit fields, an optional " " or "T" before the
  // time, minutes with optional seconds, and a fraction after the seconds. Everything else, the
  // empty text included, gives no value.
  const Case cases[] = {
      {"2024-02-29", day},
      {"2024-02-29 13:05", day + (13 * 3600 + 5 * 60) / 86400.0},
      {"2024-02-29 13:05:09", day + (13 * 3600 + 5 * 60 + 9) / 86400.0},
      {"2024-02-29T13:05:09.25", day + (13 * 3600 + 5 * 60 + 9.25) / 86400.0},
      {"1899-12-30", 0.0},
      // Before serial 0 the time, its fraction of a second included, counts away from zero.
      {"1899-12-29 06:00:00.5", -1.0 - (6 * 3600 + 0.5) / 86400.0},
      {"2023-02-29", std::nullopt},        // no such day
      {"2024-13-01", std::nullopt},
      {"2024-02-29 24:00:00", std::nullopt},
      {"2024-02-29 13:05:60", std::nullopt},
      {"0024-01-01", std::nullopt},        // not the year 2024
      {"2024-2-29", std::nullopt},
      {"2024/02/29", std::nullopt},
      {"2024-02-29 13", std::nullopt},
      {"2024-02-29 13:05:09.", std::nullopt},
      {"2024-02-29 13:05:09x", std::nullopt},
      {"2024-02-29  13:05", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> got = SqliteDateText(c.text);
    // ASSERT ensures *c.serial is read only when a value was expected.
    ASSERT_EQ(got.has_value(), c.serial.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.serial, 1e-9);
    }
  }
  // The provider's stored form, through both readers, to the bit: the day's serial (2024-01-01
  // is 45292, so 2024-02-29 is 45292 + 31 + 28; 0100-01-01 and 9999-12-31 are the calendar's
  // ends) and the seconds of the day over 86400, counted away from zero before serial 0.
  const struct {
    const char* text;
    double serial;
  } stored_forms[] = {
      {"2024-02-29 13:05:09", 45351.0 + 47109.0 / 86400.0},
      {"1899-12-29 06:00:00", -1.25},
      {"0100-01-01 00:00:00", -657434.0},
      {"9999-12-31 23:59:59", 2958465.0 + 86399.0 / 86400.0},
  };
  // 13*3600 + 5*60 + 9 = 47109 seconds into 2024-02-29 (serial 45351). 06:00 on 1899-12-29 is -1 -
  // 0.25 = -1.25.
  for (const auto& c : stored_forms) {
    SCOPED_TRACE(c.text);
    // EXPECT_EQ, not EXPECT_NEAR: both readers must give exactly the same double.
    EXPECT_EQ(provider::StoredTextToDate(c.text), c.serial);
    EXPECT_EQ(SqliteDateText(c.text), c.serial);
  }
  // A stored date: a Date as it is, SQLite's text, the program's own text; anything else 13.
  EXPECT_EQ(StoredDate(krv::Value::Date(day)), day);
  // SQLite's dashed text and the program's slash form with unpadded fields both give the same
  // serial.
  EXPECT_NEAR(StoredDate(krv::Value("2024-02-29 13:05:09")), day + 47109 / 86400.0, 1e-9);
  EXPECT_NEAR(StoredDate(krv::Value("2024/2/29 13:05:09")), day + 47109 / 86400.0, 1e-9);
  EXPECT_RUNTIME_ERROR(StoredDate(krv::Value("tomorrow")), krv::err::kTypeMismatch);
}

}  // namespace
}  // namespace krv::database
