// The failure report of calculation commands, the events macros, and the scope guards that
// keep a failed command from leaving the workbook with its switches changed.
#include "frame/ErrorReporting.h"

#include <string>

#include "frame/Guards.h"
#include "frame/Host.h"
#include "host/Range.h"
#include "runtime/Checked.h"
#include "tests/support/BoundWorkbook.h"
#include "tests/support/Assertions.h"

extern "C" {
// Exports of the events macros and of the chamfer diameter message, called through CallExport.
int32_t ErrorReporting_EnableEventsOn(krv::Value*, int32_t, krv::Value*);
int32_t ErrorReporting_EnableEventsOff(krv::Value*, int32_t, krv::Value*);
int32_t ErrorReporting_RaiseChamferDiameterError(krv::Value*, int32_t, krv::Value*);
int32_t SheetUtils_EnableEventsOn(krv::Value*, int32_t, krv::Value*);
}

namespace krv::test {
namespace {

constexpr int32_t kHobGeneration = 12;  // document number of wsHobGeneration

// How the test calculation ends, after it has switched everything and written a cell.
enum class Ending { Completes, ZeroDivisor, FailsWithMessage, Announced, EndsProgram };
// Read by TestCalculation. The fixture resets both in SetUp, so one test's ending never carries
// over into the next.
Ending ending = Ending::Completes;
// Counts the runs that got past the cell write, so a test can tell the command did get half way
// before it failed.
int written_before_failure = 0;

// A calculation command as later subsystems write them: every switch it changes has its guard
// inside the calculation that RunCalculation runs.
void TestCalculation() {
  // The guards are built in this order and destroyed in reverse. When the body throws, the sheet
  // is protected again first and events come back last, all before control leaves the lambda into
  // RunCalculation.
  frame::RunCalculation([] {
    host::Application& app = frame::App();
    const krv::EventsOff events(app);
    const krv::ScreenUpdatingOff screen(app);
    const krv::CalculationManual calculation(app);
    const host::WorksheetRef ws = frame::Document(kHobGeneration);
    krv::Unprotected unprotected(*ws);
    ws->Range("H5")->SetValue(krv::Value(1.0));  // a locked cell: needs the sheet unprotected
    ++written_before_failure;
    // Each ending leaves the body in its own way. The zero divisor raises a runtime error with no
    // text; FailCalculation carries its message; Announced marks an error already shown;
    // EndProgram ends the program. Only Completes reaches the Protect below.
    switch (ending) {
      case Ending::Completes:
        break;
      case Ending::ZeroDivisor:
        (void)krv::Div(1.0, 0.0);
        break;
      case Ending::FailsWithMessage:
        frame::FailCalculation("歯数が少なすぎます。");
        break;
      case Ending::Announced:
        throw krv::RuntimeError::Announced(krv::err::kProject, "already shown");
      case Ending::EndsProgram:
        frame::EndProgram();
    }
    // Protect ends the Unprotected guard with the routine's own protection.
    unprotected.Protect();
  });
}

}  // namespace
}  // namespace krv::test

// Registers TestCalculation as the command export TestCalc_Run, so tests run it the way the host
// runs a command.
KRV_EXPORT(Command, TestCalc_Run, krv::test::TestCalculation)

namespace krv::test {
namespace {

class FailureReport : public BoundWorkbook {
 protected:
  void SetUp() override {
    BoundWorkbook::SetUp();
    ending = Ending::Completes;
    written_before_failure = 0;
    // The sheet starts protected, so later checks can tell whether the guard put the protection
    // back.
    Sheet("wsHobGeneration")->Protect();
  }
};

const std::string kCrLf = "\r\n";

// The box shows the text, CR LF and the stop line, with style 16 and no title, so the host's
// default title is used. errMsg keeps the text alone.
TEST_F(FailureReport, ShowsTheTextAndTheStopLineCriticalWithTheDefaultTitle) {
  struct Case { Ending ending; const char* text; const char* why; };
  const Case cases[] = {
      {Ending::ZeroDivisor, "不明のエラーが発生しました。", "an error with no text of its own"},
      {Ending::FailsWithMessage, "歯数が少なすぎます。", "a check's own message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    msgbox->boxes.clear();
    ending = c.ending;
    msgbox->answers = {host::vbOK};
    CallExport(TestCalc_Run);
    ASSERT_EQ(msgbox->boxes.size(), 1u);
    EXPECT_EQ(msgbox->boxes[0].prompt, c.text + kCrLf + "計算を中止します。");
    EXPECT_EQ(msgbox->boxes[0].style, 16);
    EXPECT_EQ(msgbox->boxes[0].title, std::nullopt);
    EXPECT_EQ(frame::error_reporting.errMsg, c.text);
  }
}

// A successful command clears the errMsg that a failed one left and shows no box, so only the
// first call's box is recorded.
TEST_F(FailureReport, NextCommandClearsTheErrorText) {
  ending = Ending::FailsWithMessage;
  msgbox->answers = {host::vbOK};
  CallExport(TestCalc_Run);
  ending = Ending::Completes;
  CallExport(TestCalc_Run);
  EXPECT_EQ(frame::error_reporting.errMsg, "");
  EXPECT_EQ(msgbox->boxes.size(), 1u);
}

// An announced error and an ended program both stop after the cell write without a box. No answers
// are queued, so an unexpected box would fail the test.
TEST_F(FailureReport, AnnouncedErrorAndProgramEndShowNothing) {
  for (Ending e : {Ending::Announced, Ending::EndsProgram}) {
    ending = e;
    CallExport(TestCalc_Run);
  }
  EXPECT_EQ(written_before_failure, 2);
  EXPECT_TRUE(msgbox->boxes.empty());
}

TEST_F(FailureReport, ChamferDiameterMacroReportsItsMessage) {
  msgbox->answers = {host::vbOK};
  CallExport(ErrorReporting_RaiseChamferDiameterError);
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_EQ(msgbox->boxes[0].prompt,
            "面取発生径の入力値がフィレット発生径より小さいです。" + kCrLf + "計算を中止します。");
  EXPECT_EQ(msgbox->boxes[0].style, 16);
  EXPECT_EQ(msgbox->boxes[0].title, std::nullopt);
}

// A command that fails half way: the switches are back as they were before the failure box
// appears, and after the command, whatever ended it.
TEST_F(FailureReport, CommandFailingHalfWayLeavesEventsOnAndTheSheetProtected) {
  struct Case {
    Ending ending;
    bool box;
    const char* why;
  };
  const Case cases[] = {
      {Ending::ZeroDivisor, true, "runtime error"},
      {Ending::FailsWithMessage, true, "check with a message"},
      {Ending::Announced, false, "announced error"},
      {Ending::EndsProgram, false, "end of the program"},
      {Ending::Completes, false, "success: the command's own protect"},
  };
  auto ws = Sheet("wsHobGeneration");
  bool events_at_box = false, protected_at_box = false;
  // on_box reads the events switch and the sheet protection while the box is open, showing that
  // the guards had already restored them.
  msgbox->on_box = [&] {
    events_at_box = stand_in->EnableEvents();
    protected_at_box = ws->ProtectContents();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ending = c.ending;
    written_before_failure = 0;
    msgbox->boxes.clear();
    if (c.box) msgbox->answers = {host::vbOK};
    CallExport(TestCalc_Run);
    EXPECT_EQ(written_before_failure, 1);  // it did get half way
    EXPECT_EQ(Sheet("wsHobGeneration")->Range("H5")->GetValue().AsDouble(), 1.0);
    // Every ending, success included, leaves events on, screen updating on, calculation automatic
    // and the sheet protected.
    EXPECT_TRUE(stand_in->EnableEvents());
    EXPECT_TRUE(stand_in->ScreenUpdating());
    EXPECT_EQ(stand_in->Calculation(), host::xlCalculationAutomatic);
    EXPECT_TRUE(ws->ProtectContents());
    EXPECT_EQ(msgbox->boxes.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_TRUE(events_at_box);
      EXPECT_TRUE(protected_at_box);
    }
  }
}

// ResetAllModuleState, the reset at the end of the program, empties errMsg as well.
TEST_F(FailureReport, ErrorTextIsClearedByTheEndOfProgramReset) {
  frame::error_reporting.errMsg = "前回のエラー";
  frame::ResetAllModuleState();
  EXPECT_EQ(frame::error_reporting.errMsg, "");
}

TEST_F(FailureReport, EventsMacrosSwitchTheHostsEvents) {
  struct Case {
    frame::ExportFn fn;
    bool events_after;
    const char* name;
  };
  // Events switch off and on twice, so each macro's effect is seen against the opposite state
  // before it.
  const Case cases[] = {
      {ErrorReporting_EnableEventsOff, false, "ErrorReporting_EnableEventsOff"},
      {ErrorReporting_EnableEventsOn, true, "ErrorReporting_EnableEventsOn"},
      {ErrorReporting_EnableEventsOff, false, "ErrorReporting_EnableEventsOff"},
      {SheetUtils_EnableEventsOn, true, "SheetUtils_EnableEventsOn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CallExport(c.fn).status, frame::kOk);
    EXPECT_EQ(stand_in->EnableEvents(), c.events_after);
  }
}

// ---- The guards on their own ---------------------------------------------------------------

struct Guards : ::testing::Test {
  // A bare workbench template with no binding, so the guards act directly on its application and
  // sheet.
  std::shared_ptr<workbench::Application> stand_in = workbench::MakeTemplate("/tmp/krv-frame");
  host::Application& app = *stand_in;
  host::WorksheetRef ws = stand_in->ThisWorkbook()->Worksheets("ホブ創成図");
};

// Events start off and calculation manual. EventsOn turns events on inside the scope; on leaving,
// both guards restore what they found, so events end off again, not on.
TEST_F(Guards, EachRestoresWhatItFoundNotADefault) {
  app.SetEnableEvents(false);
  app.SetCalculation(host::xlCalculationManual);
  {
    const krv::EventsOn events(app);
    const krv::CalculationManual calculation(app);
    EXPECT_TRUE(app.EnableEvents());
  }
  EXPECT_FALSE(app.EnableEvents());
  EXPECT_EQ(app.Calculation(), host::xlCalculationManual);
}

// Sqrt of −1 raises error 5 inside the scope. Unwinding runs every guard, and Unprotected restores
// the exact options the sheet had, not a default protection.
TEST_F(Guards, RestoreOnAnErrorLeavingTheScope) {
  const host::ProtectionOptions list_options{true, true, true, true};
  ws->Protect(list_options);
  auto fails = [&] {
    const krv::EventsOff events(app);
    const krv::ScreenUpdatingOff screen(app);
    const krv::CalculationManual calculation(app);
    krv::Unprotected unprotected(*ws);
    EXPECT_FALSE(ws->ProtectContents());
    (void)krv::Sqrt(-1.0);  // 5
  };
  EXPECT_RUNTIME_ERROR(fails(), 5);
  EXPECT_TRUE(app.EnableEvents());
  EXPECT_TRUE(app.ScreenUpdating());
  EXPECT_EQ(app.Calculation(), host::xlCalculationAutomatic);
  EXPECT_TRUE(ws->ProtectContents());
  EXPECT_EQ(ws->Protection(), list_options);
}

// Unprotected restores the state it found: a sheet that was unprotected stays unprotected on exit,
// even though a callee protected it.
TEST_F(Guards, UnprotectedSheetStaysUnprotectedEvenWhenACalleeProtectedIt) {
  ws->Unprotect();
  {
    krv::Unprotected unprotected(*ws);
    ws->Protect();  // a routine called inside protects its sheet at its end
  }
  EXPECT_FALSE(ws->ProtectContents());
}

// Protect on the guard leaves the sheet protected with default options after the scope ends.
TEST_F(Guards, ProtectEndsTheGuardWithTheRoutinesOwnProtection) {
  {
    krv::Unprotected unprotected(*ws);
    unprotected.Protect();
  }
  EXPECT_TRUE(ws->ProtectContents());
  EXPECT_EQ(ws->Protection(), host::ProtectionOptions{});
}

}  // namespace
}  // namespace krv::test
