// nc/NcCreate.h: the NC output form's create action. It keeps the form's settings on
// "DB連携保存" (CheckBox_memorize ticked first), reads the macro-variable names, checks every
// input the writers use, and only then writes the coordinate programs and the main program.
//
// Checks, in this order, each with its message and nothing written on failure: the name list
// (every name a writer uses; ReadMacroVariableNames shows its own message); the controller
// ("FANUC MELDAS" or "Kashifuji"); every visible grid stage one of the eleven names
// ("工程名称不良"); the NC texts: tool and offset texts empty or starting with a capital
// letter, no CR, LF, "(" or ")" in any text that enters an NC line; with a flank stage, a start
// value in C13 of wsZeroEGeneration; the hand in C4 of wsAdjustNcOutput "RH" or "LH" and every
// cell the main program reads as a number holding one (CollectMainProgramInputs); a flank stage
// planned with a whole pass count; the chosen kinds' pass tables and profile lists
// (CollectCoordInputs); non-empty program numbers; each row's program number among the
// coordinate programs about to be written (a flank row: one the export writes to a file; a
// tooth-alignment row: one whose body the main program copies); no two of those programs
// under one number. A cell that is empty or no number, or a hand that is none, is raised with a
// text that names the sheet and the cell; that and any error that still escapes is shown with
// its text, a line break and "処理を中止します｡" (critical icon).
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

/// "工程 " & row & " の座標プログラム番号「" & number & "」は作成する座標プログラムに有りません。"
/// CR LF "処理を中止します｡": a row of the grid whose program is not written.
std::string UnwrittenProgramMessage(int row, const std::string& number);
/// "工程 " & row & " と工程 " & other & " の座標プログラム番号「" & number & "」が重複しています。"
/// CR LF "処理を中止します｡": the programs of two rows' stages under one number.
std::string SharedProgramNumberMessage(int row, int other_row, const std::string& number);

/// The create action (CommandButton_Create).
void CreateNcPrograms(NcOutputForm& self);
/// Every check before anything is written; false after its message.
bool CheckNcInputs(const krv::Array& names);

}  // namespace krv::nc
