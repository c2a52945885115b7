#include "nc/NcCreate.h"

#include <string>
#include <vector>

#include "frame/Documents.h"
#include "frame/Host.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "nc/CoordNcProgram.h"
#include "nc/MainNcProgram.h"
#include "nc/NcFileExport.h"
#include "nc/NcOutputForm.h"
#include "nc/NcOutputSettings.h"
#include "nc/TypedCells.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::nc {

namespace {

constexpr std::string_view kAbortNc = "処理を中止します｡";

host::ControlRef Control(std::string_view name) {
  return NcOutputFormInstance()->Controls(name);
}
std::string ControlText(std::string_view name) { return ToTextOrEmpty(Control(name)->Value()); }

bool Refuse(const std::string& message) {
  frame::MsgBox(message, 0);
  return false;
}

bool IsStageName(const std::string& s) {
  for (std::string_view n : {kStageAlignRough2, kStageAlignRough1, kStageAlignFinish,
                             kStageRough2First, kStageRough2Second, kStageRough1First,
                             kStageRough1Second, kStageFinishLeftFirst, kStageFinishRightFirst,
                             kStageFinishLeftSecond, kStageFinishRightSecond})
    if (s == n) return true;
  return false;
}

bool IsWholeNumberText(const Value& v) {
  const std::string t = ToTextOrEmpty(v);
  if (!IsNumericText(t)) return false;
  const double x = Val(t);
  return x >= 0 && Fix(x) == x;
}

bool EntersLineBadly(const std::string& text) {
  return text.find_first_of("\r\n()") != std::string::npos;
}

}  // namespace

std::string UnusableNcTextMessage(const std::string& text) {
  return "「" + text + "」はNCプログラムに使えません。\r\n" + std::string(kAbortNc);
}

namespace {
/// "工程 " & row & "（" & stage & "）"
std::string RowOf(int row, const std::string& stage) {
  return "工程 " + std::to_string(row) + "（" + stage + "）";
}
}  // namespace

std::string UnwrittenProgramMessage(int row, const std::string& stage, const std::string& number) {
  return RowOf(row, stage) + "の座標プログラム番号「" + number +
         "」は作成する座標プログラムに有りません。\r\n" + std::string(kAbortNc);
}

std::string ForeignProgramMessage(int row, const std::string& stage, const std::string& number,
                                  const std::string& own) {
  return RowOf(row, stage) + "の座標プログラム番号「" + number + "」は、この工程の座標プログラム「" +
         own + "」の番号ではありません。\r\n" + std::string(kAbortNc);
}

std::string SharedProgramNumberMessage(int row, const std::string& stage, int other_row,
                                       const std::string& other_stage, const std::string& number) {
  return RowOf(row, stage) + "と" + RowOf(other_row, other_stage) + "の座標プログラム番号「" +
         number + "」が重複しています。\r\n" + std::string(kAbortNc);
}

std::string MainProgramNumberSharedMessage(int row, const std::string& stage,
                                           const std::string& number) {
  return RowOf(row, stage) + "の座標プログラム番号「" + number +
         "」はメインプログラムの番号と重複しています。\r\n" + std::string(kAbortNc);
}

bool CheckNcInputs(const Array& names) {
  if (!names.IsAllocated() || names.LBound() != 0 || names.UBound() < kMacroNamesNeeded - 1)
    return false;  // ReadMacroVariableNames has shown its message
  const std::string controller = ControlText("ComboBox16");
  if (!IsSupportedController(controller)) return Refuse(RefusedControllerMessage(controller));

  std::vector<int> rows;
  for (int r = 1; r <= 9; ++r)
    if (Control("ComboBox" + std::to_string(r))->Visible()) rows.push_back(r);
  for (int r : rows)
    if (!IsStageName(ControlText("ComboBox" + std::to_string(r))))
      return Refuse(std::string(kBadStageMessage));

  // The texts that enter NC lines, checked before anything reads them as numbers.
  std::vector<std::string> texts;
  for (const char* box : {"TextBox_MP", "TextBox_PC", "TextBox_PP1", "TextBox_PP2",
                          "TextBox_PP3", "TextBox_PP4", "TextBox_PP5", "TextBox_PP6",
                          "TextBox_P2", "TextBox_P3", "TextBox_C_ROUGH2", "TextBox_C_ROUGH1",
                          "TextBox_C_FINISH_L", "TextBox_C_FINISH_R", "TextBox_C_CENT_ROUGH2",
                          "TextBox_C_CENT_ROUGH1", "TextBox_C_CENT_FINISH"})
    texts.push_back(ControlText(box));
  for (int r : rows) {
    for (int offset : {40, 20, 30}) texts.push_back(ControlText("TextBox" + std::to_string(r + offset)));
    for (int offset : {0, 10}) {
      const std::string t = ControlText("TextBox" + std::to_string(r + offset));
      if (!t.empty() && !(t[0] >= 'A' && t[0] <= 'Z')) return Refuse(UnusableNcTextMessage(t));
      texts.push_back(t);
    }
  }
  {
    const Value labels = frame::Document(frame::doc::wsDbLink)->Range("K4:K10")->GetValue();
    const Array& a = labels.AsArray();
    for (int k = 1; k <= 7; ++k) texts.push_back(ToTextOrEmpty(a(k, 1)));
  }
  for (int k = 0; k < kMacroNamesNeeded; ++k) texts.push_back(ToTextOrEmpty(names(k)));
  for (const std::string& t : texts)
    if (EntersLineBadly(t)) return Refuse(UnusableNcTextMessage(t));

  // The plan of the flank stages starts from C13; an empty one would plan from 0.
  {
    bool flank = false;
    for (int r : rows)
      flank = flank || ProcessCategory(ControlText("ComboBox" + std::to_string(r))) != "歯合わせ";
    const host::WorksheetRef generation = frame::Document(frame::doc::wsZeroEGeneration);
    if (flank)
      (void)NumberBlankRefused(generation->Range("C13")->GetValue(), generation->Name(), "C13");
  }

  // The cells the pass plan reads, named before the plan is calculated from them; then every
  // flank stage planned, with a whole pass count (the hand and the cells the main program reads
  // as numbers raise their own messages here).
  CheckPlanCells();
  CollectMainProgramInputs();
  const MainNcProgramModule& main = main_nc_program;
  for (int k = 1; k <= main.processCount; ++k) {
    const auto& p = main.process[k];
    if (p.category == "歯合わせ") continue;
    const bool planned = IsNumericText(ToTextOrEmpty(p.cutPerPass)) &&
                         IsNumericText(ToTextOrEmpty(p.startAllowance)) &&
                         IsNumericText(ToTextOrEmpty(p.finalAllowance)) &&
                         IsWholeNumberText(p.stagePasses);
    if (!planned) return Refuse(std::string(kNotComputedMessage));
  }

  // The chosen kinds' pass tables and profile lists.
  coord_nc_program.abortFlag = 0;
  CollectCoordInputs();
  if (coord_nc_program.abortFlag == -1) return false;

  // Program numbers of everything that will be written or called.
  if (ControlText("TextBox_MP").empty()) return Refuse(std::string(kMissingProgramNumberMessage));
  for (int k = 1; k <= kCoordKinds; ++k)
    if (coord_nc_program.kindSelected[k] && coord_nc_program.programNumber[k].empty())
      return Refuse(std::string(kMissingProgramNumberMessage));
  for (int r : rows)
    if (ControlText("TextBox" + std::to_string(r + 40)).empty())
      return Refuse(std::string(kMissingProgramNumberMessage));

  // Each row calls the program written for its own stage's kind (a flank row one that the
  // export writes to a file, a tooth-alignment row one whose body the main program copies),
  // looked for as ProgramNumbersMatch does.
  struct Written {
    int kind;
    std::string header;
    bool file;
  };
  std::vector<Written> written;
  for (int k = 1; k <= kCoordKinds; ++k) {
    if (!coord_nc_program.kindSelected[k]) continue;
    std::string header = CoordProgramHeader(k, controller);
    const bool file = !IsAlignmentProgramHeader(header);
    written.push_back({k, std::move(header), file});
  }
  for (int k = 1; k <= main.processCount; ++k) {
    const auto& p = main.process[k];
    const int kind = StageKind(p.stageName);
    const bool alignment = p.category == "歯合わせ";
    const std::string number = ControlText("TextBox" + std::to_string(k + 40));
    const Written* own = nullptr;
    for (const Written& w : written)
      if (w.kind == kind && (alignment || w.file)) own = &w;
    if (own == nullptr) return Refuse(UnwrittenProgramMessage(k, p.stageName, number));
    if (!ProgramNumbersMatch(p.coordProgram, own->header, controller))
      return Refuse(ForeignProgramMessage(k, p.stageName, number,
                                          coord_nc_program.programNumber[kind]));
  }
  // No two programs under one number, the main program's included: one file would replace the
  // other, and a call or a copied body would reach the first only (the main program itself).
  auto row_of = [&](int kind) {
    for (int r : rows)
      if (ControlText("ComboBox" + std::to_string(r)) == CoordKindStage(kind)) return r;
    return 0;
  };
  const std::string main_name = ProgramNameOfHeader(ControlText("TextBox_MP"));
  for (std::size_t a = 0; a < written.size(); ++a) {
    const std::string name = ProgramNameOfHeader(written[a].header);
    const int kind = written[a].kind;
    if (!name.empty() && name == main_name)
      return Refuse(MainProgramNumberSharedMessage(row_of(kind), std::string(CoordKindStage(kind)),
                                                   coord_nc_program.programNumber[kind]));
    for (std::size_t b = a + 1; b < written.size(); ++b) {
      const int other = written[b].kind;
      if (!name.empty() && name == ProgramNameOfHeader(written[b].header))
        return Refuse(SharedProgramNumberMessage(
            row_of(kind), std::string(CoordKindStage(kind)), row_of(other),
            std::string(CoordKindStage(other)), coord_nc_program.programNumber[other]));
    }
  }
  return true;
}

void CreateNcPrograms(NcOutputForm& self) {
  try {
    const host::FormRef form = FormOf(self);
    form->Controls("CheckBox_memorize")->SetValue(Value(true));
    SaveFormToSheet(self);
    Array names;
    ReadMacroVariableNames(names);
    if (!CheckNcInputs(names)) return;
    int16_t aborted = 0;
    CreateCoordNcPrograms(names, aborted);
    if (aborted == -1) return;
    CreateMainNcProgram(names);
    if (!IsOn(form->Controls("CheckBox_integrat")->Value()))
      frame::Document(frame::doc::wsCoordNcProgram)->SetVisible(host::xlSheetVisible);
  } catch (const RuntimeError& e) {
    if (!e.announced()) frame::MsgBox(e.description() + "\r\n" + std::string(kAbortNc), 16);
  }
}

}  // namespace krv::nc
