/*
 * Implements one worksheet: its cells and their format ids live in `cells_`, while formulas live
 * in the workbook's calculator, reached through `Book()->Calc()`. A value write runs guards, then
 * removal of the formulas on the area, then the store, then `AfterWrite` on the book, then the
 * change event, in that order. Merged areas, hyperlinks, row heights and attached charts, controls
 * and tables are kept beside the cells, the attached objects in vectors with a first-name index.
 * The sheet holds its workbook weakly, and `Range` objects are made through `shared_from_this`, so
 * the sheet must be owned by a `shared_ptr`.
 */
#include "workbench/Worksheet.h"

#include <algorithm>
#include <unordered_map>

#include "host/Chart.h"
#include "host/ListObject.h"
#include "host/SheetControl.h"
#include "runtime/Errors.h"
#include "workbench/Application.h"
#include "workbench/HostError.h"
#include "workbench/Range.h"
#include "workbench/TypedInput.h"
#include "workbench/Workbook.h"

namespace krv::workbench {

namespace {

// A read or write larger than this is refused rather than allocated (the host has no memory
// for it either): 64 M cells.
constexpr int64_t kMaxBlockCells = int64_t{1} << 26;

// A view over the sheet's hyperlink list; it holds the sheet alive and keeps no list of its own,
// so `Count` always reflects links dropped by later overlapping ones.
class HyperlinksImpl final : public host::Hyperlinks {
 public:
  explicit HyperlinksImpl(std::shared_ptr<Worksheet> sheet) : sheet_(std::move(sheet)) {}
  void Add(const host::RangeRef& anchor, const std::string& address,
           const std::string& text_to_display) override {
    // An anchor that is not a workbench `Range`, or that belongs to another sheet, raises a host
    // error before anything changes.
    auto r = std::dynamic_pointer_cast<workbench::Range>(anchor);
    if (!r || r->Sheet() != sheet_) HostError("アンカーがこのシートのセルではありません");
    sheet_->AddHyperlink(HyperlinkRecord{r->Area(), address, text_to_display});
  }
  int32_t Count() override { return static_cast<int32_t>(sheet_->HyperlinkList().size()); }

 private:
  std::shared_ptr<Worksheet> sheet_;
};

// A cell value as the sheet stores it, for the elements that need converting; nullptr when
// `v` is stored as it is. Integer and Long become Double; Null and "" clear; typed input
// parses texts. Arrays and objects cannot be cell values (13).
const krv::Value* Normalise(const krv::Value& v, bool typed, krv::Value* scratch) {
  // The one `scratch` value is reused by the caller for every element, so each result must be
  // consumed before the next call: Integer 5 becomes Double 5.0, "" becomes empty, and with
  // `typed` a text becomes what `ParseTypedInput` makes of it.
  switch (v.kind()) {
    case Kind::Integer: case Kind::Long:
      *scratch = krv::Value(static_cast<double>(v.kind() == Kind::Integer ? v.AsInteger()
                                                                           : v.AsLong()));
      return scratch;
    case Kind::Null:
      *scratch = krv::Value();
      return scratch;
    case Kind::String:
      if (v.AsString().empty()) {
        *scratch = krv::Value();
        return scratch;
      }
      if (typed) {
        *scratch = ParseTypedInput(v.AsString());
        return scratch;
      }
      return nullptr;
    case Kind::Array: case Kind::Object:
      throw RuntimeError(err::kTypeMismatch);
    default:
      // Doubles, Booleans, dates, errors and empty values are stored unchanged, so the caller uses
      // `v` itself.
      return nullptr;
  }
}

}  // namespace

Worksheet::Worksheet(std::weak_ptr<Workbook> book, int32_t index, std::string code_name,
                     std::string tab_name)
    : book_(std::move(book)), index_(index), code_name_(std::move(code_name)),
      tab_name_(std::move(tab_name)) {}

// Every member that needs the workbook goes through this, so all of them raise a host error once
// the book has been destroyed.
std::shared_ptr<Workbook> Worksheet::Book() const {
  auto b = book_.lock();
  if (!b) HostError("ブックが閉じられています");
  return b;
}

host::WorkbookRef Worksheet::Parent() { return Book(); }

std::shared_ptr<workbench::Range> Worksheet::MakeRange(const Rect& r) {
  return std::make_shared<workbench::Range>(shared_from_this(), r);
}

// ---- Visibility, selection, protection -------------------------------------------------

void Worksheet::SetVisible(int32_t visible) {
  // Any non-zero value means visible; an unchanged state returns at once, so re-hiding a hidden
  // sheet never runs the last-visible check.
  const bool show = visible != 0;
  if (show == visible_) return;
  auto book = Book();
  if (!show) {
    // The host keeps at least one sheet visible and moves off a sheet it hides.
    std::shared_ptr<Worksheet> next;
    // The first other visible sheet in tab order takes over as active sheet if this one was
    // active; with none, hiding is refused and nothing changes.
    for (const auto& s : book->Sheets()) {
      if (s.get() != this && s->visible_) { next = s; break; }
    }
    if (!next) HostError("すべてのシートを非表示にすることはできません");
    visible_ = false;
    if (book->ActiveSheet().get() == this) book->SetActiveSheet(next->index_);
    return;
  }
  visible_ = true;
}

void Worksheet::Select() {
  if (!visible_) HostError("非表示のシートは選択できません");
  Book()->SetActiveSheet(index_);
}

// The options are replaced as a whole; `SetRowHeight` reads `allow_formatting_rows` from them.
void Worksheet::Protect(const host::ProtectionOptions& options) {
  protected_ = true;
  options_ = options;
}

// Refuses every change during a calculation; on a protected sheet it looks up each cell's format
// and refuses if any one is locked, so its cost grows with the area's cell count.
void Worksheet::CheckUnlocked(const Rect& r) {
  if (Book()->Calc().Calculating()) HostError("セルの計算中はセルを変更できません");
  if (!protected_) return;
  const FormatTable& formats = Book()->Formats();
  for (int32_t c = r.left; c <= r.right; ++c) {
    for (int32_t row = r.top; row <= r.bottom; ++row) {
      if (formats.Get(cells_.FormatAt(row, c)).locked) {
        HostError("保護されているシートのロックされたセルは変更できません");
      }
    }
  }
}

// Unlike cell values, formats on a protected sheet are refused whatever the cells' locked flags or
// the protection options.
void Worksheet::CheckFormattable() {
  if (Book()->Calc().Calculating()) HostError("セルの計算中はセルを変更できません");
  if (protected_) HostError("保護されているシートの書式は変更できません");
}

// ---- Addresses ---------------------------------------------------------------------------

host::RangeRef Worksheet::Range(std::string_view address) {
  // An A1-style address is tried first, so a table named like an address is never found this way.
  if (const auto r = ParseRectAddress(address)) return MakeRange(*r);
  if (const auto r = StructuredReference(address)) return MakeRange(*r);
  HostError("範囲 " + std::string(address) + " が正しくありません");
}

// For "T[Amount]" the table is "T" and the column "Amount"; the column is matched by exact
// comparison against the header row's texts, so a non-text header cell never matches.
std::optional<Rect> Worksheet::StructuredReference(std::string_view text) {
  // "表名" (the whole body) or "表名[列名]" (one column of the body).
  std::string_view table = text, column;
  const size_t open = text.find('[');
  if (open != std::string_view::npos) {
    // A '[' without a closing ']' as the last character is not a structured reference.
    if (text.back() != ']') return std::nullopt;
    table = text.substr(0, open);
    // For "T[A]": size 4, open 1, so the column is substr(2, 1), "A".
    column = text.substr(open + 1, text.size() - open - 2);
  }
  if (const auto list = FindListObject(table)) {
    const auto header = std::dynamic_pointer_cast<workbench::Range>(list->HeaderRowRange());
    const auto body = std::dynamic_pointer_cast<workbench::Range>(list->DataBodyRange());
    if (!header) return std::nullopt;
    // A table without a body yields the single row just below its header, across the header's
    // columns.
    Rect area = body ? body->Area() : Rect{header->Area().bottom + 1, header->Area().left,
                                           header->Area().bottom + 1, header->Area().right};
    if (open == std::string_view::npos) return area;
    for (int32_t c = header->Area().left; c <= header->Area().right; ++c) {
      const krv::Value name = cells_.Get(header->Area().top, c);
      if (name.IsString() && name.AsString() == column) {
        area.left = area.right = c;
        return area;
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// Returns the smallest rectangle covering both areas: B2 and D1 give rows 1–2, columns 2–4, i.e.
// B1:D2.
host::RangeRef Worksheet::Range(const host::RangeRef& cell1, const host::RangeRef& cell2) {
  auto a = std::dynamic_pointer_cast<workbench::Range>(cell1);
  auto b = std::dynamic_pointer_cast<workbench::Range>(cell2);
  // Arguments that are not workbench `Range` objects raise object-not-set; ranges of another sheet
  // raise a host error.
  if (!a || !b) throw RuntimeError(err::kObjectNotSet);
  if (a->Sheet().get() != this || b->Sheet().get() != this) {
    HostError("別のシートのセルで範囲は作れません");
  }
  const Rect& x = a->Area();
  const Rect& y = b->Area();
  return MakeRange(Rect{std::min(x.top, y.top), std::min(x.left, y.left),
                        std::max(x.bottom, y.bottom), std::max(x.right, y.right)});
}

host::RangeRef Worksheet::Cells(int32_t row, int32_t column) {
  if (!IsInSheet(row, column)) HostError("セルの位置がシートの外です");
  return MakeRange(Rect{row, column, row, column});
}

// Column 1 is passed only so `IsInSheet` checks the row; the range spans every column.
host::RangeRef Worksheet::Rows(int32_t row) {
  if (!IsInSheet(row, 1)) HostError("行の位置がシートの外です");
  return MakeRange(Rect{row, 1, row, host::kMaxColumns});
}

host::RangeRef Worksheet::AllCells() {
  return MakeRange(Rect{1, 1, host::kMaxRows, host::kMaxColumns});
}

// ---- Attached objects --------------------------------------------------------------------

namespace {

// Appends `object` to `objects` and its name to `names`, unless an earlier one has it.
template <class Ref>
void Append(std::vector<Ref>& objects, std::map<std::string, size_t, std::less<>>& names,
            Ref object) {
  // The name is read before the object is moved. `try_emplace` keeps the first index for a
  // repeated name, so name lookup finds the earliest object while index access still reaches every
  // one.
  std::string name = object->Name();
  objects.push_back(std::move(object));
  names.try_emplace(std::move(name), objects.size() - 1);
}

// An unknown name gives nullptr; the public lookups turn that into their own errors.
template <class Ref>
Ref Named(const std::vector<Ref>& objects, const std::map<std::string, size_t, std::less<>>& names,
          std::string_view name) {
  const auto it = names.find(name);
  return it == names.end() ? nullptr : objects[it->second];
}

}  // namespace

void Worksheet::AddChartObject(host::ChartObjectRef chart) {
  Append(charts_, chart_names_, std::move(chart));
}

// Both containers are cleared together because the name map stores indices into `charts_`.
void Worksheet::ClearChartObjects() {
  charts_.clear();
  chart_names_.clear();
}

void Worksheet::AddOLEObject(host::OLEObjectRef control) {
  Append(controls_, control_names_, std::move(control));
}

void Worksheet::AddListObject(host::ListObjectRef list) {
  Append(lists_, list_names_, std::move(list));
}

host::ChartObjectRef Worksheet::FindChartObject(std::string_view name) const {
  return Named(charts_, chart_names_, name);
}

host::OLEObjectRef Worksheet::FindOLEObject(std::string_view name) const {
  return Named(controls_, control_names_, name);
}

host::ListObjectRef Worksheet::FindListObject(std::string_view name) const {
  return Named(lists_, list_names_, name);
}

// Indices are 1-based; charts out of range raise a host error, whereas controls and tables raise a
// subscript error.
host::ChartObjectRef Worksheet::ChartObjects(int32_t index) {
  if (index < 1 || index > ChartObjectsCount()) HostError("グラフがありません");
  return charts_[index - 1];
}

host::ChartObjectRef Worksheet::ChartObjects(std::string_view name) {
  if (auto chart = FindChartObject(name)) return chart;
  HostError("グラフ " + std::string(name) + " がありません");
}

host::OLEObjectRef Worksheet::OLEObjects(int32_t index) {
  if (index < 1 || index > OLEObjectsCount()) throw RuntimeError(err::kSubscript);
  return controls_[index - 1];
}

host::OLEObjectRef Worksheet::OLEObjects(std::string_view name) {
  if (auto control = FindOLEObject(name)) return control;
  throw RuntimeError(err::kSubscript);
}

host::ListObjectRef Worksheet::ListObjects(int32_t index) {
  if (index < 1 || index > ListObjectsCount()) throw RuntimeError(err::kSubscript);
  return lists_[index - 1];
}

host::ListObjectRef Worksheet::ListObjects(std::string_view name) {
  if (auto list = FindListObject(name)) return list;
  throw RuntimeError(err::kSubscript);
}

host::HyperlinksRef Worksheet::Hyperlinks() {
  return std::make_shared<HyperlinksImpl>(shared_from_this());
}

// The anchor's top-left cell is overwritten with the display text, an empty one clearing it, and
// any formula on the anchor is dropped. This raises no change event.
void Worksheet::AddHyperlink(HyperlinkRecord link) {
  CheckFormattable();
  // The anchor shows the text; this is not an entry, so no change event.
  Book()->Calc().RemoveFormulas(index_, link.anchor);
  cells_.Set(link.anchor.top, link.anchor.left,
             link.text_to_display.empty() ? krv::Value() : krv::Value(link.text_to_display));
  Book()->AfterWrite(index_, link.anchor);
  // A cell holds one link: the new one replaces those on the cells of its anchor.
  std::erase_if(hyperlinks_, [&](const HyperlinkRecord& old) {
    return old.anchor.Intersects(link.anchor);
  });
  hyperlinks_.push_back(std::move(link));
}

// ---- Values ------------------------------------------------------------------------------

krv::Value Worksheet::ReadValues(const Rect& r) {
  // A single cell returns its scalar value; any larger area returns a rows × columns block,
  // refused beyond `kMaxBlockCells`.
  if (r.Count() == 1) return cells_.Get(r.top, r.left);
  if (r.Count() > kMaxBlockCells) HostError("範囲が大きすぎて読めません");
  krv::Array block = krv::Array::Block(r.Rows(), r.Columns());
  cells_.Read(r, block);
  return krv::Value(std::move(block));
}

// Every check on the value and its size comes before `CheckUnlocked` and `RemoveFormulas`, so a
// refused write leaves cells and formulas as they were.
void Worksheet::WriteValues(const Rect& r, const krv::Value& given, bool typed) {
  // A Range assigned to a Range writes its value (the default member).
  krv::Value from_range;
  const krv::Value* v = &given;
  if (given.IsObject()) {
    auto source = given.As<workbench::Range>();
    if (!source) throw RuntimeError(err::kTypeMismatch);
    from_range = source->GetValue();
    v = &from_range;
  }
  if (r.Count() > kMaxBlockCells) HostError("範囲が大きすぎて書けません");
  if (v->IsArray() && !v->AsArray().IsAllocated()) throw RuntimeError(err::kTypeMismatch);
  if (v->IsArray() && v->AsArray().Rank() > 2) {
    HostError("3 次元以上の配列はセル範囲に書き込めません");
  }
  if (v->IsArray()) {
    // A nested array or object anywhere in the array makes the whole write fail before any cell is
    // touched.
    for (const krv::Value& e : v->AsArray().elements()) {
      if (e.IsArray() || e.IsObject()) throw RuntimeError(err::kTypeMismatch);
    }
  }
  CheckUnlocked(r);
  auto book = Book();
  // Formulas on the written cells are dropped first, so a value written over a formula replaces it
  // rather than being recomputed away.
  book->Calc().RemoveFormulas(index_, r);

  krv::Value scratch;
  if (!v->IsArray()) {
    const krv::Value* cell = Normalise(*v, typed, &scratch);
    const krv::Value& value = cell ? *cell : *v;
    // An empty scalar clears the whole area in one call instead of writing blanks cell by cell.
    if (value.IsEmpty()) {
      cells_.ClearValues(r);
    } else {
      for (int32_t c = r.left; c <= r.right; ++c) {
        // One writer per column, starting at `r.top`; each `Next` stores the value and moves one
        // row down.
        CellWriter w(cells_, c, r.top);
        for (int32_t row = r.top; row <= r.bottom; ++row) w.Next(value);
      }
    }
  } else {
    // By shape: element (i, j) of the array to cell (i, j) of the range. A dimension of one
    // element repeats across the range, cells beyond the array show #N/A, elements beyond
    // the range are dropped.
    const krv::Array& a = v->AsArray();
    // A one-dimensional array is treated as a single row: 1 row, Extent(1) columns.
    const int32_t rows_a = a.Rank() == 1 ? 1 : a.Extent(1);
    const int32_t cols_a = a.Rank() == 1 ? a.Extent(1) : a.Extent(2);
    const std::vector<krv::Value>& e = a.elements();
    const krv::Value not_available = krv::Value::Error(2042);
    for (int32_t c = r.left; c <= r.right; ++c) {
      // Writing a 1×3 array to A1:E2 repeats its row in both rows; columns D and E get j = 3 and
      // 4, past `cols_a`, so they show #N/A.
      const int32_t j = cols_a == 1 ? 0 : c - r.left;
      CellWriter w(cells_, c, r.top);
      for (int32_t row = r.top; row <= r.bottom; ++row) {
        const int32_t i = rows_a == 1 ? 0 : row - r.top;
        if (i >= rows_a || j >= cols_a) {
          w.Next(not_available);
          continue;
        }
        // Elements are read row-major: in a 2×3 array, element (1, 2) is at index 1*3 + 2 = 5.
        const krv::Value& element = e[static_cast<size_t>(i) * cols_a + j];
        const krv::Value* cell = Normalise(element, typed, &scratch);
        w.Next(cell ? *cell : element);
      }
    }
  }
  book->AfterWrite(index_, r);
  // One change event covers the whole area, after the book has been told of the write.
  RaiseChange(r);
}

void Worksheet::WriteFormula(const Rect& r, const std::string& text) {
  // Text without a leading '=' is written as typed input, so "" clears and other text is parsed
  // like an entry.
  if (text.empty() || text[0] != '=') {
    WriteValues(r, krv::Value(text), /*typed=*/true);
    return;
  }
  if (r.Count() > 4096) HostError("数式を書く範囲が大きすぎます");
  CheckUnlocked(r);
  auto book = Book();
  // The calculator receives whether calculation is automatic, together with the formula text for
  // every cell of the area, which is limited to 4096 cells.
  book->Calc().SetFormulas(index_, r, text, book->CalculationAutomatic());
  RaiseChange(r);
}

// Clears values and formulas but keeps formats and merged areas.
void Worksheet::ClearContents(const Rect& r) {
  CheckUnlocked(r);
  auto book = Book();
  book->Calc().RemoveFormulas(index_, r);
  cells_.ClearValues(r);
  book->AfterWrite(index_, r);
  RaiseChange(r);
}

// Every cell of the area gets the default format, and any merged area touching the area is dropped
// entirely, even one only partly inside it.
void Worksheet::ClearFormats(const Rect& r) {
  CheckFormattable();
  cells_.MapFormats(r, [](uint32_t) { return FormatTable::kDefault; });
  for (auto it = merges_.begin(); it != merges_.end();) {
    it = it->Intersects(r) ? merges_.erase(it) : it + 1;
  }
}

// Without a handler nothing happens; with an application that has events disabled the event is
// suppressed; with no application the handler still runs.
void Worksheet::RaiseChange(const Rect& r) {
  if (!change_handler_) return;
  auto app = Book()->App();
  if (app && !app->EnableEvents()) return;
  change_handler_(MakeRange(r));
}

// ---- Formats -----------------------------------------------------------------------------

const CellFormat& Worksheet::FormatAt(int32_t row, int32_t column) {
  return Book()->Formats().Get(cells_.FormatAt(row, column));
}

// The map makes `modify` and `Intern` run once per distinct format id in the area: 10,000 cells in
// two formats cost two calls each.
void Worksheet::ApplyFormat(const Rect& r, const std::function<void(CellFormat&)>& modify) {
  CheckFormattable();
  FormatTable& formats = Book()->Formats();
  std::unordered_map<uint32_t, uint32_t> changed;  // old id → new id, once per distinct format
  cells_.MapFormats(r, [&](uint32_t id) {
    const auto it = changed.find(id);
    if (it != changed.end()) return it->second;
    CellFormat f = formats.Get(id);
    modify(f);
    const uint32_t new_id = formats.Intern(f);
    changed.emplace(id, new_id);
    return new_id;
  });
}

// A one-cell area does nothing. Otherwise every merged area overlapping `r` is undone, and all
// cells but the top-left are cleared: for B2:D4, C2:D2 and then B3:D4.
void Worksheet::Merge(const Rect& r) {
  CheckFormattable();
  if (r.Count() == 1) return;
  UnMerge(r);
  // The merged area keeps the value of its top-left cell only, as the host does.
  Rect rest = r;
  if (r.Columns() > 1) {
    cells_.ClearValues(Rect{r.top, r.left + 1, r.top, r.right});
  }
  if (r.Rows() > 1) {
    rest.top = r.top + 1;
    cells_.ClearValues(rest);
  }
  merges_.push_back(r);
}

// Removes every merged area that intersects `r`, not only one equal to it.
void Worksheet::UnMerge(const Rect& r) {
  CheckFormattable();
  std::erase_if(merges_, [&](const Rect& m) { return m.Intersects(r); });
}

// A linear scan that returns the first merged area containing the cell.
std::optional<Rect> Worksheet::MergeAreaOf(int32_t row, int32_t column) const {
  for (const Rect& m : merges_) {
    if (m.Contains(row, column)) return m;
  }
  return std::nullopt;
}

double Worksheet::RowHeight(int32_t row) const {
  const auto it = row_heights_.find(row);
  return it == row_heights_.end() ? kDefaultRowHeight : it->second;
}

// Protection allows this only with `allow_formatting_rows`. Heights from 0 to 409 points inclusive
// are stored per row, and the columns of `r` play no part.
void Worksheet::SetRowHeight(const Rect& r, double points) {
  if (protected_ && !options_.allow_formatting_rows) {
    HostError("保護されているシートの行の高さは変更できません");
  }
  if (points < 0 || points > 409) HostError("行の高さが範囲外です");
  for (int32_t row = r.top; row <= r.bottom; ++row) row_heights_[row] = points;
}

// ---- End ---------------------------------------------------------------------------------

int32_t Worksheet::EndUp(int32_t row, int32_t column) const {
  // With values in rows 3–6 only: from row 6, rows 6 and 5 are filled, so it climbs to 3. From row
  // 9 or from row 3 a blank cell is involved, so it goes to the nearest filled cell above, or row
  // 1 when there is none.
  if (row == 1) return 1;
  if (cells_.IsBlank(row, column) || cells_.IsBlank(row - 1, column)) {
    const int32_t above = cells_.NonBlankAbove(row, column);  // rules 1 and 3
    return above == 0 ? 1 : above;
  }
  int32_t r = row - 1;  // rule 2: the top of this block
  while (r > 1 && !cells_.IsBlank(r - 1, column)) --r;
  return r;
}

int32_t Worksheet::EndLeft(int32_t row, int32_t column) const {
  // The same rules as `EndUp`, along the row to the left, stopping at column 1.
  if (column == 1) return 1;
  if (cells_.IsBlank(row, column) || cells_.IsBlank(row, column - 1)) {
    const int32_t left = cells_.NonBlankLeftOf(row, column);
    return left == 0 ? 1 : left;
  }
  int32_t c = column - 1;
  while (c > 1 && !cells_.IsBlank(row, c - 1)) --c;
  return c;
}

}  // namespace krv::workbench
