// The main NC program on "ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ" through the built library.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/Format.h"
#include "tests/nc/NcProgramHost.h"

namespace krv::nc {
namespace {

using test::Pass;

constexpr double kZ = 40, kMn = 2.5, kAlpha = 20, kBeta = 15;

/// The rotation that moves the flank by v, from the textbook helical-gear relations.
double Rotation(double v) {
  const double pi = 3.14159265358979;
  const double beta = kBeta * pi / 180, alpha_n = kAlpha * pi / 180;
  const double mt = kMn / std::cos(beta);
  const double alpha_t = std::atan(std::tan(alpha_n) / std::cos(beta));
  const double d = kZ * mt, db = d * std::cos(alpha_t);
  const double beta_b = std::atan(db / d * std::tan(beta));
  return v / std::cos(beta_b) / (db / 2) * 180 / pi;
}
std::string F4(double x) { return Format(x, "0.0000"); }

class MainProgram : public test::NcProgramHost {
 protected:
  void SetUp() override {
    NcProgramHost::SetUp();
    MainInputs();
  }
  void Grid(int r, const std::string& coord) {
    Set("TextBox" + std::to_string(r + 40), Value(coord));
    Set("TextBox" + std::to_string(r), Value("T0" + std::to_string(r)));
    Set("TextBox" + std::to_string(r + 10), Value("D0" + std::to_string(r)));
    Set("TextBox" + std::to_string(r + 20), Value("1200"));
    Set("TextBox" + std::to_string(r + 30), Value("300"));
  }
  std::vector<std::string> CreateMain() {
    std::vector<Value> args{Value(Names())};
    Call("MainNcProgram_CreateMainNcProgram", args);
    return ColumnTexts("wsMainNcProgram", 2, 200);
  }
};

TEST_F(MainProgram, HeadAndOneRoughingBlock) {
  ChooseStages({"歯面粗2_1"});
  Grid(1, "O6014");
  const std::vector<std::string> b = CreateMain();
  const std::vector<std::string> head = {
      "", "", "O6000(GEAR)", "#530=1(START NUNBER TOOTH)",
      "#531=-40(PROCESSING NUMBER OF TEETH   - =PITCH STABILIZATION ON )",
      "#535=1(ON=1 OFF=0 LEFT TOOTH FLANK GRINDING)",
      "#536=1(ON=1 OFF=0 RIGHT TOOTH FLANK GRINDING)",
      "", "#508=0.000(TOOTH THICKNESS C ADJUSTMENT AMOUNT) ", "", "(LEAD ADJUST)",
      "#517=1.0000(CROWNING RADIUS LEFT)", "#518=2.0000(CROWNING X  ADJUSTMENT LEFT)",
      "#519=3.0000(CROWNING RADIUS RIGHT)", "#520=4.0000(CROWNING X  ADJUSTMENT RIGHT)",
      "#521=5.0000(LEAD LEFT LH=+ RH=-)", "#522=6.0000(LEAD C ADJUSTMENT LEFT)",
      "#523=7.0000(LEAD RIGHT LH=+ RH=-) ", "#524=8.0000(LEAD C ADJUSTMENT RIGHT)", "",
      "(PROFILE ADJUST)", "#525=0.0100(PRESSURE ANGLE ADJUSTMENT LEFT)",
      "#526=-0.0200(PRESSURE ANGLE ADJUSTMENT RIGHT)", "", "(BASIC SETTING)",
      "M98P6031(BEGINNING OF PROGRAM)", "#500=40(NUMBER OF TEETH)",
      "#501=106.250(OUTSIDE DIAMETER)",
      "#502=0.0000(LEAD SPUR=0 LH=+ RH=-)", "#503=12.5(Z POSITION +)", "#504=-12.5(Z POSITION -) ",
      "#532=15.000(HELICAL ANGLE) ", "", "M98P6032(PRECALCULATION) ", "M01", "",
      "GOTO1(SELECT PROCESS)", "", ""};
  ASSERT_GE(b.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(b.begin(), b.begin() + head.size()), head);
  // The block from row 40.
  EXPECT_EQ(b[39], "N1(ROUGH2_1)");
  EXPECT_EQ(b[40], "G65P6033T01D01B0.000S1200(BEGINNING OF PROCESSING)");
  EXPECT_EQ(b[42], "#516=300(FEED RATE)");
  EXPECT_EQ(b[43], "#545=0(0=ROUND TRIP 1=DOWN CUT 2=UP CUT)");
  EXPECT_TRUE(b[45].starts_with("(INITIAL ALLOWANCE ="));
  EXPECT_TRUE(b[45].ends_with(" / #507=" + F4(Rotation(0.8)) + ")"));
  EXPECT_TRUE(b[46].starts_with("(REMAINING ALLOWANCE ="));
  EXPECT_TRUE(b[46].ends_with(" / #507=0.0000)"));
  const int n = 4;
  for (int j = 1; j <= n; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(b[47 + 2 * (j - 1)],
              "#507=" + F4(Rotation(0.2 * (n - j))) + "(C AXIS ADJUSTMENT ALLOWANCE)");
    EXPECT_EQ(b[48 + 2 * (j - 1)], "M98P6014");
  }
  EXPECT_EQ(b[47 + 2 * n], "");
  EXPECT_EQ(b[48 + 2 * n], "M98P6035(END OF PROCESSING)");
  EXPECT_EQ(b[49 + 2 * n], "M01");
  EXPECT_EQ(b[52 + 2 * n], "N2");
  EXPECT_EQ(b[53 + 2 * n], "M98P6036(END OF PROGRAM)");
  EXPECT_EQ(b[54 + 2 * n], "M30");
  EXPECT_EQ(b[55 + 2 * n], "");
  EXPECT_EQ(ToText(Call("MainNcProgram_ProcessCategory", std::string("歯面粗2_1"))), "");
}

TEST_F(MainProgram, NoProcessesAndTheBiasBlock) {
  ChooseStages({});
  Set("CheckBox_isBias", Value(true));
  SetCell("wsLeadModification", "E16", Value(0.001));
  SetCell("wsLeadModification", "E17", Value(0.002));
  SetCell("wsLeadModification", "E18", Value(12.5));
  SetCell("wsLeadModification", "F16", Value(0.003));
  SetCell("wsLeadModification", "F17", Value(0.004));
  const std::vector<std::string> b = CreateMain();
  EXPECT_EQ(b[20], "(BIAS CONTROL)");
  EXPECT_EQ(b[21], "#547=0.0010(BIAS ADJUST LEAD TIP LEFT)");
  EXPECT_EQ(b[23], "#549=12.5(BIAS ADJUST WIDTH REFERENCE POSITION)");
  EXPECT_EQ(b[25], "#553=0.0040(BIAS ADJUST LEAD ROOT RIGHT)");
  EXPECT_EQ(b[43], "GOTO1(SELECT PROCESS)");
  EXPECT_EQ(b[46], "N1");  // row 47
  EXPECT_EQ(b[47], "M98P6036(END OF PROGRAM)");
  EXPECT_EQ(b[48], "M30");
  EXPECT_EQ(b[49], "");
}

// A tooth-alignment block copies the body of its coordinate program: rows 5 to 30 + 8(n − 1).
TEST_F(MainProgram, AlignmentBodyCopiedFromTheCoordinateSheet) {
  SetPasses("wsCenteringCoords", 14, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  ChooseStages({"歯合わせ_粗2_1"});
  ASSERT_EQ(CreateCoord(), 0);
  Grid(1, "O6021");
  const std::vector<std::string> b = CreateMain();
  const std::vector<std::string> coord = ColumnTexts("wsCoordNcProgram", 2, 60);
  EXPECT_EQ(b[43], "#545=1(0=ROUND TRIP 1=DOWN CUT 2=UP CUT)");
  const int copied = 30 + 16 - 5 + 1;
  EXPECT_EQ(std::vector<std::string>(b.begin() + 44, b.begin() + 44 + copied),
            std::vector<std::string>(coord.begin() + 4, coord.begin() + 4 + copied));
  EXPECT_EQ(b[44 + copied], "M98P6035(END OF PROCESSING)");
  EXPECT_EQ(b[44 + copied + 4], "N2");
}

// The body copied is the matched program column's own: rows 5 to its last line but three,
// also when the grid row's stage is of another kind than the program its number names.
TEST_F(MainProgram, TheBodyLengthIsTheMatchedColumns) {
  SetPasses("wsCenteringCoords", 14, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});  // kind 5: 3 passes
  SetPasses("wsCenteringCoords", 2, {{4, 4, 4}});                         // kind 7: 1 pass
  Set("TextBox_C_CENT_ROUGH2", Value("O6021"));
  Set("TextBox_C_CENT_FINISH", Value("O6023"));
  ChooseStages({"歯合わせ_粗2_1", "歯合わせ_仕上げ_1"});
  ASSERT_EQ(CreateCoord(), 0);
  const std::vector<std::string> coord = ColumnTexts("wsCoordNcProgram", 4, 60);
  ASSERT_EQ(coord[1], "O6023(ALIGN-F)");
  ASSERT_EQ(coord[32], "M99");  // the last line, row 33
  // Both rows name the finishing alignment program.
  Grid(1, "O6023");
  Grid(2, "O6023");
  const std::vector<std::string> b = CreateMain();
  EXPECT_TRUE(boxes->Boxes().empty());
  const int copied = 30 - 5 + 1;
  for (int block = 0, at = 44; block < 2; ++block) {
    SCOPED_TRACE(block);
    EXPECT_EQ(b[at - 1], "#545=1(0=ROUND TRIP 1=DOWN CUT 2=UP CUT)");
    EXPECT_EQ(std::vector<std::string>(b.begin() + at, b.begin() + at + copied),
              std::vector<std::string>(coord.begin() + 4, coord.begin() + 4 + copied));
    EXPECT_EQ(b[at + copied], "M98P6035(END OF PROCESSING)");
    at += copied + 4 + 4 + 1;  // block end, next head, direction line
  }
}

// The rows of the program are counted in the host's 16-bit Integer: a program whose lines would
// go beyond row 32767 stops with the overflow (6), which the export's frame traps into Err (the
// create action shows it in a box, NcCreate_test), and leaves the sheet as it was; the counter
// never wraps round to a negative row. One roughing block of n passes ends with "M30" in row
// 55 + 2n (the first label in row 40, two rows a pass), so 16,356 passes end in row 32767.
TEST_F(MainProgram, TheRowCounterStopsAtRow32767) {
  struct Case {
    int passes;
    bool written;
  };
  const Case cases[] = {
      {16356, true},   // "M30" in row 32767
      {16357, false},  // "M30" would be in row 32769
      {16360, false},  // the counter itself passes 32767 after the last pass
      {16529, false},
      {20000, false},
      {32767, false},  // the most passes a stage's count holds
  };
  ChooseStages({"歯面粗2_1"});
  Grid(1, "O6014");
  // One stage from n · 0.5 down to 0 in cuts of 0.5: n passes, exactly.
  SetCell("wsZeroEGeneration", "E14", Value(0.0));
  SetCell("wsZeroEGeneration", "E23", Value(0.5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passes);
    SetCell("wsZeroEGeneration", "C13", Value(0.5 * c.passes));
    SetCell("wsMainNcProgram", "B3", Value("previous"));
    Sheet("wsMainNcProgram")->Range("B4:B40000")->ClearContents();
    boxes->ClearBoxes();
    ClearTrappedError();
    std::vector<Value> args{Value(Names())};
    Call("MainNcProgram_CreateMainNcProgram", args);
    EXPECT_TRUE(boxes->Boxes().empty());
    const Trapped trapped = TrappedError();
    EXPECT_EQ(trapped.number, c.written ? 0 : 6);
    EXPECT_EQ(trapped.description, c.written ? "" : "オーバーフローしました。");
    const std::vector<std::string> b = ColumnTexts("wsMainNcProgram", 2, 32800);
    const int n = c.passes;
    if (c.written) {
      EXPECT_EQ(b[2], "O6000(GEAR)");
      EXPECT_EQ(b[47], "#507=" + F4(Rotation(0.5 * (n - 1))) + "(C AXIS ADJUSTMENT ALLOWANCE)");
      EXPECT_EQ(b[45 + 2 * n], "#507=0.0000(C AXIS ADJUSTMENT ALLOWANCE)");  // row 46 + 2n
      EXPECT_EQ(b[46 + 2 * n], "M98P6014");
      EXPECT_EQ(b[32764], "N2");
      EXPECT_EQ(b[32765], "M98P6036(END OF PROGRAM)");
      EXPECT_EQ(b[32766], "M30");  // row 32767
    } else {
      EXPECT_EQ(b[2], "previous");
      EXPECT_EQ(b[39], "");
      EXPECT_EQ(b[32766], "");
    }
    EXPECT_EQ(b[32767], "");
  }
}

// CopyAlignmentBody advances the caller's row as Integer arithmetic: a body that would go
// beyond row 32767 raises 6 before a line of it is written.
TEST_F(MainProgram, AnAlignmentBodyBeyondRow32767IsNotCopied) {
  SetPasses("wsCenteringCoords", 14, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  ChooseStages({"歯合わせ_粗2_1"});
  ASSERT_EQ(CreateCoord(), 0);
  Grid(1, "O6021");
  (void)CreateMain();
  const std::vector<std::string> coord = ColumnTexts("wsCoordNcProgram", 2, 60);
  const int copied = 30 + 16 - 5 + 1;  // rows 5 to 30 + 8 · 2 of the program column
  for (const int from : {32767 - copied, 32767 - copied + 1}) {
    SCOPED_TRACE(from);
    Sheet("wsMainNcProgram")->Range("B32000:B32800")->ClearContents();
    std::vector<Value> copy{Value(static_cast<int16_t>(from)), Value(int16_t{1}),
                            Value(int16_t{1})};
    ClearTrappedError();
    Call("MainNcProgram_CopyAlignmentBody", copy);
    const std::vector<std::string> main = ColumnTexts("wsMainNcProgram", 2, 32800);
    const Trapped trapped = TrappedError();
    const bool fits = from + copied <= 32767;
    EXPECT_EQ(trapped.number, fits ? 0 : 6);
    EXPECT_EQ(trapped.description, fits ? "" : "オーバーフローしました。");
    if (fits) {  // the body in rows from + 1 .. 32767
      EXPECT_EQ(CInt(copy[0]), 32767);
      EXPECT_EQ(std::vector<std::string>(main.begin() + from, main.begin() + 32767),
                std::vector<std::string>(coord.begin() + 4, coord.begin() + 4 + copied));
    } else {
      EXPECT_EQ(std::vector<std::string>(main.begin() + from, main.begin() + 32767),
                std::vector<std::string>(32767 - from, ""));
    }
    EXPECT_EQ(main[32767], "");
  }
}

// Refused controllers and a missing alignment program write nothing: the sheet keeps its text.
TEST_F(MainProgram, FailedRunsKeepTheSheet) {
  SetCell("wsMainNcProgram", "B3", Value("previous"));
  ChooseStages({"歯合わせ_粗2_1"});
  Grid(1, "O6999");
  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  EXPECT_EQ(CreateMain()[2], "previous");
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt,
            "計算されていない工程が有ります。\r\n必要な工程を全て計算して下さい｡\r\n処理を中止します｡");
  Set("ComboBox16", Value("OSP"));
  ChooseStages({"歯面粗2_1"});
  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  EXPECT_EQ(CreateMain()[2], "previous");
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt, "NC装置「OSP」のプログラムは作成できません。\r\n処理を中止します｡");
}

// A stage name outside the eleven, written directly (the create action refuses it first):
// "工程名称不良" twice while gathering (label and plan values), OK only, no title; the block
// still written with an empty label and direction, allowances of an empty plan and no passes.
TEST_F(MainProgram, AStageNameOutsideTheListWritesAnEmptyBlock) {
  ChooseStages({"歯面粗3_1"});
  Grid(1, "O6014");
  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  boxes->Queue(host::vbOK);
  const std::vector<std::string> b = CreateMain();
  ASSERT_EQ(boxes->Boxes().size(), 2u);
  for (const auto& box : boxes->Boxes()) {
    EXPECT_EQ(box.prompt, "工程名称不良");
    EXPECT_EQ(box.style, 0);
    EXPECT_FALSE(box.title.has_value());
  }
  EXPECT_EQ(b[39], "N1()");
  EXPECT_EQ(b[40], "G65P6033T01D01B0.000S1200(BEGINNING OF PROCESSING)");
  EXPECT_EQ(b[43], "#545=(0=ROUND TRIP 1=DOWN CUT 2=UP CUT)");
  EXPECT_EQ(b[44], "");
  EXPECT_EQ(b[45], "(INITIAL ALLOWANCE = / #507=0.0000)");
  EXPECT_EQ(b[46], "(REMAINING ALLOWANCE = / #507=0.0000)");
  EXPECT_EQ(b[47], "");  // no pass lines
  EXPECT_EQ(b[48], "M98P6035(END OF PROCESSING)");
  EXPECT_EQ(b[52], "N2");
  EXPECT_EQ(b[54], "M30");

  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  const Value plan = Call("MainNcProgram_ProcessPlanValues", std::string("歯面粗3_1"));
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt, "工程名称不良");
  ASSERT_TRUE(plan.IsArray());
  ASSERT_EQ(plan.AsArray().LBound(), 0);
  ASSERT_EQ(plan.AsArray().UBound(), 4);
  for (int i = 0; i <= 4; ++i) EXPECT_TRUE(plan.AsArray()(i).IsEmpty()) << i;
}

// An empty alignment program number never matches a program column, not even one whose
// header reads empty after its letter O: the not-computed message, and the sheet as it was.
TEST_F(MainProgram, AnEmptyAlignmentTargetNeverMatches) {
  struct Case {
    const char* why;
    const char* program;  // the grid's coordinate program number
    const char* header;   // B2 of the coordinate sheet
  };
  const Case cases[] = {
      {"empty number, empty header", "", ""},
      {"a bare O, a bare O", "O", "O"},
      {"a number, an empty header", "O6021", ""},
  };
  SetPasses("wsCenteringCoords", 14, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  ChooseStages({"歯合わせ_粗2_1"});
  ASSERT_EQ(CreateCoord(), 0);  // kind 5 has three passes; its program stands in column B
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SetCell("wsCoordNcProgram", "B2", c.header[0] ? Value(std::string(c.header)) : Value());
    SetCell("wsMainNcProgram", "B3", Value("previous"));
    Grid(1, c.program);
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    const std::vector<std::string> b = CreateMain();
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].prompt,
              "計算されていない工程が有ります。\r\n必要な工程を全て計算して下さい｡\r\n処理を中止します｡");
    EXPECT_EQ(b[2], "previous");
    EXPECT_EQ(b[39], "");
  }
}

// The inner procedures through their own entries: gathering and writing give the program of
// the whole run; CopyAlignmentBody appends the body after the row it is given and advances it.
TEST_F(MainProgram, InnerProceduresThroughTheirEntries) {
  SetPasses("wsCenteringCoords", 14, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  ChooseStages({"歯合わせ_粗2_1"});
  ASSERT_EQ(CreateCoord(), 0);
  Grid(1, "O6021");
  const std::vector<std::string> whole = CreateMain();
  ASSERT_EQ(whole[39], "N1(ALIGN-R2_1)");

  SetCell("wsMainNcProgram", "B3", Value("previous"));
  Call("MainNcProgram_CollectMainProgramInputs");
  std::vector<Value> names{Value(Names())};
  Call("MainNcProgram_WriteMainNcProgram", names);
  EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 200), whole);

  std::vector<Value> copy{Value(int16_t{150}), Value(int16_t{1}), Value(int16_t{1})};
  Call("MainNcProgram_CopyAlignmentBody", copy);
  const int copied = 30 + 16 - 5 + 1;  // rows 5 to 30 + 8 · 2 of the program column
  EXPECT_EQ(CInt(copy[0]), 150 + copied);
  const std::vector<std::string> main = ColumnTexts("wsMainNcProgram", 2, 150 + copied + 1);
  const std::vector<std::string> coord = ColumnTexts("wsCoordNcProgram", 2, 60);
  EXPECT_EQ(std::vector<std::string>(main.begin() + 150, main.begin() + 150 + copied),
            std::vector<std::string>(coord.begin() + 4, coord.begin() + 4 + copied));
  EXPECT_EQ(main[150 + copied], "");
  EXPECT_EQ(std::vector<std::string>(main.begin(), main.begin() + 150),
            std::vector<std::string>(whole.begin(), whole.begin() + 150));
  EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(MainProgram, WorksheetFunctions) {
  struct Case {
    const char* fn;
    const char* arg;
    const char* result;
  };
  const Case cases[] = {
      {"MainNcProgram_ProcessBlockLabel", "歯面粗1_2", "ROUGH1_2"},
      {"MainNcProgram_ProcessBlockLabel", "歯合わせ_仕上げ_1", "ALIGN-F_1"},
      {"MainNcProgram_ProcessCategory", "歯合わせ_粗1_1", "歯合わせ"},
      {"MainNcProgram_ProcessCategory", "歯面仕上げ_右歯面_2", "歯面仕上げ_右歯面"},
      {"MainNcProgram_ProcessCategory", "歯面仕上げ_左歯面_1", "歯面仕上げ_左歯面"},
      {"MainNcProgram_CutDirectionCode", "往復", "0"},
      {"MainNcProgram_CutDirectionCode", "ダウンカット", "1"},
      {"MainNcProgram_CutDirectionCode", "アップカット", "2"},
      {"MainNcProgram_CutDirectionCode", "↑", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fn) + " " + c.arg);
    EXPECT_EQ(ToTextOrEmpty(Call(c.fn, std::string(c.arg))), c.result);
  }
  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  EXPECT_EQ(ToText(Call("MainNcProgram_ProcessBlockLabel", std::string("歯面粗3_1"))), "");
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt, "工程名称不良");
  const Value align = Call("MainNcProgram_ProcessPlanValues", std::string("歯合わせ_粗2_1"));
  ASSERT_TRUE(align.IsArray());
  EXPECT_EQ(ToText(align.AsArray()(0)), "1");
  EXPECT_TRUE(align.AsArray()(4).IsEmpty());
}

}  // namespace
}  // namespace krv::nc
