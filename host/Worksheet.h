// host/Worksheet.h: one sheet of the workbook.
//
// A sheet has a tab name (Name) and a code name (CodeName); both compare code unit by code
// unit ("ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ" is half-width katakana and differs from its full-width spelling).
// Host errors are krv::RuntimeError: 1004 for a bad address, a hidden sheet selected, a
// protected cell written, a missing chart object; 9 for a missing list object or control name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

/// The permissions a protected sheet grants; Protect without options grants none.
struct ProtectionOptions {
  bool allow_formatting_columns = false;
  bool allow_formatting_rows = false;
  bool allow_sorting = false;
  bool allow_filtering = false;
  friend bool operator==(const ProtectionOptions&, const ProtectionOptions&) = default;
};

class Worksheet : public krv::Object {
 public:
  /// Tab name.
  virtual std::string Name() = 0;
  virtual std::string CodeName() = 0;
  virtual WorkbookRef Parent() = 0;

  /// xlSheetVisible (-1) or xlSheetHidden (0); never very hidden. Any non-zero value shows.
  virtual int32_t Visible() = 0;
  virtual void SetVisible(int32_t visible) = 0;
  /// Makes this the active sheet. A hidden sheet → 1004.
  virtual void Select() = 0;
  virtual void Activate() = 0;

  /// Protection is never password-protected. Protect replaces the options (no options: none).
  virtual void Protect(const ProtectionOptions& options = {}) = 0;
  virtual void Unprotect() = 0;
  virtual bool ProtectContents() = 0;
  virtual ProtectionOptions Protection() = 0;

  /// Rows.Count (1,048,576) and Columns.Count (16,384).
  virtual int32_t RowsCount() = 0;
  virtual int32_t ColumnsCount() = 0;
  /// Range("A1"), Range("A1:I22"), Range("$A$1"), blanks around the parts trimmed
  /// ("B1: X100000 "), or a list's structured reference ("保管データ", "保管データ[作成日]":
  /// the body, or one column of it). Anything else (whole columns "B:B" included) → 1004.
  virtual RangeRef Range(std::string_view address) = 0;
  /// Range(cell1, cell2): the rectangle spanned by both, corners in any order.
  virtual RangeRef Range(const RangeRef& cell1, const RangeRef& cell2) = 0;
  virtual RangeRef Cells(int32_t row, int32_t column) = 0;
  /// Rows(r): the whole row r.
  virtual RangeRef Rows(int32_t row) = 0;
  /// Every cell of the sheet (Cells without arguments).
  virtual RangeRef AllCells() = 0;

  /// ChartObjects(index) 1-based, or by name ("グラフ 1", "profL"); missing → 1004.
  virtual int32_t ChartObjectsCount() = 0;
  virtual ChartObjectRef ChartObjects(int32_t index) = 0;
  virtual ChartObjectRef ChartObjects(std::string_view name) = 0;
  /// OLEObjects(index | name): controls placed on the sheet; missing → 9.
  virtual int32_t OLEObjectsCount() = 0;
  virtual OLEObjectRef OLEObjects(int32_t index) = 0;
  virtual OLEObjectRef OLEObjects(std::string_view name) = 0;
  /// ListObjects(index | name); missing → 9.
  virtual int32_t ListObjectsCount() = 0;
  virtual ListObjectRef ListObjects(int32_t index) = 0;
  virtual ListObjectRef ListObjects(std::string_view name) = 0;
  virtual HyperlinksRef Hyperlinks() = 0;
};

/// Worksheet.Hyperlinks. Add on a protected sheet → 1004.
class Hyperlinks : public krv::Object {
 public:
  /// Hyperlinks.Add(Anchor, Address, , , TextToDisplay): the anchor cell shows the text.
  virtual void Add(const RangeRef& anchor, const std::string& address,
                   const std::string& text_to_display) = 0;
  virtual int32_t Count() = 0;
};

}  // namespace krv::host
