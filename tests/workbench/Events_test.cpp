// The worksheet change event: raised by every cell write while EnableEvents is on.
#include "tests/workbench/Fixture.h"

#include <string>
#include <vector>

#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::test {
namespace {

// The handler on the ホブ創成図 sheet stores the address of each target it is given, in call order.
struct EventsTest : BookTest {
  std::vector<std::string> targets;
  void SetUp() override {
    stand_in->Book()->FindSheet("ホブ創成図")->SetChangeHandler(
        [this](const host::RangeRef& target) { targets.push_back(target->Address()); });
  }
};

// A write to several cells raises a single event whose target is the whole range, in absolute
// form.
TEST_F(EventsTest, EveryKindOfWriteRaisesOnceWithTheWrittenRange) {
  At("C9")->SetValue(krv::Value("OBD"));
  At("C10:C12")->SetValue(krv::Value(Numbered(1, 3, 1, 1)));
  At("C13")->SetValueTyped(krv::Value("42"));
  At("C14")->SetFormula("=C13*2");
  // ClearContents counts as a write, as SetValue, SetValueTyped and SetFormula do.
  At("C9:C10")->ClearContents();
  EXPECT_EQ(targets, (std::vector<std::string>{"$C$9", "$C$10:$C$12", "$C$13", "$C$14",
                                               "$C$9:$C$10"}));
}

TEST_F(EventsTest, NothingIsRaisedWhileEventsAreOff) {
  app->SetEnableEvents(false);
  At("C9")->SetValue(krv::Value("OBD"));
  EXPECT_TRUE(targets.empty());
  // Writes made while events were off are dropped, not raised later: only the write after this
  // line is seen.
  app->SetEnableEvents(true);
  At("C9")->SetValue(krv::Value("ﾏﾀｷﾞ歯厚"));
  EXPECT_EQ(targets.size(), 1u);
}

TEST_F(EventsTest, FormatChangesAndReadsRaiseNothing) {
  At("C9")->SetNumberFormat("0.000");
  At("C9")->Interior()->SetColorIndex(6);
  (void)At("C9")->GetValue();
  EXPECT_TRUE(targets.empty());
}

TEST_F(EventsTest, OtherSheetsHaveTheirOwnHandler) {
  // This write to a different sheet does not reach the handler set on ホブ創成図.
  app->Worksheets("メニュー画面")->Range("A1")->SetValue(krv::Value(1.0));
  EXPECT_TRUE(targets.empty());
}

TEST_F(EventsTest, HandlerSeesTheNewValueAndMayWriteWithEventsOff) {
  std::vector<std::string> seen;
  stand_in->Book()->FindSheet("ホブ創成図")->SetChangeHandler([&](const host::RangeRef& target) {
    seen.push_back(target->Text());
    app->SetEnableEvents(false);  // as the sheet modules do before writing labels
    // With events off this write does not re-enter the handler, so seen holds one entry while B11
    // still changes.
    ws->Range("B11")->SetValue(krv::Value("label"));
    app->SetEnableEvents(true);
  });
  At("C9")->SetValue(krv::Value("OBD"));
  EXPECT_EQ(seen, std::vector<std::string>{"OBD"});
  EXPECT_EQ(At("B11")->GetValue().AsString(), "label");
}

}  // namespace
}  // namespace krv::workbench::test
