/*
 * Sheet helpers that share no state and reach sheets through App(). CountBlockRows walks rows down
 * until CountA finds nothing. ReadXYTable reads a two-column block in one host read and moves its
 * elements into a 0-based table. TrimBlankRows cuts an array after its last filled row, stopping
 * at two blank rows. WriteCreditFooter writes three footer cells between lifting and restoring the
 * sheet's protection.
 */
#include "frame/CommonUtilModule.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/SheetUtils.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"
#include "runtime/Checked.h"
#include "runtime/Errors.h"

namespace krv::frame {
namespace {

// Cells(Rows.Count, column).End(xlUp).Row: the last used row of the column, 1 when it is empty.
int32_t LastUsedRow(host::Worksheet& ws, int32_t column) {
  // Starting from the sheet's last row finds the lowest used cell even when the column has gaps
  // above it.
  return ws.Cells(ws.RowsCount(), column)->End(host::xlUp)->Row();
}

bool RowIsEmpty(const krv::Array& table, int32_t row, int32_t first_column, int32_t last_column) {
  for (int32_t c = first_column; c <= last_column; ++c)
    if (!table(row, c).IsEmpty()) return false;
  return true;
}

}  // namespace

int16_t CountBlockRows(const std::string& sheet_name, int16_t start_row, int16_t column,
                       int16_t width) {
  host::Application& app = App();
  const host::WorksheetRef ws = app.Worksheets(sheet_name);
  const host::WorksheetFunctionRef functions = app.WorksheetFunction();
  // Inclusive right edge, e.g. column 2 and width 3 give last column 4.
  const int32_t last_column = int32_t{column} + width - 1;
  const auto non_empty_cells = [&](int32_t r) {
    return functions->CountA(
        krv::Value(ws->Range(ws->Cells(r, column), ws->Cells(r, last_column))));
  };
  int16_t r = start_row;  // a 16-bit row, as the workbook counts it
  while (non_empty_cells(r) != 0) krv::Step(r);
  // The subtraction happens in int; krv::Int16 narrows it back, and an empty start row yields
  // start_row − 1.
  return krv::Int16(r - 1);
}

krv::Array ReadXYTable(const host::WorksheetRef& sheet, int32_t column, int32_t start_row) {
  if (!sheet) throw krv::RuntimeError(krv::err::kObjectNotSet);
  host::Worksheet& ws = *sheet;
  // The table runs to the lower of the two columns' last rows, so the shorter column's tail reads
  // as blanks.
  const int32_t last = std::max(LastUsedRow(ws, column), LastUsedRow(ws, column + 1));
  // Zero rows but still two columns, the same shape callers index as a non-empty table.
  if (last < start_row) return krv::Array::Matrix(0, -1, 0, 1);
  krv::Value cells = ws.Range(ws.Cells(start_row, column), ws.Cells(last, column + 1))->GetValue();
  // A block of cells reads as a 1-based rows × 2 array in row-major order, the order of the
  // table's elements: the values move over unchanged.
  krv::Array table = krv::Array::Matrix(0, last - start_row, 0, 1);
  krv::Array& block = cells.AsArray();
  // A host block whose count is not rows × 2 raises the host error instead of copying values into
  // the wrong cells.
  if (block.size() != table.size()) throw krv::RuntimeError(krv::err::kHost);
  // Moving the vector keeps row-major order and copies no values; the host's array is left
  // drained.
  table.elements() = std::move(block.elements());
  return table;
}

void TrimBlankRows(krv::Array& table) {
  const int32_t lb1 = table.LBound(1), ub1 = table.UBound(1);
  const int32_t lb2 = table.LBound(2), ub2 = table.UBound(2);
  bool found = false;
  int32_t last_filled = lb1;
  // Counts consecutive empty rows and goes back to zero at each filled row, so a single gap inside
  // the data is kept.
  int empty_run = 0;
  for (int32_t r = lb1; r <= ub1; ++r) {
    if (!RowIsEmpty(table, r, lb2, ub2)) {
      found = true;
      last_filled = r;
      empty_run = 0;
    } else if (++empty_run == 2) {
      break;
    }
  }
  if (!found) {
    // Also reached for a table with no rows, since the loop never runs.
    table = krv::Array::Matrix(0, -1, 0, -1);
    return;
  }
  // The last row is filled, so the table stays as it is without a copy.
  if (last_filled == ub1) return;
  // Row-major storage: the kept rows are a prefix of the elements.
  krv::Array trimmed = krv::Array::Matrix(lb1, last_filled, lb2, ub2);
  auto& from = table.elements();
  // Example: bounds 0..4 kept of 0..9 with columns 0..1 move the first 10 elements, which are
  // exactly rows 0 to 4.
  std::move(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(trimmed.size()),
            trimmed.elements().begin());
  table = std::move(trimmed);
}

void WriteCreditFooter(const std::string& sheet_name, int16_t column, int16_t row) {
  const host::WorksheetRef sheet = App().Worksheets(sheet_name);
  host::Worksheet& ws = *sheet;
  const host::WorkbookRef book = ws.Parent();
  const std::string credit = kCreditFooterPrefix + book->Setting("credit_text");
  const std::string home_page = book->Setting("home_page");
  const int32_t next_row = int32_t{row} + 1;

  // Protection is lifted from here until the explicit Protect call at the end, so every write
  // below happens on an unprotected sheet.
  Unprotected unprotected(ws);

  const host::RangeRef credit_cell = ws.Cells(row, column);
  credit_cell->SetValue(krv::Value(credit));
  credit_cell->SetHorizontalAlignment(host::xlRight);
  credit_cell->SetLocked(true);

  // Two columns left of the credit cell, one row lower.
  const host::RangeRef label_cell = ws.Cells(next_row, int32_t{column} - 2);
  label_cell->SetValue(krv::Value(kHomePageLabel));
  label_cell->SetHorizontalAlignment(host::xlRight);
  label_cell->SetLocked(true);

  const host::RangeRef link_cells =
      ws.Range(ws.Cells(next_row, int32_t{column} - 1), ws.Cells(next_row, column));
  // The two cells become one merged area before the address and its hyperlink are set on it.
  link_cells->Merge();
  link_cells->SetValue(krv::Value(home_page));
  link_cells->SetHorizontalAlignment(host::xlCenter);
  ws.Hyperlinks()->Add(link_cells, home_page, home_page);
  // Left unlocked, the link cell can still be selected and used once the sheet is protected again.
  link_cells->SetLocked(false);

  unprotected.Protect();
}

}  // namespace krv::frame
