// workbench/Calculation.h: the workbook's formula cells and their recalculation.
//
// Formula cells keep their parsed formula here and their last result in the sheet's cells,
// so that reads never evaluate. The formulas are kept in dependency order (a formula after
// every formula it reads); a formula that would close a cycle is refused with 1004 when it is
// written, so recalculation always ends. With automatic calculation a write recalculates the
// formulas that read the written cells, and everything after them; Calculate recalculates all.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "workbench/Address.h"
#include "workbench/Formula.h"

namespace krv::workbench {

class Workbook;

class Calculation {
 public:
  explicit Calculation(Workbook& book) : book_(book) {}

  /// Writes `text` into every cell of `r` (relative references moved per cell) and computes
  /// the new cells, and with automatic calculation what depends on them. 1004 for a syntax
  /// error or a cycle; then nothing has changed.
  void SetFormulas(int32_t sheet, const Rect& r, const std::string& text, bool automatic);
  /// Forgets the formulas inside `r` (their cells are about to be overwritten or cleared).
  void RemoveFormulas(int32_t sheet, const Rect& r);
  /// The formula text of a cell, or nothing.
  std::optional<std::string> FormulaText(int32_t sheet, int32_t row, int32_t column) const;
  bool HasFormulas() const { return !formulas_.empty(); }
  /// True when a cell of `r` holds a formula.
  bool HasFormulasIn(int32_t sheet, const Rect& r) const {
    return !FormulasIn(FormulaRef{sheet, r}).empty();
  }
  /// Puts saved formulas back (the workbook file): each text parsed as written in its cell,
  /// none evaluated, so the cells keep the results saved with them. 1004 for a syntax error
  /// (naming the cell, "Sheet!$A$1: ...") or a cycle; then nothing has changed.
  struct SavedFormula {
    int32_t sheet, row, column;
    std::string text;
  };
  void RestoreFormulas(const std::vector<SavedFormula>& saved);
  /// Every formula with its text, by sheet, row and column (for the workbook file).
  std::vector<SavedFormula> SavedFormulas() const;
  /// True while formulas are being evaluated: a function called from a cell cannot change
  /// cells (the sheets refuse with 1004, and the cell shows #VALUE!), as in the host.
  bool Calculating() const { return calculating_; }

  /// Recalculates the formulas that read `r` of `sheet`, and their dependents.
  void AfterWrite(int32_t sheet, const Rect& r);
  void CalculateAll();

  void SetResolver(FunctionResolver resolver) { resolver_ = std::move(resolver); }

  /// A formula cell, by sheet index, row and column.
  struct Cell {
    int32_t sheet, row, column;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  /// The order in which a recalculation computes the formulas.
  std::vector<Cell> RecalculationOrder() const;
  /// What the last ordering of the formulas followed: `references`, one per reference of a
  /// formula; `members`, the formulas found inside the ranges referenced (each range at most
  /// once, a formula once per distinct range it is in). Both grow with the formulas' size.
  struct OrderingWork {
    int64_t references = 0;
    int64_t members = 0;
  };
  OrderingWork LastOrderingWork() const { return work_; }

 private:
  struct Key {
    int32_t sheet, row, column;
    friend auto operator<=>(const Key&, const Key&) = default;
  };
  class Context;

  void Reorder();  // dependency order; 1004 on a cycle
  std::vector<Key> FormulasIn(const FormulaRef& ref) const;
  void Evaluate(const std::set<Key>& seeds, bool with_dependents);

  Workbook& book_;
  std::map<Key, Formula> formulas_;
  std::vector<Key> order_;
  FunctionResolver resolver_;
  bool calculating_ = false;
  OrderingWork work_;
};

}  // namespace krv::workbench
