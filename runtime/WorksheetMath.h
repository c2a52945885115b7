// runtime/WorksheetMath.h: the host's worksheet functions that need no sheet.
#pragma once

#include <cstdint>

#include "runtime/Value.h"

namespace krv {

/// Transpose: a 2-D r x c array with any bounds becomes a 1-based c x r array; a 1-D array
/// becomes a 1-based n x 1 column. Empty elements stay Empty. An unallocated or empty array,
/// or one of three dimensions or more, raises 13.
Array Transpose(const Array& a);
/// The worksheet's ROUND(x, digits): halves away from zero, the operand first taken at 15
/// significant digits, rounded in decimal (ROUND(2.675, 2) = 2.68, ROUND(-2.5, 0) = -3,
/// ROUND(1234, -2) = 1200); any number of digits, negative ones rounding left of the point.
double RoundHalfAway(double x, int digits);
/// RoundUp/RoundDown(x, digits): away from / toward zero, the operand first taken at 15
/// significant digits (RoundDown(0.29 * 100, 0) = 29).
double RoundUp(double x, int digits);
double RoundDown(double x, int digits);
/// Max/Min over the numbers in an array (texts, Booleans and blanks ignored; Dates count
/// by their serial); 0 when none. An error value among the elements raises 1004, the host's
/// failure of a worksheet function.
double Max(const Array& a);
double Min(const Array& a);
/// Count: elements holding numbers or Dates; CountA: non-Empty elements ("" counts).
int32_t Count(const Array& a);
int32_t CountA(const Array& a);

}  // namespace krv
