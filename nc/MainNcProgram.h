// nc/MainNcProgram.h: the main NC program. Module MainNcProgram writes one macro program in
// the dialect of "FANUC MELDAS" and "Kashifuji" into column B of "ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ"
// (wsMainNcProgram) from row 3: the gear and adjustment data as macro variables, the
// basic-setting and precalculation calls, one labelled block per process of the form's grid
// (flank processes: one C-axis adjustment and one coordinate-program call per pass; tooth
// alignment: the body of its coordinate program copied from "座標情報NCﾌﾟﾛｸﾞﾗﾑ"), the last
// label, the end call and "M30".
//
// The program is built in memory and written in one block after column B is cleared, so a
// run that fails (an error, a refused controller, an alignment program not found) leaves the
// sheet as it was. Its rows are counted in the host's 16-bit Integer: a program that would go
// beyond row 32767 (a roughing block of more than about 16,350 passes) raises 6 (overflow).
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

inline constexpr std::string_view kBadStageMessage = "工程名称不良";

/// Module state of MainNcProgram, from binding to release.
struct MainNcProgramModule {
  double toothCount = 0, normalModule = 0, pressureAngle = 0, helixAngle = 0;
  double outsideDiameter = 0, leadValue = 0, zPositionPlus = 0, zPositionMinus = 0;
  std::array<double, 8> leadAdjust{};     // G15..G22
  std::array<double, 2> profileAdjust{};  // G25, G26
  std::array<double, 5> biasAdjust{};     // E16, E17, F16, F17, E18
  std::string mainProgramNumber, programComment;
  std::string subProgramP1, subProgramP2, subProgramP3, subProgramP5, subProgramP6;
  int16_t processCount = 0;
  struct ProcessRow {
    std::string stageName, coordProgram, toolText, offsetText, rotationText, feedText;
    std::string blockLabel, category;
    krv::Value directionCode, cutPerPass, startAllowance, finalAllowance, stagePasses;
  };
  std::array<ProcessRow, 10> process;  // rows 1..9
  krv::ObjectRef planConditions;
  std::string controllerName;
  bool aborted = false;
  /// The program being built (element r − 1 is row r of column B) while a write runs.
  std::vector<krv::Value> lines;
  bool building = false;

  void init() {}
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
extern MainNcProgramModule main_nc_program;

/// aborted cleared; inputs gathered; under "FANUC MELDAS" or "Kashifuji" the program written
/// (any other controller: RefusedControllerMessage, nothing written); the sheet is shown and
/// selected in every case.
void CreateMainNcProgram(krv::Array& names);
/// The inputs of the program into the module state. A hand in C4 of the adjustment sheet other
/// than "RH" or "LH" is shown (modification::ShowUnusableHand) and raises 13 as announced; a
/// cell of the adjustment sheet read as a number (O5:O8, O10, O15, C7, C8, G15:G22, G25, G26)
/// that is empty raises 13 with EmptyCellMessage, one that holds no number with
/// NotANumberMessage (NumberBlankRefused), before anything is read from the form; with
/// CheckBox_isBias ticked an empty bias lead E16:F17 of the lead sheet raises 13 with
/// EmptyResultMessage (the lead sheet's ReflectMeasurement computes them), and an empty bias
/// width reference position E18 (typed) with EmptyCellMessage.
void CollectMainProgramInputs();
/// A program number as a call names it: every "O" replaced by "P" ("O6031" → "P6031").
std::string OtoP(std::string s);
/// The number a controller reads in a program number written with `letter` ("O" for a
/// program's own number, "P" for a call): blanks and tabs skipped, as a controller skips them
/// in a block; then the letter and one or more digits, nothing else. The digits without their
/// leading zeros ("0" for zeros only); "" for any other text. Example: "O06011", "O 6011" and
/// "O6011" with 'O' all give "6011"; "O6011" with 'P', "O6011A", "O60.11" and "6011" give "".
std::string ProgramNumberValue(std::string_view text, char letter);
void WriteMainNcProgram(krv::Array& names);
/// Empties the lines of the main program sheet, B1:B90000 (the title in A1 stays), as
/// WriteMainNcProgram does before it writes; `ws` is that sheet, unprotected.
void ClearMainNcProgramSheet(host::Worksheet& ws);
/// Appends the body of the tooth-alignment program of process k (rows 5 to the last line but
/// three of the matching program column) after `row` and advances `row` (as the host's 16-bit
/// Integer: 6, and nothing copied, when the body would go beyond row 32767); the column is the
/// first of columns 2, 4, .., 2·count whose header's number is the one the process's coordinate
/// program calls (ProgramNumbersMatch). None: kNotComputedMessage and aborted.
void CopyAlignmentBody(int16_t& row, int16_t k, int16_t count);
/// True when the program with this header is the one that a process with this coordinate
/// program ("O" already replaced by "P") calls, or whose body it copies, under the controller:
/// under "FANUC MELDAS" and "Kashifuji" the call's number and the number before the header's
/// comment read as the same number (ProgramNumberValue with "P" and "O": "P06021" calls
/// "O6021(ALIGN-R2)"), under "SIEMENS" the program equals the header without its first
/// character; a number that does not read as one never matches, nor does any other controller.
bool ProgramNumbersMatch(const std::string& coordProgram, const std::string& header,
                         const std::string& controller);
/// K4..K10 & "_1" / "_2" by stage; anything else "" after kBadStageMessage.
std::string ProcessBlockLabel(const std::string& name);
/// The coordinate program kind (1..7, as CoordNcProgram numbers them) whose program a grid row
/// of this stage calls or copies: both stages of a process share its kind; 0 for any other name.
int StageKind(const std::string& name);
/// "歯合わせ", "歯面仕上げ_左歯面", "歯面仕上げ_右歯面" or "".
std::string ProcessCategory(const std::string& name);
/// "0" 往復, "1" ダウンカット, "2" アップカット, else Empty.
krv::Value CutDirectionCode(const std::string& text);
/// Direction code, cut per pass, start, final allowance, passes of a stage (0 To 4).
krv::Value ProcessPlanValues(const std::string& name);

}  // namespace krv::nc
