// The coordinate NC programs on "座標情報NCﾌﾟﾛｸﾞﾗﾑ" through the built library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modification/LeadModificationSheet.h"
#include "nc/CoordNcProgram.h"
#include "runtime/Format.h"
#include "tests/nc/NcProgramHost.h"

namespace krv::nc {
namespace {

using test::Pass;

class CoordProgram : public test::NcProgramHost {};

// The first golden check: rough 2 with two passes under the FANUC master, column B rows 2 to
// 42 equal the golden program between its "%" lines; row 1 and row 43 stay empty.
TEST_F(CoordProgram, Rough2MatchesTheGolden) {
  FanucMaster();
  SetPasses("wsZeroECoords", 14, {{12.3456, 45.6789, 0.1234}, {12.3, 45.6, 0.1}});
  ChooseStages({"歯面粗2_1"});
  boxes->ClearBoxes();
  EXPECT_EQ(CreateCoord(), 0);
  EXPECT_TRUE(boxes->Boxes().empty());
  std::vector<std::string> golden = GoldenLines("fanuc_rough2/O6014.txt");
  ASSERT_EQ(golden.front(), "%");
  ASSERT_EQ(golden.back(), "%");
  golden = std::vector<std::string>(golden.begin() + 1, golden.end() - 1);
  const std::vector<std::string> column = ColumnTexts("wsCoordNcProgram", 2, 43);
  EXPECT_EQ(column.front(), "");
  EXPECT_EQ(column.back(), "");
  EXPECT_EQ(std::vector<std::string>(column.begin() + 1, column.end() - 1), golden);
  EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 4, 50), std::vector<std::string>(50, ""));
}

// Pass types per pass count, read from the roughing program's rows 17 + 7(i − 1).
TEST_F(CoordProgram, PassTypesFollowTheCountAndTheLastPass) {
  struct Case {
    int n;
    std::vector<std::string> types;
  };
  const Case cases[] = {{1, {"=0"}},
                        {4, {"=0", "=2", "=1", "=20"}},
                        {5, {"=0", "=2", "=1", "=2", "=10"}},
                        {6, {"=0", "=2", "=1", "=2", "=1", "=20"}}};
  FanucMaster();
  ChooseStages({"歯面粗2_1"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    SetPasses("wsZeroECoords", 14, std::vector<Pass>(c.n, Pass{1, 2, 3}));
    ASSERT_EQ(CreateCoord(), 0);
    const std::vector<std::string> col = ColumnTexts("wsCoordNcProgram", 2, 40 + 7 * c.n);
    for (int i = 1; i <= c.n; ++i) EXPECT_EQ(col[16 + 7 * (i - 1)], "#546" + c.types[i - 1]);
    EXPECT_EQ(col[34 + 7 * (c.n - 1)], "M99");  // row 35 + 7(n − 1)
    EXPECT_EQ(col[35 + 7 * (c.n - 1)], "");
  }
}

// A single finishing pass: the pressure-angle term is +0/1 (none at the last pass); the bias
// count carries n when bias control is on.
TEST_F(CoordProgram, OnePassFinishingWritesZeroOverOne) {
  FanucMaster();
  Set("CheckBox_isBias", Value(true));
  SetPasses("wsZeroECoords", 2, {{1.5, 2.25, 0.05}});
  ChooseStages({"歯面仕上げ_左歯面_1"});
  ASSERT_EQ(CreateCoord(), 0);
  const std::vector<std::string> col = ColumnTexts("wsCoordNcProgram", 2, 26);
  EXPECT_EQ(col[1], "O6011(FINISH-L)");
  EXPECT_EQ(col[2], "#544=1(LEFT TOOTH GRINDING)");
  EXPECT_EQ(col[10], "#550=1(NUMBER OF PROFILE PASS 0=NO BIAS ADJUST)");
  EXPECT_EQ(col[14], "#546=0");
  EXPECT_EQ(col[15], "#513=1.5000");
  EXPECT_EQ(col[16], "#514=2.2500");
  EXPECT_EQ(col[17], "#515=0.1000+0/1*#525*2");
  EXPECT_EQ(col[18], "M98P6044");
  EXPECT_EQ(col[24], "M99");  // row 25
  EXPECT_EQ(col[25], "");
}

// The right flank with profile values: signed profile suffixes, the share (n − i)/(n − 1) of
// the right pressure-angle variable, the second pass sub-program.
TEST_F(CoordProgram, RightFlankWithProfileValues) {
  FanucMaster();
  Set("CheckBox_isProfile", Value(true));
  SetPasses("wsZeroECoords", 2, {{1, 2, 0.5}, {1, 2, 0.25}, {1, 2, 0}});
  SetCell("wsZeroEGeneration", "C15", Value(3.0));
  SetCell("wsProfileModification", "X6", Value(-0.003));
  SetCell("wsProfileModification", "X7", Value(0.0));
  SetCell("wsProfileModification", "X8", Value(0.002));
  ChooseStages({"歯面仕上げ_右歯面_1"});
  ASSERT_EQ(CreateCoord(), 0);
  const std::vector<std::string> col = ColumnTexts("wsCoordNcProgram", 2, 40);
  EXPECT_EQ(col[2], "#544=2(RIGHT TOOTH GRINDING)");
  const char* second[] = {"#514=2.0000-0.0030", "#514=2.0000+0.0000", "#514=2.0000+0.0020"};
  const char* third[] = {"#515=1.0000+2/2*#526*2", "#515=0.5000+1/2*#526*2",
                         "#515=0.0000+0/2*#526*2"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(col[16 + 6 * i], second[i]);
    EXPECT_EQ(col[17 + 6 * i], third[i]);
    EXPECT_EQ(col[18 + 6 * i], "M98P6045");
  }
  EXPECT_EQ(col[36], "M99");  // row 25 + 6 · 2
}

// The pass count runs down the block's first column to its last number, past row 100: 300
// passes (the most a program takes) are all written, the last one from row 307.
TEST_F(CoordProgram, PassTablesReachPastRowHundred) {
  FanucMaster();
  ChooseStages({"歯面粗2_1"});
  std::vector<Pass> passes;
  for (int i = 1; i <= 300; ++i) passes.push_back(Pass{i * 0.5, i * 0.25, i * 0.001});
  SetPasses("wsZeroECoords", 14, passes);
  boxes->ClearBoxes();
  ASSERT_EQ(CreateCoord(), 0);
  EXPECT_TRUE(boxes->Boxes().empty());
  const int n = 300;
  const std::vector<std::string> col = ColumnTexts("wsCoordNcProgram", 2, 36 + 7 * (n - 1));
  for (int i : {1, 93, 94, 150, 300}) {
    SCOPED_TRACE(i);
    const int row = 17 + 7 * (i - 1);
    EXPECT_EQ(col[row], "#513=" + Format(i * 0.5, "0.0000"));
    EXPECT_EQ(col[row + 1], "#514=" + Format(i * 0.25, "0.0000"));
    EXPECT_EQ(col[row + 2], "#515=" + Format(2 * (i * 0.001), "0.0000"));
  }
  EXPECT_EQ(col[16 + 7 * (n - 1)], "#546=20");  // the last pass, even
  EXPECT_EQ(col[34 + 7 * (n - 1)], "M99");      // row 35 + 7(n − 1)
  EXPECT_EQ(col[35 + 7 * (n - 1)], "");
}

// Tooth alignment, kind 5 with three passes: labels N11..N16, each position jumps to N15.
TEST_F(CoordProgram, AlignmentLabelsFollowTheBase) {
  FanucMaster();
  SetPasses("wsCenteringCoords", 14, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  ChooseStages({"歯合わせ_粗2_1"});
  ASSERT_EQ(CreateCoord(), 0);
  const std::vector<std::string> col = ColumnTexts("wsCoordNcProgram", 2, 50);
  EXPECT_EQ(col[1], "O6021(ALIGN-R2)");
  EXPECT_EQ(col[4], "#512=#509*[#530-1]-#529");
  EXPECT_EQ(col[8], "IF[#535EQ0]GOTO15");
  EXPECT_EQ(col[11], "N11");
  EXPECT_EQ(col[12], "#507=0.0000(C AXIS ADJUSTMENT ALLOWANCE)");
  EXPECT_EQ(col[13], "GOTO12(SELECT POSITION)");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(col[15 + 8 * (i - 1)], "N" + std::to_string(11 + i));
    EXPECT_EQ(col[21 + 8 * (i - 1)], "GOTO15");
  }
  EXPECT_EQ(col[39], "N15");
  EXPECT_EQ(col[40], "IF[#544EQ2]GOTO16");
  EXPECT_EQ(col[43], "GOTO11");
  EXPECT_EQ(col[45], "N16");
  EXPECT_EQ(col[47], "(***********************************)");
  EXPECT_EQ(col[48], "M99");  // row 33 + 8 · 2
  EXPECT_EQ(col[49], "");
}

// Kinds are written in kind order whatever the order of the lists; a "_2" stage selects none.
TEST_F(CoordProgram, KindsTakeColumnsInKindOrder) {
  FanucMaster();
  SetPasses("wsZeroECoords", 8, {{1, 1, 1}});
  SetPasses("wsZeroECoords", 2, {{2, 2, 2}});
  SetPasses("wsCenteringCoords", 8, {{3, 3, 3}});
  ChooseStages({"歯合わせ_粗1_1", "歯面仕上げ_左歯面_1", "歯面粗1_2", "歯面粗1_1", "歯面粗1_1"});
  ASSERT_EQ(CreateCoord(), 0);
  EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 2, 2)[1], "O6013(ROUGH1)");
  EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 4, 2)[1], "O6011(FINISH-L)");
  EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 6, 2)[1], "O6022(ALIGN-R1)");
  EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 8, 2)[1], "");
}

// Kashifuji writes the same lines as FANUC MELDAS.
TEST_F(CoordProgram, KashifujiWritesTheFanucDialect) {
  FanucMaster();
  SetPasses("wsZeroECoords", 14, {{12.3456, 45.6789, 0.1234}, {12.3, 45.6, 0.1}});
  ChooseStages({"歯面粗2_1"});
  ASSERT_EQ(CreateCoord(), 0);
  const std::vector<std::string> fanuc = ColumnTexts("wsCoordNcProgram", 2, 45);
  Set("ComboBox16", Value("Kashifuji"));
  ASSERT_EQ(CreateCoord(), 0);
  EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 2, 45), fanuc);
}

// Every refused run shows its message, reports −1 and leaves the sheet as it was.
TEST_F(CoordProgram, RefusedRunsWriteNothing) {
  struct Case {
    const char* why;
    std::string controller;
    std::vector<Pass> passes;
    const char* blank_cell;  // a cell of the block emptied after filling, or nullptr
    bool profile;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"OSP", "OSP", {{1, 1, 1}}, nullptr, false,
       "NC装置「OSP」のプログラムは作成できません。\r\n処理を中止します｡"},
      {"SIEMENS", "SIEMENS", {{1, 1, 1}}, nullptr, false,
       "NC装置「SIEMENS」のプログラムは作成できません。\r\n処理を中止します｡"},
      {"not computed", "FANUC MELDAS", {}, nullptr, false, std::string(kNotComputedMessage)},
      {"a hole in the block", "FANUC MELDAS", {{1, 1, 1}, {2, 2, 2}}, "C8", false,
       std::string(kNotComputedMessage)},
      {"301 passes", "FANUC MELDAS", std::vector<Pass>(301, Pass{1, 1, 1}), nullptr, false,
       std::string(kTooManyPassesMessage)},
      {"profile count", "FANUC MELDAS", {{1, 1, 1}, {2, 2, 2}}, nullptr, true,
       std::string(modification::kProfileCountMessage)},
  };
  FanucMaster();
  SetCell("wsZeroEGeneration", "C15", Value(3.0));
  for (const char* a : {"V6", "V7", "V8"}) SetCell("wsProfileModification", a, Value(0.001));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SetCell("wsCoordNcProgram", "B2", Value("previous"));
    Set("ComboBox16", Value(c.controller));
    Set("CheckBox_isProfile", Value(c.profile));
    SetPasses("wsZeroECoords", 2, c.passes);
    if (c.blank_cell) Sheet("wsZeroECoords")->Range(c.blank_cell)->ClearContents();
    ChooseStages({"歯面粗2_1", "歯面仕上げ_左歯面_1"});
    SetPasses("wsZeroECoords", 14, {{1, 1, 1}});
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    EXPECT_EQ(CreateCoord(), -1);
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].prompt, c.message);
    EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 2, 3),
              (std::vector<std::string>{"", "previous", ""}));
  }
}

// The module's inner procedures through their own entries, as a macro calls them: the run's
// words come from the last CreateCoordNcPrograms, each writer writes into the column of the
// current program counter.
TEST_F(CoordProgram, InnerProceduresThroughTheirEntries) {
  FanucMaster();
  SetPasses("wsZeroECoords", 14, {{12.3456, 45.6789, 0.1234}, {12.3, 45.6, 0.1}});
  SetPasses("wsZeroECoords", 2, {{1, 2, 0.5}, {1, 2, 0}});
  SetPasses("wsCenteringCoords", 14, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  ChooseStages({"歯面粗2_1"});
  ASSERT_EQ(CreateCoord(), 0);
  const std::vector<std::string> rough2 = ColumnTexts("wsCoordNcProgram", 2, 43);
  boxes->ClearBoxes();

  // WriteCoordNcPrograms: gathers, clears and writes the same program again.
  SetCell("wsCoordNcProgram", "B2", Value("previous"));
  std::vector<Value> run{Value(Names())};
  Call("CoordNcProgram_WriteCoordNcPrograms", run);
  EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 2, 43), rough2);

  // WriteCoordKind takes the next column, D.
  std::vector<Value> kind{Value(int16_t{1}), Value(Names())};
  Call("CoordNcProgram_WriteCoordKind", kind);
  EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 4, 43), rough2);

  // ReadCoordPasses refills one kind's table; the writers write into the current column D.
  SetPasses("wsZeroECoords", 14, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  std::vector<Value> read{Value(std::string("ｾﾞﾛE加工座標")), Value(int16_t{14}), Value(int16_t{1})};
  Call("CoordNcProgram_ReadCoordPasses", read);
  std::vector<Value> rough{Value(int16_t{1}), Value(Names())};
  Call("CoordNcProgram_WriteRoughCoordProgram", rough);
  std::vector<std::string> d = ColumnTexts("wsCoordNcProgram", 4, 50);
  EXPECT_EQ(d[30], "#546=10");      // row 17 + 7 · 2: the third and last pass, odd
  EXPECT_EQ(d[31], "#513=3.0000");
  EXPECT_EQ(d[48], "M99");          // row 35 + 7 · 2

  std::vector<Value> finish{Value(int16_t{3}), Value(std::string("L")), Value(Names())};
  Call("CoordNcProgram_WriteFinishCoordProgram", finish);
  d = ColumnTexts("wsCoordNcProgram", 4, 50);
  EXPECT_EQ(d[1], "O6011(FINISH-L)");
  EXPECT_EQ(d[17], "#515=1.0000+1/1*#525*2");
  EXPECT_EQ(d[23], "#515=0.0000+0/1*#525*2");
  EXPECT_EQ(d[30], "M99");  // row 25 + 6 · 1

  std::vector<Value> align{Value(int16_t{5}), Value(Names())};
  Call("CoordNcProgram_WriteAlignmentCoordProgram", align);
  d = ColumnTexts("wsCoordNcProgram", 4, 50);
  EXPECT_EQ(d[1], "O6021(ALIGN-R2)");
  EXPECT_EQ(d[8], "IF[#535EQ0]GOTO15");
  EXPECT_EQ(d[48], "M99");  // row 33 + 8 · 2
  EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 2, 43), rough2);  // column B untouched
  EXPECT_TRUE(boxes->Boxes().empty());

  // CheckProfileCount: two values of the left flank against three positions.
  SetCell("wsZeroEGeneration", "C15", Value(3.0));
  SetCell("wsProfileModification", "V6", Value(0.001));
  SetCell("wsProfileModification", "V7", Value(0.002));
  boxes->Queue(host::vbOK);
  std::vector<Value> side{Value(std::string("L"))};
  Call("CoordNcProgram_CheckProfileCount", side);
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt, modification::kProfileCountMessage);

  // CollectCoordInputs: a chosen kind without passes.
  ChooseStages({"歯合わせ_仕上げ_1"});
  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  Call("CoordNcProgram_CollectCoordInputs");
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt, kNotComputedMessage);
}

TEST_F(CoordProgram, FormatSignedFixedAsWorksheetFunction) {
  struct Case {
    double x;
    const char* text;
  };
  for (const Case& c : {Case{0, "+0.0000"}, Case{2, "+2.0000"}, Case{-0.5, "-0.5000"},
                        Case{-0.003, "-0.0030"}, Case{123.45678, "+123.4568"}}) {
    EXPECT_EQ(ToText(Call("CoordNcProgram_FormatSignedFixed", c.x)), c.text);
  }
}

// The positioning mode's duplicate message through the worksheet function.
TEST_F(CoordProgram, WordReaderReportsDuplicatePositioningCodes) {
  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  EXPECT_EQ(ToDouble(Call("NcWordReader_GetNcWord", std::string("G00G01"), std::string("G"),
                          std::string("G0123"))),
            1.0);
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt, "位置決めのGコードが重複しています");
  EXPECT_EQ(boxes->Boxes()[0].style, 0);
}

}  // namespace
}  // namespace krv::nc
