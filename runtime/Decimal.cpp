/*
 * Turns doubles into 15 significant decimal digits and rounds them as decimal strings. ToDigits15
 * takes the digits and the exponent from std::to_chars. ScaledDigits cuts those digits at a
 * decimal place and rounds them, carrying in text. DecimalToDouble turns a digit string and a
 * power of ten back into a double and raises 6 on overflow.
 */
#include "runtime/Decimal.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "runtime/Errors.h"

namespace krv::detail {

Digits15 ToDigits15(double x) {
  Digits15 d;
  std::memset(d.digits, '0', sizeof d.digits);
  if (x == 0) return d;
  d.zero = false;
  d.negative = x < 0;
  // "d.dddddddddddddde±XX": 14 decimals in scientific form are 15 significant digits,
  // correctly rounded from the exact binary value (and the exponent carries 9.99…5 up).
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, d.negative ? -x : x,
                               std::chars_format::scientific, 14);
  // buf holds the leading digit, the point at buf[1], 14 digits from buf[2] and 'e' at buf[16];
  // 28.999999999999996 gives digits 290000000000000 and exponent 1.
  d.digits[0] = buf[0];
  std::memcpy(d.digits + 1, buf + 2, 14);
  const char* e = buf + 17;  // after 'e'
  int exponent = 0;
  // from_chars accepts a leading '-' but not '+', so only a plus sign is skipped.
  std::from_chars(*e == '+' ? e + 1 : e, r.ptr, exponent);
  d.exponent = exponent;
  return d;
}

std::string ScaledDigits(const Digits15& d, int decimals, RoundMode mode) {
  if (d.zero) return "0";
  // Digit i stands for 10^(exponent - i); keep those at or above 10^-decimals.
  const long kept = static_cast<long>(d.exponent) + decimals + 1;
  if (kept >= 15) {
    std::string out(d.digits, 15);
    out.append(static_cast<std::size_t>(kept - 15), '0');
    return out;
  }
  bool up = false;
  // With no digit kept, the value is below one unit; only a leading digit just past the kept place
  // (kept 0) can round half up.
  if (kept <= 0) {
    if (mode == RoundMode::AwayFromZero) up = true;
    else if (mode == RoundMode::HalfAwayFromZero) up = kept == 0 && d.digits[0] >= '5';
    return up ? "1" : "0";
  }
  std::string out(d.digits, static_cast<std::size_t>(kept));
  if (mode == RoundMode::HalfAwayFromZero) {
    up = d.digits[kept] >= '5';
  } else if (mode == RoundMode::AwayFromZero) {
    for (long i = kept; i < 15 && !up; ++i) up = d.digits[i] != '0';
  }
  if (up) {
    long i = kept - 1;
    // Carry through trailing nines: 999 becomes 000, then a '1' is put in front to give 1000.
    for (; i >= 0 && out[i] == '9'; --i) out[i] = '0';
    if (i >= 0) ++out[i];
    else out.insert(out.begin(), '1');
  }
  const std::size_t first = out.find_first_not_of('0');
  return first == std::string::npos ? "0" : out.substr(first);
}

double DecimalToDouble(const std::string& digits, int exponent10, bool negative) {
  std::string text = digits;
  text += 'e';
  text += std::to_string(exponent10);
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // Out of range is either overflow or underflow: the count of significant digits plus the
  // exponent decides, so digits 12 with exponent10 400 give 402 and raise 6.
  if (r.ec == std::errc::result_out_of_range) {
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    const long magnitude = static_cast<long>(digits.size() - first) + exponent10;
    if (magnitude > 0) throw RuntimeError(err::kOverflow);
    v = 0;  // below the smallest subnormal
  }
  if (v == 0) return 0.0;  // never a negative zero
  return negative ? -v : v;
}

}  // namespace krv::detail
