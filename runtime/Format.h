// runtime/Format.h: the host's Format function for the patterns the program uses.
//
// Numbers: "0", "0.0", "0.000", "0.0000" (fixed decimals) and "#.###" (no leading zero,
// trailing point for whole numbers: Format(90, "#.###") = "90.", Format(0.5, "#.###") = ".5").
// The value is first taken at 15 significant digits, then rounded half away from zero
// (Format(2.00005, "0.0000") = "2.0001" where printf gives "2.0000"); a negative value that
// rounds to zero keeps its sign ("-0.0000"). Dates: "yyyy/m/d", "yyyy/m/d h:mm:ss",
// "yyyy/mm/dd", "h:mm:ss" (tokens yyyy yy m mm d dd h hh n nn s ss; "m" after an hour or
// before seconds is minutes). Decimal separator always ".".
//
// Number patterns in general: "0" and "#" placeholders, an optional point, then decimal "0"s
// (always shown) followed by "#"s (shown when not zero): "0.0#" gives "7.5" and "7.13".
// An unknown pattern raises 5. An empty pattern writes the value as CStr does.
// The Value overload: numeric texts are formatted as numbers and date texts with a date
// pattern as dates, any other text is returned unchanged; Empty formats as 0, Booleans as
// -1/0; Null raises 94, error values, objects and arrays 13.
#pragma once

#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace krv {

std::string Format(const Value& v, std::string_view pattern);
std::string Format(double d, std::string_view pattern);

}  // namespace krv
