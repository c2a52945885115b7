#include "workbench/CellStore.h"

#include <algorithm>

#include "runtime/Errors.h"

namespace krv::workbench {

const CellStore::Block* CellStore::FindBlock(int32_t row, int32_t column) const {
  if (static_cast<size_t>(column) > columns_.size()) return nullptr;
  const Column& col = columns_[column - 1];
  const auto b = static_cast<size_t>(BlockOf(row));
  return b < col.blocks.size() ? col.blocks[b].get() : nullptr;
}

CellStore::Block& CellStore::BlockFor(int32_t row, int32_t column) {
  if (static_cast<size_t>(column) > columns_.size()) columns_.resize(column);
  Column& col = columns_[column - 1];
  const auto b = static_cast<size_t>(BlockOf(row));
  if (b >= col.blocks.size()) col.blocks.resize(b + 1);
  if (!col.blocks[b]) col.blocks[b] = std::make_unique<Block>(col.format);
  return *col.blocks[b];
}

void CellStore::Put(Block& b, int32_t slot, const krv::Value& v) {
  CellKind kind = CellKind::Blank;
  double number = 0;
  switch (v.kind()) {
    case Kind::Double: kind = CellKind::Number; number = v.AsDouble(); break;
    case Kind::String: kind = CellKind::Text; break;
    case Kind::Boolean: kind = CellKind::Boolean; number = v.AsBoolean() ? 1 : 0; break;
    case Kind::Date: kind = CellKind::Date; number = v.AsDate(); break;
    case Kind::Error: kind = CellKind::Error; number = v.AsError(); break;
    case Kind::Empty: break;
    default: throw RuntimeError(err::kTypeMismatch);  // the caller normalises
  }
  if (kind == CellKind::Text) {
    if (!b.text) b.text = std::make_unique<std::array<std::string, kBlockRows>>();
    (*b.text)[slot] = v.AsString();
  } else if (b.kind[slot] == CellKind::Text) {
    std::string().swap((*b.text)[slot]);
  }
  b.kind[slot] = kind;
  b.number[slot] = number;
}

krv::Value CellStore::Take(const Block& b, int32_t slot) {
  switch (b.kind[slot]) {
    case CellKind::Blank: return {};
    case CellKind::Number: return krv::Value(b.number[slot]);
    case CellKind::Text: return krv::Value((*b.text)[slot]);
    case CellKind::Boolean: return krv::Value(b.number[slot] != 0);
    case CellKind::Date: return krv::Value::Date(b.number[slot]);
    case CellKind::Error: return krv::Value::Error(static_cast<int32_t>(b.number[slot]));
  }
  return {};
}

krv::Value CellStore::Get(int32_t row, int32_t column) const {
  const Block* b = FindBlock(row, column);
  return b ? Take(*b, SlotOf(row)) : krv::Value();
}

CellKind CellStore::KindAt(int32_t row, int32_t column) const {
  const Block* b = FindBlock(row, column);
  return b ? b->kind[SlotOf(row)] : CellKind::Blank;
}

void CellStore::Set(int32_t row, int32_t column, const krv::Value& v) {
  if (v.IsEmpty() && FindBlock(row, column) == nullptr) return;  // already blank
  Put(BlockFor(row, column), SlotOf(row), v);
}

void CellStore::SetNumber(int32_t row, int32_t column, double d) {
  Set(row, column, krv::Value(d));
}

void CellStore::Read(const Rect& r, krv::Array& out) const {
  const int32_t columns = r.Columns();
  std::vector<krv::Value>& e = out.elements();
  for (int32_t c = r.left; c <= r.right; ++c) {
    size_t at = static_cast<size_t>(c - r.left);
    for (int32_t row = r.top; row <= r.bottom;) {
      const Block* b = FindBlock(row, c);
      const int32_t slot = SlotOf(row);
      const int32_t n = std::min(kBlockRows - slot, r.bottom - row + 1);
      if (b != nullptr) {
        for (int32_t i = 0; i < n; ++i, at += columns) {
          if (b->kind[slot + i] == CellKind::Number) {
            e[at] = krv::Value(b->number[slot + i]);
          } else if (b->kind[slot + i] != CellKind::Blank) {
            e[at] = Take(*b, slot + i);
          }
        }
      } else {
        at += static_cast<size_t>(n) * columns;  // blank cells stay Empty in `out`
      }
      row += n;
    }
  }
}

void CellStore::ClearValues(const Rect& r) {
  for (int32_t c = r.left; c <= r.right && static_cast<size_t>(c) <= columns_.size(); ++c) {
    Column& col = columns_[c - 1];
    for (int32_t row = r.top; row <= r.bottom;) {
      const int32_t slot = SlotOf(row);
      const int32_t n = std::min(kBlockRows - slot, r.bottom - row + 1);
      const auto bi = static_cast<size_t>(BlockOf(row));
      if (bi >= col.blocks.size()) break;
      if (Block* b = col.blocks[bi].get()) {
        for (int32_t i = slot; i < slot + n; ++i) {
          if (b->kind[i] == CellKind::Text) std::string().swap((*b->text)[i]);
          b->kind[i] = CellKind::Blank;
          b->number[i] = 0;
        }
      }
      row += n;
    }
  }
}

uint32_t CellStore::FormatAt(int32_t row, int32_t column) const {
  if (static_cast<size_t>(column) > columns_.size()) return 0;
  const Block* b = FindBlock(row, column);
  return b ? b->format_id[SlotOf(row)] : columns_[column - 1].format;
}

void CellStore::SetFormat(int32_t row, int32_t column, uint32_t id) {
  BlockFor(row, column).format_id[SlotOf(row)] = id;
}

int32_t CellStore::NonBlankAbove(int32_t row, int32_t column) const {
  if (static_cast<size_t>(column) > columns_.size()) return 0;
  const Column& col = columns_[column - 1];
  int32_t r = row - 1;
  // Start at the last allocated block: rows below it are blank.
  const int32_t last_allocated = static_cast<int32_t>(col.blocks.size()) * kBlockRows;
  if (r > last_allocated) r = last_allocated;
  while (r >= 1) {
    const Block* b = col.blocks[BlockOf(r)].get();
    const int32_t slot = SlotOf(r);
    if (b == nullptr) {
      r -= slot + 1;  // skip to the last row of the previous block
      continue;
    }
    for (int32_t s = slot; s >= 0; --s) {
      if (b->kind[s] != CellKind::Blank) return r - (slot - s);
    }
    r -= slot + 1;
  }
  return 0;
}

int32_t CellStore::NonBlankLeftOf(int32_t row, int32_t column) const {
  int32_t c = std::min<int32_t>(column - 1, static_cast<int32_t>(columns_.size()));
  for (; c >= 1; --c) {
    if (KindAt(row, c) != CellKind::Blank) return c;
  }
  return 0;
}

}  // namespace krv::workbench
