// The back buttons of the cutting-check and pass-plan sheets, clicked as the user clicks them,
// and the navigation macros through the built library.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/archive/MenuHost.h"

namespace krv::test {
namespace {

// The back button matches its caption exactly. The cases below show that dropping the blank, or
// writing the katakana full-width, no longer leads back to the zero-E sheet.
const std::string kToZeroE = "ｾﾞﾛ_E 創成図へ戻る";  // half-width katakana, one blank
const std::string kToCentering = "加工による歯合わせへ戻る";
const std::string kToMenu = "メニュー画面へ戻る";

// One click of a sheet's back button after its caption is set. target is the sheet that must end
// up active and shown, and why labels the case in a failure trace.
struct BackCase {
  const char* sheet;
  std::string caption;
  const char* target;  // nullptr: no sheet is selected
  const char* why;
};

// On the cutting check, the empty caption and the two altered zero-E captions fall back to the
// menu. On the pass plan, the alignment caption and the altered zero-E caption lead nowhere: the
// sheet is only hidden.
const BackCase kBackCases[] = {
    {"wsCuttingCheck", kToZeroE, "wsZeroEGeneration", "the zero-E way back"},
    {"wsCuttingCheck", kToCentering, "wsCenteringGeneration", "the tooth-alignment way back"},
    {"wsCuttingCheck", kToMenu, "wsMenu", "the menu way back"},
    {"wsCuttingCheck", "ｾﾞﾛ_E創成図へ戻る", "wsMenu", "no blank: another caption, the menu"},
    {"wsCuttingCheck", "ゼロ_E 創成図へ戻る", "wsMenu", "full-width katakana: the menu"},
    {"wsCuttingCheck", "", "wsMenu", "an empty caption: the menu"},
    {"wsPassPlan", kToZeroE, "wsZeroEGeneration", "the zero-E way back"},
    {"wsPassPlan", kToMenu, "wsMenu", "the menu way back"},
    {"wsPassPlan", kToCentering, nullptr, "no way back from the pass plan to the alignment"},
    {"wsPassPlan", "ｾﾞﾛ_E創成図へ戻る", nullptr, "no blank: only hidden"},
};

class Navigation : public MenuHost {};

// Each case starts from its own ShowOnly, so no case depends on the visibility left by the one
// before.
TEST_F(Navigation, BackButtonsFollowTheirCaption) {
  for (const BackCase& c : kBackCases) {
    // The loop reports every failure at the same lines, so the trace names the sheet and the case.
    SCOPED_TRACE(std::string(c.sheet) + ": " + c.why);
    // Every target hidden: the back button shows the one it returns to.
    ShowOnly({c.sheet, "wsDbLink"});
    // The caption is written directly rather than by an opening macro, so the button's choice is
    // decided by the caption alone.
    SheetControl(c.sheet, "CommandButton1")->SetCaption(c.caption);
    Click(c.sheet, "CommandButton1");
    // Every case hides the clicked sheet, whether or not it has a target.
    EXPECT_EQ(Sheet(c.sheet)->Visible(), host::xlSheetHidden);
    // wsDbLink is shown throughout, so the host has a sheet to move to when no target is chosen.
    std::set<std::string> expected = {"wsDbLink"};
    if (c.target) {
      expected.insert(c.target);
      EXPECT_EQ(Active(), c.target);
    } else {
      // With no target, wsDbLink is the only visible sheet left, so the active sheet must land
      // there.
      EXPECT_EQ(Active(), "wsDbLink");  // the host moved off the hidden sheet
    }
    // Visible() is a set, so order does not matter: exactly these sheets are shown and no others.
    EXPECT_EQ(Visible(), expected);
  }
}

// Two openings write the cutting check's caption in turn, and the second one decides where the
// back button leads.
TEST_F(Navigation, TheLatestOpeningDecidesTheWayBack) {
  ShowOnly({"wsMenu"});
  Call("wsMenu_OpenCuttingCheck");
  Call("NavigationModule_ShowCuttingCheckFromZeroE");
  // After the menu opening, the zero-E macro overwrote the caption, so the click below leads to
  // the zero-E sheet and not to the menu.
  EXPECT_EQ(SheetControl("wsCuttingCheck", "CommandButton1")->Caption(), kToZeroE);
  Click("wsCuttingCheck", "CommandButton1");
  EXPECT_EQ(Active(), "wsZeroEGeneration");
  EXPECT_EQ(Sheet("wsCuttingCheck")->Visible(), host::xlSheetHidden);
}

// A navigation macro and the sheet it must end on.
struct ReturnCase {
  const char* macro;
  const char* target;
};
const ReturnCase kReturnCases[] = {
    {"NavigationModule_HideSheetAndGoToMenu", "wsMenu"},
    {"NavigationModule_ReturnToZeroEGeneration", "wsZeroEGeneration"},
    {"NavigationModule_ReturnToCenteringGeneration", "wsCenteringGeneration"},
};

// Each macro runs from a sheet other than its target, and the target starts hidden.
TEST_F(Navigation, ReturnMacrosReachAHiddenTarget) {
  for (const ReturnCase& c : kReturnCases) {
    SCOPED_TRACE(c.macro);
    ShowOnly({"wsZeroECoords", "wsDbLink"});
    // C5 is selected first, so the later $A$1 check proves the macro moved the selection.
    Sheet("wsZeroECoords")->Range("C5")->Select();
    Call(c.macro);
    EXPECT_EQ(Active(), c.target);
    EXPECT_EQ(ActiveCell(), "$A$1");
    // wsZeroECoords, the sheet the macro ran from, is no longer shown, and the hidden target now
    // is.
    EXPECT_EQ(Visible(), (std::set<std::string>{c.target, "wsDbLink"}));
  }
}

// Run on the target itself, a macro that hides the current sheet must still leave the target shown
// and active.
TEST_F(Navigation, ReturnMacrosRunOnTheirTargetKeepItShown) {
  for (const ReturnCase& c : kReturnCases) {
    SCOPED_TRACE(c.macro);
    ShowOnly({c.target, "wsDbLink"});
    Call(c.macro);
    EXPECT_EQ(Active(), c.target);
    EXPECT_EQ(Visible(), (std::set<std::string>{c.target, "wsDbLink"}));
  }
}

// Unlike HideSheetAndGoToMenu, this macro leaves the sheet it came from (the pass plan) visible.
TEST_F(Navigation, GoToMenuSelectsTheMenuOnly) {
  ShowOnly({"wsMenu", "wsPassPlan"});
  // D4 is preselected on the menu, so the $A$1 check shows the macro resets the menu's own cell.
  Sheet("wsMenu")->Range("D4")->Select();
  Sheet("wsPassPlan")->Select();
  Call("NavigationModule_GoToMenu");
  EXPECT_EQ(Active(), "wsMenu");
  EXPECT_EQ(ActiveCell(), "$A$1");
  EXPECT_EQ(Visible(), (std::set<std::string>{"wsPassPlan", "wsMenu"}));
}

// zoom is the sheet-qualified range the window is asked to zoom to.
struct ZoomCase {
  const char* macro;
  const char* target;
  const char* zoom;
  const char* caption;  // nullptr: the cutting check's caption is not written
};
// The two cutting-check entries share a target and a range. They differ only in the caption each
// writes onto the back button.
const ZoomCase kZoomCases[] = {
    {"NavigationModule_ShowZeroECoordsZoomed", "wsZeroECoords", "ｾﾞﾛE加工座標!$A$1:$AO$54",
     nullptr},
    {"NavigationModule_ShowCenteringCoordsZoomed", "wsCenteringCoords",
     "加工による歯合わせ加工座標!$A$1:$W$37", nullptr},
    {"NavigationModule_ShowCuttingCheckFromZeroE", "wsCuttingCheck",
     "切削速度・送り量の確認!$A$1:$I$22", "ｾﾞﾛ_E 創成図へ戻る"},
    {"NavigationModule_ShowCuttingCheckFromCentering", "wsCuttingCheck",
     "切削速度・送り量の確認!$A$1:$I$22", "加工による歯合わせへ戻る"},
};

TEST_F(Navigation, ZoomMacrosShowTheirRangeAndLeaveA1Selected) {
  for (const ZoomCase& c : kZoomCases) {
    SCOPED_TRACE(c.macro);
    ShowOnly({"wsZeroEGeneration"});
    // "before" marks the caption, so the two coordinate macros can be shown to leave it unwritten.
    SheetControl("wsCuttingCheck", "CommandButton1")->SetCaption("before");
    // The target is protected first, so the macros must select and zoom on a protected sheet and
    // leave the protection in place.
    Sheet(c.target)->Protect();
    // The request list grows across loop iterations, so only the growth from this count is
    // checked.
    const std::size_t zooms = app->TheWindow()->ZoomRequests().size();
    Call(c.macro);
    EXPECT_EQ(Active(), c.target);
    EXPECT_EQ(ActiveCell(), "$A$1");
    // ASSERT stops the iteration before back() is read when no request was made.
    ASSERT_EQ(app->TheWindow()->ZoomRequests().size(), zooms + 1);
    EXPECT_EQ(app->TheWindow()->ZoomRequests().back(), c.zoom);
    EXPECT_EQ(SheetControl("wsCuttingCheck", "CommandButton1")->Caption(),
              c.caption ? c.caption : "before");
    // The zero-E sheet stays shown beside the target.
    EXPECT_EQ(Visible(), (std::set<std::string>{"wsZeroEGeneration", c.target}));
    EXPECT_TRUE(Sheet(c.target)->ProtectContents());  // protection untouched
  }
}

// This opening writes the pass plan's caption, as the cutting-check openings do, but unlike them
// it requests no zoom.
TEST_F(Navigation, OpenPassPlanFromZeroEWritesTheWayBackWithoutZoom) {
  ShowOnly({"wsZeroEGeneration"});
  const std::size_t zooms = app->TheWindow()->ZoomRequests().size();
  Call("NavigationModule_OpenPassPlanFromZeroE");
  EXPECT_EQ(Active(), "wsPassPlan");
  EXPECT_EQ(ActiveCell(), "$A$1");
  EXPECT_EQ(SheetControl("wsPassPlan", "CommandButton1")->Caption(), kToZeroE);
  // An unchanged count means no zoom request was made.
  EXPECT_EQ(app->TheWindow()->ZoomRequests().size(), zooms);
  Click("wsPassPlan", "CommandButton1");
  EXPECT_EQ(Active(), "wsZeroEGeneration");
  // The click hides the pass plan, leaving the zero-E sheet as the only visible one.
  EXPECT_EQ(Visible(), std::set<std::string>{"wsZeroEGeneration"});
}

// The scripts of krv-workbench's run verb.
TEST_F(Navigation, ScriptOpensTheCuttingCheckFromTheMenuAndGoesBack) {
  // Run takes newline-separated lines: "macro Module.Name" calls a macro, and "click
  // Sheet.Control" clicks a button.
  ShowOnly({"wsMenu"});
  Run("macro wsMenu.OpenCuttingCheck\n"
      "click wsCuttingCheck.CommandButton1\n");
  EXPECT_EQ(Active(), "wsMenu");
  EXPECT_EQ(Sheet("wsCuttingCheck")->Visible(), host::xlSheetHidden);
}

TEST_F(Navigation, ScriptOpensThePassPlanFromTheZeroESheetAndGoesBack) {
  ShowOnly({"wsZeroEGeneration", "wsMenu"});
  Run("macro NavigationModule.OpenPassPlanFromZeroE\n");
  EXPECT_EQ(Active(), "wsPassPlan");
  // The second script continues from the sheets the first one left.
  Run("click wsPassPlan.CommandButton1\n");
  EXPECT_EQ(Active(), "wsZeroEGeneration");
  EXPECT_EQ(Sheet("wsPassPlan")->Visible(), host::xlSheetHidden);
}

}  // namespace
}  // namespace krv::test
