/*
 * Implements Format for numbers and dates. A pattern is tried first as a number pattern, written
 * from decimal digits taken at 15 significant digits. It is then tried as a date pattern, written
 * run by run from the parts of a date serial. The Value overload chooses a double, a parsed date
 * text or the text itself by the value's kind, then calls the double overload.
 */
#include "runtime/Format.h"

#include <charconv>
#include <optional>
#include <vector>

#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Dates.h"
#include "runtime/Decimal.h"
#include "runtime/Errors.h"

namespace krv {
namespace {

// A number pattern: integer placeholders, an optional point, decimal placeholders.
// "0" shows a digit always, "#" only when significant; "#.###" has no leading zero, a point
// always and at most three decimals.
struct NumberPattern {
  int min_integer_digits = 0;
  bool point = false;
  int min_decimals = 0;
  int max_decimals = 0;
};

// Integer '0's count toward min_integer_digits and '#'s add nothing; after the point each
// placeholder raises max_decimals, and each '0' before any '#' raises min_decimals: "0.0#" gives
// 1, 1 and 2.
std::optional<NumberPattern> ParseNumberPattern(std::string_view p) {
  if (p.empty()) return std::nullopt;
  NumberPattern n;
  std::size_t i = 0;
  for (; i < p.size() && (p[i] == '0' || p[i] == '#'); ++i) n.min_integer_digits += p[i] == '0';
  if (i < p.size() && p[i] == '.') {
    n.point = true;
    bool seen_hash = false;
    for (++i; i < p.size() && (p[i] == '0' || p[i] == '#'); ++i, ++n.max_decimals) {
      if (p[i] == '#') seen_hash = true;
      else if (seen_hash) return std::nullopt;  // "0.#0" is not a pattern the program uses
      else ++n.min_decimals;
    }
  }
  // Any other character, or a second point, rejects the pattern.
  if (i != p.size()) return std::nullopt;
  return n;
}

std::string FormatNumber(double d, const NumberPattern& p) {
  const detail::Digits15 x = detail::ToDigits15(Finite(d));
  // The magnitude is rounded at max_decimals places, so its last max_decimals digits are the
  // fraction: 90 with "#.###" gives 90000, split into 90 and 000, then written as "90.".
  const std::string mag = detail::ScaledDigits(x, p.max_decimals, detail::RoundMode::HalfAwayFromZero);
  const std::size_t decimals = static_cast<std::size_t>(p.max_decimals);
  std::string integer = mag.size() > decimals ? mag.substr(0, mag.size() - decimals) : "";
  if (integer == "0") integer.clear();
  std::string fraction = mag.size() > decimals ? mag.substr(mag.size() - decimals)
                                               : std::string(decimals - mag.size(), '0') + mag;
  if (mag == "0") fraction.assign(decimals, '0');
  // Trailing zeros past min_decimals are the '#' places, which show only when they are not zero.
  while (fraction.size() > static_cast<std::size_t>(p.min_decimals) && fraction.back() == '0')
    fraction.pop_back();
  std::string out;
  // The sign of the value, not of the rounded result: -0.00001 is "-0.0000".
  if (x.negative) out += '-';
  if (integer.size() < static_cast<std::size_t>(p.min_integer_digits))
    out.append(static_cast<std::size_t>(p.min_integer_digits) - integer.size(), '0');
  out += integer;
  if (p.point) out += '.';
  out += fraction;
  return out;
}

bool IsDatePatternLetter(char c) {
  return c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 'n' || c == 's';
}

bool IsDateLiteral(char c) { return c == '/' || c == ':' || c == ' ' || c == '-' || c == '.'; }

// A date pattern of the tokens yyyy, yy, m, mm, d, dd, h, hh, n, nn, s, ss and the literals
// "/", ":", " ", "-", "."; "m" right after an hour or right before seconds means minutes.
bool IsDatePattern(std::string_view p) {
  if (p.empty()) return false;
  for (char c : p)
    if (!IsDatePatternLetter(c) && !IsDateLiteral(c)) return false;
  return true;
}

// Left-pads the decimal text of n with zeros to width characters; a longer number is written in
// full.
void AppendPadded(std::string& out, int32_t n, std::size_t width) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  for (auto len = static_cast<std::size_t>(r.ptr - buf); len < width; ++len) out += '0';
  out.append(buf, r.ptr);
}

std::string FormatDate(double serial, std::string_view p) {
  struct Run { char letter; std::size_t count; };
  std::vector<Run> runs;
  // Splits the pattern into runs of one repeated character: "h:mm" becomes h, :, mm.
  for (std::size_t i = 0; i < p.size();) {
    std::size_t j = i;
    while (j < p.size() && p[j] == p[i]) ++j;
    runs.push_back({p[i], j - i});
    i = j;
  }
  std::string out;
  char last_letter = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const Run r = runs[k];
    if (IsDateLiteral(r.letter)) {
      out.append(r.count, r.letter);
      continue;
    }
    char letter = r.letter;
    if (letter == 'm') {
      char next_letter = 0;
      // Looks ahead past literals for the next letter, and last_letter also skips literals: in
      // "h:mm" and "mm:ss" the m run is minutes, while in "yyyy/m/d" it is the month.
      for (std::size_t q = k + 1; q < runs.size() && !next_letter; ++q)
        if (!IsDateLiteral(runs[q].letter)) next_letter = runs[q].letter;
      if (last_letter == 'h' || next_letter == 's') letter = 'n';
    }
    // Runs of two or more letters pad to two digits, so "ddd" writes as "dd" does.
    const std::size_t width = r.count >= 2 ? 2 : 1;
    switch (letter) {
      case 'y':
        // Three or more y's give a four-digit year; one or two give its last two digits, so 2024
        // is 24.
        if (r.count >= 3) AppendPadded(out, Year(serial), 4);
        else AppendPadded(out, Year(serial) % 100, 2);
        break;
      case 'm': AppendPadded(out, Month(serial), width); break;
      case 'd': AppendPadded(out, Day(serial), width); break;
      case 'h': AppendPadded(out, Hour(serial), width); break;
      case 'n': AppendPadded(out, Minute(serial), width); break;
      case 's': AppendPadded(out, Second(serial), width); break;
    }
    last_letter = letter;
  }
  return out;
}

}  // namespace

std::string Format(double d, std::string_view pattern) {
  if (const auto p = ParseNumberPattern(pattern)) return FormatNumber(d, *p);
  if (IsDatePattern(pattern)) return FormatDate(d, pattern);
  // An empty pattern fails both checks above, so it is only caught here.
  if (pattern.empty()) return DoubleToText(d);
  throw RuntimeError(err::kInvalidArgument);
}

std::string Format(const Value& v, std::string_view pattern) {
  switch (v.kind()) {
    case Kind::Null: throw RuntimeError(err::kInvalidNull);
    case Kind::String: {
      const std::string& s = v.AsString();
      // A date text is tried only with a date pattern; one that does not parse falls through to
      // the numeric check.
      if (IsDatePattern(pattern)) {
        double serial = 0;
        if (ParseDate(s, &serial)) return Format(serial, pattern);
      }
      // A text that is not a number is returned as it is, as the host does.
      if (!IsNumericText(s)) return s;
      return Format(ToDouble(v), pattern);
    }
    case Kind::Date:
      if (pattern.empty()) return DateToText(v.AsDate());
      return Format(v.AsDate(), pattern);
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Long:
    case Kind::Double:
      // With no pattern the value is written as ToText writes it; otherwise its double goes
      // through the double overload.
      if (pattern.empty()) return ToText(v);
      return Format(ToDouble(v), pattern);
    case Kind::Empty: return pattern.empty() ? std::string() : Format(0.0, pattern);
    // Objects, error values and arrays leave the switch and raise 13.
    case Kind::Object:
    case Kind::Error:
    case Kind::Array: break;
  }
  throw RuntimeError(err::kTypeMismatch);
}

}  // namespace krv
