/*
 * Checks that the runtime's checked arithmetic raises a numbered runtime error instead of
 * returning inf, NaN or a wrapped integer. A zero divisor raises 11, a negative square root raises
 * 5, and any non-finite or out-of-range result raises 6.
 */
#include "runtime/Checked.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/Assertions.h"

namespace krv {
namespace {

TEST(Checked, DivisionRaisesOnZeroDivisor) {
  EXPECT_EQ(Div(1, 4), 0.25);
  EXPECT_RUNTIME_ERROR(Div(1, 0), 11);
  EXPECT_RUNTIME_ERROR(Div(0, 0), 11);   // 0/0 is a division by zero too, never NaN
  // The quotient 1e616 exceeds the largest double, so it is reported as overflow (6) and not as a
  // zero divisor.
  EXPECT_RUNTIME_ERROR(Div(1e308, 1e-308), 6);
}

TEST(Checked, SquareRootOfNegativeIsInvalidArgument) {
  EXPECT_EQ(Sqrt(6.25), 2.5);
  EXPECT_EQ(Sqrt(0), 0);
  EXPECT_RUNTIME_ERROR(Sqrt(-1e-300), 5);
  EXPECT_RUNTIME_ERROR(Sqrt(std::numeric_limits<double>::infinity()), 6);
}

TEST(Checked, NonFiniteIsOverflow) {
  EXPECT_RUNTIME_ERROR(Finite(std::numeric_limits<double>::quiet_NaN()), 6);
  EXPECT_RUNTIME_ERROR(Pow(1e200, 2), 6);
  EXPECT_EQ(Pow(3, 3), 27);
}

TEST(Checked, IntegerArithmeticRaisesInsteadOfWrapping) {
  EXPECT_EQ(Int16(32767), 32767);
  EXPECT_EQ(Int16(-32768), -32768);
  EXPECT_RUNTIME_ERROR(Int16(32768), 6);
  EXPECT_RUNTIME_ERROR(Int16(-32769), 6);
  EXPECT_RUNTIME_ERROR(Int16(std::int64_t{1} << 40), 6);

  int16_t row = 32760;
  EXPECT_EQ(Step(row, 7), 32767);
  // With row at 32767, the step without an amount overflows.
  EXPECT_RUNTIME_ERROR(Step(row), 6);
  EXPECT_EQ(row, 32767);   // a step that overflows leaves the counter as it was
  EXPECT_EQ(Step(row, -32767), 0);
  // 0 - 32769 = -32769 is one below the Int16 minimum.
  EXPECT_RUNTIME_ERROR(Step(row, -32769), 6);
}

}  // namespace
}  // namespace krv
