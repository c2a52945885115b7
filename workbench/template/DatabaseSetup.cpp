// The menu sheet's database path cells, the settings-store sheet's makers, the database
// set-up form and the end-mill form.
#include "workbench/template/DatabaseSetup.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "runtime/Array.h"
#include "runtime/Value.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::layout {
namespace {

// Pairs a label cell with the path cell it describes; all three fields are A1-style addresses or
// text passed straight to Range and SetValue.
struct PathCell {
  std::string_view label_address;
  std::string_view label;
  std::string_view address;
};
constexpr PathCell kPathCells[] = {
    {"J24", "設定情報のデータベース", "K24"},
    {"J27", "加工データのデータベース", "K27"},
};

// Sample makers for the end-mill form's maker list; neutral names of no real maker.
constexpr std::string_view kSampleMakers[] = {"メーカーA", "メーカーB", "メーカーC"};

// Does nothing when no sheet has the code name wsDbLink, so the template can be laid out on a
// workbook without that sheet.
void SampleMakers(Workbook& book) {
  auto ws = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName("wsDbLink"));
  if (!ws) return;
  // Searches upward from the sheet's last row in column D. If the lowest filled cell is at row 3
  // or below, a maker list already exists and is left untouched, so a repeat run does not
  // overwrite real makers.
  if (ws->Cells(ws->RowsCount(), 4)->End(host::xlUp)->Row() >= 3) return;
  // Protection state and options are saved before unprotecting, so the sheet is re-protected with
  // the same options, and only when it was protected before.
  const bool was_protected = ws->ProtectContents();
  const host::ProtectionOptions options = ws->Protection();
  ws->Unprotect();
  // A 3 x 1 block with 1-based indices, one row per sample maker. It is written with a single
  // SetValue into D3 resized to 3 rows, which gives D3:D5.
  krv::Array makers = krv::Array::Block(static_cast<int32_t>(std::size(kSampleMakers)), 1);
  for (std::size_t i = 0; i < std::size(kSampleMakers); ++i)
    makers(static_cast<int32_t>(i) + 1, 1) = krv::Value(std::string(kSampleMakers[i]));
  ws->Range("D3")->Resize(makers.Extent(1), 1)->SetValue(krv::Value(std::move(makers)));
  if (was_protected) ws->Protect(options);
}

// Returns quietly when the menu sheet is missing, like SampleMakers.
void MenuPathCells(Workbook& book) {
  auto ws = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName("wsMenu"));
  if (!ws) return;
  const bool was_protected = ws->ProtectContents();
  const host::ProtectionOptions options = ws->Protection();
  ws->Unprotect();
  for (const PathCell& c : kPathCells) {
    const host::RangeRef label = ws->Range(c.label_address);
    // A label is written only into an empty cell, so text that the menu layout has already placed
    // stays as it is.
    if (label->GetValue().IsEmpty()) label->SetValue(krv::Value(std::string(c.label)));
    // The path is written by the path buttons on the protected menu, never typed.
    ws->Range(c.address)->SetLocked(true);
  }
  // Restores protection with the options saved above. The lock set in the loop takes effect only
  // once the sheet is protected.
  if (was_protected) ws->Protect(options);
}

}  // namespace

// Each helper checks for its own sheet and returns when that sheet is missing, so one absent sheet
// does not stop the other step.
void DatabaseSheets(Workbook& book) {
  MenuPathCells(book);
  SampleMakers(book);
}

// Builds the four-button set-up form as a value. Only command buttons are defined, and each has a
// caption.
FormDefinition DatabaseSetupFormDefinition() {
  using host::ControlKind;
  FormDefinition form{.number = 5, .name = "DatabaseSetupForm", .caption = "データベース設定",
                      .opened_by = "macro wsMenu.ShowDatabaseSetup"};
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

namespace krv::workbench::layout {

// The four lambdas keep each control entry to one call. Only labels and buttons take a caption;
// combo boxes and text boxes are created without one.
FormDefinition EndmillFormDefinition() {
  using host::ControlKind;
  FormDefinition form{.number = 7, .name = "EndmillForm", .caption = "エンドミル",
                      .opened_by = "macro EndmillPickModule.OpenEndmillFormForActiveColumn"};
  auto label = [](const char* name, const char* caption) {
    return ControlDefinition{.name = name, .kind = ControlKind::Label, .caption = caption};
  };
  auto combo = [](const char* name) {
    return ControlDefinition{.name = name, .kind = ControlKind::ComboBox};
  };
  auto text = [](const char* name) {
    return ControlDefinition{.name = name, .kind = ControlKind::TextBox};
  };
  auto button = [](const char* name, const char* caption) {
    return ControlDefinition{.name = name, .kind = ControlKind::CommandButton, .caption = caption};
  };
  // Entries are label and control pairs in display order, followed by the five buttons. Control
  // names are used exactly as listed, including the jump from ComboBox7 to ComboBox18.
  form.controls = {
      label("Label1", "名称・型式"),   combo("ComboBox1"),
      label("Label2", "種類"),         combo("ComboBox2"),
      label("Label3", "メーカー"),     combo("ComboBox3"),
      label("Label4", "先端R"),        text("TextBox1"),
      label("Label5", "先端幅"),       text("TextBox2"),
      label("Label6", "テーパー角"),   text("TextBox3"),
      label("Label7", "刃長"),         text("TextBox4"),
      label("Label8", "肩角"),         text("TextBox5"),
      label("Label9", "シャンク径"),   text("TextBox6"),
      label("Label10", "回転数"),      text("TextBox7"),
      label("Label11", "送り"),        text("TextBox8"),
      label("Label12", "種類で絞込"),  combo("ComboBox4"),
      label("Label13", "メーカーで絞込"), combo("ComboBox5"),
      label("Label14", "先端Rで絞込"), combo("ComboBox6"),
      label("Label15", "先端幅で絞込"), combo("ComboBox7"),
      label("Label16", "工具"),        combo("ComboBox18"),
      button("CommandButton1", "読込"),
      button("CommandButton2", "追加"),
      button("CommandButton3", "更新"),
      button("CommandButton4", "削除"),
      button("CommandButton5", "シートへ反映"),
  };
  return form;
}

}  // namespace krv::workbench::layout
