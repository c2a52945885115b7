#include "nc/NcCreate.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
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
#include "nc/ProcessConditions.h"
#include "nc/TypedCells.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"

namespace krv::nc {

namespace {

constexpr std::string_view kAbortNc = "処理を中止します｡";

host::ControlRef Control(std::string_view name) {
  return NcOutputFormInstance()->Controls(name);
}
std::string ControlText(std::string_view name) { return ToTextOrEmpty(Control(name)->Value()); }
/// A box that gives no value: empty, or blanks only, which a user sees as empty and which
/// would write a word without its value all the same.
bool BoxIsEmpty(std::string_view name) { return IsBlankText(ControlText(name)); }

/// Shows a refusal (no icon, or `style`) and answers false.
bool Refuse(const std::string& message, int32_t style = 0) {
  frame::MsgBox(message, style);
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

namespace {
/// "ポスト設定の「" & box & "」の" & what the box holds.
std::string CalledProgramBox(const std::string& box) {
  const std::string what =
      box.starts_with("TextBox_PP") ? "サブプログラム番号" : "加工プログラム番号";
  return "ポスト設定の「" + box + "」の" + what;
}
}  // namespace

std::string CalledProgramSharedMessage(const std::string& box, const std::string& number,
                                       const std::string& program) {
  return CalledProgramBox(box) + "「" + number + "」は" + program + "の番号と重複しています。\r\n" +
         std::string(kAbortNc);
}

std::string EmptyCalledProgramMessage(const std::string& box) {
  return CalledProgramBox(box) + "が空欄です。\r\n" + std::string(kAbortNc);
}

namespace {
/// "「" & number & "」は、" & letters & "に数字が続くプログラム番号ではありません。" CR LF
/// "処理を中止します｡"
std::string NotAProgramNumber(const std::string& number, std::string_view letters) {
  return "「" + number + "」は、" + std::string(letters) +
         "に数字が続くプログラム番号ではありません。\r\n" + std::string(kAbortNc);
}
constexpr std::string_view kOwnLetter = "「O」";
constexpr std::string_view kCallLetters = "「O」か「P」";
}  // namespace

std::string UnreadableProgramNumberMessage(const std::string& box, const std::string& number) {
  if (box == "TextBox_MP")
    return "NC出力設定の「" + box + "」のメインプログラム番号" + NotAProgramNumber(number, kOwnLetter);
  if (box.starts_with("TextBox_C_"))
    return "ポスト設定の「" + box + "」の座標プログラム番号" + NotAProgramNumber(number, kOwnLetter);
  return CalledProgramBox(box) + NotAProgramNumber(number, kCallLetters);
}

std::string UnreadableRowNumberMessage(int row, const std::string& stage,
                                       const std::string& number) {
  return RowOf(row, stage) + "の座標プログラム番号" + NotAProgramNumber(number, kCallLetters);
}

std::string EmptyGridValueMessage(int row, const std::string& stage, const std::string& caption,
                                  const std::string& box) {
  return RowOf(row, stage) + "の" + caption + "（" + box + "）が空欄です。\r\n" +
         std::string(kAbortNc);
}

namespace {
/// What the stale-grid messages ask for: the process's box ticked again, so that its refill
/// handler rebuilds the grid from the plan as it stands.
std::string RebuildLine(const std::string& process) {
  return "\r\nNC出力フォームの「" + process + "」のチェックを付け直して、工程を作り直して下さい。";
}
}  // namespace

std::string StaleStageRowMessage(int row, const std::string& stage, const std::string& sheet,
                                 const std::string& cell, const std::string& process) {
  return RowOf(row, stage) + "は、「" + sheet + "」の" + cell + "が「" + std::string(kOneStage) +
         "」のため有りません。" + RebuildLine(process) + "\r\n" + std::string(kAbortNc);
}

std::string MissingSecondStageMessage(int row, const std::string& stage, const std::string& sheet,
                                      const std::string& cell, const std::string& second,
                                      const std::string& process) {
  return "「" + sheet + "」の" + cell + "が「" + std::string(kTwoStages) + "」ですが、" +
         RowOf(row, stage) + "の第2段「" + second + "」が有りません。" + RebuildLine(process) +
         "\r\n" + std::string(kAbortNc);
}

std::string UncheckedProcessMessage(int row, const std::string& stage,
                                    const std::string& process) {
  return RowOf(row, stage) + "の「" + process + "」に、NC出力フォームでチェックが付いていません。\r\n「" +
         process + "」のチェックを付けて、工程を作り直して下さい。\r\n" + std::string(kAbortNc);
}

namespace {

/// The boxes of the configuration page that number the controller's own programs, in the page's
/// order: the sub-programs TextBox_PP1..PP6, then the process programs TextBox_P2..P7.
constexpr std::string_view kControllerProgramBoxes[] = {
    "TextBox_PP1", "TextBox_PP2", "TextBox_PP3", "TextBox_PP4", "TextBox_PP5", "TextBox_PP6",
    "TextBox_P2",  "TextBox_P3",  "TextBox_P4",  "TextBox_P5",  "TextBox_P6",  "TextBox_P7"};
/// How many of those boxes, from the first, hold a number that a line written can call:
/// PP1..PP6, P2 and P3 (the main program's PP1, PP2, PP3, PP5 and PP6, and the boxes of
/// CoordKindCalledBoxes); TextBox_P4..P7 no line calls. Which of them a job does call is
/// CalledBoxes().
constexpr std::size_t kBoxesALineCanCall = 8;
std::span<const std::string_view> BoxesALineCanCall() {
  return std::span(kControllerProgramBoxes).first(kBoxesALineCanCall);
}

/// The grid rows (1..9) whose stage list is visible, in order.
std::vector<int> VisibleRows() {
  std::vector<int> rows;
  for (int r = 1; r <= 9; ++r)
    if (Control("ComboBox" + std::to_string(r))->Visible()) rows.push_back(r);
  return rows;
}

/// The grid: every visible row's stage one of the eleven names, its rotation and feed given;
/// the texts that enter NC lines, checked before anything reads them as numbers.
bool CheckGrid(const Array& names, const std::vector<int>& rows) {
  for (int r : rows)
    if (!IsStageName(ControlText("ComboBox" + std::to_string(r))))
      return Refuse(std::string(kBadStageMessage));
  // The rotation and the feed are the values of the word "S" of the process call and of the
  // feed line: empty, the word would stand without its value. The tool and the offset are
  // whole arguments of that call (letter and number), and one left empty is an argument not
  // given, which the call leaves out (the offsets of a configuration may all be empty).
  // Captions as the kept grid's headings on "DB連携保存".
  struct ValueColumn {
    int offset;
    const char* caption;
  };
  for (int r : rows)
    for (const ValueColumn& c : {ValueColumn{20, "回転数"}, ValueColumn{30, "送り"}}) {
      const std::string box = "TextBox" + std::to_string(r + c.offset);
      if (BoxIsEmpty(box))
        return Refuse(EmptyGridValueMessage(r, ControlText("ComboBox" + std::to_string(r)),
                                            c.caption, box),
                      16);
    }
  // The boxes whose texts a line can take: the main program's number and comment, the
  // numbers of the controller's programs a line can call and of the coordinate programs.
  std::vector<std::string> texts = {ControlText("TextBox_MP"), ControlText("TextBox_PC")};
  for (std::string_view box : BoxesALineCanCall()) texts.push_back(ControlText(box));
  for (int k = 1; k <= kCoordKinds; ++k) texts.push_back(ControlText(CoordKindNumberBox(k)));
  for (int r : rows) {
    for (int offset : {40, 20, 30})
      texts.push_back(ControlText("TextBox" + std::to_string(r + offset)));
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
  return true;
}

/// The flank stages with their process: the check box that makes it take part (and its
/// caption), the column of its plan on the zero-E sheet, the stage (1 or 2) and, for a first
/// stage, the second stage of the same flank.
struct FlankStage {
  std::string_view name;
  const char* box;
  std::string_view process;
  char column;
  int stage;
  std::string_view second;
};
constexpr FlankStage kFlankStages[] = {
    {kStageRough2First, "CheckBox1", "歯面粗2", 'E', 1, kStageRough2Second},
    {kStageRough2Second, "CheckBox1", "歯面粗2", 'E', 2, {}},
    {kStageRough1First, "CheckBox2", "歯面粗1", 'D', 1, kStageRough1Second},
    {kStageRough1Second, "CheckBox2", "歯面粗1", 'D', 2, {}},
    {kStageFinishLeftFirst, "CheckBox3", "歯面仕上げ", 'C', 1, kStageFinishLeftSecond},
    {kStageFinishLeftSecond, "CheckBox3", "歯面仕上げ", 'C', 2, {}},
    {kStageFinishRightFirst, "CheckBox3", "歯面仕上げ", 'C', 1, kStageFinishRightSecond},
    {kStageFinishRightSecond, "CheckBox3", "歯面仕上げ", 'C', 2, {}},
};
const FlankStage* FindFlankStage(const std::string& name) {
  for (const FlankStage& f : kFlankStages)
    if (f.name == name) return &f;
  return nullptr;
}

/// Every flank row of the grid follows its process as it stands: the process takes part, a
/// second-stage row belongs to a process planned in two stages, and a first-stage row of such
/// a process has its second stage in the grid; then the row is planned with a whole pass count.
/// Runs after the main program's and the coordinate programs' inputs are gathered.
bool CheckRowsFollowTheProcesses(const std::vector<int>& rows) {
  const host::WorksheetRef generation = frame::Document(frame::doc::wsZeroEGeneration);
  const Value flags = generation->Range("C22:E22")->GetValue();
  std::vector<std::string> stages;
  for (int r : rows) stages.push_back(ControlText("ComboBox" + std::to_string(r)));
  const MainNcProgramModule& main = main_nc_program;
  for (int k = 1; k <= main.processCount; ++k) {
    const auto& p = main.process[k];
    const FlankStage* f = FindFlankStage(p.stageName);
    if (f == nullptr) continue;  // a tooth-alignment row: no plan
    if (!IsOn(Control(f->box)->Value())) {
      const int kind = StageKind(p.stageName);
      if (coord_nc_program.passCount[kind] == 0 || !coord_nc_program.passTableComplete[kind])
        return Refuse(std::string(kNotComputedMessage));
      return Refuse(UncheckedProcessMessage(k, p.stageName, std::string(f->process)), 16);
    }
    const std::string cell = std::string(1, f->column) + "22";
    const std::string flag = ToTextOrEmpty(flags.AsArray()(1, f->column - 'C' + 1));
    if (f->stage == 2 && flag == kOneStage)
      return Refuse(StaleStageRowMessage(k, p.stageName, generation->Name(), cell,
                                         std::string(f->process)),
                    16);
    if (f->stage == 1 && flag == kTwoStages &&
        std::find(stages.begin(), stages.end(), f->second) == stages.end())
      return Refuse(MissingSecondStageMessage(k, p.stageName, generation->Name(), cell,
                                              std::string(f->second), std::string(f->process)),
                    16);
    const bool planned = IsNumericText(ToTextOrEmpty(p.cutPerPass)) &&
                         IsNumericText(ToTextOrEmpty(p.startAllowance)) &&
                         IsNumericText(ToTextOrEmpty(p.finalAllowance)) &&
                         IsWholeNumberText(p.stagePasses);
    if (!planned) return Refuse(std::string(kNotComputedMessage));
  }
  return true;
}

/// The plan and the inputs of both programs: a start value in C13 with a flank stage; the
/// cells the pass plan reads (CheckPlanCells), the plan then shown on the form as the programs
/// take it; the main program's inputs (CollectMainProgramInputs); the chosen kinds' pass
/// tables and profile lists (CollectCoordInputs); every flank row following its process.
bool CheckPlan(const std::vector<int>& rows) {
  // The plan of the flank stages starts from C13; an empty one would plan from 0.
  {
    bool flank = false;
    for (int r : rows)
      flank = flank || ProcessCategory(ControlText("ComboBox" + std::to_string(r))) != "歯合わせ";
    const host::WorksheetRef generation = frame::Document(frame::doc::wsZeroEGeneration);
    if (flank)
      (void)NumberBlankRefused(generation->Range("C13")->GetValue(), generation->Name(), "C13");
  }
  CheckPlanCells();
  // The form shows the plan the programs are made from, and its refill handlers rebuild the
  // grid from these stages.
  ShowPassPlan();
  CollectMainProgramInputs();
  coord_nc_program.abortFlag = 0;
  CollectCoordInputs();
  if (coord_nc_program.abortFlag == -1) return false;
  return CheckRowsFollowTheProcesses(rows);
}

// The checks of the program numbers compare each number as a controller reads it
// (ProgramNumberValue): leading zeros and blanks do not count, so "O06011", "O 6011" and
// "P6011" all name program O6011. The texts stay as typed in every line and file name.

/// A number of a program this job writes: its header line starts with it, and the export names
/// its file by the digits right after its "O" (ProgramNameOfHeader). So "O" and digits, with
/// blanks after them at most; "O 6000" would name a file ".txt", "O60 00" one "O60.txt".
bool IsWrittenProgramNumber(std::string_view number) {
  const std::size_t end = number.find_last_not_of(" \t");
  if (end == std::string_view::npos || end == 0 || number[0] != 'O') return false;
  return number.substr(1, end).find_first_not_of("0123456789") == std::string_view::npos;
}

/// A number that a line written calls, "M98" or "G65" and the number with every "O" made "P":
/// the call reads as "P" and digits, blanks anywhere skipped ("O6011", "P 6011").
bool IsCalledProgramNumber(const std::string& number) {
  return !ProgramNumberValue(OtoP(number), 'P').empty();
}

/// The boxes of the controller's programs that a line written calls, in the page's order: the
/// main program calls TextBox_PP1, PP2 and PP6 once and PP3 and PP5 in each process block; each
/// program written calls the boxes of its kind (CoordKindCalledBoxes).
std::vector<std::string_view> CalledBoxes() {
  std::vector<std::string_view> called = {"TextBox_PP1", "TextBox_PP2", "TextBox_PP6"};
  if (main_nc_program.processCount > 0) called.insert(called.end(), {"TextBox_PP3", "TextBox_PP5"});
  for (int k = 1; k <= kCoordKinds; ++k)
    if (coord_nc_program.kindSelected[k])
      for (std::string_view box : CoordKindCalledBoxes(k)) called.push_back(box);
  std::vector<std::string_view> in_order;
  for (std::string_view box : BoxesALineCanCall())
    if (std::find(called.begin(), called.end(), box) != called.end()) in_order.push_back(box);
  return in_order;
}

/// A program this job writes: the coordinate program of a chosen kind, its header line, and
/// whether the export writes it to a file (a tooth-alignment program's body is copied into the
/// main program instead).
struct WrittenProgram {
  int kind;
  std::string header;
  bool file;
};
std::vector<WrittenProgram> WrittenPrograms(const std::string& controller) {
  std::vector<WrittenProgram> written;
  for (int k = 1; k <= kCoordKinds; ++k) {
    if (!coord_nc_program.kindSelected[k]) continue;
    std::string header = CoordProgramHeader(k, controller);
    const bool file = !IsAlignmentProgramHeader(header);
    written.push_back({k, std::move(header), file});
  }
  return written;
}

/// The grid row (1..9) of the stage that selects kind k, which a message about the kind's
/// program names; 0 when none.
int RowOfKind(const std::vector<int>& rows, int kind) {
  for (int r : rows)
    if (ControlText("ComboBox" + std::to_string(r)) == CoordKindStage(kind)) return r;
  return 0;
}
std::string StageOfKind(int kind) { return std::string(CoordKindStage(kind)); }

/// No program number empty (or blanks only) that a line written takes: the main program's,
/// each chosen kind's, each row's, and those of the controller's programs a line calls (an
/// empty one would write the call without its program, "M98" alone, "G65" without "P").
bool NoProgramNumberMissing(const std::vector<int>& rows) {
  const std::string missing(kMissingProgramNumberMessage);
  if (BoxIsEmpty("TextBox_MP")) return Refuse(missing, 16);
  for (int k = 1; k <= kCoordKinds; ++k)
    if (coord_nc_program.kindSelected[k] && IsBlankText(coord_nc_program.programNumber[k]))
      return Refuse(missing, 16);
  for (int r : rows)
    if (BoxIsEmpty("TextBox" + std::to_string(r + 40))) return Refuse(missing, 16);
  for (std::string_view box : CalledBoxes())
    if (BoxIsEmpty(box)) return Refuse(EmptyCalledProgramMessage(std::string(box)), 16);
  return true;
}

/// Every number that a line written takes reads as a program number: the main program's and
/// each chosen kind's as the number of a program written (IsWrittenProgramNumber), each row's
/// and each called box's as a call (IsCalledProgramNumber). A box no line calls is not read.
bool EveryProgramNumberReads() {
  const std::string main_number = ControlText("TextBox_MP");
  if (!IsWrittenProgramNumber(main_number))
    return Refuse(UnreadableProgramNumberMessage("TextBox_MP", main_number), 16);
  for (int k = 1; k <= kCoordKinds; ++k)
    if (coord_nc_program.kindSelected[k] &&
        !IsWrittenProgramNumber(coord_nc_program.programNumber[k]))
      return Refuse(UnreadableProgramNumberMessage(std::string(CoordKindNumberBox(k)),
                                                   coord_nc_program.programNumber[k]),
                    16);
  const MainNcProgramModule& main = main_nc_program;
  for (int k = 1; k <= main.processCount; ++k) {
    const std::string number = ControlText("TextBox" + std::to_string(k + 40));
    if (!IsCalledProgramNumber(number))
      return Refuse(UnreadableRowNumberMessage(k, main.process[k].stageName, number), 16);
  }
  for (std::string_view box : CalledBoxes())
    if (!IsCalledProgramNumber(ControlText(box)))
      return Refuse(UnreadableProgramNumberMessage(std::string(box), ControlText(box)), 16);
  return true;
}

/// Each row calls the program written for its own stage's kind (a flank row one that the
/// export writes to a file, a tooth-alignment row one whose body the main program copies),
/// looked for as ProgramNumbersMatch does.
bool EveryRowCallsItsOwnProgram(const std::vector<WrittenProgram>& written,
                                const std::string& controller) {
  const MainNcProgramModule& main = main_nc_program;
  for (int k = 1; k <= main.processCount; ++k) {
    const auto& p = main.process[k];
    const int kind = StageKind(p.stageName);
    const bool alignment = p.category == "歯合わせ";
    const std::string number = ControlText("TextBox" + std::to_string(k + 40));
    const WrittenProgram* own = nullptr;
    for (const WrittenProgram& w : written)
      if (w.kind == kind && (alignment || w.file)) own = &w;
    if (own == nullptr) return Refuse(UnwrittenProgramMessage(k, p.stageName, number), 16);
    if (!ProgramNumbersMatch(p.coordProgram, own->header, controller))
      return Refuse(ForeignProgramMessage(k, p.stageName, number,
                                          coord_nc_program.programNumber[kind]),
                    16);
  }
  return true;
}

/// No two programs written under one number, the main program's included: one file would
/// replace the other on the machine, and a call or a copied body would reach the first only
/// (the main program itself).
bool NoWrittenNumberShared(const std::vector<WrittenProgram>& written,
                           const std::vector<int>& rows) {
  const auto& numbers = coord_nc_program.programNumber;
  const std::string main_number = ProgramNumberValue(ControlText("TextBox_MP"), 'O');
  for (std::size_t a = 0; a < written.size(); ++a) {
    const int kind = written[a].kind;
    const std::string number = ProgramNumberValue(numbers[kind], 'O');
    if (number.empty()) continue;
    const int row = RowOfKind(rows, kind);
    if (number == main_number)
      return Refuse(MainProgramNumberSharedMessage(row, StageOfKind(kind), numbers[kind]), 16);
    for (std::size_t b = a + 1; b < written.size(); ++b) {
      const int other = written[b].kind;
      if (number == ProgramNumberValue(numbers[other], 'O'))
        return Refuse(SharedProgramNumberMessage(row, StageOfKind(kind), RowOfKind(rows, other),
                                                 StageOfKind(other), numbers[other]),
                      16);
    }
  }
  return true;
}

/// No program of the controller that the job calls (TextBox_PP1..PP6, TextBox_P2..P7) under the
/// number of the main program or of a program written: a call under the main program's number
/// would run the main program inside itself, one under a written program's number that program
/// (whose passes call the sequence and pass programs) instead of the controller's. Two of them
/// may share a number: the controller's program serves both calls.
bool NoCalledNumberWritten(const std::vector<WrittenProgram>& written,
                           const std::vector<int>& rows, const std::string& controller) {
  const std::string main_header = ControlText("TextBox_MP");
  for (std::string_view box_name : kControllerProgramBoxes) {
    const std::string box(box_name);
    const std::string number = ControlText(box);
    const std::string call = OtoP(number);
    if (ProgramNumbersMatch(call, main_header, controller))
      return Refuse(CalledProgramSharedMessage(box, number, "メインプログラム"), 16);
    for (const WrittenProgram& w : written)
      if (ProgramNumbersMatch(call, w.header, controller))
        return Refuse(CalledProgramSharedMessage(
                          box, number,
                          RowOf(RowOfKind(rows, w.kind), StageOfKind(w.kind)) + "の座標プログラム"),
                      16);
  }
  return true;
}

/// Program numbers of everything that will be written or called: none missing, every one a
/// line takes readable as a controller reads it, each row calling the program written for its
/// own stage's kind, no two programs written under one number, no program of the controller
/// that the job calls under the number of one written.
bool CheckProgramNumbers(const std::string& controller, const std::vector<int>& rows) {
  if (!NoProgramNumberMissing(rows) || !EveryProgramNumberReads()) return false;
  const std::vector<WrittenProgram> written = WrittenPrograms(controller);
  return EveryRowCallsItsOwnProgram(written, controller) &&
         NoWrittenNumberShared(written, rows) && NoCalledNumberWritten(written, rows, controller);
}

}  // namespace

bool CheckNcInputs(const Array& names) {
  if (!names.IsAllocated() || names.LBound() != 0 || names.UBound() < kMacroNamesNeeded - 1)
    return false;  // ReadMacroVariableNames has shown its message
  const std::string controller = ControlText("ComboBox16");
  if (!IsSupportedController(controller)) return Refuse(RefusedControllerMessage(controller));
  const std::vector<int> rows = VisibleRows();
  return CheckGrid(names, rows) && CheckPlan(rows) && CheckProgramNumbers(controller, rows);
}

namespace {

/// The coordinate program sheet as the create action found it: the values of each of the
/// columns B to X from row 1 down to its last used row within B1:X100000 (the range
/// ClearCoordNcProgramSheet clears), and its protection. Restore puts them back.
class KeptCoordSheet {
 public:
  KeptCoordSheet()
      : ws_(frame::Document(frame::doc::wsCoordNcProgram)),
        protected_(ws_->ProtectContents()),
        options_(ws_->Protection()) {
    for (int32_t c = kFirstColumn; c <= kLastColumn; ++c) {
      const int32_t last = ws_->Cells(ws_->RowsCount(), c)->End(host::xlUp)->Row();
      columns_.push_back(Column(c, std::min(last, kLastRow))->GetValue());
    }
  }
  void Restore() const {
    ws_->Unprotect();
    ClearCoordNcProgramSheet(*ws_);
    for (int32_t c = kFirstColumn; c <= kLastColumn; ++c) {
      const Value& v = columns_[static_cast<std::size_t>(c - kFirstColumn)];
      Column(c, v.IsArray() ? v.AsArray().Extent(1) : 1)->SetValue(v);
    }
    if (protected_) ws_->Protect(options_);
  }

 private:
  static constexpr int32_t kFirstColumn = 2, kLastColumn = 24, kLastRow = 100000;
  host::RangeRef Column(int32_t column, int32_t last) const {
    return ws_->Range(ws_->Cells(1, column), ws_->Cells(last, column));
  }
  host::WorksheetRef ws_;
  bool protected_;
  host::ProtectionOptions options_;
  std::vector<Value> columns_;
};

}  // namespace

void CreateNcPrograms(NcOutputForm& self) {
  try {
    const host::FormRef form = FormOf(self);
    form->Controls("CheckBox_memorize")->SetValue(Value(true));
    SaveFormToSheet(self);
    Array names;
    ReadMacroVariableNames(names);
    if (!CheckNcInputs(names)) return;
    // An error after the checks (the main program's rows beyond the host's 16-bit row
    // counter, 6) finds the coordinate programs written: they are taken back, so that a run
    // that stops leaves both program sheets as they were (the main program is built in
    // memory and written whole).
    const KeptCoordSheet kept;
    try {
      int16_t aborted = 0;
      CreateCoordNcPrograms(names, aborted);
      if (aborted == -1) return;
      CreateMainNcProgram(names);
    } catch (const RuntimeError&) {
      kept.Restore();
      throw;
    }
    if (!IsOn(form->Controls("CheckBox_integrat")->Value()))
      frame::Document(frame::doc::wsCoordNcProgram)->SetVisible(host::xlSheetVisible);
  } catch (const RuntimeError& e) {
    if (!e.announced()) frame::MsgBox(e.description() + "\r\n" + std::string(kAbortNc), 16);
  }
}

}  // namespace krv::nc
