// The machining-time estimate on the pass-plan sheet through the built library.
#include <gtest/gtest.h>

#include <string>

#include "tests/nc/NcProgramHost.h"

namespace krv::nc {
namespace {

class MachiningTime : public test::NcProgramHost {
 protected:
  void SetUp() override {
    NcProgramHost::SetUp();
    // All three coordinate tables computed (six numbers in their first row).
    for (int t : {2, 8, 14}) {
      SetPasses("wsZeroECoords", t, {{1, 2, 3}});
      auto ws = Sheet("wsZeroECoords");
      for (int c = t + 3; c <= t + 5; ++c) ws->Cells(8, c)->SetValue(Value(1.0));
    }
    struct In {
      const char* address;
      Value v;
    };
    const In inputs[] = {
        {"C13", Value(1.0)},
        // Rough 2 (E): two stages, 1.0 → 0.7 by 0.1 (3 passes), 0.7 → 0.5 by 0.1 (2 passes).
        {"E7", Value(300.0)}, {"E14", Value(0.5)}, {"E15", Value(12.0)}, {"E21", Value("往復")},
        {"E22", Value("あり")}, {"E23", Value(0.1)}, {"E24", Value(1.0)}, {"E25", Value(0.7)},
        {"E26", Value(0.1)},
        // Rough 1 (D): one stage, 0.5 → 0.3 by 0.1.
        {"D7", Value(250.0)}, {"D14", Value(0.3)}, {"D15", Value(10.0)},
        {"D21", Value("ダウンカット")}, {"D22", Value("なし")}, {"D23", Value(0.1)},
        // Finishing (C): two stages, 0.3 → 0.2 → 0.1 by 0.05.
        {"C7", Value(200.0)}, {"C14", Value(0.1)}, {"C15", Value(8.0)}, {"C21", Value("その他")},
        {"C22", Value("あり")}, {"C23", Value(0.05)}, {"C24", Value(0.3)}, {"C25", Value(0.2)},
        {"C26", Value(0.05)},
    };
    for (const In& i : inputs) SetCell("wsZeroEGeneration", i.address, i.v);
  }
  double Cell(const char* address) {
    return ToDouble(Sheet("wsPassPlan")->Range(address)->GetValue());
  }
  bool Empty(const char* address) {
    return Sheet("wsPassPlan")->Range(address)->GetValue().IsEmpty();
  }
};

// The template's sample factors: N11 0.5, N12 0.4, N13 3, N14 10, N15 5; length O16 40.
TEST_F(MachiningTime, ThreeProcessesWithStageWeightSeven) {
  Call("MachiningTimeModule_EstimateMachiningTime");
  // Rough 2: 12 positions, 3 + 2 passes.
  EXPECT_DOUBLE_EQ(Cell("E12"), 24);
  EXPECT_DOUBLE_EQ(Cell("E13"), 5);
  EXPECT_DOUBLE_EQ(Cell("E14"), 120);
  EXPECT_DOUBLE_EQ(Cell("E15"), 60.0 * 40 / 300);
  EXPECT_DOUBLE_EQ(Cell("E20"), 0.5 * 120);
  EXPECT_DOUBLE_EQ(Cell("E21"), 2 * 5 * 3.0);
  // Rough 1: 10 positions, 2 passes, down cut.
  EXPECT_DOUBLE_EQ(Cell("D14"), 20 * 2);
  EXPECT_DOUBLE_EQ(Cell("D15"), 60.0 * 40 / 250);
  EXPECT_DOUBLE_EQ(Cell("D20"), 0.4 * 40);
  // Finishing: 8 positions, 2 + 2 passes, a direction without a factor.
  EXPECT_DOUBLE_EQ(Cell("C13"), 4);
  EXPECT_DOUBLE_EQ(Cell("C20"), 0);
  EXPECT_DOUBLE_EQ(Cell("C21"), 2 * 4 * 3.0);
  // Stage weight 2 + 1 + 2·2 = 7.
  EXPECT_DOUBLE_EQ(Cell("C25"), 7 * 10.0);
  EXPECT_DOUBLE_EQ(Cell("C26"), 7 * 5.0);
  EXPECT_EQ(Sheet("wsPassPlan")->Visible(), -1);
  EXPECT_TRUE(Sheet("wsPassPlan")->ProtectContents());
}

TEST_F(MachiningTime, AZeroFeedLeavesTheResultCellsEmpty) {
  Call("MachiningTimeModule_EstimateMachiningTime");
  ASSERT_DOUBLE_EQ(Cell("E13"), 5);
  SetCell("wsZeroEGeneration", "D7", Value(0.0));
  Call("MachiningTimeModule_EstimateMachiningTime");
  for (const char* a : {"C12", "D13", "E14", "E15", "C20", "E21", "C25", "C26"}) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(Empty(a));
  }
}

// A process's passes are a 16-bit count, stage 1 and stage 2 added as Integers: a sum beyond
// 32767 ends the estimate with the overflow, and no result cell keeps a figure.
TEST_F(MachiningTime, PassesBeyond32767Overflow) {
  // Rough 2 in two stages from its own start 40000 by cuts of 1: 16,383 passes down to the
  // switch 23617, then down to the final value. Rough 1 starts from its own 0.5.
  SetCell("wsZeroEGeneration", "E24", Value(40000.0));
  SetCell("wsZeroEGeneration", "E25", Value(23617.0));
  SetCell("wsZeroEGeneration", "E23", Value(1.0));
  SetCell("wsZeroEGeneration", "E26", Value(1.0));
  SetCell("wsZeroEGeneration", "D24", Value(0.5));
  SetCell("wsZeroEGeneration", "E14", Value(7233.0));  // 16,384 passes: 32,767 in all
  Call("MachiningTimeModule_EstimateMachiningTime");
  EXPECT_DOUBLE_EQ(Cell("E13"), 32767);
  EXPECT_DOUBLE_EQ(Cell("E14"), 24.0 * 32767);
  EXPECT_DOUBLE_EQ(Cell("D13"), 2);
  SetCell("wsZeroEGeneration", "E14", Value(7232.0));  // 16,385 passes: 32,768 in all
  Call("MachiningTimeModule_EstimateMachiningTime");
  for (const char* a : {"C12", "D13", "E13", "E14", "E21", "C25", "C26"}) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(Empty(a));
  }
}

TEST_F(MachiningTime, AnIncompleteFirstRowTakesNoPart) {
  Sheet("wsZeroECoords")->Range("S8")->ClearContents();
  Call("MachiningTimeModule_EstimateMachiningTime");
  for (const char* a : {"E12", "E13", "E14", "E15", "E20", "E21"})
    EXPECT_DOUBLE_EQ(Cell(a), 0) << a;
  EXPECT_DOUBLE_EQ(Cell("D13"), 7);  // rough 1 now starts from the start value 1.0
  EXPECT_DOUBLE_EQ(Cell("C25"), (1 + 4) * 10.0);
}

}  // namespace
}  // namespace krv::nc
