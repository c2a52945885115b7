// The chart zoom form as the engineer uses it: opened by a sheet's button (the export), then
// driven through its own controls (typing, choosing from the lists, clicking), each click
// reaching the library through the button's export. Windows are checked against the step
// arithmetic; the steps are exact binary fractions or whole numbers where equality is asserted.
#include "modification/ChartZoomForm.h"

#include <string>
#include <vector>

#include "frame/Registry.h"
#include "tests/modification/ChartFixture.h"

namespace krv::modification {
namespace {

using test::CallExport;
using test::ExpectWindow;
using test::Window;

// The exact prompt the refusal test expects from a refused zoom-in, including the embedded line
// break; it is compared as a whole string, so the form's message and this constant must change
// together.
const std::string kRefusal = "これ以上拡大出来ません。\r\n拡大を中止します。";

// Each test starts with the generation sheet visible, selected and protected. The sheet holds one
// chart whose window is x 0..2, y −5..15, and msgbox and forms come from the fixture.
class ZoomFormSession : public test::ChartFixture {
 protected:
  void SetUp() override {
    ChartFixture::SetUp();
    ws = Sheet("wsZeroEGeneration");
    // The sheet is made visible before Select so that it becomes the active sheet the buttons act
    // on; Protect comes last, so each test can check that clicks leave the protection on.
    ws->SetVisible(host::xlSheetVisible);
    ws->Select();
    chart = AddChart("wsZeroEGeneration", "グラフ 1", {0, 2, -5, 15});
    ws->Protect();
  }
  /// The sheet's zoom button: ChartAxisTools_ShowChart1Zoom.
  workbench::Form& Open(const char* button = "ChartAxisTools_ShowChart1Zoom") {
    // The opening export must return kOk, and the form is then found among the loaded forms; a
    // missing form throws because callers keep a reference to it.
    EXPECT_EQ(CallExport(Export(button)).status, frame::kOk);
    const auto form = LoadedForm("ChartZoomForm");
    if (!form) throw std::runtime_error("the zoom form did not open");
    return *form;
  }
  // Puts a window on the chart directly, bypassing the form, through the sheet two parents up.
  // Protection is lifted for the change and put back only if it was on, so later checks still see
  // what the buttons themselves did.
  void SetWindow(const host::ChartRef& c, Window w) {
    const bool was = c->Parent()->Parent()->ProtectContents();
    const auto sheet = c->Parent()->Parent();
    sheet->Unprotect();
    frame::SetAxisScale(*c->Axes(host::xlCategory), w.x_min, w.x_max);
    frame::SetAxisScale(*c->Axes(host::xlValue), w.y_min, w.y_max);
    if (was) sheet->Protect();
  }
  // Copies the entries in index order, so the duplicates left by a second opening are visible to
  // the comparison.
  static std::vector<std::string> Items(workbench::Control& combo) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < combo.ListCount(); ++i) items.push_back(combo.List(i));
    return items;
  }

  std::shared_ptr<workbench::Worksheet> ws;
  host::ChartRef chart;
};

// Opening shows the form modeless, with TextBox1 holding the chart number 1. Both lists hold the
// four steps with index 2 (1) selected, and the chart window and protection are untouched. The
// default instance is the form object itself.
TEST_F(ZoomFormSession, OpeningFillsTheListsAndChangesNothing) {
  workbench::Form& form = Open();
  EXPECT_TRUE(form.Visible());
  EXPECT_FALSE(form.ShownModal());
  EXPECT_EQ(form.Control("TextBox1").Text(), "1");
  const std::vector<std::string> steps = {"0.01", "0.1", "1", "10"};
  for (const char* list : {"ComboBox1", "ComboBox2"}) {
    EXPECT_EQ(Items(form.Control(list)), steps) << list;
    EXPECT_EQ(form.Control(list).ListIndex(), 2) << list;
    EXPECT_EQ(form.Control(list).Text(), "1") << list;
  }
  ExpectWindow(WindowOf(chart), {0, 2, -5, 15});
  EXPECT_TRUE(ws->ProtectContents());
  EXPECT_EQ(frame::CurrentDefaultInstance(frame::kChartZoomForm).get(),
            static_cast<krv::Object*>(&form));
}

// One scroll click: the button, the step chosen in ComboBox1, the window before it, the expected
// window after it, and a trace label.
struct ScrollCase {
  const char* button;
  const char* step;
  Window before, after;
  const char* why;
};
// Buttons 1–4 move up, down, right and left: both ends of one axis shift by the step and the width
// is kept, so down by 1 turns −5..15 into −6..14. The last four cases show that a step wider than
// the window is not limited.
const ScrollCase kScrolls[] = {
    {"CommandButton1", "10", {0, 2, -5, 15}, {0, 2, 5, 25}, "up by 10: −5..15 to 5..25"},
    {"CommandButton2", "1", {0, 2, -5, 15}, {0, 2, -6, 14}, "down by 1"},
    {"CommandButton3", "0.1", {0, 2, -5, 15}, {0.1, 2.1, -5, 15}, "right by 0.1"},
    {"CommandButton4", "0.01", {1, 2, -5, 15}, {0.99, 1.99, -5, 15}, "left by 0.01"},
    {"CommandButton1", "10", {0, 2, 0, 2}, {0, 2, 10, 12}, "up by more than the window"},
    {"CommandButton3", "10", {0, 2, 0, 2}, {10, 12, 0, 2}, "right by more than the window"},
    {"CommandButton2", "10", {0, 2, 0, 2}, {0, 2, -10, -8}, "down by more than the window"},
    {"CommandButton4", "10", {0, 2, 0, 2}, {-10, -8, 0, 2}, "left by more than the window"},
};

TEST_F(ZoomFormSession, EachScrollMovesItsAxisByTheStep) {
  workbench::Form& form = Open();
  for (const ScrollCase& c : kScrolls) {
    SCOPED_TRACE(c.why);
    SetWindow(chart, c.before);
    // ComboBox1 holds the scroll step; ComboBox2 holds the zoom step.
    form.Control("ComboBox1").UserChoose(std::string_view(c.step));
    form.Control(c.button).UserClick();
    const Window w = WindowOf(chart);
    // 0.01 and 0.1 are not binary fractions: the sums differ from the decimals in the last bit.
    EXPECT_NEAR(w.x_min, c.after.x_min, 1e-12);
    EXPECT_NEAR(w.x_max, c.after.x_max, 1e-12);
    EXPECT_NEAR(w.y_min, c.after.y_min, 1e-12);
    EXPECT_NEAR(w.y_max, c.after.y_max, 1e-12);
    EXPECT_TRUE(ws->ProtectContents());
  }
  // No scroll case raises a message box.
  EXPECT_TRUE(msgbox->boxes.empty());
}

// Button 5 narrows both axes by the ComboBox2 step at each end, and button 6 widens them. In by
// 0.1 turns x 0..2 into 0.1..1.9 and y 0..10 into 0.1..9.9; out by 1 turns them into −1..3 and
// −1..11.
TEST_F(ZoomFormSession, ZoomInAndOutChangeBothWindowsAtEachEnd) {
  workbench::Form& form = Open();
  SetWindow(chart, {0, 2, 0, 10});
  form.Control("ComboBox2").UserChoose(std::string_view("0.1"));
  form.Control("CommandButton5").UserClick();
  ExpectWindow(WindowOf(chart), {0.1, 2 - 0.1, 0.1, 10 - 0.1}, "in by 0.1");
  SetWindow(chart, {0, 2, 0, 10});
  form.Control("ComboBox2").UserChoose(std::string_view("1"));
  form.Control("CommandButton6").UserClick();
  ExpectWindow(WindowOf(chart), {-1, 3, -1, 11}, "out by 1");
  // 0..2.00002 by 1: new maximum 1.00002 > new minimum + 1e-5: applied.
  SetWindow(chart, {0, 2.00002, 0, 10});
  // ComboBox2 still holds 1 from the out-by-1 case. So x 0..2.00002 becomes 1..1.00002 and y 0..10
  // becomes 1..9.
  form.Control("CommandButton5").UserClick();
  ExpectWindow(WindowOf(chart), {1, 2.00002 - 1, 1, 9}, "just wide enough");
  EXPECT_TRUE(ws->ProtectContents());
  EXPECT_TRUE(msgbox->boxes.empty());
}

// If either axis would collapse or invert, neither axis changes. Exactly one box is shown, with
// prompt kRefusal, style 0 and no title. With the default step of 1, 0..1.5 would become 1..0.5.
TEST_F(ZoomFormSession, ZoomInRefusesWhenEitherWindowWouldVanish) {
  struct Case { Window before; const char* why; };
  const Case cases[] = {
      {{0, 2, 0, 10}, "horizontal 0..2 by 1 would be 1..1"},
      {{0, 100, 0, 2}, "vertical 0..2 by 1 would be 1..1, with a wide horizontal window"},
      {{0, 100, 0, 1.5}, "vertical window narrower than twice the step"},
  };
  workbench::Form& form = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    msgbox->boxes.clear();
    // Queues the OK answer for the box that the refusal raises.
    msgbox->answers.push_back(host::vbOK);
    SetWindow(chart, c.before);
    form.Control("CommandButton5").UserClick();
    ExpectWindow(WindowOf(chart), c.before);
    ASSERT_EQ(msgbox->boxes.size(), 1u);
    EXPECT_EQ(msgbox->boxes[0].prompt, kRefusal);
    EXPECT_EQ(msgbox->boxes[0].style, 0);
    EXPECT_FALSE(msgbox->boxes[0].title.has_value());
    EXPECT_TRUE(ws->ProtectContents());
  }
}

// A second opening appends the steps without clearing the lists, so each list holds eight entries.
// The selection stays 1 and only one form is loaded.
TEST_F(ZoomFormSession, SecondOpeningAppendsTheStepsAgain) {
  Open();
  workbench::Form& form = Open();
  const std::vector<std::string> twice = {"0.01", "0.1", "1", "10", "0.01", "0.1", "1", "10"};
  EXPECT_EQ(Items(form.Control("ComboBox1")), twice);
  EXPECT_EQ(Items(form.Control("ComboBox2")), twice);
  EXPECT_EQ(form.Control("ComboBox1").Text(), "1");
  EXPECT_EQ(forms->LoadedForms().size(), 1u);
}

// A click looks up the chart on the sheet that is active at that moment, not on the sheet that
// opened the form.
TEST_F(ZoomFormSession, ButtonsActOnTheSheetActiveWhenPressed) {
  workbench::Form& form = Open();
  const auto other = Sheet("wsCenteringGeneration");
  other->SetVisible(host::xlSheetVisible);
  const host::ChartRef other_chart = AddChart("wsCenteringGeneration", "グラフ 1", {0, 2, 0, 2});
  other->Protect();
  other->Select();
  // With the default step of 1, the other chart's y 0..2 becomes 1..3.
  form.Control("CommandButton1").UserClick();  // up by 1
  ExpectWindow(WindowOf(other_chart), {0, 2, 1, 3}, "the active sheet's chart moved");
  ExpectWindow(WindowOf(chart), {0, 2, -5, 15}, "the first sheet's did not");
  EXPECT_TRUE(other->ProtectContents());

  // A sheet without the chart: the button ends quietly, the protection as found.
  const auto bare = Sheet("wsJobList");
  bare->SetVisible(host::xlSheetVisible);
  bare->Protect();
  bare->Select();
  form.Control("CommandButton1").UserClick();
  EXPECT_TRUE(bare->ProtectContents());
  // The zoom-in on an unprotected sheet leaves it unprotected: protection is restored only to the
  // state it was found in.
  bare->Unprotect();
  form.Control("CommandButton5").UserClick();
  EXPECT_FALSE(bare->ProtectContents());
  EXPECT_TRUE(msgbox->boxes.empty());
}

// A non-numeric or empty step makes the click change nothing and raise no box; the window and the
// protection stay as they were.
TEST_F(ZoomFormSession, TypedStepThatIsNotANumberChangesNothing) {
  workbench::Form& form = Open();
  form.Control("ComboBox1").UserType("abc");
  form.Control("CommandButton1").UserClick();
  form.Control("ComboBox2").UserType("");
  form.Control("CommandButton6").UserClick();
  ExpectWindow(WindowOf(chart), {0, 2, -5, 15});
  EXPECT_TRUE(ws->ProtectContents());
  // A typed number is taken as it stands.
  form.Control("ComboBox1").UserType("2.5");
  form.Control("CommandButton3").UserClick();
  ExpectWindow(WindowOf(chart), {2.5, 4.5, -5, 15});
}

TEST_F(ZoomFormSession, ChartNamedByTextAndClosingStartsAfresh) {
  // Opened by name (a chart reference kept as text): the buttons find the chart by its name.
  const krv::ObjectRef form_object = frame::DefaultInstance(frame::kChartZoomForm);
  ASSERT_EQ(CallExport(Export("ChartZoomForm_ShowForChart"), form_object, "グラフ 1").status,
            frame::kOk);
  workbench::Form& form = *LoadedForm("ChartZoomForm");
  EXPECT_EQ(form.Control("TextBox1").Text(), "グラフ 1");
  form.Control("CommandButton2").UserClick();  // down by 1
  ExpectWindow(WindowOf(chart), {0, 2, -6, 14});

  // Closing unloads the form and clears the default instance, so the next opening creates a new
  // object whose lists hold four entries, not eight.
  form.UserClose();
  EXPECT_EQ(frame::CurrentDefaultInstance(frame::kChartZoomForm), nullptr);
  EXPECT_EQ(LoadedForm("ChartZoomForm"), nullptr);
  workbench::Form& fresh = Open("ChartWindows_ShowFirstChartZoom");
  EXPECT_NE(static_cast<krv::Object*>(&fresh), form_object.get());
  EXPECT_EQ(fresh.Control("ComboBox1").ListCount(), 4);
}

// The value 7 written through the Let export reads back through the Get export and is stored in
// the form's ChartNumber field.
TEST_F(ZoomFormSession, PublicVariableHasItsGetAndLet) {
  const krv::ObjectRef form = frame::DefaultInstance(frame::kChartZoomForm);
  ASSERT_EQ(CallExport(Export("ChartZoomForm_Let_ChartNumber"), form, int16_t{7}).status,
            frame::kOk);
  const auto got = CallExport(Export("ChartZoomForm_Get_ChartNumber"), form);
  EXPECT_EQ(krv::CInt(got.result), 7);
  EXPECT_EQ(frame::Fields<ChartZoomForm>(form).ChartNumber, 7);
}

// The Chart2 button targets the second chart and shows 2 in TextBox1. Right by 1 moves only that
// chart, from x 0..4 to 1..5.
TEST_F(ZoomFormSession, SecondChartOfTheSheet) {
  const host::ChartRef second = AddChart("wsZeroEGeneration", "グラフ 2", {0, 4, 0, 4});
  workbench::Form& form = Open("ChartAxisTools_ShowChart2Zoom");
  EXPECT_EQ(form.Control("TextBox1").Text(), "2");
  form.Control("CommandButton3").UserClick();  // right by 1
  ExpectWindow(WindowOf(second), {1, 5, 0, 4});
  ExpectWindow(WindowOf(chart), {0, 2, -5, 15});
}

}  // namespace
}  // namespace krv::modification
