/*
 * Writes the coordinate NC programs: for each chosen stage, a program that loads each pass's A, B
 * and C into named variables and calls the pass subprograms, one program per column of the
 * coordinate sheet. CreateCoordNcPrograms takes the controller from the output form and sets the
 * call words. It then calls WriteCoordNcPrograms, which gathers every input through
 * CollectCoordInputs and writes each selected kind through WriteCoordKind. CollectCoordInputs
 * covers the pass tables from ReadCoordPasses, the stage choices, the program and subprogram
 * numbers, the process names and the finishing deviations from CheckProfileCount. All state lives
 * in coord_nc_program. A failed check shows one box and sets abortFlag to −1, and each later step
 * tests that flag and stops.
 */
#include "nc/CoordNcProgram.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/Documents.h"
#include "frame/Host.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"
#include "modification/LeadModificationSheet.h"
#include "nc/NcOutputForm.h"
#include "nc/TypedCells.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Format.h"

namespace krv::nc {

// Reached through M(). abortFlag and the controller words are reset at the start of each run, and
// CollectCoordInputs refills the pass tables.
CoordNcProgramModule coord_nc_program;

namespace {

CoordNcProgramModule& M() { return coord_nc_program; }

constexpr std::string_view kZeroECoordsTab = "ｾﾞﾛE加工座標";
constexpr std::string_view kCenteringCoordsTab = "加工による歯合わせ加工座標";
constexpr std::string_view kCoordSheetTab = "座標情報NCﾌﾟﾛｸﾞﾗﾑ";
constexpr std::string_view kDbLinkTab = "DB連携保存";
constexpr std::string_view kAdjustTab = "調整&NCプログラム出力";
constexpr std::string_view kDivider = "(***********************************)";
/// The profile sheet's macro that computes its point table.
constexpr std::string_view kProfileShapeCommand = "CalculateProfileShape";

// One row per kind holds the stage name a form choice must equal, the sheet and first column of
// its three-column pass table (A, B, C from row 8), and the text box with its program number.
struct KindRow {
  std::string_view stage;
  std::string_view sheet;
  int16_t column;
  const char* number_box;
};
// Entry 0 is empty so a kind indexes the table directly. WriteCoordKind writes kinds 1 and 2 as
// rough, 3 and 4 as left and right finish, and 5 onward as alignment.
constexpr KindRow kKinds[kCoordKinds + 1] = {
    {},
    {"歯面粗2_1", kZeroECoordsTab, 14, "TextBox_C_ROUGH2"},
    {"歯面粗1_1", kZeroECoordsTab, 8, "TextBox_C_ROUGH1"},
    {"歯面仕上げ_左歯面_1", kZeroECoordsTab, 2, "TextBox_C_FINISH_L"},
    {"歯面仕上げ_右歯面_1", kZeroECoordsTab, 2, "TextBox_C_FINISH_R"},
    {"歯合わせ_粗2_1", kCenteringCoordsTab, 14, "TextBox_C_CENT_ROUGH2"},
    {"歯合わせ_粗1_1", kCenteringCoordsTab, 8, "TextBox_C_CENT_ROUGH1"},
    {"歯合わせ_仕上げ_1", kCenteringCoordsTab, 2, "TextBox_C_CENT_FINISH"},
};

host::WorksheetRef SheetByTab(std::string_view tab) {
  return frame::ThisWorkbook()->Worksheets(tab);
}
host::ControlRef Control(std::string_view name) {
  return NcOutputFormInstance()->Controls(name);
}
std::string ControlText(std::string_view name) { return ToText(Control(name)->Value()); }

// Replaces every O: "O1000" becomes "P1000", the form used after M98.
std::string ReplaceAll(std::string s, char from, char to) {
  std::replace(s.begin(), s.end(), from, to);
  return s;
}

/// V(k): entry k of the name list as text (9 beyond its bounds).
std::string V(const Array& names, int32_t k) { return ToText(names(k)); }
// Coordinates always carry four decimals: 1.5 becomes "1.5000".
std::string F(double x) { return Format(x, "0.0000"); }
std::string I(int32_t n) { return std::to_string(n); }

// The first pass gives 0. The last gives 10 or 20 by parity, and the passes between give 1 or 2.
// For example, n = 4 gives 0, 2, 1, 20, and n = 1 gives only 0 because the first test wins.
std::string PassType(int32_t i, int32_t n) {
  if (i == 1) return "=0";
  if (i == n) return i % 2 ? "=10" : "=20";
  return i % 2 ? "=1" : "=2";
}

// Reads the stored controllerName, so it is valid only after CreateCoordNcPrograms has set it.
std::string Header(int32_t k) { return CoordProgramHeader(k, ToTextOrEmpty(M().controllerName)); }
// CreateCoordNcPrograms clears headerPrefix and does not set it again, so the divider is the bare
// asterisk line.
std::string Divider() { return M().headerPrefix + std::string(kDivider); }

/// Writes the lines from row 2 down in the column of the current program, in one block.
void WriteColumn(const std::vector<std::string>& lines) {
  const host::WorksheetRef ws = SheetByTab(kCoordSheetTab);
  // Each program gets its own column, two apart: counter 1 writes B and 2 writes D. For example,
  // 40 lines fill rows 2 to 41 in one write, and empty strings stay empty cells.
  const int32_t column = 2 * M().programCounter;
  const int32_t rows = static_cast<int32_t>(lines.size());
  Array block = Array::Block(rows, 1);
  for (int32_t r = 0; r < rows; ++r)
    if (!lines[r].empty()) block(r + 1, 1) = Value(lines[r]);
  ws->Range(ws->Cells(2, column), ws->Cells(1 + rows, column))->SetValue(Value(std::move(block)));
}

/// The last used row of a column: from the sheet's last row up to the first filled cell.
int32_t LastUsedRow(host::Worksheet& ws, int32_t column) {
  // In an empty column this stops at the top row, which ReadCoordPasses treats as no table.
  return ws.Cells(ws.RowsCount(), column)->End(host::xlUp)->Row();
}

// Returns true so a check can read `if (failed && Abort(...)) return;`.
bool Abort(std::string_view message) {
  frame::MsgBox(std::string(message), 0);
  M().abortFlag = -1;
  return true;
}

}  // namespace

std::string RefusedControllerMessage(const std::string& name) {
  return "NC装置「" + name + "」のプログラムは作成できません。\r\n処理を中止します｡";
}

std::string_view CoordKindStage(int32_t kind) {
  // Kinds are 1-based, so 0, the empty row, raises 9 like any index outside the table.
  if (kind < 1 || kind > kCoordKinds) throw RuntimeError(9, "Subscript out of range");
  return kKinds[kind].stage;
}

std::string_view CoordKindNumberBox(int32_t kind) {
  if (kind < 1 || kind > kCoordKinds) throw RuntimeError(9, "Subscript out of range");
  return kKinds[kind].number_box;
}

std::vector<std::string_view> CoordKindCalledBoxes(int32_t kind) {
  if (kind < 1 || kind > kCoordKinds) throw RuntimeError(9, "Subscript out of range");
  // As the writers call them: passSubProgram 1 and 2 are TextBox_P2 and TextBox_P3
  // (WriteCoordNcPrograms), the sequence decision is TextBox_PP4 (CreateCoordNcPrograms).
  switch (kind) {
    case 1:
    case 2:
      return {"TextBox_PP4", "TextBox_P2", "TextBox_P3"};
    case 3:
      return {"TextBox_PP4", "TextBox_P2"};
    case 4:
      return {"TextBox_PP4", "TextBox_P3"};
    default:
      return {"TextBox_P2", "TextBox_P3"};
  }
}

std::string CoordProgramHeader(int32_t kind, const std::string& controller) {
  if (kind < 1 || kind > kCoordKinds) throw RuntimeError(9, "Subscript out of range");
  // For SIEMENS the header is the prefix and number alone. Any other controller gets the number
  // followed by the process name in parentheses.
  if (controller == "SIEMENS") return M().headerPrefix + M().programNumber[kind];
  return M().programNumber[kind] + "(" + M().processName[kind] + ")";
}

bool IsSupportedController(const std::string& name) {
  return name == "FANUC MELDAS" || name == "Kashifuji";
}

// The sign is always written: −0.0123 gives "-0.0123" and 0 gives "+0.0000", so the text can be
// appended to a value as an added term.
std::string FormatSignedFixed(double& x) {
  return (x < 0 ? "-" : "+") + Format(Abs(x), "0.0000");
}

void CreateCoordNcPrograms(Array& names, int16_t& abortResult) {
  // abortFlag starts at 0, so only failures of this run stop it.
  M().abortFlag = 0;
  M().varNameA = V(names, 13);
  M().varNameB = V(names, 14);
  M().varNameC = V(names, 15);
  M().pressureAngleVarNameL = V(names, 25);
  M().pressureAngleVarNameR = V(names, 26);
  M().controllerName = Control("ComboBox16")->Value();
  const std::string controller = ToTextOrEmpty(M().controllerName);
  // The words are set in every run; nothing is kept from an earlier one.
  M().callWord.clear();
  M().callSuffix.clear();
  M().returnWord.clear();
  M().headerPrefix.clear();
  M().sequenceProgram.clear();
  // Any other controller name, an empty choice included, shows the refusal and returns −1 before
  // the sheet is touched.
  if (!IsSupportedController(controller)) {
    Abort(RefusedControllerMessage(controller));
    abortResult = -1;
    return;
  }
  // callSuffix stays empty, so a call line is M98 followed by the subprogram number.
  M().callWord = "M98";
  M().returnWord = "M99";
  // The sequence-decision program number, with O replaced by P, is called at N1 of every rough and
  // finish program.
  M().sequenceProgram = ReplaceAll(ControlText("TextBox_PP4"), 'O', 'P');
  WriteCoordNcPrograms(names);
  // abortResult is only ever set to −1 here; a successful run leaves the caller's value unchanged.
  if (M().abortFlag == -1) abortResult = -1;
}

void WriteCoordNcPrograms(Array& names) {
  // A list that cannot name the variables the writers use fails before anything is cleared.
  if (!names.IsAllocated() || names.LBound() > 0 || names.UBound() < 51)
    throw RuntimeError(9, "Subscript out of range");
  // Inputs are gathered before the sheet is unprotected or cleared, so a failed check leaves the
  // previous programs in place.
  CollectCoordInputs();
  if (M().abortFlag == -1) return;
  const host::WorksheetRef ws = SheetByTab(kCoordSheetTab);
  ws->Unprotect();
  ClearCoordNcProgramSheet(*ws);
  SheetByTab(kAdjustTab)->Select();
  // Passes call the subprograms typed in TextBox_P2 and TextBox_P3. The finish program calls only
  // the first for the left flank and only the second for the right.
  M().passSubProgram[1] = M().subProgramNumber[2];
  M().passSubProgram[2] = M().subProgramNumber[3];
  // programCounter restarts at 0, and WriteCoordKind steps it only for kinds it writes.
  M().programCounter = 0;
  for (int16_t k = 1; k <= kCoordKinds; ++k) {
    // A kind needs passes here and kindSelected inside WriteCoordKind. The loop ends after the
    // first kind that aborts.
    if (M().passCount[k] != 0) WriteCoordKind(k, names);
    if (M().abortFlag == -1) break;
  }
}

// Only contents are cleared; formats stay, and column A is not touched.
void ClearCoordNcProgramSheet(host::Worksheet& ws) { ws.Range("B1:X100000")->ClearContents(); }

void WriteCoordKind(int16_t& kind, Array& names) {
  // An unselected or out-of-range kind returns before Step and takes no column.
  if (kind < 1 || kind > kCoordKinds || !M().kindSelected[kind]) return;
  Step(M().programCounter);
  if (kind <= 2) {
    WriteRoughCoordProgram(kind, names);
  } else if (kind <= 4) {
    std::string side = kind == 3 ? "L" : "R";
    WriteFinishCoordProgram(kind, side, names);
  } else {
    WriteAlignmentCoordProgram(kind, names);
  }
}

void WriteRoughCoordProgram(int16_t& kind, Array& names) {
  // n is capped at kMaxPasses, the number of rows ReadCoordPasses stores.
  const int32_t k = kind, n = std::min<int32_t>(M().passCount[k], kMaxPasses);
  auto v = [&](int32_t i) { return V(names, i); };
  const std::string call1 = M().callWord + M().passSubProgram[1] + M().callSuffix;
  const std::string call2 = M().callWord + M().passSubProgram[2] + M().callSuffix;
  std::vector<std::string> L;
  L.reserve(34 + 7 * n);
  // v(44) selects the flank, 1 left and 2 right. When v(35) is 0 the left flank is skipped. N1
  // runs the sequence decision, computes v(12) and leaves for N2 when v(11) is −1. Otherwise the
  // pass blocks follow and GOTO1 repeats. N2 switches to the right flank once unless v(36) is 0,
  // and N3 returns.
  L.insert(L.end(), {Header(k), v(44) + "=0(LR RESET)", "IF[" + v(35) + "EQ0]GOTO2",
                     v(44) + "=1(LEFT TOOTH SELECT)", v(34) + "=1.(PROCESS COUNTER RESET)", "",
                     "N1", "M98" + M().sequenceProgram + "(TOOTH PROCESS SEQUENCE DECISION)",
                     v(12) + "=" + v(9) + "*" + v(11) + "-" + v(29),
                     "IF[" + v(11) + "EQ-1]GOTO2", "",
                     v(50) + "=0(NUMBER OF PROFILE PASS 0=NO BIAS ADJUST)",
                     v(51) + "=0(PASS COUNTER RESET FOR BIAS ADJUST)", Divider(), ""});
  for (int32_t i = 1; i <= n; ++i) {
    // Each pass sets its pass type, A and B as read, and twice C, then calls both pass
    // subprograms: seven lines per pass.
    L.insert(L.end(), {v(46) + PassType(i, n), v(13) + "=" + F(M().A(k, i)),
                       v(14) + "=" + F(M().B(k, i)), v(15) + "=" + F(2 * M().C(k, i)), call1,
                       call2, ""});
  }
  L.insert(L.end(), {Divider(), "GOTO1", "", "N2", "IF[" + v(44) + "EQ2]GOTO3",
                     "IF[" + v(36) + "EQ0]GOTO3", v(44) + "=2(RIGHT TOOTH SELECT)",
                     v(34) + "=1.(PROCESS COUNTER RESET)", "GOTO1", "", "N3", M().returnWord});
  WriteColumn(L);
}

void WriteFinishCoordProgram(int16_t& kind, std::string& side, Array& names) {
  const int32_t k = kind, n = std::min<int32_t>(M().passCount[k], kMaxPasses);
  auto v = [&](int32_t i) { return V(names, i); };
  const bool left = side == "L";
  // The flank's pressure-angle variable name: entry 25 of the list for the left flank, 26 for the
  // right.
  const std::string& b = left ? M().pressureAngleVarNameL : M().pressureAngleVarNameR;
  const std::string call =
      M().callWord + M().passSubProgram[left ? 1 : 2] + M().callSuffix;
  // With profile, each pass's B line gets its deviation added; with bias, v(50) is set to n
  // instead of 0.
  const bool profile = IsOn(Control("CheckBox_isProfile")->Value());
  const bool bias = IsOn(Control("CheckBox_isBias")->Value());
  std::vector<double>& profile_values = M().profileValue[left ? 0 : 1];
  // profileValue has one value per position from CheckProfileCount. Fewer than n raises 9 before
  // any line is built.
  if (profile && static_cast<int32_t>(profile_values.size()) < n)
    throw RuntimeError(9, "Subscript out of range");
  // One pass: all of the pressure-angle term at the only (and last) pass is none, 0/1.
  const int32_t denominator = n > 1 ? n - 1 : 1;
  std::vector<std::string> L;
  L.reserve(24 + 6 * n);
  L.insert(L.end(),
           {Header(k), v(44) + (left ? "=1(LEFT TOOTH GRINDING)" : "=2(RIGHT TOOTH GRINDING)"),
            v(34) + "=1.(PROCESS COUNTER RESET)", "", "N1",
            "M98" + M().sequenceProgram + "(TOOTH PROCESS SEQUENCE DECISION)",
            v(12) + "=" + v(9) + "*" + v(11) + "-" + v(29), "IF[" + v(11) + "EQ-1]GOTO2", "",
            v(50) + "=" + (bias ? I(n) : "0") + "(NUMBER OF PROFILE PASS 0=NO BIAS ADJUST)",
            v(51) + "=0(PASS COUNTER RESET FOR BIAS ADJUST)", Divider(), ""});
  for (int32_t i = 1; i <= n; ++i) {
    std::string g;
    // Pass i takes deviation i − 1. For example, "+0.0012" turns B's line into an addition, and
    // without profile g stays empty.
    if (profile) g = FormatSignedFixed(profile_values[i - 1]);
    L.insert(L.end(), {v(46) + PassType(i, n), v(13) + "=" + F(M().A(k, i)),
                       v(14) + "=" + F(M().B(k, i)) + g,
                       v(15) + "=" + F(2 * M().C(k, i)) + "+" + I(n - i) + "/" + I(denominator) +
                           "*" + b + "*2",
                       call, ""});
  }
  // The finish program has no flank switch: it ends at N2 once v(11) is −1.
  L.insert(L.end(), {Divider(), "GOTO1", "", "N2", M().returnWord});
  WriteColumn(L);
}

void WriteAlignmentCoordProgram(int16_t& kind, Array& names) {
  const int32_t k = kind, n = std::min<int32_t>(M().passCount[k], kMaxPasses);
  auto v = [&](int32_t i) { return V(names, i); };
  // Label bases per kind: 11 for kind 5, 31 for kind 6, and 51 for any later kind.
  const int32_t w = k == 5 ? 11 : k == 6 ? 31 : 51;
  const std::string call1 = M().callWord + M().passSubProgram[1] + M().callSuffix;
  const std::string call2 = M().callWord + M().passSubProgram[2] + M().callSuffix;
  // For example, kind 5 with n = 3 uses N11 at the start, N12 to N14 for the passes, N15 (after)
  // for the flank switch and N16 (end) before the return.
  const std::string after = I(w + n + 1), end = I(w + n + 2);
  std::vector<std::string> L;
  L.reserve(32 + 8 * n);
  L.insert(L.end(), {Header(k), Divider(), "",
                     v(12) + "=" + v(9) + "*[" + v(30) + "-1]-" + v(29),
                     v(50) + "=0(NUMBER OF PROFILE PASS 0=NO BIAS ADJUST)",
                     v(51) + "=0(PASS COUNTER RESET FOR BIAS ADJUST)", v(44) + "=0(LR RESET)",
                     "IF[" + v(35) + "EQ0]GOTO" + after, v(44) + "=1(LEFT TOOTH SELECT)", "",
                     "N" + I(w), v(7) + "=0.0000(C AXIS ADJUSTMENT ALLOWANCE)",
                     "GOTO" + I(w + 1) + "(SELECT POSITION)", ""});
  for (int32_t i = 1; i <= n; ++i) {
    L.insert(L.end(), {"N" + I(w + i), v(13) + "=" + F(M().A(k, i)),
                       v(14) + "=" + F(M().B(k, i)), v(15) + "=" + F(2 * M().C(k, i)), call1,
                       call2, "GOTO" + after, ""});
  }
  // N(after) switches to the right flank once, unless v(36) is 0, and goes back to N(w). On the
  // second arrival v(44) is 2, so it jumps to N(end).
  L.insert(L.end(), {"N" + after, "IF[" + v(44) + "EQ2]GOTO" + end,
                     "IF[" + v(36) + "EQ0]GOTO" + end, v(44) + "=2(RIGHT TOOTH SELECT)",
                     "GOTO" + I(w), "", "N" + end, "", Divider(), M().returnWord});
  WriteColumn(L);
}

void CollectCoordInputs() {
  std::vector<std::string> chosen;
  // Only visible stage lists count, each giving the stage name it shows.
  for (int r = 1; r <= 9; ++r) {
    const host::ControlRef list = Control("ComboBox" + std::to_string(r));
    if (list->Visible()) chosen.push_back(ToTextOrEmpty(list->Value()));
  }
  // Every kind's table is read, selected or not, so passCount and passTableComplete are fresh for
  // the checks below.
  for (int16_t k = 1; k <= kCoordKinds; ++k) {
    std::string tab(kKinds[k].sheet);
    int16_t column = kKinds[k].column;
    ReadCoordPasses(tab, column, k);
  }
  // kindSelected is reset here, so only stages chosen in this run are written.
  M().kindSelected = {};
  bool not_computed = false, too_many = false;
  for (const std::string& stage : chosen) {
    for (int k = 1; k <= kCoordKinds; ++k) {
      if (stage != kKinds[k].stage) continue;
      // A stage is not computed when it has no passes or a stored row lacks a number. It has too
      // many passes when passCount is kMaxPasses + 1. A choice that matches no kind is ignored.
      if (M().passCount[k] == 0 || !M().passTableComplete[k]) {
        not_computed = true;
      } else if (M().passCount[k] > kMaxPasses) {
        too_many = true;
      } else {
        M().kindSelected[k] = true;
      }
    }
  }
  // The not-computed notice wins when both apply. Either one returns with abortFlag −1.
  if (not_computed && Abort(kNotComputedMessage)) return;
  if (too_many && Abort(kTooManyPassesMessage)) return;
  // Program numbers are read for every kind, because CoordProgramHeader indexes them by kind.
  for (int k = 1; k <= kCoordKinds; ++k) M().programNumber[k] = ControlText(kKinds[k].number_box);
  {
    const host::WorksheetRef ws = SheetByTab(kDbLinkTab);
    const Value block = ws->Range("K4:K10")->GetValue();
    const Array& a = block.AsArray();
    // Row k of K4:K10 gives kind k's process name.
    for (int k = 1; k <= kCoordKinds; ++k) M().processName[k] = ToTextOrEmpty(a(k, 1));
  }
  const std::string controller = ToTextOrEmpty(Control("ComboBox16")->Value());
  // Subprogram numbers 2 to 7 are read: O becomes P for the two M98 controllers, OSP and SIEMENS
  // keep the text as typed, and any other controller leaves the entries as they were.
  for (int i = 2; i <= 7; ++i) {
    const std::string text = ControlText("TextBox_P" + std::to_string(i));
    if (controller == "FANUC MELDAS" || controller == "Kashifuji") {
      M().subProgramNumber[i] = ReplaceAll(text, 'O', 'P');
    } else if (controller == "OSP" || controller == "SIEMENS") {
      M().subProgramNumber[i] = text;
    }
  }
  // Only the selected finishing kinds check their deviations, the left before the right. The first
  // mismatch stops the collection.
  if (IsOn(Control("CheckBox_isProfile")->Value())) {
    for (int k = 3; k <= 4; ++k) {
      if (!M().kindSelected[k]) continue;
      std::string side = k == 3 ? "L" : "R";
      CheckProfileCount(side);
      if (M().abortFlag == -1) return;
    }
  }
}

void ReadCoordPasses(std::string& sheetTabName, int16_t& column, int16_t& kind) {
  if (kind < 1 || kind > kCoordKinds) throw RuntimeError(9, "Subscript out of range");
  const host::WorksheetRef ws = SheetByTab(sheetTabName);
  const int32_t t = column;
  const int32_t last = LastUsedRow(*ws, t);
  // Reset first, so a column with no table ends as zero passes, marked complete.
  M().passCount[kind] = 0;
  M().passTableComplete[kind] = true;
  if (last < 8) return;
  // One read of the block's three columns from row 8 to the first column's last used row.
  const Value read = ws->Range(ws->Cells(8, t), ws->Cells(last, t + 2))->GetValue();
  const Array& a = read.AsArray();
  const int32_t rows = a.Extent(1);
  // Passes are counted as numbers anywhere in the first column but stored from the block's first
  // rows. For example, numbers in rows 8, 9 and 11 give n = 3 and read rows 8 to 10, and row 10's
  // blank marks the table incomplete.
  int32_t n = 0;
  for (int32_t r = 1; r <= rows; ++r)
    if (a(r, 1).IsNumber()) ++n;
  // The cap of kMaxPasses + 1 is just enough for CollectCoordInputs to tell too many from allowed
  // without storing the extra rows.
  M().passCount[kind] = static_cast<int16_t>(std::min(n, kMaxPasses + 1));
  const int32_t stored = std::min(n, kMaxPasses);
  for (int32_t i = 1; i <= stored; ++i) {
    const Value &x = a(i, 1), &y = a(i, 2), &z = a(i, 3);
    if (!x.IsNumber() || !y.IsNumber() || !z.IsNumber()) {
      M().passTableComplete[kind] = false;
      continue;
    }
    M().A(kind, i) = ToDouble(x);
    M().B(kind, i) = ToDouble(y);
    M().C(kind, i) = ToDouble(z);
  }
}

void CheckProfileCount(std::string& side) {
  const bool left = side == "L";
  const int32_t kind = left ? 3 : 4;
  const int32_t column = left ? 22 : 24;
  // The number of generating positions is typed on the zero-E sheet: an empty one is named,
  // not read as 0 and reported as a list that does not fit.
  const host::WorksheetRef generation = frame::Document(frame::doc::wsZeroEGeneration);
  const int32_t positions = CInt(
      NumberBlankRefused(generation->Range("C15")->GetValue(), generation->Name(), "C15"));
  const host::WorksheetRef ws = frame::Document(frame::doc::wsProfileModification);
  // Rows 6 to 300 of V (left) or X (right), the second deviation column of each flank on the
  // profile sheet.
  const Value read = ws->Range(ws->Cells(6, column), ws->Cells(300, column))->GetValue();
  const Array& a = read.AsArray();
  int32_t m = 0;
  for (int32_t r = 1; r <= a.Extent(1); ++r)
    if (a(r, 1).IsNumber()) ++m;
  // An empty column is the profile calculation's result cleared by a job load: named with the
  // rows the program reads and the macro that fills them, never read as no modification.
  const int32_t passes = M().passCount[kind];
  if (m == 0 && passes > 0) {
    const std::string letter = left ? "V" : "X";
    throw RuntimeError(err::kTypeMismatch,
                       EmptyResultMessage(ws->Name(),
                                          letter + "6:" + letter + std::to_string(5 + passes),
                                          kProfileShapeCommand));
  }
  bool contiguous = true;
  // contiguous holds when the first m rows are all numbers, meaning the numbers start at row 6
  // without gaps.
  for (int32_t j = 1; j <= m; ++j) contiguous = contiguous && a(j, 1).IsNumber();
  // The column must match both the typed number of positions and the finish pass count. Any
  // difference stops with the notice and leaves profileValue as it was.
  if (m != positions || m != passes || !contiguous) {
    Abort(modification::kProfileCountMessage);  // the lead sheet's own text
    return;
  }
  std::vector<double>& values = M().profileValue[left ? 0 : 1];
  values.assign(m, 0.0);
  // values[j − 1] comes from row 5 + j, so pass i of WriteFinishCoordProgram takes the deviation
  // in row 5 + i.
  for (int32_t j = 1; j <= m; ++j) values[j - 1] = ToDouble(a(j, 1));
}

}  // namespace krv::nc
