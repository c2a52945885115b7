// The axis-alignment form in scripted modal sessions: opened by the modification sheets'
// buttons (the export with the family key) while their sheet is active, played as the
// engineer through its text boxes and buttons, closed with its close box.
#include "modification/AxisAlignForm.h"

#include <functional>
#include <string>

#include "frame/Registry.h"
#include "tests/modification/ChartFixture.h"

namespace krv::modification {
namespace {

using test::CallExport;
using test::ExpectWindow;
using test::Window;

// Each test starts with two visible, protected sheets: the profile sheet holds profL and profR,
// and the lead sheet holds prof1 to prof4 and lead1 to lead4. A window reads {horizontal min,
// horizontal max, vertical min, vertical max}.
class AxisFormSession : public test::ChartFixture {
 protected:
  void SetUp() override {
    ChartFixture::SetUp();
    profile = Sheet("wsProfileModification");
    lead = Sheet("wsLeadModification");
    AddChart("wsProfileModification", "profL", {-0.05, 0.05, 0, 10});
    AddChart("wsProfileModification", "profR", {-0.03, 0.02, 1, 9});
    for (const char* name : {"prof1", "prof2", "prof3", "prof4"})
      AddChart("wsLeadModification", name, {-0.04, 0.04, 0, 8});
    for (const char* name : {"lead1", "lead2", "lead3", "lead4"})
      AddChart("wsLeadModification", name, {-0.025, 0.015, 0, 20});
    // Both sheets start protected so the tests can check that applying leaves them protected
    // again.
    for (const auto& ws : {profile, lead}) {
      ws->SetVisible(host::xlSheetVisible);
      ws->Protect();
    }
  }

  /// Activates `sheet`, opens the form for `key` through its export and plays `script`; the
  /// session ends with the close box.
  void Session(const std::shared_ptr<workbench::Worksheet>& sheet, const char* key,
               const std::function<void(workbench::Form&)>& script) {
    sheet->Select();
    // The script is queued before the export runs because the form opens modally and only the
    // queued script drives it; the close box at the end lets the export return.
    forms->QueueModal("AxisAlignForm", [&](workbench::Form& f) {
      script(f);
      f.UserClose();
    });
    const krv::ObjectRef form = frame::DefaultInstance(frame::kAxisAlignForm);
    // The export gets the form's default instance and the family key, and must report kOk whatever
    // the script did.
    EXPECT_EQ(CallExport(Export("AxisAlignForm_ShowForChartFamily"), form, key).status,
              frame::kOk);
  }
  // Reads a chart's current axis window so tests can compare it with ExpectWindow.
  Window ChartWindow(const std::shared_ptr<workbench::Worksheet>& ws, const char* name) {
    return WindowOf(ws->ChartObjects(name)->Chart());
  }
  static void Type(workbench::Form& f, const char* box, const char* text) {
    f.Control(box).UserType(text);
  }

  std::shared_ptr<workbench::Worksheet> profile, lead;
};

// Before any session, the default instance already holds a slot array bounded 1 to 4 with every
// slot empty.
TEST_F(AxisFormSession, InitializeMakesFourEmptyChartSlots) {
  const krv::ObjectRef form = frame::DefaultInstance(frame::kAxisAlignForm);
  const AxisAlignForm& fields = frame::Fields<AxisAlignForm>(form);
  ASSERT_TRUE(fields.chartSlots.IsAllocated());
  EXPECT_EQ(fields.chartSlots.LBound(), 1);
  EXPECT_EQ(fields.chartSlots.UBound(), 4);
  for (int32_t i = 1; i <= 4; ++i) EXPECT_TRUE(fields.chartSlots(i).IsEmpty());
}

// TextBox1 and TextBox2 show profL's horizontal max and min, and TextBox3 and TextBox4 show its
// vertical max and min. The values typed in this order become the window {-0.02, 0.03, 2, 12} on
// both profile charts.
TEST_F(AxisFormSession, ProfileFamilyShowsProfLAndAppliesToBothCharts) {
  bool shown = false;
  Session(profile, "prof", [&](workbench::Form& f) {
    shown = true;
    EXPECT_FALSE(f.Control("CommandButton2").Visible());
    EXPECT_EQ(f.Control("TextBox1").Text(), "0.05");
    EXPECT_EQ(f.Control("TextBox2").Text(), "-0.05");
    EXPECT_EQ(f.Control("TextBox3").Text(), "10");
    EXPECT_EQ(f.Control("TextBox4").Text(), "0");
    Type(f, "TextBox1", "0.03");
    Type(f, "TextBox2", "-0.02");
    Type(f, "TextBox3", "12");
    Type(f, "TextBox4", "2");
    f.Control("CommandButton1").UserClick();
    EXPECT_TRUE(f.Visible());  // the form stays open
  });
  ASSERT_TRUE(shown);
  for (const char* name : {"profL", "profR"}) {
    SCOPED_TRACE(name);
    ExpectWindow(ChartWindow(profile, name), {-0.02, 0.03, 2, 12});
    const host::ChartRef c = profile->ChartObjects(name)->Chart();
    // Applying also puts both axes' major units back on automatic.
    EXPECT_TRUE(c->Axes(host::xlCategory)->MajorUnitIsAuto());
    EXPECT_TRUE(c->Axes(host::xlValue)->MajorUnitIsAuto());
  }
  EXPECT_TRUE(profile->ProtectContents());
}

// With "leadProf", the second button copies lead1's horizontal range (min -0.025, max 0.015) into
// TextBox2 and TextBox1. Applying then writes only the prof charts.
TEST_F(AxisFormSession, LeadProfileFamilyTakesOverTheLeadChartsHorizontalRange) {
  Session(lead, "leadProf", [&](workbench::Form& f) {
    EXPECT_TRUE(f.Control("CommandButton2").Visible());
    EXPECT_EQ(f.Control("CommandButton2").Caption(), "歯スジのグラフ横軸に合わせる");
    EXPECT_EQ(f.Control("TextBox1").Text(), "0.04");
    f.Control("CommandButton2").UserClick();
    EXPECT_EQ(f.Control("TextBox1").Text(), "0.015");
    EXPECT_EQ(f.Control("TextBox2").Text(), "-0.025");
    EXPECT_EQ(f.Control("TextBox3").Text(), "8");  // the vertical boxes stay
    ExpectWindow(ChartWindow(lead, "prof1"), {-0.04, 0.04, 0, 8}, "copying changes no chart");
    f.Control("CommandButton1").UserClick();
  });
  for (const char* name : {"prof1", "prof2", "prof3", "prof4"}) {
    SCOPED_TRACE(name);
    ExpectWindow(ChartWindow(lead, name), {-0.025, 0.015, 0, 8});
    const host::ChartRef c = lead->ChartObjects(name)->Chart();
    EXPECT_TRUE(c->Axes(host::xlCategory)->MajorUnitIsAuto());
    EXPECT_TRUE(c->Axes(host::xlValue)->MajorUnitIsAuto());
  }
  for (const char* name : {"lead1", "lead2", "lead3", "lead4"}) {
    ExpectWindow(ChartWindow(lead, name), {-0.025, 0.015, 0, 20}, name);
    // The lead charts keep their fixture windows, and their value axis is not set to automatic,
    // which shows that applying never touched them.
    EXPECT_FALSE(lead->ChartObjects(name)->Chart()->Axes(host::xlValue)->MajorUnitIsAuto());
  }
  EXPECT_TRUE(lead->ProtectContents());
}

// With "leadLead" the copy runs the other way: prof1's -0.04 to 0.04 goes into the horizontal
// boxes, while the vertical maximum stays at 20.
TEST_F(AxisFormSession, LeadLeadFamilyTakesOverTheProfileChartsHorizontalRange) {
  Session(lead, "leadLead", [&](workbench::Form& f) {
    EXPECT_EQ(f.Control("CommandButton2").Caption(), "歯形のグラフ横軸に合わせる");
    EXPECT_EQ(f.Control("TextBox3").Text(), "20");
    f.Control("CommandButton2").UserClick();
    EXPECT_EQ(f.Control("TextBox1").Text(), "0.04");
    EXPECT_EQ(f.Control("TextBox2").Text(), "-0.04");
    f.Control("CommandButton1").UserClick();
  });
  for (const char* name : {"lead1", "lead2", "lead3", "lead4"})
    ExpectWindow(ChartWindow(lead, name), {-0.04, 0.04, 0, 20}, name);
  // Reopened as "prof" the take-over button is hidden; its handler then does nothing.
  Session(profile, "prof", [&](workbench::Form& f) {
    EXPECT_FALSE(f.Control("CommandButton2").Visible());
  });
}

// The charts are written one by one and each box is parsed as it is needed, so a bad TextBox3
// stops the apply partway: prof1 already has its horizontal pair and nothing else changes.
TEST_F(AxisFormSession, BoxThatIsNotANumberEndsTheApplyAndTheSheetIsProtectedAgain) {
  Session(lead, "leadProf", [&](workbench::Form& f) {
    Type(f, "TextBox1", "0.02");
    Type(f, "TextBox2", "-0.01");
    Type(f, "TextBox3", "abc");
    f.Control("CommandButton1").UserClick();
  });
  // prof1's horizontal axis was written before the vertical box failed; the later charts kept
  // their windows.
  ExpectWindow(ChartWindow(lead, "prof1"), {-0.01, 0.02, 0, 8}, "prof1");
  for (const char* name : {"prof2", "prof3", "prof4"})
    ExpectWindow(ChartWindow(lead, name), {-0.04, 0.04, 0, 8}, name);
  EXPECT_TRUE(lead->ProtectContents());
  // An emptied box fails the same way, before anything is written.
  Session(lead, "leadProf", [&](workbench::Form& f) {
    // Emptying TextBox1 fails on the very first value, so prof2 and every other chart keep the
    // fixture window.
    Type(f, "TextBox1", "");
    f.Control("CommandButton1").UserClick();
  });
  ExpectWindow(ChartWindow(lead, "prof2"), {-0.04, 0.04, 0, 8});
  EXPECT_TRUE(lead->ProtectContents());
  // Neither failure shows a message box. The only trace they leave is the sheet being protected
  // again.
  EXPECT_TRUE(msgbox->boxes.empty());
}

TEST_F(AxisFormSession, ApplyingTwiceEqualsApplyingOnce) {
  // 0.1 + 0.2 is 0.30000000000000004: the box shows "0.3", and 0.3 is what applying writes,
  // once or twice.
  profile->Unprotect();
  // The sheet is unprotected only long enough to write profL's horizontal axis directly. Its
  // maximum becomes 0.30000000000000004 rather than 0.3.
  frame::SetAxisScale(*profile->ChartObjects("profL")->Chart()->Axes(host::xlCategory), -0.1,
                      0.1 + 0.2);
  profile->Protect();
  Session(profile, "prof", [&](workbench::Form& f) {
    EXPECT_EQ(f.Control("TextBox1").Text(), "0.3");
    f.Control("CommandButton1").UserClick();
    // The window after the first apply is the baseline that the second apply must reproduce
    // exactly.
    const Window once = ChartWindow(profile, "profR");
    f.Control("CommandButton1").UserClick();
    ExpectWindow(ChartWindow(profile, "profR"), once);
    ExpectWindow(once, {-0.1, 0.3, 0, 10});
  });
}

// wsMenu has no chart of the "prof" family, so the export still returns kOk but never shows the
// form. No modal script was queued, and none is left pending.
TEST_F(AxisFormSession, MissingFirstChartKeepsTheFormHidden) {
  const auto bare = Sheet("wsMenu");
  bare->Select();
  const krv::ObjectRef form = frame::DefaultInstance(frame::kAxisAlignForm);
  EXPECT_EQ(CallExport(Export("AxisAlignForm_ShowForChartFamily"), form, "prof").status,
            frame::kOk);
  EXPECT_FALSE(std::dynamic_pointer_cast<host::Form>(form)->Visible());
  EXPECT_EQ(forms->PendingModalScripts(), 0u);
}

}  // namespace
}  // namespace krv::modification
