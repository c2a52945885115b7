/*
 * Builds the text forms around parameterized statements: a value as written into a statement, a
 * connection text, and the printed form of a statement. It also checks table and column names
 * against the program's whitelist. DisplayText scans the statement once, tracking whether it is
 * inside a quoted, bracketed or commented part, and hands each bare placeholder's parameter to
 * DisplayValue. CheckColumn runs CheckTable first, and both resolve names through ColumnsOf.
 */
#include "database/Statements.h"

#include <algorithm>
#include <cmath>

#include "runtime/Convert.h"
#include "runtime/Dates.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"

namespace krv::database {
namespace {

// Wraps the text in apostrophes and doubles each apostrophe inside, so O'Brien becomes 'O''Brien'.
std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

}  // namespace

std::string DisplayValue(const krv::Value& v) {
  switch (v.kind()) {
    case krv::Kind::Null: return "Null";
    case krv::Kind::Boolean: return v.AsBoolean() ? "TRUE" : "FALSE";
    case krv::Kind::Integer: return std::to_string(v.AsInteger());
    case krv::Kind::Long: return std::to_string(v.AsLong());
    // A non-finite number has no text (and the provider refuses to bind it): shown as "?".
    case krv::Kind::Double:
      return std::isfinite(v.AsDouble()) ? krv::DoubleToText(v.AsDouble()) : "?";
    case krv::Kind::Date:
      try {
        return Quoted(krv::DateToText(v.AsDate()));
      } catch (const krv::RuntimeError&) {  // a serial outside the calendar
        return "?";
      }
    case krv::Kind::String: return Quoted(v.AsString());
    default: return "?";  // not bindable: execution raises 13
  }
}

// The path goes between double quotes, with each double quote in it doubled, so a ";" in the path
// stays part of the path.
std::string ConnectionText(std::string_view path) {
  std::string text = "Provider=";
  text += host::kProviderName;
  text += ";Data Source=\"";
  for (const char c : path) {
    if (c == '"') text += '"';
    text += c;
  }
  text += "\";";
  return text;
}

std::string DisplayText(const host::Statement& s) {
  std::string out;
  out.reserve(s.text.size());
  std::size_t next = 0;
  char close = 0;  // the character that ends the quoted part we are in, or 0
  const std::string_view t = s.text;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (close != 0) {
      out += c;
      if (c == close) close = 0;
    } else if (c == '\'' || c == '"' || c == '`') {
      out += c;
      close = c;
    } else if (c == '[') {
      out += c;
      close = ']';
    } else if (c == '-' && i + 1 < t.size() && t[i + 1] == '-') {
      // A line comment runs to the next newline, or to the end when there is none; npos is clamped
      // by min. Setting i to end - 1 lets the loop copy the newline itself on its next pass.
      const std::size_t end = std::min(t.find('\n', i), t.size());
      out.append(t.substr(i, end - i));
      i = end - 1;
    } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
      // A block comment runs to its "*/" (or to the end of an unterminated one), as SQLite
      // reads it: a "?" inside is no placeholder.
      const std::size_t close_at = t.find("*/", i + 2);
      const std::size_t end = close_at == std::string_view::npos ? t.size() : close_at + 2;
      out.append(t.substr(i, end - i));
      i = end - 1;
    } else if (c == '?' && next < s.params.size()) {
      out += DisplayValue(s.params[next++]);
    } else {
      out += c;
    }
  }
  return out;
}

// Table names match exactly, case included; any other name gets an empty span, which IsKnownTable
// reads as unknown.
std::span<const std::string_view> ColumnsOf(std::string_view table) {
  if (table == "ALL_DATA_KRV_E") return kAllDataKrvEColumns;
  if (table == "POST_PROGRAM_KRV_E") return kPostProgramKrvEColumns;
  if (table == "ENDMIL") return kEndmilColumns;
  if (table == "ALL_DATA") return kAllDataColumns;
  return {};
}

bool IsKnownTable(std::string_view table) { return !ColumnsOf(table).empty(); }

bool IsKnownColumn(std::string_view table, std::string_view column) {
  const auto columns = ColumnsOf(table);
  return std::any_of(columns.begin(), columns.end(), [column](std::string_view c) {
    return krv::EqualsIgnoringAsciiCase(c, column);
  });
}

void CheckTable(std::string_view table) {
  if (!IsKnownTable(table))
    throw krv::RuntimeError(krv::err::kInvalidArgument,
                            "unknown table name: " + std::string(table));
}

void CheckColumn(std::string_view table, std::string_view column) {
  // The table is checked first, so an unknown table is reported as a table, not as its column.
  CheckTable(table);
  if (!IsKnownColumn(table, column))
    throw krv::RuntimeError(krv::err::kInvalidArgument, "unknown column name: " +
                                                            std::string(table) + "." +
                                                            std::string(column));
}

}  // namespace krv::database
