// nc/NcCreate.h: the NC output form's create action. It keeps the form's settings on
// "DB連携保存" (CheckBox_memorize ticked first), reads the macro-variable names, checks every
// input the writers use, and only then writes the coordinate programs and the main program.
//
// Checks, in this order, each with its message and nothing written on failure:
// - the name list (every name a writer uses; ReadMacroVariableNames shows its own message); the
//   controller ("FANUC MELDAS" or "Kashifuji");
// - the grid: every visible grid stage one of the eleven names ("工程名称不良"); each visible
//   row's rotation and feed not empty (EmptyGridValueMessage: the value of the word "S" of the
//   process call and of the feed line; a tool or an offset may be empty, an argument the call
//   then leaves out); the NC texts: tool and offset texts empty or starting with a capital
//   letter, no CR, LF, "(" or ")" in any text that enters an NC line;
// - the plan: with a flank stage, a start value in C13 of wsZeroEGeneration; the cells the
//   pass plan reads and its stages (CheckPlanCells), the plan then shown on the form
//   (ShowPassPlan); the hand in C4 of wsAdjustNcOutput "RH" or "LH", every cell the main
//   program reads as a number holding one, and with the bias box the bias leads
//   (CollectMainProgramInputs); the chosen kinds' pass tables and, with the profile box,
//   profile lists (CollectCoordInputs); every flank row following its process as it stands
//   (its box ticked, a second stage only of a process in two stages, and with two stages the
//   second stage in the grid) and planned with a whole pass count;
// - the numbers: non-empty program numbers (blanks only are none); no empty number of a
//   program of the controller that a line written calls (EmptyCalledProgramMessage:
//   TextBox_PP1, PP2 and PP6 always, PP3 and PP5 with a process block, the boxes of
//   CoordKindCalledBoxes of each kind written; TextBox_P4..P7, which no line calls, may stay
//   empty); every number a line takes readable as a program number (the main program's and
//   each kind's written "O" and digits, blanks after them at most, since the export names the
//   file by those digits; each row's and each called box's "O" or "P" and digits, blanks
//   anywhere; UnreadableProgramNumberMessage, UnreadableRowNumberMessage); each row's program
//   number the number of the program written for its stage's kind (a flank row: one the export
//   writes to a file; a tooth-alignment row: the one whose body the main program copies); no
//   two of those programs, nor one of them and the main program, under one number; no program
//   of the controller that the job calls (the sub-programs TextBox_PP1..PP6, the process
//   programs TextBox_P2..P7) under the number of the main program or of a program written. Two
//   of the controller's programs may share a number: the controller's program serves both
//   calls. Numbers are compared as a controller reads them (ProgramNumberValue): "O06011",
//   "O 6011" and "P6011" are one program; the texts stay as typed in the lines and file names.
// A cell that is empty, no number or out of range, a plan that cannot be machined, a result of
// a calculation that is empty, or a hand that is none, is raised with a text that names the
// sheet and the cell; that and any error that still escapes is shown with its text, a line
// break and "処理を中止します｡" (critical icon). The refusals of the empty grid values, of the
// grid rows against their processes and of the program numbers carry the same icon; "not
// computed" (kNotComputedMessage), a stage name or a text that cannot be used, and the
// controller, none. An error after the checks (a main program longer than the host's 16-bit
// row counter reaches, 32,767 rows: 6) leaves both program sheets as they were.
#pragma once

#include <string>
#include <string_view>

#include "runtime/Array.h"

namespace krv::nc {

struct NcOutputForm;

inline constexpr std::string_view kMissingProgramNumberMessage =
    "プログラム番号が入力されていません。\r\n処理を中止します｡";
/// "「" & text & "」はNCプログラムに使えません。" CR LF "処理を中止します｡"
std::string UnusableNcTextMessage(const std::string& text);

/// The messages of the program numbers name a grid row as "工程 " & row & "（" & stage & "）";
/// each ends with CR LF "処理を中止します｡".
/// Row & "の座標プログラム番号「" & number & "」は作成する座標プログラムに有りません。": the
/// row's kind has no program written (a flank kind's program numbered as a tooth-alignment one).
std::string UnwrittenProgramMessage(int row, const std::string& stage, const std::string& number);
/// Row & "の座標プログラム番号「" & number & "」は、この工程の座標プログラム「" & own &
/// "」の番号ではありません。": the row calls a program other than its own kind's.
std::string ForeignProgramMessage(int row, const std::string& stage, const std::string& number,
                                  const std::string& own);
/// Row & "と" & other row & "の座標プログラム番号「" & number & "」が重複しています。": the
/// programs of two rows' kinds under one number.
std::string SharedProgramNumberMessage(int row, const std::string& stage, int other_row,
                                       const std::string& other_stage, const std::string& number);
/// Row & "の座標プログラム番号「" & number & "」はメインプログラムの番号と重複しています。"
std::string MainProgramNumberSharedMessage(int row, const std::string& stage,
                                           const std::string& number);
/// Row & "の座標プログラム番号「" & number & "」は、「O」か「P」に数字が続くプログラム番号では
/// ありません。": a row's number that its call would not name a program with.
std::string UnreadableRowNumberMessage(int row, const std::string& stage,
                                       const std::string& number);

/// "ポスト設定の「" & box & "」の" & ("サブプログラム番号" for TextBox_PP1..6, "加工プログラム番号"
/// for TextBox_P2..7) & "「" & number & "」は" & program & "の番号と重複しています。", where
/// program is "メインプログラム" or a row & "の座標プログラム".
std::string CalledProgramSharedMessage(const std::string& box, const std::string& number,
                                       const std::string& program);
/// "ポスト設定の「" & box & "」の" & ("サブプログラム番号" or "加工プログラム番号", as in
/// CalledProgramSharedMessage) & "が空欄です。": the number of a program that a line written
/// would call, empty or blanks only.
std::string EmptyCalledProgramMessage(const std::string& box);
/// A box's number that does not read as a program number: place & "「" & number & "」は、" &
/// letters & "に数字が続くプログラム番号ではありません。", where for TextBox_MP place is
/// "NC出力設定の「TextBox_MP」のメインプログラム番号" and letters "「O」", for a coordinate
/// program's box (TextBox_C_...) "ポスト設定の「" & box & "」の座標プログラム番号" and "「O」", for
/// a sub-program or process-program box as in CalledProgramSharedMessage and "「O」か「P」".
std::string UnreadableProgramNumberMessage(const std::string& box, const std::string& number);
/// Row & "の" & caption & "（" & box & "）が空欄です。": a grid row's box whose text is the value
/// of a word (caption "回転数" for TextBox r + 20, "送り" for TextBox r + 30), empty or blanks only.
std::string EmptyGridValueMessage(int row, const std::string& stage, const std::string& caption,
                                  const std::string& box);
/// Row & "は、「" & sheet & "」の" & cell & "が「なし」のため有りません。" CR LF
/// "NC出力フォームの「" & process & "」のチェックを付け直して、工程を作り直して下さい。": a
/// second-stage row of a process now planned in one stage (cell: its row 22).
std::string StaleStageRowMessage(int row, const std::string& stage, const std::string& sheet,
                                 const std::string& cell, const std::string& process);
/// "「" & sheet & "」の" & cell & "が「あり」ですが、" & row & "の第2段「" & second &
/// "」が有りません。" CR LF and the second line of StaleStageRowMessage: a process planned in
/// two stages whose second-stage row is missing from the grid.
std::string MissingSecondStageMessage(int row, const std::string& stage, const std::string& sheet,
                                      const std::string& cell, const std::string& second,
                                      const std::string& process);
/// Row & "の「" & process & "」に、NC出力フォームでチェックが付いていません。" CR LF "「" &
/// process & "」のチェックを付けて、工程を作り直して下さい。": a row of a process whose box is
/// not ticked while its pass table is computed (not ticked and not computed: kNotComputedMessage).
std::string UncheckedProcessMessage(int row, const std::string& stage, const std::string& process);

/// The create action (CommandButton_Create).
void CreateNcPrograms(NcOutputForm& self);
/// Every check before anything is written; false after its message.
bool CheckNcInputs(const krv::Array& names);

}  // namespace krv::nc
