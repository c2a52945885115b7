// The NC output form played by a krv-workbench script (the runner the `run` verb uses) on the
// built library: a settings database with both master configurations, the form opened by its
// macro, a stage picked, the row's boxes printed, the form closed with the configuration
// changed, answered Yes and then No.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/Constants.h"
#include "host/Range.h"
#include "provider/Provider.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace krv::workbench {
namespace {

const std::string kFanuc = "5軸NC旋盤_FANUC（マスター）";
const std::string kMeldas = "インテグレックス_MELDAS（マスター）";

class NcScript : public krv::test::ScriptedHost {
 protected:
  void SetUp() override {
    ScriptedHost::SetUp();
    const std::string settings = folder.path / "settings.db";
    provider::CreateEmptyDatabase(settings);
    app->Book()->WorksheetByCodeName("wsMenu")->Cells(24, 11)->SetValue(krv::Value(settings));
    for (const char* setup : {"DbSetup_CreatePostTable", "DbSetup_AddFanucMasterPost",
                              "DbSetup_AddMeldasMasterPost"}) {
      boxes->Queue(host::vbOK);
      ASSERT_EQ(host->Call(setup, {}, nullptr), CallStatus::Ok);
    }
    out.str("");
  }
  std::vector<std::string> Run(const std::string& script) {
    out.str("");
    std::istringstream in(script);
    runner->Run(in);
    std::vector<std::string> lines;
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(NcScript, PickAStageAndPrintItsRow) {
  // All three processes computed, each in one stage: rough 2, rough 1, finishing left and
  // right; row 3 starts as the left flank and is picked to rough 1.
  const auto lines = Run(
      "set ゼロ_E創成図!C22:E22 なし\n"
      "activate ゼロ_E創成図\n"
      "macro ToolSpecCheckModule.RunGenerationCalcC\n"
      "macro ToolSpecCheckModule.RunGenerationCalcD\n"
      "macro ToolSpecCheckModule.RunGenerationCalcE\n"
      "macro NcOutputSettings.ShowNcOutputForm\n"
      "print NcOutputForm.ComboBox3\n"
      "pick NcOutputForm.ComboBox3 歯面粗1_1\n"
      "print NcOutputForm.TextBox43\n"
      "print NcOutputForm.TextBox_C_ROUGH1\n"
      "print NcOutputForm.TextBox3\n"
      "print NcOutputForm.TextBox_T_ROUGH1_1\n"
      "print NcOutputForm.TextBox13\n"
      "print NcOutputForm.TextBox_O_ROUGH1_1\n"
      "print NcOutputForm.TextBox23\n"
      "print NcOutputForm.TextBox33\n"
      "print NcOutputForm.CheckBox2\n"
      "print NcOutputForm.Label111\n");
  // A combo box prints its text, then its items on a second line.
  ASSERT_EQ(lines.size(), 12u) << out.str();
  EXPECT_EQ(lines[0], "歯面仕上げ_左歯面_1");
  EXPECT_EQ(lines[1], "歯面粗2_1\t歯面粗1_1\t歯面仕上げ_左歯面_1\t歯面仕上げ_右歯面_1");
  EXPECT_EQ(lines[2], lines[3]);  // the configuration's rough-1 coordinate program
  EXPECT_FALSE(lines[2].empty());
  EXPECT_EQ(lines[4], lines[5]);  // its rough-1 tool
  EXPECT_EQ(lines[6], lines[7]);  // its rough-1 offset
  EXPECT_EQ(lines[8], "1500");    // L5, rough 1's default rotation
  EXPECT_EQ(lines[9], "250");     // M5, its default feed
  EXPECT_EQ(lines[10], "True");
  EXPECT_EQ(lines[11], "コメント");
}

TEST_F(NcScript, CloseAfterChangingTheConfigurationKeepsItOnlyOnYes) {
  auto lines = Run(
      "macro NcOutputSettings.ShowNcOutputForm\n"
      "print NcOutputForm.ComboBox_ConfigList\n"
      "pick NcOutputForm.ComboBox_ConfigList " + kMeldas + "\n"
      "answer yes\n"
      "answer ok\n"
      "close NcOutputForm\n"
      "print DB連携保存!K16\n");
  ASSERT_EQ(lines.size(), 5u) << out.str();
  EXPECT_EQ(lines[0], kFanuc);
  EXPECT_EQ(lines[1], kFanuc + "\t" + kMeldas);
  lines.erase(lines.begin() + 1);
  EXPECT_EQ(lines[1], "msgbox style=36 title=\"確認\" prompt=\"設備（設定）リスト が  「" + kMeldas +
                          "」　に変更されています。\\n初期設定を更新しても良いですか？\" answer=yes");
  EXPECT_EQ(lines[2], "msgbox style=0 title=(default) prompt=\"初期設定を更新しました\" answer=ok");
  EXPECT_EQ(lines[3], kMeldas);

  lines = Run(
      "macro NcOutputSettings.ShowNcOutputForm\n"
      "print NcOutputForm.ComboBox_ConfigList\n"
      "pick NcOutputForm.ComboBox_ConfigList " + kFanuc + "\n"
      "answer no\n"
      "close NcOutputForm\n"
      "print DB連携保存!K16\n");
  ASSERT_EQ(lines.size(), 4u) << out.str();
  EXPECT_EQ(lines[0], kMeldas);  // the kept configuration opens
  EXPECT_EQ(lines[1], kFanuc + "\t" + kMeldas);
  EXPECT_NE(lines[2].find("answer=no"), std::string::npos);
  EXPECT_EQ(lines[3], kMeldas);
}

TEST_F(NcScript, VerbsOnAFormThatIsNotLoadedFailTheirLine) {
  for (const char* line : {"type NcOutputForm.TextBox_MP O1", "pick NcOutputForm.ComboBox1 x",
                           "close NcOutputForm", "print NcOutputForm.TextBox_MP"}) {
    SCOPED_TRACE(line);
    try {
      Run(std::string(line) + "\n");
      ADD_FAILURE() << "the line did not fail";
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find("the form NcOutputForm is not open: the line \"macro "
                                           "NcOutputSettings.ShowNcOutputForm\""),
                std::string::npos)
          << e.what();
    }
  }
}

TEST_F(NcScript, TypeWritesAsTheUser) {
  const auto lines = Run(
      "macro NcOutputSettings.ShowNcOutputForm\n"
      "type NcOutputForm.TextBox_MP \"O 1234\"\n"
      "print NcOutputForm.TextBox_MP\n"
      "click NcOutputForm.CheckBox_memorize\n"
      "close NcOutputForm\n"
      "print DB連携保存!K13\n");
  ASSERT_EQ(lines.size(), 2u) << out.str();
  EXPECT_EQ(lines[0], "O 1234");
  EXPECT_EQ(lines[1], "O 1234");
}

// A text typed into a form that is not UTF-8 is refused at the type line, naming the control:
// the form keeps its text, and what it memorizes into the workbook stays saveable.
TEST_F(NcScript, ATypedTextThatIsNotUtf8IsRefusedNamingTheControl) {
  Run("macro NcOutputSettings.ShowNcOutputForm\n"
      "type NcOutputForm.TextBox_MP O1234\n");
  try {
    Run("type NcOutputForm.TextBox_MP O\xFF\n");
    ADD_FAILURE() << "the line did not fail";
  } catch (const ScriptError& e) {
    EXPECT_EQ(std::string(e.what()),
              "line 1: UserType on TextBox_MP: the text is not UTF-8 (byte 2 is 0xFF); the "
              "workbook file holds only UTF-8 texts, so the control keeps its text");
  }
  const auto lines = Run(
      "print NcOutputForm.TextBox_MP\n"
      "click NcOutputForm.CheckBox_memorize\n"
      "close NcOutputForm\n"
      "print DB連携保存!K13\n"
      "save\n");
  ASSERT_EQ(lines.size(), 2u) << out.str();
  EXPECT_EQ(lines[0], "O1234");
  EXPECT_EQ(lines[1], "O1234");
}

}  // namespace
}  // namespace krv::workbench
