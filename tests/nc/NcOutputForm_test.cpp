// The NC output form's own code through the built library: keeping the settings on
// "DB連携保存", the close question, the toggle captions and the create button.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/Constants.h"
#include "host/Range.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "tests/nc/NcHost.h"
#include "workbench/Forms.h"

namespace krv::nc {
namespace {

using workbench::Form;

const std::string kQuestionHead = "設備（設定）リスト が  「";
const std::string kQuestionTail = "」　に変更されています。\r\n初期設定を更新しても良いですか？";

class FormCode : public test::NcHost {
 protected:
  /// The default instance, created by the library (the marking of computed processes), then
  /// shown modeless as the NC output command shows it.
  Form& NcForm() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      for (const auto& f : host->FormsPackage().LoadedForms())
        if (f->Name() == "NcOutputForm" && f->Loaded()) return *f;
      Call("NcOutputSettings_MarkComputedProcesses");
      for (const auto& f : host->FormsPackage().LoadedForms())
        if (f->Name() == "NcOutputForm") f->Show(host::vbModeless);
    }
    throw std::runtime_error("no NC output form");
  }
  bool Loaded() {
    for (const auto& f : host->FormsPackage().LoadedForms())
      if (f->Name() == "NcOutputForm" && f->Loaded()) return true;
    return false;
  }
  void Set(const std::string& control, const Value& v) { NcForm().Control(control).SetValue(v); }
  Value Cell(const char* address) { return Sheet("wsDbLink")->Range(address)->GetValue(); }
  void SetCell(const char* address, const Value& v) {
    auto ws = Sheet("wsDbLink");
    ws->Unprotect();
    ws->Range(address)->SetValue(v);
    ws->Protect();
  }
  /// Fills the grid row by row with "r<row>c<column>" texts.
  void FillGrid() {
    Set("ComboBox1", Value("歯面粗2_1"));
    for (int r = 1; r <= 9; ++r) {
      const int offsets[] = {40, 0, 10, 20, 30};
      for (int c = 0; c < 5; ++c)
        Set("TextBox" + std::to_string(r + offsets[c]),
            Value("r" + std::to_string(r) + "c" + std::to_string(c + 2)));
    }
  }
};

TEST_F(FormCode, SaveKeepsEverythingWhenMemorizeIsOn) {
  FillGrid();
  Set("TextBox_MP", Value("O1111"));
  Set("TextBox_PC", Value("comment"));
  Set("CheckBox_memorize", Value(true));
  Set("CheckBox_integrat", Value(true));
  Set("CheckBox_isBias", Value(true));
  Call("NcOutputForm_SaveFormToSheet", ObjectRef(NcForm().shared_from_this()));
  EXPECT_EQ(ToText(Cell("K13")), "O1111");
  EXPECT_EQ(ToText(Cell("K14")), "comment");
  EXPECT_TRUE(EqualsTrue(Cell("L17")));
  EXPECT_TRUE(EqualsTrue(Cell("L18")));
  EXPECT_FALSE(EqualsTrue(Cell("K33")));
  EXPECT_TRUE(EqualsTrue(Cell("K34")));
  EXPECT_EQ(ToText(Cell("J22")), "歯面粗2_1");
  EXPECT_EQ(ToText(Cell("K22")) + ToText(Cell("L22")) + ToText(Cell("O22")), "r1c2r1c3r1c6");
  EXPECT_EQ(ToText(Cell("N30")), "r9c5");  // hidden rows are written as they stand
  EXPECT_TRUE(Sheet("wsDbLink")->ProtectContents());
}

TEST_F(FormCode, SaveWithMemorizeOffWritesOnlyTheTwoOptions) {
  SetCell("K13", Value("O9999"));
  SetCell("J22", Value("kept"));
  FillGrid();
  Set("TextBox_MP", Value("O1111"));
  Set("CheckBox_integrat", Value(true));
  Call("NcOutputForm_SaveFormToSheet", ObjectRef(NcForm().shared_from_this()));
  EXPECT_TRUE(EqualsTrue(Cell("L17")));
  EXPECT_FALSE(EqualsTrue(Cell("L18")));
  EXPECT_EQ(ToText(Cell("K13")), "O9999");
  EXPECT_EQ(ToText(Cell("J22")), "kept");
  EXPECT_TRUE(Sheet("wsDbLink")->ProtectContents());
}

TEST_F(FormCode, ClosingWithTheConfigurationUnchangedAsksNothing) {
  Set("ComboBox_ConfigList", Cell("K16"));
  NcForm().UserClose();
  EXPECT_TRUE(boxes->Boxes().empty());
  EXPECT_FALSE(Loaded());
}

TEST_F(FormCode, ClosingWithAChangedConfigurationAsksAndKeepsItOnlyOnYes) {
  const std::string kept = ToText(Cell("K16"));
  Set("ComboBox_ConfigList", Value("別の設定"));
  Set("CheckBox_memorize", Value(true));
  Set("TextBox_MP", Value("O2222"));
  boxes->Queue(host::vbNo);
  NcForm().UserClose();
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt, kQuestionHead + "別の設定" + kQuestionTail);
  EXPECT_EQ(boxes->Boxes()[0].style, 36);
  EXPECT_EQ(boxes->Boxes()[0].title, std::optional<std::string>("確認"));
  EXPECT_EQ(ToText(Cell("K16")), kept);
  EXPECT_EQ(ToText(Cell("K13")), "O2222");  // the settings were kept before the question
  EXPECT_FALSE(Loaded());

  Set("ComboBox_ConfigList", Value("別の設定"));  // a fresh instance
  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  NcForm().UserClose();
  ASSERT_EQ(boxes->Boxes().size(), 3u);
  EXPECT_EQ(boxes->Boxes()[2].prompt, "初期設定を更新しました");
  EXPECT_EQ(boxes->Boxes()[2].title, std::nullopt);
  EXPECT_EQ(ToText(Cell("K16")), "別の設定");
  EXPECT_TRUE(Sheet("wsDbLink")->ProtectContents());
}

TEST_F(FormCode, TogglesShowTheirState) {
  for (const char* toggle : {"ToggleButton1", "ToggleButton2", "ToggleButton3"}) {
    SCOPED_TRACE(toggle);
    EXPECT_EQ(NcForm().Control(toggle).Caption(), "OFF");
    Set(toggle, Value(true));
    EXPECT_EQ(NcForm().Control(toggle).Caption(), "ON");
    Set(toggle, Value(false));
    EXPECT_EQ(NcForm().Control(toggle).Caption(), "OFF");
  }
}

TEST_F(FormCode, TheDesignedAlignmentProgramsAndTheInstalledCreateButton) {
  EXPECT_EQ(NcForm().Control("TextBox_C_CENT_ROUGH2").Text(), "O6021");
  EXPECT_EQ(NcForm().Control("TextBox_C_CENT_ROUGH1").Text(), "O6022");
  EXPECT_EQ(NcForm().Control("TextBox_C_CENT_FINISH").Text(), "O6023");
  // The library installs the writers: the click keeps the settings first (memorize ticked),
  // then stops at the unusable macro-variable set (none chosen) before writing any program.
  // The button without writers is covered in-process (NcCreateUnavailable).
  SetCell("K13", Value("O9999"));
  Set("TextBox_MP", Value("O1111"));
  boxes->Queue(host::vbOK);
  NcForm().Control("CommandButton_Create").UserClick();
  EXPECT_EQ(ToText(Cell("K13")), "O1111");
  EXPECT_TRUE(EqualsTrue(Cell("L18")));
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt, "マクロ変数セット「」が使えません。\r\n処理を中止します｡");
}

}  // namespace
}  // namespace krv::nc
