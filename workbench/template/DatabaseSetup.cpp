// The menu sheet's database path cells and the database set-up form.
#include "workbench/template/DatabaseSetup.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include "host/Form.h"
#include "host/Range.h"
#include "runtime/Value.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::layout {
namespace {

struct PathCell {
  std::string_view label_address;
  std::string_view label;
  std::string_view address;
};
constexpr PathCell kPathCells[] = {
    {"J24", "設定情報のデータベース", "K24"},
    {"J27", "加工データのデータベース", "K27"},
};

}  // namespace

void DatabasePathCells(Workbook& book) {
  auto ws = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName("wsMenu"));
  if (!ws) return;
  const bool was_protected = ws->ProtectContents();
  const host::ProtectionOptions options = ws->Protection();
  ws->Unprotect();
  for (const PathCell& c : kPathCells) {
    const host::RangeRef label = ws->Range(c.label_address);
    if (label->GetValue().IsEmpty()) label->SetValue(krv::Value(std::string(c.label)));
    // The path is written by the path buttons on the protected menu, never typed.
    ws->Range(c.address)->SetLocked(true);
  }
  if (was_protected) ws->Protect(options);
}

FormDefinition DatabaseSetupFormDefinition() {
  using host::ControlKind;
  FormDefinition form{.number = 5, .name = "DatabaseSetupForm", .caption = "データベース設定"};
  form.controls = {
      {.name = "CommandButton1",
       .kind = ControlKind::CommandButton,
       .caption = "設定情報のテーブルを作成"},
      {.name = "CommandButton2",
       .kind = ControlKind::CommandButton,
       .caption = "加工データのテーブルを作成"},
      {.name = "CommandButton3",
       .kind = ControlKind::CommandButton,
       .caption = "FANUC マスターを追加"},
      {.name = "CommandButton4",
       .kind = ControlKind::CommandButton,
       .caption = "MELDAS マスターを追加"},
  };
  return form;
}

}  // namespace krv::workbench::layout
