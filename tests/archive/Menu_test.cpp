// The menu sheet through the built library: every go-to button against the sheet sets, the
// protection and the credit footers the menu's design gives; the sheet-set buttons; the
// measurement check box as the user clicks it; the path choosers; the job-list refresh; the
// NC post-processor settings and the database set-up form.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "tests/archive/MenuHost.h"
#include "tests/support/UnreadableConfigurations.h"
#include "tests/support/PostSettings.h"
#include "workbench/Dialogs.h"
#include "workbench/Forms.h"

namespace krv::test {
namespace {

const std::set<std::string> kDefaultSet = {"wsMenu",
                                           "wsJobList",
                                           "wsHobGeneration",
                                           "wsZeroEGeneration",
                                           "wsCenteringGeneration",
                                           "wsAdjustNcOutput"};
const std::set<std::string> kMeasurementSet = {"wsMeasurementInput", "wsProfileModification",
                                               "wsLeadModification"};

// The registered sheets (the unregistered "各ｽﾞﾚ量の計算" is left hidden by these tests).
const std::vector<std::string> kRegisteredSheets = {
    "wsMenu",          "wsJobList",           "wsHobGeneration",        "wsHobProfileTable",
    "wsHobRackDesign", "wsGearDataConversion", "wsThicknessConversion", "wsZeroEGeneration",
    "wsZeroEPoints",   "wsZeroECoords",       "wsCenteringGeneration",  "wsCenteringPoints",
    "wsCenteringCoords", "wsTrajectoryOfMatingGear", "wsTrajectoryData", "wsPassPlan",
    "wsCuttingCheck",  "wsAdjustNcOutput",    "wsProfileModification",  "wsLeadModification",
    "wsMeasurementData", "wsMeasurementInput", "wsMainNcProgram",       "wsCoordNcProgram",
    "wsDbLink",        "wsMenuPage",          "wsHiddenPage"};

// The credit footer of a go-to: the merged credit line, label and link.
struct Footer {
  const char* credit;
  const char* label;
  const char* link;
};

struct GoToCase {
  const char* procedure;
  const char* target;
  bool resets;    // hides every other sheet, then shows the default set
  bool protects;  // the target protected afterwards
  std::optional<Footer> footer;
};

const GoToCase kGoToCases[] = {
    {"OpenHobGeneration", "wsHobGeneration", true, true,
     Footer{"$C$31:$F$31", "$C$32:$D$32", "$E$32:$F$32"}},
    {"OpenZeroEGeneration", "wsZeroEGeneration", true, true,
     Footer{"$P$36:$T$36", "$P$37:$Q$37", "$R$37:$T$37"}},
    {"OpenCenteringGeneration", "wsCenteringGeneration", true, true,
     Footer{"$P$36:$T$36", "$P$37:$Q$37", "$R$37:$T$37"}},
    {"OpenZeroECoords", "wsZeroECoords", false, true, std::nullopt},
    {"OpenCenteringCoords", "wsCenteringCoords", false, true, std::nullopt},
    {"OpenPassPlan", "wsPassPlan", false, true, std::nullopt},
    {"OpenAdjustNcOutput", "wsAdjustNcOutput", true, true,
     Footer{"$M$29:$O$29", "$M$30", "$N$30:$O$30"}},
    {"OpenMeasurementInput", "wsMeasurementInput", true, true,
     Footer{"$R$37:$U$37", "$R$38:$S$38", "$T$38:$U$38"}},
    {"OpenProfileModification", "wsProfileModification", true, true,
     Footer{"$C$34:$F$34", "$C$35:$D$35", "$E$35:$F$35"}},
    {"OpenLeadModification", "wsLeadModification", true, true,
     Footer{"$C$38:$E$38", "$C$39", "$D$39:$E$39"}},
    {"OpenTrajectoryOfMatingGear", "wsTrajectoryOfMatingGear", false, true,
     Footer{"$J$40:$M$40", "$J$41:$K$41", "$L$41:$M$41"}},
    {"OpenThicknessConversion", "wsThicknessConversion", false, true, std::nullopt},
    {"OpenHobRackDesign", "wsHobRackDesign", false, true, std::nullopt},
    {"OpenGearDataConversion", "wsGearDataConversion", false, true, std::nullopt},
    {"OpenCuttingCheck", "wsCuttingCheck", false, true, std::nullopt},
    {"OpenMainNcProgram", "wsMainNcProgram", false, false, std::nullopt},
    {"OpenCoordNcProgram", "wsCoordNcProgram", false, false, std::nullopt},
    {"OpenJobList", "wsJobList", true, true,
     Footer{"$K$10:$N$10", "$K$11:$L$11", "$M$11:$N$11"}},
    {"OpenMenuPage", "wsMenuPage", false, true, std::nullopt},
};

// "$C$31:$F$31" → "C31".
std::string FirstCell(const std::string& range) {
  std::string cell;
  for (char c : range.substr(0, range.find(':')))
    if (c != '$') cell += c;
  return cell;
}

class Menu : public MenuHost {
 protected:
  void ShowEverySheet() {
    for (const auto& name : kRegisteredSheets) Sheet(name)->SetVisible(host::xlSheetVisible);
    Sheet("wsMenu")->Select();
    app->Book()->FindSheet("各ｽﾞﾚ量の計算")->SetVisible(host::xlSheetHidden);
  }
  void Tick(bool on) {
    // Set without the click handler's side effects on the start state being relied on.
    SheetControl("wsMenu", "CheckBox1")->SetValue(krv::Value(on));
  }
  /// A stale value in the first cell of `range` on `sheet`.
  void Stale(const std::string& sheet, const std::string& range) {
    auto ws = Sheet(sheet);
    const bool was = ws->ProtectContents();
    ws->Unprotect();
    ws->Range(FirstCell(range))->SetValue(krv::Value("stale"));
    if (was) ws->Protect();
  }
  void ExpectFooter(const std::string& sheet, const Footer& f) {
    auto ws = Sheet(sheet);
    EXPECT_EQ(ws->Range(FirstCell(f.credit))->MergeArea()->Address(), f.credit) << sheet;
    EXPECT_EQ(ws->Range(FirstCell(f.label))->MergeArea()->Address(), f.label) << sheet;
    EXPECT_EQ(ws->Range(FirstCell(f.link))->MergeArea()->Address(), f.link) << sheet;
    EXPECT_EQ(Text(sheet, FirstCell(f.credit)), app->Book()->Setting("credit_text")) << sheet;
    EXPECT_EQ(Text(sheet, FirstCell(f.label)), "ホームページ ⇒") << sheet;
    EXPECT_EQ(Text(sheet, FirstCell(f.link)), app->Book()->Setting("home_page")) << sheet;
  }
  static constexpr Footer kMenuFooter{"$AE$30:$AK$30", "$AE$31:$AG$31", "$AH$31:$AK$31"};
};

TEST_F(Menu, EveryGoToLeavesTheSheetSetOfItsButton) {
  for (const bool ticked : {false, true}) {
    for (const GoToCase& c : kGoToCases) {
      SCOPED_TRACE(std::string(c.procedure) + (ticked ? " ticked" : " unticked"));
      std::set<std::string> expected;
      if (c.resets) {
        // Every sheet shown before: the button hides all but its sets.
        Tick(ticked);
        ShowEverySheet();
        expected = kDefaultSet;
        if (ticked) expected.insert(kMeasurementSet.begin(), kMeasurementSet.end());
      } else {
        // A few sheets shown before, the target hidden: only the target is added.
        Tick(ticked);
        ShowOnly({"wsMenu", "wsJobList", "wsDbLink", "wsHiddenPage"});
        expected = Visible();
      }
      expected.insert(c.target);
      Sheet(c.target)->Unprotect();
      Stale("wsMenu", kMenuFooter.credit);
      if (c.footer) Stale(c.target, c.footer->credit);

      Call(std::string("wsMenu_") + c.procedure);

      EXPECT_EQ(Visible(), expected);
      EXPECT_EQ(Active(), c.target);
      EXPECT_EQ(ActiveCell(), "$A$1");
      EXPECT_EQ(Sheet(c.target)->ProtectContents(), c.protects);
      if (c.footer) ExpectFooter(c.target, *c.footer);
      if (c.resets) {
        ExpectFooter("wsMenu", kMenuFooter);  // rewritten by the hiding of every sheet
      } else {
        EXPECT_EQ(Text("wsMenu", "AE30"), "stale");
      }
    }
  }
}

// The program sheets are opened as they are: a protected one stays protected, an unprotected
// one (the main program is left so by its writer) stays unprotected.
TEST_F(Menu, TheProgramSheetsKeepTheirProtection) {
  struct Case {
    const char* procedure;
    const char* target;
    bool protected_before;
  };
  const Case cases[] = {{"OpenMainNcProgram", "wsMainNcProgram", true},
                        {"OpenMainNcProgram", "wsMainNcProgram", false},
                        {"OpenCoordNcProgram", "wsCoordNcProgram", true},
                        {"OpenCoordNcProgram", "wsCoordNcProgram", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.procedure) + (c.protected_before ? " protected" : " unprotected"));
    Sheet("wsMenu")->Select();
    if (c.protected_before)
      Sheet(c.target)->Protect();
    else
      Sheet(c.target)->Unprotect();
    Call(std::string("wsMenu_") + c.procedure);
    EXPECT_EQ(Active(), c.target);
    EXPECT_EQ(Sheet(c.target)->ProtectContents(), c.protected_before);
  }
}

TEST_F(Menu, PassPlanAndCuttingCheckGetTheWayBackToTheMenu) {
  SheetControl("wsPassPlan", "CommandButton1")->SetCaption("ｾﾞﾛ_E 創成図へ戻る");
  SheetControl("wsCuttingCheck", "CommandButton1")->SetCaption("加工による歯合わせへ戻る");
  Call("wsMenu_OpenPassPlan");
  EXPECT_EQ(SheetControl("wsPassPlan", "CommandButton1")->Caption(), "メニュー画面へ戻る");
  const auto zooms = app->TheWindow()->ZoomRequests().size();
  Call("wsMenu_OpenCuttingCheck");
  EXPECT_EQ(SheetControl("wsCuttingCheck", "CommandButton1")->Caption(), "メニュー画面へ戻る");
  ASSERT_EQ(app->TheWindow()->ZoomRequests().size(), zooms + 1);
  EXPECT_EQ(app->TheWindow()->ZoomRequests().back(), "切削速度・送り量の確認!$A$1:$I$22");
  EXPECT_EQ(ActiveCell(), "$A$1");
}

TEST_F(Menu, HideAllSheetsLeavesTheMenuWithItsFooterAndEventsOn) {
  ShowEverySheet();
  Sheet("wsJobList")->Select();
  app->SetEnableEvents(false);
  Stale("wsMenu", kMenuFooter.credit);
  Call("wsMenu_ShowMenuOnly");
  EXPECT_EQ(Visible(), std::set<std::string>{"wsMenu"});
  EXPECT_EQ(Active(), "wsMenu");
  EXPECT_TRUE(app->EnableEvents());
  ExpectFooter("wsMenu", kMenuFooter);
  EXPECT_TRUE(Sheet("wsMenu")->ProtectContents());
}

TEST_F(Menu, ShowDefaultSheetsShowsTheDefaultSetAndTheTickedMeasurementSet) {
  for (const bool ticked : {false, true}) {
    Tick(ticked);
    ShowEverySheet();
    Call("wsMenu_ShowDefaultSheets");
    std::set<std::string> expected = kDefaultSet;
    if (ticked) expected.insert(kMeasurementSet.begin(), kMeasurementSet.end());
    EXPECT_EQ(Visible(), expected) << ticked;
  }
}

TEST_F(Menu, ShowMainSheetsHidesNothing) {
  Tick(false);
  ShowOnly({"wsMenu", "wsDbLink", "wsMeasurementData"});
  Call("wsMenu_ShowMainSheets");
  std::set<std::string> expected = kDefaultSet;
  expected.insert({"wsDbLink", "wsMeasurementData"});
  EXPECT_EQ(Visible(), expected);
}

TEST_F(Menu, ShowAllSheetsLeavesTheThreeUntouchedSheetsAsTheyAre) {
  Tick(false);
  ShowOnly({"wsMenu"});
  Call("wsMenu_ShowAllSheets");
  std::set<std::string> expected(kRegisteredSheets.begin(), kRegisteredSheets.end());
  expected.erase("wsJobList");
  expected.erase("wsHobGeneration");
  EXPECT_EQ(Visible(), expected);
  EXPECT_TRUE(krv::EqualsTrue(SheetControl("wsMenu", "CheckBox1")->Value()));
  EXPECT_EQ(Active(), "wsMenu");  // nothing selected

  // With the menu hidden too, all three stay as they were.
  ShowOnly({"wsDbLink"});
  Call("wsMenu_ShowAllSheets");
  EXPECT_EQ(Sheet("wsMenu")->Visible(), host::xlSheetHidden);
  EXPECT_EQ(Sheet("wsJobList")->Visible(), host::xlSheetHidden);
  EXPECT_EQ(Sheet("wsHobGeneration")->Visible(), host::xlSheetHidden);
}

TEST_F(Menu, TheCheckBoxShowsThreeSheetsAndHidesFour) {
  // RGB(102, 204, 255): red in the low byte.
  const int32_t light_blue = 102 + 204 * 256 + 255 * 256 * 256;
  Tick(false);
  ShowOnly({"wsMenu", "wsMeasurementData"});
  SheetControl("wsMenu", "CheckBox1")->SetBackColor(0);
  Click("wsMenu", "CheckBox1");  // ticks it: the handler bound to its click runs
  EXPECT_EQ(Visible(), (std::set<std::string>{"wsMenu", "wsMeasurementData", "wsMeasurementInput",
                                              "wsProfileModification", "wsLeadModification"}));
  EXPECT_EQ(SheetControl("wsMenu", "CheckBox1")->BackColor(), light_blue);

  SheetControl("wsMenu", "CheckBox1")->SetBackColor(0);
  app->SetEnableEvents(false);
  Click("wsMenu", "CheckBox1");  // unticks it
  EXPECT_EQ(Visible(), std::set<std::string>{"wsMenu"});
  EXPECT_EQ(SheetControl("wsMenu", "CheckBox1")->BackColor(), light_blue);
  EXPECT_TRUE(app->EnableEvents());
}

TEST_F(Menu, PathChoosersWriteTheMenuCellsAndSelectA1) {
  host->Dialogs().Choose(folder.path / "settings.db");
  host->Dialogs().Choose(folder.path / "machining.db");
  Sheet("wsMenu")->Select();
  Sheet("wsMenu")->Range("C3")->Select();
  Call("wsMenu_ChooseSettingsDbPath");
  Call("wsMenu_ChooseMachiningDbPath");
  EXPECT_EQ(Text("wsMenu", "K24"), (folder.path / "settings.db").string());
  EXPECT_EQ(Text("wsMenu", "K27"), (folder.path / "machining.db").string());
  EXPECT_EQ(ActiveCell(), "$A$1");
  EXPECT_TRUE(Sheet("wsMenu")->ProtectContents());

  // Cancelled: the notice, the cell kept, A1 selected all the same.
  host->Dialogs().Cancel();
  boxes->Queue(host::vbOK);
  Sheet("wsMenu")->Range("C3")->Select();
  Call("wsMenu_ChooseSettingsDbPath");
  ASSERT_FALSE(boxes->Boxes().empty());
  EXPECT_EQ(boxes->Boxes().back().prompt, "キャンセルされました。");
  EXPECT_EQ(Text("wsMenu", "K24"), (folder.path / "settings.db").string());
  EXPECT_EQ(ActiveCell(), "$A$1");
}

TEST_F(Menu, TheMenuCellsAreLockedButTheConfigurationName) {
  auto menu = Sheet("wsMenu");
  EXPECT_TRUE(menu->Range("K24")->Locked());
  EXPECT_TRUE(menu->Range("K27")->Locked());
  EXPECT_FALSE(menu->Range("AB24")->Locked());
}

TEST_F(Menu, RefreshJobListShowsTheHiddenListBeforeSelectingIt) {
  const auto machining = folder.path / "machining.db";
  provider::CreateEmptyDatabase(machining);
  Sheet("wsMenu")->Unprotect();
  Sheet("wsMenu")->Range("K27")->SetValue(krv::Value(machining.string()));
  boxes->Queue(host::vbOK);
  Call("DbSetup_CreateAllDataTable");
  ShowOnly({"wsMenu"});
  const auto shown = boxes->Boxes().size();
  boxes->Queue(host::vbOK);
  Call("wsMenu_RefreshJobList");
  EXPECT_EQ(Active(), "wsJobList");
  // The list was refilled: the empty table's notice.
  ASSERT_EQ(boxes->Boxes().size(), shown + 1);
  EXPECT_EQ(boxes->Boxes().back().prompt, "空のデータベースです。");
}

class PostSettings : public Menu {
 protected:
  void SetUp() override {
    Menu::SetUp();
    const auto settings = folder.path / "settings.db";
    auto menu = Sheet("wsMenu");
    menu->Unprotect();
    menu->Range("K24")->SetValue(krv::Value(settings.string()));
    menu->Range("AB24")->SetValue(krv::Value(kMeldas));
    test::MakePostSettings(settings, [&](const char* setup) {
      boxes->Queue(host::vbOK);
      Call(setup);
    });
  }
  std::shared_ptr<workbench::Form> NcForm() {
    for (const auto& f : host->FormsPackage().LoadedForms())
      if (f->Name() == "NcOutputForm") return f;
    return nullptr;
  }
  const std::string kMeldas = "インテグレックス_MELDAS（マスター）";
};

TEST_F(PostSettings, OpensTheConfigurationPageOnTheNamedConfiguration) {
  bool seen = false;
  host->FormsPackage().QueueModal("NcOutputForm", [&](workbench::Form& f) {
    seen = true;
    EXPECT_TRUE(f.ShownModal());
    EXPECT_EQ(krv::ToDouble(f.Controls("MultiPage1")->Value()), 1.0);
    EXPECT_FALSE(f.Controls("MultiPage1")->Pages(0)->Visible());
    EXPECT_TRUE(f.Controls("MultiPage1")->Pages(1)->Visible());
    EXPECT_EQ(f.Controls("ComboBox_ConfigList")->Text(), kMeldas);
    // The MELDAS master's words, loaded from its record.
    EXPECT_EQ(f.Controls("TextBox_T_ROUGH2_1")->Text(), "T3.01");
    EXPECT_EQ(f.Controls("ComboBox15")->Text(), "EIA");
    EXPECT_GE(f.Controls("ComboBox_ConfigList")->ListCount(), 2);
    f.Hide();
  });
  Sheet("wsMenu")->Select();
  Sheet("wsMenu")->Range("C3")->Select();
  Call("wsMenu_ShowNcPostSettings");
  EXPECT_TRUE(seen);
  auto form = NcForm();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->Controls("MultiPage1")->Pages(0)->Visible());  // after Show returned
  EXPECT_EQ(ActiveCell(), "$A$1");

  // The NC output command opened later on the same instance keeps its settings page.
  Call("NcOutputSettings_ShowNcOutputForm");
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(form->Controls("MultiPage1")->Pages(0)->Visible());
  EXPECT_EQ(krv::ToDouble(form->Controls("MultiPage1")->Value()), 0.0);
}

TEST_F(PostSettings, TheSettingsPageComesBackWhenTheFormIsOpenAlready) {
  Call("NcOutputSettings_ShowNcOutputForm");
  auto form = NcForm();
  ASSERT_TRUE(form);
  ASSERT_TRUE(form->Visible());
  // Shown modeless already: the modal Show fails, and the page is visible again after.
  Call("wsMenu_ShowNcPostSettings");
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(form->Controls("MultiPage1")->Pages(0)->Visible());
  EXPECT_EQ(host->FormsPackage().PendingModalScripts(), 0u);
}

TEST_F(PostSettings, ANameThatIsNotStoredOpensTheFormWithoutARecord) {
  for (const char* name : {"", "未登録の設備"}) {
    SCOPED_TRACE(name);
    Sheet("wsMenu")->Range("AB24")->SetValue(krv::Value(std::string(name)));
    bool seen = false;
    host->FormsPackage().QueueModal("NcOutputForm", [&](workbench::Form& f) {
      seen = true;
      EXPECT_EQ(krv::ToDouble(f.Controls("MultiPage1")->Value()), 1.0);
      EXPECT_FALSE(f.Controls("MultiPage1")->Pages(0)->Visible());
      EXPECT_EQ(f.Controls("TextBox_T_ROUGH2_1")->Text(), "");  // nothing loaded
      f.Hide();
    });
    const auto shown = boxes->Boxes().size();
    Call("wsMenu_ShowNcPostSettings");
    EXPECT_TRUE(seen);
    EXPECT_EQ(boxes->Boxes().size(), shown);  // no message
    ASSERT_TRUE(NcForm());
    EXPECT_TRUE(NcForm()->Controls("MultiPage1")->Pages(0)->Visible());
  }
}

// A settings database the configuration cannot be read from: the command shows one box that
// names the table (and the column where one is missing), opens no form, leaves the
// configuration list visibly empty and loads nothing of the row.
TEST_F(PostSettings, AConfigurationThatCannotBeReadIsNamedInOneBox) {
  const auto settings = folder.path / "settings.db";
  for (const test::UnreadableConfiguration& c : test::UnreadableConfigurations(settings, kMeldas)) {
    SCOPED_TRACE(c.why);
    test::MakePostSettings(settings, [&](const char* setup) {
      boxes->Queue(host::vbOK);
      Call(setup);
    });
    c.damage(settings);
    const auto shown = boxes->Boxes().size();
    boxes->Queue(host::vbOK);
    Call("wsMenu_ShowNcPostSettings");
    ASSERT_EQ(boxes->Boxes().size(), shown + 1);
    const std::string prompt = boxes->Boxes().back().prompt;
    for (const std::string& part : c.named)
      EXPECT_NE(prompt.find(part), std::string::npos) << prompt;
    EXPECT_EQ(boxes->Boxes().back().style, host::vbOKOnly);
    auto form = NcForm();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(form->Controls("ComboBox_ConfigList")->ListCount(), 0);
    // Nothing of a row that cannot be read whole is loaded.
    EXPECT_EQ(form->Controls("TextBox_PP1")->Text(), "");
  }
}

// A stored row without a name is no configuration: an empty configuration name on the menu
// opens the form without a record, as any name that is not stored does.
TEST_F(PostSettings, ARowWithoutANameIsNoConfiguration) {
  auto c = provider::NewConnection();
  c->Open("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"" +
          (folder.path / "settings.db").string() + "\";");
  c->Execute(host::Statement("INSERT INTO POST_PROGRAM_KRV_E(POST_NAME, NCdevice) VALUES(NULL, 'X')"));
  c->Close();
  Sheet("wsMenu")->Range("AB24")->SetValue(krv::Value(""));
  bool seen = false;
  host->FormsPackage().QueueModal("NcOutputForm", [&](workbench::Form& f) {
    seen = true;
    EXPECT_EQ(f.Controls("ComboBox16")->Text(), "");  // nothing loaded
    f.Hide();
  });
  const auto shown = boxes->Boxes().size();
  Call("wsMenu_ShowNcPostSettings");
  EXPECT_TRUE(seen);
  EXPECT_EQ(boxes->Boxes().size(), shown);
}

TEST_F(Menu, ShowDatabaseSetupShowsTheSetUpFormModally) {
  bool modal = false;
  host->FormsPackage().QueueModal("DatabaseSetupForm", [&](workbench::Form& f) {
    modal = f.ShownModal() && f.Visible();
    f.UserClose();
  });
  Call("wsMenu_ShowDatabaseSetup");
  EXPECT_TRUE(modal);
}

}  // namespace
}  // namespace krv::test
