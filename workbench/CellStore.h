// workbench/CellStore.h: the cells of one sheet, stored per column block, sparse until dense.
//
// A column is a list of blocks of kBlockRows rows, allocated on first write. A block starts
// sparse: a short list, by row, of its cells that are not blank with the block's base format
// (about 50 bytes a cell), so that a sheet costs memory in proportion to what it holds. Once
// it holds kSparseCells such cells it turns dense: the kind, the number (Double, Date serial,
// Boolean or error code) and the format id of each cell in plain arrays, and the texts in a
// side array allocated only when the block holds one. A block write or read of a dense block
// touches contiguous memory per column, and a sheet of a million numbers costs about 13 MB.
// Unallocated blocks read as blank cells with the column's format.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Constants.h"
#include "runtime/Value.h"
#include "workbench/Address.h"

namespace krv::workbench {

enum class CellKind : uint8_t { Blank, Number, Text, Boolean, Date, Error };

class CellStore {
 public:
  static constexpr int32_t kBlockRows = 4096;
  /// The cells a sparse block holds before it turns dense (12 KB of 53 KB on x64).
  static constexpr size_t kSparseCells = 256;

  /// The value of a cell: Empty, Double, String, Boolean, Date or Error.
  krv::Value Get(int32_t row, int32_t column) const;
  CellKind KindAt(int32_t row, int32_t column) const;
  bool IsBlank(int32_t row, int32_t column) const {
    return KindAt(row, column) == CellKind::Blank;
  }
  /// Stores a scalar that is already a cell value (Empty, Double, String, Boolean, Date,
  /// Error); the caller normalises (Integer to Double, "" and Null to Empty).
  void Set(int32_t row, int32_t column, const krv::Value& v);
  void SetNumber(int32_t row, int32_t column, double d);

  /// The values of `r` into `out` (rows × columns, row-major, 1-based Array::Block).
  void Read(const Rect& r, krv::Array& out) const;
  /// Clears the values of `r`; formats stay.
  void ClearValues(const Rect& r);

  uint32_t FormatAt(int32_t row, int32_t column) const;
  void SetFormat(int32_t row, int32_t column, uint32_t id);
  /// Calls f(old id) → new id for every cell of `r`. Whole columns (every row) also set the
  /// format of the column's unallocated blocks, so that formatting a column allocates nothing.
  template <class F>
  void MapFormats(const Rect& r, F&& f);

  // ---- Walks over the stored part of a sheet (the workbook file) ------------------------

  /// Columns 1..ColumnsInUse() may hold cells or a column format; the others are fresh.
  int32_t ColumnsInUse() const { return static_cast<int32_t>(columns_.size()); }
  /// The format of the rows of `column` that lie in no allocated block.
  uint32_t ColumnFormat(int32_t column) const {
    return static_cast<size_t>(column) > columns_.size() ? 0 : columns_[column - 1].format;
  }
  /// Calls f(row, kind, format id) for every cell of the allocated blocks of `column`, top to
  /// bottom; rows outside those blocks are blank with ColumnFormat(column).
  template <class F>
  void ForEachStoredCell(int32_t column, F&& f) const;

  /// The nearest non-blank row above `row` in `column`, 0 when none.
  int32_t NonBlankAbove(int32_t row, int32_t column) const;
  /// The nearest non-blank column left of `column` in `row`, 0 when none.
  int32_t NonBlankLeftOf(int32_t row, int32_t column) const;

 private:
  struct Dense {
    explicit Dense(uint32_t format) {
      kind.fill(CellKind::Blank);
      number.fill(0);
      format_id.fill(format);
    }
    std::array<CellKind, kBlockRows> kind;
    std::array<double, kBlockRows> number;
    std::array<uint32_t, kBlockRows> format_id;
    std::unique_ptr<std::array<std::string, kBlockRows>> text;  // only when a text is stored
  };
  struct Entry {
    std::string text;
    double number = 0;
    uint32_t format = 0;
    uint16_t slot = 0;
    CellKind kind = CellKind::Blank;
  };
  struct Block {
    explicit Block(uint32_t format) : base_format(format) {}
    // Sparse (dense == nullptr): the cells that differ from a blank with base_format, by slot.
    std::vector<Entry> entries;
    uint32_t base_format;
    std::unique_ptr<Dense> dense;

    const Entry* Find(int32_t slot) const;
    CellKind KindAt(int32_t slot) const;
    uint32_t FormatAt(int32_t slot) const;
    void SetFormat(int32_t slot, uint32_t id);
    /// The entry of `slot`, inserted blank when missing; nullptr when the block turned dense.
    Entry* Slot(int32_t slot);
    void MakeDense();
    /// Drops the entry of `slot` when it is blank with the base format again.
    void Prune(int32_t slot);
  };
  struct Column {
    std::vector<std::unique_ptr<Block>> blocks;
    uint32_t format = 0;  // of the rows in unallocated blocks
  };

  static int32_t BlockOf(int32_t row) { return (row - 1) / kBlockRows; }
  static int32_t SlotOf(int32_t row) { return (row - 1) % kBlockRows; }
  const Block* FindBlock(int32_t row, int32_t column) const;
  Block& BlockFor(int32_t row, int32_t column);
  static void Put(Block& b, int32_t slot, const krv::Value& v);
  static krv::Value Take(const Block& b, int32_t slot);

  std::vector<Column> columns_;
  friend class CellWriter;
};

/// A sequential writer of one column span, for block writes: Next(value) stores the value of
/// the next row without looking the block up again.
class CellWriter {
 public:
  CellWriter(CellStore& store, int32_t column, int32_t first_row)
      : store_(store), column_(column), row_(first_row) {}
  void Next(const krv::Value& v) {
    const int32_t slot = CellStore::SlotOf(row_);
    if (block_ == nullptr || slot == 0) block_ = &store_.BlockFor(row_, column_);
    CellStore::Put(*block_, slot, v);
    ++row_;
  }

 private:
  CellStore& store_;
  int32_t column_;
  int32_t row_;
  CellStore::Block* block_ = nullptr;
};

template <class F>
void CellStore::ForEachStoredCell(int32_t column, F&& f) const {
  if (static_cast<size_t>(column) > columns_.size()) return;
  const Column& col = columns_[column - 1];
  for (size_t bi = 0; bi < col.blocks.size(); ++bi) {
    const Block* b = col.blocks[bi].get();
    if (b == nullptr) continue;
    const auto first = static_cast<int32_t>(bi) * kBlockRows + 1;
    if (b->dense) {
      const Dense& d = *b->dense;
      for (int32_t s = 0; s < kBlockRows; ++s) f(first + s, d.kind[s], d.format_id[s]);
      continue;
    }
    auto e = b->entries.begin();
    for (int32_t s = 0; s < kBlockRows; ++s) {
      if (e != b->entries.end() && e->slot == s) {
        f(first + s, e->kind, e->format);
        ++e;
      } else {
        f(first + s, CellKind::Blank, b->base_format);
      }
    }
  }
}

template <class F>
void CellStore::MapFormats(const Rect& r, F&& f) {
  for (int32_t c = r.left; c <= r.right; ++c) {
    if (r.top == 1 && r.bottom == host::kMaxRows) {
      if (static_cast<size_t>(c) > columns_.size()) columns_.resize(c);
      Column& col = columns_[c - 1];
      col.format = f(col.format);
      for (auto& b : col.blocks) {
        if (!b) continue;
        if (b->dense) {
          for (uint32_t& id : b->dense->format_id) id = f(id);
        } else {
          b->base_format = f(b->base_format);
          for (Entry& e : b->entries) e.format = f(e.format);
        }
      }
      continue;
    }
    for (int32_t row = r.top; row <= r.bottom; ++row) {
      Block& b = BlockFor(row, c);
      const int32_t slot = SlotOf(row);
      b.SetFormat(slot, f(b.FormatAt(slot)));
    }
  }
}

}  // namespace krv::workbench
