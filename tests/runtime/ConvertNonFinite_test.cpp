// Every conversion entry against every kind of value: nothing converts to inf or NaN. A
// non-finite Double or Date serial raises 6 (overflow) from every entry; every other value
// either converts to a finite number / a text or raises the runtime's error.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Format.h"

namespace krv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An entry's result reduced to a double (texts to their length) for the finiteness check.
using Entry = std::function<double(const Value&)>;
// Pairs an entry with the label SCOPED_TRACE prints, so a failure names both the entry and the
// value kind.
struct NamedEntry { const char* name; Entry fn; };

// Format appears three times so that the check reaches it under the default pattern, a number
// pattern and a date pattern.
const NamedEntry kEntries[] = {
    {"ToDouble", [](const Value& v) { return ToDouble(v); }},
    {"CDbl", [](const Value& v) { return CDbl(v); }},
    {"CDate", [](const Value& v) { return CDate(v); }},
    {"CInt", [](const Value& v) { return static_cast<double>(CInt(v)); }},
    {"CLng", [](const Value& v) { return static_cast<double>(CLng(v)); }},
    {"CBool", [](const Value& v) { return CBool(v) ? 1.0 : 0.0; }},
    {"ToText", [](const Value& v) { return static_cast<double>(ToText(v).size()); }},
    {"CStr", [](const Value& v) { return static_cast<double>(CStr(v).size()); }},
    {"ToTextOrEmpty", [](const Value& v) { return static_cast<double>(ToTextOrEmpty(v).size()); }},
    {"Format", [](const Value& v) { return static_cast<double>(Format(v, "").size()); }},
    {"Format 0.00", [](const Value& v) { return static_cast<double>(Format(v, "0.00").size()); }},
    {"Format date", [](const Value& v) { return static_cast<double>(Format(v, "yyyy/mm/dd").size()); }},
};

// non_finite marks the cases whose stored double is NaN or ±inf; only those must raise overflow
// from every entry.
struct ValueCase { const char* name; Value value; bool non_finite; };

std::vector<ValueCase> AllKinds() {
  // Texts such as "nan", "inf" and "1E+400" are not marked non_finite: an entry may raise for
  // them, but if it returns, the result must be finite. Double max is finite too, so CInt may
  // raise for it while ToText must give finite text.
  return {
      {"Empty", Value(), false},
      {"Null", Value::Null(), false},
      {"Boolean", Value(true), false},
      {"Integer", Value(int16_t{-7}), false},
      {"Long", Value(int32_t{70000}), false},
      {"Double", Value(2.5), false},
      {"Double max", Value(std::numeric_limits<double>::max()), false},
      {"Double NaN", Value(kNaN), true},
      {"Double +inf", Value(kInf), true},
      {"Double -inf", Value(-kInf), true},
      {"Date", Value::Date(45413.5), false},
      {"Date NaN", Value::Date(kNaN), true},
      {"Date +inf", Value::Date(kInf), true},
      {"Date -inf", Value::Date(-kInf), true},
      {"numeric text", Value(" 1.5E+3 "), false},
      {"text", Value("abc"), false},
      {"text too large", Value("1E+400"), false},
      {"text nan", Value("nan"), false},
      {"text inf", Value("inf"), false},
      {"Nothing", Value::Nothing(), false},
      {"Error", Value::Error(2015), false},
      {"Array", Value(Array::Vector(0, 1)), false},
  };
}

// Every value kind goes through every entry, 22 × 12 combinations.
TEST(ConvertNonFinite, NoEntryReturnsInfOrNaNForAnyKindOfValue) {
  for (const ValueCase& c : AllKinds()) {
    for (const NamedEntry& e : kEntries) {
      SCOPED_TRACE(std::string(e.name) + " of " + c.name);
      // Stays 0 when no RuntimeError is caught; any other exception escapes the loop and fails the
      // test.
      int raised = 0;
      double result = 0;
      try {
        result = e.fn(c.value);
      } catch (const RuntimeError& error) {
        raised = error.number();
      }
      // A non-finite value must raise overflow even from the text and Format entries, which would
      // otherwise have printed something.
      if (c.non_finite) {
        EXPECT_EQ(raised, err::kOverflow);
      } else if (raised == 0) {
        EXPECT_TRUE(std::isfinite(result)) << result;
      }
    }
  }
}

// A bare double, not only a Value, must be refused as NaN or ±inf by these entries.
TEST(ConvertNonFinite, PlainDoubleEntriesRefuseNonFiniteNumbers) {
  for (const double d : {kNaN, kInf, -kInf}) {
    EXPECT_THROW((void)CInt(d), RuntimeError);
    EXPECT_THROW((void)CLng(d), RuntimeError);
    EXPECT_THROW((void)DoubleToText(d), RuntimeError);
    EXPECT_THROW((void)Format(d, "0.000"), RuntimeError);
  }
}

TEST(ConvertNonFinite, FiniteDatesStillConvertToTheirSerial) {
  // 2024-05-01 12:00 is serial 45413.5 (days since 1899-12-30).
  EXPECT_EQ(ToDouble(Value::Date(45413.5)), 45413.5);
  // A negative Date serial comes back unchanged as a plain number.
  EXPECT_EQ(CDate(Value::Date(-1.25)), -1.25);
  // The time of day is not dropped before rounding, so noon makes this a tie between 45413 and
  // 45414.
  EXPECT_EQ(CLng(Value::Date(45413.5)), 45414);  // half to even
}

}  // namespace
}  // namespace krv
