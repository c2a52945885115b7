#include "workbench/Calculation.h"

#include <utility>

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

void Calculation::Reorder() {
  // Depth-first topological sort; a formula reached again while its own reads are being
  // ordered closes a cycle.
  enum class Mark : uint8_t { None, Visiting, Done };
  std::map<Key, Mark> marks;
  std::map<Key, std::vector<Key>> reads;
  std::map<Key, std::vector<Key>> dependents;
  for (const auto& [key, formula] : formulas_) {
    std::vector<Key>& r = reads[key];
    for (const FormulaRef& ref : formula.References()) {
      for (const Key& k : FormulasIn(ref)) {
        r.push_back(k);
        dependents[k].push_back(key);
      }
    }
  }
  std::vector<Key> order;
  order.reserve(formulas_.size());
  for (const auto& [start, formula] : formulas_) {
    if (marks[start] != Mark::None) continue;
    std::vector<std::pair<Key, size_t>> stack{{start, 0}};
    marks[start] = Mark::Visiting;
    while (!stack.empty()) {
      auto& [key, next] = stack.back();
      const std::vector<Key>& r = reads[key];
      if (next < r.size()) {
        const Key k = r[next++];
        if (marks[k] == Mark::Visiting) {
          throw RuntimeError(err::kHost, "循環参照があります: " +
                                             book_.Sheet(k.sheet)->Name() + "!" +
                                             RectAddress(Rect{k.row, k.column, k.row, k.column}));
        }
        if (marks[k] == Mark::None) {
          marks[k] = Mark::Visiting;
          stack.emplace_back(k, 0);
        }
        continue;
      }
      marks[key] = Mark::Done;
      order.push_back(key);
      stack.pop_back();
    }
  }
  order_ = std::move(order);
  dependents_ = std::move(dependents);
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
    restored.insert_or_assign(Key{f.sheet, f.row, f.column},
                              Formula::Parse(f.text, f.sheet, lookup));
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
  std::set<Key> dirty = seeds;
  if (with_dependents) {
    std::vector<Key> todo(seeds.begin(), seeds.end());
    while (!todo.empty()) {
      const Key k = todo.back();
      todo.pop_back();
      const auto it = dependents_.find(k);
      if (it == dependents_.end()) continue;
      for (const Key& d : it->second) {
        if (dirty.insert(d).second) todo.push_back(d);
      }
    }
  }
  const krv::ScopedValue calculating(calculating_, true);
  Context ctx(book_, resolver_);
  for (const Key& k : order_) {
    if (!dirty.contains(k)) continue;
    const auto it = formulas_.find(k);
    if (it == formulas_.end()) continue;
    const krv::Value v = it->second.Evaluate(ctx);
    book_.Sheet(k.sheet)->Store().Set(k.row, k.column, v);
  }
}

}  // namespace krv::workbench
