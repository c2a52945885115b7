// nc/CoordNcProgram.h: the coordinate NC programs. Module CoordNcProgram writes one
// sub-program per selected program kind (1 rough 2, 2 rough 1, 3 finishing left flank,
// 4 finishing right flank, 5..7 tooth alignment rough 2, rough 1, finishing) onto the sheet
// "座標情報NCﾌﾟﾛｸﾞﾗﾑ" (wsCoordNcProgram), one line a cell: program j of a run in column 2j,
// row 2 the header line, the program lines below down to the return word. The lines are the
// controller's macro dialect; the macro-variable names are settings data (the name list read by
// ReadMacroVariableNames, entry k the name of variable k).
//
// Pass tables come from the coordinate sheets "ｾﾞﾛE加工座標" (kinds 1..4) and
// "加工による歯合わせ加工座標" (kinds 5..7): the block of a kind starts in column t (14, 8, 2),
// pass i is row 7 + i, values a, b, c in columns t, t + 1, t + 2. The pass count n is the count
// of numbers in column t from row 8 down to its last used row.
//
// Every check of a run comes before the sheet is cleared: a refused controller, a chosen kind
// whose table is not computed (no passes, or a row 8..7 + n without numbers in all three
// columns), more than kMaxPasses passes, a profile list that does not fit. A failed check shows
// its message, sets abortFlag and leaves the sheet as it was.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/Fwd.h"
#include "runtime/Array.h"
#include "runtime/Value.h"

namespace krv::nc {

inline constexpr int32_t kCoordKinds = 7;
inline constexpr int32_t kMaxPasses = 300;

/// Messages (CR LF between reason and consequence).
inline constexpr std::string_view kNotComputedMessage =
    "計算されていない工程が有ります。\r\n必要な工程を全て計算して下さい｡\r\n処理を中止します｡";
inline constexpr std::string_view kTooManyPassesMessage =
    "工程の座標が300点を超えています。\r\n処理を中止します｡";
/// "NC装置「name」のプログラムは作成できません。" CR LF "処理を中止します｡".
std::string RefusedControllerMessage(const std::string& name);
/// True for the controllers whose dialect the writers emit ("FANUC MELDAS", "Kashifuji").
bool IsSupportedController(const std::string& name);

/// Module state of CoordNcProgram, from binding to release.
struct CoordNcProgramModule {
  std::array<int16_t, 14> passCount{};  // kinds 1..13 declared, 1..7 used; 301 = more than 300
  std::vector<double> passValueA, passValueB, passValueC;  // (kind 1..7, pass 0..300)
  std::array<bool, 8> passTableComplete{};  // rows 8..7 + n hold three numbers each
  std::array<std::string, 8> programNumber, processName;
  std::array<std::string, 11> subProgramNumber;
  std::array<std::string, 4> passSubProgram;
  std::array<bool, 8> kindSelected{};
  // The profile values of each finishing flank from its last successful check: [0] the
  // left flank (column V), [1] the right flank (column X); profileValue[f][j - 1] is value j.
  std::array<std::vector<double>, 2> profileValue;
  std::string varNameA, varNameB, varNameC, pressureAngleVarNameL, pressureAngleVarNameR;
  krv::Value controllerName;
  std::string callWord, callSuffix, returnWord, headerPrefix, sequenceProgram;
  int16_t programCounter = 0;
  int16_t abortFlag = 0;

  void init() {
    passValueA.assign(8 * (kMaxPasses + 1), 0.0);
    passValueB = passValueA;
    passValueC = passValueA;
  }
  void term() { *this = {}; }
  void reset() {
    *this = {};
    init();
  }
  double& A(int32_t k, int32_t i) { return passValueA.at(k * (kMaxPasses + 1) + i); }
  double& B(int32_t k, int32_t i) { return passValueB.at(k * (kMaxPasses + 1) + i); }
  double& C(int32_t k, int32_t i) { return passValueC.at(k * (kMaxPasses + 1) + i); }
};
extern CoordNcProgramModule coord_nc_program;

/// The run: controller words set for this run ("M98", "", "M99", "", TextBox_PP4 with O→P
/// under "FANUC MELDAS" and "Kashifuji"; any other controller is refused with
/// RefusedControllerMessage), then WriteCoordNcPrograms. abortResult := −1 when the run
/// aborted, untouched otherwise.
void CreateCoordNcPrograms(krv::Array& names, int16_t& abortResult);
/// CollectCoordInputs; unless aborted: the sheet unprotected and B1:X100000 cleared,
/// "調整&NCプログラム出力" selected, Q1/Q2 from P2/P3, every selected kind written.
void WriteCoordNcPrograms(krv::Array& names);
/// Empties the program columns of the coordinate program sheet, B1:X100000 (the title in A1
/// stays), as WriteCoordNcPrograms does before it writes; `ws` is that sheet, unprotected.
void ClearCoordNcProgramSheet(host::Worksheet& ws);
/// One kind when it is selected (its column taken, then written).
void WriteCoordKind(int16_t& kind, krv::Array& names);
void WriteRoughCoordProgram(int16_t& kind, krv::Array& names);
void WriteFinishCoordProgram(int16_t& kind, std::string& side, krv::Array& names);
void WriteAlignmentCoordProgram(int16_t& kind, krv::Array& names);
/// Reads all pass tables, selects the kinds chosen in the visible process lists and checks
/// them (with CheckBox_isProfile also the profile lists of the chosen finishing kinds); then
/// program numbers, process names (K4:K10 of "DB連携保存") and sub-program numbers.
void CollectCoordInputs();
/// Fills the pass table of `kind` from the sheet with that tab name, block column `column`.
void ReadCoordPasses(std::string& sheetTabName, int16_t& column, int16_t& kind);
/// The profile list of a flank ("L": column V, "R": column X of wsProfileModification, rows
/// 6..300) into that flank's own profileValue: its count must equal C15 of wsZeroEGeneration
/// and the pass count of the flank's kind, and its rows 6..5 + m must hold numbers; else the
/// lead sheet's own kProfileCountMessage (modification/LeadModificationSheet.h) and abortFlag.
/// C15 empty or no number raises 13 with EmptyCellMessage or NotANumberMessage
/// (NumberBlankRefused). A column without any number while the kind has n passes (the table a
/// job load clears) raises 13 with EmptyResultMessage, naming rows 6..5 + n and the profile
/// sheet's CalculateProfileShape.
void CheckProfileCount(std::string& side);
/// The stage of the grid that selects kind k (1..7): "歯面粗2_1", "歯面粗1_1",
/// "歯面仕上げ_左歯面_1", "歯面仕上げ_右歯面_1", "歯合わせ_粗2_1", "歯合わせ_粗1_1",
/// "歯合わせ_仕上げ_1"; 9 for another k.
std::string_view CoordKindStage(int32_t kind);
/// The box of the configuration page that numbers the program of kind k (1..7):
/// TextBox_C_ROUGH2, TextBox_C_ROUGH1, TextBox_C_FINISH_L, TextBox_C_FINISH_R,
/// TextBox_C_CENT_ROUGH2, TextBox_C_CENT_ROUGH1, TextBox_C_CENT_FINISH.
std::string_view CoordKindNumberBox(int32_t kind);
/// The boxes of the configuration page whose numbers the program of kind k (1..7) calls: the
/// sequence decision TextBox_PP4 from each rough and finishing program (kinds 1..4), none from a
/// tooth-alignment program; the pass programs TextBox_P2 and TextBox_P3 from each pass of a
/// rough and a tooth-alignment program, TextBox_P2 alone from the left flank's (3), TextBox_P3
/// alone from the right flank's (4). TextBox_P4..P7 are called by none.
std::vector<std::string_view> CoordKindCalledBoxes(int32_t kind);
/// The header line of kind k's program under the controller: under "SIEMENS" the header
/// prefix and the program number, otherwise the program number and the process name in
/// parentheses (program numbers and process names of the last CollectCoordInputs).
std::string CoordProgramHeader(int32_t kind, const std::string& controller);
/// "+" or "-" and |x| in "0.0000".
std::string FormatSignedFixed(double& x);

}  // namespace krv::nc
