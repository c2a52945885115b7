#include "workbench/Calculation.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/Errors.h"
#include "runtime/ScopedValue.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

class Calculation::Context final : public FormulaContext {
 public:
  Context(Workbook& book, const FunctionResolver& resolver) : book_(book), resolver_(resolver) {}
  krv::Value CellValue(int32_t sheet, int32_t row, int32_t column) override {
    return book_.Sheet(sheet)->Store().Get(row, column);
  }
  ExternalFunction Resolve(std::string_view name) override {
    return resolver_ ? resolver_(name) : ExternalFunction();
  }
  bool SpendCells(int64_t cells) override {
    if (cells > cells_left_) return false;
    cells_left_ -= cells;
    return true;
  }

 private:
  int64_t cells_left_ = kMaxCellsReadPerRecalculation;
  Workbook& book_;
  const FunctionResolver& resolver_;
};

std::vector<Calculation::Key> Calculation::FormulasIn(const FormulaRef& ref) const {
  std::vector<Key> keys;
  const Rect& r = ref.rect;
  auto it = formulas_.lower_bound(Key{ref.sheet, r.top, r.left});
  const auto end = formulas_.upper_bound(Key{ref.sheet, r.bottom, r.right});
  for (; it != end; ++it) {
    if (r.Contains(it->first.row, it->first.column)) keys.push_back(it->first);
  }
  return keys;
}

namespace {

// The formulas of one column of one sheet, in row order, with the first formula at or after
// each position that is not yet placed in the order (a union-find that only moves forward).
struct ColumnFormulas {
  int32_t sheet = 0, column = 0;
  std::vector<uint32_t> ids;    // formula numbers, by row
  std::vector<int32_t> rows;    // their rows
  std::vector<uint32_t> next;   // ids.size() + 1 entries; next[i] == i while i is not placed

  uint32_t FirstOpenFrom(uint32_t i) {
    uint32_t root = i;
    while (next[root] != root) root = next[root];
    while (next[i] != root) i = std::exchange(next[i], root);
    return root;
  }
};

// The formulas inside one referenced rectangle that are not yet placed, in row-major order
// (row by row, and along a row by column), as the walk meets them: a merge of the rectangle's
// columns by their first open row. A formula returned is placed (or closes a cycle) before
// the next is asked for, so positions only move forward.
class RangeCursor {
 public:
  RangeCursor(std::vector<ColumnFormulas>& columns, size_t first_column, size_t last_column,
              const Rect& rect)
      : columns_(columns), bottom_(rect.bottom) {
    for (size_t c = first_column; c < last_column; ++c) {
      const ColumnFormulas& col = columns_[c];
      const auto at = std::lower_bound(col.rows.begin(), col.rows.end(), rect.top);
      Push(c, static_cast<uint32_t>(at - col.rows.begin()));
    }
  }

  // The next open formula's number, or nothing when the rectangle holds no more.
  std::optional<uint32_t> Next() {
    while (!heap_.empty()) {
      const Entry top = heap_.front();
      ColumnFormulas& col = columns_[top.column];
      const uint32_t open = col.FirstOpenFrom(top.position);
      if (open == top.position) return col.ids[open];
      std::pop_heap(heap_.begin(), heap_.end(), After);
      heap_.pop_back();
      Push(top.column, open);
    }
    return std::nullopt;
  }

 private:
  struct Entry {
    int32_t row;
    uint32_t column;    // index into the columns, which are in column order
    uint32_t position;  // in that column
  };
  static bool After(const Entry& a, const Entry& b) {
    return a.row != b.row ? a.row > b.row : a.column > b.column;
  }
  void Push(size_t c, uint32_t position) {
    ColumnFormulas& col = columns_[c];
    position = col.FirstOpenFrom(position);
    if (position >= col.ids.size() || col.rows[position] > bottom_) return;
    heap_.push_back(Entry{col.rows[position], static_cast<uint32_t>(c), position});
    std::push_heap(heap_.begin(), heap_.end(), After);
  }

  std::vector<ColumnFormulas>& columns_;
  int32_t bottom_;
  std::vector<Entry> heap_;
};

}  // namespace

void Calculation::Reorder() {
  // Depth-first topological sort, from each formula in (sheet, row, column) order: a formula
  // is placed after the formulas inside its references, reference by reference and inside a
  // range in row-major order. A formula reached again while its own reads are being placed
  // closes a cycle. A referenced rectangle is one node of the walk: once its formulas are
  // placed, a second reference to it costs nothing, and inside it only formulas not yet
  // placed are visited. Work and memory grow with the formulas and their references, not
  // with the cells the references cover.
  enum class Mark : uint8_t { None, Visiting, Done };
  work_ = {};
  const size_t n = formulas_.size();
  std::vector<const Key*> keys;
  std::vector<const Formula*> formula_of;
  keys.reserve(n);
  formula_of.reserve(n);
  for (const auto& [key, formula] : formulas_) {
    keys.push_back(&key);
    formula_of.push_back(&formula);
  }
  // Formulas by column; each column's formulas in row order, as the keys come.
  std::vector<uint32_t> by_column(n);
  for (uint32_t i = 0; i < n; ++i) by_column[i] = i;
  std::stable_sort(by_column.begin(), by_column.end(), [&](uint32_t a, uint32_t b) {
    return std::pair(keys[a]->sheet, keys[a]->column) < std::pair(keys[b]->sheet, keys[b]->column);
  });
  std::vector<ColumnFormulas> columns;
  std::vector<std::pair<uint32_t, uint32_t>> place(n);  // column index, position in it
  for (const uint32_t i : by_column) {
    const Key& k = *keys[i];
    if (columns.empty() || columns.back().sheet != k.sheet || columns.back().column != k.column) {
      columns.push_back(ColumnFormulas{k.sheet, k.column, {}, {}, {}});
    }
    ColumnFormulas& col = columns.back();
    place[i] = {static_cast<uint32_t>(columns.size() - 1), static_cast<uint32_t>(col.ids.size())};
    col.ids.push_back(i);
    col.rows.push_back(k.row);
  }
  for (ColumnFormulas& col : columns) {
    col.next.resize(col.ids.size() + 1);
    for (uint32_t i = 0; i < col.next.size(); ++i) col.next[i] = i;
  }
  const auto ColumnsOf = [&](const FormulaRef& ref) {
    const auto Before = [](const ColumnFormulas& c, std::pair<int32_t, int32_t> at) {
      return std::pair(c.sheet, c.column) < at;
    };
    const auto first = std::lower_bound(columns.begin(), columns.end(),
                                        std::pair(ref.sheet, ref.rect.left), Before);
    const auto last = std::lower_bound(first, columns.end(),
                                       std::pair(ref.sheet, ref.rect.right + 1), Before);
    return std::pair(static_cast<size_t>(first - columns.begin()),
                     static_cast<size_t>(last - columns.begin()));
  };

  struct RangeNode {
    Mark mark = Mark::None;
    uint32_t current = 0;  // the formula of the range being visited
  };
  using RangeKey = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>;
  std::map<RangeKey, RangeNode> ranges;
  std::vector<Mark> marks(n, Mark::None);
  const auto Cycle = [&](uint32_t i) {
    const Key& k = *keys[i];
    return RuntimeError(err::kHost, "循環参照があります: " + book_.Sheet(k.sheet)->Name() + "!" +
                                        RectAddress(Rect{k.row, k.column, k.row, k.column}));
  };

  // A frame of the walk: a formula with its next reference, or a range with its cursor.
  struct Frame {
    uint32_t formula = 0;
    size_t next_reference = 0;
    RangeNode* range = nullptr;
    std::optional<RangeCursor> cursor;
  };
  std::vector<Key> order;
  order.reserve(n);
  std::vector<Frame> stack;
  for (uint32_t start = 0; start < n; ++start) {
    if (marks[start] != Mark::None) continue;
    marks[start] = Mark::Visiting;
    stack.push_back(Frame{start, 0, nullptr, std::nullopt});
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.range) {
        const std::optional<uint32_t> found = top.cursor->Next();
        if (!found) {
          top.range->mark = Mark::Done;
          stack.pop_back();
          continue;
        }
        ++work_.members;
        if (marks[*found] == Mark::Visiting) throw Cycle(*found);
        top.range->current = *found;
        marks[*found] = Mark::Visiting;
        stack.push_back(Frame{*found, 0, nullptr, std::nullopt});
        continue;
      }
      const std::vector<FormulaRef>& refs = formula_of[top.formula]->References();
      if (top.next_reference < refs.size()) {
        const FormulaRef& ref = refs[top.next_reference++];
        ++work_.references;
        const Rect& r = ref.rect;
        RangeNode& node = ranges[RangeKey{ref.sheet, r.top, r.left, r.bottom, r.right}];
        if (node.mark == Mark::Done) continue;
        // Inside the walk of this range already: its formulas before the current one are
        // placed, so the current one is the first of it still on the path.
        if (node.mark == Mark::Visiting) throw Cycle(node.current);
        node.mark = Mark::Visiting;
        const auto [first, last] = ColumnsOf(ref);
        stack.push_back(Frame{0, 0, &node, RangeCursor(columns, first, last, r)});
        continue;
      }
      const uint32_t done = top.formula;
      marks[done] = Mark::Done;
      const auto [c, position] = place[done];
      columns[c].next[position] = position + 1;
      order.push_back(*keys[done]);
      stack.pop_back();
    }
  }
  order_ = std::move(order);
}

void Calculation::SetFormulas(int32_t sheet, const Rect& r, const std::string& text,
                              bool automatic) {
  const SheetLookup lookup = [this](std::string_view tab) -> std::optional<int32_t> {
    const auto s = book_.FindSheet(tab);
    if (!s) return std::nullopt;
    return s->Index();
  };
  std::vector<std::pair<Key, Formula>> parsed;
  for (int32_t row = r.top; row <= r.bottom; ++row) {
    for (int32_t c = r.left; c <= r.right; ++c) {
      parsed.emplace_back(Key{sheet, row, c},
                          Formula::Parse(text, sheet, lookup, row - r.top, c - r.left));
    }
  }
  // Put the new formulas in, keeping the ones they replace until the order is known.
  std::vector<std::pair<Key, Formula>> replaced;
  for (auto& [key, formula] : parsed) {
    auto it = formulas_.find(key);
    if (it != formulas_.end()) {
      replaced.emplace_back(key, std::move(it->second));
      it->second = std::move(formula);
    } else {
      formulas_.emplace(key, std::move(formula));
    }
  }
  try {
    Reorder();
  } catch (const RuntimeError&) {
    for (const auto& [key, formula] : parsed) formulas_.erase(key);
    for (auto& [key, formula] : replaced) formulas_.emplace(key, std::move(formula));
    Reorder();
    throw;
  }
  std::set<Key> seeds;
  for (const auto& [key, formula] : parsed) seeds.insert(key);
  Evaluate(seeds, automatic);
}

void Calculation::RestoreFormulas(const std::vector<SavedFormula>& saved) {
  const SheetLookup lookup = [this](std::string_view tab) -> std::optional<int32_t> {
    const auto s = book_.FindSheet(tab);
    if (!s) return std::nullopt;
    return s->Index();
  };
  std::map<Key, Formula> restored;
  for (const SavedFormula& f : saved) {
    try {
      restored.insert_or_assign(Key{f.sheet, f.row, f.column},
                                Formula::Parse(f.text, f.sheet, lookup));
    } catch (const RuntimeError& e) {  // the refusal names the cell
      throw RuntimeError(err::kHost, book_.Sheet(f.sheet)->Name() + "!" +
                                         RectAddress(Rect{f.row, f.column, f.row, f.column}) +
                                         ": " + e.description());
    }
  }
  std::map<Key, Formula> before;
  for (auto& [key, formula] : restored) {
    auto it = formulas_.find(key);
    if (it != formulas_.end()) before.emplace(key, std::move(it->second));
    formulas_.insert_or_assign(key, std::move(formula));
  }
  try {
    Reorder();
  } catch (const RuntimeError&) {
    for (const auto& [key, formula] : restored) formulas_.erase(key);
    for (auto& [key, formula] : before) formulas_.insert_or_assign(key, std::move(formula));
    Reorder();
    throw;
  }
}

std::vector<Calculation::SavedFormula> Calculation::SavedFormulas() const {
  std::vector<SavedFormula> saved;
  saved.reserve(formulas_.size());
  for (const auto& [key, formula] : formulas_) {
    saved.push_back(SavedFormula{key.sheet, key.row, key.column, formula.Text()});
  }
  return saved;
}

void Calculation::RemoveFormulas(int32_t sheet, const Rect& r) {
  if (formulas_.empty()) return;
  const std::vector<Key> gone = FormulasIn(FormulaRef{sheet, r});
  if (gone.empty()) return;
  for (const Key& k : gone) formulas_.erase(k);
  Reorder();  // removing formulas cannot close a cycle
}

std::vector<Calculation::Cell> Calculation::RecalculationOrder() const {
  std::vector<Cell> cells;
  cells.reserve(order_.size());
  for (const Key& k : order_) cells.push_back(Cell{k.sheet, k.row, k.column});
  return cells;
}

std::optional<std::string> Calculation::FormulaText(int32_t sheet, int32_t row,
                                                    int32_t column) const {
  const auto it = formulas_.find(Key{sheet, row, column});
  if (it == formulas_.end()) return std::nullopt;
  return it->second.Text();
}

void Calculation::AfterWrite(int32_t sheet, const Rect& r) {
  if (formulas_.empty() || calculating_) return;
  std::set<Key> seeds;
  for (const auto& [key, formula] : formulas_) {
    for (const FormulaRef& ref : formula.References()) {
      if (ref.sheet == sheet && ref.rect.Intersects(r)) {
        seeds.insert(key);
        break;
      }
    }
  }
  if (!seeds.empty()) Evaluate(seeds, /*with_dependents=*/true);
}

void Calculation::CalculateAll() {
  if (calculating_) return;
  std::set<Key> all;
  for (const auto& [key, formula] : formulas_) all.insert(key);
  Evaluate(all, /*with_dependents=*/false);
}

void Calculation::Evaluate(const std::set<Key>& seeds, bool with_dependents) {
  // In dependency order a formula comes after every formula it reads, so one pass finds the
  // dependents: a formula is computed when it is a seed or a reference of it holds a formula
  // computed before it. The computed formulas are kept by sheet and column, rows in order.
  std::map<std::pair<int32_t, int32_t>, std::set<int32_t>> computed;
  const auto ReadsComputed = [&](const Formula& formula) {
    for (const FormulaRef& ref : formula.References()) {
      const Rect& r = ref.rect;
      auto it = computed.lower_bound({ref.sheet, r.left});
      const auto end = computed.upper_bound({ref.sheet, r.right});
      for (; it != end; ++it) {
        const auto row = it->second.lower_bound(r.top);
        if (row != it->second.end() && *row <= r.bottom) return true;
      }
    }
    return false;
  };
  const krv::ScopedValue calculating(calculating_, true);
  Context ctx(book_, resolver_);
  for (const Key& k : order_) {
    const auto it = formulas_.find(k);
    if (it == formulas_.end()) continue;
    if (!seeds.contains(k) && !(with_dependents && ReadsComputed(it->second))) continue;
    if (with_dependents) computed[{k.sheet, k.column}].insert(k.row);
    const krv::Value v = it->second.Evaluate(ctx);
    book_.Sheet(k.sheet)->Store().Set(k.row, k.column, v);
  }
}

}  // namespace krv::workbench
