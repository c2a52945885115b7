/*
 * Turns text typed into a cell into a value. Empty text gives Empty, a plain number gives a Double
 * and TRUE or FALSE in any ASCII case gives a Boolean. Text with a slash that ParseDate accepts
 * gives a Date, and anything else stays text.
 */
#include "workbench/TypedInput.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "runtime/Dates.h"
#include "runtime/Text.h"

namespace krv::workbench {

namespace {

// Blanks, sign, digits with at most one point, optional exponent, blanks: nothing else.
bool ParseNumber(std::string_view s, double* out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // from_chars takes neither '+' nor a leading blank, so the sign is taken off here; " -1.5e3 "
  // gives -1500.
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Requiring a digit or point first rejects "inf", "nan" and a second sign such as "-+5".
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return false;
  double d = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d,
                                         std::chars_format::general);
  // Trailing text fails the parse: "1e" stops at 'e' and is refused.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return false;
  *out = negative ? -d : d;
  return true;
}

}  // namespace

krv::Value ParseTypedInput(std::string_view text) {
  if (text.empty()) return {};
  double d = 0;
  if (ParseNumber(text, &d)) return krv::Value(d);
  if (EqualsIgnoringAsciiCase(text, "TRUE")) return krv::Value(true);
  if (EqualsIgnoringAsciiCase(text, "FALSE")) return krv::Value(false);
  // Only text with a slash is offered to ParseDate, so "12:30" stays text.
  if (text.find('/') != std::string_view::npos && krv::ParseDate(text, &d)) {
    return krv::Value::Date(d);
  }
  return krv::Value(text);
}

}  // namespace krv::workbench
