// runtime/Checked.h: checked arithmetic. Formulas divide with Div and take roots with Sqrt,
// so that a zero divisor raises 11, a negative radicand 5 and any non-finite result 6:
// no inf or NaN ever reaches a cell or a stored result. Counters kept as the host's 16-bit
// Integer are stepped with Int16/Step, so that a result outside -32768..32767 raises 6 as the
// host's Integer arithmetic does, instead of wrapping round.
//
//   const double r = krv::Div(h * h + 0.25 * c * c, 2 * h);   // 11 for h = 0
//   krv::Step(row, rows);                                     // 6 past row 32767
#pragma once

#include <cmath>
#include <cstdint>

#include "runtime/Errors.h"

namespace krv {

/// x itself when finite; error 6 (overflow) for inf or NaN.
inline double Finite(double x) {
  if (!std::isfinite(x)) throw RuntimeError(err::kOverflow);
  return x;
}

/// a / b; 11 when b is zero (0/0 included), 6 when the quotient is not finite.
inline double Div(double a, double b) {
  if (b == 0) throw RuntimeError(err::kDivisionByZero);
  return Finite(a / b);
}

/// Square root; 5 for a negative argument (the host's Sqr), 6 for a non-finite one.
inline double Sqrt(double x) {
  if (x < 0) throw RuntimeError(err::kInvalidArgument);
  return Finite(std::sqrt(Finite(x)));
}

/// Integer power by repeated multiplication, as the program's small powers are written
/// (x^2 = x * x). n must be 0..8.
inline double Pow(double x, int n) {
  double r = 1;
  for (int i = 0; i < n; ++i) r *= x;
  return Finite(r);
}

/// x as the host's 16-bit Integer; 6 (overflow) outside -32768..32767. The host never wraps
/// an Integer round: a sum, difference or product that leaves the range raises 6.
constexpr int16_t Int16(std::int64_t x) {
  if (x < INT16_MIN || x > INT16_MAX) throw RuntimeError(err::kOverflow);
  return static_cast<int16_t>(x);
}

/// counter += by as Integer arithmetic (6 when the sum leaves the range, the counter then
/// unchanged); returns the counter.
constexpr int16_t& Step(int16_t& counter, std::int64_t by = 1) {
  counter = Int16(counter + by);
  return counter;
}

}  // namespace krv
