#include "runtime/Compare.h"

#include <string>
#include <string_view>

#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv {
namespace {

enum class Class { Null, Number, Text, Invalid };

// Empty sides with the other operand: against a text it is "", otherwise 0.
Class ClassOf(const Value& v) {
  switch (v.kind()) {
    case Kind::Null: return Class::Null;
    case Kind::Empty:
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Long:
    case Kind::Double:
    case Kind::Date: return Class::Number;
    case Kind::String: return Class::Text;
    case Kind::Object:
    case Kind::Error:
    case Kind::Array: break;
  }
  return Class::Invalid;
}

int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

int CompareNumbers(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Texts compare byte by byte; on UTF-8 that is code point order.
int CompareTexts(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

// A number (or Boolean, Date) ordered against a text: numeric text compares as a number,
// any other text is a type mismatch. Empty against a text is the empty text.
int CompareNumberWithText(const Value& number, const std::string& text) {
  if (number.IsEmpty()) return CompareTexts("", text);
  if (!IsNumericText(text)) throw RuntimeError(err::kTypeMismatch);
  return CompareNumbers(ToDouble(number), ToDouble(Value(text)));
}

}  // namespace

bool Equals(const Value& a, const Value& b) {
  const Class ca = ClassOf(a), cb = ClassOf(b);
  if (ca == Class::Invalid || cb == Class::Invalid) throw RuntimeError(err::kTypeMismatch);
  if (ca == Class::Null || cb == Class::Null) return false;
  if (ca == Class::Number && cb == Class::Number) return ToDouble(a) == ToDouble(b);
  // At least one side is a text: the other side is compared by its text, so a number is
  // simply not equal to "N/A" and Boolean True equals the text "True".
  return ToText(a) == ToText(b);
}

int Compare(const Value& a, const Value& b) {
  const Class ca = ClassOf(a), cb = ClassOf(b);
  if (ca == Class::Invalid || cb == Class::Invalid) throw RuntimeError(err::kTypeMismatch);
  if (ca == Class::Null || cb == Class::Null) throw RuntimeError(err::kInvalidNull);
  if (ca == Class::Number && cb == Class::Number) return CompareNumbers(ToDouble(a), ToDouble(b));
  if (ca == Class::Text && cb == Class::Text) return CompareTexts(a.AsString(), b.AsString());
  if (ca == Class::Number) return CompareNumberWithText(a, b.AsString());
  return -CompareNumberWithText(b, a.AsString());
}

}  // namespace krv
