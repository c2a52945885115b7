// The job-list sheet: header cells, list object, customer list and buttons.
#include "workbench/template/JobListSheet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/Constants.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Value.h"
#include "workbench/ListObjects.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::layout {
namespace {

constexpr std::string_view kHeaderLabels[] = {"ID",     "作成日", "更新日時", "製造番号",
                                              "顧客名", "部品名", "部品番号", "コメント"};
constexpr std::string_view kListHeaders[] = {"ID",       "作成日",   "更新日時", "製造番号",
                                             "顧客名",   "部品名",   "部品番号", "コメント",
                                             "歯数",     "モジュール", "圧力角", "ネジレ角",
                                             "設定リスト"};

}  // namespace

void JobListSheet(Workbook& book) {
  // Sets the contact only while it is empty, so a value the workbook already holds survives a
  // rebuild.
  if (book.Setting("support_contact").empty()) book.SetSetting("support_contact", "システム管理者");

  if (auto hob = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName("wsHobGeneration"))) {
    // Saves the protection state and options before unprotecting, so that the sheet is protected
    // again with the same options. A sheet that was unprotected stays unprotected.
    const bool was_protected = hob->ProtectContents();
    const host::ProtectionOptions options = hob->Protection();
    hob->Unprotect();
    // These are the hob sheet's gear inputs, hob inputs and reference-circle diameters, which a
    // job load writes into.
    for (const char* address : {"C5:C14", "C17:C29", "S17:S18"})
      hob->Range(address)->SetLocked(false);
    if (was_protected) hob->Protect(options);
  }

  // The menu's check box that a job load ticks from the NC output settings, unless the menu's
  // own layout has placed it.
  if (auto menu = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName("wsMenu"))) {
    // OLE objects are indexed from 1. The check box is added only when no control already carries
    // the name CheckBox1, so whichever layout runs first places it.
    bool present = false;
    for (int32_t i = 1; i <= menu->OLEObjectsCount(); ++i)
      present = present || menu->OLEObjects(i)->Name() == "CheckBox1";
    if (!present)
      AddSheetControl(*menu, {.name = "CheckBox1", .kind = host::ControlKind::CheckBox,
                              .value = krv::Value(false)});
  }

  auto ws = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName("wsJobList"));
  if (!ws) return;
  ws->Unprotect();
  // Eight captions go down B2:B9, one per kHeaderLabels entry.
  for (int32_t i = 0; i < 8; ++i)
    ws->Cells(2 + i, 2)->SetValue(krv::Value(kHeaderLabels[i]));
  // C3 and C4 hold date-times and get a full date and time format.
  ws->Range("C3")->SetNumberFormat("yyyy/m/d h:mm:ss");
  ws->Range("C4")->SetNumberFormat("yyyy/m/d h:mm:ss");
  ws->Range("C5:C9")->SetLocked(false);
  ws->Range("G6:H7")->Merge();

  // The list object's header row B13:N13 spans thirteen columns, the same count as kListHeaders
  // that the next loop writes into row 13.
  AddListObject(*ws, "保管データ", "B13:N13");
  for (int32_t i = 0; i < 13; ++i)
    ws->Cells(13, 2 + i)->SetValue(krv::Value(kListHeaders[i]));
  ws->Range("R12")->SetValue(krv::Value("顧客リスト"));
  // The customer list column stays open for typing below its caption in R12.
  ws->Range("R13:R1000")->SetLocked(false);

  AddSheetControl(*ws, {.name = "CommandButton1", .caption = "TZBデータリストの呼出"});
  AddSheetControl(*ws, {.name = "CommandButton2", .caption = "選択データの読込"});
  AddSheetControl(*ws, {.name = "CommandButton3", .caption = "選択データの削除"});

  // Protects with sorting, filtering and row and column formatting allowed, so the list object can
  // still be sorted and filtered on the protected sheet.
  ws->Protect({.allow_formatting_columns = true,
               .allow_formatting_rows = true,
               .allow_sorting = true,
               .allow_filtering = true});
}

FormDefinition CalendarFormDefinition() {
  using host::ControlKind;
  // No macro of the library opens the date picker: it has no opened_by.
  FormDefinition form{.number = 2, .name = "CalendarForm", .caption = "カレンダー"};
  form.controls = {
      {.name = "ComboBox1", .kind = ControlKind::ComboBox},
      {.name = "ComboBox2", .kind = ControlKind::ComboBox},
      {.name = "CommandButton1", .kind = ControlKind::CommandButton, .caption = "＜ 前月"},
      {.name = "CommandButton2", .kind = ControlKind::CommandButton, .caption = "翌月 ＞"},
  };
  // Adds the day labels Label1 to Label37 after the two combo boxes and two buttons.
  for (int32_t n = 1; n <= 37; ++n)
    form.controls.push_back({.name = "Label" + std::to_string(n), .kind = ControlKind::Label});
  return form;
}

}  // namespace krv::workbench::layout
