// workbench/Worksheet.h: the stand-in's worksheet: cells, formats, protection, merges, row
// heights, hyperlinks, the change event, and the places where charts, list objects and sheet
// controls are attached.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Worksheet.h"
#include "workbench/Address.h"
#include "workbench/CellStore.h"
#include "workbench/Formats.h"

namespace krv::workbench {

class Workbook;
class Range;

/// The handler of a sheet's change event; the frame connects it to the sheet module's
/// exported handler. It receives the written range.
using ChangeHandler = std::function<void(const host::RangeRef& target)>;
/// The handler of the events of the sheet's controls: the control's name and "Click" or
/// "Change"; the frame connects it to the sheet module's exported handlers.
using ControlEventHandler =
    std::function<void(const std::string& control, const std::string& event)>;

struct HyperlinkRecord {
  Rect anchor;
  std::string address;
  std::string text_to_display;
};

class Worksheet final : public host::Worksheet,
                        public std::enable_shared_from_this<Worksheet> {
 public:
  Worksheet(std::weak_ptr<Workbook> book, int32_t index, std::string code_name,
            std::string tab_name);

  // host::Worksheet
  std::string Name() override { return tab_name_; }
  std::string CodeName() override { return code_name_; }
  host::WorkbookRef Parent() override;
  int32_t Visible() override { return visible_ ? host::xlSheetVisible : host::xlSheetHidden; }
  void SetVisible(int32_t visible) override;
  void Select() override;
  void Activate() override { Select(); }
  void Protect(const host::ProtectionOptions& options = {}) override;
  void Unprotect() override { protected_ = false; }
  bool ProtectContents() override { return protected_; }
  host::ProtectionOptions Protection() override { return options_; }
  int32_t RowsCount() override { return host::kMaxRows; }
  int32_t ColumnsCount() override { return host::kMaxColumns; }
  host::RangeRef Range(std::string_view address) override;
  host::RangeRef Range(const host::RangeRef& cell1, const host::RangeRef& cell2) override;
  host::RangeRef Cells(int32_t row, int32_t column) override;
  host::RangeRef Rows(int32_t row) override;
  host::RangeRef AllCells() override;
  int32_t ChartObjectsCount() override { return static_cast<int32_t>(charts_.size()); }
  host::ChartObjectRef ChartObjects(int32_t index) override;
  host::ChartObjectRef ChartObjects(std::string_view name) override;
  int32_t OLEObjectsCount() override { return static_cast<int32_t>(controls_.size()); }
  host::OLEObjectRef OLEObjects(int32_t index) override;
  host::OLEObjectRef OLEObjects(std::string_view name) override;
  int32_t ListObjectsCount() override { return static_cast<int32_t>(lists_.size()); }
  host::ListObjectRef ListObjects(int32_t index) override;
  host::ListObjectRef ListObjects(std::string_view name) override;
  host::HyperlinksRef Hyperlinks() override;

  // ---- The stand-in's own members ------------------------------------------------------

  int32_t Index() const { return index_; }
  std::shared_ptr<Workbook> Book() const;
  std::shared_ptr<workbench::Range> MakeRange(const Rect& r);
  void SetChangeHandler(ChangeHandler handler) { change_handler_ = std::move(handler); }
  void SetControlHandler(ControlEventHandler handler) { control_handler_ = std::move(handler); }
  /// Raises a control's event, whatever EnableEvents says (sheet controls are not gated).
  void RaiseControlEvent(const std::string& control, const std::string& event) {
    if (control_handler_) control_handler_(control, event);
  }
  // Charts, controls and tables are appended as they come (AddChart, AddSheetControl and
  // AddListObject refuse a name the sheet has) and found by name through an index of the
  // names they had when added (the host has no renaming): of several of one name, the first.
  void AddChartObject(host::ChartObjectRef chart);
  /// Takes every chart object off the sheet (a test that places its own charts).
  void ClearChartObjects();
  void AddOLEObject(host::OLEObjectRef control);
  void AddListObject(host::ListObjectRef list);
  /// The chart object, control or table of that name, or nullptr.
  host::ChartObjectRef FindChartObject(std::string_view name) const;
  host::OLEObjectRef FindOLEObject(std::string_view name) const;
  host::ListObjectRef FindListObject(std::string_view name) const;
  const std::vector<HyperlinkRecord>& HyperlinkList() const { return hyperlinks_; }
  /// Adds the link and shows its text in the anchor; links on any cell of the anchor are
  /// replaced, as the host keeps one link per cell.
  void AddHyperlink(HyperlinkRecord link);
  const std::vector<Rect>& MergedAreas() const { return merges_; }
  /// The sheet's selection and active cell (kept per sheet, as the host does).
  Rect Selection() const { return selection_; }
  Rect ActiveCell() const { return active_cell_; }
  void SetSelection(const Rect& r) {
    selection_ = r;
    active_cell_ = Rect{r.top, r.left, r.top, r.left};
  }

  // ---- Cells, used by Range -------------------------------------------------------------

  CellStore& Store() { return cells_; }
  krv::Value ReadValues(const Rect& r);
  /// The program's write (typed = false) or typed input, by the rules of host::Range.
  void WriteValues(const Rect& r, const krv::Value& v, bool typed);
  void WriteFormula(const Rect& r, const std::string& text);
  void ClearContents(const Rect& r);
  void ClearFormats(const Rect& r);
  /// Raises the change event for `r` when events are enabled and a handler is connected.
  void RaiseChange(const Rect& r);
  /// 1004 when the sheet is protected and a cell of `r` is locked.
  void CheckUnlocked(const Rect& r);
  /// 1004 when the sheet is protected (format changes, merging, hyperlinks).
  void CheckFormattable();
  /// Changes the format of every cell of `r`: modify(CellFormat&) on a copy of each distinct
  /// format. Checks protection first.
  void ApplyFormat(const Rect& r, const std::function<void(CellFormat&)>& modify);
  const CellFormat& FormatAt(int32_t row, int32_t column);
  int32_t EndUp(int32_t row, int32_t column) const;
  int32_t EndLeft(int32_t row, int32_t column) const;
  void Merge(const Rect& r);
  void UnMerge(const Rect& r);
  std::optional<Rect> MergeAreaOf(int32_t row, int32_t column) const;
  double RowHeight(int32_t row) const;
  void SetRowHeight(const Rect& r, double points);
  /// The rows whose height was set, with their heights.
  const std::map<int32_t, double>& RowHeights() const { return row_heights_; }

  // ---- Restoring a saved sheet (the workbook file): no checks, no events -----------------

  void RestoreVisible(bool visible) { visible_ = visible; }
  void RestoreMerge(const Rect& r) { merges_.push_back(r); }
  void RestoreHyperlink(HyperlinkRecord link) { hyperlinks_.push_back(std::move(link)); }
  void RestoreRowHeight(int32_t row, double points) { row_heights_[row] = points; }

  static constexpr double kDefaultRowHeight = 13.5;

 private:
  std::optional<Rect> StructuredReference(std::string_view text);

  std::weak_ptr<Workbook> book_;
  int32_t index_;
  std::string code_name_;
  std::string tab_name_;
  bool visible_ = true;
  bool protected_ = false;
  host::ProtectionOptions options_;
  CellStore cells_;
  std::vector<Rect> merges_;
  std::map<int32_t, double> row_heights_;
  std::vector<HyperlinkRecord> hyperlinks_;
  // Name → position in the list of its kind.
  using NameIndex = std::map<std::string, size_t, std::less<>>;
  std::vector<host::ChartObjectRef> charts_;
  NameIndex chart_names_;
  std::vector<host::OLEObjectRef> controls_;
  NameIndex control_names_;
  std::vector<host::ListObjectRef> lists_;
  NameIndex list_names_;
  ChangeHandler change_handler_;
  ControlEventHandler control_handler_;
  Rect selection_{};
  Rect active_cell_{};
};

}  // namespace krv::workbench
