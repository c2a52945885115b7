/*
 * Specifies Format's number patterns and its handling of dates and other values. A number is first
 * reduced to 15 significant digits and then rounded half away from zero to the pattern's decimals,
 * unlike Round and CInt, which go to even. A 0 place always prints a digit, while a # place prints
 * one only when needed. Dates, date texts and numbers read as serials take yyyy/m/d style
 * patterns, and an unknown pattern raises 5.
 */
#include "runtime/Format.h"

#include <gtest/gtest.h>

#include "tests/support/Assertions.h"

namespace krv {
namespace {

struct FormatCase { double in; const char* pattern; const char* out; const char* why; };

TEST(Format, NumbersRoundHalfAwayFromZeroAtFifteenDigits) {
  static const FormatCase kCases[] = {
      {2.00005, "0.0000", "2.0001", "2.00005 at 15 digits is a tie; printf gives 2.0000"},
      {1.0005, "0.000", "1.001", "the double is 1.000499999999999945..."},
      {-1.23456, "0.0000", "-1.2346", ""},
      {9.99995, "0.0000", "10.0000", "carry into a new integer digit"},
      {0.00005, "0.0000", "0.0001", "first significant digit is the rounding digit"},
      {0.00004, "0.0000", "0.0000", ""},
      {-0.00001, "0.0000", "-0.0000", "a negative value rounding to zero keeps its sign"},
      {-0.00005, "0.0000", "-0.0001", ""},
      {0.0, "0.0000", "0.0000", ""},
      {-0.0, "0.0000", "0.0000", "negative zero is zero"},
      {12.34567, "0.000", "12.346", ""},
      {123456.75, "0.0", "123456.8", "exact tie, away from zero"},
      {-0.25, "0.0", "-0.3", "exact tie below zero, away from zero"},
      {2.5, "0", "3", "half away from zero, not to even"},
      {-2.5, "0", "-3", ""},
      {-0.4, "0", "-0", "sign kept"},
      {100 * 0.29, "0", "29", "28.999999999999996 at 15 digits"},
      {1e20, "0", "100000000000000000000", ""},
      {1234.5, "0.0000", "1234.5000", ""},
      {90, "#.###", "90.", "trailing point for a whole number"},
      {0.5, "#.###", ".5", "no leading zero"},
      {1.2345, "#.###", "1.235", "at most three decimals, half away"},
      {12.3, "#.###", "12.3", "no trailing zeros"},
      {0.0, "#.###", ".", "zero has neither digits nor zeros"},
      {-0.5, "#.###", "-.5", ""},
      {0.0004, "#.###", ".", ""},
      {3.14159, "0.00", "3.14", "other fixed patterns follow the same rules"},
      {7.5, "0.0#", "7.5", "one decimal at least, two at most"},
      {7.125, "0.0#", "7.13", ""},
  };
  // 2.00005 becomes a tie only after reduction to 15 digits, and then goes up. -0.4 keeps its
  // minus sign as "-0", while -0.0 prints unsigned.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Format(c.in, c.pattern), c.out) << c.in << " " << c.pattern;
  }
}

TEST(Format, Dates) {
  // 45300 is 2024-01-09; .75 is 18:00.
  EXPECT_EQ(Format(Value::Date(45300.75), "yyyy/m/d"), "2024/1/9");
  EXPECT_EQ(Format(Value::Date(45300.75), "yyyy/m/d h:mm:ss"), "2024/1/9 18:00:00");
  EXPECT_EQ(Format(Value::Date(45300 + 3725.0 / 86400), "yyyy/mm/dd hh:mm:ss"),
            "2024/01/09 01:02:05");
  EXPECT_EQ(Format(Value::Date(0.5), "h:mm:ss"), "12:00:00");
  EXPECT_EQ(Format(45300.0, "yyyy/m/d"), "2024/1/9");  // a number as a serial
  // A date text is read as a date before the pattern applies.
  EXPECT_EQ(Format(Value("2024/1/9"), "yyyy/mm/dd"), "2024/01/09");
  // An empty pattern gives DateToText's form.
  EXPECT_EQ(Format(Value::Date(45300.75), ""), "2024/1/9 18:00:00");
}

TEST(Format, OtherValues) {
  EXPECT_EQ(Format(Value("2.5"), "0.00"), "2.50");
  EXPECT_EQ(Format(Value("abc"), "0.0"), "abc");  // a text that is no number stays as it is
  EXPECT_EQ(Format(Value(int16_t{3}), "0.0"), "3.0");
  // True formats as its number, -1.
  EXPECT_EQ(Format(Value(true), "0"), "-1");
  // Empty formats as 0.
  EXPECT_EQ(Format(Value(), "0.0"), "0.0");
  // An empty pattern on a number gives the same 15-digit text as DoubleToText.
  EXPECT_EQ(Format(Value(0.1 + 0.2), ""), "0.3");
  EXPECT_RUNTIME_ERROR(Format(Value::Null(), "0"), 94);
  EXPECT_RUNTIME_ERROR(Format(Value::Error(kErrValue), "0"), 13);
  EXPECT_RUNTIME_ERROR(Format(1.0, "0,000"), 5);  // not a pattern the runtime knows
}

}  // namespace
}  // namespace krv
