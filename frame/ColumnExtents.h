// frame/ColumnExtents.h: the extents of a block of two adjacent columns (x, y) of the active
// sheet, the one scan that the chart windows of the generation and the flank-modification
// sheets are fitted to.
#pragma once

#include <cstdint>

#include "runtime/Value.h"

namespace krv::frame {

/// The extents record of columns `column` (x) and `column` + 1 (y) of the active sheet from
/// `first_row` down to the last used row of either column: a "Scripting.Dictionary" (made
/// through the host) with "LastRow" (Long), "XMax", "XMin", "YMax", "YMin" (Doubles, the
/// worksheet Max and Min of each column's range: texts and blanks do not count, 0 without any
/// number), added in this order. A last row above `first_row` gives the rows
/// last row..first_row. Writes nothing. No active sheet: 91; a column beyond the sheet: the
/// host's 1004.
/// Example: C filled to row 20, D to row 25: "LastRow" 25, both ranges C8:C25 and D8:D25.
krv::ObjectRef ColumnPairExtents(int16_t first_row, int16_t column);

}  // namespace krv::frame
