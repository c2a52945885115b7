/*
 * Writes chart axis limits and the credit footers of the working sheets through the host object
 * model. ScaleChartAxes takes one major unit from the value-axis span (AxisMajorUnit) and gives it
 * to both axes through SetAxisScale, whose write order keeps the minimum below the maximum at
 * every step. WriteCredit fills three merged ranges built by RowSpan, and the four fixed-footer
 * routines call it with their coordinates. Both writers lift sheet protection through an
 * Unprotected guard and protect the sheet again once their writes are done.
 */
#include "frame/SheetUtils.h"

#include <cstdint>
#include <string>

#include "frame/Guards.h"
#include "frame/Documents.h"
#include "frame/Host.h"
#include "host/Application.h"
#include "host/Chart.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"
#include "runtime/Errors.h"

namespace krv::frame {
namespace {

// One row of cells, columns first..last, on `ws`.
host::RangeRef RowSpan(host::Worksheet& ws, int32_t row, int32_t first, int32_t last) {
  return ws.Range(ws.Cells(row, first), ws.Cells(row, last));
}

}  // namespace

void SetAxisScale(host::Axis& axis, double minimum, double maximum) {
  // The test uses the current maximum. Example: an axis at 10..20 set to 0..5 writes minimum 0
  // first (0..20), then maximum 5; writing 5 first would leave 10..5 for a moment.
  if (minimum >= axis.MaximumScale()) {
    axis.SetMaximumScale(maximum);
    axis.SetMinimumScale(minimum);
  } else {
    axis.SetMinimumScale(minimum);
    axis.SetMaximumScale(maximum);
  }
}

void SetAxisScale(host::Axis& axis, double minimum, double maximum, double major_unit) {
  SetAxisScale(axis, minimum, maximum);
  axis.SetMajorUnit(major_unit);
}

int32_t AxisMajorUnit(int32_t y_min, int32_t y_max) {
  // The difference is taken in 64 bits, so y_min INT32_MIN with y_max 0 gives 2147483648 and is
  // caught here instead of wrapping. A span of 12 gives unit 2.
  const int64_t span = int64_t{y_max} - y_min;
  if (span < INT32_MIN || span > INT32_MAX) throw krv::RuntimeError(krv::err::kOverflow);
  if (span <= 4) return 1;
  if (span < 20) return 2;
  return 5;
}

void ScaleChartAxes(int32_t chart_index, int32_t y_min, int32_t y_max, int32_t x_min,
                    int32_t x_max) {
  const host::WorksheetRef ws = App().ActiveSheet();
  if (!ws) throw krv::RuntimeError(krv::err::kObjectNotSet);
  const host::ChartRef chart = ws->ChartObjects(chart_index)->Chart();
  // The unit is computed before the sheet is unprotected, so an overflowing span raises before
  // anything changes. The category axis gets this same unit, taken from the y span.
  const double unit = AxisMajorUnit(y_min, y_max);
  Unprotected unprotected(*ws);
  SetAxisScale(*chart->Axes(host::xlValue), y_min, y_max, unit);
  SetAxisScale(*chart->Axes(host::xlCategory), x_min, x_max, unit);
  unprotected.Protect();
}

void WriteCredit(const host::WorksheetRef& sheet, int16_t first_column, int16_t row,
                 int16_t last_column, int16_t link_column) {
  if (!sheet) throw krv::RuntimeError(krv::err::kObjectNotSet);
  host::Worksheet& ws = *sheet;
  const host::WorkbookRef book = ws.Parent();
  // Both settings are read before the sheet is unprotected, so a failing read leaves the sheet
  // untouched.
  const std::string credit = book->Setting("credit_text");
  const std::string home_page = book->Setting("home_page");
  // Kept in 32 bits so that row 32767 gives 32768 instead of wrapping in the 16-bit type.
  const int32_t next_row = int32_t{row} + 1;

  Unprotected unprotected(ws);

  const host::RangeRef credit_cells = RowSpan(ws, row, first_column, last_column);
  credit_cells->Merge();
  credit_cells->SetValue(krv::Value(credit));
  credit_cells->SetHorizontalAlignment(host::xlLeft);
  credit_cells->SetLocked(true);

  // For the hob sheet (3, 31, 6, 5) this is C32:D32, with the credit in C31:F31 and the link in
  // E32:F32.
  const host::RangeRef label_cells = RowSpan(ws, next_row, first_column, link_column - 1);
  label_cells->Merge();
  label_cells->SetValue(krv::Value(kHomePageLabel));
  label_cells->SetHorizontalAlignment(host::xlCenter);
  label_cells->SetLocked(true);

  const host::RangeRef link_cells = RowSpan(ws, next_row, link_column, last_column);
  link_cells->Merge();
  link_cells->SetValue(krv::Value(home_page));
  link_cells->SetHorizontalAlignment(host::xlLeft);
  ws.Hyperlinks()->Add(link_cells, home_page, home_page);
  link_cells->SetLocked(false);

  unprotected.Protect();
}

// (first column, row, last column, link column) of each footer.
void WriteCreditHobSheet() { WriteCredit(Document(doc::wsHobGeneration), 3, 31, 6, 5); }
void WriteCreditThicknessSheet() {
  WriteCredit(Document(doc::wsThicknessConversion), 9, 20, 12, 11);
}
// Link column 15 splits row 28 into the label M28:N28 and the link O28:Q28.
void WriteCreditRackDesignSheet() { WriteCredit(Document(doc::wsHobRackDesign), 13, 27, 17, 15); }
void WriteCreditGearDataSheet() { WriteCredit(Document(doc::wsGearDataConversion), 4, 18, 7, 6); }

}  // namespace krv::frame
