#include "nc/TypedCells.h"

#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::nc {

namespace {
// Shared prefix of every message: the sheet in corner brackets followed by the address, so sheet
// "S" and address "C13" give 「S」のC13.
std::string Named(const std::string& sheet, std::string_view address) {
  return "「" + sheet + "」の" + std::string(address);
}
}  // namespace

std::string NotANumberMessage(const std::string& sheet, std::string_view address) {
  return Named(sheet, address) + "が数値ではありません。";
}

std::string EmptyCellMessage(const std::string& sheet, std::string_view address) {
  return Named(sheet, address) + "が空欄です。";
}

std::string NotPositiveMessage(const std::string& sheet, std::string_view address) {
  return Named(sheet, address) + "が0以下です。";
}

std::string NeitherChoiceMessage(const std::string& sheet, std::string_view address,
                                 std::string_view first, std::string_view second) {
  return Named(sheet, address) + "が「" + std::string(first) + "」でも「" + std::string(second) +
         "」でもありません。";
}

std::string AboveItsStartMessage(const std::string& sheet, std::string_view value_cell,
                                 double value, std::string_view bound_name,
                                 std::string_view bound_cell, double bound) {
  // Both numbers go through DoubleToText, so the message shows the compared values as text beside
  // their cells.
  return Named(sheet, value_cell) + "（" + DoubleToText(value) + "）が、この工程の" +
         std::string(bound_name) + " " + std::string(bound_cell) + "（" + DoubleToText(bound) +
         "）より大きくなっています。";
}

std::string ZeroCutMessage(const std::string& sheet, std::string_view cut_cells,
                           std::string_view from_cell, std::string_view to_cell, double value) {
  return Named(sheet, cut_cells) + "が空欄で、" + std::string(from_cell) + "と" +
         std::string(to_cell) + "が等しい（" + DoubleToText(value) + "）ため、切込みが0になります。";
}

std::string EmptyResultMessage(const std::string& sheet, std::string_view cells,
                               std::string_view command) {
  // The first line is exactly EmptyCellMessage's text, so it reads like any other blank-cell
  // refusal; the command follows after CR LF.
  return EmptyCellMessage(sheet, cells) + "\r\nマクロ「" + std::string(command) +
         "」で計算してから、NCプログラムを作成して下さい。";
}

double NumberBlankAsZero(const Value& cell, const std::string& sheet, std::string_view address) {
  try {
    return ToDouble(cell);
  } catch (const RuntimeError&) {
    // The conversion's own text would name neither the sheet nor the cell.
    throw RuntimeError(err::kTypeMismatch, NotANumberMessage(sheet, address));
  }
}

double NumberBlankRefused(const Value& cell, const std::string& sheet, std::string_view address) {
  // The blank test must come before the conversion, which would otherwise return 0 for an Empty
  // cell instead of refusing it.
  if (IsBlank(cell)) throw RuntimeError(err::kTypeMismatch, EmptyCellMessage(sheet, address));
  return NumberBlankAsZero(cell, sheet, address);
}

}  // namespace krv::nc
