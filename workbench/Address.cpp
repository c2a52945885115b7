/*
 * Converts between 1-based cell rectangles and A1 address text. Span and Intersection build
 * rectangles, and ColumnLetters and RectAddress format them. ParseRectAddress trims each part,
 * reads it with ParseCellAddress and joins the corners through Span, so every parsed rectangle has
 * top <= bottom and left <= right.
 */
#include "workbench/Address.h"

#include <algorithm>

#include "host/Constants.h"

namespace krv::workbench {

namespace {

bool IsAsciiBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsAsciiBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiBlank(s.back())) s.remove_suffix(1);
  return s;
}

// ASCII-only upper-casing, so "b12" parses like "B12".
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

Rect Span(int32_t row1, int32_t column1, int32_t row2, int32_t column2) {
  return Rect{std::min(row1, row2), std::min(column1, column2), std::max(row1, row2),
              std::max(column1, column2)};
}

std::optional<Rect> Intersection(const Rect& a, const Rect& b) {
  if (!a.Intersects(b)) return std::nullopt;
  return Rect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
              std::min(a.right, b.right)};
}

bool IsInSheet(int64_t row, int64_t column) {
  return row >= 1 && row <= host::kMaxRows && column >= 1 && column <= host::kMaxColumns;
}

std::string ColumnLetters(int32_t column) {
  std::string s;
  // Base 26 with no zero digit: for 28, (28-1)%26 gives 'B', then (28-1)/26 = 1 gives 'A', so
  // "AB"; zero or a negative column gives an empty string.
  for (int32_t n = column; n > 0; n = (n - 1) / 26) {
    s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return s;
}

std::string RectAddress(const Rect& r, bool absolute) {
  const char* mark = absolute ? "$" : "";
  auto cell = [&](int32_t row, int32_t column) {
    return mark + ColumnLetters(column) + mark + std::to_string(row);
  };
  std::string s = cell(r.top, r.left);
  // A single cell gets no colon: {2,3,4,5} gives "$C$2:$E$4", {2,3,2,3} just "$C$2".
  if (r.Rows() != 1 || r.Columns() != 1) s += ":" + cell(r.bottom, r.right);
  return s;
}

std::optional<CellAddress> ParseCellAddress(std::string_view text) {
  CellAddress a;
  size_t i = 0;
  if (i < text.size() && text[i] == '$') { a.column_absolute = true; ++i; }
  int64_t column = 0;
  size_t letters = 0;
  // At most four letters and eight digits are read, so the sums cannot overflow; a longer run
  // leaves text unread and fails the end check below.
  while (i < text.size() && Upper(text[i]) >= 'A' && Upper(text[i]) <= 'Z' && letters < 4) {
    column = column * 26 + (Upper(text[i]) - 'A' + 1);
    ++i;
    ++letters;
  }
  if (letters == 0) return std::nullopt;
  if (i < text.size() && text[i] == '$') { a.row_absolute = true; ++i; }
  int64_t row = 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 8) {
    row = row * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  // Row 0 ("A0") or a column past the sheet's last fails IsInSheet.
  if (digits == 0 || i != text.size() || !IsInSheet(row, column)) return std::nullopt;
  a.row = static_cast<int32_t>(row);
  a.column = static_cast<int32_t>(column);
  return a;
}

std::optional<Rect> ParseRectAddress(std::string_view text) {
  const size_t colon = text.find(':');
  // With no colon, substr takes the whole text; a second colon stays in the second part and makes
  // it fail to parse.
  const auto first = ParseCellAddress(TrimBlanks(text.substr(0, colon)));
  if (!first) return std::nullopt;
  if (colon == std::string_view::npos) {
    return Rect{first->row, first->column, first->row, first->column};
  }
  const auto second = ParseCellAddress(TrimBlanks(text.substr(colon + 1)));
  if (!second) return std::nullopt;
  return Span(first->row, first->column, second->row, second->column);
}

}  // namespace krv::workbench
