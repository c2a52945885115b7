#include "nc/NcOutputSettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "database/PostProgramTable.h"
#include "frame/Documents.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "nc/NcOutputForm.h"
#include "nc/ProcessConditions.h"
#include "nc/TypedCells.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::nc {

NcOutputSettingsModule nc_output_settings;

namespace {

NcOutputSettingsModule& M() { return nc_output_settings; }

constexpr int32_t kGridRows = 9;
constexpr const char* kGrid = "J22:O30";

/// The six controls of grid row r: the stage list and its five boxes.
std::string StageList(int32_t r) { return "ComboBox" + std::to_string(r); }
std::string RowBox(int32_t r, int32_t offset) { return "TextBox" + std::to_string(r + offset); }
// Offsets of the coordinate program, tool, offset, rotation and feed boxes (grid columns K..O).
constexpr int32_t kCoordBox = 40, kToolBox = 0, kOffsetBox = 10, kRotationBox = 20,
                  kFeedBox = 30;
constexpr int32_t kRowBoxes[] = {kCoordBox, kToolBox, kOffsetBox, kRotationBox, kFeedBox};

void ShowGridRow(host::Form& form, int32_t r, bool visible) {
  form.Controls(StageList(r))->SetVisible(visible);
  for (int32_t offset : kRowBoxes) form.Controls(RowBox(r, offset))->SetVisible(visible);
}

void Set(host::Form& form, std::string_view control, const Value& v) {
  form.Controls(control)->SetValue(v);
}
Value Get(host::Form& form, std::string_view control) { return form.Controls(control)->Value(); }
/// A check box from a stored truth value (the logical True or the text "True").
void SetCheck(host::Form& form, std::string_view control, const Value& stored) {
  Set(form, control, Value(IsOn(stored)));
}

/// The last used row of a column: from the sheet's last row up to the first filled cell.
int32_t LastUsedRow(host::Worksheet& ws, int32_t column) {
  return ws.Cells(ws.RowsCount(), column)->End(host::xlUp)->Row();
}

/// Cells (first_row .. last used row) of a column, read as one block; empty when none.
std::vector<Value> ColumnFrom(host::Worksheet& ws, int32_t column, int32_t first_row) {
  std::vector<Value> out;
  const int32_t last = LastUsedRow(ws, column);
  if (last < first_row) return out;
  const Value block =
      ws.Range(ws.Cells(first_row, column), ws.Cells(last, column))->GetValue();
  if (!block.IsArray()) {
    out.push_back(block);
    return out;
  }
  const Array& a = block.AsArray();
  for (int32_t r = a.LBound(1); r <= a.UBound(1); ++r) out.push_back(a(r, a.LBound(2)));
  return out;
}

/// Count of the numbers in a range, as the host's worksheet function gives it.
bool HoldsSixNumbers(host::Worksheet& ws, const char* address) {
  const Value range(ObjectRef(ws.Range(address)));
  return CInt(static_cast<double>(frame::App().WorksheetFunction()->Count(range))) == 6;
}

struct StageDefaults {
  std::string_view name;
  int32_t kind;  // 1..7: row 3 + kind of L and M
  const char* coordinate_box;
  const char* tool_box;
  const char* offset_box;
  bool alignment;
};
constexpr StageDefaults kStages[] = {
    {kStageAlignRough2, 5, "TextBox_C_CENT_ROUGH2", "TextBox_T_ROUGH2_1", "TextBox_O_ROUGH2_1", true},
    {kStageAlignRough1, 6, "TextBox_C_CENT_ROUGH1", "TextBox_T_ROUGH1_1", "TextBox_O_ROUGH1_1", true},
    {kStageAlignFinish, 7, "TextBox_C_CENT_FINISH", "TextBox_T_FINISH_1", "TextBox_O_FINISH_1", true},
    {kStageRough2First, 1, "TextBox_C_ROUGH2", "TextBox_T_ROUGH2_1", "TextBox_O_ROUGH2_1", false},
    {kStageRough2Second, 1, "TextBox_C_ROUGH2", "TextBox_T_ROUGH2_2", "TextBox_O_ROUGH2_2", false},
    {kStageRough1First, 2, "TextBox_C_ROUGH1", "TextBox_T_ROUGH1_1", "TextBox_O_ROUGH1_1", false},
    {kStageRough1Second, 2, "TextBox_C_ROUGH1", "TextBox_T_ROUGH1_2", "TextBox_O_ROUGH1_2", false},
    {kStageFinishLeftFirst, 3, "TextBox_C_FINISH_L", "TextBox_T_FINISH_1", "TextBox_O_FINISH_1", false},
    {kStageFinishRightFirst, 4, "TextBox_C_FINISH_R", "TextBox_T_FINISH_1", "TextBox_O_FINISH_1", false},
    {kStageFinishLeftSecond, 3, "TextBox_C_FINISH_L", "TextBox_T_FINISH_2", "TextBox_O_FINISH_2", false},
    {kStageFinishRightSecond, 4, "TextBox_C_FINISH_R", "TextBox_T_FINISH_2", "TextBox_O_FINISH_2", false},
};

void AppendStage(std::string_view name) {
  Step(M().stageCount);
  M().stageNames.at(M().stageCount) = std::string(name);
}

/// The lists FillSettingLists fills, emptied: no list of a form that could not be opened stays
/// filled.
void ClearSettingLists(host::Form& form) {
  for (const char* list : {"ComboBox14", "ComboBox15", "ComboBox16", "ComboBox17"})
    form.Controls(list)->Clear();
}

/// The two-stage flag of a process in the last plan ("" before any plan exists).
std::string TwoStageFlag(Process p) {
  if (M().passPlan == nullptr) return {};
  const auto& plan = frame::Fields<ProcessConditions>(M().passPlan);
  return p == Process::R2 ? plan.TwoStageR2 : p == Process::R1 ? plan.TwoStageR1 : plan.TwoStageS;
}

}  // namespace

std::string UnusableSetMessage(const std::string& name) {
  return "マクロ変数セット「" + name + "」が使えません。\r\n処理を中止します｡";
}

std::string BlankMacroNameMessage(const std::string& name, int32_t k) {
  return "マクロ変数セット「" + name + "」の変数 " + std::to_string(k) +
         " に名前がありません。\r\n処理を中止します｡";
}

std::string FormNotOpenedMessage(const std::string& cause) {
  return "NC出力フォームを開けません。\r\n" + cause;
}

bool IsUsedMacroVariable(int32_t k) {
  // Bit k: a writer uses variable k.
  constexpr uint64_t kUsed = [] {
    uint64_t bits = 0;
    for (int32_t used : {0, 1, 2, 3, 4, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                         23, 24, 25, 26, 29, 30, 31, 32, 34, 35, 36, 44, 45, 46, 47, 48, 49, 50, 51,
                         52, 53})
      bits |= uint64_t{1} << used;
    return bits;
  }();
  return k >= 0 && k < kMacroNamesNeeded && ((kUsed >> k) & 1) != 0;
}

void ShowNcOutputForm() {
  const host::FormRef form = NcOutputFormInstance();
  const host::WorksheetRef ws = frame::Document(frame::doc::wsDbLink);
  Set(*form, "ComboBox_ConfigList", ws->Range("K16")->GetValue());
  try {
    database::LoadPost();
    database::FillPostList();
  } catch (const RuntimeError& e) {
    database::ReportPostTableFailure(e);
    ClearSettingLists(*form);
    throw RuntimeError::Announced(e.number(), e.description());
  }
  try {
    FillSettingLists();
    {
      // The check boxes and options set here run their refill handlers, which must wait for
      // the pass plan; the flag is cleared on every exit path.
      struct Loading {
        Loading() { M().formLoading = true; }
        ~Loading() { M().formLoading = false; }
      } loading;
      MarkComputedProcesses();
    }
    ShowPassPlan();
    if (IsOn(ws->Range("L18")->GetValue())) {
      LoadNcSettings();
    } else {
      Set(*form, "TextBox_MP", Get(*form, "TextBox_P1"));
      FillProcessCombos();
    }
    Set(*form, "MultiPage1", Value(int32_t{0}));
  } catch (const RuntimeError& e) {
    form->Controls("ComboBox_ConfigList")->Clear();
    ClearSettingLists(*form);
    frame::MsgBox(FormNotOpenedMessage(e.description()), host::vbOKOnly);
    throw RuntimeError::Announced(e.number(), e.description());
  }
  form->Show(host::vbModeless);
}

void LoadNcSettings() {
  const host::FormRef form = NcOutputFormInstance();
  const host::WorksheetRef ws = frame::Document(frame::doc::wsDbLink);
  Set(*form, "TextBox_MP", ws->Range("K13")->GetValue());
  Set(*form, "TextBox_PC", ws->Range("K14")->GetValue());
  Set(*form, "CheckBox_memorize", Value(true));
  SetCheck(*form, "CheckBox_isProfile", ws->Range("K33")->GetValue());
  SetCheck(*form, "CheckBox_isBias", ws->Range("K34")->GetValue());

  const Value block = ws->Range(kGrid)->GetValue();
  const Array& grid = block.AsArray();
  int32_t n = 0;
  while (n < kGridRows && !IsBlank(grid(n + 1, 1))) ++n;
  for (int32_t r = 1; r <= n; ++r) {
    // The list first: its change handler fills the row's defaults, which the kept values
    // then replace.
    Set(*form, StageList(r), grid(r, 1));
    Set(*form, RowBox(r, kCoordBox), grid(r, 2));
    Set(*form, RowBox(r, kToolBox), grid(r, 3));
    Set(*form, RowBox(r, kOffsetBox), grid(r, 4));
    Set(*form, RowBox(r, kRotationBox), grid(r, 5));
    Set(*form, RowBox(r, kFeedBox), grid(r, 6));
  }
  for (int32_t r = 1; r <= kGridRows; ++r) ShowGridRow(*form, r, r <= n);
}

void MarkComputedProcesses() {
  const host::FormRef form = NcOutputFormInstance();
  const host::WorksheetRef coords = frame::Document(frame::doc::wsZeroECoords);
  Set(*form, "CheckBox1", Value(HoldsSixNumbers(*coords, "N8:S8")));
  Set(*form, "CheckBox2", Value(HoldsSixNumbers(*coords, "H8:M8")));
  Set(*form, "CheckBox3", Value(HoldsSixNumbers(*coords, "B8:G8")));
  Set(*form, "CheckBox_isCentering", Value(false));
  Set(*form, "OptionButton3", Value(false));
  Set(*form, "OptionButton2", Value(false));
  Set(*form, "OptionButton1", Value(false));
  const host::WorksheetRef centering = frame::Document(frame::doc::wsCenteringCoords);
  const std::pair<const char*, const char*> kAlignment[] = {
      {"B8:G8", "OptionButton3"}, {"H8:M8", "OptionButton2"}, {"N8:S8", "OptionButton1"}};
  for (const auto& [address, option] : kAlignment) {
    if (!HoldsSixNumbers(*centering, address)) continue;
    Set(*form, "CheckBox_isCentering", Value(true));
    Set(*form, option, Value(true));
  }
}

void FillProcessCombos() {
  if (M().formLoading) return;
  const host::FormRef form = NcOutputFormInstance();
  M().stageCount = 0;
  if (IsOn(Get(*form, "OptionButton1"))) AppendStage(kStageAlignRough2);
  if (IsOn(Get(*form, "OptionButton2"))) AppendStage(kStageAlignRough1);
  if (IsOn(Get(*form, "OptionButton3"))) AppendStage(kStageAlignFinish);
  if (IsOn(Get(*form, "CheckBox1"))) {
    AppendStage(kStageRough2First);
    if (TwoStageFlag(Process::R2) == kTwoStages) AppendStage(kStageRough2Second);
  }
  if (IsOn(Get(*form, "CheckBox2"))) {
    AppendStage(kStageRough1First);
    if (TwoStageFlag(Process::R1) == kTwoStages) AppendStage(kStageRough1Second);
  }
  if (IsOn(Get(*form, "CheckBox3"))) {
    AppendStage(kStageFinishLeftFirst);
    AppendStage(kStageFinishRightFirst);
    if (TwoStageFlag(Process::S) == kTwoStages) {
      AppendStage(kStageFinishLeftSecond);
      AppendStage(kStageFinishRightSecond);
    }
  }
  const int32_t n = M().stageCount;
  for (int32_t r = 1; r <= n; ++r) {
    ShowGridRow(*form, r, true);
    const host::ControlRef list = form->Controls(StageList(r));
    list->Clear();
    for (int32_t i = 1; i <= n; ++i) list->AddItem(Value(M().stageNames[i]));
    list->SetStyle(host::fmStyleDropDownList);
    list->SetText(M().stageNames[r]);  // its change handler fills the row's defaults
  }
  for (int32_t r = n + 1; r <= kGridRows; ++r) {
    ShowGridRow(*form, r, false);
    Set(*form, StageList(r), Value(""));
    for (int32_t offset : {kToolBox, kOffsetBox, kRotationBox, kFeedBox, kCoordBox})
      Set(*form, RowBox(r, offset), Value(""));
  }
}

void FillSettingLists() {
  const host::FormRef form = NcOutputFormInstance();
  const host::WorksheetRef ws = frame::Document(frame::doc::wsDbLink);
  const std::pair<const char*, int32_t> kLists[] = {
      {"ComboBox14", 18}, {"ComboBox15", 20}, {"ComboBox16", 22}};  // columns R, T, V
  for (const auto& [name, column] : kLists) {
    const host::ControlRef list = form->Controls(name);
    list->Clear();
    for (const Value& item : ColumnFrom(*ws, column, 4)) list->AddItem(item);
  }
  const host::ControlRef sets = form->Controls("ComboBox17");
  sets->Clear();
  const Value names =
      ws->Range(ws->Cells(3, kFirstSetColumn), ws->Cells(3, kFirstSetColumn + kSetColumnCount - 1))
          ->GetValue();
  const Array& row = names.AsArray();
  for (int32_t c = row.LBound(2); c <= row.UBound(2); ++c)
    if (!IsBlank(row(1, c))) sets->AddItem(row(1, c));
  if (IsOn(ws->Range("L24")->GetValue())) {
    Set(*form, "TextBox_MP", ws->Range("K13")->GetValue());
    Set(*form, "TextBox_PC", ws->Range("K14")->GetValue());
    SetCheck(*form, "CheckBox_integrat", ws->Range("L17")->GetValue());
    SetCheck(*form, "CheckBox_memorize", ws->Range("L18")->GetValue());
  }
}

void EnableProcessBoxes(int16_t& row) {
  if (M().formLoading) return;
  const host::FormRef form = NcOutputFormInstance();
  const host::WorksheetRef ws = frame::Document(frame::doc::wsDbLink);
  const Value block = ws->Range("L4:M10")->GetValue();
  const Array& defaults = block.AsArray();
  const int32_t r = row;
  for (int32_t offset : {kCoordBox, kToolBox, kOffsetBox})
    form->Controls(RowBox(r, offset))->SetEnabled(true);
  const std::string stage = form->Controls(StageList(r))->Text();
  for (const StageDefaults& s : kStages) {
    if (stage != s.name) continue;
    Set(*form, RowBox(r, kCoordBox), Get(*form, s.coordinate_box));
    Set(*form, RowBox(r, kToolBox), Get(*form, s.tool_box));
    Set(*form, RowBox(r, kOffsetBox), Get(*form, s.offset_box));
    Set(*form, RowBox(r, kRotationBox), Value(CLng(defaults(s.kind, 1))));
    Set(*form, RowBox(r, kFeedBox), Value(ToText(defaults(s.kind, 2))));
    if (s.alignment) form->Controls(RowBox(r, kCoordBox))->SetEnabled(false);
    return;
  }
}

void ReadPlanInputs(ProcessConditions& plan) {
  // C13:E26 in one read; row 13 + i is element i + 1; columns C, D, E are S, R1, R2.
  const host::WorksheetRef ws = frame::Document(frame::doc::wsZeroEGeneration);
  const Value block = ws->Range("C13:E26")->GetValue();
  const Array& cells = block.AsArray();
  auto cell = [&](int32_t sheet_row, int32_t column) { return cells(sheet_row - 12, column); };
  constexpr int32_t kS = 1, kR1 = 2, kR2 = 3;
  plan.StartValue = NumberBlankAsZero(cell(13, kS), ws->Name(), "C13");
  plan.FinalValueS = cell(14, kS);
  plan.FinalValueR1 = cell(14, kR1);
  plan.FinalValueR2 = cell(14, kR2);
  plan.SetDirectionS(cell(21, kS));
  plan.SetDirectionR1(cell(21, kR1));
  plan.SetDirectionR2(cell(21, kR2));
  plan.TwoStageS = ToText(cell(22, kS));
  plan.TwoStageR1 = ToText(cell(22, kR1));
  plan.TwoStageR2 = ToText(cell(22, kR2));
  plan.SetCut1S(cell(23, kS));
  plan.SetCut1R1(cell(23, kR1));
  plan.SetCut1R2(cell(23, kR2));
  plan.SetStart1S(cell(24, kS));
  plan.SetStart1R1(cell(24, kR1));
  plan.SetStart1R2(cell(24, kR2));
  plan.SetSwitchS(cell(25, kS));
  plan.SetSwitchR1(cell(25, kR1));
  plan.SetSwitchR2(cell(25, kR2));
  plan.SetCut2S(cell(26, kS));
  plan.SetCut2R1(cell(26, kR1));
  plan.SetCut2R2(cell(26, kR2));
}

namespace {

/// The plan's inputs C13:E26 of the zero-E sheet, read in one block, with the addresses of
/// their cells. Process column c is 1 (C, finishing), 2 (D, rough 1) or 3 (E, rough 2).
struct PlanCells {
  host::WorksheetRef ws;
  std::string sheet;
  Value block;
  PlanCells() : ws(frame::Document(frame::doc::wsZeroEGeneration)), sheet(ws->Name()) {
    block = ws->Range("C13:E26")->GetValue();
  }
  const Value& At(int32_t row, int32_t column) const { return block.AsArray()(row - 12, column); }
  bool Blank(int32_t row, int32_t column) const { return IsBlank(At(row, column)); }
  static std::string Address(int32_t row, int32_t column) {
    return std::string(1, static_cast<char>('C' + column - 1)) + std::to_string(row);
  }
  /// A cell the plan reads as a number, when it is not blank: a text names the cell.
  double Number(int32_t row, int32_t column) const {
    return NumberBlankAsZero(At(row, column), sheet, Address(row, column));
  }
  /// A start or switch value (rows 24, 25) as the plan takes it, when it is not blank: the plan
  /// keeps it as its text and reads that text as a number, which the text of a truth value
  /// ("True") or of a date ("2026/01/02") is not; those name the cell as a text does.
  double PlanText(int32_t row, int32_t column) const {
    if (Blank(row, column)) return 0;
    return NumberBlankAsZero(Value(ToText(At(row, column))), sheet, Address(row, column));
  }
  /// The process planned in two stages ("あり") or one ("なし"), from row 22; any other text
  /// names the cell.
  bool TwoStages(int32_t column) const {
    const std::string stages = ToTextOrEmpty(At(22, column));
    if (stages != kTwoStages && stages != kOneStage)
      throw RuntimeError(err::kTypeMismatch,
                         NeitherChoiceMessage(sheet, Address(22, column), kTwoStages, kOneStage));
    return stages == kTwoStages;
  }
};

/// The processes in planning order: the plan column of the zero-E sheet and the box that makes
/// the process take part.
struct PlanProcess {
  int32_t column;
  const char* box;
};
constexpr PlanProcess kPlanOrder[] = {{3, "CheckBox1"}, {2, "CheckBox2"}, {1, "CheckBox3"}};

/// The plan column whose plan a flank stage machines (3 rough 2, 2 rough 1, 1 finishing); 0
/// for a tooth-alignment stage or any other text.
int32_t PlanColumnOfStage(const std::string& stage) {
  if (stage == kStageRough2First || stage == kStageRough2Second) return 3;
  if (stage == kStageRough1First || stage == kStageRough1Second) return 2;
  if (stage == kStageFinishLeftFirst || stage == kStageFinishRightFirst ||
      stage == kStageFinishLeftSecond || stage == kStageFinishRightSecond)
    return 1;
  return 0;
}

/// The cells the plan of process column c reads as numbers, for a process taking part: its
/// final value and, planned in one or two stages, its cuts, start and switch values. A text
/// there names the cell (the plan would stop on it with the host's conversion error).
void CheckPlanNumbers(const PlanCells& cells, int32_t column) {
  (void)cells.Number(14, column);
  const std::string stages = ToTextOrEmpty(cells.At(22, column));
  if (stages != kTwoStages && stages != kOneStage) return;
  (void)cells.Number(23, column);
  (void)cells.PlanText(24, column);
  if (stages == kTwoStages) {
    (void)cells.PlanText(25, column);
    (void)cells.Number(26, column);
  }
}

/// The processes whose plan a flank row of the visible grid machines, by plan column; [0] the
/// rows that machine no plan.
std::array<bool, 4> MachinedColumns(host::Form& form) {
  std::array<bool, 4> machined{};
  for (int32_t r = 1; r <= kGridRows; ++r) {
    const host::ControlRef list = form.Controls(StageList(r));
    if (list->Visible()) machined[PlanColumnOfStage(ToTextOrEmpty(list->Value()))] = true;
  }
  return machined;
}

/// The values the plan fills in from when a cell is blank: given, a cut per pass is a divisor
/// of the pass count and above 0; a start or switch value reads as the plan takes it.
void CheckGivenValues(const PlanCells& cells, int32_t column, bool two_stages) {
  auto cut = [&](int32_t row) {
    if (!cells.Blank(row, column) && cells.Number(row, column) <= 0)
      throw RuntimeError(err::kTypeMismatch,
                         NotPositiveMessage(cells.sheet, PlanCells::Address(row, column)));
  };
  cut(23);
  (void)cells.PlanText(24, column);
  if (two_stages) {
    (void)cells.PlanText(25, column);
    cut(26);
  }
}

/// A value of the plan and the cell it comes from.
struct PlanValue {
  double value;
  std::string cell;
};

/// One stage of a plan, from `high` ("開始値" or "切替値") down to `low`, with the cells of its
/// cut per pass and whether the plan fills that cut in.
struct PlanStage {
  PlanValue high;
  std::string_view high_name;
  PlanValue low;
  std::string cut_cells;
  bool cut_blank;
};

/// The stages of process column c as the plan splits them: from `from` to the final value in
/// one stage; in two, to the switch value and from it, or, without one, both stages as one
/// stock whose cuts are rows 23 and 26.
std::vector<PlanStage> StagesOf(const PlanCells& cells, int32_t column, const PlanValue& from,
                                const PlanValue& final_value, bool two_stages) {
  auto cell = [&](int32_t row) { return PlanCells::Address(row, column); };
  auto blank = [&](int32_t row) { return cells.Blank(row, column); };
  if (!two_stages) return {{from, "開始値", final_value, cell(23), blank(23)}};
  if (blank(25))
    return {{from, "開始値", final_value, cell(23) + "と" + cell(26), blank(23) && blank(26)}};
  const PlanValue switch_value{cells.PlanText(25, column), cell(25)};
  return {{from, "開始値", switch_value, cell(23), blank(23)},
          {switch_value, "切替値", final_value, cell(26), blank(26)}};
}

/// A stage whose end lies above its start would take passes that cut nothing or a negative
/// number of them (refused where the grid machines the plan); with no stock and no cut given,
/// the cut the plan fills in is 0, which it divides by.
void CheckStage(const std::string& sheet, const PlanStage& s, bool machined) {
  if (machined && s.low.value > s.high.value)
    throw RuntimeError(err::kTypeMismatch,
                       AboveItsStartMessage(sheet, s.low.cell, s.low.value, s.high_name,
                                            s.high.cell, s.high.value));
  if (s.cut_blank && s.low.value == s.high.value)
    throw RuntimeError(err::kTypeMismatch,
                       ZeroCutMessage(sheet, s.cut_cells, s.high.cell, s.low.cell, s.low.value));
}

}  // namespace

void CheckPlanCells() {
  const host::FormRef form = NcOutputFormInstance();
  const PlanCells cells;
  const std::array<bool, 4> machined = MachinedColumns(*form);
  // The start of the next process taking part, and the cell it comes from.
  PlanValue start{cells.Number(13, 1), "C13"};
  for (const PlanProcess& p : kPlanOrder) {
    if (!IsOn(Get(*form, p.box))) continue;
    const int32_t column = p.column;
    const std::string final_cell = PlanCells::Address(14, column);
    const PlanValue final_value{NumberBlankRefused(cells.At(14, column), cells.sheet, final_cell),
                                final_cell};
    const bool two_stages = cells.TwoStages(column);
    CheckGivenValues(cells, column, two_stages);
    // The process starts from its own start 1, as the plan takes it, or where the last ended.
    const PlanValue from =
        cells.Blank(24, column)
            ? start
            : PlanValue{cells.PlanText(24, column), PlanCells::Address(24, column)};
    for (const PlanStage& s : StagesOf(cells, column, from, final_value, two_stages))
      CheckStage(cells.sheet, s, machined[column]);
    start = final_value;
  }
}

void ShowPassPlan() {
  M().passPlan = frame::NewInstance(frame::kProcessConditions);
  ProcessConditions& plan = frame::Fields<ProcessConditions>(M().passPlan);
  const host::FormRef form = NcOutputFormInstance();
  auto use = [&](const char* box) { return IsOn(Get(*form, box)) ? kUse : int16_t{0}; };
  plan.UseS = use("CheckBox3");
  plan.UseR1 = use("CheckBox2");
  plan.UseR2 = use("CheckBox1");

  ReadPlanInputs(plan);
  {
    // A cell the plan reads as a number that holds no number (a text, or a truth value or a
    // date where the plan reads a value back from its text) is named, as the creation names
    // it; a plan that the arithmetic stops (error 11: a cut per pass that is or comes out 0;
    // error 6: more passes than a count holds) is shown as far as it got, and the creation
    // names its cells.
    const PlanCells cells;
    for (const PlanProcess& p : kPlanOrder)
      if (IsOn(Get(*form, p.box))) CheckPlanNumbers(cells, p.column);
  }
  try {
    plan.Calculate();
  } catch (const RuntimeError& e) {
    // The processes before the one that stopped hold their plan, the others no texts. Only
    // the arithmetic stops here: the cells were read above.
    if (e.number() != err::kOverflow && e.number() != err::kDivisionByZero) throw;
  }

  constexpr std::pair<Quantity, const char*> kQuantities[] = {
      {Quantity::dir, "dir"}, {Quantity::a, "a"}, {Quantity::sd, "sd"}, {Quantity::fd, "fd"},
      {Quantity::pass, "pass"}};
  constexpr std::pair<Process, const char*> kProcesses[] = {
      {Process::R2, "R2"}, {Process::R1, "R1"}, {Process::S, "S"}};
  for (const auto& [q, q_name] : kQuantities)
    for (const auto& [p, p_name] : kProcesses)
      for (int stage = 1; stage <= 2; ++stage)
        Set(*form, std::string("TextBox_") + q_name + "_" + p_name + "_" + std::to_string(stage),
            Value(plan.Output(p, q, stage)));
}

void ReadMacroVariableNames(Array& names) {
  const host::FormRef form = NcOutputFormInstance();
  const std::string set_name = ToText(Get(*form, "ComboBox17"));
  const host::WorksheetRef ws = frame::Document(frame::doc::wsDbLink);
  const Value header =
      ws->Range(ws->Cells(3, kFirstSetColumn), ws->Cells(3, kFirstSetColumn + kSetColumnCount - 1))
          ->GetValue();
  const Array& row = header.AsArray();
  int32_t column = 0;
  for (int32_t c = row.LBound(2); c <= row.UBound(2); ++c)
    // A column without a name in row 3 holds no set (the lists offer none).
    if (!IsBlank(row(1, c)) && ToText(row(1, c)) == set_name)
      column = kFirstSetColumn + c - row.LBound(2);

  std::vector<Value> cells;
  if (column != 0) cells = ColumnFrom(*ws, column, 4);
  std::string refusal = column == 0 ? UnusableSetMessage(set_name) : std::string();
  for (int32_t k = 0; refusal.empty() && k < kMacroNamesNeeded; ++k)
    if (IsUsedMacroVariable(k) && (k >= static_cast<int32_t>(cells.size()) || IsBlank(cells[k])))
      refusal = BlankMacroNameMessage(set_name, k);
  if (!refusal.empty()) {
    frame::MsgBox(refusal, 0);
    names = Array::Vector(0, -1);
    return;
  }
  Array out = Array::Vector(0, static_cast<int32_t>(cells.size()) - 1);
  for (int32_t k = 0; k < static_cast<int32_t>(cells.size()); ++k) out(k) = Value(ToText(cells[k]));
  names = std::move(out);
}

}  // namespace krv::nc
