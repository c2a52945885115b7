/*
 * Translates the program's CREATE TABLE statements into SQLite text by a hand-written scan. Reader
 * walks the statement token by token, AppendColumn rewrites one column with its named CHECK
 * constraint, and TranslateCreateTable frames the columns and demands that nothing follows. Any
 * form outside this small grammar raises kProvider through Unsupported; a text that does not begin
 * with CREATE TABLE yields nullopt. Names are limited to word characters so they can be written
 * into the output unquoted.
 */
#include "provider/TableDefinition.h"

#include <charconv>
#include <vector>

#include "runtime/Text.h"
#include "host/Database.h"
#include "runtime/Errors.h"

namespace krv::provider {
namespace {

[[noreturn]] void Unsupported(std::string_view why) {
  throw RuntimeError(host::dberr::kProvider, "unsupported table definition: " + std::string(why));
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A cursor over the statement text that reads the few tokens a table definition has.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  void SkipSpace() {
    while (i_ < s_.size() && IsSpace(s_[i_])) ++i_;
  }
  bool AtEnd() {
    SkipSpace();
    return i_ >= s_.size();
  }
  // The next word (letters, digits, "_"), or "" when none stands here.
  std::string_view Word() {
    SkipSpace();
    const std::size_t start = i_;
    while (i_ < s_.size() && IsWordChar(s_[i_])) ++i_;
    // When no word character stands here, this returns "" without moving past it; only spaces are
    // consumed.
    return s_.substr(start, i_ - start);
  }
  bool Keyword(std::string_view word) {
    const std::size_t save = i_;
    // A whole word is compared, so "TABLES" does not match "TABLE"; on a mismatch the position
    // goes back before the spaces skipped too.
    if (krv::EqualsIgnoringAsciiCase(Word(), word)) return true;
    i_ = save;
    return false;
  }
  bool Punct(char c) {
    SkipSpace();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // A table or column name, plain or in brackets; only letters, digits and "_", first not a
  // digit, so the name can be written into the SQLite text as it stands.
  std::string_view Name() {
    const bool bracketed = Punct('[');
    const std::string_view name = Word();
    // Inside brackets only word characters are allowed: "[My Table]" reads "My" and then fails on
    // the missing "]".
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) Unsupported("a name is expected");
    if (bracketed && !Punct(']')) Unsupported("\"]\" is expected");
    return name;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

std::string Quoted(std::string_view constraint_name) {
  // No inner quote is escaped; the callers pass column names of word characters and fixed causes
  // that hold no double quote.
  return "\"" + std::string(constraint_name) + "\"";
}

void AppendColumn(std::string& out, Reader& r) {
  const std::string_view name = r.Name();
  const std::string col(name);
  // The type is read as one word, so for "TEXT(10)" it stops at "(" and leaves the length to the
  // Punct below; a missing type gives "" and ends in Unsupported.
  const std::string_view type = r.Word();
  out += col;
  if (krv::EqualsIgnoringAsciiCase(type, "COUNTER")) {
    // The return skips the final PRIMARY test; any further word after PRIMARY KEY is left unread
    // and fails the "," or ")" test of the caller.
    if (!r.Keyword("PRIMARY") || !r.Keyword("KEY")) Unsupported("COUNTER without PRIMARY KEY");
    out += " INTEGER PRIMARY KEY AUTOINCREMENT";
    return;
  }
  if (krv::EqualsIgnoringAsciiCase(type, "TEXT")) {
    if (r.Punct('(')) {
      const std::string_view digits = r.Word();
      int n = 0;
      // The whole word must be digits: "12a" leaves end short of the word's end, and "0" or "256"
      // fail the range. "x TEXT(254)" becomes x TEXT(254) CONSTRAINT "x: text longer than 254
      // characters" CHECK (length(x) <= 254).
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      if (ec != std::errc() || end != digits.data() + digits.size() || n < 1 || n > 255 ||
          !r.Punct(')'))
        Unsupported("TEXT length of " + col);
      const std::string len = std::to_string(n);
      out += " TEXT(" + len + ") CONSTRAINT " +
             Quoted(col + ": text longer than " + len + " characters") + " CHECK (length(" +
             col + ") <= " + len + ")";
    } else {
      out += " TEXT";
    }
  } else if (krv::EqualsIgnoringAsciiCase(type, "DOUBLE")) {
    // Real affinity turns '1e999' into infinity: the range test keeps it out.
    out += " DOUBLE CONSTRAINT " + Quoted(col + ": data type mismatch") + " CHECK (typeof(" +
           col + ") IN ('integer', 'null') OR (typeof(" + col + ") = 'real' AND abs(" + col +
           ") <= 1.7976931348623157e308))";
  } else if (krv::EqualsIgnoringAsciiCase(type, "BIT")) {
    out += " BIT DEFAULT 0 CONSTRAINT " + Quoted(col + ": data type mismatch") +
           " CHECK (typeof(" + col + ") IN ('integer', 'null'))";
  } else if (krv::EqualsIgnoringAsciiCase(type, "DATETIME")) {
    // datetime(x, '+0 days') normalises, so '2024-02-30 ...' or '... 24:00:00' differ from x.
    out += " DATETIME CONSTRAINT " + Quoted(col + ": data type mismatch") + " CHECK (" + col +
           " IS NULL OR (typeof(" + col + ") = 'text' AND datetime(" + col + ", '+0 days') IS " +
           col + "))";
  } else {
    Unsupported("column type \"" + std::string(type) + "\" of " + col);
  }
  // Only COUNTER may carry PRIMARY KEY; other trailing words stay unread and fail at the separator
  // tests.
  if (r.Keyword("PRIMARY")) Unsupported("PRIMARY KEY on a column that is not COUNTER");
}

}  // namespace

std::optional<std::string> TranslateCreateTable(std::string_view sql) {
  Reader r(sql);
  // Any other statement, such as CREATE INDEX or SELECT, is not translated.
  if (!r.Keyword("CREATE") || !r.Keyword("TABLE")) return std::nullopt;
  const std::string_view table = r.Name();
  if (!r.Punct('(')) Unsupported("\"(\" is expected after the table name");
  std::string out = "CREATE TABLE " + std::string(table) + "(";
  do {
    // The output ends in "(" only before the first column, so every later column is preceded by a
    // separator.
    if (out.back() != '(') out += ", ";
    AppendColumn(out, r);
  } while (r.Punct(','));
  if (!r.Punct(')')) Unsupported("\")\" is expected after the columns");
  // Any number of trailing semicolons is accepted and none is copied to the output.
  while (r.Punct(';')) {
  }
  // Two statements in one text are refused here.
  if (!r.AtEnd()) Unsupported("text after the table definition");
  return out + ")";
}

}  // namespace krv::provider
