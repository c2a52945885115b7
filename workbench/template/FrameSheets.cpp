// The frame's part of the template: the menu and job-list sheets as the workbook opens on
// them, and the credit footers of the four sheets that carry one.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/Constants.h"
#include "host/Range.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace krv::workbench::layout {
namespace {

// Credit line in `row` from first to last column; below it the label up to the link column
// and the home-page link from the link column to the last column.
struct CreditFooter {
  std::string_view code_name;
  int32_t first_column, row, last_column, link_column;
};
constexpr CreditFooter kCreditFooters[] = {
    {"wsHobGeneration", 3, 31, 6, 5},          // C31:F31, C32:D32, E32:F32
    {"wsThicknessConversion", 9, 20, 12, 11},  // I20:L20, I21:J21, K21:L21
    {"wsHobRackDesign", 13, 27, 17, 15},       // M27:Q27, M28:N28, O28:Q28
    {"wsGearDataConversion", 4, 18, 7, 6},     // D18:G18, D19:E19, F19:G19
};

void MergedText(Worksheet& ws, int32_t row, int32_t first, int32_t last, const std::string& text,
                int32_t alignment, bool locked) {
  const host::RangeRef cells = ws.Range(ws.Cells(row, first), ws.Cells(row, last));
  cells->Merge();
  cells->SetValue(krv::Value(text));
  cells->SetHorizontalAlignment(alignment);
  cells->SetLocked(locked);
}

void LayCreditFooter(Worksheet& ws, const CreditFooter& f, const std::string& credit,
                     const std::string& home_page) {
  const bool was_protected = ws.ProtectContents();
  const host::ProtectionOptions options = ws.Protection();
  ws.Unprotect();
  MergedText(ws, f.row, f.first_column, f.last_column, credit, host::xlLeft, true);
  MergedText(ws, f.row + 1, f.first_column, f.link_column - 1, "ホームページ ⇒", host::xlCenter,
             true);
  MergedText(ws, f.row + 1, f.link_column, f.last_column, home_page, host::xlLeft, false);
  const host::RangeRef link =
      ws.Range(ws.Cells(f.row + 1, f.link_column), ws.Cells(f.row + 1, f.last_column));
  ws.Hyperlinks()->Add(link, home_page, home_page);
  if (was_protected) ws.Protect(options);
}

}  // namespace

void FrameSheets(Workbook& book) {
  // The workbook opens on the menu; its open event selects the menu's screen A1:AL32, then
  // the job list, so both are visible.
  for (std::string_view code_name : {"wsMenu", "wsJobList"}) {
    if (auto ws = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName(code_name)))
      ws->SetVisible(host::xlSheetVisible);
  }
  if (auto menu = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName("wsMenu")))
    book.SetActiveSheet(menu->Index());

  const std::string credit = book.Setting("credit_text");
  const std::string home_page = book.Setting("home_page");
  for (const CreditFooter& f : kCreditFooters) {
    if (auto ws = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName(f.code_name)))
      LayCreditFooter(*ws, f, credit, home_page);
  }
}

}  // namespace krv::workbench::layout
