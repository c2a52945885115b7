// nc/TypedCells.h: the cells the NC writers read as numbers, and the texts that name a cell
// that cannot be read. Every refusal raises krv::RuntimeError 13 whose description names the
// sheet (its tab) and the cell; the NC output form's create action shows it with a line break
// and its abort line.
//
//   NumberBlankAsZero(Value(), "ゼロ_E創成図", "C13")   -> 0
//   NumberBlankRefused(Value(), "ゼロ_E創成図", "C13")  -> raises "「ゼロ_E創成図」のC13が空欄です。"
//   NumberBlankAsZero(Value("abc"), ...)                -> raises "…のC13が数値ではありません。"
#pragma once

#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace krv::nc {

/// "「" & sheet & "」の" & address & "が数値ではありません。"
std::string NotANumberMessage(const std::string& sheet, std::string_view address);
/// "「" & sheet & "」の" & address & "が空欄です。"
std::string EmptyCellMessage(const std::string& sheet, std::string_view address);
/// "「" & sheet & "」の" & address & "が0以下です。": a cut per pass the plan divides by.
std::string NotPositiveMessage(const std::string& sheet, std::string_view address);
/// "「" & sheet & "」の" & address & "が「" & first & "」でも「" & second & "」でもありません。"
std::string NeitherChoiceMessage(const std::string& sheet, std::string_view address,
                                 std::string_view first, std::string_view second);
/// "「" & sheet & "」の" & cells & "が空欄です。" CR LF "マクロ「" & command &
/// "」で計算してから、NCプログラムを作成して下さい。": the result of a calculation that the
/// job load clears and a program needs.
std::string EmptyResultMessage(const std::string& sheet, std::string_view cells,
                               std::string_view command);

/// A cell whose blank means 0 (a default the programs may take): what krv::ToDouble makes of
/// it (Empty 0, a numeric text its number); a value that is no number (a text, an error
/// value) raises 13 with NotANumberMessage.
double NumberBlankAsZero(const krv::Value& cell, const std::string& sheet,
                         std::string_view address);
/// A cell the engineer types and no default stands for: as NumberBlankAsZero, but a blank
/// cell (Empty or "") raises 13 with EmptyCellMessage.
double NumberBlankRefused(const krv::Value& cell, const std::string& sheet,
                          std::string_view address);

}  // namespace krv::nc
