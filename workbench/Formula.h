// workbench/Formula.h: the workbook's own formulas ("=IF(C9=\"OBD\",C12,0)").
//
// A formula is parsed once, when it is written into a cell, and evaluated on every
// recalculation. The language is the part of the host's formula language the template uses:
//  - numbers, "texts" ("" doubles a quote), TRUE, FALSE, parentheses;
//  - references A1, $A$1, A1:B3, Sheet!A1, 'tab name'!A1:B2;
//  - operators, loosest first: = <> < > <= >=, &, + -, * /, ^, unary - +
//    (unary minus binds tighter than ^: =-2^2 is 4, as in the host);
//  - host functions IF AND OR NOT ABS ROUND ROUNDUP ROUNDDOWN INT MAX MIN SUM PI SIN COS TAN
//    ASIN ACOS ATAN ATAN2 SQRT RADIANS DEGREES;
//  - any other name followed by "(" calls a library worksheet function through the
//    workbook's resolver; a single-cell argument passes the cell's value, a larger one a
//    1-based 2-D array.
// Limits (below): 8,192 characters, 64 levels of parentheses and calls, 32,767 characters of
// text, and a bound on the cells one evaluation reads; beyond the last two the cell shows
// #VALUE!. Parsing and evaluation recurse only as deep as the nesting, never as long as the
// formula.
// Evaluation follows the host: TRUE is 1 in arithmetic, numeric text counts as a number,
// text compares case-insensitively, an error operand propagates, 1/0 is #DIV/0!, a non-finite
// result #NUM!, a failing or unknown library function #VALUE! / #NAME?.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Value.h"
#include "workbench/Address.h"

namespace krv::workbench {

// The host's error values as cells show them.
inline constexpr int32_t kErrDiv0 = 2007;   // #DIV/0!
inline constexpr int32_t kErrRef = 2023;    // #REF!
inline constexpr int32_t kErrName = 2029;   // #NAME?
inline constexpr int32_t kErrNum = 2036;    // #NUM!
inline constexpr int32_t kErrNA = 2042;     // #N/A

// The host's limits, which bound the work of parsing and of one recalculation.
/// The longest formula, in characters ("=" included); a longer one is a syntax error.
inline constexpr size_t kMaxFormulaLength = 8192;
/// The deepest nesting of parentheses and function calls; a deeper one is a syntax error.
inline constexpr int32_t kMaxFormulaNesting = 64;
/// The longest text a cell holds, in characters: a longer result shows #VALUE!.
inline constexpr size_t kMaxCellTextLength = 32767;
/// The cells one evaluation of a formula may read through ranges (four whole columns); a
/// formula whose ranges add up to more shows #VALUE! instead of running for minutes.
inline constexpr int64_t kMaxCellsReadPerFormula = int64_t{1} << 22;
/// The largest range passed to a library worksheet function as an array (one whole column);
/// a larger one gives the cell #VALUE! instead of allocating the whole sheet.
inline constexpr int64_t kMaxFunctionArrayCells = int64_t{1} << 20;
/// The cells one recalculation of the workbook may read through ranges (eight formulas at
/// their own bound); the formulas computed after that show #VALUE!.
inline constexpr int64_t kMaxCellsReadPerRecalculation = int64_t{1} << 25;
/// "#VALUE!", "#DIV/0!"... for an error code; "#N/A" style text for any other number.
std::string ErrorText(int32_t code);

/// A library worksheet function as the formula calls it: arguments as Values, the result as
/// its export returns it (an error value 2015 when it failed). A RuntimeError it raises
/// shows as #VALUE!.
using ExternalFunction = std::function<krv::Value(std::vector<krv::Value>& args)>;
/// Finds a library function by the name written in the formula; an empty function when there
/// is none (the cell shows #NAME?).
using FunctionResolver = std::function<ExternalFunction(std::string_view name)>;
/// A sheet's index in the workbook from its tab name, nothing when there is no such sheet.
using SheetLookup = std::function<std::optional<int32_t>(std::string_view tab_name)>;

/// A rectangle of one sheet, by the sheet's index in the workbook.
struct FormulaRef {
  int32_t sheet = 0;
  Rect rect;
};

/// What a formula reads while it is evaluated.
class FormulaContext {
 public:
  virtual ~FormulaContext() = default;
  virtual krv::Value CellValue(int32_t sheet, int32_t row, int32_t column) = 0;
  virtual ExternalFunction Resolve(std::string_view name) = 0;
  /// Takes `cells` from what the whole recalculation may read through ranges; false (the
  /// formula shows #VALUE!) when that is spent. Unbounded unless the context bounds it.
  virtual bool SpendCells(int64_t cells) {
    (void)cells;
    return true;
  }
};

class Formula {
 public:
  /// Parses `text` ("=..." ) as written into a cell of sheet `home`. Relative references are
  /// moved by (row_shift, column_shift), as when one formula is written into a range and
  /// each cell gets its copy. A syntax error, an unknown sheet or name, a wrong argument
  /// count or a reference moved off the sheet raises 1004.
  static Formula Parse(std::string_view text, int32_t home, const SheetLookup& sheets,
                       int32_t row_shift = 0, int32_t column_shift = 0);

  Formula(Formula&&) noexcept;
  Formula& operator=(Formula&&) noexcept;
  ~Formula();

  /// The formula text with its references as moved ("=B2*2" for the second row of "=B1*2").
  const std::string& Text() const { return text_; }
  /// Every rectangle the formula reads.
  const std::vector<FormulaRef>& References() const { return refs_; }
  /// The result: Double, String, Boolean or an error value; never Empty (a blank cell
  /// referenced alone reads 0).
  krv::Value Evaluate(FormulaContext& ctx) const;

  struct Node;

 private:
  Formula();
  std::unique_ptr<Node> root_;
  std::string text_;
  std::vector<FormulaRef> refs_;
};

}  // namespace krv::workbench
