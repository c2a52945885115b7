// workbench/Range.h: the stand-in's Range: a rectangle of one sheet. Every member works on
// the sheet's cells; the rules are those documented in host/Range.h.
#pragma once

#include <memory>

#include "host/Range.h"
#include "workbench/Address.h"

namespace krv::workbench {

class Worksheet;

// A Range is a fixed sheet and rectangle. Members that move or reshape the area return new Range
// objects rather than changing this one, and the shared pointer keeps the sheet alive as long as
// the range lives.
class Range final : public host::Range {
 public:
  Range(std::shared_ptr<workbench::Worksheet> sheet, const Rect& r)
      : sheet_(std::move(sheet)), rect_(r) {}

  const Rect& Area() const { return rect_; }
  const std::shared_ptr<workbench::Worksheet>& Sheet() const { return sheet_; }

  krv::Value GetValue() override;
  void SetValue(const krv::Value& v) override;
  void SetValueTyped(const krv::Value& v) override;
  std::string Text() override;
  std::string Formula() override;
  void SetFormula(const std::string& formula) override;
  void ClearContents() override;
  void Clear() override;
  void ClearFormats() override;

  host::WorksheetRef Worksheet() override;
  // Row and Column are those of the top-left cell; members that read a single cell use that cell
  // too.
  int32_t Row() override { return rect_.top; }
  int32_t Column() override { return rect_.left; }
  int32_t RowsCount() override { return rect_.Rows(); }
  int32_t ColumnsCount() override { return rect_.Columns(); }
  // The count is 64-bit so that it is wide enough for the cell count of a very large area.
  int64_t Count() override { return rect_.Count(); }
  std::string Address() override { return RectAddress(rect_); }
  host::RangeRef Cells(int32_t row, int32_t column) override;
  host::RangeRef Rows(int32_t row) override;
  host::RangeRef Offset(int32_t rows, int32_t columns) override;
  host::RangeRef Resize(int32_t rows, int32_t columns) override;
  host::RangeRef End(int32_t direction) override;
  void Select() override;
  // Activate is Select, so it carries the same active-sheet check.
  void Activate() override { Select(); }

  void Merge() override;
  void UnMerge() override;
  bool MergeCells() override;
  void SetMergeCells(bool merged) override;
  host::RangeRef MergeArea() override;

  int32_t HorizontalAlignment() override;
  void SetHorizontalAlignment(int32_t alignment) override;
  int32_t Orientation() override;
  void SetOrientation(int32_t orientation) override;
  bool Locked() override;
  void SetLocked(bool locked) override;
  bool ShrinkToFit() override;
  void SetShrinkToFit(bool shrink) override;
  std::string NumberFormat() override;
  void SetNumberFormat(const std::string& format) override;
  // The local number format is the same string as NumberFormat; no local translation is done.
  std::string NumberFormatLocal() override { return NumberFormat(); }
  void SetNumberFormatLocal(const std::string& format) override { SetNumberFormat(format); }
  double RowHeight() override;
  void SetRowHeight(double points) override;
  host::FontRef Font() override;
  host::InteriorRef Interior() override;
  host::BorderRef Borders(int32_t index) override;
  host::BorderRef Borders() override;

 private:
  std::shared_ptr<workbench::Worksheet> sheet_;
  // Set only in the constructor; every member works on this rectangle of sheet_.
  Rect rect_;
};

}  // namespace krv::workbench
