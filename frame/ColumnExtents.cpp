/*
 * Builds the extents record of two adjacent columns of the active sheet. It finds the last used
 * row of each column by going up from the sheet's bottom row and keeps the lower of the two. It
 * then asks the host's worksheet functions for Max and Min over both ranges, which start at the
 * first row. The five values go into a host-made dictionary, in a fixed key order.
 */
#include "frame/ColumnExtents.h"

#include <algorithm>
#include <memory>

#include "frame/Host.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Dictionary.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Errors.h"

namespace krv::frame {

krv::ObjectRef ColumnPairExtents(int16_t first_row, int16_t column) {
  const krv::ObjectRef record = CreateObjectViaHost("Scripting.Dictionary", "");
  // Add is only reachable through host::Dictionary, so an object of another type raises type
  // mismatch before anything is read.
  const auto extents = std::dynamic_pointer_cast<host::Dictionary>(record);
  if (!extents) throw RuntimeError(err::kTypeMismatch);
  host::Application& app = App();
  const host::WorksheetRef ws = app.ActiveSheet();
  if (!ws) throw RuntimeError(err::kObjectNotSet);

  const int32_t bottom = ws->RowsCount();
  // Widened to 32 bits first, so column 32767 plus one cannot overflow the 16-bit argument.
  const int32_t y_column = int32_t{column} + 1;
  // Example: column 3 used down to row 12 and column 4 down to row 9 give last_row 12, so both
  // ranges span the same rows.
  const int32_t last_row = std::max(ws->Cells(bottom, column)->End(host::xlUp)->Row(),
                                    ws->Cells(bottom, y_column)->End(host::xlUp)->Row());
  // The host's range between two corners: a last row above the first row gives the rows
  // last_row..first_row.
  const krv::Value x_range(krv::ObjectRef(
      ws->Range(ws->Cells(first_row, column), ws->Cells(last_row, column))));
  const krv::Value y_range(krv::ObjectRef(
      ws->Range(ws->Cells(first_row, y_column), ws->Cells(last_row, y_column))));
  const host::WorksheetFunctionRef wf = app.WorksheetFunction();
  const double x_max = wf->Max(x_range);
  const double x_min = wf->Min(x_range);
  const double y_max = wf->Max(y_range);
  const double y_min = wf->Min(y_range);

  // The dictionary is new, so no key can collide, and the keys keep this order.
  extents->Add(krv::Value("LastRow"), krv::Value(last_row));
  extents->Add(krv::Value("XMax"), krv::Value(x_max));
  extents->Add(krv::Value("XMin"), krv::Value(x_min));
  extents->Add(krv::Value("YMax"), krv::Value(y_max));
  extents->Add(krv::Value("YMin"), krv::Value(y_min));
  return record;
}

}  // namespace krv::frame
