// workbench/Formats.h: the formats of a cell and the table that shares them.
//
// Cells hold a 32-bit format id; the table keeps each distinct format once, so that a sheet
// of a million cells in a few styles costs four bytes a cell. Id 0 is the host's fresh cell:
// general alignment and number format, locked, no fill, automatic font, no borders.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/Constants.h"

namespace krv::workbench {

struct BorderFormat {
  int32_t line_style = host::xlLineStyleNone;
  int32_t weight = host::xlThin;
  int32_t color = 0;
  int32_t color_index = host::xlColorIndexAutomatic;
  friend bool operator==(const BorderFormat&, const BorderFormat&) = default;
};

/// The edges a cell keeps. Inside lines of a range are stored as the right and bottom edges
/// (and the left and top edges of the neighbours), diagonals per cell.
enum Edge : uint8_t { kLeft, kTop, kBottom, kRight, kDiagonalDown, kDiagonalUp, kEdgeCount };

struct CellFormat {
  int32_t horizontal_alignment = host::xlHAlignGeneral;
  int32_t orientation = host::xlHorizontal;
  bool locked = true;
  bool shrink_to_fit = false;
  std::string number_format = "General";
  int32_t font_color = 0;
  int32_t interior_color = 16777215;  // white: what the host reads for no fill
  int32_t interior_color_index = host::xlColorIndexNone;
  int32_t interior_pattern = host::xlNone;
  std::array<BorderFormat, kEdgeCount> borders{};
  friend bool operator==(const CellFormat&, const CellFormat&) = default;
};

class FormatTable {
 public:
  FormatTable();
  static constexpr uint32_t kDefault = 0;
  const CellFormat& Get(uint32_t id) const { return formats_[id]; }
  /// The id of this format, adding it when new.
  uint32_t Intern(const CellFormat& f);

 private:
  struct Hash {
    size_t operator()(const CellFormat& f) const noexcept;
  };
  std::vector<CellFormat> formats_;
  std::unordered_map<CellFormat, uint32_t, Hash> ids_;
};

}  // namespace krv::workbench
