#include "runtime/Convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/Array.h"
#include "tests/support/Assertions.h"

namespace krv {
namespace {

struct TextCase { double in; const char* out; const char* why; };

TEST(DoubleToText, WritesFifteenSignificantDigitsAsTheHostDoes) {
  static const TextCase kCases[] = {
      {0.1 + 0.2, "0.3", "0.30000000000000004 at 15 digits"},
      {0.1, "0.1", "no trailing zeros"},
      {1250.005, "1250.005", ""},
      {100 * 0.29, "29", "28.999999999999996 at 15 digits"},
      {1.0 / 3, "0.333333333333333", "15 digits, last one rounded down"},
      {2.0 / 3, "0.666666666666667", "15 digits, last one rounded up"},
      {-0.5, "-0.5", "leading zero kept"},
      {0.0, "0", ""},
      {-0.0, "0", "negative zero has no sign"},
      {1000, "1000", "whole numbers have no point"},
      {0.000123, "0.000123", "exponent -4 is written out"},
      {1e-4, "0.0001", "smallest power written out"},
      {9.9999e-5, "9.9999E-05", "just below 1E-04: exponent form"},
      {1e-5, "1E-05", ""},
      {1.5e-7, "1.5E-07", ""},
      {999999999999999.0, "999999999999999", "largest 15-digit integer"},
      {999999999999999.4, "999999999999999", "rounds down to 15 digits"},
      {999999999999999.5, "1E+15", "rounds up to 1E+15 at 15 digits"},
      {1e15, "1E+15", ""},
      {-1e15, "-1E+15", ""},
      {1e20, "1E+20", ""},
      {123456789012345678.0, "1.23456789012346E+17", "mantissa of 15 digits"},
      {1e100, "1E+100", "three-digit exponent"},
      {1.7976931348623157e308, "1.79769313486232E+308", "largest double"},
  };
  // Exponent form is chosen after rounding: 999999999999999.5 rounds at 15 digits to
  // 1000000000000000, which reaches 1E+15, while 999999999999999.4 stays written out.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(DoubleToText(c.in), c.out) << c.in;
  }
}

TEST(ToText, ConvertsEveryKind) {
  EXPECT_EQ(ToText(Value(true)), "True");
  EXPECT_EQ(ToText(Value(false)), "False");
  EXPECT_EQ(ToText(Value()), "");
  EXPECT_EQ(ToText(Value(int16_t{-7})), "-7");
  EXPECT_EQ(ToText(Value(int32_t{-40000})), "-40000");
  EXPECT_EQ(ToText(Value(2.5)), "2.5");
  EXPECT_EQ(ToText(Value::Error(kErrValue)), "Error 2015");
  // The time part is printed because the serial has a fraction; the date parts are not
  // zero-padded.
  EXPECT_EQ(ToText(Value::Date(45292.5)), "2024/1/1 12:00:00");  // serial 45292 = 2024-01-01
  EXPECT_EQ(ToText(Value("歯厚")), "歯厚");
  EXPECT_RUNTIME_ERROR(ToText(Value::Null()), 94);
  EXPECT_EQ(ToTextOrEmpty(Value::Null()), "");
  // An array has no text form and raises 13.
  EXPECT_RUNTIME_ERROR(ToText(Value(Array::Vector(0, 1))), 13);
  EXPECT_RUNTIME_ERROR(DoubleToText(INFINITY), 6);
}

TEST(ToDouble, ReadsNumbersAndNumericTexts) {
  struct Case { Value in; double out; };
  const Case kCases[] = {
      {Value(), 0},
      {Value(true), -1},
      {Value(false), 0},
      {Value(int16_t{12}), 12},
      {Value(int32_t{-70000}), -70000},
      {Value::Date(45292.25), 45292.25},
      {Value("  12.5 "), 12.5},
      {Value("-1e3"), -1000},
      {Value("+3"), 3},
      {Value(".5"), 0.5},
      {Value("5."), 5},
      {Value("2.5E-2"), 0.025},
      {Value("１２３．５"), 123.5},
      {Value("－１"), -1},
      {Value("\t7\t"), 7},
  };
  // Surrounding spaces and tabs, a sign, a bare leading or trailing point, an exponent, and
  // full-width digits, point and minus are all read.
  for (const auto& c : kCases) EXPECT_EQ(ToDouble(c.in), c.out) << ToTextOrEmpty(c.in);
}

TEST(ToDouble, RejectsOtherTextsAndValues) {
  // Empty and blank texts raise 13, as do thousands separators, hex and currency prefixes, an
  // exponent without digits, a second point or sign, and a lone point.
  for (const char* s : {"", " ", "abc", "1,000", "&H10", "¥100", "$1", "1e", "1.2.3", "--1", "."})
    EXPECT_RUNTIME_ERROR(ToDouble(Value(s)), 13);
  // A text that fits the grammar but exceeds the double range raises 6 rather than 13.
  EXPECT_RUNTIME_ERROR(ToDouble(Value("1e400")), 6);
  EXPECT_RUNTIME_ERROR(ToDouble(Value::Error(kErrValue)), 13);
  EXPECT_RUNTIME_ERROR(ToDouble(Value::Null()), 94);
  // Nothing raises 13, not the 94 that Null gives.
  EXPECT_RUNTIME_ERROR(ToDouble(Value::Nothing()), 13);
  EXPECT_EQ(ToDouble(Value("1e-400")), 0);  // below the smallest subnormal
}

TEST(CInt, RoundsHalvesToEven) {
  struct Case { double in; int16_t out; const char* why; };
  static const Case kCases[] = {
      {2.5, 2, "half goes to the even neighbour"}, {3.5, 4, "half goes up when 4 is even"},
      {-2.5, -2, "same rule below zero"},          {0.5, 0, ""},
      {1.5, 2, ""},                                {2.5000001, 3, "not a half"},
      {32767.49, 32767, "top of the range"},       {-32768.5, -32768, "even neighbour is in range"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(CInt(c.in), c.out) << c.in;
  }
  // A numeric text is read first and then rounded, so "2.5" also goes to 2.
  EXPECT_EQ(CInt(Value("2.5")), 2);
  EXPECT_EQ(CInt(Value(true)), -1);
  EXPECT_EQ(CInt(Value()), 0);
}

TEST(CInt, OverflowsJustOutsideTheRange) {
  // 32767.5 goes to the even 32768, one past the top, so it overflows; -32769.5 goes to -32770. In
  // contrast, -32768.5 lands on -32768 and stays in range.
  for (double in : {32767.5, -32769.5, 1e10, double(INFINITY), double(NAN)})
    EXPECT_RUNTIME_ERROR(CInt(in), 6);
  // A Long above 32767 overflows just as a double does.
  EXPECT_RUNTIME_ERROR(CInt(Value(int32_t{40000})), 6);
  EXPECT_RUNTIME_ERROR(CInt(Value::Null()), 94);
  EXPECT_RUNTIME_ERROR(CInt(Value("x")), 13);
}

TEST(CLng, RoundsHalvesToEvenAndOverflowsOutsideTheRange) {
  EXPECT_EQ(CLng(2147483647.49), 2147483647);
  // -2147483648.5 ties between -2147483648 and -2147483649, and the even one is the range minimum.
  EXPECT_EQ(CLng(-2147483648.5), -2147483648);  // even neighbour in range
  EXPECT_EQ(CLng(-4.5), -4);
  EXPECT_EQ(CLng(Value(int16_t{-5})), -5);
  // 70000.5 ties between 70000 and 70001, and 70000 is even.
  EXPECT_EQ(CLng(Value("70000.5")), 70000);
  // This goes to the even 2147483648, one past the top.
  EXPECT_RUNTIME_ERROR(CLng(2147483647.5), 6);
  EXPECT_RUNTIME_ERROR(CLng(-2147483649.5), 6);
}

TEST(CBool, ReadsNumbersAndTruthTexts) {
  EXPECT_TRUE(CBool(Value("TRUE")));
  // Truth words are matched regardless of case and surrounding blanks, and numeric texts are read
  // as numbers, so any non-zero value, even 0.001 or "2.5", is True.
  EXPECT_TRUE(CBool(Value(" true ")));
  EXPECT_FALSE(CBool(Value("False")));
  EXPECT_FALSE(CBool(Value("0")));
  EXPECT_TRUE(CBool(Value("2.5")));
  EXPECT_TRUE(CBool(Value(-1.0)));
  EXPECT_TRUE(CBool(Value(0.001)));
  EXPECT_FALSE(CBool(Value(0.0)));
  EXPECT_FALSE(CBool(Value()));
  // Other words are not truth texts and raise 13.
  EXPECT_RUNTIME_ERROR(CBool(Value("yes")), 13);
  EXPECT_RUNTIME_ERROR(CBool(Value::Null()), 94);
}

TEST(CDate, ReadsDateTextsAndSerials) {
  EXPECT_EQ(CDate(Value()), 0);
  // A date text is read in ParseDate's year/month/day form: 2024/1/9 is serial 45300, and 18:00
  // adds 0.75.
  EXPECT_EQ(CDate(Value("2024/1/9")), 45300);
  EXPECT_EQ(CDate(Value("2024/1/9 18:00:00")), 45300.75);
  EXPECT_EQ(CDate(Value(45300.5)), 45300.5);
  // Month names are not read.
  EXPECT_RUNTIME_ERROR(CDate(Value("9 Jan 2024")), 13);
  EXPECT_RUNTIME_ERROR(CDate(Value::Null()), 94);
}

TEST(IsNumeric, AcceptsTheNumberGrammarOnly) {
  struct Case { const char* in; bool out; };
  static const Case kCases[] = {
      {"1", true},      {" 1 ", true},     {"-1.5e-3", true}, {"+.5", true},
      {"１２３", true}, {"－１．５", true}, {"1E+5", true},   {"1,000", false},
      {"&H10", false},  {"¥100", false},   {"$1", false},     {"", false},
      {"  ", false},    {".", false},      {"1e", false},     {"e5", false},
      {"1.2.3", false}, {"- 1", false},    {"1e400", false},  {"一", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsNumeric(Value(c.in)), c.out) << c.in;
  EXPECT_FALSE(IsNumeric(Value()));
  EXPECT_FALSE(IsNumeric(Value::Null()));
  EXPECT_FALSE(IsNumeric(Value::Date(1)));
  EXPECT_TRUE(IsNumeric(Value(1.5)));
  EXPECT_TRUE(IsNumeric(Value(true)));
  EXPECT_FALSE(IsNumericText("\xff"));  // malformed UTF-8
}

TEST(Val, ReadsTheLongestNumericPrefix) {
  struct Case { const char* in; double out; };
  static const Case kCases[] = {
      {"12abc", 12},  {"  -3.5e2x", -350}, {"1 2 3", 123}, {"abc", 0},  {"", 0},
      {".5", 0.5},    {"1.2.3", 1.2},      {"1e", 1},      {"2e-1", 0.2}, {"--1", 0},
      {"１２", 0},    {"-", 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(Val(c.in), c.out) << c.in;
  // Only a prefix too large for a double raises 6.
  EXPECT_RUNTIME_ERROR(Val("1e400"), 6);
}

TEST(Rounding, IntFixAndRound) {
  // Int goes toward minus infinity and Fix toward zero, so they differ only for negative
  // fractions.
  EXPECT_EQ(Int(-3.2), -4);
  EXPECT_EQ(Int(3.7), 3);
  EXPECT_EQ(Fix(-3.7), -3);
  EXPECT_EQ(Fix(3.7), 3);
  struct Case { double in; int digits; double out; const char* why; };
  static const Case kCases[] = {
      {2.5, 0, 2, "half to even"},
      {3.5, 0, 4, "half to even"},
      {-2.5, 0, -2, "half to even below zero"},
      {2.4999, 0, 2, ""},
      {0.125, 2, 0.12, "0.125 is exact in binary: a true tie"},
      {0.375, 2, 0.38, "exact tie, even neighbour above"},
      {1.23456, 3, 1.235, "no tie"},
      {2.675, 2, 2.67, "the double is 2.67499999999999982..."},
      {-0.4, 0, 0, "no negative zero"},
      {1e300, 2, 1e300, "no fraction"},
  };
  // A tie goes to the even digit only when the stored double is one exactly: 0.125 and 0.375 are
  // exact ties, while 2.675 is stored just below the tie and goes down.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Round(c.in, c.digits), c.out);
  }
  // EXPECT_EQ cannot tell -0 from +0, so signbit checks that -0.4 rounds to +0.
  EXPECT_FALSE(std::signbit(Round(-0.4)));
  // A negative digit count raises 5.
  EXPECT_RUNTIME_ERROR(Round(1.5, -1), 5);
}

TEST(Math, AbsSgnRgb) {
  EXPECT_EQ(Abs(-2.5), 2.5);
  EXPECT_EQ(Sgn(-0.1), -1);
  EXPECT_EQ(Sgn(0), 0);
  EXPECT_EQ(Sgn(3), 1);
  // Red fills the low byte, green the next and blue the third, so red alone is 255.
  EXPECT_EQ(RGB(255, 0, 0), 255);
  EXPECT_EQ(RGB(0, 0, 255), 16711680);  // 255 * 65536
  EXPECT_EQ(RGB(1, 2, 3), 197121);      // 1 + 2 * 256 + 3 * 65536
}

TEST(Tests, EqualsTrueAndIsBlank) {
  EXPECT_TRUE(EqualsTrue(Value(true)));
  EXPECT_TRUE(EqualsTrue(Value(-1.0)));
  EXPECT_TRUE(EqualsTrue(Value(int16_t{-1})));
  // EqualsTrue needs the True value -1, so 1 is not true here, though CBool counts any non-zero
  // value as true.
  EXPECT_FALSE(EqualsTrue(Value(1.0)));
  EXPECT_FALSE(EqualsTrue(Value("True")));
  // With accept_text only the exact word "True" is accepted, matched with case.
  EXPECT_TRUE(EqualsTrue(Value("True"), /*accept_text=*/true));
  EXPECT_FALSE(EqualsTrue(Value("true"), /*accept_text=*/true));
  EXPECT_FALSE(EqualsTrue(Value::Null(), true));
  EXPECT_TRUE(IsBlank(Value()));
  EXPECT_TRUE(IsBlank(Value("")));
  // Only Empty and the empty text are blank; a space, 0 and Null are not.
  EXPECT_FALSE(IsBlank(Value(" ")));
  EXPECT_FALSE(IsBlank(Value(0.0)));
  EXPECT_FALSE(IsBlank(Value::Null()));
}

}  // namespace
}  // namespace krv
