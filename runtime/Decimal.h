// runtime/Decimal.h: decimal digit strings of doubles, shared by CStr, Format and the
// worksheet rounding functions. Internal to the runtime.
//
// The host takes a Double at 15 significant digits before it writes or rounds it, so that
// 28.999999999999996 (100 * 0.29) is 29.0000000000000 and 2.00005 stays 2.00005. All
// rounding here works on those digits in decimal, never by scaling doubles.
#pragma once

#include <string>

namespace krv::detail {

/// |x| rounded to 15 significant digits: x = sign · d0.d1…d14 · 10^exponent.
/// For x = 0 every digit is '0' and exponent is 0. x must be finite.
struct Digits15 {
  char digits[15];
  int exponent = 0;
  bool negative = false;
  bool zero = true;
};
Digits15 ToDigits15(double x);

enum class RoundMode { HalfAwayFromZero, AwayFromZero, TowardZero };

/// The magnitude of the 15-digit value scaled by 10^decimals and rounded to an integer with
/// `mode`, as a digit string without leading zeros ("0" for zero). decimals may be negative.
/// Example: digits of 2.00005, decimals 4, HalfAwayFromZero -> "20001".
std::string ScaledDigits(const Digits15& d, int decimals, RoundMode mode);

/// The double nearest to the decimal `digits` · 10^exponent10 (digits: ASCII digits only),
/// negated when `negative`. Correctly rounded (std::from_chars); 6 when it overflows.
double DecimalToDouble(const std::string& digits, int exponent10, bool negative);

}  // namespace krv::detail
