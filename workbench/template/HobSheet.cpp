// The hob generation sheet's gear inputs and the stock-allowance form it opens.
#include "workbench/template/HobSheet.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <string_view>

#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "library/Abi.h"
#include "runtime/Value.h"
#include "workbench/Charts.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace krv::workbench::layout {
namespace {

// Packs the three channels into one integer with red in the low byte. For example, Rgb(230, 184,
// 183) = 230 + 256·184 + 65536·183 = 12040422. With each channel in 0..255 the result stays within
// 0..16777215.
constexpr int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r + 256 * g + 65536 * b; }

// The sample gear: a helical gear z 30, mn 2, αn 20°, β 15°, its thickness given as the
// distance over balls of 3.5 mm. Finished: xn = 0.2, M = 67.7794; at cutting, 0.05 mm left on
// each flank (normal to it): xn = 0.2 + 0.05/(2·sin 20°) = 0.273095, M = 68.0189.
struct InputCell {
  // The cell that receives the caption, beside the input cell at address.
  std::string_view label_address;
  std::string_view label;
  std::string_view address;
  // The starting value written into address, a number or a text such as a kind choice.
  krv::Value value;
};
// The gear inputs C5:C12 that HobSheetInputs writes and leaves unlocked; the hob rows in kHobCells
// continue from C13.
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

// The hob inputs below the gear: tip and trajectory diameters, the step arguments of the rack
// positions and the sample rack (m and α are the gear's), with the two reference circles.
const InputCell kHobCells[] = {
    {"B13", "歯先円直径", "C13", krv::Value(66.9)},
    {"B14", "軌跡表示下限直径", "C14", krv::Value(58.0)},
    {"B17", "創成ピッチ数", "C17", krv::Value(1.0)},
    {"B18", "ピッチ分割数", "C18", krv::Value(20.0)},
    {"B19", "ホブ歯末のたけ", "C19", krv::Value(2.5)},
    {"B20", "ホブ歯厚", "C20", krv::Value(3.14159265358979)},
    {"B21", "ホブ全歯たけ", "C21", krv::Value(4.5)},
    {"B22", "刃先R", "C22", krv::Value(0.6)},
    {"B23", "歯先面取り", "C23", krv::Value("あり")},
    {"B24", "面取り刃丈", "C24", krv::Value(3.9)},
    {"B25", "面取り角度", "C25", krv::Value(35.0)},
    {"B26", "プロチュ", "C26", krv::Value("なし")},
    {"B27", "プロチュ量", "C27", krv::Value(0.0)},
    {"B28", "プロチュ角度", "C28", krv::Value(0.0)},
    {"B29", "プロチュ刃丈", "C29", krv::Value(0.0)},
    {"R17", "参考円1 直径", "S17", krv::Value(0.0)},
    {"R18", "参考円2 直径", "S18", krv::Value(0.0)},
};

// A computed cell: only SetFormula is called on it, so it keeps its default lock and the user
// cannot type over it on the protected sheet.
struct FormulaCell {
  std::string_view address;
  std::string_view formula;
};
// Read-only: the profile-shift coefficients of the two thickness rows and the standard rack.
const FormulaCell kHobFormulas[] = {
    {"F10", "=NormalProfileShift(C5, C6, C7, C8, C10, C12, C9)"},
    {"F11", "=NormalProfileShift(C5, C6, C7, C8, C11, C12, C9)"},
    {"F19", "=1.25*C6"},
    {"F20", "=3.14159265358979*C6/2"},
    {"F21", "=2.5*C6"},
    {"F22", "=RackMaxTipRadius(\"なし\", F19, F20, C7, 0)"},
};

// Written down column R, rows 5 to 11, by HobDrawing's loop of seven, so the count here must stay
// at seven.
const std::string_view kResultLabels[] = {"面取り開始径", "歯先歯厚", "面取り量（半径）",
                                          "面取り量（片側）", "アンダーカット", "有効歯形径",
                                          "歯底円直径"};

// Series of the hob drawing "グラフ 1", by number: x and y columns of the point table.
struct SeriesColumns {
  std::string_view name;
  std::string_view x;
  std::string_view y;
};
// The order here is the chart's series order. Circle series read rows 4..274, profile and ball
// series read up to row 3000, and the pitch line reads five rows.
const SeriesColumns kHobSeries[] = {
    {"ラック創成", "F4:F3000", "G4:G3000"},        // 1
    {"創成歯形", "V4:V3000", "W4:W3000"},          // 2
    {"歯先円", "H4:H274", "I4:I274"},              // 3
    {"ピッチ円", "J4:J274", "K4:K274"},            // 4
    {"基礎円", "L4:L274", "M4:M274"},              // 5
    {"歯底円", "N4:N274", "O4:O274"},              // 6
    {"完成歯形", "X4:X3000", "Y4:Y3000"},          // 7
    {"有効歯形円", "P4:P274", "Q4:Q274"},          // 8
    {"ピッチ線", "Z4:Z8", "AA4:AA8"},              // 9
    {"ボール", "AB4:AB3000", "AC4:AC3000"},        // 10
    {"ボール（正面）", "AD4:AD3000", "AE4:AE3000"},  // 11
    {"ボール接触円", "AF4:AF274", "AG4:AG274"},    // 12
    {"ボール接触インボリュート", "AH4:AH3000", "AI4:AI3000"},  // 13
    {"参考円1", "R4:R274", "S4:S274"},             // 14
    {"参考円2", "T4:T274", "U4:U274"},             // 15
};

// Buttons of the hob sheet and the procedures their stubs call.
struct Button {
  std::string_view name;
  std::string_view caption;
  std::string_view procedure;
  // A button declared with false is created hidden; only the OBD toggle uses it, so its series
  // button starts out of sight.
  bool visible = true;
};
const Button kHobButtons[] = {
    {"CommandButton_draw", "創成図描画", "HobProfileSheet_RunHobProfile"},
    {"CommandButton_scale", "表示範囲", "wsHobGeneration_ScaleHobChart"},
    {"CommandButton_zoom", "拡大・移動", "wsHobGeneration_ShowHobChartZoom"},
    {"CommandButton_involute", "完成歯形 表示", "wsHobGeneration_ToggleInvoluteSeries"},
    {"CommandButton_contour", "ラック／創成歯形", "wsHobGeneration_ToggleRackContourSeries"},
    {"CommandButton_obdOnOff", "OBD 表示", "wsHobGeneration_ToggleBallSeries", false},
    {"CommandButton_refresh", "参考円 更新", "wsHobGeneration_RefreshGear"},
    {"CommandButton_rackForm", "標準歯形", "wsHobGeneration_OpenRackProfileForm"},
    {"CommandButton_allowance", "取り代換算", "wsHobGeneration_OpenStockAllowanceForm"},
    {"CommandButton_standardTip", "標準値", "wsHobGeneration_SetStandardTipValues"},
    {"CommandButton_thickness", "歯厚換算", "wsHobGeneration_OpenThicknessConversion"},
    {"CommandButton_gearData", "諸元換算", "wsHobGeneration_OpenGearDataConversion"},
    {"CommandButton_rackDesign", "ラック設計", "wsHobGeneration_CopyToRackDesign"},
};

// Gives null when no sheet has that code name or when the sheet is not a Worksheet, and every
// caller tests for that before use.
std::shared_ptr<Worksheet> SheetByCodeName(Workbook& book, std::string_view code_name) {
  return std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName(code_name));
}

// Each button gets a control plus a workbook setting keyed by the sheet's code name and
// "<name>_Click" that names the procedure its stub calls. This is how the same button name
// (CommandButton_reflect, CommandButton_close) is routed differently on each sheet.
void AddButtons(Workbook& book, Worksheet& ws, std::span<const Button> buttons) {
  for (const Button& b : buttons) {
    AddSheetControl(ws, {.name = std::string(b.name),
                         .kind = host::ControlKind::CommandButton,
                         .caption = std::string(b.caption),
                         .visible = b.visible});
    book.SetSetting(StubSetting(ws.CodeName(), std::string(b.name) + "_Click"),
                    std::string(b.procedure));
  }
}

// Writes each caption and starting value, then unlocks the value cell. The caller must have
// unprotected the sheet first, and must protect it afterwards for the locks to matter.
void WriteInputs(Worksheet& ws, std::span<const InputCell> cells) {
  for (const InputCell& c : cells) {
    ws.Range(c.label_address)->SetValue(krv::Value(c.label));
    const host::RangeRef cell = ws.Range(c.address);
    cell->SetValue(c.value);
    // The sheet is kept protected; the inputs are typed by the user and written by the forms,
    // commands and job loads without lifting the protection.
    cell->SetLocked(false);
  }
}

// Runs inside HobSheetInputs while the hob sheet is unprotected, and that caller protects it again
// afterwards. The table sheet is protected and hidden here once its title is written.
void HobDrawing(Workbook& book, Worksheet& ws, Worksheet& table) {
  WriteInputs(ws, kHobCells);
  // The formula cells F10, F11 and F19:F22 take their inputs from the unlocked cells written just
  // above.
  for (const FormulaCell& f : kHobFormulas) ws.Range(f.address)->SetFormula(std::string(f.formula));
  for (int32_t i = 0; i < 7; ++i) {
    ws.Cells(5 + i, 18)->SetValue(krv::Value(std::string(kResultLabels[i])));
  }
  // Every series binds to the hidden point table, so the chart shows whatever points are written
  // into its columns F to AI.
  ChartDefinition chart{.name = "グラフ 1"};
  for (const SeriesColumns& s : kHobSeries) {
    chart.series.push_back(SeriesDefinition{std::string(s.name), BoundTo(table, s.x),
                                            BoundTo(table, s.y), false});
  }
  AddChart(ws, chart);
  AddButtons(book, ws, kHobButtons);
  // Edits on the hob sheet go to this handler. It rewrites the captions of rows 10 to 12 when the
  // thickness kind in C9 changes.
  book.SetSetting(StubSetting(ws.CodeName(), "Worksheet_Change"),
                  "wsHobGeneration_OnHobThicknessKindChange");
  // The title goes in before Protect, because a protected table would refuse the write.
  table.Range("B2")->SetValue(krv::Value("ホブ創成図 点列"));
  table.Protect();
  table.SetVisible(host::xlSheetHidden);
}

}  // namespace

// Does nothing when the hob sheet is missing. The drawing part is skipped when only the point
// table is missing, and the gear inputs are still written and the sheet is still protected.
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
  // Starts coloured because the sample kind in C9 is "OBD", which is one of the kinds that uses
  // the ball diameter.
  ws->Range("C12")->Interior()->SetColor(kAuxInUseFill);
  if (const auto table = SheetByCodeName(book, "wsHobProfileTable")) HobDrawing(book, *ws, *table);
  // Protects last, so the unlocked input cells are the only ones the user can edit.
  ws->Protect();
}

// OptionButton1 starts selected (value true), so the form opens with the allowance taken normal to
// the flank; OptionButton2 is its transverse alternative.
FormDefinition StockAllowanceFormDefinition() {
  using host::ControlKind;
  FormDefinition form{.number = frame::kStockAllowanceForm, .name = "StockAllowanceForm", .caption = "取り代換算",
                      .opened_by = "macro wsHobGeneration.OpenStockAllowanceForm"};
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

FormDefinition RackProfileFormDefinition() {
  using host::ControlKind;
  // Registry number 4 is given as a literal here, while the stock-allowance form takes its number
  // from a frame constant.
  FormDefinition form{.number = 4, .name = "RackProfileForm", .caption = "ホブ標準歯形",
                      .opened_by = "macro wsHobGeneration.OpenRackProfileForm"};
  form.controls = {
      {.name = "ComboBox1", .kind = ControlKind::ComboBox},
      {.name = "ComboBox2", .kind = ControlKind::ComboBox},
      {.name = "CheckBox1", .kind = ControlKind::CheckBox, .caption = "歯先面取り"},
      {.name = "CheckBox2", .kind = ControlKind::CheckBox, .caption = "プロチュ"},
      {.name = "CommandButton1", .kind = ControlKind::CommandButton, .caption = "書き込み"},
  };
  // Appends thirteen value labels after the five controls above, the same count as the rack inputs
  // D5:D17 of the rack design sheet.
  for (const char* label : {"Label_mn", "Label_alpha", "Label_hk", "Label_s", "Label_h", "Label_r",
                            "Label_chamfer", "Label_hd", "Label_alphad", "Label_prochu",
                            "Label_p_h", "Label_p_theta", "Label_p_c"}) {
    form.controls.push_back({.name = label, .kind = ControlKind::Label});
  }
  return form;
}

// Does nothing unless both the design sheet and the point table exist. The rack series reads
// B4:C100 of the same table that the hob drawing uses.
void RackDesignSheet(Workbook& book) {
  const auto ws = SheetByCodeName(book, "wsHobRackDesign");
  const auto table = SheetByCodeName(book, "wsHobProfileTable");
  if (!ws || !table) return;
  ws->Unprotect();
  const std::string_view labels[] = {"モジュール", "圧力角", "ホブ歯末のたけ", "ホブ歯厚",
                                     "ホブ全歯たけ", "刃先R", "歯先面取り", "面取り刃丈",
                                     "面取り角度", "プロチュ", "プロチュ量", "プロチュ角度",
                                     "プロチュ刃丈"};
  // Thirteen rows: the captions go in C5:C17 and the inputs D5:D17 are unlocked. The loop bound
  // must match the labels array.
  for (int32_t i = 0; i < 13; ++i) {
    ws->Cells(5 + i, 3)->SetValue(krv::Value(std::string(labels[i])));
    ws->Cells(5 + i, 4)->SetLocked(false);
  }
  ws->Range("J11")->SetValue(krv::Value("面取り開始径"));
  ws->Range("K11")->SetLocked(false);
  // K12 is captioned but left locked, so only code writes the chamfer height, while K11 beside the
  // diameter caption stays open for typing.
  ws->Range("J12")->SetValue(krv::Value("面取り刃丈"));
  ChartDefinition chart{.name = "グラフ 1"};
  chart.series.push_back({"ラック", BoundTo(*table, "B4:B100"), BoundTo(*table, "C4:C100"), false});
  // The two marker series read two-point segments from the design sheet itself (X5:Y6 and X8:Y9),
  // not from the point table.
  chart.series.push_back({"左ピッチ", BoundTo(*ws, "X5:X6"), BoundTo(*ws, "Y5:Y6"), false});
  chart.series.push_back({"右ピッチ", BoundTo(*ws, "X8:X9"), BoundTo(*ws, "Y8:Y9"), false});
  AddChart(*ws, chart);
  const Button buttons[] = {
      {"CommandButton_draw", "描画", "wsHobRackDesign_DrawHobRack"},
      {"CommandButton_chamfer", "面取り刃丈計算", "wsHobRackDesign_ChamferHeightForDiameter"},
      {"CommandButton_reflect", "ホブ創成図へ反映", "wsHobRackDesign_ReflectToHobSheet"},
      {"CommandButton_close", "戻る", "wsHobRackDesign_CloseRackDesignSheet"},
  };
  AddButtons(book, *ws, buttons);
  ws->Protect();
  // Hidden after protection; it is opened through the hob sheet's rack-design button.
  ws->SetVisible(host::xlSheetHidden);
}

// Each sheet is built only if it exists, so one missing conversion sheet does not stop the other.
void ConversionSheets(Workbook& book) {
  if (const auto ws = SheetByCodeName(book, "wsGearDataConversion")) {
    ws->Unprotect();
    // A helical gear given in the transverse section: mt 2.07055, αt 20.6469°, β 15°.
    const InputCell inputs[] = {
        {"B5", "正面モジュール", "C5", krv::Value(2.07055)},
        {"B6", "正面圧力角", "C6", krv::Value(20.6469)},
        {"B7", "ねじれ角", "C7", krv::Value(15.0)},
    };
    WriteInputs(*ws, inputs);
    ws->Range("B12")->SetValue(krv::Value("歯直角圧力角"));
    // For the sample values, tan 20.6469° ≈ 0.3768, times cos 15° ≈ 0.9659, gives 0.3640, whose
    // arctangent is about 20.0°. That is the hob sample's normal pressure angle.
    ws->Range("C12")->SetFormula("=DEGREES(ATAN(TAN(RADIANS(C6))*COS(RADIANS(C7))))");
    ws->Range("B13")->SetValue(krv::Value("歯直角モジュール"));
    // For the sample, 2.07055 · cos 15° ≈ 2.0000, the hob sample's normal module.
    ws->Range("C13")->SetFormula("=C5*COS(RADIANS(C7))");
    ws->Range("B14")->SetValue(krv::Value("ねじれ角"));
    ws->Range("C14")->SetFormula("=C7");
    const Button buttons[] = {
        {"CommandButton_reflect", "ホブ創成図へ反映", "wsGearDataConversion_ReflectGearData"},
        {"CommandButton_close", "戻る", "wsGearDataConversion_CloseGearDataSheet"},
    };
    AddButtons(book, *ws, buttons);
    ws->Protect();
    ws->SetVisible(host::xlSheetHidden);
  }
  if (const auto ws = SheetByCodeName(book, "wsThicknessConversion")) {
    ws->Unprotect();
    // The gear rows repeat the hob sheet's sample gear (z 30, mn 2, αn 20°, β 15°), given here as
    // a normal profile-shift coefficient of 0.2.
    const InputCell inputs[] = {
        {"B5", "歯数", "C5", krv::Value(30.0)},
        {"B6", "歯直角モジュール", "C6", krv::Value(2.0)},
        {"B7", "歯直角圧力角", "C7", krv::Value(20.0)},
        {"B8", "ねじれ角", "C8", krv::Value(15.0)},
        {"B12", "歯厚入力選択", "C12", krv::Value("歯直転位係数")},
        {"B13", "   歯直転位係数", "C13", krv::Value(0.2)},
        {"B14", "", "C14", krv::Value(0.0)},
        {"E20", "ホブ創成図へ", "F20", krv::Value("歯直転位係数")},
        {"I13", "ﾎﾞｰﾙ径", "J13", krv::Value(3.5)},
        {"I15", "ﾏﾀｷﾞ枚数", "J15", krv::Value(4.0)},
    };
    WriteInputs(*ws, inputs);
    // The fill and the text share one grey, so C14's value does not show, and a diagonal line is
    // drawn across B14:C14.
    ws->Range("C14")->Interior()->SetColor(Rgb(166, 166, 166));
    ws->Range("C14")->Font()->SetColor(Rgb(166, 166, 166));
    ws->Range("B14:C14")->Borders(host::xlDiagonalDown)->SetLineStyle(host::xlContinuous);
    const FormulaCell formulas[] = {
        {"G11", "=NormalProfileShift(C5, C6, C7, C8, C13, C14, C12)"},
        {"G12", "=G11*COS(RADIANS(C8))"},
        {"G13", "=OverBallFromProfileShift(C5, C6, C7, C8, J13, G11)"},
        {"G15", "=SpanFromProfileShift(C5, C6, C7, C8, J15, G11)"},
    };
    for (const FormulaCell& f : formulas) ws->Range(f.address)->SetFormula(std::string(f.formula));
    // Captions for the four results in column F, one beside each of G11, G12, G13 and G15.
    for (const auto& [address, label] : {std::pair{"F11", "歯直転位係数"}, std::pair{"F12", "軸直転位係数"},
                                         std::pair{"F13", "OBD"}, std::pair{"F15", "ﾏﾀｷﾞ歯厚"}}) {
      ws->Range(address)->SetValue(krv::Value(label));
    }
    const Button buttons[] = {
        {"CommandButton_reflect", "ホブ創成図へ反映", "wsThicknessConversion_ReflectThicknessToHobSheet"},
        {"CommandButton_close", "戻る", "wsThicknessConversion_CloseThicknessConversion"},
    };
    AddButtons(book, *ws, buttons);
    // Edits on this sheet go to its own kind-change handler, set before the sheet is protected and
    // hidden.
    book.SetSetting(StubSetting(ws->CodeName(), "Worksheet_Change"),
                    "wsThicknessConversion_OnConversionKindChange");
    ws->Protect();
    ws->SetVisible(host::xlSheetHidden);
  }
}

}  // namespace krv::workbench::layout
