/*
 * Implements a Range as a rectangle of one worksheet. Every member reads or writes through that
 * sheet's store, format and merge calls. Readers such as Text, Formula and the format getters look
 * only at the top-left cell, while setters apply to the whole rectangle. Font, Interior and
 * Borders return small helper objects, each holding its own Range over the same sheet and area.
 * Their getters read one representative cell, and their setters go through Worksheet::ApplyFormat.
 * Geometry members compute new corners in 64-bit arithmetic, check them with IsInSheet and return
 * a fresh Range from MakeRange; a bad position or argument raises HostError.
 */
#include "workbench/Range.h"

#include "host/Constants.h"
#include "runtime/Convert.h"
#include "runtime/Dates.h"
#include "runtime/Errors.h"
#include "workbench/Application.h"
#include "workbench/Formula.h"
#include "workbench/HostError.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

/// The colours of the palette indexes the program uses (ColorIndex → RGB).
int32_t PaletteColor(int32_t index) {
  // Any index other than 1..8 maps to 0, the same colour as index 1.
  switch (index) {
    case 1: return 0;          // black
    case 2: return 16777215;   // white
    case 3: return 255;        // red
    case 4: return 65280;      // green
    case 5: return 16711680;   // blue
    case 6: return 65535;      // yellow
    case 7: return 16711935;   // magenta
    case 8: return 16776960;   // cyan
    default: return 0;
  }
}

class FontImpl final : public host::Font {
 public:
  explicit FontImpl(std::shared_ptr<Range> r) : r_(std::move(r)) {}
  int32_t Color() override { return Format().font_color; }
  void SetColor(int32_t rgb) override {
    r_->Sheet()->ApplyFormat(r_->Area(), [rgb](CellFormat& f) { f.font_color = rgb; });
  }

 private:
  // Only the top-left cell is read, so the colour of an area with mixed fonts is that cell's.
  const CellFormat& Format() { return r_->Sheet()->FormatAt(r_->Row(), r_->Column()); }
  std::shared_ptr<Range> r_;
};

class InteriorImpl final : public host::Interior {
 public:
  explicit InteriorImpl(std::shared_ptr<Range> r) : r_(std::move(r)) {}
  int32_t Color() override { return Format().interior_color; }
  void SetColor(int32_t rgb) override {
    // Setting an RGB colour also forces a solid pattern; the stored colour index is left
    // untouched.
    Apply([rgb](CellFormat& f) {
      f.interior_color = rgb;
      f.interior_pattern = host::xlPatternSolid;
    });
  }
  int32_t ColorIndex() override { return Format().interior_color_index; }
  void SetColorIndex(int32_t index) override {
    Apply([index](CellFormat& f) {
      // The "none" index resets both the colour and the pattern, so the cell looks unfilled again.
      if (index == host::xlColorIndexNone) {
        f.interior_color_index = host::xlColorIndexNone;
        f.interior_color = CellFormat{}.interior_color;
        f.interior_pattern = host::xlNone;
        return;
      }
      f.interior_color_index = index;
      // The index is stored as given even when PaletteColor does not know it and returns 0.
      f.interior_color = PaletteColor(index);
      f.interior_pattern = host::xlPatternSolid;
    });
  }
  int32_t Pattern() override { return Format().interior_pattern; }
  void SetPattern(int32_t pattern) override {
    Apply([pattern](CellFormat& f) {
      f.interior_pattern = pattern;
      // Only xlNone clears colour and index; any other pattern keeps the current colour.
      if (pattern == host::xlNone) {
        f.interior_color_index = host::xlColorIndexNone;
        f.interior_color = CellFormat{}.interior_color;
      }
    });
  }

 private:
  void Apply(const std::function<void(CellFormat&)>& m) { r_->Sheet()->ApplyFormat(r_->Area(), m); }
  const CellFormat& Format() { return r_->Sheet()->FormatAt(r_->Row(), r_->Column()); }
  std::shared_ptr<Range> r_;
};

// Borders(index) of a range, or every edge (index 0).
class BorderImpl final : public host::Border {
 public:
  BorderImpl(std::shared_ptr<Range> r, int32_t index) : r_(std::move(r)), index_(index) {}

  int32_t LineStyle() override { return Read().line_style; }
  void SetLineStyle(int32_t style) override {
    Write([style](BorderFormat& b) { b.line_style = style; });
  }
  int32_t Weight() override { return Read().weight; }
  void SetWeight(int32_t weight) override {
    Write([weight](BorderFormat& b) {
      b.weight = weight;
      // A weight on a border with no line would not show, so the line becomes continuous; SetColor
      // and SetColorIndex do the same.
      if (b.line_style == host::xlLineStyleNone) b.line_style = host::xlContinuous;
    });
  }
  int32_t Color() override { return Read().color; }
  void SetColor(int32_t rgb) override {
    Write([rgb](BorderFormat& b) {
      b.color = rgb;
      if (b.line_style == host::xlLineStyleNone) b.line_style = host::xlContinuous;
    });
  }
  int32_t ColorIndex() override { return Read().color_index; }
  void SetColorIndex(int32_t index) override {
    Write([index](BorderFormat& b) {
      b.color_index = index;
      b.color = PaletteColor(index);
      if (b.line_style == host::xlLineStyleNone) b.line_style = host::xlContinuous;
    });
  }

 private:
  // Each edge is read from one cell that carries it: the right edge from the top-right cell and
  // the bottom edge from the bottom-left cell. The inside lines are read from the top-left cell's
  // right and bottom sides. Index 0 and xlEdgeLeft both read the top-left cell's left side.
  const BorderFormat& Read() {
    const Rect& a = r_->Area();
    auto& sheet = *r_->Sheet();
    switch (index_) {
      case host::xlEdgeRight: return sheet.FormatAt(a.top, a.right).borders[kRight];
      case host::xlEdgeBottom: return sheet.FormatAt(a.bottom, a.left).borders[kBottom];
      case host::xlEdgeTop: return sheet.FormatAt(a.top, a.left).borders[kTop];
      case host::xlInsideVertical: return sheet.FormatAt(a.top, a.left).borders[kRight];
      case host::xlInsideHorizontal: return sheet.FormatAt(a.top, a.left).borders[kBottom];
      case host::xlDiagonalDown: return sheet.FormatAt(a.top, a.left).borders[kDiagonalDown];
      case host::xlDiagonalUp: return sheet.FormatAt(a.top, a.left).borders[kDiagonalUp];
      default: return sheet.FormatAt(a.top, a.left).borders[kLeft];
    }
  }

  template <class F>
  void Write(F change) {
    const Rect& a = r_->Area();
    auto& sheet = *r_->Sheet();
    // Applies the change to the listed sides of every cell in part.
    auto edges = [&](const Rect& part, std::initializer_list<Edge> which) {
      sheet.ApplyFormat(part, [&](CellFormat& f) {
        for (Edge e : which) change(f.borders[e]);
      });
    };
    switch (index_) {
      // Index 0 sets all four sides of every cell in the area, inner ones included, but no
      // diagonals.
      case 0: edges(a, {kLeft, kTop, kBottom, kRight}); break;
      case host::xlEdgeLeft: edges(Rect{a.top, a.left, a.bottom, a.left}, {kLeft}); break;
      case host::xlEdgeRight: edges(Rect{a.top, a.right, a.bottom, a.right}, {kRight}); break;
      case host::xlEdgeTop: edges(Rect{a.top, a.left, a.top, a.right}, {kTop}); break;
      case host::xlEdgeBottom: edges(Rect{a.bottom, a.left, a.bottom, a.right}, {kBottom}); break;
      // Both neighbours are written so adjacent cells agree. For B2:D2 this sets the right sides
      // of B2 and C2 and the left sides of C2 and D2; a single column gets nothing.
      case host::xlInsideVertical:
        if (a.Columns() > 1) {
          edges(Rect{a.top, a.left, a.bottom, a.right - 1}, {kRight});
          edges(Rect{a.top, a.left + 1, a.bottom, a.right}, {kLeft});
        }
        break;
      case host::xlInsideHorizontal:
        if (a.Rows() > 1) {
          edges(Rect{a.top, a.left, a.bottom - 1, a.right}, {kBottom});
          edges(Rect{a.top + 1, a.left, a.bottom, a.right}, {kTop});
        }
        break;
      case host::xlDiagonalDown: edges(a, {kDiagonalDown}); break;
      case host::xlDiagonalUp: edges(a, {kDiagonalUp}); break;
      // Any index without a case here is refused when written.
      default: HostError("罫線の位置が正しくありません");
    }
  }

  std::shared_ptr<Range> r_;
  int32_t index_;
};

// A span test between two constants; an index inside the span with no case in Write passes here
// and is refused only by Write.
bool IsBorderIndex(int32_t index) {
  return index >= host::xlDiagonalDown && index <= host::xlInsideHorizontal;
}

}  // namespace

// ---- Values ------------------------------------------------------------------------------

krv::Value Range::GetValue() { return sheet_->ReadValues(rect_); }

// Both setters write the whole rectangle and differ only in the typed flag passed to WriteValues.
void Range::SetValue(const krv::Value& v) { sheet_->WriteValues(rect_, v, /*typed=*/false); }

void Range::SetValueTyped(const krv::Value& v) { sheet_->WriteValues(rect_, v, /*typed=*/true); }

std::string Range::Text() {
  const krv::Value v = sheet_->Store().Get(rect_.top, rect_.left);
  switch (v.kind()) {
    case Kind::Empty: return "";
    case Kind::Boolean: return v.AsBoolean() ? "True" : "False";
    case Kind::Date: return krv::DateToText(v.AsDate());
    case Kind::Error: return ErrorText(v.AsError());
    case Kind::String: return v.AsString();
    default: return krv::DoubleToText(krv::ToDouble(v));
  }
}

// A formula the calculator holds for the top-left cell wins. Otherwise a boolean gives upper-case
// TRUE/FALSE, unlike Text's "True"/"False", and any other value falls back to Text.
std::string Range::Formula() {
  const auto book = sheet_->Book();
  if (auto f = book->Calc().FormulaText(sheet_->Index(), rect_.top, rect_.left)) return *f;
  const krv::Value v = sheet_->Store().Get(rect_.top, rect_.left);
  if (v.kind() == Kind::Boolean) return v.AsBoolean() ? "TRUE" : "FALSE";
  return Text();
}

void Range::SetFormula(const std::string& formula) { sheet_->WriteFormula(rect_, formula); }

void Range::ClearContents() { sheet_->ClearContents(rect_); }

void Range::Clear() {
  // Checked first, so a sheet that refuses formatting throws before any contents are cleared.
  sheet_->CheckFormattable();
  sheet_->ClearContents(rect_);
  sheet_->ClearFormats(rect_);
}

void Range::ClearFormats() { sheet_->ClearFormats(rect_); }

// ---- Geometry ----------------------------------------------------------------------------

host::WorksheetRef Range::Worksheet() { return sheet_; }

host::RangeRef Range::Cells(int32_t row, int32_t column) {
  // Row and column are 1-based from the top-left cell, and 64-bit sums keep huge or negative
  // arguments from wrapping before IsInSheet. With top 5, Cells(1,1) is row 5 and Cells(0,1) is
  // row 4, which lies outside the range but is still allowed on the sheet.
  const int64_t r = int64_t{rect_.top} + row - 1;
  const int64_t c = int64_t{rect_.left} + column - 1;
  if (!IsInSheet(r, c)) HostError("セルの位置がシートの外です");
  return sheet_->MakeRange(Rect{static_cast<int32_t>(r), static_cast<int32_t>(c),
                                static_cast<int32_t>(r), static_cast<int32_t>(c)});
}

host::RangeRef Range::Rows(int32_t row) {
  const int64_t r = int64_t{rect_.top} + row - 1;
  // Only the new row and the left column are checked; the result keeps the range's full column
  // span.
  if (!IsInSheet(r, rect_.left)) HostError("行の位置がシートの外です");
  return sheet_->MakeRange(Rect{static_cast<int32_t>(r), rect_.left, static_cast<int32_t>(r),
                                rect_.right});
}

host::RangeRef Range::Offset(int32_t rows, int32_t columns) {
  const int64_t top = int64_t{rect_.top} + rows, left = int64_t{rect_.left} + columns;
  const int64_t bottom = int64_t{rect_.bottom} + rows, right = int64_t{rect_.right} + columns;
  // Both shifted corners must lie on the sheet; the size never changes.
  if (!IsInSheet(top, left) || !IsInSheet(bottom, right)) {
    HostError("Offset の位置がシートの外です");
  }
  return sheet_->MakeRange(Rect{static_cast<int32_t>(top), static_cast<int32_t>(left),
                                static_cast<int32_t>(bottom), static_cast<int32_t>(right)});
}

host::RangeRef Range::Resize(int32_t rows, int32_t columns) {
  const int64_t bottom = int64_t{rect_.top} + rows - 1;
  const int64_t right = int64_t{rect_.left} + columns - 1;
  // The top-left corner stays put: B2 with Resize(3,2) is B2:C4. Zero or negative sizes are
  // refused before the corner check.
  if (rows < 1 || columns < 1 || !IsInSheet(bottom, right)) {
    HostError("Resize の大きさが正しくありません");
  }
  return sheet_->MakeRange(
      Rect{rect_.top, rect_.left, static_cast<int32_t>(bottom), static_cast<int32_t>(right)});
}

// Only xlUp and xlToLeft are handled, both starting from the top-left cell, and the result is
// always one cell.
host::RangeRef Range::End(int32_t direction) {
  if (direction == host::xlUp) {
    const int32_t row = sheet_->EndUp(rect_.top, rect_.left);
    return sheet_->MakeRange(Rect{row, rect_.left, row, rect_.left});
  }
  if (direction == host::xlToLeft) {
    const int32_t column = sheet_->EndLeft(rect_.top, rect_.left);
    return sheet_->MakeRange(Rect{rect_.top, column, rect_.top, column});
  }
  HostError("End の方向が正しくありません");
}

void Range::Select() {
  const auto book = sheet_->Book();
  // Selecting works only on the workbook's active sheet.
  if (book->ActiveSheet() != sheet_) HostError("作業中でないシートのセルは選択できません");
  sheet_->SetSelection(rect_);
}

// ---- Merging -----------------------------------------------------------------------------

void Range::Merge() { sheet_->Merge(rect_); }
void Range::UnMerge() { sheet_->UnMerge(rect_); }
// True when the top-left cell lies in any merged area, even if the range covers more than that
// area.
bool Range::MergeCells() { return sheet_->MergeAreaOf(rect_.top, rect_.left).has_value(); }
void Range::SetMergeCells(bool merged) { merged ? Merge() : UnMerge(); }

host::RangeRef Range::MergeArea() {
  const auto area = sheet_->MergeAreaOf(rect_.top, rect_.left);
  // An unmerged cell is its own merge area, as a one-cell range.
  return sheet_->MakeRange(area ? *area : Rect{rect_.top, rect_.left, rect_.top, rect_.left});
}

// ---- Formats -----------------------------------------------------------------------------

int32_t Range::HorizontalAlignment() {
  // Format getters read the top-left cell; the matching setters apply to every cell of the
  // rectangle.
  return sheet_->FormatAt(rect_.top, rect_.left).horizontal_alignment;
}
void Range::SetHorizontalAlignment(int32_t alignment) {
  sheet_->ApplyFormat(rect_, [alignment](CellFormat& f) { f.horizontal_alignment = alignment; });
}
int32_t Range::Orientation() { return sheet_->FormatAt(rect_.top, rect_.left).orientation; }
void Range::SetOrientation(int32_t orientation) {
  sheet_->ApplyFormat(rect_, [orientation](CellFormat& f) { f.orientation = orientation; });
}
bool Range::Locked() { return sheet_->FormatAt(rect_.top, rect_.left).locked; }
void Range::SetLocked(bool locked) {
  sheet_->ApplyFormat(rect_, [locked](CellFormat& f) { f.locked = locked; });
}
bool Range::ShrinkToFit() { return sheet_->FormatAt(rect_.top, rect_.left).shrink_to_fit; }
void Range::SetShrinkToFit(bool shrink) {
  sheet_->ApplyFormat(rect_, [shrink](CellFormat& f) { f.shrink_to_fit = shrink; });
}
std::string Range::NumberFormat() { return sheet_->FormatAt(rect_.top, rect_.left).number_format; }
void Range::SetNumberFormat(const std::string& format) {
  sheet_->ApplyFormat(rect_, [&format](CellFormat& f) { f.number_format = format; });
}
// Reads the height of the top row only; the setter passes the whole rectangle to the sheet.
double Range::RowHeight() { return sheet_->RowHeight(rect_.top); }
void Range::SetRowHeight(double points) { sheet_->SetRowHeight(rect_, points); }

host::FontRef Range::Font() {
  // Each call makes a new helper over a fresh Range of the same sheet and area, so the helper does
  // not depend on this object staying alive.
  return std::make_shared<FontImpl>(std::make_shared<Range>(sheet_, rect_));
}
host::InteriorRef Range::Interior() {
  return std::make_shared<InteriorImpl>(std::make_shared<Range>(sheet_, rect_));
}
host::BorderRef Range::Borders(int32_t index) {
  if (!IsBorderIndex(index)) HostError("罫線の位置が正しくありません");
  return std::make_shared<BorderImpl>(std::make_shared<Range>(sheet_, rect_), index);
}
host::BorderRef Range::Borders() {
  // Index 0 means every edge; it is reachable only through this overload, since Borders(index)
  // refuses 0 through IsBorderIndex.
  return std::make_shared<BorderImpl>(std::make_shared<Range>(sheet_, rect_), 0);
}

}  // namespace krv::workbench
