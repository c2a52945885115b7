// Sheet controls: found by name and index in placement order, their members by kind, and
// their click and change events, which run whatever EnableEvents says.
#include "workbench/SheetControls.h"

#include <string>
#include <utility>
#include <vector>

#include "host/SheetControl.h"
#include "runtime/Convert.h"
#include "tests/support/Assertions.h"
#include "tests/workbench/Fixture.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::test {
namespace {

using Event = std::pair<std::string, std::string>;

// The fixture places three controls on the sheet in a fixed order, so their indices are 1, 2 and
// 3. It records each (control, event) pair that the sheet's handler receives in events, in order.
struct SheetControlsTest : BookTest {
  std::shared_ptr<workbench::Worksheet> menu = stand_in->Book()->FindSheet("メニュー画面");
  std::vector<Event> events;

  SheetControlsTest() {
    AddSheetControl(*menu, {.name = "CommandButton1",
                            .kind = host::ControlKind::CommandButton,
                            .caption = "メニュー画面へ戻る"});
    AddSheetControl(*menu, {.name = "CheckBox1", .kind = host::ControlKind::CheckBox});
    AddSheetControl(*menu, {.name = "TextBox1", .kind = host::ControlKind::TextBox});
    // Every Click and Change of any control on this sheet arrives here. The tests compare the
    // whole list, so both the order of events and their count matter.
    menu->SetControlHandler([this](const std::string& control, const std::string& event) {
      events.emplace_back(control, event);
    });
  }
};

// OLEObjects finds a control by name or by 1-based index in placement order. An unknown name, or
// an index past the count, raises 9. Placing a name the sheet already has, or a MultiPage, raises
// 1004.
TEST_F(SheetControlsTest, PlacedControlsByNameAndIndexInOrder) {
  const auto sheet = book->Worksheets("メニュー画面");
  ASSERT_EQ(sheet->OLEObjectsCount(), 3);
  std::vector<std::string> names;
  for (int32_t i = 1; i <= sheet->OLEObjectsCount(); ++i) {
    EXPECT_EQ(sheet->OLEObjects(i)->OLEType(), host::xlOLEControl);
    names.push_back(sheet->OLEObjects(i)->Name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"CommandButton1", "CheckBox1", "TextBox1"}));
  EXPECT_EQ(sheet->OLEObjects("CheckBox1"), sheet->OLEObjects(2));
  EXPECT_EQ(sheet->OLEObjects(2)->Parent(), sheet);
  EXPECT_RUNTIME_ERROR(sheet->OLEObjects("CheckBox2"), 9);
  EXPECT_RUNTIME_ERROR(sheet->OLEObjects(4), 9);
  EXPECT_RUNTIME_ERROR(
      AddSheetControl(*menu, {.name = "CheckBox1", .kind = host::ControlKind::CheckBox}), 1004);
  EXPECT_RUNTIME_ERROR(
      AddSheetControl(*menu, {.name = "MultiPage1", .kind = host::ControlKind::MultiPage}), 1004);
}

TEST_F(SheetControlsTest, MembersByKind) {
  const host::OLEObjectRef button = menu->OLEObjects("CommandButton1");
  EXPECT_EQ(button->Object()->Caption(), "メニュー画面へ戻る");
  button->Object()->SetCaption("ｾﾞﾛ_E 創成図へ戻る");
  EXPECT_EQ(button->Object()->Caption(), "ｾﾞﾛ_E 創成図へ戻る");
  // Visible is one value shared by the placement and its control, so setting it on either side
  // shows on both.
  button->SetVisible(false);
  EXPECT_FALSE(button->Object()->Visible());  // placement and control share Visible
  button->Object()->SetVisible(true);
  EXPECT_TRUE(button->Visible());

  const host::ControlRef box = menu->OLEObjects("CheckBox1")->Object();
  EXPECT_EQ(box->Kind(), host::ControlKind::CheckBox);
  // A freshly placed check box reads false.
  EXPECT_FALSE(box->Value().AsBoolean());
  box->SetBackColor(krv::RGB(102, 204, 255));
  EXPECT_EQ(box->BackColor(), 16764006);  // 102 + 204·256 + 255·65536

  const host::ControlRef text = menu->OLEObjects("TextBox1")->Object();
  // A text box's Text is its value turned into text, so 1.5 reads "1.5".
  text->SetValue(krv::Value(1.5));
  EXPECT_EQ(text->Text(), "1.5");

  // A member of another kind raises 1004: a button has no Value, a text box no Caption, a check
  // box no AddItem.
  EXPECT_RUNTIME_ERROR(button->Object()->Value(), 1004);
  EXPECT_RUNTIME_ERROR(text->Caption(), 1004);
  EXPECT_RUNTIME_ERROR(box->AddItem(krv::Value("a")), 1004);
}

// Events reach the handler even with EnableEvents false. A user's click on the button gives Click.
// Setting the check box true from code gives Change and then Click, and setting the same value
// again gives nothing. The user's click unticks it with Change and Click, and SetText on the text
// box gives only Change.
TEST_F(SheetControlsTest, ClickAndChangeReachTheHandlerWhateverEnableEventsSays) {
  app->SetEnableEvents(false);
  // UserClick is reached through the workbench's OLEObject and its Control(), so the host
  // reference is cast first.
  const auto button = std::dynamic_pointer_cast<workbench::OLEObject>(
      menu->OLEObjects("CommandButton1"));
  button->Control()->UserClick();
  const host::ControlRef box = menu->OLEObjects("CheckBox1")->Object();
  box->SetValue(krv::Value(true));   // by code: Change, and Click as the user's click would
  box->SetValue(krv::Value(true));   // no change, no event
  std::dynamic_pointer_cast<workbench::OLEObject>(menu->OLEObjects("CheckBox1"))
      ->Control()->UserClick();      // the user unticks it
  menu->OLEObjects("TextBox1")->Object()->SetText("20");
  EXPECT_EQ(events, (std::vector<Event>{{"CommandButton1", "Click"},
                                        {"CheckBox1", "Change"},
                                        {"CheckBox1", "Click"},
                                        {"CheckBox1", "Change"},
                                        {"CheckBox1", "Click"},
                                        {"TextBox1", "Change"}}));
  EXPECT_EQ(box->Value().AsBoolean(), false);

  events.clear();
  // While the button is hidden, UserClick is refused with 1004 and no event is raised.
  button->SetVisible(false);
  EXPECT_RUNTIME_ERROR(button->Control()->UserClick(), 1004);  // no user can click it
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace krv::workbench::test
