/*
 * Checks how TranslateCreateTable rewrites a CREATE TABLE for SQLite. A statement it translates
 * comes back as text, with a CHECK on each typed column. Any other statement comes back as an
 * empty optional. A CREATE TABLE it cannot translate raises the provider error.
 */
#include "provider/TableDefinition.h"

#include <gtest/gtest.h>

#include "host/Database.h"
#include "tests/support/Assertions.h"

namespace {

using krv::provider::TranslateCreateTable;

// COUNTER PRIMARY KEY becomes an AUTOINCREMENT integer key. TEXT(254) gets a length check. The
// brackets around c are dropped. BIT gets DEFAULT 0. DOUBLE accepts integers, Null or finite
// reals. DATETIME accepts only text that datetime() gives back unchanged. The space and semicolon
// at the end are dropped.
TEST(TranslateCreateTable, WritesEachTypeWithItsCheck) {
  const auto sql = TranslateCreateTable(
      "CREATE TABLE T(ID COUNTER PRIMARY KEY, a TEXT(254), b TEXT, [c] DOUBLE, d BIT, "
      "e DATETIME) ;");
  ASSERT_TRUE(sql.has_value());
  EXPECT_EQ(*sql,
            "CREATE TABLE T(ID INTEGER PRIMARY KEY AUTOINCREMENT, "
            "a TEXT(254) CONSTRAINT \"a: text longer than 254 characters\" CHECK (length(a) <= "
            "254), "
            "b TEXT, "
            "c DOUBLE CONSTRAINT \"c: data type mismatch\" CHECK (typeof(c) IN ('integer', "
            "'null') OR (typeof(c) = 'real' AND abs(c) <= 1.7976931348623157e308)), "
            "d BIT DEFAULT 0 CONSTRAINT \"d: data type mismatch\" CHECK (typeof(d) IN "
            "('integer', 'null')), "
            "e DATETIME CONSTRAINT \"e: data type mismatch\" CHECK (e IS NULL OR (typeof(e) = "
            "'text' AND datetime(e, '+0 days') IS e)))");
}

// The last text holds "CREATE TABLE" only inside a string literal of an INSERT, and it still comes
// back untranslated.
TEST(TranslateCreateTable, LeavesOtherStatementsAlone) {
  for (const char* sql : {"SELECT * FROM T", "CREATE VIEW V AS SELECT 1", "DROP TABLE T",
                          "INSERT INTO T(a) VALUES('CREATE TABLE')"})
    EXPECT_FALSE(TranslateCreateTable(sql).has_value()) << sql;
}

// Refused here: an unknown type, COUNTER without PRIMARY KEY, TEXT(0) and TEXT(256), a DOUBLE key,
// an unclosed list, a second statement, a quoted name with a space, and a name that starts with a
// digit.
TEST(TranslateCreateTable, RefusesWhatItCannotTranslate) {
  for (const char* sql :
       {"CREATE TABLE T(a VARCHAR(10))", "CREATE TABLE T(a COUNTER)", "CREATE TABLE T(a TEXT(0))",
        "CREATE TABLE T(a TEXT(256))", "CREATE TABLE T(a DOUBLE PRIMARY KEY)",
        "CREATE TABLE T(a TEXT, b BIT", "CREATE TABLE T(a TEXT); DROP TABLE U",
        "CREATE TABLE T(\"a b\" TEXT)", "CREATE TABLE T(1a TEXT)"})
    EXPECT_RUNTIME_ERROR(TranslateCreateTable(sql), krv::host::dberr::kProvider);
}

}  // namespace
