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
/// "「" & sheet & "」の" & value_cell & "（" & value & "）が、この工程の" & bound_name & " " &
/// bound_cell & "（" & bound & "）より大きくなっています。": a value of the pass plan above the
/// start (bound_name "開始値") or the switch value ("切替値") it must not exceed, so that its
/// stage would take a negative number of passes. Values as CStr writes them ("0.4", "1").
std::string AboveItsStartMessage(const std::string& sheet, std::string_view value_cell,
                                 double value, std::string_view bound_name,
                                 std::string_view bound_cell, double bound);
/// "「" & sheet & "」の" & cut_cells & "が空欄で、" & from_cell & "と" & to_cell & "が等しい（" &
/// value & "）ため、切込みが0になります。": a cut per pass left blank, which the plan fills in
/// from a stock of 0 (cut_cells one cell, or two joined with "と").
std::string ZeroCutMessage(const std::string& sheet, std::string_view cut_cells,
                           std::string_view from_cell, std::string_view to_cell, double value);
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
