// runtime/Format.h: the host's Format function for the patterns the program uses.
//
// Numbers: "0", "0.0", "0.000", "0.0000" (fixed decimals) and "#.###" (no leading zero,
// trailing point for whole numbers: Format(90, "#.###") = "90.", Format(0.5, "#.###") = ".5").
// The value is first taken at 15 significant digits, then rounded half away from zero
// (Format(2.00005, "0.0000") = "2.0001" where printf gives "2.0000"); a negative value that
// rounds to zero keeps its sign ("-0.0000"). Dates: "yyyy/m/d", "yyyy/m/d h:mm:ss",
// "yyyy/mm/dd", "h:mm:ss". Decimal separator always ".".
#pragma once

#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace krv {

std::string Format(const Value& v, std::string_view pattern);
std::string Format(double d, std::string_view pattern);

}  // namespace krv
