// The create action of the NC output form through the built library: every check before
// either program sheet is cleared, then both sheets written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/nc/NcProgramHost.h"

namespace krv::nc {
namespace {

const std::string kAbort = "\r\n処理を中止します｡";
const std::string kNotComputed =
    "計算されていない工程が有ります。\r\n必要な工程を全て計算して下さい｡" + kAbort;

class NcCreate : public test::NcProgramHost {
 protected:
  void SetUp() override {
    NcProgramHost::SetUp();
    Call("NcOutputSettings_FillSettingLists");
    Baseline();
  }
  /// A run that writes both sheets: rough 2 in grid row 1.
  void Baseline() {
    MainInputs();
    Set("ComboBox17", Value("デフォルト"));
    Set("CheckBox_integrat", Value(false));
    SetPasses("wsZeroECoords", 14, {{12.3456, 45.6789, 0.1234}, {12.3, 45.6, 0.1}});
    RoughTwoRow();
    SetCell("wsCoordNcProgram", "B2", Value("previous coordinate"));
    SetCell("wsMainNcProgram", "B3", Value("previous main"));
    Sheet("wsCoordNcProgram")->SetVisible(0);
    boxes->ClearBoxes();
  }
  /// The grid of the baseline: rough 2 alone in row 1 (a process box's change handler refills
  /// the grid, so a case that ticks one puts this back).
  void RoughTwoRow() {
    ChooseStages({"歯面粗2_1"});
    Set("TextBox41", Value("O6014"));
    Set("TextBox1", Value("T01"));
    Set("TextBox11", Value("D01"));
    Set("TextBox21", Value("1200"));
    Set("TextBox31", Value("300"));
  }
  void Create() {
    Call("NcOutputForm_CreateNcPrograms", ObjectRef(NcForm().shared_from_this()));
  }
  /// The create action on marked program sheets, one OK queued. An empty `prompt`: no box.
  /// Otherwise that one box (with `style` when it is not −1) and both sheets as marked.
  void CreateExpecting(const std::string& prompt, int32_t style = -1) {
    SetCell("wsCoordNcProgram", "B2", Value("previous coordinate"));
    SetCell("wsMainNcProgram", "B3", Value("previous main"));
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    Create();
    if (prompt.empty()) {
      EXPECT_TRUE(boxes->Boxes().empty());
      return;
    }
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].prompt, prompt);
    if (style != -1) {
      EXPECT_EQ(boxes->Boxes()[0].style, style);
    }
    EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 2, 3)[1], "previous coordinate");
    EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 3)[2], "previous main");
  }

  /// A step of a plan case: one cell of the zero-E sheet set.
  std::function<void()> ZeroECell(const char* address, Value v) {
    return [this, address, v] { SetCell("wsZeroEGeneration", address, v); };
  }
  /// A step of a plan case: `steps`, then the baseline's grid put back.
  std::function<void()> ThenRoughTwoRow(std::vector<std::function<void()>> steps) {
    return [this, steps] {
      for (const auto& step : steps) step();
      RoughTwoRow();
    };
  }
  struct PlanCase {
    const char* why;
    std::function<void()> change;
    std::string message;  // after "「<zero-E tab>」の"; empty: written
  };
  /// Each case on the baseline with rough 1 and finishing unticked and the zero-E cells
  /// `cleared` emptied: the creation writes rough 2's block, or refuses with the case's message
  /// naming the zero-E sheet (critical icon), writing nothing.
  void ExpectPlanCases(const std::vector<PlanCase>& cases,
                       std::initializer_list<const char*> cleared) {
    const std::string tab = Sheet("wsZeroEGeneration")->Name();
    for (const PlanCase& c : cases) {
      SCOPED_TRACE(c.why);
      Baseline();
      Set("CheckBox2", Value(false));
      Set("CheckBox3", Value(false));
      RoughTwoRow();
      for (const char* a : cleared) SetCell("wsZeroEGeneration", a, Value());
      c.change();
      if (c.message.empty()) {
        CreateExpecting("");
        EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 40)[39], "N1(ROUGH2_1)");
      } else {
        CreateExpecting("「" + tab + "」の" + c.message + kAbort, 16);
      }
    }
  }
};

TEST_F(NcCreate, WritesBothSheetsAndShowsTheCoordinateSheet) {
  Create();
  EXPECT_TRUE(boxes->Boxes().empty());
  std::vector<std::string> golden = GoldenLines("fanuc_rough2/O6014.txt");
  golden = std::vector<std::string>(golden.begin() + 1, golden.end() - 1);
  const std::vector<std::string> coord = ColumnTexts("wsCoordNcProgram", 2, 42);
  EXPECT_EQ(std::vector<std::string>(coord.begin() + 1, coord.end()), golden);
  const std::vector<std::string> main = ColumnTexts("wsMainNcProgram", 2, 70);
  EXPECT_EQ(main[2], "O6000(GEAR)");
  EXPECT_EQ(main[39], "N1(ROUGH2_1)");
  EXPECT_EQ(main[48], "M98P6014");
  EXPECT_EQ(Sheet("wsCoordNcProgram")->Visible(), -1);
  EXPECT_TRUE(EqualsTrue(Sheet("wsDbLink")->Range("L18")->GetValue()));
}

// Every refused run shows one message and leaves both program sheets as they were.
TEST_F(NcCreate, FailedChecksWriteNothing) {
  struct Case {
    const char* why;
    std::function<void()> change;
    std::string message;
    int32_t style = -1;  // -1: not compared
  };
  const std::vector<Case> cases = {
      {"OSP", [&] { Set("ComboBox16", Value("OSP")); },
       "NC装置「OSP」のプログラムは作成できません。" + kAbort},
      {"SIEMENS", [&] { Set("ComboBox16", Value("SIEMENS")); },
       "NC装置「SIEMENS」のプログラムは作成できません。" + kAbort},
      {"a parenthesis in a process name", [&] { SetCell("wsDbLink", "K4", Value("R(2)")); },
       "「R(2)」はNCプログラムに使えません。" + kAbort},
      {"a line break in the comment", [&] { Set("TextBox_PC", Value("A\r\nB")); },
       "「A\r\nB」はNCプログラムに使えません。" + kAbort},
      {"a tool text without a letter", [&] { Set("TextBox1", Value("1T")); },
       "「1T」はNCプログラムに使えません。" + kAbort},
      // The number refusals carry the critical icon of the other refusals.
      {"no main program number", [&] { Set("TextBox_MP", Value("")); },
       "プログラム番号が入力されていません。" + kAbort, 16},
      {"a main program number of blanks", [&] { Set("TextBox_MP", Value(" ")); },
       "プログラム番号が入力されていません。" + kAbort, 16},
      {"no coordinate program number", [&] { Set("TextBox41", Value("")); },
       "プログラム番号が入力されていません。" + kAbort, 16},
      {"the stage's final value empty", [&] { SetCell("wsZeroEGeneration", "E14", Value()); },
       "「ゼロ_E創成図」のE14が空欄です。" + kAbort},
      {"no coordinate table", [&] { SetPasses("wsZeroECoords", 14, {}); }, kNotComputed},
      {"an unknown macro-variable set", [&] { Set("ComboBox17", Value("")); },
       "マクロ変数セット「」が使えません。" + kAbort},
      {"a stage name outside the eleven", [&] { Set("ComboBox1", Value("歯面粗3_1")); },
       "工程名称不良"},
      {"an empty stage", [&] { Set("ComboBox1", Value("")); }, "工程名称不良"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Baseline();
    c.change();
    CreateExpecting(c.message, c.style);
    EXPECT_EQ(Sheet("wsCoordNcProgram")->Visible(), 0);
  }
}

// A tooth-alignment row whose program number is not among the coordinate programs about to
// be written (a number kept from a loaded job) is refused with the other checks, naming the
// row and the number, before either sheet is cleared.
TEST_F(NcCreate, AnAlignmentNumberNotWrittenIsRefusedFirst) {
  SetPasses("wsCenteringCoords", 14, {{1.5, 2.5, 0.5}, {1.25, 2.25, 0.25}});
  Set("TextBox_C_CENT_ROUGH2", Value("O6021"));
  ChooseStages({"歯面粗2_1", "歯合わせ_粗2_1"});
  for (int r = 1; r <= 2; ++r) {
    Set("TextBox" + std::to_string(r), Value("T01"));
    Set("TextBox" + std::to_string(r + 10), Value("D01"));
    Set("TextBox" + std::to_string(r + 20), Value("1200"));
    Set("TextBox" + std::to_string(r + 30), Value("300"));
  }
  Set("TextBox41", Value("O6014"));
  struct Case {
    const char* number;
    const char* message;  // nullptr: written
  };
  const Case cases[] = {
      {"O6099", "工程 2（歯合わせ_粗2_1）の座標プログラム番号「O6099」は、この工程の座標プログラム「O6021」の番号ではありません。"},
      {"O6013", "工程 2（歯合わせ_粗2_1）の座標プログラム番号「O6013」は、この工程の座標プログラム「O6021」の番号ではありません。"},
      {"O6014", "工程 2（歯合わせ_粗2_1）の座標プログラム番号「O6014」は、この工程の座標プログラム「O6021」の番号ではありません。"},
      {"O6021", nullptr},
      // The main program copies the body of the program whose number the controller reads.
      {"O06021", nullptr},
      {"P 6021", nullptr},
      {"O06014", "工程 2（歯合わせ_粗2_1）の座標プログラム番号「O06014」は、この工程の座標プログラム「O6021」の番号ではありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    Set("TextBox42", Value(c.number));
    CreateExpecting(c.message == nullptr ? "" : c.message + kAbort, 16);
    if (c.message == nullptr) {
      EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 2, 3)[1], "O6014(ROUGH2)");
      EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 4, 3)[1], "O6021(ALIGN-R2)");
      EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 3)[2], "O6000(GEAR)");
    }
  }
}

// An error that escapes the checks (a tooth count that is no number) is shown with its text,
// a line break and "処理を中止します｡", critical icon; nothing is written.
TEST_F(NcCreate, AnEscapingErrorIsShownWithItsText) {
  SetCell("wsAdjustNcOutput", "O5", Value("abc"));
  boxes->Queue(host::vbOK);
  Create();
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  const std::string prompt = boxes->Boxes()[0].prompt;
  EXPECT_TRUE(prompt.ends_with(kAbort)) << prompt;
  EXPECT_GT(prompt.size(), kAbort.size()) << "the error's own text";
  EXPECT_EQ(boxes->Boxes()[0].style, 16);
  EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 2, 3)[1], "previous coordinate");
  EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 3)[2], "previous main");
}

// Rough 2's cut typed far too small: the main program gives each pass two rows, and its row
// counter is the host's 16-bit Integer. A plan whose program ends by row 32767 is written whole;
// one that would go beyond stops with the overflow in the usual box, before or after the pass
// count itself leaves the range, and leaves both program sheets as they were.
TEST_F(NcCreate, TooManyPassesStopWithTheOverflowAndWriteNothing) {
  struct Case {
    const char* why;
    double start, final_value, cut;
    bool written;
  };
  const Case cases[] = {
      {"16,356 passes: the last line in row 32767", 8178, 0, 0.5, true},
      {"16,529 passes", 0.5, 0.3, 0.0000121, false},
      {"20,000 passes", 0.5, 0.3, 0.00001, false},
      {"40,000 passes: beyond the pass count's own range", 0.5, 0.3, 0.000005, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Baseline();
    Sheet("wsMainNcProgram")->Range("B4:B40000")->ClearContents();
    SetCell("wsZeroEGeneration", "C13", Value(c.start));
    SetCell("wsZeroEGeneration", "E14", Value(c.final_value));
    SetCell("wsZeroEGeneration", "E23", Value(c.cut));
    if (!c.written) {
      // The coordinate sheet protected as the workbook keeps it: it gets its protection back.
      SetCell("wsCoordNcProgram", "B2", Value("previous coordinate"));
      Sheet("wsCoordNcProgram")->Range("B3:X40000")->ClearContents();
      SetCell("wsMainNcProgram", "B3", Value("previous main"));
      Sheet("wsCoordNcProgram")->Protect();
      boxes->ClearBoxes();
      boxes->Queue(host::vbOK);
      Create();
      ASSERT_EQ(boxes->Boxes().size(), 1u);
      EXPECT_EQ(boxes->Boxes()[0].prompt, "オーバーフローしました。" + kAbort);
      EXPECT_EQ(boxes->Boxes()[0].style, 16);
      std::vector<std::string> coord(60, "");
      coord[1] = "previous coordinate";
      EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 2, 60), coord);
      EXPECT_TRUE(Sheet("wsCoordNcProgram")->ProtectContents());
      EXPECT_EQ(Sheet("wsCoordNcProgram")->Visible(), 0);
      const std::vector<std::string> main = ColumnTexts("wsMainNcProgram", 2, 32800);
      EXPECT_EQ(main[2], "previous main");
      EXPECT_EQ(std::count(main.begin(), main.end(), ""), 32800 - 1);
      continue;
    }
    CreateExpecting("");
    const std::vector<std::string> main = ColumnTexts("wsMainNcProgram", 2, 32800);
    EXPECT_EQ(main[2], "O6000(GEAR)");
    EXPECT_EQ(main[32766], "M30");
    EXPECT_EQ(main[32767], "");
    EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 2, 3)[1], "O6014(ROUGH2)");
    EXPECT_EQ(Sheet("wsCoordNcProgram")->Visible(), -1);
  }
}

// Only the visible grid lists are checked: a hidden list may hold any text.
TEST_F(NcCreate, AHiddenListIsNotChecked) {
  auto& hidden = NcForm().Control("ComboBox2");
  ASSERT_FALSE(hidden.Visible());
  hidden.SetValue(Value("歯面粗3_1"));
  Create();
  EXPECT_TRUE(boxes->Boxes().empty());
  EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 40)[39], "N1(ROUGH2_1)");
  EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 70)[48 + 2 * 4 + 4], "N2");  // one block only
}


// The create action over the finishing flanks: left only, right only, both; the profile box
// off and on; the bias box off and on; each controller the writers accept. Every finishing
// program carries its own flank's profile column (V left, X right; pass i from row 5 + i),
// read here from the sheet, and its own pressure-angle variable.
class FlankTable : public NcCreate {
 protected:
  // Three passes of the finishing table; the two flanks' profile columns differ in every row.
  const std::vector<test::Pass> kFinish = {{10.5, 40.25, 0.02}, {10.25, 40.125, 0.01}, {10, 40, 0}};
  void Finishing() {
    SetPasses("wsZeroECoords", 2, kFinish);
    SetCell("wsZeroEGeneration", "C15", Value(3.0));
    const double left[] = {-0.0279, -0.0251, 0.0012};
    const double right[] = {-0.0223, -0.02, 0.0031};
    for (int j = 0; j < 3; ++j) {
      SetCell("wsProfileModification", ("V" + std::to_string(6 + j)).c_str(), Value(left[j]));
      SetCell("wsProfileModification", ("X" + std::to_string(6 + j)).c_str(), Value(right[j]));
    }
    // Finishing planned in one stage (0.3 → 0.1 by 0.05) after rough 2.
    Set("CheckBox3", Value(true));
    SetCell("wsZeroEGeneration", "C14", Value(0.1));
    SetCell("wsZeroEGeneration", "C21", Value("ダウンカット"));
    SetCell("wsZeroEGeneration", "C22", Value("なし"));
    SetCell("wsZeroEGeneration", "C23", Value(0.05));
    // The bias leads as the lead sheet's calculation leaves them.
    const std::pair<const char*, double> leads[] = {
        {"E16", -726.6255}, {"E17", -726.2104}, {"F16", -727.0312}, {"F17", -726.9001}};
    for (const auto& [a, v] : leads) SetCell("wsLeadModification", a, Value(v));
  }
  /// The grid: rough 2, then the chosen flanks.
  void Flanks(bool left, bool right) {
    std::vector<std::pair<std::string, std::string>> rows = {{"歯面粗2_1", "O6014"}};
    if (left) rows.push_back({"歯面仕上げ_左歯面_1", "O6011"});
    if (right) rows.push_back({"歯面仕上げ_右歯面_1", "O6012"});
    std::vector<std::string> stages;
    for (const auto& r : rows) stages.push_back(r.first);
    ChooseStages(stages);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string r = std::to_string(i + 1), r10 = std::to_string(i + 11),
                        r20 = std::to_string(i + 21), r30 = std::to_string(i + 31),
                        r40 = std::to_string(i + 41);
      Set("TextBox" + r40, Value(rows[i].second));
      Set("TextBox" + r, Value("T01"));
      Set("TextBox" + r10, Value("D01"));
      Set("TextBox" + r20, Value("1200"));
      Set("TextBox" + r30, Value("300"));
    }
  }
  /// The column of wsCoordNcProgram whose header starts with `number` "(", 0 when none.
  int ProgramColumn(const std::string& number) {
    for (int c = 2; c <= 14; c += 2)
      if (ColumnTexts("wsCoordNcProgram", c, 2)[1].starts_with(number + "(")) return c;
    return 0;
  }
  /// "+" or "-" and four decimals, computed apart from the program's own formatting.
  static std::string Signed4(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%.4f", x < 0 ? '-' : '+', std::fabs(x));
    return text;
  }
  static std::string Fixed4(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", x);
    return text;
  }
};

TEST_F(FlankTable, EachFinishingProgramCarriesItsOwnFlanksProfile) {
  struct Flank {
    const char* name;
    bool left, right;
  };
  const Flank flanks[] = {{"left", true, false}, {"right", false, true}, {"both", true, true}};
  int cases = 0;
  for (const Flank& f : flanks)
    for (bool profile : {false, true})
      for (bool bias : {false, true})
        for (const char* controller : {"FANUC MELDAS", "Kashifuji"}) {
          SCOPED_TRACE(std::string(f.name) + (profile ? " profile" : "") + (bias ? " bias" : "") +
                       " " + controller);
          Baseline();
          Finishing();
          Flanks(f.left, f.right);
          Set("ComboBox16", Value(controller));
          Set("CheckBox_isProfile", Value(profile));
          Set("CheckBox_isBias", Value(bias));
          boxes->ClearBoxes();
          Create();
          EXPECT_TRUE(boxes->Boxes().empty());
          ASSERT_EQ(ColumnTexts("wsMainNcProgram", 2, 3)[2], "O6000(GEAR)");
          ++cases;
          struct Side {
            bool chosen;
            const char* number;
            int column;  // of the profile list
            const char* pressure;
          };
          for (const Side& s :
               {Side{f.left, "O6011", 22, "#525"}, Side{f.right, "O6012", 24, "#526"}}) {
            SCOPED_TRACE(s.number);
            const int c = ProgramColumn(s.number);
            if (!s.chosen) {
              EXPECT_EQ(c, 0);
              continue;
            }
            ASSERT_NE(c, 0);
            const std::vector<std::string> lines = ColumnTexts("wsCoordNcProgram", c, 40);
            const int n = static_cast<int>(kFinish.size());
            EXPECT_EQ(lines[10], "#550=" + std::string(bias ? "3" : "0") +
                                     "(NUMBER OF PROFILE PASS 0=NO BIAS ADJUST)");
            const auto profile_column = Sheet("wsProfileModification");
            for (int i = 1; i <= n; ++i) {
              SCOPED_TRACE(i);
              std::string term;
              if (profile)
                term = Signed4(ToDouble(profile_column->Cells(5 + i, s.column)->GetValue()));
              EXPECT_EQ(lines[16 + 6 * (i - 1)], "#514=" + Fixed4(kFinish[i - 1][1]) + term);
              EXPECT_EQ(lines[17 + 6 * (i - 1)],
                        "#515=" + Fixed4(2 * kFinish[i - 1][2]) + "+" + std::to_string(n - i) +
                            "/" + std::to_string(n - 1) + "*" + s.pressure + "*2");
            }
          }
        }
  EXPECT_EQ(cases, 24);
}


// Every grid row calls the program written for its own stage's kind, which the export writes,
// and no two programs (the main program's number included) share a number, checked before
// either sheet is cleared; the message names the row, its stage and the number. The grid
// is rough 2 (O6014), the left flank (O6011) and the right flank (O6012), as kept, while the
// configuration page may have been changed since.
TEST_F(FlankTable, EveryRowCallsAProgramThatIsWrittenAndNoNumberIsShared) {
  struct Case {
    const char* why;
    std::function<void()> change;
    const char* message;  // nullptr: written
  };
  const std::vector<Case> cases = {
      {"the grid as kept", [] {}, nullptr},
      {"the left flank renumbered on the configuration page",
       [&] { Set("TextBox_C_FINISH_L", Value("O7011")); },
       "工程 2（歯面仕上げ_左歯面_1）の座標プログラム番号「O6011」は、この工程の座標プログラム「O7011」の番号ではありません。"},
      {"the right flank given the left flank's number, the grid kept",
       [&] { Set("TextBox_C_FINISH_R", Value("O6011")); },
       "工程 3（歯面仕上げ_右歯面_1）の座標プログラム番号「O6012」は、この工程の座標プログラム「O6011」の番号ではありません。"},
      {"both flanks under one number, the grid following",
       [&] {
         Set("TextBox_C_FINISH_R", Value("O6011"));
         Set("TextBox43", Value("O6011"));
       },
       "工程 2（歯面仕上げ_左歯面_1）と工程 3（歯面仕上げ_右歯面_1）の座標プログラム番号「O6011」が重複しています。"},
      {"rough 2 under the left flank's number",
       [&] {
         Set("TextBox_C_ROUGH2", Value("O6011"));
         Set("TextBox41", Value("O6011"));
       },
       "工程 1（歯面粗2_1）と工程 2（歯面仕上げ_左歯面_1）の座標プログラム番号「O6011」が重複しています。"},
      {"a rough row calling a program of no process",
       [&] { Set("TextBox41", Value("O6099")); },
       "工程 1（歯面粗2_1）の座標プログラム番号「O6099」は、この工程の座標プログラム「O6014」の番号ではありません。"},
      {"a rough row calling the left flank's program",
       [&] { Set("TextBox41", Value("O6011")); },
       "工程 1（歯面粗2_1）の座標プログラム番号「O6011」は、この工程の座標プログラム「O6014」の番号ではありません。"},
      {"the left flank given the main program's number, the grid following",
       [&] {
         Set("TextBox_C_FINISH_L", Value("O6000"));
         Set("TextBox42", Value("O6000"));
       },
       "工程 2（歯面仕上げ_左歯面_1）の座標プログラム番号「O6000」はメインプログラムの番号と重複しています。"},
      {"the main program given rough 2's number",
       [&] { Set("TextBox_MP", Value("O6014")); },
       "工程 1（歯面粗2_1）の座標プログラム番号「O6014」はメインプログラムの番号と重複しています。"},
      {"a flank program numbered like a tooth-alignment program, which the export skips",
       [&] {
         Set("TextBox_C_CENT_ROUGH2", Value("O6021"));
         Set("TextBox_C_FINISH_L", Value("O6021"));
         Set("TextBox42", Value("O6021"));
       },
       "工程 2（歯面仕上げ_左歯面_1）の座標プログラム番号「O6021」は作成する座標プログラムに有りません。"},
      // A controller reads the number after the letter: leading zeros and blanks do not count.
      {"rough 2 under the left flank's number with a leading zero",
       [&] {
         Set("TextBox_C_ROUGH2", Value("O06011"));
         Set("TextBox41", Value("O06011"));
       },
       "工程 1（歯面粗2_1）と工程 2（歯面仕上げ_左歯面_1）の座標プログラム番号「O6011」が重複しています。"},
      {"the right flank under the left flank's number, zeros before it",
       [&] {
         Set("TextBox_C_FINISH_R", Value("O006011"));
         Set("TextBox43", Value("O006011"));
       },
       "工程 2（歯面仕上げ_左歯面_1）と工程 3（歯面仕上げ_右歯面_1）の座標プログラム番号「O006011」が重複しています。"},
      {"the main program given rough 2's number with a leading zero",
       [&] { Set("TextBox_MP", Value("O06014")); },
       "工程 1（歯面粗2_1）の座標プログラム番号「O6014」はメインプログラムの番号と重複しています。"},
      {"the left flank given the main program's number with a leading zero",
       [&] {
         Set("TextBox_C_FINISH_L", Value("O06000"));
         Set("TextBox42", Value("O06000"));
       },
       "工程 2（歯面仕上げ_左歯面_1）の座標プログラム番号「O06000」はメインプログラムの番号と重複しています。"},
      {"a row calling its own program with a leading zero",
       [&] { Set("TextBox41", Value("O06014")); }, nullptr},
      {"a row calling its own program with blanks in its number",
       [&] { Set("TextBox42", Value("O 60 11")); }, nullptr},
      {"a row calling its own program by the call's letter",
       [&] { Set("TextBox43", Value("P6012")); }, nullptr},
      {"a row calling another flank's program with a leading zero",
       [&] { Set("TextBox42", Value("O06012")); },
       "工程 2（歯面仕上げ_左歯面_1）の座標プログラム番号「O06012」は、この工程の座標プログラム「O6011」の番号ではありません。"},
      // A number that is not the letter and digits is no number a controller reads.
      {"a row's number with a letter after its digits",
       [&] { Set("TextBox41", Value("O6014A")); },
       "工程 1（歯面粗2_1）の座標プログラム番号「O6014A」は、「O」か「P」に数字が続くプログラム番号ではありません。"},
      {"a row's number without its letter", [&] { Set("TextBox42", Value("6011")); },
       "工程 2（歯面仕上げ_左歯面_1）の座標プログラム番号「6011」は、「O」か「P」に数字が続くプログラム番号ではありません。"},
      {"the main program's number with a blank after its letter",
       [&] { Set("TextBox_MP", Value("O 6000")); },
       "NC出力設定の「TextBox_MP」のメインプログラム番号「O 6000」は、「O」に数字が続くプログラム番号ではありません。"},
      {"the main program numbered with the call's letter",
       [&] { Set("TextBox_MP", Value("P6000")); },
       "NC出力設定の「TextBox_MP」のメインプログラム番号「P6000」は、「O」に数字が続くプログラム番号ではありません。"},
      {"a coordinate program's number with a decimal point",
       [&] {
         Set("TextBox_C_FINISH_R", Value("O60.12"));
         Set("TextBox43", Value("O60.12"));
       },
       "ポスト設定の「TextBox_C_FINISH_R」の座標プログラム番号「O60.12」は、「O」に数字が続くプログラム番号ではありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Baseline();
    Finishing();
    Flanks(true, true);
    c.change();
    CreateExpecting(c.message == nullptr ? "" : c.message + kAbort, 16);
    if (c.message == nullptr) {
      EXPECT_NE(ProgramColumn("O6011"), 0);
      EXPECT_NE(ProgramColumn("O6012"), 0);
      EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 3)[2], "O6000(GEAR)");
      // Each row's call as typed, the letter O replaced by P.
      const std::vector<std::string> main = ColumnTexts("wsMainNcProgram", 2, 120);
      for (int r = 1; r <= 3; ++r) {
        const std::string box = "TextBox" + std::to_string(40 + r);
        std::string call = "M98" + ToText(NcForm().Control(box).Value());
        std::replace(call.begin(), call.end(), 'O', 'P');
        EXPECT_NE(std::find(main.begin(), main.end(), call), main.end()) << call;
      }
    }
  }
}

// The controller's own programs that the job calls (the sub-programs TextBox_PP1..PP6 of the
// configuration page, and the process programs TextBox_P2..P7) are never a program this job
// writes: not the main program (O6000 would call itself), not a coordinate program (O6011's
// passes would call O6011). The message names the box and the number as typed, and the
// program it meets. Two of the controller's programs may share a number.
TEST_F(FlankTable, EveryCalledNumberIsItsOwn) {
  const std::string main_shared = "」はメインプログラムの番号と重複しています。";
  struct Case {
    const char* why;
    std::vector<std::pair<const char*, const char*>> boxes;
    std::string message;  // empty: written
  };
  const std::vector<Case> cases = {
      {"the configuration as set up", {}, ""},
      {"the beginning of the program calling the main program", {{"TextBox_PP1", "O6000"}},
       "ポスト設定の「TextBox_PP1」のサブプログラム番号「O6000" + main_shared},
      {"the precalculation typed with the call's letter", {{"TextBox_PP2", "P6000"}},
       "ポスト設定の「TextBox_PP2」のサブプログラム番号「P6000" + main_shared},
      {"the sequence decision under the left flank's number", {{"TextBox_PP4", "O6011"}},
       "ポスト設定の「TextBox_PP4」のサブプログラム番号「O6011」は工程 2（歯面仕上げ_左歯面_1）"
       "の座標プログラムの番号と重複しています。"},
      {"the end of the program under the right flank's number", {{"TextBox_PP6", "O6012"}},
       "ポスト設定の「TextBox_PP6」のサブプログラム番号「O6012」は工程 3（歯面仕上げ_右歯面_1）"
       "の座標プログラムの番号と重複しています。"},
      {"a pass program under rough 2's number", {{"TextBox_P2", "O6014"}},
       "ポスト設定の「TextBox_P2」の加工プログラム番号「O6014」は工程 1（歯面粗2_1）"
       "の座標プログラムの番号と重複しています。"},
      {"a pass program under the main program's number", {{"TextBox_P3", "O6000"}},
       "ポスト設定の「TextBox_P3」の加工プログラム番号「O6000" + main_shared},
      {"a process program no pass calls, under the left flank's number", {{"TextBox_P7", "O6011"}},
       "ポスト設定の「TextBox_P7」の加工プログラム番号「O6011」は工程 2（歯面仕上げ_左歯面_1）"
       "の座標プログラムの番号と重複しています。"},
      {"the main program renumbered onto a sub-program", {{"TextBox_MP", "O6035"}},
       "ポスト設定の「TextBox_PP5」のサブプログラム番号「O6035" + main_shared},
      {"the beginning and the end of each processing in one program",
       {{"TextBox_PP3", "O6033"}, {"TextBox_PP5", "O6033"}}, ""},
      {"both flanks' passes in one program", {{"TextBox_P2", "O6044"}, {"TextBox_P3", "O6044"}},
       ""},
      {"a sub-program under the number of a coordinate program this job does not write",
       {{"TextBox_PP2", "O6013"}}, ""},
      // A controller reads the number after the letter: leading zeros and blanks do not count.
      {"the sequence decision under the left flank's number with a leading zero",
       {{"TextBox_PP4", "O06011"}},
       "ポスト設定の「TextBox_PP4」のサブプログラム番号「O06011」は工程 2（歯面仕上げ_左歯面_1）"
       "の座標プログラムの番号と重複しています。"},
      {"the precalculation under the main program's number with a leading zero",
       {{"TextBox_PP2", "O06000"}},
       "ポスト設定の「TextBox_PP2」のサブプログラム番号「O06000" + main_shared},
      {"the precalculation under the main program's number with a blank",
       {{"TextBox_PP2", "O 6000"}},
       "ポスト設定の「TextBox_PP2」のサブプログラム番号「O 6000" + main_shared},
      {"a pass program by the call's letter, zeros and blanks", {{"TextBox_P3", " P 006 000 "}},
       "ポスト設定の「TextBox_P3」の加工プログラム番号「 P 006 000 " + main_shared},
      {"a process program no pass calls, under the right flank's number with zeros",
       {{"TextBox_P5", "O0006012"}},
       "ポスト設定の「TextBox_P5」の加工プログラム番号「O0006012」は工程 3（歯面仕上げ_右歯面_1）"
       "の座標プログラムの番号と重複しています。"},
      {"the main program renumbered with a leading zero, a sub-program under its number",
       {{"TextBox_MP", "O06000"}, {"TextBox_PP6", "O6000"}},
       "ポスト設定の「TextBox_PP6」のサブプログラム番号「O6000" + main_shared},
      {"the beginning of each processing and its end, one program written two ways",
       {{"TextBox_PP3", "O6033"}, {"TextBox_PP5", "P 06033"}}, ""},
      // A number that a line calls is the letter and digits; one that no line calls may hold
      // anything.
      {"the beginning of the program without its letter", {{"TextBox_PP1", "6031"}},
       "ポスト設定の「TextBox_PP1」のサブプログラム番号「6031」は、「O」か「P」に数字が続く"
       "プログラム番号ではありません。"},
      {"a pass program with a decimal point", {{"TextBox_P2", "O60.44"}},
       "ポスト設定の「TextBox_P2」の加工プログラム番号「O60.44」は、「O」か「P」に数字が続く"
       "プログラム番号ではありません。"},
      {"a process program no pass calls, no number", {{"TextBox_P6", "なし"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Baseline();
    Finishing();
    Flanks(true, true);
    for (int i = 4; i <= 7; ++i) Set("TextBox_P" + std::to_string(i), Value(""));
    for (const auto& [box, number] : c.boxes) Set(box, Value(number));
    if (!c.message.empty()) {
      CreateExpecting(c.message + kAbort, 16);
      continue;
    }
    CreateExpecting("");
    const std::vector<std::string> main = ColumnTexts("wsMainNcProgram", 2, 60);
    ASSERT_EQ(main[2], "O6000(GEAR)");
    const std::string pp3 = ToText(NcForm().Control("TextBox_PP3").Value());
    const std::string pp5 = ToText(NcForm().Control("TextBox_PP5").Value());
    EXPECT_EQ(main[40], "G65P" + pp3.substr(1) + "T01D01B0.000S1200(BEGINNING OF PROCESSING)");
    EXPECT_NE(std::find(main.begin(), main.end(), "M98P" + pp5.substr(1) + "(END OF PROCESSING)"),
              main.end());
  }
}

// A box whose text is the value of a word of a line written is never empty (nor blanks only,
// which a user sees as empty): an empty sub-program or process-program number would write
// "M98" without its program, an empty rotation "S" and an empty feed "#516=" without their
// values. Only a box whose number a written line calls is refused: the main program calls
// TextBox_PP1, PP2 and PP6 once and PP3 and PP5 in each process block; each rough and
// finishing program calls PP4; the passes of the rough and tooth-alignment programs call P2
// and P3, the left flank's P2 and the right flank's P3; P4..P7 are called by none. A grid
// row's tool and offset are arguments of its process's call: one left empty is left out of
// the call, no word without its value. The message names the box, and a grid box with its
// row, its stage and the caption of its column (critical icon).
TEST_F(FlankTable, AnEmptyBoxThatALineWouldCallIsNamed) {
  const std::string sub = "のサブプログラム番号が空欄です。";
  const std::string pass = "の加工プログラム番号が空欄です。";
  const std::vector<std::string> both = {"歯面粗2_1", "歯面仕上げ_左歯面_1", "歯面仕上げ_右歯面_1"};
  const std::vector<std::string> left = {"歯面仕上げ_左歯面_1"};
  const std::vector<std::string> right = {"歯面仕上げ_右歯面_1"};
  const std::vector<std::string> align = {"歯合わせ_粗2_1"};
  struct Case {
    const char* why;
    std::vector<std::string> grid;
    std::vector<std::pair<const char*, const char*>> boxes;
    std::string message;  // empty: written
    std::string head{};  // written: row 1's process call, when given
  };
  const std::string call = "B0.000S1200(BEGINNING OF PROCESSING)";
  const std::vector<Case> cases = {
      {"the beginning of the program", both, {{"TextBox_PP1", ""}},
       "ポスト設定の「TextBox_PP1」" + sub},
      {"the beginning of the program, blanks only", both, {{"TextBox_PP1", "  "}},
       "ポスト設定の「TextBox_PP1」" + sub},
      {"the precalculation", both, {{"TextBox_PP2", ""}}, "ポスト設定の「TextBox_PP2」" + sub},
      {"the beginning of each processing", both, {{"TextBox_PP3", ""}},
       "ポスト設定の「TextBox_PP3」" + sub},
      {"the sequence decision of the flank programs", both, {{"TextBox_PP4", ""}},
       "ポスト設定の「TextBox_PP4」" + sub},
      {"the sequence decision of the left flank alone", left, {{"TextBox_PP4", "\t"}},
       "ポスト設定の「TextBox_PP4」" + sub},
      {"the end of each processing", both, {{"TextBox_PP5", ""}},
       "ポスト設定の「TextBox_PP5」" + sub},
      {"the end of the program", both, {{"TextBox_PP6", ""}}, "ポスト設定の「TextBox_PP6」" + sub},
      {"the first pass program of rough 2", both, {{"TextBox_P2", ""}},
       "ポスト設定の「TextBox_P2」" + pass},
      {"the second pass program of rough 2", both, {{"TextBox_P3", ""}},
       "ポスト設定の「TextBox_P3」" + pass},
      {"the pass program of the left flank", left, {{"TextBox_P2", ""}},
       "ポスト設定の「TextBox_P2」" + pass},
      {"the pass program of the right flank", right, {{"TextBox_P3", ""}},
       "ポスト設定の「TextBox_P3」" + pass},
      {"the first pass program of a tooth alignment", align, {{"TextBox_P2", ""}},
       "ポスト設定の「TextBox_P2」" + pass},
      {"the second pass program of a tooth alignment", align, {{"TextBox_P3", "　"}},
       "ポスト設定の「TextBox_P3」" + pass},
      {"the rotation of rough 2", both, {{"TextBox21", ""}},
       "工程 1（歯面粗2_1）の回転数（TextBox21）が空欄です。"},
      {"the rotation of the left flank, a full-width blank", both, {{"TextBox22", "　"}},
       "工程 2（歯面仕上げ_左歯面_1）の回転数（TextBox22）が空欄です。"},
      {"the feed of the right flank", both, {{"TextBox33", ""}},
       "工程 3（歯面仕上げ_右歯面_1）の送り（TextBox33）が空欄です。"},
      {"the feed of a tooth alignment", align, {{"TextBox31", " "}},
       "工程 1（歯合わせ_粗2_1）の送り（TextBox31）が空欄です。"},
      // Boxes that no written line calls may stay empty.
      {"no process program beyond the two pass programs", both, {}, "", "G65P6033T01D01" + call},
      {"the left flank alone: no second pass program", left, {{"TextBox_P3", ""}}, ""},
      {"the right flank alone: no first pass program", right, {{"TextBox_P2", ""}}, ""},
      {"a tooth alignment alone: no sequence decision", align, {{"TextBox_PP4", ""}}, ""},
      {"no process block: no beginning or end of processing", {},
       {{"TextBox_PP3", ""}, {"TextBox_PP5", ""}}, ""},
      {"a row without tool and offset", both, {{"TextBox1", ""}, {"TextBox11", ""}}, "",
       "G65P6033" + call},
      {"a row without offset", both, {{"TextBox11", ""}}, "", "G65P6033T01" + call},
  };
  const std::pair<std::string, std::string> numbers[] = {
      {"歯面粗2_1", "O6014"}, {"歯面仕上げ_左歯面_1", "O6011"}, {"歯面仕上げ_右歯面_1", "O6012"},
      {"歯合わせ_粗2_1", "O6021"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Baseline();
    Finishing();
    SetPasses("wsCenteringCoords", 14, {{1.5, 2.5, 0.5}, {1.25, 2.25, 0.25}});
    Set("TextBox_C_CENT_ROUGH2", Value("O6021"));
    ChooseStages(c.grid);
    for (std::size_t i = 0; i < c.grid.size(); ++i) {
      const int r = static_cast<int>(i) + 1;
      for (const auto& [stage, number] : numbers)
        if (stage == c.grid[i]) Set("TextBox" + std::to_string(r + 40), Value(number));
      Set("TextBox" + std::to_string(r), Value("T01"));
      Set("TextBox" + std::to_string(r + 10), Value("D01"));
      Set("TextBox" + std::to_string(r + 20), Value("1200"));
      Set("TextBox" + std::to_string(r + 30), Value("300"));
    }
    for (int i = 4; i <= 7; ++i) Set("TextBox_P" + std::to_string(i), Value(""));
    for (const auto& [box, text] : c.boxes) Set(box, Value(text));
    if (!c.message.empty()) {
      CreateExpecting(c.message + kAbort, 16);
      continue;
    }
    CreateExpecting("");
    // Written: every call names its program and every value word has its value, on both
    // sheets (the coordinate programs in the even columns).
    std::vector<std::string> lines = ColumnTexts("wsMainNcProgram", 2, 200);
    ASSERT_EQ(lines[2], "O6000(GEAR)");
    for (int column = 2; column <= 14; column += 2) {
      const std::vector<std::string> coord = ColumnTexts("wsCoordNcProgram", column, 200);
      lines.insert(lines.end(), coord.begin(), coord.end());
    }
    int calls = 0;
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      if (line.starts_with("M98")) {
        ++calls;
        ASSERT_GE(line.size(), 5u);
        EXPECT_EQ(line[3], 'P');
        EXPECT_TRUE(line[4] >= '0' && line[4] <= '9');
      }
      EXPECT_EQ(line.find("=("), std::string::npos);
      EXPECT_EQ(line.find("S("), std::string::npos);
    }
    EXPECT_GE(calls, 3);  // the beginning, the precalculation and the end of the program
    if (!c.head.empty()) {
      EXPECT_EQ(lines[40], c.head);
      EXPECT_EQ(lines[42], "#516=300(FEED RATE)");
    }
  }
}

// The number of generating positions (C15 of the zero-E sheet), which the profile passes must
// match, is typed: with the profile box ticked an empty one is named, never read as 0 and
// reported as a profile list that does not fit.
TEST_F(FlankTable, AnEmptyPositionCountIsNamed) {
  const std::string tab = Sheet("wsZeroEGeneration")->Name();
  struct Case {
    const char* why;
    bool profile;
    Value count;
    std::string message;  // empty: written
  };
  const Case cases[] = {
      {"profile, three positions", true, Value(3.0), ""},
      {"profile, no count", true, Value(), "「" + tab + "」のC15が空欄です。"},
      {"profile, an empty text", true, Value(""), "「" + tab + "」のC15が空欄です。"},
      {"profile, a count that is no number", true, Value("abc"),
       "「" + tab + "」のC15が数値ではありません。"},
      {"no profile, no count", false, Value(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Baseline();
    Finishing();
    Flanks(true, true);
    Set("CheckBox_isProfile", Value(c.profile));
    SetCell("wsZeroEGeneration", "C15", c.count);
    if (c.message.empty()) {
      CreateExpecting("");
      EXPECT_NE(ProgramColumn("O6011"), 0);
    } else {
      CreateExpecting(c.message + kAbort, 16);
    }
  }
}

// A result of a calculation that the job load clears (the bias leads E16:F17 of the lead sheet,
// the profile columns V and X of the profile sheet) is never read as 0: with its box ticked and
// the result empty, the creation stops before either sheet is cleared, naming the sheet, the
// cells and the macro that computes them (critical icon, as every cell that cannot be read).
// So is the bias width reference position E18, an input the load of an older row clears.
TEST_F(FlankTable, AnEmptyResultOfACalculationIsNamedNotReadAsZero) {
  const std::string lead = Sheet("wsLeadModification")->Name();
  const std::string profile = Sheet("wsProfileModification")->Name();
  const std::string reflect =
      "\r\nマクロ「ReflectMeasurement」で計算してから、NCプログラムを作成して下さい。";
  const std::string shape =
      "\r\nマクロ「CalculateProfileShape」で計算してから、NCプログラムを作成して下さい。";
  auto clear = [&](const char* code_name, const char* range) {
    return [this, code_name, range] {
      Sheet(code_name)->Unprotect();
      Sheet(code_name)->Range(range)->ClearContents();
    };
  };
  struct Case {
    const char* why;
    bool bias, profile;
    std::function<void()> change;
    std::string message;  // empty: written
  };
  const std::vector<Case> cases = {
      {"bias, the leads as computed", true, false, [] {}, ""},
      {"bias, the leads cleared by a load", true, false, clear("wsLeadModification", "E16:F17"),
       "「" + lead + "」のE16:F17が空欄です。" + reflect},
      {"bias, one lead empty", true, false, clear("wsLeadModification", "F17"),
       "「" + lead + "」のE16:F17が空欄です。" + reflect},
      {"no bias, the leads cleared", false, false, clear("wsLeadModification", "E16:F17"), ""},
      // The bias width reference position is typed with the job, not computed: named alone.
      {"bias, the width reference position empty", true, false,
       clear("wsLeadModification", "E18"), "「" + lead + "」のE18が空欄です。"},
      {"no bias, the width reference position empty", false, false,
       clear("wsLeadModification", "E18"), ""},
      {"profile, the table cleared by a load", false, true,
       clear("wsProfileModification", "Q6:Y1006"),
       "「" + profile + "」のV6:V8が空欄です。" + shape},
      {"profile, the right flank's column empty", false, true,
       clear("wsProfileModification", "X6:X8"), "「" + profile + "」のX6:X8が空欄です。" + shape},
      {"no profile, the table cleared", false, false, clear("wsProfileModification", "Q6:Y1006"),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Baseline();
    Finishing();
    Flanks(true, true);
    Set("CheckBox_isBias", Value(c.bias));
    Set("CheckBox_isProfile", Value(c.profile));
    c.change();
    if (!c.message.empty()) {
      CreateExpecting(c.message + kAbort, 16);
      continue;
    }
    CreateExpecting("");
    const std::vector<std::string> main = ColumnTexts("wsMainNcProgram", 2, 30);
    ASSERT_EQ(main[2], "O6000(GEAR)");
    if (c.bias) {
      EXPECT_EQ(main[21], "#547=-726.6255(BIAS ADJUST LEAD TIP LEFT)");
      EXPECT_EQ(main[22], "#548=-726.2104(BIAS ADJUST LEAD ROOT LEFT)");
      EXPECT_EQ(main[23], "#549=0(BIAS ADJUST WIDTH REFERENCE POSITION)");
      EXPECT_EQ(main[24], "#552=-727.0312(BIAS ADJUST LEAD TIP RIGHT)");
      EXPECT_EQ(main[25], "#553=-726.9001(BIAS ADJUST LEAD ROOT RIGHT)");
    } else {
      EXPECT_EQ(main[20], "(PROFILE ADJUST)");
    }
  }
}

// A cell of rows 13 to 26 of the zero-E sheet that the pass plan reads, and that is no number,
// or is 0 or less where the plan divides by it, or is neither switch text, is named with what is
// wrong; "not computed" is left to a process that is not computed. The baseline plans rough 2
// (column E) in one stage; rough 1 (D) and finishing (C) take part where a case ticks them.
TEST_F(NcCreate, APassPlanCellIsNamed) {
  auto cell = [this](const char* address, Value v) { return ZeroECell(address, std::move(v)); };
  auto with = [this](std::vector<std::function<void()>> steps) {
    return ThenRoughTwoRow(std::move(steps));
  };
  auto rough1 = [&](Value cut2) {
    return with({[this] { Set("CheckBox2", Value(true)); }, cell("D14", Value(0.1)),
                 cell("D21", Value("往復")), cell("D22", Value("あり")), cell("D23", Value(0.05)),
                 cell("D26", cut2)});
  };
  const std::vector<PlanCase> cases = {
      {"a cut that is a text", cell("E23", Value("abc")), "E23が数値ではありません。"},
      {"a cut of 0", cell("E23", Value(0.0)), "E23が0以下です。"},
      {"a negative cut", cell("E23", Value(-0.1)), "E23が0以下です。"},
      {"no final value", cell("E14", Value()), "E14が空欄です。"},
      {"a final value that is a text", cell("E14", Value("x")), "E14が数値ではありません。"},
      {"a stage-1 start that is a text", cell("E24", Value("abc")), "E24が数値ではありません。"},
      // The plan keeps a start and a switch value as their texts, which a date or a truth value
      // does not read back from as a number.
      {"a stage-1 start typed as a date (1/2)", cell("E24", Value::Date(46024)),
       "E24が数値ではありません。"},
      {"a stage-1 start that is a truth value", cell("E24", Value(true)),
       "E24が数値ではありません。"},
      {"two stages, a switch value that is a truth value",
       with({cell("E22", Value("あり")), cell("E25", Value(false))}), "E25が数値ではありません。"},
      {"neither one nor two stages", cell("E22", Value()),
       "E22が「あり」でも「なし」でもありません。"},
      {"two stages, a switch value that is a text",
       with({cell("E22", Value("あり")), cell("E25", Value("y"))}), "E25が数値ではありません。"},
      {"two stages, a second cut that is a text",
       with({cell("E22", Value("あり")), cell("E26", Value("x"))}), "E26が数値ではありません。"},
      {"two stages, a second cut of 0", with({cell("E22", Value("あり")), cell("E26", Value(0.0))}),
       "E26が0以下です。"},
      {"rough 1 taking part, its cut a text",
       with({rough1(Value()), cell("D23", Value("abc"))}), "D23が数値ではありません。"},
      {"rough 1 taking part, its second cut a text", rough1(Value("x")),
       "D26が数値ではありません。"},
      {"finishing taking part without a final value",
       with({[this] { Set("CheckBox3", Value(true)); }, cell("C21", Value("往復")),
             cell("C22", Value("なし"))}),
       "C14が空欄です。"},
      {"one stage: the second cut is not read", cell("E26", Value("x")), ""},
      {"rough 1 not taking part: its cells are not read", cell("D23", Value("abc")), ""},
      {"rough 1 taking part, planned", rough1(Value(0.05)), ""},
  };
  ExpectPlanCases(cases, {"C14", "C21", "C22", "C23", "C24", "C25", "C26", "D14", "D21", "D22",
                          "D23", "D24", "D25", "D26", "E24", "E25", "E26"});
}

// The plan is checked as the zero-E sheet stands when the creation runs, before anything is
// written: a final value above the start of its process (the start value C13, the process's own
// start in row 24, or the final value of the process before it), a switch value outside its
// stages, and a cut per pass left blank where it would come out 0, are named with the sheet,
// the cells and their values (critical icon); no such plan says "not computed". The baseline
// plans rough 2 in one stage, 1.0 to 0.2 by 0.2; rough 1 takes part where a case ticks it.
TEST_F(NcCreate, APlanThatCannotBeMachinedIsNamed) {
  auto cell = [this](const char* address, Value v) { return ZeroECell(address, std::move(v)); };
  auto with = [this](std::vector<std::function<void()>> steps) {
    return ThenRoughTwoRow(std::move(steps));
  };
  // Rough 1 taking part in one stage after rough 2, its pass table computed; in the grid
  // after rough 2 when `in_grid`.
  auto rough1 = [&](double final_value, Value cut, bool in_grid) {
    return [this, final_value, cut, in_grid] {
      Set("CheckBox2", Value(true));
      SetPasses("wsZeroECoords", 8, {{1.5, 2.5, 0.5}, {1.25, 2.25, 0.25}});
      SetCell("wsZeroEGeneration", "D14", Value(final_value));
      SetCell("wsZeroEGeneration", "D21", Value("往復"));
      SetCell("wsZeroEGeneration", "D22", Value("なし"));
      SetCell("wsZeroEGeneration", "D23", cut);
      RoughTwoRow();
      if (in_grid) ChooseStages({"歯面粗2_1", "歯面粗1_1"});
    };
  };
  const std::string above = "より大きくなっています。";
  const std::string zero = "ため、切込みが0になります。";
  const std::vector<PlanCase> cases = {
      {"a start value below rough 2's final value",
       with({cell("C13", Value(0.2)), cell("E14", Value(0.3))}),
       "E14（0.3）が、この工程の開始値 C13（0.2）" + above},
      {"rough 2's own start below its final value", cell("E24", Value(0.1)),
       "E14（0.2）が、この工程の開始値 E24（0.1）" + above},
      {"rough 1's final value above rough 2's", rough1(0.4, Value(0.1), true),
       "D14（0.4）が、この工程の開始値 E14（0.2）" + above},
      {"one stage, no cut, the start equal to the final value",
       with({cell("E14", Value(1.0)), cell("E23", Value())}),
       "E23が空欄で、C13とE14が等しい（1）" + zero},
      {"rough 1 (not in the grid) ending where rough 2 ends, no cut",
       rough1(0.2, Value(), false),
       "D23が空欄で、E14とD14が等しい（0.2）" + zero},
      {"two stages, the switch value above the start",
       with({cell("E22", Value("あり")), cell("E25", Value(1.5)), cell("E26", Value(0.2))}),
       "E25（1.5）が、この工程の開始値 C13（1）" + above},
      {"two stages, the final value above the switch value",
       with({cell("E22", Value("あり")), cell("E25", Value(0.1)), cell("E26", Value(0.05))}),
       "E14（0.2）が、この工程の切替値 E25（0.1）" + above},
      {"two stages, the switch at the start, no first cut",
       with({cell("E22", Value("あり")), cell("E23", Value()), cell("E25", Value(1.0))}),
       "E23が空欄で、C13とE25が等しい（1）" + zero},
      {"two stages, the switch at the final value, no second cut",
       with({cell("E22", Value("あり")), cell("E25", Value(0.2))}),
       "E26が空欄で、E25とE14が等しい（0.2）" + zero},
      {"two stages without a switch, no cuts, no stock",
       with({cell("E22", Value("あり")), cell("E23", Value()), cell("E14", Value(1.0))}),
       "E23とE26が空欄で、C13とE14が等しい（1）" + zero},
      {"no stock, a cut given: no pass", cell("E14", Value(1.0)), ""},
      {"rough 1 ending where rough 2 ends, a cut given: no pass", rough1(0.2, Value(0.1), true),
       ""},
      {"rough 1 (not in the grid) above rough 2: not machined, not refused",
       rough1(0.4, Value(0.1), false), ""},
  };
  ExpectPlanCases(cases, {"D14", "D21", "D22", "D23", "D24", "D25", "D26", "E24", "E25", "E26"});
}

// The grid follows the processes as they stand when the creation runs: a second-stage row of a
// process now planned in one stage, a process planned in two stages whose second-stage row is
// missing, and a row of a process whose box is not ticked while its table is computed, are
// named with the row and what to do; "not computed" stays for a process whose table is not.
TEST_F(NcCreate, AGridThatNoLongerFollowsTheProcessesIsNamed) {
  const std::string tab = Sheet("wsZeroEGeneration")->Name();
  const std::string redo = "\r\nNC出力フォームの「歯面粗2」のチェックを付け直して、工程を作り直して下さい。";
  struct Case {
    const char* why;
    const char* stages;  // E22
    bool box;            // CheckBox1
    bool table;          // rough 2's pass table
    std::vector<std::string> grid;
    std::string message;  // empty: written
    int32_t style;
  };
  const std::vector<Case> cases = {
      {"one stage, the grid as it was for two", "なし", true, true, {"歯面粗2_1", "歯面粗2_2"},
       "工程 2（歯面粗2_2）は、「" + tab + "」のE22が「なし」のため有りません。" + redo + kAbort,
       16},
      {"two stages, the grid as it was for one", "あり", true, true, {"歯面粗2_1"},
       "「" + tab + "」のE22が「あり」ですが、工程 1（歯面粗2_1）の第2段「歯面粗2_2」が有りません。" +
           redo + kAbort,
       16},
      {"the box not ticked, the table computed", "なし", false, true, {"歯面粗2_1"},
       "工程 1（歯面粗2_1）の「歯面粗2」に、NC出力フォームでチェックが付いていません。"
       "\r\n「歯面粗2」のチェックを付けて、工程を作り直して下さい。" + kAbort,
       16},
      {"the box not ticked, no table", "なし", false, false, {"歯面粗2_1"}, kNotComputed, 0},
      {"two stages, both rows", "あり", true, true, {"歯面粗2_1", "歯面粗2_2"}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Baseline();
    SetCell("wsZeroEGeneration", "E22", Value(c.stages));
    if (!c.table) SetPasses("wsZeroECoords", 14, {});
    Set("CheckBox1", Value(c.box));
    ChooseStages(c.grid);
    for (int r = 1; r <= static_cast<int>(c.grid.size()); ++r) {
      Set("TextBox" + std::to_string(r), Value("T01"));
      Set("TextBox" + std::to_string(r + 10), Value("D01"));
    }
    CreateExpecting(c.message, c.message.empty() ? -1 : c.style);
    if (c.message.empty()) {
      EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 40)[39], "N1(ROUGH2_1)");
    }
  }
}

// After the stale grid is named, ticking the process box again rebuilds the grid from the plan
// as it stands (the creation shows that plan on the form), and the next creation writes.
TEST_F(NcCreate, TickingTheBoxAgainRebuildsAStaleGrid) {
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> rebuilt;
  };
  const Case cases[] = {
      {"あり", "なし", {"歯面粗2_1"}},
      {"なし", "あり", {"歯面粗2_1", "歯面粗2_2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    Baseline();
    SetCell("wsZeroEGeneration", "E22", Value(c.from));
    Call("NcOutputSettings_ShowPassPlan");
    Set("CheckBox1", Value(false));
    Set("CheckBox1", Value(true));  // the grid for the plan as it was
    SetCell("wsZeroEGeneration", "E22", Value(c.to));
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    Create();
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_NE(boxes->Boxes()[0].prompt.find("E22"), std::string::npos) << boxes->Boxes()[0].prompt;
    EXPECT_EQ(ToText(NcForm().Control("TextBox_dir_R2_2").Value()),
              std::string(c.to) == "あり" ? "↑" : "－");
    Set("CheckBox1", Value(false));
    Set("CheckBox1", Value(true));
    std::vector<std::string> grid;
    for (int r = 1; r <= 9; ++r) {
      auto& list = NcForm().Control("ComboBox" + std::to_string(r));
      if (list.Visible()) grid.push_back(list.Text());
    }
    EXPECT_EQ(grid, c.rebuilt);
    CreateExpecting("");
    EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 40)[39], "N1(ROUGH2_1)");
  }
}

// The hand of helix is "RH" or "LH", exactly, for the creation as for the lead formula O15 and
// the lead sheet: any other text stops the creation before anything is written, with a message
// that names C4 and the text (critical icon, as the other cells that cannot be read).
TEST_F(NcCreate, AHandOtherThanRhOrLhStopsTheCreation) {
  const std::string kHandMessage = "「調整&NCプログラム出力」のC4（ねじれ方向）「";
  struct Case {
    Value hand;
    const char* shown;  // nullptr: written
  };
  const Case cases[] = {{Value("RH"), nullptr},   {Value("LH"), nullptr},
                        {Value("Rh"), "Rh"},      {Value("rh"), "rh"},
                        {Value("RH "), "RH "},    {Value("ＲＨ"), "ＲＨ"},
                        {Value(""), ""},          {Value(), ""},
                        {Value("R\nH"), "R\\x0AH"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown ? c.shown : "written");
    Baseline();
    SetCell("wsAdjustNcOutput", "C4", c.hand);
    if (c.shown == nullptr) {
      CreateExpecting("");
      EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 3)[2], "O6000(GEAR)");
    } else {
      CreateExpecting(kHandMessage + c.shown + "」は RH でも LH でもありません。" + kAbort, 16);
    }
  }
}

// A cell the programs need that is empty where no default makes sense, or that holds no number,
// is named with its sheet and address; "not computed" is said only of a process.
TEST_F(NcCreate, AnEmptyOrTextCellIsNamed) {
  const std::string lead_tab = Sheet("wsLeadModification")->Name();
  struct Case {
    const char* why;
    std::function<void()> change;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no start value", [&] { SetCell("wsZeroEGeneration", "C13", Value()); },
       "「ゼロ_E創成図」のC13が空欄です。"},
      {"a start value that is no number",
       [&] { SetCell("wsZeroEGeneration", "C13", Value("abc")); },
       "「ゼロ_E創成図」のC13が数値ではありません。"},
      // The adjustments stand for no default: an empty one (as a job record of the older
      // layout leaves them) is named rather than written as 0.
      {"no crowning radius", [&] { SetCell("wsAdjustNcOutput", "G15", Value()); },
       "「調整&NCプログラム出力」のG15が空欄です。"},
      {"no lead C adjustment", [&] { SetCell("wsAdjustNcOutput", "G22", Value("")); },
       "「調整&NCプログラム出力」のG22が空欄です。"},
      {"no pressure-angle adjustment", [&] { SetCell("wsAdjustNcOutput", "G25", Value()); },
       "「調整&NCプログラム出力」のG25が空欄です。"},
      {"a lead adjustment that is no number",
       [&] { SetCell("wsAdjustNcOutput", "G19", Value("abc")); },
       "「調整&NCプログラム出力」のG19が数値ではありません。"},
      {"a pressure-angle adjustment that is no number",
       [&] { SetCell("wsAdjustNcOutput", "G26", Value("-")); },
       "「調整&NCプログラム出力」のG26が数値ではありません。"},
      {"a Z position that is no number",
       [&] { SetCell("wsAdjustNcOutput", "C8", Value("x")); },
       "「調整&NCプログラム出力」のC8が数値ではありません。"},
      // The Z positions are typed and kept with the job: 0 is a position, a blank none.
      {"no Z position +", [&] { SetCell("wsAdjustNcOutput", "C7", Value()); },
       "「調整&NCプログラム出力」のC7が空欄です。"},
      {"no Z position -", [&] { SetCell("wsAdjustNcOutput", "C8", Value("")); },
       "「調整&NCプログラム出力」のC8が空欄です。"},
      // The gear data follow the hob sheet by formula; a blank is a formula gone, no value.
      {"no tooth count", [&] { SetCell("wsAdjustNcOutput", "O5", Value()); },
       "「調整&NCプログラム出力」のO5が空欄です。"},
      {"no normal module", [&] { SetCell("wsAdjustNcOutput", "O6", Value()); },
       "「調整&NCプログラム出力」のO6が空欄です。"},
      {"no pressure angle", [&] { SetCell("wsAdjustNcOutput", "O7", Value()); },
       "「調整&NCプログラム出力」のO7が空欄です。"},
      {"no helix angle", [&] { SetCell("wsAdjustNcOutput", "O8", Value("")); },
       "「調整&NCプログラム出力」のO8が空欄です。"},
      {"no outside diameter", [&] { SetCell("wsAdjustNcOutput", "O10", Value()); },
       "「調整&NCプログラム出力」のO10が空欄です。"},
      {"no lead", [&] { SetCell("wsAdjustNcOutput", "O15", Value()); },
       "「調整&NCプログラム出力」のO15が空欄です。"},
      {"a lead that is an error value",
       [&] {
         Sheet("wsAdjustNcOutput")->Unprotect();
         Sheet("wsAdjustNcOutput")->Range("O15")->SetFormula("=1/0");
       },
       "「調整&NCプログラム出力」のO15が数値ではありません。"},
      {"a tooth count that is no number", [&] { SetCell("wsAdjustNcOutput", "O5", Value("abc")); },
       "「調整&NCプログラム出力」のO5が数値ではありません。"},
      {"a bias lead that is no number",
       [&] { SetCell("wsLeadModification", "F17", Value("abc")); },
       "「" + lead_tab + "」のF17が数値ではありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Baseline();
    c.change();
    CreateExpecting(c.message + kAbort, 16);
  }
}

// A Z position of 0 is a position: typed, it is written as 0.
TEST_F(NcCreate, AZeroZPositionIsWritten) {
  SetCell("wsAdjustNcOutput", "C7", Value(0.0));
  SetCell("wsAdjustNcOutput", "C8", Value(0.0));
  CreateExpecting("");
  const std::vector<std::string> main = ColumnTexts("wsMainNcProgram", 2, 31);
  EXPECT_EQ(main[29], "#503=0.0(Z POSITION +)");
  EXPECT_EQ(main[30], "#504=0.0(Z POSITION -) ");
}

// The lead formula O15 of the template reads the hand as the programs do: "RH" a right hand
// (negative lead), "LH" a left hand, any other text no lead at all. Template gear: z 30,
// mn 2, β 15°: π·z·mn / sin β = 728.2915.
class HandFormula : public test::NcHost {};

TEST_F(HandFormula, TheLeadFollowsRhAndLhExactly) {
  const double pi = 3.14159265358979;
  const double lead = pi * 30 * 2 / std::sin(15 * pi / 180);
  const auto ws = Sheet("wsAdjustNcOutput");
  ws->Unprotect();
  struct Case {
    const char* hand;
    double sign;  // 0: an error value
  };
  for (const Case c : {Case{"RH", -1}, Case{"LH", 1}, Case{"Rh", 0}, Case{"lh", 0},
                       Case{"", 0}, Case{"ＬＨ", 0}, Case{"RH ", 0}}) {
    SCOPED_TRACE(c.hand);
    ws->Range("C4")->SetValue(Value(c.hand));
    app->Calculate();
    const Value o15 = ws->Range("O15")->GetValue();
    if (c.sign == 0) {
      EXPECT_TRUE(o15.IsError()) << ToTextOrEmpty(o15);
    } else {
      ASSERT_TRUE(o15.IsNumber());
      EXPECT_NEAR(ToDouble(o15), c.sign * lead, 1e-9 * lead);
    }
  }
}

}  // namespace
}  // namespace krv::nc
