/*
 * Pins down how Equals and Compare treat values of different kinds. Empty acts as 0 or "", True as
 * -1 and a Date as its serial. A number against a text is equal only as text, but is ordered as a
 * number when the text is numeric. Equality is exact on case, width and kana form, and Null is
 * never equal to anything. Ordering raises 13 for non-numeric text against a number and for Error
 * values, and 94 for Null.
 */
#include "runtime/Compare.h"

#include <gtest/gtest.h>

#include "tests/support/Assertions.h"

namespace krv {
namespace {

TEST(Equals, FollowsTheHostsRules) {
  struct Case { Value a, b; bool equal; const char* why; };
  const Case kCases[] = {
      {Value(), Value(""), true, "an empty cell equals \"\""},
      {Value(), Value(0.0), true, "Empty reads as 0"},
      {Value(5.0), Value("N/A"), false, "a number is simply not equal to a word"},
      {Value(5.0), Value("5"), true, "number against text compares as text"},
      {Value(5.0), Value("5.0"), false, "as text, \"5\" is not \"5.0\""},
      {Value("OBD"), Value("obd"), false, "case-sensitive"},
      {Value("OBD"), Value("ＯＢＤ"), false, "width-sensitive"},
      {Value("ﾏﾀｷﾞ歯厚"), Value("マタギ歯厚"), false, "half-width kana differ"},
      {Value("あり"), Value("あり"), true, ""},
      {Value(true), Value("True"), true, "logical True and its text"},
      {Value(true), Value(-1.0), true, "True is -1"},
      {Value(int16_t{2}), Value(2.0), true, "Integer against Double"},
      {Value::Date(45300), Value(45300.0), true, "a date is its serial"},
      {Value::Null(), Value::Null(), false, "Null equals nothing"},
      {Value::Null(), Value(""), false, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Equals(c.a, c.b), c.equal);
    // Each case runs in both argument orders, so Equals must give the same answer whichever kind
    // is on the left.
    EXPECT_EQ(Equals(c.b, c.a), c.equal);
  }
  // An Error value cannot take part in equality at all and raises instead of returning false.
  EXPECT_RUNTIME_ERROR(Equals(Value::Error(kErrValue), Value(1.0)), 13);
}

TEST(Compare, OrdersNumbersAndTexts) {
  struct Case { Value a, b; int order; };
  const Case kCases[] = {
      {Value(1.0), Value(2.0), -1},
      {Value(int32_t{3}), Value(int16_t{3}), 0},
      {Value(false), Value(true), 1},  // 0 > -1
      {Value("b"), Value("a"), 1},
      {Value("あ"), Value("い"), -1},
      {Value("abc"), Value("abcd"), -1},
      {Value(), Value("a"), -1},
      {Value(3.0), Value("10"), -1},  // numeric text compares as a number
      {Value("10"), Value(3.0), 1},
  };
  // Unlike Equals, Compare reads a numeric text as a number, so 3 sorts before "10" even though
  // "3" sorts after "10" as text.
  for (const auto& c : kCases) EXPECT_EQ(Compare(c.a, c.b), c.order);
  // Whichever side it is on, a text that is not read as a number raises 13 against a number.
  EXPECT_RUNTIME_ERROR(Compare(Value(1.0), Value("∞")), 13);
  EXPECT_RUNTIME_ERROR(Compare(Value("N/A"), Value(1.0)), 13);
  // Null raises 94 in an ordering, whereas Equals simply returns false for it.
  EXPECT_RUNTIME_ERROR(Compare(Value::Null(), Value(1.0)), 94);
  EXPECT_RUNTIME_ERROR(Compare(Value::Error(kErrValue), Value(1.0)), 13);
}

}  // namespace
}  // namespace krv
