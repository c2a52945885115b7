// nc/NcCreate.h: the NC output form's create action. It keeps the form's settings on
// "DB連携保存" (CheckBox_memorize ticked first), reads the macro-variable names, checks every
// input the writers use, and only then writes the coordinate programs and the main program.
//
// Checks, in this order, each with its message and nothing written on failure: the name list
// (every name a writer uses; ReadMacroVariableNames shows its own message); the controller
// ("FANUC MELDAS" or "Kashifuji"); every visible grid stage one of the eleven names
// ("工程名称不良"); the NC texts: tool and offset texts empty or starting with a capital
// letter, no CR, LF, "(" or ")" in any text that enters an NC line; with a flank stage, a start
// value in C13 of wsZeroEGeneration; the cells the pass plan reads (CheckPlanCells); the hand
// in C4 of wsAdjustNcOutput "RH" or "LH", every cell the main program reads as a number holding
// one, and with the bias box the bias leads (CollectMainProgramInputs); a flank stage planned
// with a whole pass count; the chosen kinds' pass tables and, with the profile box, profile
// lists (CollectCoordInputs); non-empty program numbers; each row's program number the number
// of the program written for its stage's kind (a flank row: one the export writes to a file; a
// tooth-alignment row: the one whose body the main program copies); no two of those programs,
// nor one of them and the main program, under one number. A cell that is empty, no number or
// out of range, a result of a calculation that is empty, or a hand that is none, is raised
// with a text that names the sheet and the cell; that and any error that still escapes is
// shown with its text, a line break and "処理を中止します｡" (critical icon).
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

/// The create action (CommandButton_Create).
void CreateNcPrograms(NcOutputForm& self);
/// Every check before anything is written; false after its message.
bool CheckNcInputs(const krv::Array& names);

}  // namespace krv::nc
