/*
 * Pins down the worksheet-style numeric helpers: rounding that, as the cases show, first takes the
 * double to 15 significant digits and then rounds in decimal; Max, Min, Count and CountA over
 * arrays of mixed values and any rank; and Transpose into a one-based two-dimensional array.
 */
#include "runtime/WorksheetMath.h"

#include <gtest/gtest.h>

#include "tests/support/Assertions.h"

namespace krv {
namespace {

TEST(RoundUpDown, WorkOnFifteenSignificantDigits) {
  struct Case { double in; int digits; double up, down; const char* why; };
  static const Case kCases[] = {
      {100 * 0.29, 0, 29, 29, "28.999999999999996 is 29 at 15 digits"},
      {1.231, 2, 1.24, 1.23, ""},
      {-1.231, 2, -1.24, -1.23, "away from / toward zero below zero too"},
      {1234.5, -2, 1300, 1200, "negative digits round to hundreds"},
      {0.0004, 2, 0.01, 0, "everything below the kept digits"},
      {2.5, 5, 2.5, 2.5, "nothing to cut"},
      {0.0, 3, 0, 0, ""},
      {1.0 / 3, 20, 0.333333333333333, 0.333333333333333, "taken at 15 digits"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // 100 * 0.29 is just below 29 as a double, so a raw ceiling and floor would give 30 and 28; 29
    // for both shows the 15-digit step comes first.
    EXPECT_EQ(RoundUp(c.in, c.digits), c.up);
    EXPECT_EQ(RoundDown(c.in, c.digits), c.down);
  }
}

TEST(RoundHalfAway, RoundsTheFifteenDigitValueInDecimal) {
  struct Case { double in; int digits; double out; const char* why; };
  static const Case kCases[] = {
      {2.675, 2, 2.68, "the double is 2.67499999999999982..., 2.675 at 15 digits"},
      {100 * 0.285, 0, 29, "28.499999999999996 is 28.5 at 15 digits: the half goes up"},
      {-2.5, 0, -3, "away from zero below zero"},
      {2.4999, 0, 2, ""},
      {1234, -2, 1200, "negative digits round to hundreds"},
      {1250, -2, 1300, "a half hundred goes up"},
      {0.5, 400, 0.5, "more digits than a double has: unchanged (10^400 overflows a double)"},
      {123, -400, 0, "fewer digits than the number has: 0"},
      {1.0 / 3, 20, 0.333333333333333, "taken at 15 digits"},
      {0.0, 3, 0, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(RoundHalfAway(c.in, c.digits), c.out);
  }
}

TEST(MaxMinCount, IgnoreTextsBooleansAndBlanks) {
  // Cell (1, 5) is left Empty; Count takes 3.5, -2, 10 and the date serial 1, skipping the text,
  // the Boolean and "".
  Array a = Array::Matrix(0, 1, 2, 5);
  a(0, 2) = 3.5;
  a(0, 3) = "text";
  a(0, 4) = true;
  a(0, 5) = int16_t{-2};
  a(1, 2) = "";
  a(1, 3) = int32_t{10};
  a(1, 4) = Value::Date(1);  // a date counts as its serial
  EXPECT_EQ(Max(a), 10);
  EXPECT_EQ(Min(a), -2);
  EXPECT_EQ(Count(a), 4);
  EXPECT_EQ(CountA(a), 7);  // all but the one Empty; "" counts

  Array words = Array::Vector(1, 2);
  words(1) = "a";
  // With no numbers, Max and Min give 0 instead of failing; so does a zero-length vector.
  EXPECT_EQ(Max(words), 0);
  EXPECT_EQ(Min(words), 0);
  EXPECT_EQ(Count(words), 0);
  EXPECT_EQ(CountA(words), 1);
  EXPECT_EQ(Max(Array::Vector(0, -1)), 0);

  Array negatives = Array::Vector(1, 2);
  negatives(1) = -5.0;
  negatives(2) = -3.0;
  // -3, not 0: the 0 fallback does not cap an all-negative set.
  EXPECT_EQ(Max(negatives), -3);

  words(2) = Value::Error(kErrValue);
  // An error value is not skipped like text: it raises error 1004.
  EXPECT_RUNTIME_ERROR(Max(words), 1004);
}

TEST(Transpose, GivesAOneBasedArrayAndKeepsEmpty) {
  Array a = Array::Matrix(0, 1, 5, 7);  // 2 x 3
  a(0, 5) = 1.0;
  a(0, 7) = "x";
  a(1, 6) = 2.0;
  // Bounds 0..1 by 5..7 become 1..3 by 1..2, with element (r, c) moving to (c - 4, r + 1), so (0,
  // 7) lands at (3, 1).
  const Array t = Transpose(a);
  ASSERT_EQ(t.Rank(), 2);
  EXPECT_EQ(t.LBound(1), 1);
  EXPECT_EQ(t.UBound(1), 3);
  EXPECT_EQ(t.LBound(2), 1);
  EXPECT_EQ(t.UBound(2), 2);
  EXPECT_EQ(t(1, 1).AsDouble(), 1.0);
  EXPECT_EQ(t(3, 1).AsString(), "x");
  EXPECT_EQ(t(2, 2).AsDouble(), 2.0);
  EXPECT_TRUE(t(1, 2).IsEmpty());
  EXPECT_TRUE(t(3, 2).IsEmpty());

  Array v = Array::Vector(-1, 1);
  v(1) = 9.0;
  // The vector -1..1 becomes a 3 x 1 column, its index 1 at row 3.
  const Array column = Transpose(v);
  EXPECT_EQ(column.UBound(1), 3);
  EXPECT_EQ(column.UBound(2), 1);
  EXPECT_EQ(column(3, 1).AsDouble(), 9.0);
  EXPECT_TRUE(column(1, 1).IsEmpty());

  EXPECT_RUNTIME_ERROR(Transpose(Array()), 13);
  EXPECT_RUNTIME_ERROR(Transpose(Array::Vector(0, -1)), 13);
}

// Transpose turns rows into columns: an array of three dimensions or more has none to turn,
// and is refused as the unallocated one is (its elements would otherwise come out shuffled).
TEST(Transpose, RefusesThreeDimensions) {
  Array cube = Array::Shaped({{0, 1}, {0, 1}, {0, 1}});
  cube(0, 0, 1) = 1.0;
  EXPECT_RUNTIME_ERROR(Transpose(cube), 13);
}

// Max, Min and Count read every element, whatever the shape.
TEST(Max, ReadsEveryElementOfThreeDimensions) {
  Array cube = Array::Shaped({{0, 1}, {1, 2}, {-1, 0}});
  cube(1, 2, 0) = 7.5;
  cube(0, 1, -1) = -2.0;
  cube(1, 1, -1) = "text";
  // Five of the eight cells stay Empty; the negative third-dimension bound is read like any other.
  EXPECT_EQ(Max(cube), 7.5);
  EXPECT_EQ(Min(cube), -2.0);
  EXPECT_EQ(Count(cube), 2);
  EXPECT_EQ(CountA(cube), 3);
}

}  // namespace
}  // namespace krv
