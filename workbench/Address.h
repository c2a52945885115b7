// workbench/Address.h: cell rectangles and A1 addresses.
//
// Rows and columns are 1-based (1..1,048,576 rows, 1..16,384 columns = "XFD"). Parsing accepts
// "A1", "$A$1", "A1:I22" with blanks around each part ("B1: X100000 "); corners in any order
// are normalised.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace krv::workbench {

struct Rect {
  int32_t top = 1, left = 1, bottom = 1, right = 1;

  int32_t Rows() const { return bottom - top + 1; }
  int32_t Columns() const { return right - left + 1; }
  int64_t Count() const { return int64_t{Rows()} * Columns(); }
  bool Contains(int32_t row, int32_t column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
  bool Intersects(const Rect& o) const {
    return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

/// The rectangle spanned by two cells, corners in any order.
Rect Span(int32_t row1, int32_t column1, int32_t row2, int32_t column2);
/// The common part of two rectangles, or nothing.
std::optional<Rect> Intersection(const Rect& a, const Rect& b);
bool IsInSheet(int64_t row, int64_t column);

/// "A", "Z", "AA", "XFD" for 1, 26, 27, 16384.
std::string ColumnLetters(int32_t column);
/// "$A$1" / "$A$1:$I$22" (absolute) or "A1" / "A1:I22".
std::string RectAddress(const Rect& r, bool absolute = true);

/// One cell reference "A1" / "$A$1" with its absolute markers.
struct CellAddress {
  int32_t row = 0, column = 0;
  bool row_absolute = false, column_absolute = false;
};
/// Parses a whole cell reference (no blanks); nothing when it is not one or lies outside the
/// sheet.
std::optional<CellAddress> ParseCellAddress(std::string_view text);
/// Parses "A1" or "A1:B2" (blanks around the parts trimmed), normalised; nothing otherwise.
std::optional<Rect> ParseRectAddress(std::string_view text);

}  // namespace krv::workbench
