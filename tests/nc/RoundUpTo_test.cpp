// The pass plan's rounding and the plans that need no host, in-process with the frame unbound.
#include <gtest/gtest.h>

#include <string>

#include "nc/ProcessConditions.h"
#include "runtime/Convert.h"
#include "tests/support/Assertions.h"

namespace krv::nc {
namespace {

struct RoundCase {
  double value;
  int16_t digits;
  double expected;
  const char* why;
};
constexpr RoundCase kRoundCases[] = {
    {3, 0, 3, "a whole number stays"},
    {3.0004, 0, 3, "an excess below 0.001 is dropped"},
    {3.002, 0, 4, "an excess of 0.002 rounds up"},
    {2.9996, 0, 3, "just below a whole number rounds up to it"},
    {0.2, 0, 1, "any real fraction rounds up"},
    {0, 0, 0, "zero"},
    {-2.5, 0, -2, "a negative value rounds up, toward zero"},
    {-2.0004, 0, -2, "a negative excess below 0.001 is dropped"},
    {1.2341, 3, 1.235, "three decimals: 1234.1 goes up to 1235"},
    {1.2340004, 3, 1.234, "three decimals: 1234.0004 stays 1234"},
};

TEST(RoundUpTo, RoundsUpWithATolerance) {
  for (const RoundCase& c : kRoundCases) {
    SCOPED_TRACE(c.why);
    EXPECT_DOUBLE_EQ(RoundUpTo(c.value, c.digits), c.expected);
  }
}

// A plan whose cut per pass is 0 cannot count its passes: the host's division by zero (11),
// given on the sheet or filled in as start 1 − final (one stage) or start 1 − switch (two).
TEST(ProcessConditions, ZeroCutRaisesDivisionByZero) {
  std::string t[8];
  ProcessConditions p;
  {
    Value fin(0.2), cut(0.0), start1;
    EXPECT_RUNTIME_ERROR(p.PlanOneStage(1.0, fin, cut, start1, t[0], t[1], t[2], t[3], t[4],
                                        t[5], t[6], t[7]),
                         11);
  }
  {
    Value fin(0.2), cut, start1("0.2");
    EXPECT_RUNTIME_ERROR(p.PlanOneStage(1.0, fin, cut, start1, t[0], t[1], t[2], t[3], t[4],
                                        t[5], t[6], t[7]),
                         11);
  }
  {
    Value fin(0.0), cut1, start1(0.6), sw(0.6), cut2;
    EXPECT_RUNTIME_ERROR(p.PlanTwoStages(1.0, fin, cut1, start1, sw, cut2, t[0], t[1], t[2], t[3],
                                         t[4], t[5], t[6], t[7]),
                         11);
  }
  // Calculate stops at the failing process: rough 2 has its direction, rough 1 nothing new.
  p.UseR2 = kUse;
  p.UseR1 = kUse;
  p.TwoStageR2 = "なし";
  p.TwoStageR1 = "なし";
  p.FinalValueR2 = Value(0.5);
  p.FinalValueR1 = Value(0.2);
  p.StartValue = 1.0;
  p.SetDirectionR2(Value("往復"));
  p.SetDirectionR1(Value("往復"));
  p.SetCut1R2(Value("0"));
  EXPECT_RUNTIME_ERROR(p.Calculate(), 11);
  EXPECT_EQ(p.Output(Process::R2, Quantity::dir, 1), "往復");
  EXPECT_EQ(p.Output(Process::R1, Quantity::dir, 1), "");
  EXPECT_EQ(p.Output(Process::R1, Quantity::pass, 1), "");
}

TEST(ProcessConditions, FillsInTheEmptyValuesOfAOneStagePlan) {
  // Start 1 empty: the chained start 0.8; cut empty: the whole stock 0.8 − 0.2 in one pass.
  std::string a1, sd1, fd1, pass1, a2, sd2, fd2, pass2;
  ProcessConditions p;
  Value fin("0.2"), cut, start1("");
  p.PlanOneStage(0.8, fin, cut, start1, a1, sd1, fd1, pass1, a2, sd2, fd2, pass2);
  EXPECT_DOUBLE_EQ(ToDouble(start1), 0.8);
  EXPECT_DOUBLE_EQ(ToDouble(cut), 0.8 - 0.2);
  EXPECT_EQ(a1 + " " + sd1 + " " + fd1 + " " + pass1, "0.600 0.800 0.200 1");
  EXPECT_EQ(a2 + sd2 + fd2 + pass2, "－－－－");
}

}  // namespace
}  // namespace krv::nc
