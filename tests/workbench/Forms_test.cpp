// The forms package through host::Form and host::Control: modal and modeless showing, the
// lifecycle events, option groups, Change on code writes, combo boxes.
#include "workbench/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Application.h"
#include "host/Constants.h"
#include "library/Abi.h"
#include "runtime/Convert.h"
#include "tests/support/Assertions.h"
#include "workbench/Application.h"
#include "workbench/Script.h"

namespace krv::workbench {
namespace {

using host::ControlKind;

// Builds two form definitions. The rack form holds at least one control of each kind the tests
// use. The zoom form holds a single text box, so a modal script queued for it can be shown not to
// match the rack form. frame::kEndmillForm is not among them.
std::vector<FormDefinition> TestForms() {
  FormDefinition rack{.number = frame::kRackProfileForm, .name = "RackProfileForm", .caption = "基準ラック"};
  // OptionButton1 and OptionButton2 share GroupA, while OptionButton3 sits alone in GroupB.
  // OptionButton1 and OptionButton3 start true, so selecting OptionButton2 must clear only
  // OptionButton1. TextBox_PP1 starts at "0.5" for the composed-name lookup test.
  rack.controls = {
      {.name = "TextBox1", .kind = ControlKind::TextBox},
      {.name = "ComboBox1", .kind = ControlKind::ComboBox, .style = host::fmStyleDropDownList},
      {.name = "CheckBox2", .kind = ControlKind::CheckBox, .caption = "歯先R"},
      {.name = "ToggleButton1", .kind = ControlKind::ToggleButton, .caption = "OFF"},
      {.name = "OptionButton1",
       .kind = ControlKind::OptionButton,
       .value = true,
       .group = "GroupA"},
      {.name = "OptionButton2", .kind = ControlKind::OptionButton, .group = "GroupA"},
      {.name = "OptionButton3",
       .kind = ControlKind::OptionButton,
       .value = true,
       .group = "GroupB"},
      {.name = "Label12", .kind = ControlKind::Label, .caption = "12"},
      {.name = "MultiPage1", .kind = ControlKind::MultiPage, .pages = {"設定", "詳細"}},
      {.name = "CommandButton1", .kind = ControlKind::CommandButton, .caption = "書込み"},
      {.name = "CommandButton2", .kind = ControlKind::CommandButton, .caption = "閉じる"},
      {.name = "TextBox_PP1", .kind = ControlKind::TextBox, .value = "0.5"},
  };
  FormDefinition zoom{.number = frame::kChartZoomForm, .name = "ChartZoomForm", .caption = "拡大"};
  zoom.controls = {{.name = "TextBox1", .kind = ControlKind::TextBox}};
  return {rack, zoom};
}

// A forms package whose handlers log "Control_Event" (or the form event) and let a test
// react to clicks: CommandButton1 unloads the form, CommandButton2 hides it.
struct FormsTest : ::testing::Test {
  // A new package is made for every test, so each test starts with no loaded forms and no queued
  // scripts.
  std::shared_ptr<Forms> forms = Forms::Create(TestForms());
  // Each handler appends one entry here, in call order. Tests compare the whole vector, so an
  // extra or reordered event fails them.
  std::vector<std::string> log;
  // This value is written into QueryClose's cancel argument and then reset to zero. Setting it to
  // 1 therefore refuses exactly one close.
  int16_t cancel_next_close = 0;
  // Holds the close mode passed to each QueryClose, so a test can tell an Unload from code
  // (vbFormCode) from a user close (vbFormControlMenu).
  std::vector<int16_t> close_modes;

  FormsTest() {
    FormHandlers h;
    h.initialize = [this](const host::FormRef& f) { log.push_back(f->Name() + "_Initialize"); };
    // A nonzero cancel keeps the form loaded and visible, as UserCloseAsksQueryCloseWhichMayCancel
    // expects.
    h.query_close = [this](const host::FormRef&, int16_t& cancel, int16_t mode) {
      log.push_back("QueryClose");
      close_modes.push_back(mode);
      cancel = cancel_next_close;
      cancel_next_close = 0;
    };
    h.terminate = [this](const host::FormRef&) { log.push_back("Terminate"); };
    // Entries take the form "Control_Event", for example "CommandButton1_Click". The two button
    // reactions give modal scripts a way to end Show: unloading the form or hiding it.
    h.control = [this](const host::FormRef& f, const std::string& control, FormEvent e) {
      log.push_back(control + "_" + std::string(EventName(e)));
      if (e == FormEvent::Click && control == "CommandButton1") forms->Unload(f);
      if (e == FormEvent::Click && control == "CommandButton2") f->Hide();
    };
    forms->SetHandlers(h);
  }

  // Creating the form raises Initialize, and clearing the log afterwards keeps that entry out of
  // every later expectation.
  std::shared_ptr<Form> Rack() {
    auto f = forms->New(frame::kRackProfileForm);
    log.clear();
    return f;
  }
};

TEST_F(FormsTest, CreationRaisesInitializeAndKeepsTheFormLoadedAndHidden) {
  const host::FormRef f = forms->New(frame::kRackProfileForm);
  EXPECT_EQ(log, (std::vector<std::string>{"RackProfileForm_Initialize"}));
  EXPECT_EQ(f->Name(), "RackProfileForm");
  EXPECT_EQ(f->Caption(), "基準ラック");
  EXPECT_FALSE(f->Visible());
  ASSERT_EQ(forms->LoadedForms().size(), 1u);
  EXPECT_EQ(forms->LoadedForms()[0], f);
}

// Neither the registry number nor the name "CalendarForm" is in TestForms, and both are refused
// with error 429.
TEST_F(FormsTest, UnknownRegistryNumberCannotBeCreated) {
  EXPECT_RUNTIME_ERROR(forms->New(frame::kEndmillForm), 429);
  EXPECT_RUNTIME_ERROR(forms->New("CalendarForm"), 429);
}

// Show with no argument is modal. The queued script runs while the form is visible and modal. User
// typing and choosing each raise Change then AfterUpdate. The unload from the button handler ends
// Show with a single QueryClose in mode vbFormCode. The script is consumed, and control values
// stay readable after the unload.
TEST_F(FormsTest, ModalShowRunsTheScriptUntilTheFormIsUnloaded) {
  const host::FormRef f = Rack();
  bool shown_during_script = false;
  forms->QueueModal("RackProfileForm", [&](Form& form) {
    shown_during_script = form.Visible() && form.ShownModal();
    form.Control("TextBox1").UserType("2.5");
    form.Control("ComboBox1").AddItem(krv::Value("JIS"));
    form.Control("ComboBox1").UserChoose("JIS");
    form.Control("CommandButton1").UserClick();  // its handler unloads the form
  });
  f->Show();
  EXPECT_TRUE(shown_during_script);
  EXPECT_FALSE(f->Visible());
  EXPECT_TRUE(forms->LoadedForms().empty());
  EXPECT_EQ(log, (std::vector<std::string>{"TextBox1_Change", "TextBox1_AfterUpdate",
                                           "ComboBox1_Change", "ComboBox1_AfterUpdate",
                                           "CommandButton1_Click", "QueryClose", "Terminate"}));
  EXPECT_EQ(close_modes, (std::vector<int16_t>{host::vbFormCode}));
  EXPECT_EQ(f->Controls("TextBox1")->Text(), "2.5");
  EXPECT_EQ(forms->PendingModalScripts(), 0u);
}

// Hiding also ends a modal Show, but the form stays loaded and no longer counts as shown modally.
TEST_F(FormsTest, ModalShowReturnsWhenTheScriptHidesTheForm) {
  const auto f = Rack();
  forms->QueueModal("RackProfileForm",
                    [](Form& form) { form.Control("CommandButton2").UserClick(); });
  f->Show(host::vbModal);
  EXPECT_FALSE(f->Visible());
  EXPECT_TRUE(f->Loaded());
  EXPECT_FALSE(f->ShownModal());
}

// The script returns while the form is still shown, so Show throws, hides the form and records one
// failure instead of waiting.
TEST_F(FormsTest, ScriptThatLeavesTheFormShownIsAnErrorNotAHang) {
  const auto f = Rack();
  forms->QueueModal("RackProfileForm", [](Form& form) { form.Control("TextBox1").UserType("1"); });
  EXPECT_THROW(f->Show(), ScriptError);
  EXPECT_FALSE(f->Visible());
  ASSERT_EQ(forms->ScriptFailures().size(), 1u);
}

// Both calls fail: the first has no script at all, and the second has only a script queued for
// ChartZoomForm. Each failure is counted.
TEST_F(FormsTest, ModalShowWithoutScriptOrScriptForAnotherFormFails) {
  const auto f = Rack();
  EXPECT_THROW(f->Show(), ScriptError);
  forms->QueueModal("ChartZoomForm", [](Form& form) { form.Hide(); });
  EXPECT_THROW(f->Show(), ScriptError);
  EXPECT_EQ(forms->ScriptFailures().size(), 2u);
  EXPECT_FALSE(f->Visible());
}

// A modeless Show returns at once, so user actions can follow it. A toggle click sets its value
// true. Asking for a modal Show while the form is shown raises 400.
TEST_F(FormsTest, ModelessShowReturnsAtOnceAndStaysVisibleUntilHidden) {
  const auto f = Rack();
  f->Show(host::vbModeless);
  EXPECT_TRUE(f->Visible());
  EXPECT_FALSE(f->ShownModal());
  // The user works a modeless form while the program goes on.
  f->Control("ToggleButton1").UserClick();
  EXPECT_EQ(f->Controls("ToggleButton1")->Value().AsBoolean(), true);
  EXPECT_RUNTIME_ERROR(f->Show(host::vbModal), 400);  // already shown
  f->Hide();
  EXPECT_FALSE(f->Visible());
}

// The first user close is cancelled by the handler, and the second goes through. Both pass
// vbFormControlMenu. Terminate is logged once, and showing the unloaded form raises 1004.
TEST_F(FormsTest, UserCloseAsksQueryCloseWhichMayCancel) {
  const auto f = Rack();
  f->Show(host::vbModeless);
  cancel_next_close = 1;
  f->UserClose();
  EXPECT_TRUE(f->Loaded());
  EXPECT_TRUE(f->Visible());
  f->UserClose();
  EXPECT_FALSE(f->Loaded());
  EXPECT_EQ(close_modes, (std::vector<int16_t>{host::vbFormControlMenu, host::vbFormControlMenu}));
  EXPECT_EQ(log, (std::vector<std::string>{"QueryClose", "QueryClose", "Terminate"}));
  EXPECT_RUNTIME_ERROR(f->Show(host::vbModeless), 1004);  // an unloaded form shows nothing
}

// The callback takes the form wrapped in a Value and returns Empty. A second call on the already
// unloaded form raises no events. A Nothing argument raises 91.
TEST_F(FormsTest, UnloadCallbackUnloadsOnceThenDoesNothing) {
  const auto f = Rack();
  const auto unload = forms->UnloadCallback();
  std::vector<krv::Value> args{krv::Value(host::FormRef(f))};
  EXPECT_TRUE(unload->Call(args).IsEmpty());
  EXPECT_TRUE(unload->Call(args).IsEmpty());
  EXPECT_EQ(log, (std::vector<std::string>{"QueryClose", "Terminate"}));
  std::vector<krv::Value> nothing{krv::Value::Nothing()};
  EXPECT_RUNTIME_ERROR(unload->Call(nothing), 91);
}

// The button that was set logs Change then Click, and then the button it cleared logs Change.
// Writing the same value again logs nothing. After OptionButton2 moves to GroupB, setting it
// clears OptionButton3 instead.
TEST_F(FormsTest, SettingAnOptionButtonClearsItsGroupAndEachChangedOneFires) {
  const auto f = Rack();
  f->Controls("OptionButton2")->SetValue(krv::Value(true));
  EXPECT_FALSE(f->Controls("OptionButton1")->Value().AsBoolean());
  EXPECT_TRUE(f->Controls("OptionButton2")->Value().AsBoolean());
  EXPECT_TRUE(f->Controls("OptionButton3")->Value().AsBoolean());  // another group
  EXPECT_EQ(log, (std::vector<std::string>{"OptionButton2_Change", "OptionButton2_Click",
                                           "OptionButton1_Change"}));
  log.clear();
  f->Controls("OptionButton2")->SetValue(krv::Value(true));  // no change, no event
  EXPECT_TRUE(log.empty());
  f->Controls("OptionButton2")->SetGroupName("GroupB");
  f->Controls("OptionButton2")->SetValue(krv::Value(false));
  f->Controls("OptionButton2")->SetValue(krv::Value(true));
  EXPECT_FALSE(f->Controls("OptionButton3")->Value().AsBoolean());
}

// EnableEvents is switched off on a separate Application, and form events still fire. Numbers
// written to a text or combo box read back as text, for example 10.0 becomes "10". Rewriting equal
// text is silent. Null clears a text box to "" and a check box to false, and each still raises
// events because the stored value changed. A toggle given -1 reads true.
TEST_F(FormsTest, EveryCodeWriteThatChangesAValueRaisesChangeWhateverEnableEventsSays) {
  const auto app = Application::Create("/tmp/jobs");
  app->SetEnableEvents(false);  // gates sheet events only
  const auto f = Rack();
  struct Case {
    const char* control;
    krv::Value value;
    krv::Value reads;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"TextBox1", krv::Value(1250.005), krv::Value("1250.005"), {"TextBox1_Change"}},
      {"TextBox1", krv::Value("1250.005"), krv::Value("1250.005"), {}},
      {"TextBox1", krv::Value::Null(), krv::Value(""), {"TextBox1_Change"}},
      {"CheckBox2", krv::Value(true), krv::Value(true), {"CheckBox2_Change", "CheckBox2_Click"}},
      {"CheckBox2", krv::Value::Null(), krv::Value(false), {"CheckBox2_Change", "CheckBox2_Click"}},
      {"ToggleButton1",
       krv::Value(int32_t{-1}),
       krv::Value(true),
       {"ToggleButton1_Change", "ToggleButton1_Click"}},
      {"MultiPage1", krv::Value(int32_t{1}), krv::Value(int32_t{1}), {"MultiPage1_Change"}},
      {"ComboBox1", krv::Value(10.0), krv::Value("10"), {"ComboBox1_Change"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    log.clear();
    f->Controls(c.control)->SetValue(c.value);
    // The kind is checked as well as the text, so a number that prints as "1250.005" would not
    // pass for the string.
    EXPECT_EQ(krv::ToText(f->Controls(c.control)->Value()), krv::ToText(c.reads));
    EXPECT_EQ(f->Controls(c.control)->Value().kind(), c.reads.kind());
    EXPECT_EQ(log, c.events);
  }
}

// A check box defined without a value reads as a Boolean false rather than Empty.
TEST_F(FormsTest, CheckBoxDefinedEmptyReadsFalse) {
  const auto f = Rack();
  const krv::Value v = f->Controls("CheckBox2")->Value();
  ASSERT_EQ(v.kind(), krv::Kind::Boolean);
  EXPECT_FALSE(v.AsBoolean());
}

// Numeric items are listed as text, so 1.0 shows as "1". ListIndex is -1 while nothing is chosen.
// Code writes raise Change but never AfterUpdate. Setting the text "10" finds index 3. A value
// missing from the list gives -1 even for a drop-down list.
TEST_F(FormsTest, ComboBoxListTextAndIndex) {
  const auto f = Rack();
  const host::ControlRef combo = f->Controls("ComboBox1");
  for (const double step : {0.01, 0.1, 1.0, 10.0}) combo->AddItem(krv::Value(step));
  ASSERT_EQ(combo->ListCount(), 4);
  EXPECT_EQ(combo->List(0), "0.01");
  EXPECT_EQ(combo->List(2), "1");
  EXPECT_EQ(combo->ListIndex(), -1);
  EXPECT_TRUE(log.empty());  // filling the list is no change

  combo->SetListIndex(2);
  EXPECT_EQ(combo->Text(), "1");
  combo->SetText("10");
  EXPECT_EQ(combo->ListIndex(), 3);
  combo->SetValue(krv::Value("5"));  // a list-style combo still takes a value from code
  EXPECT_EQ(combo->Style(), host::fmStyleDropDownList);
  EXPECT_EQ(combo->ListIndex(), -1);
  EXPECT_EQ(log, (std::vector<std::string>{"ComboBox1_Change", "ComboBox1_Change",
                                           "ComboBox1_Change"}));  // never AfterUpdate

  log.clear();
  combo->Clear();  // the items go, the text stays
  EXPECT_EQ(combo->ListCount(), 0);
  EXPECT_EQ(combo->Text(), "5");
  EXPECT_EQ(log, (std::vector<std::string>{"ComboBox1_Change"}));

  // On an empty list, reading item 0 raises 381 and choosing index 0 raises 380. Changing the
  // style raises 380. Index -1 is still accepted and empties the text.
  EXPECT_RUNTIME_ERROR(combo->List(0), 381);
  EXPECT_RUNTIME_ERROR(combo->SetListIndex(0), 380);
  EXPECT_RUNTIME_ERROR(combo->SetStyle(1), 380);
  combo->SetListIndex(-1);
  EXPECT_EQ(combo->Text(), "");
}

// The preset made by code logs only Change. The user's choice logs Change and AfterUpdate.
// Choosing the current item again logs nothing. Typing into a drop-down list, or choosing an item
// it lacks, throws.
TEST_F(FormsTest, OnlyTheUsersChoiceRaisesAfterUpdate) {
  const auto f = Rack();
  f->Show(host::vbModeless);
  auto& combo = f->Control("ComboBox1");
  combo.AddItem(krv::Value("2枚刃"));
  combo.AddItem(krv::Value("4枚刃"));
  combo.SetListIndex(0);  // a preset
  combo.UserChoose(1);
  combo.UserChoose("4枚刃");  // the same choice again changes nothing
  EXPECT_EQ(log, (std::vector<std::string>{"ComboBox1_Change", "ComboBox1_Change",
                                           "ComboBox1_AfterUpdate"}));
  EXPECT_THROW(combo.UserType("6枚刃"), ScriptError);  // no typing into a list-style combo
  EXPECT_THROW(combo.UserChoose("8枚刃"), ScriptError);
}

// A user action needs the form shown and the control visible and enabled. Each refused action
// throws and adds one entry to ScriptFailures, three in this test.
TEST_F(FormsTest, LabelClickNamesTheLabelAndUsersCannotReachHiddenOrDisabledControls) {
  const auto f = Rack();
  EXPECT_THROW(f->Control("Label12").UserClick(), ScriptError);  // the form is not shown
  f->Show(host::vbModeless);
  f->Control("Label12").UserClick();
  EXPECT_EQ(log, (std::vector<std::string>{"Label12_Click"}));
  f->Controls("CommandButton2")->SetVisible(false);
  EXPECT_THROW(f->Control("CommandButton2").UserClick(), ScriptError);
  f->Controls("TextBox1")->SetEnabled(false);
  EXPECT_THROW(f->Control("TextBox1").UserType("1"), ScriptError);
  EXPECT_EQ(forms->ScriptFailures().size(), 3u);
}

// The lookup returns the same ControlRef for a name built at run time and for its lowercase form.
// A name not defined raises 9.
TEST_F(FormsTest, ControlsByComposedNameKeepTheirIdentity) {
  const auto f = Rack();
  const int i = 1;
  const host::ControlRef a = f->Controls("TextBox_PP" + std::to_string(i));
  EXPECT_EQ(a, f->Controls("textbox_pp1"));  // the forms package ignores ASCII case
  EXPECT_EQ(a->Text(), "0.5");
  EXPECT_RUNTIME_ERROR(f->Controls("TextBox_PP2"), 9);
}

// Reading or calling a member the control's kind lacks raises 1004 for every kind tried here.
TEST_F(FormsTest, MembersOutsideTheKindRaise1004) {
  const auto f = Rack();
  EXPECT_RUNTIME_ERROR(f->Controls("TextBox1")->Caption(), 1004);
  EXPECT_RUNTIME_ERROR(f->Controls("Label12")->Value(), 1004);
  EXPECT_RUNTIME_ERROR(f->Controls("CommandButton1")->Text(), 1004);
  EXPECT_RUNTIME_ERROR(f->Controls("CheckBox2")->AddItem(krv::Value(1.0)), 1004);
  EXPECT_RUNTIME_ERROR(f->Controls("TextBox1")->GroupName(), 1004);
  EXPECT_RUNTIME_ERROR(f->Controls("ComboBox1")->PagesCount(), 1004);
}

// Pages are indexed from zero, so Pages(1) is "詳細" and index 2 raises 9. Setting the value to 2
// raises 380. A user cannot choose a page that has been hidden.
TEST_F(FormsTest, MultiPagePages) {
  const auto f = Rack();
  const host::ControlRef pages = f->Controls("MultiPage1");
  ASSERT_EQ(pages->PagesCount(), 2);
  EXPECT_EQ(pages->Pages(1)->Caption(), "詳細");
  pages->Pages(1)->SetVisible(false);
  EXPECT_FALSE(pages->Pages(1)->Visible());
  EXPECT_RUNTIME_ERROR(pages->Pages(2), 9);
  EXPECT_RUNTIME_ERROR(pages->SetValue(krv::Value(int32_t{2})), 380);
  f->Show(host::vbModeless);
  EXPECT_THROW(f->Control("MultiPage1").UserChoose(1), ScriptError);  // a hidden page
}

// Forms::Create refuses both of these definition sets with error 5. In the second set the two
// control names differ only in ASCII case.
TEST(FormDefinitions, RepeatedNamesAreRefused) {
  FormDefinition a{.number = frame::kNcOutputForm, .name = "NcOutputForm"};
  FormDefinition b{.number = 0, .name = "Other"};
  EXPECT_RUNTIME_ERROR(Forms::Create({a, b}), 5);
  a.controls = {{.name = "TextBox1"}, {.name = "textbox1"}};
  EXPECT_RUNTIME_ERROR(Forms::Create({a}), 5);
}

}  // namespace
}  // namespace krv::workbench
