// The cell store against a plain model (a map of every cell written): sparse blocks, the turn
// to dense past kSparseCells, formats, clearing and block reads agree cell for cell.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>

#include "workbench/CellStore.h"

namespace krv::workbench {
namespace {

// One model cell holds a value and a format id. The defaults, Empty and 0, are what the store
// should report for a cell never touched.
struct ModelCell {
  krv::Value value;
  uint32_t format = 0;
};

// A reference model: an ordered map from (row, column) to every cell ever written or formatted.
// Cells missing from the map read as Empty with format 0.
class Model {
 public:
  krv::Value Get(int32_t row, int32_t col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? krv::Value() : it->second.value;
  }
  uint32_t Format(int32_t row, int32_t col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? 0 : it->second.format;
  }
  // operator[] creates the entry on first use. A format set alone therefore leaves an entry whose
  // value is still Empty.
  void Set(int32_t row, int32_t col, const krv::Value& v) { cells_[{row, col}].value = v; }
  void SetFormat(int32_t row, int32_t col, uint32_t f) { cells_[{row, col}].format = f; }
  // Empties the values inside the rectangle but keeps formats and entries, as ClearValues is
  // expected to do.
  void Clear(const Rect& r) {
    for (auto& [key, cell] : cells_) {
      if (r.Contains(key.first, key.second)) cell.value = krv::Value();
    }
  }

 private:
  std::map<std::pair<int32_t, int32_t>, ModelCell> cells_;
};

// Compares the kinds first, then the values for the kinds the test writes. Any other kind compares
// unequal, even to itself.
bool Same(const krv::Value& a, const krv::Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Empty: return true;
    case Kind::Double: return a.AsDouble() == b.AsDouble();
    case Kind::String: return a.AsString() == b.AsString();
    case Kind::Boolean: return a.AsBoolean() == b.AsBoolean();
    case Kind::Date: return a.AsDate() == b.AsDate();
    case Kind::Error: return a.AsError() == b.AsError();
    default: return false;
  }
}

TEST(CellStoreSparse, AgreesWithAPlainModelThroughSparseAndDenseBlocks) {
  // A fixed seed makes a failing run repeat with the same operations.
  std::mt19937 rng(28);
  CellStore store;
  Model model;
  // Rows in two blocks of column 2 and one of column 5: enough writes to turn some dense.
  const auto row_of = [&] {
    const int32_t r = static_cast<int32_t>(rng() % 700);
    // For example, r = 0 to 599 gives rows 1 to 600 of the first block. r = 600 to 699 gives rows
    // kBlockRows + 600 to kBlockRows + 699 of the second block, so most writes land in the first.
    return r < 600 ? 1 + r : CellStore::kBlockRows + r;
  };
  // About one write in three goes to column 5, the rest to column 2. Column 1 is never written.
  const auto col_of = [&] { return rng() % 3 == 0 ? 5 : 2; };
  const auto value_of = [&]() -> krv::Value {
    switch (rng() % 6) {
      // Writing Empty is allowed too, so cells already stored also get blanked by plain writes.
      case 0: return {};
      case 1: return krv::Value("t" + std::to_string(rng() % 100));
      case 2: return krv::Value(rng() % 2 == 0);
      case 3: return krv::Value::Date(45000.5);
      case 4: return krv::Value::Error(2015);
      default: return krv::Value(static_cast<double>(rng() % 1000) / 8);
    }
  };
  for (int step = 0; step < 6000; ++step) {
    const int32_t row = row_of(), col = col_of();
    // rng() % 10 picks the operation: 0 or 1 set a format (20%), 2 clears a strip of one column up
    // to 40 rows tall (10%), and anything else writes a value (70%).
    switch (rng() % 10) {
      case 0: case 1: {
        const auto f = static_cast<uint32_t>(rng() % 3);
        store.SetFormat(row, col, f);
        model.SetFormat(row, col, f);
        break;
      }
      case 2: {
        // The fields run top, left, bottom, right, so this rectangle stays in one column, from the
        // row down to as many as 39 rows below it.
        const Rect r{row, col, row + static_cast<int32_t>(rng() % 40), col};
        store.ClearValues(r);
        model.Clear(r);
        break;
      }
      default: {
        const krv::Value v = value_of();
        store.Set(row, col, v);
        model.Set(row, col, v);
      }
    }
  }
  // Column 1 was never written and checks that an untouched column reads blank with format 0
  // throughout.
  for (const int32_t col : {1, 2, 5}) {
    SCOPED_TRACE(col);
    for (int32_t row = 1; row <= 2 * CellStore::kBlockRows; ++row) {
      ASSERT_TRUE(Same(store.Get(row, col), model.Get(row, col))) << row;
      ASSERT_EQ(store.FormatAt(row, col), model.Format(row, col)) << row;
      // IsBlank must follow the value alone, even where the cell carries a format.
      ASSERT_EQ(store.IsBlank(row, col), model.Get(row, col).IsEmpty()) << row;
    }
    // Every stored cell walked, in order, with its kind and format.
    int32_t last = 0;
    // The walk must give rows in strictly rising order. A stored cell may hold only a format or a
    // cleared value, in which case its kind must be Blank.
    store.ForEachStoredCell(col, [&](int32_t row, CellKind kind, uint32_t format) {
      EXPECT_GT(row, last);
      last = row;
      EXPECT_EQ(kind == CellKind::Blank, model.Get(row, col).IsEmpty()) << row;
      EXPECT_EQ(format, model.Format(row, col)) << row;
    });
    // The nearest non-blank cell above the bottom of the second block.
    int32_t expected = 0;
    // The scan starts one row above the queried row, so NonBlankAbove excludes the row it is
    // given. 0 means no value above, and it stays the expectation if the loop finds nothing.
    for (int32_t row = 2 * CellStore::kBlockRows - 1; row >= 1 && expected == 0; --row) {
      if (!model.Get(row, col).IsEmpty()) expected = row;
    }
    EXPECT_EQ(store.NonBlankAbove(2 * CellStore::kBlockRows, col), expected);
  }
  // A block read across both blocks and three columns.
  const Rect all{1, 1, 2 * CellStore::kBlockRows, 5};
  // The rectangle starts at (1, 1), so the one-based block's indices equal sheet coordinates. That
  // is why out is indexed with row and col directly.
  krv::Array out = krv::Array::Block(all.Rows(), all.Columns());
  store.Read(all, out);
  for (int32_t row = all.top; row <= all.bottom; ++row) {
    for (int32_t col = all.left; col <= all.right; ++col) {
      ASSERT_TRUE(Same(out(row, col), model.Get(row, col))) << row << "," << col;
    }
  }
}

// Maps format ids across a whole column. Row 10 goes from 0 to 1, row 11 from 7 to 8, dense rows
// from 0 to 1, and rows in blocks never allocated also read 1.
TEST(CellStoreSparse, WholeColumnFormatsReachSparseAndDenseBlocks) {
  CellStore store;
  store.Set(10, 3, krv::Value(1.0));                 // a sparse block
  for (int32_t row = 1; row <= 1000; ++row) {        // a dense one
    store.Set(CellStore::kBlockRows + row, 3, krv::Value(double(row)));
  }
  store.SetFormat(11, 3, 7);
  store.MapFormats(Rect{1, 3, host::kMaxRows, 3}, [](uint32_t id) { return id + 1; });
  EXPECT_EQ(store.FormatAt(10, 3), 1u);
  EXPECT_EQ(store.FormatAt(11, 3), 8u);
  EXPECT_EQ(store.FormatAt(12, 3), 1u);
  EXPECT_EQ(store.FormatAt(CellStore::kBlockRows + 5, 3), 1u);
  EXPECT_EQ(store.FormatAt(host::kMaxRows, 3), 1u);  // an unallocated block: the column's
  // Mapping formats leaves the dense block's values unchanged.
  EXPECT_EQ(store.Get(CellStore::kBlockRows + 1000, 3).AsDouble(), 1000.0);
}

}  // namespace
}  // namespace krv::workbench
