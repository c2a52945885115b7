// frame/CommonUtilModule.h: reading blocks and two-column tables from sheets, trimming empty
// rows from an array, and the second credit-footer writer (module CommonUtilModule).
//
// Sheets named by tab name are looked up among the host application's worksheets (a missing
// name is the host's 9). Host errors reach the caller.
#pragma once

#include <cstdint>
#include <string>

#include "host/Fwd.h"
#include "runtime/Array.h"

namespace krv::frame {

/// The last row of the block that starts at `start_row`: from that row down, each row whose
/// cells `column`..`column` + `width` − 1 hold anything (CountA: a text "" counts) belongs to
/// the block; the result is the row above the first row that holds nothing, so an empty
/// start row gives start_row − 1. Rows are 16-bit: passing row 32767 raises 6.
/// Example: with B5:D7 filled and row 8 empty, CountBlockRows(tab, 5, 2, 3) is 7.
int16_t CountBlockRows(const std::string& sheet_name, int16_t start_row, int16_t column,
                       int16_t width);

/// The two-column table of `sheet` (Nothing: 91) at columns `column` and `column` + 1 from
/// `start_row` down to the last used row of either column: rows 0 To n, columns 0 To 1, each
/// element the cell's value as it is (a blank cell stays Empty). When neither column has a
/// used row at or below start_row the table is empty: rows 0 To −1, columns 0 To 1. A column
/// without any value counts as used up to row 1, as the host's End(xlUp) finds it.
krv::Array ReadXYTable(const host::WorksheetRef& sheet, int32_t column, int32_t start_row);

/// Cuts a two-dimensional array (any bounds; 9 for another rank or an unallocated array) after
/// its last row that holds a value: the rows are walked from the lower bound, and the walk
/// stops at the second of two consecutive rows whose elements are all Empty. The result keeps
/// the lower bounds and every column. Without any row holding a value the result is the empty
/// array (0 To −1, 0 To −1).
/// Example: rows data, empty, data keep all three; data, empty, empty, data keep the first.
void TrimBlankRows(krv::Array& table);

/// The credit footer of the sheet with that tab name, around cell (row, column):
///   (row, column): "(C) 2022 " and the workbook's credit text, right-aligned, locked;
///   (row + 1, column − 2): "ホームページ ⇒", right-aligned, locked;
///   (row + 1, column − 1)..(row + 1, column): merged, the home-page address, centred, a
///     hyperlink to it showing the address, unlocked.
/// The sheet written is the one unprotected and then protected without options.
void WriteCreditFooter(const std::string& sheet_name, int16_t column, int16_t row);

/// What the footer of WriteCreditFooter writes before the credit text.
inline constexpr const char* kCreditFooterPrefix = "(C) 2022 ";

}  // namespace krv::frame
