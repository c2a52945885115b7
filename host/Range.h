// host/Range.h: a rectangular block of cells of one worksheet.
//
// A Range is a view: the cells live in the sheet, and a Range object stays valid as long as
// its sheet exists. Rows and columns are 1-based sheet coordinates (1..1,048,576 rows,
// 1..16,384 columns). Host errors are krv::RuntimeError 1004: a locked cell of a protected
// sheet written (value or format), an Offset or End outside the sheet, Select of a cell that is
// not on the active sheet.
//
// Values keep their kind: a number stays a Double, a text stays a String, Empty is a blank
// cell. A cell holding a formula ("=...") reads as the formula's result.
#pragma once

#include <cstdint>
#include <string>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

class Range : public krv::Object {
 public:
  // ---- Values ----------------------------------------------------------------------------

  /// Value of one cell: Double, String, Boolean, Date, Error value, or Empty for a blank cell.
  /// Of several cells: a 1-based 2-D krv::Array of RowsCount() × ColumnsCount() (J22:O30
  /// reads as 9 × 6), even for a single row or column.
  virtual krv::Value GetValue() = 0;
  /// The program's write, stored exactly as given (a text "123" stays text; Integer and Long
  /// are stored as Double, as cells hold them). A scalar fills every cell; Empty, Null and ""
  /// clear, as in the host (only a formula shows an empty text). An array fills by shape,
  /// whatever its bounds: element (lb1 + i, lb2 + j) goes to cell (i + 1, j + 1) of the range,
  /// a 1-D array is one row. A dimension of one element repeats across the range; other cells
  /// beyond the array show #N/A (2042), and elements beyond the range are dropped (a larger
  /// array fills the range only). Nested arrays and objects raise 13 before anything is
  /// written; a Range as value writes that range's values. Raises the sheet's change event
  /// once, with this range, while events are enabled.
  virtual void SetValue(const krv::Value& v) = 0;
  /// The typed-input write (what a user types, and the job load): each text element is parsed:
  /// a number → Double; a date "yyyy/m/d [h:mm:ss]" → Date; TRUE/FALSE in any case → Boolean;
  /// "" → Empty; anything else stays text. Non-text elements are stored as SetValue does.
  virtual void SetValueTyped(const krv::Value& v) = 0;
  /// The displayed text of the top-left cell: a Double in general number form, Boolean
  /// "True"/"False", a Date as date text, Empty "".
  virtual std::string Text() = 0;
  /// The formula text of the top-left cell ("=B2*2"), or its value as text when it holds none.
  virtual std::string Formula() = 0;
  /// Stores a formula in every cell of the range; a text not starting with "=" is a value.
  virtual void SetFormula(const std::string& formula) = 0;
  /// Values only (formats kept) / values and formats / formats only.
  virtual void ClearContents() = 0;
  virtual void Clear() = 0;
  virtual void ClearFormats() = 0;

  // ---- Geometry --------------------------------------------------------------------------

  virtual WorksheetRef Worksheet() = 0;
  /// Sheet row and column of the top-left cell.
  virtual int32_t Row() = 0;
  virtual int32_t Column() = 0;
  /// Rows.Count and Columns.Count of the range; Count = rows × columns.
  virtual int32_t RowsCount() = 0;
  virtual int32_t ColumnsCount() = 0;
  virtual int64_t Count() = 0;
  /// Absolute address without sheet name: "$A$1" or "$A$1:$I$22".
  virtual std::string Address() = 0;
  /// Cells(r, c) relative to the top-left cell (Cells(1, 1) is that cell); may lie outside
  /// the range but not outside the sheet (1004).
  virtual RangeRef Cells(int32_t row, int32_t column) = 0;
  /// Rows(r): row r of the range (1-based), as wide as the range.
  virtual RangeRef Rows(int32_t row) = 0;
  /// The range moved by (rows, columns), same size; outside the sheet → 1004.
  virtual RangeRef Offset(int32_t rows, int32_t columns) = 0;
  /// Resize to rows × columns from the same top-left cell.
  virtual RangeRef Resize(int32_t rows, int32_t columns) = 0;
  /// End(xlUp) / End(xlToLeft) from the top-left cell, by the host's rules:
  ///  1. from a blank cell: the first non-blank cell above (left), else row (column) 1;
  ///  2. from a non-blank cell whose neighbour is non-blank: the far end of that block;
  ///  3. from a non-blank cell whose neighbour is blank: the next non-blank cell, else 1.
  /// So Cells(Rows.Count, c).End(xlUp).Row is the last used row of column c, 1 when empty.
  /// Another direction → 1004.
  virtual RangeRef End(int32_t direction) = 0;
  /// Selects the range; its sheet must be the active sheet (1004 otherwise).
  virtual void Select() = 0;
  virtual void Activate() = 0;

  // ---- Merging ---------------------------------------------------------------------------

  virtual void Merge() = 0;
  virtual void UnMerge() = 0;
  /// True when the top-left cell lies in a merged area.
  virtual bool MergeCells() = 0;
  virtual void SetMergeCells(bool merged) = 0;
  /// The merged area containing the top-left cell, or that cell itself.
  virtual RangeRef MergeArea() = 0;

  // ---- Formats (read from the top-left cell, written to every cell) ----------------------

  virtual int32_t HorizontalAlignment() = 0;  // xlLeft, xlCenter, xlRight, xlHAlignGeneral
  virtual void SetHorizontalAlignment(int32_t alignment) = 0;
  virtual int32_t Orientation() = 0;  // xlHorizontal, xlVertical
  virtual void SetOrientation(int32_t orientation) = 0;
  /// Locked defaults to True; only a protected sheet enforces it. Writing Locked is a format
  /// change: 1004 on a protected sheet.
  virtual bool Locked() = 0;
  virtual void SetLocked(bool locked) = 0;
  virtual bool ShrinkToFit() = 0;
  virtual void SetShrinkToFit(bool shrink) = 0;
  /// "General" for a fresh cell; "0.000", "yyyy/m/d"...
  virtual std::string NumberFormat() = 0;
  virtual void SetNumberFormat(const std::string& format) = 0;
  /// The stand-in keeps one number format: NumberFormatLocal is the same text.
  virtual std::string NumberFormatLocal() = 0;
  virtual void SetNumberFormatLocal(const std::string& format) = 0;
  /// Height in points of the range's first row (13.5 is the host's default height).
  virtual double RowHeight() = 0;
  virtual void SetRowHeight(double points) = 0;
  virtual FontRef Font() = 0;
  virtual InteriorRef Interior() = 0;
  /// Borders(index): one edge (xlEdgeLeft...); Borders() without index: every edge.
  virtual BorderRef Borders(int32_t index) = 0;
  virtual BorderRef Borders() = 0;
};

/// Range.Font, for the range it came from.
class Font : public krv::Object {
 public:
  virtual int32_t Color() = 0;
  virtual void SetColor(int32_t rgb) = 0;
};

/// Range.Interior: fill colour (RGB), palette index and pattern (xlNone clears the fill).
class Interior : public krv::Object {
 public:
  virtual int32_t Color() = 0;
  virtual void SetColor(int32_t rgb) = 0;
  virtual int32_t ColorIndex() = 0;
  virtual void SetColorIndex(int32_t index) = 0;
  virtual int32_t Pattern() = 0;
  virtual void SetPattern(int32_t pattern) = 0;
};

/// Range.Borders(index): the edges it names, or every edge of every cell when it came from
/// Borders() without index. Reads give the first edge's setting.
class Border : public krv::Object {
 public:
  virtual int32_t LineStyle() = 0;  // xlContinuous, xlLineStyleNone
  virtual void SetLineStyle(int32_t style) = 0;
  virtual int32_t Weight() = 0;  // xlThin, xlMedium, xlThick
  virtual void SetWeight(int32_t weight) = 0;
  virtual int32_t Color() = 0;
  virtual void SetColor(int32_t rgb) = 0;
  virtual int32_t ColorIndex() = 0;
  virtual void SetColorIndex(int32_t index) = 0;
};

}  // namespace krv::host
