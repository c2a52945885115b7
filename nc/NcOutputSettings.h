// nc/NcOutputSettings.h: the NC output settings store. The sheet "DB連携保存" (wsDbLink,
// document 7) keeps the NC output settings while the workbook is closed and holds the fixed
// tables the NC output form offers; module NcOutputSettings moves the settings between that
// sheet and the form's default instance (NcOutputForm, registry form 0), works out which
// processes have been computed, builds the form's stage lists and shows the pass plan.
//
// Sheet layout (row 4 + k − 1 of K, L, M belongs to process kind k = 1..7):
//   K4:K10 kind labels, L4:L10 default rotation (whole number), M4:M10 default feed (text);
//   K13 main program number, K14 program comment, K16 configuration name, L17 integrated
//   output, L18 keep settings, L24 restore switch, K33 profile passes, K34 bias control;
//   R4, T4, V4 down: main / sub-program extensions, controller types; J22:O30 the stage grid
//   (stage, coordinate program, tool, offset, rotation, feed of grid rows 1..9); the six
//   macro-variable set columns Z:AE: the set's name in row 3, the name of macro variable k in
//   row 4 + k. Truth values on the sheet are the logical True or the text "True".
//
// Errors: a host error (a missing sheet or control, a value that cannot be converted) ends the
// procedure and reaches the export, which ends quietly; a cell of the pass plan that is no
// number (the start value C13, and the cells the plan of a process taking part reads as
// numbers) raises 13 with NotANumberMessage (nc/TypedCells.h). ShowNcOutputForm and
// ReadMacroVariableNames show their failures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Array.h"
#include "runtime/Value.h"

namespace krv::nc {

class ProcessConditions;

/// The eleven stage names of the stage grid, compared exactly by every NC writer.
inline constexpr std::string_view kStageAlignRough2 = "歯合わせ_粗2_1";
inline constexpr std::string_view kStageAlignRough1 = "歯合わせ_粗1_1";
inline constexpr std::string_view kStageAlignFinish = "歯合わせ_仕上げ_1";
inline constexpr std::string_view kStageRough2First = "歯面粗2_1";
inline constexpr std::string_view kStageRough2Second = "歯面粗2_2";
inline constexpr std::string_view kStageRough1First = "歯面粗1_1";
inline constexpr std::string_view kStageRough1Second = "歯面粗1_2";
inline constexpr std::string_view kStageFinishLeftFirst = "歯面仕上げ_左歯面_1";
inline constexpr std::string_view kStageFinishRightFirst = "歯面仕上げ_右歯面_1";
inline constexpr std::string_view kStageFinishLeftSecond = "歯面仕上げ_左歯面_2";
inline constexpr std::string_view kStageFinishRightSecond = "歯面仕上げ_右歯面_2";

/// The macro-variable set columns of "DB連携保存": Z (26) to AE (31).
inline constexpr int32_t kFirstSetColumn = 26;
inline constexpr int32_t kSetColumnCount = 6;
/// A set's list holds the names of macro variables 0 to 53.
inline constexpr int32_t kMacroNamesNeeded = 54;
/// The macro variables the NC writers put into a program: the coordinate programs 7, 9,
/// 11..15, 25, 26, 29, 30, 34..36, 44, 46, 50, 51; the main program 0..4, 7, 8, 16..26, 30..32,
/// 35, 36, 45, 47..49, 52, 53. The others (5, 6, 10, 27, 28, 33, 37..43) may be blank.
bool IsUsedMacroVariable(int32_t k);

/// The message of a macro-variable set that cannot be used ("name" is ComboBox17's text).
std::string UnusableSetMessage(const std::string& name);
/// The message of a set that leaves variable k, which a program uses, without a name.
std::string BlankMacroNameMessage(const std::string& name, int32_t k);

/// "NC出力フォームを開けません。" CR LF cause: the open of the form failed after the
/// configurations were read.
std::string FormNotOpenedMessage(const std::string& cause);

/// Module state of NcOutputSettings, from binding to release.
struct NcOutputSettingsModule {
  /// Stage names offered by the process lists, entries 1..stageCount (0 unused); 0 to 15.
  std::array<std::string, 16> stageNames;
  int16_t stageCount = 0;
  /// True while ShowNcOutputForm marks the computed processes: the list handlers return.
  bool formLoading = false;
  /// The ProcessConditions instance of the last ShowPassPlan (Nothing before the first).
  krv::ObjectRef passPlan;

  void init() { stageNames = {}; }
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
extern NcOutputSettingsModule nc_output_settings;

/// Opens the NC output form: ComboBox_ConfigList := K16 and that configuration loaded
/// (LoadPost), the configuration list filled, the setting lists filled, the computed
/// processes marked (the list handlers held off meanwhile), the pass plan shown; then with
/// L18 on the kept settings restored (LoadNcSettings), otherwise TextBox_MP := TextBox_P1 and
/// the stage lists rebuilt; the settings page selected and the form shown modeless.
/// A failure is shown in one box (OK only) and the form is not shown: the configurations
/// unreadable, database::ReportPostTableFailure (the table and the cause); a later step,
/// FormNotOpenedMessage. The lists the open fills are emptied, and the error is raised again
/// as announced, so that a caller (the file export) stops without a second message.
void ShowNcOutputForm();

/// Restores the kept settings into the form: TextBox_MP := K13, TextBox_PC := K14,
/// CheckBox_memorize on, CheckBox_isProfile := K33, CheckBox_isBias := K34; then the leading
/// grid rows whose stage (column J) is filled, up to the first empty one: the list's value
/// first, then its five boxes; those rows shown, the others hidden. Item lists untouched.
void LoadNcSettings();

/// Ticks CheckBox1 / 2 / 3 when rough 2 (N8:S8), rough 1 (H8:M8), finishing (B8:G8) of
/// wsZeroECoords hold six numbers; clears CheckBox_isCentering and the three options, then
/// from wsCenteringCoords (finishing, rough 1, rough 2 in this order) ticks
/// CheckBox_isCentering and OptionButton3 / 2 / 1 for each computed process; the one set
/// last stays on (rough 2 before rough 1 before finishing).
void MarkComputedProcesses();

/// Rebuilds the stage list from the options and check boxes (alignment stage, rough 2,
/// rough 1, finishing; stage 2 of a process when the pass plan's two-stage flag is "あり",
/// none before any plan exists) and gives grid row r the r-th stage: its list refilled, style
/// drop-down list, its text set (its change handler fills the row's defaults); the rows
/// beyond are hidden and emptied. Returns at once while formLoading.
void FillProcessCombos();

/// Fills ComboBox14 / 15 / 16 from R4, T4, V4 down to the last used row and ComboBox17 with
/// the names in row 3 of the set columns (blank ones skipped); each list is emptied first.
/// When L24 is True: TextBox_MP := K13, TextBox_PC := K14, CheckBox_integrat := L17,
/// CheckBox_memorize := L18.
void FillSettingLists();

/// Grid row `row` (1..9) after its stage changed: enables its coordinate, tool and offset
/// boxes and, for a known stage, fills coordinate program, tool and offset from the
/// configuration boxes of that stage and rotation (whole number, halves to even) and feed
/// from rows 4..10 of L and M; an alignment stage's coordinate box is then disabled. Any
/// other text changes nothing more. Returns at once while formLoading.
void EnableProcessBoxes(int16_t& row);

/// A new ProcessConditions plan (kept in passPlan) from CheckBox1..3 and the process
/// columns C (finishing), D (rough 1), E (rough 2) of wsZeroEGeneration, rows 13..26; its
/// thirty texts into the plan boxes TextBox_<q>_<p>_<s>. A cell the plan of a process taking
/// part reads as a number that holds a text, or a start 1 or switch value (rows 24, 25) whose
/// text reads as no number (a truth value, a date), raises 13 with NotANumberMessage before the
/// plan is calculated. A calculation that the arithmetic stops (11: a cut per pass that is or
/// comes out 0; 6: a pass count beyond 32767) is shown as far as it got: the processes before
/// the one that stopped hold their texts, that one the texts it had set, the later ones none.
/// Any other error of the calculation is raised.
void ShowPassPlan();

/// Sets the plan inputs of `plan` (all but the three Use flags) from C13:E26 of the zero-E
/// generation sheet, read in one block: columns C, D, E are finishing, rough 1 and rough 2.
/// The start value C13 is a NumberBlankAsZero.
void ReadPlanInputs(ProcessConditions& plan);

/// The cells of C13:E26 of the zero-E generation sheet that the plan of each process taking
/// part (CheckBox1 rough 2 column E, CheckBox2 rough 1 D, CheckBox3 finishing C) reads, checked
/// before a plan is calculated from them, process by process in the plan's order: the final
/// value (row 14) a number, not blank; the switch (row 22) "あり" or "なし"; cut 1 (row 23) and
/// start 1 (row 24), and with two stages the switch value (row 25) and cut 2 (row 26), blank or
/// a number (start 1 and the switch value as the plan reads them back from their texts, which
/// a truth value or a date is not); a cut given is above 0. Then the stages: the process
/// starts from its start 1, or else from the final value of the process before it that takes
/// part, or else from C13; a stage whose end lies above its start (the final value above the
/// start or the switch value, the switch value above the start) raises AboveItsStartMessage
/// when a flank row of the visible grid machines the process; a stage without stock whose cut
/// is blank (the plan would fill in a cut of 0) raises ZeroCutMessage. The first cell that
/// fails raises 13 with EmptyCellMessage, NotANumberMessage, NeitherChoiceMessage,
/// NotPositiveMessage, AboveItsStartMessage or ZeroCutMessage (nc/TypedCells.h).
///   C13 1.0, rough 2 one stage E14 1.0, E23 blank:
///     "「ゼロ_E創成図」のE23が空欄で、C13とE14が等しい（1）ため、切込みが0になります。"
void CheckPlanCells();

/// names := the macro-variable names of the set named in ComboBox17 (entry k from row 4 + k
/// of the last set column whose row 3 holds the name; at least entries 0 to 53, blank ones
/// empty). When no set column holds it, UnusableSetMessage; when a variable the writers use
/// has a blank cell, BlankMacroNameMessage of the first such; then names is the empty list
/// (0 To −1).
void ReadMacroVariableNames(krv::Array& names);

}  // namespace krv::nc
