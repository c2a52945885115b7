// nc/NcCreate.h: the NC output form's create action. It keeps the form's settings on
// "DB連携保存" (CheckBox_memorize ticked first), reads the macro-variable names, checks every
// input the writers use, and only then writes the coordinate programs and the main program.
//
// Checks, in this order, each with its message and nothing written on failure: the name list
// (every name a writer uses; ReadMacroVariableNames shows its own message); the controller
// ("FANUC MELDAS" or "Kashifuji"); every visible grid stage one of the eleven names
// ("工程名称不良"), a flank stage planned with a whole pass count; the chosen kinds' pass
// tables and profile lists (CollectCoordInputs); non-empty program numbers; each tooth-alignment
// row's program number among the coordinate programs to be written; and the NC texts:
// tool and offset texts empty or starting with a capital letter, no CR, LF, "(" or ")" in any
// text that enters an NC line. An error that still escapes is shown with its text.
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
/// CR LF "処理を中止します｡": a tooth-alignment row of the grid whose program is not written.
std::string UnwrittenAlignmentProgramMessage(int row, const std::string& number);

/// The create action (CommandButton_Create).
void CreateNcPrograms(NcOutputForm& self);
/// Every check before anything is written; false after its message.
bool CheckNcInputs(const krv::Array& names);

}  // namespace krv::nc
