/*
 * Keeps one sheet's cell values and format ids in per-column blocks of kBlockRows rows, each block
 * a sorted entry list until it turns dense. Reads go through FindBlock, which allocates nothing
 * and treats a missing column or block as blank. Writes go through BlockFor, which grows the
 * column list and block list as needed. Block::Slot is the single point where a sparse block
 * switches to dense, so Put and SetFormat both fall through to the dense arrays when it returns
 * nullptr.
 */
#include "workbench/CellStore.h"

#include <algorithm>

#include "runtime/Errors.h"

namespace krv::workbench {

// ---- One block, sparse or dense ------------------------------------------------------------

const CellStore::Entry* CellStore::Block::Find(int32_t slot) const {
  // Entries are sorted by slot, so a binary search finds the cell; for example, slots {3, 9, 40}
  // searched for 9 stop at the second entry.
  const auto it = std::lower_bound(entries.begin(), entries.end(), slot,
                                   [](const Entry& e, int32_t s) { return e.slot < s; });
  return it != entries.end() && it->slot == slot ? &*it : nullptr;
}

CellKind CellStore::Block::KindAt(int32_t slot) const {
  if (dense) return dense->kind[slot];
  const Entry* e = Find(slot);
  return e ? e->kind : CellKind::Blank;
}

uint32_t CellStore::Block::FormatAt(int32_t slot) const {
  if (dense) return dense->format_id[slot];
  const Entry* e = Find(slot);
  return e ? e->format : base_format;
}

CellStore::Entry* CellStore::Block::Slot(int32_t slot) {
  const auto it = std::lower_bound(entries.begin(), entries.end(), slot,
                                   [](const Entry& e, int32_t s) { return e.slot < s; });
  if (it != entries.end() && it->slot == slot) return &*it;
  // A missing slot in a block already holding kSparseCells entries converts the block instead of
  // growing the list; the nullptr tells the caller to write into the new dense arrays.
  if (entries.size() >= kSparseCells) {
    MakeDense();
    return nullptr;
  }
  Entry e;
  e.slot = static_cast<uint16_t>(slot);
  // A new entry starts blank with the block's base format, so Prune can drop it again if the write
  // leaves it unchanged.
  e.format = base_format;
  return &*entries.insert(it, std::move(e));
}

void CellStore::Block::MakeDense() {
  auto d = std::make_unique<Dense>(base_format);
  for (Entry& e : entries) {
    d->kind[e.slot] = e.kind;
    d->number[e.slot] = e.number;
    d->format_id[e.slot] = e.format;
    if (e.kind == CellKind::Text) {
      // The text array is allocated only on the first Text entry moved over; blocks without text
      // never pay for it.
      if (!d->text) d->text = std::make_unique<std::array<std::string, kBlockRows>>();
      (*d->text)[e.slot] = std::move(e.text);
    }
  }
  // Swapping with an empty vector releases the entry list's capacity, which clear() would keep.
  std::vector<Entry>().swap(entries);
  dense = std::move(d);
}

void CellStore::Block::Prune(int32_t slot) {
  if (dense) return;
  const auto it = std::lower_bound(entries.begin(), entries.end(), slot,
                                   [](const Entry& e, int32_t s) { return e.slot < s; });
  // Only entries that are blank and carry the base format are removed; a blank cell with its own
  // format must stay listed.
  if (it != entries.end() && it->slot == slot && it->kind == CellKind::Blank &&
      it->format == base_format) {
    entries.erase(it);
  }
}

void CellStore::Block::SetFormat(int32_t slot, uint32_t id) {
  if (!dense) {
    // Giving a missing cell the base format changes nothing, so no entry is inserted.
    if (const Entry* e = Find(slot); e == nullptr && id == base_format) return;
    if (Entry* e = Slot(slot)) {
      e->format = id;
      Prune(slot);
      return;
    }
  }
  // Reached when the block was dense already or Slot just made it dense.
  dense->format_id[slot] = id;
}

// ---- The sheet ---------------------------------------------------------------------------

const CellStore::Block* CellStore::FindBlock(int32_t row, int32_t column) const {
  // Columns past the stored ones read as unallocated; indices are 1-based, so column c is
  // columns_[c - 1].
  if (static_cast<size_t>(column) > columns_.size()) return nullptr;
  const Column& col = columns_[column - 1];
  const auto b = static_cast<size_t>(BlockOf(row));
  return b < col.blocks.size() ? col.blocks[b].get() : nullptr;
}

CellStore::Block& CellStore::BlockFor(int32_t row, int32_t column) {
  // Writing to column 7 of a sheet with 3 columns resizes to 7, adding empty columns with format
  // 0.
  if (static_cast<size_t>(column) > columns_.size()) columns_.resize(column);
  Column& col = columns_[column - 1];
  const auto b = static_cast<size_t>(BlockOf(row));
  if (b >= col.blocks.size()) col.blocks.resize(b + 1);
  // A new block takes the column's current format as its base, so its untouched rows keep the
  // format they showed while unallocated.
  if (!col.blocks[b]) col.blocks[b] = std::make_unique<Block>(col.format);
  return *col.blocks[b];
}

void CellStore::Put(Block& b, int32_t slot, const krv::Value& v) {
  if (!b.dense) {
    // Clearing a cell that has no entry needs no insertion.
    if (v.IsEmpty() && b.Find(slot) == nullptr) return;  // blank already
    if (Entry* e = b.Slot(slot)) {
      switch (v.kind()) {
        case Kind::Double: e->kind = CellKind::Number; e->number = v.AsDouble(); break;
        // A text's number is kept 0; the string itself is stored after the switch.
        case Kind::String: e->kind = CellKind::Text; e->number = 0; break;
        case Kind::Boolean: e->kind = CellKind::Boolean; e->number = v.AsBoolean() ? 1 : 0; break;
        case Kind::Date: e->kind = CellKind::Date; e->number = v.AsDate(); break;
        case Kind::Error: e->kind = CellKind::Error; e->number = v.AsError(); break;
        case Kind::Empty: e->kind = CellKind::Blank; e->number = 0; break;
        // The entry may have just been inserted blank, so it is pruned before throwing to leave
        // the block as it was.
        default: b.Prune(slot); throw RuntimeError(err::kTypeMismatch);  // the caller normalises
      }
      if (e->kind == CellKind::Text) e->text = v.AsString();
      else std::string().swap(e->text);
      b.Prune(slot);
      return;
    }
    // The block turned dense: store below.
  }
  Dense& d = *b.dense;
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
    if (!d.text) d.text = std::make_unique<std::array<std::string, kBlockRows>>();
    (*d.text)[slot] = v.AsString();
  } else if (d.kind[slot] == CellKind::Text) {
    std::string().swap((*d.text)[slot]);
  }
  d.kind[slot] = kind;
  d.number[slot] = number;
}

namespace {

krv::Value CellValueOf(CellKind kind, double number, const std::string* text) {
  switch (kind) {
    case CellKind::Blank: return {};
    case CellKind::Number: return krv::Value(number);
    case CellKind::Text: return krv::Value(*text);
    // Booleans are stored as 1 or 0 and read back as true for any nonzero number.
    case CellKind::Boolean: return krv::Value(number != 0);
    case CellKind::Date: return krv::Value::Date(number);
    case CellKind::Error: return krv::Value::Error(static_cast<int32_t>(number));
  }
  // Unreachable for the listed kinds; it keeps the function returning on every path.
  return {};
}

}  // namespace

krv::Value CellStore::Take(const Block& b, int32_t slot) {
  if (b.dense) {
    const Dense& d = *b.dense;
    // The text pointer is taken only for Text cells, since a dense block may have no text array.
    return CellValueOf(d.kind[slot], d.number[slot],
                       d.kind[slot] == CellKind::Text ? &(*d.text)[slot] : nullptr);
  }
  const Entry* e = b.Find(slot);
  return e ? CellValueOf(e->kind, e->number, &e->text) : krv::Value();
}

krv::Value CellStore::Get(int32_t row, int32_t column) const {
  const Block* b = FindBlock(row, column);
  return b ? Take(*b, SlotOf(row)) : krv::Value();
}

CellKind CellStore::KindAt(int32_t row, int32_t column) const {
  const Block* b = FindBlock(row, column);
  return b ? b->KindAt(SlotOf(row)) : CellKind::Blank;
}

void CellStore::Set(int32_t row, int32_t column, const krv::Value& v) {
  // Writing Empty to a cell in no allocated block keeps the block unallocated.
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
    // `at` indexes `out` row-major: with 3 columns, column left+1 starts at 1 and steps to 4, 7,
    // and so on.
    size_t at = static_cast<size_t>(c - r.left);
    // Rows advance a block at a time: n is the rows left in this block or in `r`, whichever is
    // fewer.
    for (int32_t row = r.top; row <= r.bottom;) {
      const Block* b = FindBlock(row, c);
      const int32_t slot = SlotOf(row);
      const int32_t n = std::min(kBlockRows - slot, r.bottom - row + 1);
      if (b != nullptr && b->dense) {
        const Dense& d = *b->dense;
        for (int32_t i = 0; i < n; ++i, at += columns) {
          // Numbers are built directly from the array; other non-blank kinds go through Take.
          // Blank cells leave `out` untouched.
          if (d.kind[slot + i] == CellKind::Number) {
            e[at] = krv::Value(d.number[slot + i]);
          } else if (d.kind[slot + i] != CellKind::Blank) {
            e[at] = Take(*b, slot + i);
          }
        }
      } else if (b != nullptr) {
        for (const Entry& x : b->entries) {
          // Only entries in the slots [slot, slot + n) covered by `r` are copied, each at its
          // row's offset from `at`.
          if (x.slot < slot || x.slot >= slot + n || x.kind == CellKind::Blank) continue;
          e[at + static_cast<size_t>(x.slot - slot) * columns] =
              CellValueOf(x.kind, x.number, &x.text);
        }
        at += static_cast<size_t>(n) * columns;
      } else {
        at += static_cast<size_t>(n) * columns;  // blank cells stay Empty in `out`
      }
      row += n;
    }
  }
}

void CellStore::ClearValues(const Rect& r) {
  // Columns past columns_ hold no values, so the loop stops there.
  for (int32_t c = r.left; c <= r.right && static_cast<size_t>(c) <= columns_.size(); ++c) {
    Column& col = columns_[c - 1];
    for (int32_t row = r.top; row <= r.bottom;) {
      const int32_t slot = SlotOf(row);
      const int32_t n = std::min(kBlockRows - slot, r.bottom - row + 1);
      const auto bi = static_cast<size_t>(BlockOf(row));
      // Rows past the last block of this column are blank; the rest of the column is skipped.
      if (bi >= col.blocks.size()) break;
      Block* b = col.blocks[bi].get();
      if (b != nullptr && b->dense) {
        Dense& d = *b->dense;
        for (int32_t i = slot; i < slot + n; ++i) {
          if (d.kind[i] == CellKind::Text) std::string().swap((*d.text)[i]);
          d.kind[i] = CellKind::Blank;
          d.number[i] = 0;
        }
      } else if (b != nullptr) {
        std::erase_if(b->entries, [&](Entry& x) {
          if (x.slot < slot || x.slot >= slot + n) return false;
          x.kind = CellKind::Blank;
          x.number = 0;
          std::string().swap(x.text);
          // Value cleared; the entry survives only if it still carries a format of its own.
          return x.format == b->base_format;
        });
      }
      row += n;
    }
  }
}

uint32_t CellStore::FormatAt(int32_t row, int32_t column) const {
  // Unknown columns have format 0; an allocated column without a block at this row has the
  // column's format.
  if (static_cast<size_t>(column) > columns_.size()) return 0;
  const Block* b = FindBlock(row, column);
  return b ? b->FormatAt(SlotOf(row)) : columns_[column - 1].format;
}

void CellStore::SetFormat(int32_t row, int32_t column, uint32_t id) {
  BlockFor(row, column).SetFormat(SlotOf(row), id);
}

int32_t CellStore::NonBlankAbove(int32_t row, int32_t column) const {
  if (static_cast<size_t>(column) > columns_.size()) return 0;
  const Column& col = columns_[column - 1];
  int32_t r = row - 1;
  // Start at the last allocated block: rows below it are blank.
  const int32_t last_allocated = static_cast<int32_t>(col.blocks.size()) * kBlockRows;
  // For example, with two blocks, a start at row 100000 is lowered to 8192; nothing below that row
  // is allocated.
  if (r > last_allocated) r = last_allocated;
  while (r >= 1) {
    const Block* b = col.blocks[BlockOf(r)].get();
    const int32_t slot = SlotOf(r);
    if (b == nullptr) {
      // An unallocated block is skipped whole: from slot s, r drops by s + 1 to the previous
      // block's last row.
      r -= slot + 1;  // skip to the last row of the previous block
      continue;
    }
    if (b->dense) {
      for (int32_t s = slot; s >= 0; --s) {
        if (b->dense->kind[s] != CellKind::Blank) return r - (slot - s);
      }
    } else {
      for (auto e = b->entries.rbegin(); e != b->entries.rend(); ++e) {
        // Entries are scanned from the highest slot, so the first non-blank one at or above the
        // current slot is the nearest.
        if (e->slot <= slot && e->kind != CellKind::Blank) return r - (slot - e->slot);
      }
    }
    r -= slot + 1;
  }
  return 0;
}

int32_t CellStore::NonBlankLeftOf(int32_t row, int32_t column) const {
  // Columns beyond those stored are blank, so the scan starts no further right than the last
  // stored column.
  int32_t c = std::min<int32_t>(column - 1, static_cast<int32_t>(columns_.size()));
  for (; c >= 1; --c) {
    if (KindAt(row, c) != CellKind::Blank) return c;
  }
  return 0;
}

}  // namespace krv::workbench
