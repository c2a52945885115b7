// The hob generation sheet's gear inputs and the stock-allowance form it opens.
#include "workbench/template/HobSheet.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include "host/Form.h"
#include "host/Range.h"
#include "library/Abi.h"
#include "runtime/Value.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace krv::workbench::layout {
namespace {

constexpr int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r + 256 * g + 65536 * b; }

// The sample gear: a helical gear z 30, mn 2, αn 20°, β 15°, its thickness given as the
// distance over balls of 3.5 mm. Finished: xn = 0.2, M = 67.7794; at cutting, 0.05 mm left on
// each flank (normal to it): xn = 0.2 + 0.05/(2·sin 20°) = 0.273095, M = 68.0189.
struct InputCell {
  std::string_view label_address;
  std::string_view label;
  std::string_view address;
  krv::Value value;
};
const InputCell kInputCells[] = {
    {"B5", "歯数", "C5", krv::Value(30.0)},
    {"B6", "歯直角モジュール", "C6", krv::Value(2.0)},
    {"B7", "歯直角圧力角", "C7", krv::Value(20.0)},
    {"B8", "ねじれ角", "C8", krv::Value(15.0)},
    {"B9", "歯厚入力選択", "C9", krv::Value("OBD")},
    // The labels of C10 to C12 follow the kind, as the sheet's thickness-kind handler writes
    // them for "OBD".
    {"B10", "OBD（歯切時）", "C10", krv::Value(68.0189)},
    {"B11", "OBD（完成）", "C11", krv::Value(67.7794)},
    {"B12", "ﾎﾞｰﾙ径", "C12", krv::Value(3.5)},
};

// The ball diameter in use ("OBD" and "ﾏﾀｷﾞ歯厚"): C12 filled in this colour.
constexpr int32_t kAuxInUseFill = Rgb(230, 184, 183);

}  // namespace

void HobSheetInputs(Workbook& book) {
  auto ws = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName("wsHobGeneration"));
  if (!ws) return;
  ws->Unprotect();
  for (const InputCell& c : kInputCells) {
    ws->Range(c.label_address)->SetValue(krv::Value(c.label));
    const host::RangeRef cell = ws->Range(c.address);
    cell->SetValue(c.value);
    // The sheet is kept protected; the gear inputs are typed by the user and written by the
    // forms and conversion sheets without lifting the protection.
    cell->SetLocked(false);
  }
  ws->Range("C12")->Interior()->SetColor(kAuxInUseFill);
  ws->Protect();
}

FormDefinition StockAllowanceFormDefinition() {
  using host::ControlKind;
  FormDefinition form{.number = frame::kStockAllowanceForm, .name = "StockAllowanceForm", .caption = "取り代換算"};
  form.controls = {
      {.name = "OptionButton1",
       .kind = ControlKind::OptionButton,
       .caption = "歯面法線方向",
       .value = true},
      {.name = "OptionButton2", .kind = ControlKind::OptionButton, .caption = "正面（作用線方向）"},
      {.name = "Label1", .kind = ControlKind::Label, .caption = "取り代 ： "},
      {.name = "TextBox1", .kind = ControlKind::TextBox},
      {.name = "Label2", .kind = ControlKind::Label, .caption = "歯厚(歯切時) ： "},
      {.name = "TextBox2", .kind = ControlKind::TextBox},
      {.name = "Label3", .kind = ControlKind::Label, .caption = "歯厚(完成)   ： "},
      {.name = "Label6", .kind = ControlKind::Label},
      {.name = "Label4", .kind = ControlKind::Label, .caption = "歯面法線方向取り代 ： "},
      {.name = "Label7", .kind = ControlKind::Label},
      {.name = "Label5", .kind = ControlKind::Label, .caption = "正面取り代 ： "},
      {.name = "Label8", .kind = ControlKind::Label},
      {.name = "CommandButton1", .kind = ControlKind::CommandButton, .caption = "確定"},
  };
  return form;
}

}  // namespace krv::workbench::layout
