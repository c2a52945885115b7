/*
 * Builds the main NC program from the adjust sheet, the process plan and the NC output form, one
 * line per row of column B of the main program sheet. CollectMainProgramInputs fills the module
 * state that WriteMainNcProgram then reads, so it must run first; CreateMainNcProgram calls them
 * in that order. Lines are gathered in the module's line buffer through Put and written to the
 * sheet in one block at the end. For a tooth-alignment process, CopyAlignmentBody takes the body
 * from the matching column of the coordinate program sheet, either into that buffer while building
 * or straight onto the main sheet.
 */
#include "nc/MainNcProgram.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frame/Documents.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "gear/GearFormulaFunctions.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"
#include "modification/AdjustNcOutputSheet.h"
#include "nc/CoordNcProgram.h"
#include "nc/NcOutputForm.h"
#include "nc/NcOutputSettings.h"
#include "nc/ProcessConditions.h"
#include "nc/TypedCells.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Format.h"

namespace krv::nc {

MainNcProgramModule main_nc_program;

namespace {

MainNcProgramModule& M() { return main_nc_program; }

constexpr std::string_view kMainSheetTab = "ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ";
constexpr std::string_view kCoordSheetTab = "座標情報NCﾌﾟﾛｸﾞﾗﾑ";
constexpr std::string_view kAlignmentCategory = "歯合わせ";
/// The bias leads at the tip and the root of both flanks, and the lead sheet's macro that
/// computes them.
constexpr std::string_view kBiasLeadCells = "E16:F17";
constexpr std::string_view kBiasLeadCommand = "ReflectMeasurement";

host::WorksheetRef SheetByTab(std::string_view tab) {
  return frame::ThisWorkbook()->Worksheets(tab);
}
host::ControlRef Control(std::string_view name) {
  return NcOutputFormInstance()->Controls(name);
}
std::string ControlText(std::string_view name) { return ToText(Control(name)->Value()); }
// Entry k of the macro-variable name list as text.
std::string V(const Array& names, int32_t k) { return ToText(names(k)); }
std::string F4(double x) { return Format(x, "0.0000"); }

// label_row is the row in column K of wsDbLink whose text names the block; stage 0 marks a
// tooth-alignment stage, which has no pass stages of its own.
struct Stage {
  std::string_view name;
  int label_row;  // K4..K10
  const char* suffix;
  Process process;
  int stage;  // 1, 2; 0 for tooth alignment
  int kind;   // coordinate program kind
};
// Both stages of a process share its label row and kind, told apart only by the suffix, e.g. K4
// text plus "_2" for the second rough 2 stage.
constexpr Stage kStages[] = {
    {kStageRough2First, 4, "_1", Process::R2, 1, 1},
    {kStageRough2Second, 4, "_2", Process::R2, 2, 1},
    {kStageRough1First, 5, "_1", Process::R1, 1, 2},
    {kStageRough1Second, 5, "_2", Process::R1, 2, 2},
    {kStageFinishLeftFirst, 6, "_1", Process::S, 1, 3},
    {kStageFinishLeftSecond, 6, "_2", Process::S, 2, 3},
    {kStageFinishRightFirst, 7, "_1", Process::S, 1, 4},
    {kStageFinishRightSecond, 7, "_2", Process::S, 2, 4},
    {kStageAlignRough2, 8, "_1", Process::R2, 0, 5},
    {kStageAlignRough1, 9, "_1", Process::R1, 0, 6},
    {kStageAlignFinish, 10, "_1", Process::S, 0, 7},
};
// Linear search, first match wins; an unknown name gives nullptr, which every caller checks.
const Stage* FindStage(std::string_view name) {
  for (const Stage& s : kStages)
    if (s.name == name) return &s;
  return nullptr;
}

// An empty line is written as an empty cell rather than an empty string.
Value TextOrEmpty(const std::string& s) { return s.empty() ? Value() : Value(s); }

/// Puts a value at row r (1-based) of the program being built. The rows are the host's 16-bit
/// Integer, r + 1 and the like included: a row beyond 32767 raises 6 (overflow); a row before
/// the first is no cell of the sheet (1004).
void PutValue(std::int64_t r, Value v) {
  const int16_t row = Int16(r);
  if (row < 1) throw RuntimeError(err::kHost);
  // The buffer grows to the highest row put; rows never put stay empty Values, so they come out as
  // blank lines on the sheet.
  if (static_cast<int32_t>(M().lines.size()) < row) M().lines.resize(row);
  M().lines[row - 1] = std::move(v);
}
void Put(std::int64_t r, const std::string& line) { PutValue(r, TextOrEmpty(line)); }

}  // namespace

// Every 'O' in the text is replaced, not only the leading one: "O6021" becomes "P6021".
std::string OtoP(std::string s) {
  std::replace(s.begin(), s.end(), 'O', 'P');
  return s;
}

std::string ProcessBlockLabel(const std::string& name) {
  const Stage* s = FindStage(name);
  // An unknown stage is announced and gives an empty label, and the run goes on.
  if (s == nullptr) {
    frame::MsgBox(std::string(kBadStageMessage), 0);
    return {};
  }
  const host::WorksheetRef ws = frame::Document(frame::doc::wsDbLink);
  return ToTextOrEmpty(ws->Cells(s->label_row, 11)->GetValue()) + s->suffix;
}

int StageKind(const std::string& name) {
  const Stage* s = FindStage(name);
  return s == nullptr ? 0 : s->kind;
}

std::string ProcessCategory(const std::string& name) {
  const Stage* s = FindStage(name);
  if (s == nullptr) return {};
  // All three tooth-alignment stages share one category, which WriteMainNcProgram tests to copy a
  // coordinate body instead of writing passes.
  if (s->stage == 0) return std::string(kAlignmentCategory);
  if (s->kind == 3) return "歯面仕上げ_左歯面";
  if (s->kind == 4) return "歯面仕上げ_右歯面";
  return {};
}

Value CutDirectionCode(const std::string& text) {
  // The codes are text; any other direction gives an empty value, so the direction line ends after
  // "=".
  if (text == "往復") return Value(std::string("0"));
  if (text == "ダウンカット") return Value(std::string("1"));
  if (text == "アップカット") return Value(std::string("2"));
  return Value();
}

Value ProcessPlanValues(const std::string& name) {
  Array out = Array::Vector(0, 4);
  const Stage* s = FindStage(name);
  if (s == nullptr) {
    frame::MsgBox(std::string(kBadStageMessage), 0);
    return Value(std::move(out));
  }
  // A tooth-alignment stage gets only element 0, "1"; elements 1..4 stay empty.
  if (s->stage == 0) {
    out(0) = Value(std::string("1"));
    return Value(std::move(out));
  }
  // Without a plan instance, a default-constructed ProcessConditions is read instead.
  ProcessConditions empty;
  const ProcessConditions& plan = M().planConditions == nullptr
                                      ? empty
                                      : frame::Fields<ProcessConditions>(M().planConditions);
  // The direction is always read from stage 1 of the process; the other four values come from the
  // stage itself.
  out(0) = CutDirectionCode(plan.Output(s->process, Quantity::dir, 1));
  out(1) = Value(plan.Output(s->process, Quantity::a, s->stage));
  out(2) = Value(plan.Output(s->process, Quantity::sd, s->stage));
  out(3) = Value(plan.Output(s->process, Quantity::fd, s->stage));
  out(4) = Value(plan.Output(s->process, Quantity::pass, s->stage));
  return Value(std::move(out));
}

void CreateMainNcProgram(Array& names) {
  M().aborted = false;
  CollectMainProgramInputs();
  // The controller is read after the inputs, so a failing input throws before any controller check
  // or message.
  M().controllerName = ToTextOrEmpty(Control("ComboBox16")->Value());
  if (IsSupportedController(M().controllerName)) {
    WriteMainNcProgram(names);
  } else {
    frame::MsgBox(RefusedControllerMessage(M().controllerName), 0);
    M().aborted = true;
  }
  // The main sheet is shown and selected whether or not the controller was refused.
  const host::WorksheetRef ws = SheetByTab(kMainSheetTab);
  ws->SetVisible(host::xlSheetVisible);
  ws->Select();
}

void CollectMainProgramInputs() {
  {
    const host::WorksheetRef ws = frame::Document(frame::doc::wsAdjustNcOutput);
    const std::string sheet = ws->Name();
    // The lead in O15 has the sign of this hand; the lead sheet reads it the same way.
    const std::string hand = ToTextOrEmpty(ws->Range("C4")->GetValue());
    // An unusable hand is shown and then thrown as a type mismatch before any other cell is read.
    if (!modification::IsHelixHand(hand)) {
      modification::ShowUnusableHand(sheet, hand);
      throw RuntimeError::Announced(err::kTypeMismatch,
                                    modification::UnusableHandMessage(sheet, hand));
    }
    const Value o = ws->Range("O5:O15")->GetValue();
    const Value c = ws->Range("C7:C8")->GetValue();
    const Value g = ws->Range("G15:G26")->GetValue();
    const Array &oa = o.AsArray(), &ca = c.AsArray(), &ga = g.AsArray();
    // Cell (i, 1) of a block read from row `top` of `column`, as a number; an empty one is
    // named, not read as 0. No cell read here has a default: the Z positions and the
    // adjustments are the engineer's entries (0 among their values, typed as 0), and the gear
    // data follow the hob sheet by formula (an empty one is a formula gone).
    auto number = [&](const Array& a, const char* column, int32_t top, int32_t i) {
      // The address is the column letter and top + i - 1, e.g. "O" from row 5 with i = 11 names
      // O15.
      return NumberBlankRefused(a(i, 1), sheet, column + std::to_string(top + i - 1));
    };
    M().toothCount = number(oa, "O", 5, 1);
    M().normalModule = number(oa, "O", 5, 2);
    M().pressureAngle = number(oa, "O", 5, 3);
    M().helixAngle = number(oa, "O", 5, 4);
    M().outsideDiameter = number(oa, "O", 5, 6);
    M().leadValue = number(oa, "O", 5, 11);
    M().zPositionPlus = number(ca, "C", 7, 1);
    M().zPositionMinus = number(ca, "C", 7, 2);
    // Rows G15..G22 are the eight lead adjustments, G25 and G26 the two profile adjustments; G23
    // and G24 are not read.
    for (int i = 0; i < 8; ++i) M().leadAdjust[i] = number(ga, "G", 15, 1 + i);
    M().profileAdjust[0] = number(ga, "G", 15, 11);
    M().profileAdjust[1] = number(ga, "G", 15, 12);
  }
  // A new plan is made on every call, with each process used only when its check box is on.
  M().planConditions = frame::NewInstance(frame::kProcessConditions);
  ProcessConditions& plan = frame::Fields<ProcessConditions>(M().planConditions);
  auto use = [](const char* box) { return IsOn(Control(box)->Value()) ? kUse : int16_t{0}; };
  plan.UseS = use("CheckBox3");
  plan.UseR1 = use("CheckBox2");
  plan.UseR2 = use("CheckBox1");
  ReadPlanInputs(plan);
  plan.Calculate();
  M().mainProgramNumber = ControlText("TextBox_MP");
  M().programComment = ControlText("TextBox_PC");
  M().subProgramP1 = OtoP(ControlText("TextBox_PP1"));
  M().subProgramP2 = OtoP(ControlText("TextBox_PP2"));
  M().subProgramP3 = OtoP(ControlText("TextBox_PP3"));
  M().subProgramP5 = OtoP(ControlText("TextBox_PP5"));
  M().subProgramP6 = OtoP(ControlText("TextBox_PP6"));
  M().processCount = 0;
  // Counts the visible process boxes, then reads boxes 1 to that count by number, not by which
  // ones are visible.
  for (int k = 1; k <= 9; ++k)
    if (Control("ComboBox" + std::to_string(k))->Visible()) Step(M().processCount);
  for (int k = 1; k <= M().processCount; ++k) {
    MainNcProgramModule::ProcessRow& p = M().process[k];
    p.stageName = ToTextOrEmpty(Control("ComboBox" + std::to_string(k))->Value());
    // Each row's boxes are offset by ten per column: k tool, k + 10 offset, k + 20 rotation, k +
    // 30 feed, k + 40 coordinate program.
    p.coordProgram = OtoP(ControlText("TextBox" + std::to_string(k + 40)));
    p.toolText = ControlText("TextBox" + std::to_string(k));
    p.offsetText = ControlText("TextBox" + std::to_string(k + 10));
    p.rotationText = ControlText("TextBox" + std::to_string(k + 20));
    p.feedText = ControlText("TextBox" + std::to_string(k + 30));
    p.blockLabel = ProcessBlockLabel(p.stageName);
    p.category = ProcessCategory(p.stageName);
    const Value plan_values = ProcessPlanValues(p.stageName);
    const Array& v = plan_values.AsArray();
    p.directionCode = v(0);
    p.cutPerPass = v(1);
    p.startAllowance = v(2);
    p.finalAllowance = v(3);
    p.stagePasses = v(4);
  }
  {
    const host::WorksheetRef ws = frame::Document(frame::doc::wsLeadModification);
    const std::string sheet = ws->Name();
    const Value e = ws->Range("E16:F18")->GetValue();
    const Array& a = e.AsArray();
    // The bias leads are the lead sheet's results, which a job load clears: with the bias box
    // ticked an empty one is named, with the macro that computes them, rather than written as 0;
    // so is the width reference position E18, typed with the job.
    const bool bias = IsOn(Control("CheckBox_isBias")->Value());
    // Only with the bias box ticked must all four bias leads be present; unticked, blanks are read
    // as 0.
    if (bias && (IsBlank(a(1, 1)) || IsBlank(a(2, 1)) || IsBlank(a(1, 2)) || IsBlank(a(2, 2))))
      throw RuntimeError(err::kTypeMismatch,
                         EmptyResultMessage(sheet, kBiasLeadCells, kBiasLeadCommand));
    // Order is E16 tip left, E17 root left, F16 tip right, F17 root right, then the width
    // reference E18, which WriteMainNcProgram writes as b[0], b[1], b[2], b[3] and b[4].
    M().biasAdjust = {NumberBlankAsZero(a(1, 1), sheet, "E16"),
                      NumberBlankAsZero(a(2, 1), sheet, "E17"),
                      NumberBlankAsZero(a(1, 2), sheet, "F16"),
                      NumberBlankAsZero(a(2, 2), sheet, "F17"),
                      bias ? NumberBlankRefused(a(3, 1), sheet, "E18")
                           : NumberBlankAsZero(a(3, 1), sheet, "E18")};
  }
}

void WriteMainNcProgram(Array& names) {
  // Entries 0..53 of the name list are read, so it must be allocated with a lower bound of at most
  // 0 and an upper bound of at least 53.
  if (!names.IsAllocated() || names.LBound() > 0 || names.UBound() < 53)
    throw RuntimeError(9, "Subscript out of range");
  auto v = [&](int32_t i) { return V(names, i); };
  // Clears the buffer and marks building, so CopyAlignmentBody appends to the buffer; the
  // destructor clears the mark on every exit, an exception or the abort return included.
  struct Building {
    Building() {
      M().lines.clear();
      M().building = true;
    }
    ~Building() {
      M().building = false;
    }
  } building;
  const auto& g = M().leadAdjust;
  // Rows 1 and 2 stay blank; the header with its comment is row 3.
  Put(3, M().mainProgramNumber + "(" + M().programComment + ")");
  Put(4, v(30) + "=1(START NUNBER TOOTH)");
  Put(5, v(31) + "=-" + DoubleToText(M().toothCount) +
             "(PROCESSING NUMBER OF TEETH   - =PITCH STABILIZATION ON )");
  Put(6, v(35) + "=1(ON=1 OFF=0 LEFT TOOTH FLANK GRINDING)");
  Put(7, v(36) + "=1(ON=1 OFF=0 RIGHT TOOTH FLANK GRINDING)");
  Put(9, v(8) + "=0.000(TOOTH THICKNESS C ADJUSTMENT AMOUNT) ");
  Put(11, "(LEAD ADJUST)");
  Put(12, v(17) + "=" + F4(g[0]) + "(CROWNING RADIUS LEFT)");
  Put(13, v(18) + "=" + F4(g[1]) + "(CROWNING X  ADJUSTMENT LEFT)");
  Put(14, v(19) + "=" + F4(g[2]) + "(CROWNING RADIUS RIGHT)");
  Put(15, v(20) + "=" + F4(g[3]) + "(CROWNING X  ADJUSTMENT RIGHT)");
  Put(16, v(21) + "=" + F4(g[4]) + "(LEAD LEFT LH=+ RH=-)");
  Put(17, v(22) + "=" + F4(g[5]) + "(LEAD C ADJUSTMENT LEFT)");
  Put(18, v(23) + "=" + F4(g[6]) + "(LEAD RIGHT LH=+ RH=-) ");
  Put(19, v(24) + "=" + F4(g[7]) + "(LEAD C ADJUSTMENT RIGHT)");
  // Each section starts at r + 2 behind a blank line and then advances r by its length. Without
  // bias: profile adjust 21..23, basic setting 25..32, P2 call 34, M01 35, GOTO 37, and the first
  // block at 40.
  int16_t r = 19;
  if (IsOn(Control("CheckBox_isBias")->Value())) {
    const auto& b = M().biasAdjust;
    Put(r + 2, "(BIAS CONTROL)");
    Put(r + 3, v(47) + "=" + F4(b[0]) + "(BIAS ADJUST LEAD TIP LEFT)");
    Put(r + 4, v(48) + "=" + F4(b[1]) + "(BIAS ADJUST LEAD ROOT LEFT)");
    Put(r + 5, v(49) + "=" + DoubleToText(b[4]) + "(BIAS ADJUST WIDTH REFERENCE POSITION)");
    Put(r + 6, v(52) + "=" + F4(b[2]) + "(BIAS ADJUST LEAD TIP RIGHT)");
    Put(r + 7, v(53) + "=" + F4(b[3]) + "(BIAS ADJUST LEAD ROOT RIGHT)");
    Step(r, 7);
  }
  Put(r + 2, "(PROFILE ADJUST)");
  Put(r + 3, v(25) + "=" + F4(M().profileAdjust[0]) + "(PRESSURE ANGLE ADJUSTMENT LEFT)");
  Put(r + 4, v(26) + "=" + F4(M().profileAdjust[1]) + "(PRESSURE ANGLE ADJUSTMENT RIGHT)");
  Step(r, 4);
  Put(r + 2, "(BASIC SETTING)");
  Put(r + 3, "M98" + M().subProgramP1 + "(BEGINNING OF PROGRAM)");
  Put(r + 4, v(0) + "=" + DoubleToText(M().toothCount) + "(NUMBER OF TEETH)");
  Put(r + 5, v(1) + "=" + Format(M().outsideDiameter, "0.000") + "(OUTSIDE DIAMETER)");
  Put(r + 6, v(2) + "=" + F4(M().leadValue) + "(LEAD SPUR=0 LH=+ RH=-)");
  Put(r + 7, v(3) + "=" + Format(M().zPositionPlus, "0.0") + "(Z POSITION +)");
  Put(r + 8, v(4) + "=" + Format(M().zPositionMinus, "0.0") + "(Z POSITION -) ");
  Put(r + 9, v(32) + "=" + Format(M().helixAngle, "0.000") + "(HELICAL ANGLE) ");
  Step(r, 9);
  Put(r + 2, "M98" + M().subProgramP2 + "(PRECALCULATION) ");
  Put(r + 3, "M01");
  Put(r + 5, "GOTO1(SELECT PROCESS)");
  Step(r, 7);
  // Converts a thickness allowance into the C-axis rotation in degrees from the tooth count,
  // module, pressure angle and helix angle.
  auto rotation = [&](double a) {
    return gear::AllowanceToRotationDeg(M().toothCount, M().normalModule, M().pressureAngle,
                                        M().helixAngle, a);
  };
  for (int16_t k = 1; k <= M().processCount; ++k) {
    const MainNcProgramModule::ProcessRow& p = M().process[k];
    // Each block starts with N and its number, the G65 call on the next row, a blank row, then the
    // feed rate.
    Put(r + 1, "N" + std::to_string(k) + "(" + p.blockLabel + ")");
    Put(r + 2, "G65" + M().subProgramP3 + p.toolText + p.offsetText + "B" + Format(0.0, "0.000") +
                   "S" + p.rotationText + "(BEGINNING OF PROCESSING)");
    Put(r + 4, v(16) + "=" + p.feedText + "(FEED RATE)");
    Step(r, 4);
    const std::string direction = ToTextOrEmpty(p.directionCode);
    if (p.category == kAlignmentCategory) {
      Put(r + 1, v(45) + "=" + direction + "(0=ROUND TRIP 1=DOWN CUT 2=UP CUT)");
      Step(r, 1);
      // The copied lines follow the direction line directly; CopyAlignmentBody advances r past
      // them.
      CopyAlignmentBody(r, k, M().processCount);
      if (M().aborted) return;  // nothing is written
    } else {
      Put(r + 1, v(45) + "=" + direction + "(0=ROUND TRIP 1=DOWN CUT 2=UP CUT)");
      Step(r, 2);
      const double start = ToDouble(p.startAllowance), fin = ToDouble(p.finalAllowance);
      Put(r + 1, "(INITIAL ALLOWANCE =" + ToTextOrEmpty(p.startAllowance) + " / " + v(7) + "=" +
                     F4(rotation(start - fin)) + ")");
      Put(r + 2, "(REMAINING ALLOWANCE =" + ToTextOrEmpty(p.finalAllowance) + " / " + v(7) +
                     "=0.0000)");
      Step(r, 2);
      const double passes = ToDouble(p.stagePasses);
      // CLng rounds the pass count to the nearest integer, so the loop runs that many times while
      // each line uses the unrounded count.
      const int32_t n = CLng(passes);
      const double cut = ToDouble(p.cutPerPass);
      for (int32_t j = 1; j <= n; ++j) {
        // The allowance left after pass j: with 3 passes of 0.1 the lines give the rotations of
        // 0.2, 0.1 and 0.0, each followed by the call of the coordinate program.
        Put(r + 1, v(7) + "=" + F4(rotation(cut * (passes - j))) + "(C AXIS ADJUSTMENT ALLOWANCE)");
        Put(r + 2, "M98" + p.coordProgram);
        Step(r, 2);
      }
      Step(r, 1);
    }
    Put(r + 1, "M98" + M().subProgramP5 + "(END OF PROCESSING)");
    Put(r + 2, "M01");
    // Advancing by four leaves two blank rows before the next block's N line.
    Step(r, 4);
  }
  // The closing block is numbered one past the last process.
  Put(r + 1, "N" + std::to_string(M().processCount + 1));
  Put(r + 2, "M98" + M().subProgramP6 + "(END OF PROGRAM)");
  Put(r + 3, "M30");

  const host::WorksheetRef ws = SheetByTab(kMainSheetTab);
  ws->Unprotect();
  // The whole column is emptied before the block is written, so no line of a longer earlier
  // program remains below the new one.
  ClearMainNcProgramSheet(*ws);
  const int32_t rows = static_cast<int32_t>(M().lines.size());
  Array block = Array::Block(rows, 1);
  // Lines are moved into the block and the buffer is emptied, so none stays in the module after
  // the write.
  for (int32_t i = 0; i < rows; ++i) block(i + 1, 1) = std::move(M().lines[i]);
  M().lines.clear();
  ws->Range(ws->Cells(1, 2), ws->Cells(rows, 2))->SetValue(Value(std::move(block)));
}

void ClearMainNcProgramSheet(host::Worksheet& ws) { ws.Range("B1:B90000")->ClearContents(); }

// Spaces and tabs are skipped anywhere. The first other character must be the letter and all the
// rest digits; leading zeros are dropped. "P 0060" gives "60", "P000" gives "0", and "P" or "P6a"
// give "", which never matches.
std::string ProgramNumberValue(std::string_view text, char letter) {
  bool lettered = false, any_digit = false;
  std::string digits;
  for (const char c : text) {
    if (c == ' ' || c == '\t') continue;  // skipped in a block, as a controller skips them
    if (!lettered) {
      if (c != letter) return {};
      lettered = true;
      continue;
    }
    if (c < '0' || c > '9') return {};
    any_digit = true;
    if (!digits.empty() || c != '0') digits += c;
  }
  if (!any_digit) return {};
  return digits.empty() ? "0" : digits;
}

bool ProgramNumbersMatch(const std::string& coordProgram, const std::string& header,
                         const std::string& controller) {
  std::string target, candidate;
  if (IsSupportedController(controller)) {
    // The header's number stands before its comment: "O6021(ALIGN-R2)".
    target = ProgramNumberValue(coordProgram, 'P');
    // Only the header text before its first "(" is read; with no "(" the whole header is read.
    candidate = ProgramNumberValue(std::string_view(header).substr(0, header.find('(')), 'O');
  } else if (controller == "SIEMENS") {
    target = coordProgram;
    // Under SIEMENS the header minus its first character must equal the coordinate program text
    // exactly; any other controller never matches.
    if (!header.empty()) candidate = header.substr(1);
  }
  // An empty target never matches, even when the candidate is empty too.
  return !target.empty() && candidate == target;
}

void CopyAlignmentBody(int16_t& row, int16_t k, int16_t count) {
  if (k < 1 || k > 9) throw RuntimeError(9, "Subscript out of range");
  const host::WorksheetRef ws = SheetByTab(kCoordSheetTab);
  const MainNcProgramModule::ProcessRow& p = M().process[k];
  int32_t found = 0;
  if (count > 0) {
    // Row 2 from column 1 to 2 × count is read; the headers stand in the even columns 2, 4, …, and
    // the first match wins.
    const Value headers = ws->Range(ws->Cells(2, 1), ws->Cells(2, 2 * count))->GetValue();
    const Array& h = headers.AsArray();
    for (int32_t i = 1; i <= count && found == 0; ++i)
      if (ProgramNumbersMatch(p.coordProgram, ToTextOrEmpty(h(1, 2 * i)), M().controllerName))
        found = 2 * i;
  }
  // No matching header is announced and sets aborted; the caller stops before the main sheet is
  // written.
  if (found == 0) {
    frame::MsgBox(std::string(kNotComputedMessage), 0);
    M().aborted = true;
    return;
  }
  // The body is the matched column's own, whatever the kind of the process: rows 5 to its
  // last line but three (an empty line, the divider and the return word stay behind).
  const int32_t last = Int16(ws->Cells(ws->RowsCount(), found)->End(host::xlUp)->Row()) - 3;
  if (last < 5) return;
  Value body = ws->Range(ws->Cells(5, found), ws->Cells(last, found))->GetValue();
  // A range of one cell reads back as a single value, so it is wrapped in a 1 × 1 block for the
  // same indexing.
  if (!body.IsArray()) {  // one cell
    Array one = Array::Block(1, 1);
    one(1, 1) = std::move(body);
    body = Value(std::move(one));
  }
  const Array& b = body.AsArray();
  const int32_t rows = b.Extent(1);
  if (M().building) {
    for (int32_t j = 1; j <= rows; ++j) {
      // Each copied line goes to the next row, so row ends on the last line copied.
      PutValue(Step(row), b(j, 1));
    }
    return;
  }
  // Outside a build the body is written straight onto the main sheet at rows row + 1 to end, and
  // row is left at end.
  const int16_t end = Int16(row + rows);  // 6 before a line is written
  const host::WorksheetRef main = SheetByTab(kMainSheetTab);
  main->Unprotect();
  main->Range(main->Cells(row + 1, 2), main->Cells(end, 2))->SetValue(body);
  row = end;
}

}  // namespace krv::nc
