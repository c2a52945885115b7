// The debug form of a statement against SQLite's own reading of it: sqlite3_expanded_sql
// fills exactly the placeholders SQLite's tokenizer sees, so for integer and text values the
// two texts must be equal byte for byte.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "database/Statements.h"

namespace {

using krv::Value;
using krv::database::DisplayText;
using krv::host::Statement;

// The statement as SQLite expands it with the values bound (integers and texts only).
std::string SqliteExpanded(const Statement& s) {
  // Each call opens its own in-memory database and creates ENDMIL, so every case prepares against
  // the same columns.
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  // The unique_ptr closes the database on every return path, including after a failed EXPECT.
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> close(db, sqlite3_close);
  EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE ENDMIL(model TEXT, maker TEXT, feed INTEGER)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // The error message names why prepare failed, alongside the statement.
  EXPECT_EQ(sqlite3_prepare_v2(db, s.text.c_str(), -1, &st, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db) << ": " << s.text;
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(st, sqlite3_finalize);
  // SQLite counts only real placeholders, not a ? inside a comment or a string literal, so this
  // count checks the cases too.
  EXPECT_EQ(sqlite3_bind_parameter_count(st), static_cast<int>(s.params.size())) << s.text;
  for (size_t i = 0; i < s.params.size(); ++i) {
    const Value& v = s.params[i];
    const int at = static_cast<int>(i) + 1;
    // Only Long values are bound as integers; every other value is bound as its AsString text.
    if (v.kind() == krv::Kind::Long) {
      sqlite3_bind_int(st, at, v.AsLong());
    } else {
      sqlite3_bind_text(st, at, v.AsString().c_str(), static_cast<int>(v.AsString().size()),
                        SQLITE_TRANSIENT);
    }
  }
  // sqlite3_expanded_sql may return null, which becomes an empty string; sqlite3_free accepts
  // null.
  char* expanded = sqlite3_expanded_sql(st);
  std::string out = expanded != nullptr ? expanded : "";
  sqlite3_free(expanded);
  return out;
}

TEST(DisplayTextHostile, FillsExactlyThePlaceholdersSqliteSees) {
  // The cases hide ?, quotes and comment markers in comments, string literals, quoted identifiers,
  // a line comment and an unterminated comment, where SQLite sees no placeholder.
  const Statement cases[] = {
      {"SELECT /* 'A' */ model FROM ENDMIL WHERE model = ?", {Value("A")}},
      {"SELECT /* ? */ model FROM ENDMIL WHERE model = ? AND maker = ?",
       {Value("x"), Value("y")}},
      {"SELECT model /* a ' quote */ FROM ENDMIL WHERE model = ? /* ? */", {Value("q")}},
      {"SELECT model FROM ENDMIL WHERE model = '?''?' AND maker = ?", {Value("O'Brien")}},
      {"SELECT \"model\" FROM ENDMIL -- ? '\nWHERE feed = ?", {Value(int32_t{7})}},
      {"SELECT [model] FROM ENDMIL WHERE maker = ? AND feed = ? /* / * ? */",
       {Value("a/*b"), Value(int32_t{-3})}},
      {"SELECT model FROM ENDMIL WHERE model = ? /*? unterminated", {Value("z")}},
  };
  for (const Statement& s : cases) {
    SCOPED_TRACE(s.text);
    EXPECT_EQ(DisplayText(s), SqliteExpanded(s));
  }
}

// NaN, the infinities and out-of-range dates cannot be written as values, so DisplayText must
// return the statement unchanged, with the ? left in place.
TEST(DisplayTextHostile, NeverRaisesForValuesThatCannotBeBound) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Value values[] = {Value(nan), Value(inf), Value(-inf), Value::Date(nan),
                          Value::Date(1e300)};
  for (const Value& v : values) {
    EXPECT_EQ(DisplayText(Statement{"SELECT ? FROM ENDMIL", {v}}), "SELECT ? FROM ENDMIL");
  }
}

}  // namespace
