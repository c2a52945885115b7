// The create action of the NC output form through the built library: every check before
// either program sheet is cleared, then both sheets written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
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
    ChooseStages({"歯面粗2_1"});
    Set("TextBox41", Value("O6014"));
    Set("TextBox1", Value("T01"));
    Set("TextBox11", Value("D01"));
    Set("TextBox21", Value("1200"));
    Set("TextBox31", Value("300"));
    SetCell("wsCoordNcProgram", "B2", Value("previous coordinate"));
    SetCell("wsMainNcProgram", "B3", Value("previous main"));
    Sheet("wsCoordNcProgram")->SetVisible(0);
    boxes->ClearBoxes();
  }
  void Create() {
    Call("NcOutputForm_CreateNcPrograms", ObjectRef(NcForm().shared_from_this()));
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
      {"no main program number", [&] { Set("TextBox_MP", Value("")); },
       "プログラム番号が入力されていません。" + kAbort},
      {"no coordinate program number", [&] { Set("TextBox41", Value("")); },
       "プログラム番号が入力されていません。" + kAbort},
      {"the stage not planned", [&] { SetCell("wsZeroEGeneration", "E14", Value()); },
       kNotComputed},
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
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    Create();
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].prompt, c.message);
    EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 2, 3)[1], "previous coordinate");
    EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 3)[2], "previous main");
    EXPECT_EQ(Sheet("wsCoordNcProgram")->Visible(), 0);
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

}  // namespace
}  // namespace krv::nc
