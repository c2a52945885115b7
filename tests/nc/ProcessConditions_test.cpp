// ProcessConditions (registry class 12) through the built library: an instance made by the
// host's callback 6, every input set through its export, Calculate, and the thirty outputs read
// back through their getters. Expected texts are worked out by hand in each case's comment.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frame/RegistryNumbers.h"
#include "runtime/Convert.h"
#include "tests/nc/NcHost.h"

namespace krv::nc {
namespace {

const Value kEmpty;

/// The inputs of one process: use flag, two-stage text, final value, direction, cut 1,
/// start 1, switch and cut 2.
struct ProcessIn {
  int16_t use = 0;
  const char* two_stage = "";
  Value final_value, direction, cut1, start1, switch_value, cut2;
};

/// The ten outputs of one process: dir, a, sd, fd, pass of stage 1, then of stage 2.
using Ten = std::array<std::string, 10>;
const Ten kAllNone = {"－", "－", "－", "－", "－", "－", "－", "－", "－", "－"};

class PassPlan : public test::NcHost {
 protected:
  /// A new instance with `start` and the three processes set, calculated; the outputs of
  /// R2, R1 and S.
  std::array<Ten, 3> Plan(double start, const ProcessIn& r2, const ProcessIn& r1,
                          const ProcessIn& s) {
    const ObjectRef p = host->NewInstance(frame::kProcessConditions);
    Call("ProcessConditions_Let_StartValue", p, start);
    const char* names[] = {"R2", "R1", "S"};
    const ProcessIn* ins[] = {&r2, &r1, &s};
    for (int i = 0; i < 3; ++i) {
      const std::string n = names[i];
      const ProcessIn& in = *ins[i];
      Call("ProcessConditions_Let_Use" + n, p, in.use);
      Call("ProcessConditions_Let_TwoStage" + n, p, in.two_stage);
      Call("ProcessConditions_Let_FinalValue" + n, p, in.final_value);
      Call("ProcessConditions_Let_Direction" + n, p, in.direction);
      Call("ProcessConditions_Let_Cut1" + n, p, in.cut1);
      Call("ProcessConditions_Let_Start1" + n, p, in.start1);
      Call("ProcessConditions_Let_Switch" + n, p, in.switch_value);
      Call("ProcessConditions_Let_Cut2" + n, p, in.cut2);
    }
    Call("ProcessConditions_Calculate", p);
    std::array<Ten, 3> out;
    const char* quantities[] = {"dir", "a", "sd", "fd", "pass"};
    for (int i = 0; i < 3; ++i)
      for (int stage = 1; stage <= 2; ++stage)
        for (int q = 0; q < 5; ++q) {
          const Value v = Call(std::string("ProcessConditions_Get_") + quantities[q] + "_" +
                                   names[i] + "_" + std::to_string(stage),
                               p);
          out[i][(stage - 1) * 5 + q] = ToText(v);
        }
    return out;
  }
};

struct OneProcessCase {
  const char* why;
  double start;
  ProcessIn r2;
  Ten expected;
};

const ProcessIn kOff{};

// Rough 2 alone; expected texts by hand.
const OneProcessCase kCases[] = {
    // (1.0 − 0.2)/0.3 = 2.67 passes, rounded up to 3.
    {"one stage", 1.0, {-1, "なし", Value(0.2), Value("往復"), Value(0.3)},
     {"往復", "0.300", "1.000", "0.200", "3", "－", "－", "－", "－", "－"}},
    // Cut empty: the whole stock 0.8 in one pass.
    {"one stage, cut empty", 1.0, {-1, "なし", Value(0.2), Value("往復")},
     {"往復", "0.800", "1.000", "0.200", "1", "－", "－", "－", "－", "－"}},
    // Texts from the sheet take part as numbers.
    {"one stage, numeric texts", 1.0, {-1, "なし", Value("0.2"), Value("往復"), Value("0.3")},
     {"往復", "0.300", "1.000", "0.200", "3", "－", "－", "－", "－", "－"}},
    // Ratio 3.0004/1 gives 3 passes, 3.002/1 gives 4 (start 1 overrides the chained start).
    {"ratio 3.0004", 5.0, {-1, "なし", Value(0.0), Value("往復"), Value(1.0), Value(3.0004)},
     {"往復", "1.000", "3.000", "0.000", "3", "－", "－", "－", "－", "－"}},
    {"ratio 3.002", 5.0, {-1, "なし", Value(0.0), Value("往復"), Value(1.0), Value(3.002)},
     {"往復", "1.000", "3.002", "0.000", "4", "－", "－", "－", "－", "－"}},
    // No switch, no cuts: each stage one pass of half the stock 0.8; switch 0.6.
    {"two stages, nothing given", 1.0, {-1, "あり", Value(0.2), Value("アップカット")},
     {"アップカット", "0.400", "1.000", "0.600", "1", "↑", "0.400", "0.600", "0.200", "1"}},
    // No switch, cuts 0.2: count2 = 1.0/0.4 = 2.5 → 2 (even); switch 0.4; stage 1 0.6/0.2 = 3.
    {"two stages, halves to even", 1.0,
     {-1, "あり", Value(0.0), Value("往復"), Value(0.2), kEmpty, kEmpty, Value(0.2)},
     {"往復", "0.200", "1.000", "0.400", "3", "↑", "0.200", "0.400", "0.000", "2"}},
    // Only cut 1 given: cut 2 takes it. 0.9/0.6 = 1.5 → 2; 0.2 + 2·0.3 = 0.8; 0.3/0.3 → 1.
    {"two stages, cut 2 from cut 1", 1.1, {-1, "あり", Value(0.2), Value("往復"), Value(0.3)},
     {"往復", "0.300", "1.100", "0.800", "1", "↑", "0.300", "0.800", "0.200", "2"}},
    // Stock 0.3 against cuts 0.4 + 0.4: count2 = 0.375 → 0; stage 2 starts at the final value
    // with 0 passes; stage 1 0.3/0.4 → 1 pass.
    {"two stages, count2 0", 0.3,
     {-1, "あり", Value(0.0), Value("往復"), Value(0.4), kEmpty, kEmpty, Value(0.4)},
     {"往復", "0.400", "0.300", "0.000", "1", "↑", "0.400", "0.000", "0.000", "0"}},
    // Stock 0.35, cuts 0.1 and 0.5: 0.35/0.6 = 0.58 rounds to 1 pass of 0.5, which would start
    // at 0.5 above start 1; whole cuts 2 in 0.35: 0.7 → 0; stage 1 0.35/0.1 → 4 passes.
    {"two stages, stage 2 clamped to the stock", 0.35,
     {-1, "あり", Value(0.0), Value("往復"), Value(0.1), kEmpty, kEmpty, Value(0.5)},
     {"往復", "0.100", "0.350", "0.000", "4", "↑", "0.500", "0.000", "0.000", "0"}},
    // Switch 0.4: stage 1 0.6/0.2 = 3 passes, stage 2 0.3/0.1 = 3 passes.
    {"two stages with switch", 1.0,
     {-1, "あり", Value(0.1), Value("往復"), Value(0.2), kEmpty, Value(0.4), Value(0.1)},
     {"往復", "0.200", "1.000", "0.400", "3", "↑", "0.100", "0.400", "0.100", "3"}},
    // Switch 0.5, cuts empty: each stage in one pass.
    {"two stages with switch, cuts empty", 1.0,
     {-1, "あり", Value(0.0), Value("往復"), kEmpty, kEmpty, Value("0.5")},
     {"往復", "0.500", "1.000", "0.500", "1", "↑", "0.500", "0.500", "0.000", "1"}},
    // Empty final value: the directions, "－" in the eight value texts.
    {"two stages, final empty", 1.0, {-1, "あり", kEmpty, Value("往復"), Value(0.2)},
     {"往復", "－", "－", "－", "－", "↑", "－", "－", "－", "－"}},
    {"one stage, final empty", 1.0, {-1, "なし", Value(""), Value("往復"), Value(0.2)},
     {"往復", "－", "－", "－", "－", "－", "－", "－", "－", "－"}},
    // Neither あり nor なし: the direction only; the other nine keep their (empty) texts.
    {"unknown two-stage text", 1.0, {-1, "", Value(0.2), Value("往復"), Value(0.2)},
     {"往復", "", "", "", "", "", "", "", "", ""}},
    // A flag other than −1 (True) does not use the process.
    {"use flag 1", 1.0, {1, "なし", Value(0.2), Value("往復"), Value(0.2)}, kAllNone},
};

TEST_F(PassPlan, RoughTwoAloneTableOfCases) {
  for (const OneProcessCase& c : kCases) {
    SCOPED_TRACE(c.why);
    const auto out = Plan(c.start, c.r2, kOff, kOff);
    EXPECT_EQ(out[0], c.expected);
    EXPECT_EQ(out[1], kAllNone);
    EXPECT_EQ(out[2], kAllNone);
  }
}

TEST_F(PassPlan, FinalValueChainsIntoTheNextProcess) {
  // R2 1.0 → 0.5 in one stage; R1 from 0.5 to 0.2 (0.3/0.1 → 3); S from 0.2 to 0 in two
  // stages with cuts 0.05: count2 = 0.2/0.1 = 2; switch 0.1; stage 1 0.1/0.05 → 2.
  const auto out = Plan(1.0, {-1, "なし", Value(0.5), Value("往復"), Value(0.25)},
                        {-1, "なし", Value(0.2), Value("ダウンカット"), Value(0.1)},
                        {-1, "あり", Value(0.0), Value("アップカット"), Value(0.05)});
  EXPECT_EQ(out[0], (Ten{"往復", "0.250", "1.000", "0.500", "2", "－", "－", "－", "－", "－"}));
  EXPECT_EQ(out[1],
            (Ten{"ダウンカット", "0.100", "0.500", "0.200", "3", "－", "－", "－", "－", "－"}));
  EXPECT_EQ(out[2], (Ten{"アップカット", "0.050", "0.200", "0.100", "2", "↑", "0.050", "0.100",
                         "0.000", "2"}));
}

TEST_F(PassPlan, ProcessOffKeepsTheStartValue) {
  // R2 off: R1 starts from the start value 1.0 (0.8/0.4 → 2 passes).
  const auto out =
      Plan(1.0, {0, "なし", Value(0.5), Value("往復")},
           {-1, "なし", Value(0.2), Value("往復"), Value(0.4)}, kOff);
  EXPECT_EQ(out[0], kAllNone);
  EXPECT_EQ(out[1], (Ten{"往復", "0.400", "1.000", "0.200", "2", "－", "－", "－", "－", "－"}));
}

TEST_F(PassPlan, EmptyFinalOrUnknownFlagStillPassesTheFinalValueOn) {
  // R2's final value is empty: R1 starts from 0 and goes to −0.3 (0.3/0.1 → 3 passes).
  auto out = Plan(1.0, {-1, "あり", kEmpty, Value("往復")},
                  {-1, "なし", Value(-0.3), Value("往復"), Value(0.1)}, kOff);
  EXPECT_EQ(out[1], (Ten{"往復", "0.100", "0.000", "-0.300", "3", "－", "－", "－", "－", "－"}));
  // R2's two-stage text is unknown: R1 still starts from R2's final value 0.5.
  out = Plan(1.0, {-1, "2段", Value(0.5), Value("往復")},
             {-1, "なし", Value(0.2), Value("往復"), Value(0.1)}, kOff);
  EXPECT_EQ(out[1], (Ten{"往復", "0.100", "0.500", "0.200", "3", "－", "－", "－", "－", "－"}));
}

TEST_F(PassPlan, GivenStartOneOverridesTheChainForThatProcessOnly) {
  // R2 starts at its own 0.9 (0.4/0.2 → 2); R1 continues from R2's final 0.5.
  const auto out = Plan(1.0, {-1, "なし", Value(0.5), Value("往復"), Value(0.2), Value(0.9)},
                        {-1, "なし", Value(0.3), Value("往復"), Value(0.1)}, kOff);
  EXPECT_EQ(out[0], (Ten{"往復", "0.200", "0.900", "0.500", "2", "－", "－", "－", "－", "－"}));
  EXPECT_EQ(out[1], (Ten{"往復", "0.100", "0.500", "0.300", "2", "－", "－", "－", "－", "－"}));
}

TEST_F(PassPlan, TwoStagePlanWithoutSwitchPrintsCountTwo) {
  Plan(1.0, {-1, "あり", Value(0.0), Value("往復"), Value(0.2), kEmpty, kEmpty, Value(0.2)}, kOff,
       kOff);
  ASSERT_FALSE(host->DebugLines().empty());
  EXPECT_EQ(host->DebugLines().back(), "2");
}

TEST_F(PassPlan, ZeroCutEndsCalculateAndLaterProcessesGetNoTexts) {
  const auto out = Plan(1.0, {-1, "なし", Value(0.5), Value("往復"), Value(0.0)},
                        {-1, "なし", Value(0.2), Value("往復"), Value(0.1)}, kOff);
  EXPECT_EQ(out[0][0], "往復");
  EXPECT_EQ(out[0][4], "");  // no pass count
  EXPECT_EQ(out[1], Ten{});
}

TEST_F(PassPlan, PublicFieldsReadBackAndExportedPlansFillTheirArguments) {
  const ObjectRef p = host->NewInstance(frame::kProcessConditions);
  Call("ProcessConditions_Let_TwoStageS", p, "あり");
  Call("ProcessConditions_Let_UseR1", p, -1.0);
  Call("ProcessConditions_Let_FinalValueR2", p, "0.25");
  EXPECT_EQ(ToText(Call("ProcessConditions_Get_TwoStageS", p)), "あり");
  EXPECT_EQ(CInt(Call("ProcessConditions_Get_UseR1", p)), -1);
  EXPECT_EQ(ToText(Call("ProcessConditions_Get_FinalValueR2", p)), "0.25");
  EXPECT_DOUBLE_EQ(ToDouble(Call("ProcessConditions_Get_StartValue", p)), 0.0);

  // PlanOneStage(start 1.0, final 0.2, cut empty, start 1 empty, eight outputs).
  std::vector<Value> args{Value(p), Value(1.0), Value(0.2), Value(), Value()};
  for (int i = 0; i < 8; ++i) args.push_back(Value(""));
  Call("ProcessConditions_PlanOneStage", args);
  EXPECT_DOUBLE_EQ(ToDouble(args[3]), 0.8);  // cut filled in
  EXPECT_DOUBLE_EQ(ToDouble(args[4]), 1.0);  // start 1 filled in
  EXPECT_EQ(ToText(args[5]) + " " + ToText(args[8]) + " " + ToText(args[9]), "0.800 1 －");

  std::vector<Value> none{Value(p)};
  for (int i = 0; i < 8; ++i) none.push_back(Value(""));
  Call("ProcessConditions_PlanNone", none);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(ToText(none[i]), "－");

  EXPECT_DOUBLE_EQ(ToDouble(Call("ProcessConditions_RoundUpTo", p, 3.002, 0.0)), 4.0);
}

}  // namespace
}  // namespace krv::nc
