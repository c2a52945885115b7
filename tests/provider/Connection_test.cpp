/*
 * Exercises the provider's connection over a SQLite file from the TempDatabase fixture. It covers
 * opening and its failures, the open and closed state rules, how each column type stores and reads
 * back a Value, transactions and rollback, locking between two connections, identity after
 * inserts, and the automation-object factory. Most tests create their tables with the shared
 * CREATE statements through Connect(), run parameterized Execute calls and read single values
 * through Scalar. Failures are checked by their runtime error number, and, where it matters, by
 * their description text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "database/Statements.h"
#include "host/Database.h"
#include "provider/Provider.h"
#include "runtime/Dates.h"
#include "tests/provider/TempDatabase.h"
#include "tests/support/Assertions.h"

namespace {

using krv::Value;
using krv::host::Statement;
namespace dberr = krv::host::dberr;
namespace provider = krv::provider;

// An empty subclass gives these tests the fixture's dir_, path_ and Connect() under the suite name
// Connection.
class Connection : public krv::test::TempDatabase {};

// A missing file, or one in a missing folder, is said to be missing, and is not created.
TEST_F(Connection, MissingFileFailsSayingSoAndIsNotCreated) {
  for (const auto& missing : {dir_ / "missing.db", dir_ / "no-folder" / "missing.db"}) {
    SCOPED_TRACE(missing.string());
    auto c = provider::NewConnection();
    // The description names the given path, so the whole message is compared, not just the number.
    EXPECT_RUNTIME_ERROR_DESCRIPTION(c->Open(krv::database::ConnectionText(missing.string())),
                                     dberr::kProvider,
                                     "database " + missing.string() + ": the file does not exist");
    EXPECT_FALSE(c->IsOpen());
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
}

TEST_F(Connection, APathIsOnlyEverAFileName) {
  // This SQLite reads "file:" names as URIs (mode=rwc would create) and ":memory:" as a
  // database in memory; as paths of the connection text they name files, here missing ones.
  const auto cwd = std::filesystem::current_path();
  // The test changes into dir_ so that any file a URI-style name might create would land there and
  // be counted below; the old directory is restored afterward.
  std::filesystem::current_path(dir_);
  for (const char* path : {"file:new.db?mode=rwc", ":memory:", "file::memory:"}) {
    SCOPED_TRACE(path);
    auto c = provider::NewConnection();
    EXPECT_RUNTIME_ERROR(c->Open(krv::database::ConnectionText(path)), dberr::kProvider);
  }
  std::filesystem::current_path(cwd);
  // A single entry means that none of the three names created a file beside data.db.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);  // only the fixture's data.db
}

TEST_F(Connection, TextFileFailsAtOpen) {
  const auto text_file = dir_ / "notes.txt";
  // Two lines make the file longer than a SQLite header's 100 bytes, so Open fails on the header's
  // content with SQLite's own message.
  std::ofstream(text_file) << "This is a text file, long enough to fill a database header.\n"
                              "It has a second line so that it is more than 100 bytes long.\n";
  auto c = provider::NewConnection();
  EXPECT_RUNTIME_ERROR_CONTAINING(c->Open(krv::database::ConnectionText(text_file.string())),
                                  dberr::kProvider, "file is not a database");
  EXPECT_FALSE(c->IsOpen());
}

TEST_F(Connection, OpenStateErrors) {
  auto c = provider::NewConnection();
  // Before Open, Close, Execute and BeginTrans all report the closed-object error, and a second
  // Open on an open connection reports the open-object error.
  EXPECT_RUNTIME_ERROR(c->Close(), dberr::kObjectClosed);
  EXPECT_RUNTIME_ERROR(c->Execute("SELECT 1"), dberr::kObjectClosed);
  EXPECT_RUNTIME_ERROR(c->BeginTrans(), dberr::kObjectClosed);
  c->Open(krv::database::ConnectionText(path_.string()));
  EXPECT_RUNTIME_ERROR(c->Open(krv::database::ConnectionText(path_.string())), dberr::kObjectOpen);
  // Commit or rollback with no transaction begun is a provider error, not a state error, since the
  // connection is open.
  EXPECT_RUNTIME_ERROR(c->CommitTrans(), dberr::kProvider);    // no transaction
  EXPECT_RUNTIME_ERROR(c->RollbackTrans(), dberr::kProvider);  // no transaction
  c->Close();
  // Closing twice fails just as closing before Open does.
  EXPECT_RUNTIME_ERROR(c->Close(), dberr::kObjectClosed);
}

TEST_F(Connection, ReadOnlyFileOpensReadsAndFailsAtTheFirstWrite) {
  Connect()->Execute(krv::test::kCreateEndmil);
  // Opening read-only succeeds and the SELECT works; only the INSERT fails.
  auto c = Connect({.read_only = true});
  EXPECT_TRUE(c->Execute("SELECT * FROM ENDMIL")->Eof());
  EXPECT_RUNTIME_ERROR(c->Execute({"INSERT INTO ENDMIL(model) VALUES(?)", {Value("E1")}}),
                       dberr::kProvider);
  // In a transaction, as the record editors write: the write fails, the rollback works.
  c->BeginTrans();
  EXPECT_RUNTIME_ERROR(c->Execute({"INSERT INTO ENDMIL(model) VALUES(?)", {Value("E1")}}),
                       dberr::kProvider);
  // After the failed write the connection still counts as in a transaction, so RollbackTrans has
  // one to end.
  EXPECT_TRUE(c->InTransaction());
  c->RollbackTrans();
  EXPECT_FALSE(c->InTransaction());
}

// column names the target, stored is the bound parameter, and read is what the SELECT must give
// back, compared first by kind and then by content.
struct RoundTrip { const char* column; Value stored; Value read; const char* why; };

TEST_F(Connection, EachTypeReadsBackAsItsValue) {
  auto c = Connect();
  c->Execute(krv::test::kCreateAllDataKrvE);
  c->Execute(krv::test::kCreatePostProgramKrvE);
  // 300 characters is over the 254 that comment accepts, so this row shows that HobGeneration,
  // TEXT without a length, has no such limit.
  const std::string long_text(300, 'x');
  std::string japanese_254;
  // 254 characters of 3 bytes each make 762 bytes, so the 254 limit counts characters, not bytes.
  for (int i = 0; i < 254; ++i) japanese_254 += "歯";
  const RoundTrip cases[] = {
      {"comment", Value("歯車 O'Brien"), Value("歯車 O'Brien"), "TEXT(254), Japanese"},
      {"comment", Value(""), Value(""), "the empty text is not Null"},
      {"comment", Value(std::string(254, 'a')), Value(std::string(254, 'a')), "254 characters"},
      {"comment", Value(japanese_254), Value(japanese_254), "254 characters of 3 bytes each"},
      {"HobGeneration", Value(long_text), Value(long_text), "TEXT without length"},
      {"Z", Value(20.0), Value(20.0), "DOUBLE"},
      {"Z", Value(0.1), Value(0.1), "DOUBLE keeps every bit"},
      {"Z", Value("20"), Value(20.0), "numeric text into DOUBLE stores the number"},
      {"Z", Value(" 2.5 "), Value(2.5), "blanks around the number"},
      {"Z", Value(int32_t{17}), Value(17.0), "a Long into DOUBLE reads Double"},
      {"Z", Value::Null(), Value::Null(), "Null"},
      {"createdDate", Value::Date(45413.0 + 37230.0 / 86400.0),
       Value::Date(45413.0 + 37230.0 / 86400.0), "DATETIME"},
      {"Machine", Value(true), Value("1"), "a Boolean into a text column is its stored 1"},
  };
  // Each case inserts one row into the table created above, so the nth insert gets ID n, and id
  // follows that to read back the same row.
  int32_t id = 0;
  for (const auto& t : cases) {
    SCOPED_TRACE(t.why);
    c->Execute({"INSERT INTO ALL_DATA_KRV_E(" + std::string(t.column) + ") VALUES(?)", {t.stored}});
    ++id;
    const auto got = Scalar(*c, {"SELECT " + std::string(t.column) +
                                     " FROM ALL_DATA_KRV_E WHERE ID = ?",
                                 {Value(id)}});
    // Kinds must match first; String, Double and Date then compare content, while Null needs only
    // the kind.
    ASSERT_EQ(got.kind(), t.read.kind());
    switch (got.kind()) {
      case krv::Kind::String: EXPECT_EQ(got.AsString(), t.read.AsString()); break;
      case krv::Kind::Double: EXPECT_EQ(got.AsDouble(), t.read.AsDouble()); break;
      case krv::Kind::Date: EXPECT_EQ(got.AsDate(), t.read.AsDate()); break;
      default: break;
    }
  }
  // COUNTER reads as Long.
  EXPECT_EQ(Scalar(*c, "SELECT ID FROM ALL_DATA_KRV_E WHERE ID = 3").kind(), krv::Kind::Long);
  // BIT: Booleans store 1/0; -1 and 1 read True; a row that leaves it out reads False.
  c->Execute({"INSERT INTO POST_PROGRAM_KRV_E(POST_NAME, PHeadPercent, PEndPercent) "
              "VALUES(?, ?, ?)",
              {Value("p"), Value(true), Value(int32_t{-1})}});
  // Fields are read by position below, so this column order matters.
  const auto rs = c->Execute("SELECT PHeadPercent, PEndPercent, outputfileO, "
                             "typeof(PHeadPercent) FROM POST_PROGRAM_KRV_E");
  EXPECT_TRUE(rs->Fields(0)->Value().AsBoolean());
  EXPECT_TRUE(rs->Fields(1)->Value().AsBoolean());
  EXPECT_FALSE(rs->Fields(2)->Value().AsBoolean());
  EXPECT_EQ(rs->Fields(3)->Value().AsString(), "integer");
}

TEST_F(Connection, WrongTypesAndLengthsFail) {
  auto c = Connect();
  c->Execute(krv::test::kCreateAllDataKrvE);
  c->Execute(krv::test::kCreatePostProgramKrvE);
  // Each case binds one bad value; the message names the column and the cause and is matched as
  // part of the provider error's text.
  struct Bad { const char* sql; Value value; const char* message; };
  const Bad cases[] = {
      {"INSERT INTO ALL_DATA_KRV_E(Z) VALUES(?)", Value("abc"), "Z: data type mismatch"},
      {"INSERT INTO ALL_DATA_KRV_E(Mn) VALUES(?)", Value(""), "Mn: data type mismatch"},
      {"INSERT INTO ALL_DATA_KRV_E(Pa) VALUES(?)", Value("1e999"), "Pa: data type mismatch"},
      {"INSERT INTO ALL_DATA_KRV_E(comment) VALUES(?)", Value(std::string(255, 'a')),
       "comment: text longer than 254 characters"},
      {"INSERT INTO ALL_DATA_KRV_E(updateTime) VALUES(?)", Value("2024/5/1 10:00:00"),
       "updateTime: data type mismatch"},
      {"INSERT INTO ALL_DATA_KRV_E(updateTime) VALUES(?)", Value(45413.5),
       "updateTime: data type mismatch"},
      {"INSERT INTO POST_PROGRAM_KRV_E(PHeadPercent) VALUES(?)", Value("yes"),
       "PHeadPercent: data type mismatch"},
  };
  for (const auto& b : cases) {
    SCOPED_TRACE(b.message);
    EXPECT_RUNTIME_ERROR_CONTAINING(c->Execute({b.sql, {b.value}}), dberr::kProvider, b.message);
  }
  // No failing insert left a row behind.
  EXPECT_TRUE(c->Execute("SELECT * FROM ALL_DATA_KRV_E")->Eof());
  // Values that cannot be stored, and a count that does not match the placeholders.
  EXPECT_RUNTIME_ERROR(c->Execute({"INSERT INTO ALL_DATA_KRV_E(comment) VALUES(?)", {Value()}}),
                       13);
  // No parameters, or two parameters for one placeholder, fail with a runtime number rather than
  // the provider error of the bad values.
  EXPECT_RUNTIME_ERROR(c->Execute({"INSERT INTO ALL_DATA_KRV_E(comment) VALUES(?)", {}}), 5);
  EXPECT_RUNTIME_ERROR(
      c->Execute({"INSERT INTO ALL_DATA_KRV_E(comment) VALUES(?)", {Value("a"), Value("b")}}), 5);
}

TEST_F(Connection, DateIsEqualAfterSaveAndReload) {
  // The clock is replaced only for one Now() reading and then cleared with an empty function, so
  // no later test sees it.
  krv::SetClock([] { return int64_t{1714558830}; });  // 2024-05-01 10:20:30 (local clock)
  const double now = krv::Now();
  krv::SetClock({});
  // Now() is a day count with the time of day as the fraction: 37230 seconds divided by 86400,
  // which DATETIME must carry back exactly.
  EXPECT_EQ(now, 45413.0 + 37230.0 / 86400.0);
  {
    // The row is written and the connection closed, so the reads below come from the file through
    // a new connection.
    auto c = Connect();
    c->Execute(krv::test::kCreateAllDataKrvE);
    c->Execute({"INSERT INTO ALL_DATA_KRV_E(createdDate, updateTime) VALUES(?, ?)",
                {Value::Date(now), Value::Date(now)}});
    c->Close();
  }
  auto c = Connect();
  // typeof shows that the date was stored as text, and the comparison with the literal checks that
  // text's exact form.
  const auto rs = c->Execute("SELECT createdDate, updateTime, typeof(updateTime), updateTime "
                             "= '2024-05-01 10:20:30' FROM ALL_DATA_KRV_E");
  EXPECT_EQ(rs->Fields("createdDate")->Value().AsDate(), now);
  // Field names are matched without regard to case.
  EXPECT_EQ(rs->Fields("UPDATETIME")->Value().AsDate(), now);
  EXPECT_EQ(rs->Fields(2)->Value().AsString(), "text");
  EXPECT_EQ(rs->Fields(3)->Value().AsLong(), 1);
  // The update-time check compares the stored time with the sheet's in the statement.
  int32_t changed = 0;
  // The bound Date parameter compares equal to the stored text, so the WHERE finds the row, and
  // changed receives the number of rows updated.
  c->Execute({"UPDATE ALL_DATA_KRV_E SET comment = ? WHERE ID = ? AND updateTime = ?",
              {Value("x"), Value(int32_t{1}), Value::Date(now)}},
             &changed);
  EXPECT_EQ(changed, 1);
  c->Execute({"UPDATE ALL_DATA_KRV_E SET comment = ? WHERE ID = ? AND updateTime = ?",
              {Value("y"), Value(int32_t{1}), Value::Date(now + 1.0 / 86400.0)}},
             &changed);
  EXPECT_EQ(changed, 0);  // one second later is another time
}

TEST_F(Connection, AutoincrementNeverReusesADeletedId) {
  auto c = Connect();
  c->Execute(krv::test::kCreateAllDataKrvE);
  for (int i = 0; i < 3; ++i) c->Execute("INSERT INTO ALL_DATA_KRV_E(comment) VALUES('a')");
  int32_t deleted = 0;
  c->Execute("DELETE FROM ALL_DATA_KRV_E WHERE ID = 3", &deleted);
  EXPECT_EQ(deleted, 1);
  c->Execute("INSERT INTO ALL_DATA_KRV_E(comment) VALUES('b')");
  // AUTOINCREMENT keeps the highest ID in sqlite_sequence, so after ID 3 is deleted the next
  // insert gets 4.
  EXPECT_EQ(c->LastInsertId(), 4);  // not 3 again
}

TEST_F(Connection, IdentityInsideATransactionIsTheNewRow) {
  auto c = Connect();
  c->Execute(krv::test::kCreateAllDataKrvE);
  c->Execute("INSERT INTO ALL_DATA_KRV_E(comment) VALUES('first')");
  auto other = Connect();
  c->BeginTrans();
  c->Execute({"INSERT INTO ALL_DATA_KRV_E(createdDate) VALUES(?);", {Value::Date(45413.0)}});
  // Another connection's insert does not change this connection's identity.
  for (const char* query : {"SELECT @@IDENTITY", "select @@identity ;", " SELECT  @@IDENTITY;"}) {
    SCOPED_TRACE(query);
    // Each spelling, in any case, with extra blanks or a trailing ';', returns 2, the row just
    // inserted in the open transaction after the committed first row.
    EXPECT_EQ(Scalar(*c, query).AsLong(), 2);
  }
  EXPECT_EQ(c->LastInsertId(), 2);
  EXPECT_EQ(Scalar(*c, "SELECT createdDate FROM ALL_DATA_KRV_E WHERE ID = 2").AsDate(), 45413.0);
  c->CommitTrans();
  // Only after CommitTrans does the second connection see both rows.
  EXPECT_EQ(Scalar(*other, "SELECT COUNT(*) FROM ALL_DATA_KRV_E").AsLong(), 2);
}

TEST_F(Connection, RollbackLeavesTheFileAsBefore) {
  {
    auto c = Connect();
    c->Execute(krv::test::kCreateAllDataKrvE);
    c->Execute("INSERT INTO ALL_DATA_KRV_E(comment) VALUES('kept')");
  }
  // Bytes takes the whole file, so the check after rollback and Close is byte for byte on disk,
  // not just row by row.
  const std::string before = Bytes(path_);
  auto c = Connect();
  c->BeginTrans();
  c->Execute({"INSERT INTO ALL_DATA_KRV_E(createdDate) VALUES(?)", {Value::Date(45413.0)}});
  c->Execute({"UPDATE ALL_DATA_KRV_E SET comment = ? WHERE ID = ?",
              {Value(std::string(200, 'z')), Value(int32_t{1})}});
  // The insert, update and delete leave a new, a changed and a removed row for the rollback to
  // undo.
  c->Execute("DELETE FROM ALL_DATA_KRV_E WHERE ID = 1");
  // A failing statement inside the transaction leaves the transaction open for the rollback.
  EXPECT_RUNTIME_ERROR(c->Execute({"UPDATE ALL_DATA_KRV_E SET Z = ?", {Value("abc")}}),
                       dberr::kProvider);
  c->RollbackTrans();
  c->Close();
  EXPECT_EQ(Bytes(path_), before);
}

TEST_F(Connection, DroppedConnectionReleasesItsLock) {
  Connect()->Execute(krv::test::kCreateEndmil);
  // A 50 ms busy timeout makes the second writer give up quickly instead of waiting long for the
  // lock.
  auto first = Connect({.busy_timeout = std::chrono::milliseconds(50)});
  first->BeginTrans();
  first->Execute("INSERT INTO ENDMIL(model) VALUES('lost')");
  auto second = Connect({.busy_timeout = std::chrono::milliseconds(50)});
  // A second writer does not get the lock.
  EXPECT_RUNTIME_ERROR_CONTAINING(second->BeginTrans(), dberr::kProvider, "database is locked");
  first.reset();  // replaced, never closed: the last reference goes
  // With first released, its open transaction no longer holds the lock, so second can begin.
  second->BeginTrans();
  second->Execute("INSERT INTO ENDMIL(model) VALUES('kept')");
  second->CommitTrans();
  const auto rs = second->Execute("SELECT model FROM ENDMIL");
  EXPECT_EQ(rs->Fields("model")->Value().AsString(), "kept");
  rs->MoveNext();
  EXPECT_TRUE(rs->Eof());  // the dropped transaction rolled back
}

TEST_F(Connection, OneStatementPerCall) {
  auto c = Connect();
  c->Execute(krv::test::kCreateEndmil);
  c->Execute("INSERT INTO ENDMIL(model) VALUES('a')");
  // The two-statement call fails, and the count below shows that the unconditional DELETE did not
  // run.
  EXPECT_RUNTIME_ERROR(c->Execute("DELETE FROM ENDMIL WHERE model = 'b'; DELETE FROM ENDMIL"),
                       dberr::kProvider);
  // Blanks and ';' alone hold no statement and fail, while one trailing ';', as in the count
  // query, is accepted.
  EXPECT_RUNTIME_ERROR(c->Execute("  ;"), dberr::kProvider);
  EXPECT_EQ(Scalar(*c, "SELECT COUNT(*) FROM ENDMIL ;").AsLong(), 1);
}

TEST_F(Connection, TextComparisonIsCaseSensitiveColumnNamesAreNot) {
  auto c = Connect();
  c->Execute(krv::test::kCreatePostProgramKrvE);
  for (const char* name : {"abc", "ABC", "Abc"})
    c->Execute({"INSERT INTO POST_PROGRAM_KRV_E(POST_NAME) VALUES(?)", {Value(name)}});
  int32_t deleted = 0;
  // The lower-case post_name still finds the POST_NAME column, but 'ABC' matches only the row
  // stored in capitals.
  c->Execute({"DELETE FROM POST_PROGRAM_KRV_E WHERE post_name = ?;", {Value("ABC")}}, &deleted);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(Scalar(*c, {"SELECT COUNT(*) FROM POST_PROGRAM_KRV_E WHERE POST_NAME = 'abc'"})
                .AsLong(),
            1);
  EXPECT_EQ(Scalar(*c, "SELECT COUNT(*) FROM POST_PROGRAM_KRV_E").AsLong(), 2);
}

TEST_F(Connection, AutomationObjectsByProgramIdentifier) {
  // Program identifiers match in any case, and identifiers the factory does not make, here a
  // dictionary and a command, give a null pointer.
  EXPECT_TRUE(std::dynamic_pointer_cast<krv::host::Connection>(
      provider::CreateAutomationObject("ADODB.Connection")));
  EXPECT_TRUE(std::dynamic_pointer_cast<krv::host::Recordset>(
      provider::CreateAutomationObject("adodb.recordset")));
  EXPECT_EQ(provider::CreateAutomationObject("Scripting.Dictionary"), nullptr);
  EXPECT_EQ(provider::CreateAutomationObject("ADODB.Command"), nullptr);
}

TEST_F(Connection, EmptyDatabaseIsCreatedOnlyWhereNoFileIs) {
  // path_ is the fixture's existing data.db, so creating a database there fails, while a new name
  // gives a file that opens.
  EXPECT_RUNTIME_ERROR(provider::CreateEmptyDatabase(path_), dberr::kProvider);
  const auto fresh = dir_ / "fresh.db";
  provider::CreateEmptyDatabase(fresh);
  auto c = provider::NewConnection();
  c->Open(krv::database::ConnectionText(fresh.string()));
  EXPECT_TRUE(c->IsOpen());
}

}  // namespace
