// The NC output settings store and the NC output form.
#include "workbench/template/NcOutput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "runtime/Array.h"
#include "runtime/Value.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::layout {
namespace {

// Process kinds 1..7 in rows 4..10: label (ASCII, so NC files stay plain), default spindle
// rotation and default feed (kept as text).
struct ProcessKind {
  const char* label;
  double rotation;
  const char* feed;
};
// Entry i (from 0) lands in row 4 + i, so ROUGH2 is in K4 and ALIGN-F in K10. The rotation goes in
// column L as a number and the feed in column M as text.
constexpr ProcessKind kProcessKinds[] = {
    {"ROUGH2", 1200, "300"},   {"ROUGH1", 1500, "250"},   {"FINISH-L", 1800, "200"},
    {"FINISH-R", 1800, "200"}, {"ALIGN-R2", 1200, "300"}, {"ALIGN-R1", 1500, "250"},
    {"ALIGN-F", 1800, "200"},
};
// Written twice, to R4:R6 for the main extension and T4:T6 for the sub extension.
constexpr const char* kExtensions[] = {"txt", "NC", "EIA"};
// Four controller types, written to V4:V7.
constexpr const char* kControllers[] = {"FANUC MELDAS", "Kashifuji", "OSP", "SIEMENS"};
// Heads column Z in Z3, so the macro-variable names start one row lower.
constexpr const char* kDefaultSet = "デフォルト";
// 500 + 53 = 553, so the names run from #500 in Z4 to #553 in Z57.
constexpr int32_t kMacroVariableCount = 54;  // #500 .. #553
constexpr int32_t kFirstMacroVariable = 500;

// Labels beside the tables.
struct Label {
  const char* address;
  const char* text;
};
constexpr Label kLabels[] = {
    {"D2", "工具メーカー"},      {"J3", "工程種別"},         {"K3", "ラベル"},
    {"L3", "既定回転数"},        {"M3", "既定送り"},         {"J13", "メインプログラム番号"},
    {"J14", "プログラムコメント"}, {"J16", "設備（設定）リスト"}, {"K17", "統合出力"},
    {"K18", "設定の記憶"},       {"K24", "設定の復元"},      {"R3", "メイン拡張子"},
    {"T3", "サブ拡張子"},        {"V3", "NC装置"},           {"Z2", "マクロ変数セット"},
    {"J21", "工程"},             {"K21", "座標プログラム"},  {"L21", "工具"},
    {"M21", "オフセット"},       {"N21", "回転数"},          {"O21", "送り"},
    {"J33", "歯形修正"},         {"J34", "バイアス制御"},
};

// Builds a values.size() × 1 block with 1-based indexes, so values[0] goes to (1,1). The whole
// column is then written with one SetValue call.
krv::Value Column(const std::vector<krv::Value>& values) {
  krv::Array a = krv::Array::Block(static_cast<int32_t>(values.size()), 1);
  for (int32_t i = 0; i < static_cast<int32_t>(values.size()); ++i) a(i + 1, 1) = values[i];
  return krv::Value(std::move(a));
}

// Resizes downward from the first cell to one row per value. For example, the three extensions
// from "R4" fill R4:R6.
void WriteColumn(Worksheet& ws, const char* first, const std::vector<krv::Value>& values) {
  ws.Range(first)->Resize(static_cast<int32_t>(values.size()), 1)->SetValue(Column(values));
}

// With no value given, the box starts with an empty Value.
ControlDefinition Box(std::string name, krv::Value value = {}) {
  return {.name = std::move(name), .kind = host::ControlKind::TextBox, .value = std::move(value)};
}
// Every check box built here starts as false.
ControlDefinition Check(std::string name, std::string caption) {
  return {.name = std::move(name), .kind = host::ControlKind::CheckBox,
          .caption = std::move(caption), .value = krv::Value(false)};
}
// fmStyleDropDownCombo also accepts typed text, while fmStyleDropDownList only allows a choice
// from the list.
ControlDefinition List(std::string name, int32_t style) {
  return {.name = std::move(name), .kind = host::ControlKind::ComboBox, .style = style};
}
ControlDefinition Button(std::string name, std::string caption) {
  return {.name = std::move(name), .kind = host::ControlKind::CommandButton,
          .caption = std::move(caption)};
}

}  // namespace

// Looks the sheet up by code name and does nothing if it is missing. Otherwise it unprotects the
// sheet, writes the labels and then the columns, and protects it again at the end.
void DbLinkSheet(Workbook& book) {
  auto ws = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName("wsDbLink"));
  if (!ws) return;
  ws->Unprotect();
  for (const Label& l : kLabels) ws->Range(l.address)->SetValue(krv::Value(l.text));

  // The values are gathered first so that each table goes out in one column write.
  std::vector<krv::Value> labels, rotations, feeds, extensions, controllers, names;
  for (const ProcessKind& k : kProcessKinds) {
    labels.emplace_back(k.label);
    rotations.emplace_back(k.rotation);
    feeds.emplace_back(k.feed);
  }
  for (const char* e : kExtensions) extensions.emplace_back(e);
  for (const char* c : kControllers) controllers.emplace_back(c);
  // The set name comes first so it lands in Z3, with the 54 variable names following it.
  names.emplace_back(kDefaultSet);
  // k runs from 0 to 53, giving "#" + (500 + k): "#500" for k = 0 and "#553" for k = 53.
  for (int32_t k = 0; k < kMacroVariableCount; ++k)
    names.emplace_back("#" + std::to_string(kFirstMacroVariable + k));
  WriteColumn(*ws, "K4", labels);
  WriteColumn(*ws, "L4", rotations);
  WriteColumn(*ws, "M4", feeds);
  WriteColumn(*ws, "R4", extensions);
  // The same list fills both extension columns.
  WriteColumn(*ws, "T4", extensions);
  WriteColumn(*ws, "V4", controllers);
  WriteColumn(*ws, "Z3", names);

  // Selects the default configuration declared in the header.
  ws->Range("K16")->SetValue(krv::Value(std::string(kDefaultConfiguration)));
  // Stores the text "True", whereas the four kept switches below get the boolean false.
  ws->Range("L24")->SetValue(krv::Value("True"));
  for (const char* address : {"L17", "L18", "K33", "K34"})
    ws->Range(address)->SetValue(krv::Value(false));
  // Every cell stays locked: the program lifts the protection for its own writes.
  ws->Protect();
}

// Controls are appended in order through the reference c into form.controls. MultiPage1 comes
// first, and its value 0.0 selects the first page.
FormDefinition NcOutputFormDefinition() {
  using host::ControlKind;
  FormDefinition form{.number = 0, .name = "NcOutputForm", .caption = "NCプログラム出力",
                      .opened_by = "macro NcOutputSettings.ShowNcOutputForm"};
  std::vector<ControlDefinition>& c = form.controls;
  c.push_back({.name = "MultiPage1", .kind = ControlKind::MultiPage, .value = krv::Value(0.0),
               .pages = {"NC出力設定", "ポスト設定"}});

  // Configuration page.
  c.push_back(List("ComboBox_ConfigList", host::fmStyleDropDownCombo));
  // Creates TextBox_PP1..6 and TextBox_P1..7, which start with empty values.
  for (int i = 1; i <= 6; ++i) c.push_back(Box("TextBox_PP" + std::to_string(i)));
  for (int i = 1; i <= 7; ++i) c.push_back(Box("TextBox_P" + std::to_string(i)));
  // One coordinate box per process. Only the three tooth-alignment boxes below carry designed
  // program numbers.
  for (const char* p : {"ROUGH2", "ROUGH1", "FINISH_L", "FINISH_R"})
    c.push_back(Box(std::string("TextBox_C_") + p));
  c.push_back(Box("TextBox_C_CENT_ROUGH2", krv::Value("O6021")));
  c.push_back(Box("TextBox_C_CENT_ROUGH1", krv::Value("O6022")));
  c.push_back(Box("TextBox_C_CENT_FINISH", krv::Value("O6023")));
  // 2 × 3 × 2 = 12 boxes with the kind varying slowest: TextBox_T_ROUGH2_1, TextBox_T_ROUGH2_2 and
  // so on through TextBox_O_FINISH_2.
  for (const char* kind : {"T", "O"})
    for (const char* p : {"ROUGH2", "ROUGH1", "FINISH"})
      for (const char* stage : {"1", "2"})
        c.push_back(Box(std::string("TextBox_") + kind + "_" + p + "_" + stage));
  // ToggleButton1..3 start with caption "OFF" and value false.
  for (int i = 1; i <= 3; ++i)
    c.push_back({.name = "ToggleButton" + std::to_string(i), .kind = ControlKind::ToggleButton,
                 .caption = "OFF", .value = krv::Value(false)});
  // Numbered 14..17 so they stay clear of ComboBox1..9 in the stage grid.
  for (int i = 14; i <= 17; ++i)
    c.push_back(List("ComboBox" + std::to_string(i), host::fmStyleDropDownList));
  c.push_back({.name = "Label111", .kind = ControlKind::Label, .caption = "コメント"});
  c.push_back(Button("CommandButton_LoadPost", "読込"));
  c.push_back(Button("CommandButton_AddPost", "追加"));
  c.push_back(Button("CommandButton_SavePost", "更新"));
  c.push_back(Button("CommandButton_DeletePost", "削除"));

  // Settings page.
  c.push_back(Check("CheckBox1", "歯面粗2"));
  c.push_back(Check("CheckBox2", "歯面粗1"));
  c.push_back(Check("CheckBox3", "歯面仕上げ"));
  c.push_back(Check("CheckBox_isCentering", "歯合わせ"));
  // Indexed by i - 1, so OptionButton1 is "粗2" and OptionButton3 is "仕上げ". All three share the
  // group "Centering".
  const char* alignments[] = {"粗2", "粗1", "仕上げ"};
  for (int i = 1; i <= 3; ++i)
    c.push_back({.name = "OptionButton" + std::to_string(i), .kind = ControlKind::OptionButton,
                 .caption = alignments[i - 1], .value = krv::Value(false), .group = "Centering"});
  c.push_back(Box("TextBox_MP"));
  c.push_back(Box("TextBox_PC"));
  c.push_back(Check("CheckBox_memorize", "設定を記憶"));
  c.push_back(Check("CheckBox_integrat", "統合出力"));
  c.push_back(Check("CheckBox_isProfile", "歯形修正"));
  c.push_back(Check("CheckBox_isBias", "バイアス制御"));
  // For each row r, the combo comes first, then five boxes numbered r+40, r, r+10, r+20, r+30. For
  // example, row 3 gives ComboBox3, TextBox43, TextBox3, TextBox13, TextBox23 and TextBox33.
  for (int r = 1; r <= 9; ++r) {
    c.push_back(List("ComboBox" + std::to_string(r), host::fmStyleDropDownList));
    for (int column : {40, 0, 10, 20, 30}) c.push_back(Box("TextBox" + std::to_string(r + column)));
  }
  // 5 × 3 × 2 = 30 boxes, from TextBox_dir_R2_1 first to TextBox_pass_S_2 last. Each one is
  // disabled.
  for (const char* q : {"dir", "a", "sd", "fd", "pass"})
    for (const char* p : {"R2", "R1", "S"})
      for (const char* s : {"1", "2"}) {
        ControlDefinition shown = Box(std::string("TextBox_") + q + "_" + p + "_" + s);
        shown.enabled = false;  // display only
        c.push_back(std::move(shown));
      }
  // The create button is the last control added.
  c.push_back(Button("CommandButton_Create", "NCプログラム作成"));
  return form;
}

}  // namespace krv::workbench::layout
