#include "runtime/Convert.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "runtime/Checked.h"
#include "runtime/Dates.h"
#include "runtime/Decimal.h"
#include "runtime/Errors.h"
#include "runtime/Utf8.h"

namespace krv {
namespace {

[[noreturn]] void TypeMismatch() { throw RuntimeError(err::kTypeMismatch); }
[[noreturn]] void InvalidNull() { throw RuntimeError(err::kInvalidNull); }

// The text in the ASCII form the number grammar reads: full-width digits, point, signs,
// exponent letters and the ideographic space map to their ASCII forms as NFKC maps them.
// Any other non-ASCII character makes the text non-numeric (nullopt).
std::optional<std::string> NumericAscii(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = 0;
    const uint32_t cp = detail::CodePointAt(s, i, &n);
    i += n;
    if (n == 1 && cp < 0x80) { out += static_cast<char>(cp); continue; }
    if (n == 1) return std::nullopt;  // malformed byte
    if (cp >= 0xFF10 && cp <= 0xFF19) out += static_cast<char>('0' + (cp - 0xFF10));
    else if (cp == 0xFF0E) out += '.';
    else if (cp == 0xFF0B) out += '+';
    else if (cp == 0xFF0D) out += '-';
    else if (cp == 0xFF45) out += 'e';
    else if (cp == 0xFF25) out += 'E';
    else if (cp == 0x3000) out += ' ';
    else return std::nullopt;
  }
  return out;
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ASCII case-insensitive equality with a lower-case `lower`.
bool LCaseEquals(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = (s[i] >= 'A' && s[i] <= 'Z') ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// The number grammar of IsNumeric and CDbl on ASCII text:
//   blanks* [+|-] (digits [. digits*] | . digits) [(e|E) [+|-] digits] blanks*
// nullopt when the text does not match; 6 when the number is too large for a Double.
std::optional<double> ParseNumber(std::string_view ascii) {
  std::size_t b = 0, e = ascii.size();
  while (b < e && IsBlankChar(ascii[b])) ++b;
  while (e > b && IsBlankChar(ascii[e - 1])) --e;
  std::string_view s = ascii.substr(b, e - b);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string digits;
  int exponent10 = 0;
  std::size_t mantissa_digits = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i, ++mantissa_digits) digits += s[i];
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && IsDigit(s[i]); ++i, ++mantissa_digits) {
      digits += s[i];
      --exponent10;
    }
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    if (i == s.size() || !IsDigit(s[i])) return std::nullopt;
    long exp = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      if (exp < 100000) exp = exp * 10 + (s[i] - '0');  // beyond that only the sign matters
    }
    exponent10 += static_cast<int>(exp_negative ? -exp : exp);
  }
  if (i != s.size()) return std::nullopt;
  return detail::DecimalToDouble(digits, exponent10, negative);
}

std::string IntegerText(int32_t n) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

// Round half to even, then range-check for a signed integer of the given range.
double RoundToEvenChecked(double d, double lo, double hi) {
  if (!std::isfinite(d)) throw RuntimeError(err::kOverflow);
  // nearbyint in the default rounding mode (to nearest) sends halves to the even neighbour.
  const double r = std::nearbyint(d);
  if (r < lo || r > hi) throw RuntimeError(err::kOverflow);
  return r;
}

}  // namespace

double ToDouble(const Value& v) {
  switch (v.kind()) {
    case Kind::Empty: return 0;
    case Kind::Null: InvalidNull();
    case Kind::Boolean: return v.AsBoolean() ? -1 : 0;
    case Kind::Integer: return v.AsInteger();
    case Kind::Long: return v.AsLong();
    case Kind::Double: return Finite(v.AsDouble());
    case Kind::Date: return Finite(v.AsDate());  // a NaN or infinite serial is no date
    case Kind::String: {
      const auto ascii = NumericAscii(v.AsString());
      if (!ascii) TypeMismatch();
      const auto d = ParseNumber(*ascii);
      if (!d) TypeMismatch();
      return *d;
    }
    case Kind::Object:
    case Kind::Error:
    case Kind::Array: break;
  }
  TypeMismatch();
}

std::string ToText(const Value& v) {
  switch (v.kind()) {
    case Kind::Empty: return std::string();
    case Kind::Null: InvalidNull();
    case Kind::Boolean: return v.AsBoolean() ? "True" : "False";
    case Kind::Integer: return IntegerText(v.AsInteger());
    case Kind::Long: return IntegerText(v.AsLong());
    case Kind::Double: return DoubleToText(v.AsDouble());
    case Kind::Date: return DateToText(v.AsDate());
    case Kind::String: return v.AsString();
    case Kind::Error: return "Error " + IntegerText(v.AsError());
    case Kind::Object:
    case Kind::Array: break;
  }
  TypeMismatch();
}

std::string ToTextOrEmpty(const Value& v) { return v.IsNull() ? std::string() : ToText(v); }

std::string DoubleToText(double d) {
  if (!std::isfinite(d)) throw RuntimeError(err::kOverflow);
  const detail::Digits15 x = detail::ToDigits15(d);
  if (x.zero) return "0";
  int n = 15;  // significant digits without trailing zeros
  while (n > 1 && x.digits[n - 1] == '0') --n;
  std::string out;
  if (x.negative) out += '-';
  const int e = x.exponent;
  if (e <= -5 || e >= 15) {  // below 1E-04 or from 1E+15: "1.5E-07", "1E+20"
    out += x.digits[0];
    if (n > 1) {
      out += '.';
      out.append(x.digits + 1, static_cast<std::size_t>(n - 1));
    }
    out += e < 0 ? "E-" : "E+";
    const int a = e < 0 ? -e : e;
    if (a < 10) out += '0';
    out += IntegerText(a);
  } else if (e < 0) {  // 0.000123
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out.append(x.digits, static_cast<std::size_t>(n));
  } else {  // 1250.005, 1000
    const int int_digits = e + 1;
    for (int i = 0; i < int_digits; ++i) out += i < n ? x.digits[i] : '0';
    if (n > int_digits) {
      out += '.';
      out.append(x.digits + int_digits, static_cast<std::size_t>(n - int_digits));
    }
  }
  return out;
}

int16_t CInt(double d) {
  return static_cast<int16_t>(RoundToEvenChecked(d, -32768.0, 32767.0));
}

int32_t CLng(double d) {
  return static_cast<int32_t>(RoundToEvenChecked(d, -2147483648.0, 2147483647.0));
}

int16_t CInt(const Value& v) {
  if (v.kind() == Kind::Integer) return v.AsInteger();
  return CInt(ToDouble(v));
}

int32_t CLng(const Value& v) {
  if (v.kind() == Kind::Integer) return v.AsInteger();
  if (v.kind() == Kind::Long) return v.AsLong();
  return CLng(ToDouble(v));
}

bool CBool(const Value& v) {
  switch (v.kind()) {
    case Kind::Empty: return false;
    case Kind::Null: InvalidNull();
    case Kind::Boolean: return v.AsBoolean();
    case Kind::String: {
      std::string_view s = v.AsString();
      while (!s.empty() && IsBlankChar(s.front())) s.remove_prefix(1);
      while (!s.empty() && IsBlankChar(s.back())) s.remove_suffix(1);
      if (LCaseEquals(s, "true")) return true;
      if (LCaseEquals(s, "false")) return false;
      return ToDouble(v) != 0;
    }
    default: return ToDouble(v) != 0;
  }
}

double CDate(const Value& v) {
  switch (v.kind()) {
    case Kind::Null: InvalidNull();
    case Kind::String: {
      double serial = 0;
      if (!ParseDate(v.AsString(), &serial)) TypeMismatch();
      return serial;
    }
    default: return ToDouble(v);
  }
}

double Val(std::string_view s) {
  // The host's Val skips blanks, tabs and line feeds anywhere ("1 2" is 12) and stops at the
  // first character that cannot continue the number.
  auto skip = [&](std::size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    return i;
  };
  std::size_t i = skip(0);
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    i = skip(i + 1);
  }
  std::string digits;
  int exponent10 = 0;
  bool seen_point = false;
  for (; i < s.size(); i = skip(i + 1)) {
    if (IsDigit(s[i])) {
      digits += s[i];
      if (seen_point) --exponent10;
    } else if (s[i] == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (digits.empty()) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = skip(i + 1);
    bool exp_negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
      exp_negative = s[j] == '-';
      j = skip(j + 1);
    }
    long exp = 0;
    bool any = false;
    for (; j < s.size() && IsDigit(s[j]); j = skip(j + 1)) {
      any = true;
      if (exp < 100000) exp = exp * 10 + (s[j] - '0');
    }
    if (any) exponent10 += static_cast<int>(exp_negative ? -exp : exp);
  }
  return detail::DecimalToDouble(digits, exponent10, negative);
}

bool IsNumericText(std::string_view s) {
  const auto ascii = NumericAscii(s);
  if (!ascii) return false;
  try {
    return ParseNumber(*ascii).has_value();
  } catch (const RuntimeError&) {
    return false;  // numeric in form but too large for a Double: CDbl would fail
  }
}

bool IsNumeric(const Value& v) {
  switch (v.kind()) {
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Long:
    case Kind::Double: return true;
    case Kind::String: return IsNumericText(v.AsString());
    default: return false;
  }
}

double Int(double x) { return std::floor(x); }
double Fix(double x) { return std::trunc(x); }

double Round(double x, int digits) {
  if (digits < 0) throw RuntimeError(err::kInvalidArgument);
  (void)Finite(x);
  // A double of 2^52 and above has no fraction; one with more than 308 decimals asked for
  // cannot change at that precision in any case the program meets.
  if (std::fabs(x) >= 4503599627370496.0 || digits > 308) return x;
  // to_chars in fixed form rounds the exact binary value of x to `digits` decimals, an exact
  // tie to the even neighbour: Round(0.125, 2) = 0.12 (0.125 is exact), Round(2.5) = 2.
  // A decimal that is not exact in binary rounds by the side it really lies on:
  // 2.675 is 2.67499999999999982236431605997495353221893310546875, so Round(2.675, 2) = 2.67.
  char buf[700];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, digits);
  double out = 0;
  std::from_chars(buf, r.ptr, out);
  return out == 0 ? 0.0 : out;
}

bool EqualsTrue(const Value& v, bool accept_text) {
  switch (v.kind()) {
    case Kind::Boolean: return v.AsBoolean();
    case Kind::Integer: return v.AsInteger() == -1;
    case Kind::Long: return v.AsLong() == -1;
    case Kind::Double: return v.AsDouble() == -1;
    case Kind::String: return accept_text && v.AsString() == "True";
    default: return false;
  }
}

bool IsBlank(const Value& v) {
  return v.IsEmpty() || (v.IsString() && v.AsString().empty());
}

}  // namespace krv
