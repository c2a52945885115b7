/*
 * Interns cell formats so each distinct CellFormat is stored once. A format gets the next id in
 * order of first use, and formats_ keeps it at that position. ids_ finds an existing id by value,
 * using a hash that folds in the number-format text, every scalar field and every border edge.
 */
#include "workbench/Formats.h"

#include <functional>

namespace krv::workbench {

// Interning the default-constructed format first gives it id 0, the value kDefault names.
FormatTable::FormatTable() { Intern(CellFormat{}); }

uint32_t FormatTable::Intern(const CellFormat& f) {
  const auto it = ids_.find(f);
  if (it != ids_.end()) return it->second;
  // Ids are positions in formats_, so Get(id) indexes it directly; the second distinct format seen
  // gets id 1.
  const auto id = static_cast<uint32_t>(formats_.size());
  formats_.push_back(f);
  ids_.emplace(f, id);
  return id;
}

size_t FormatTable::Hash::operator()(const CellFormat& f) const noexcept {
  size_t h = std::hash<std::string>{}(f.number_format);
  auto mix = [&h](int64_t v) {
    h ^= std::hash<int64_t>{}(v) + 0x9e3779b9u + (h << 6) + (h >> 2);
  };
  mix(f.horizontal_alignment);
  mix(f.orientation);
  mix(f.locked);
  mix(f.shrink_to_fit);
  mix(f.font_color);
  mix(f.interior_color);
  mix(f.interior_color_index);
  mix(f.interior_pattern);
  for (const BorderFormat& b : f.borders) {
    mix(b.line_style);
    mix(b.weight);
    mix(b.color);
    mix(b.color_index);
  }
  return h;
}

}  // namespace krv::workbench
