// The workbook's open and before-close events, with a recording double of the job archive.
#include "frame/WorkbookEvents.h"

#include <string>
#include <vector>

#include "frame/Host.h"
#include "frame/JobArchive.h"
#include "host/Range.h"
#include "runtime/cbinrtl/Entries.h"
#include "tests/support/Assertions.h"
#include "tests/support/BoundWorkbook.h"
#include "workbench/Address.h"

extern "C" {
// These are the event entry points, called the same way as the other exports.
int32_t Workbook_Open(krv::Value*, int32_t, krv::Value*);
int32_t Workbook_BeforeClose(krv::Value*, int32_t, krv::Value*);
}

namespace krv::test {
namespace {

/// Records each call with the sheet active at that moment, and answers the save as told.
class RecordingArchive final : public frame::JobArchive {
 public:
  // DeclinedAtChangeWarning leaves ok true, just like Saves. Refused sets ok false. Raises throws
  // kHost before touching ok.
  enum class Save { Saves, Refused, Raises, DeclinedAtChangeWarning };

  // The active sheet is recorded at call time, which shows that the job list is active before it
  // is filled.
  void FillJobList() override { calls.push_back("FillJobList on " + ActiveTab()); }
  void SaveJobToDatabase(bool& ok) override {
    // The flag is recorded as it was received, so a test can check it entered as true.
    calls.push_back(std::string("SaveJobToDatabase ok=") + (ok ? "true" : "false"));
    switch (save) {
      case Save::Saves:
        break;
      case Save::DeclinedAtChangeWarning:
        break;  // its own "処理を中断します" box; ok kept
      case Save::Refused:
        ok = false;
        break;            // missing row, update time changed, rollback
      case Save::Raises:  // before the transaction: the database file cannot be opened
        throw krv::RuntimeError(krv::err::kHost, "データベースを開けません");
    }
  }
  static std::string ActiveTab() { return frame::App().ActiveSheet()->CodeName(); }

  Save save = Save::Saves;
  std::vector<std::string> calls;
};

class WorkbookEvents : public BoundWorkbook {
 protected:
  void SetUp() override {
    BoundWorkbook::SetUp();
    frame::InstallJobArchive(&archive);
  }
  // The archive is uninstalled before the fixture member is destroyed, so no later call reaches
  // it.
  void TearDown() override {
    frame::InstallJobArchive(nullptr);
    BoundWorkbook::TearDown();
  }
  RecordingArchive archive;
};

TEST_F(WorkbookEvents, OpenZoomsTheMenuThenLeavesTheRefreshedJobListActive) {
  Sheet("wsHobGeneration")->Select();
  // Open starts from another active sheet and ends on the job list. It fills the list once, zooms
  // the menu range once, leaves the menu's selection at A1 and shows no box.
  EXPECT_EQ(CallExport(Workbook_Open).status, frame::kOk);
  EXPECT_EQ(ActiveCodeName(), "wsJobList");
  EXPECT_EQ(archive.calls, std::vector<std::string>{"FillJobList on wsJobList"});
  const std::vector<std::string> zoomed = {"メニュー画面!$A$1:$AL$32"};
  EXPECT_EQ(stand_in->TheWindow()->ZoomRequests(), zoomed);
  EXPECT_EQ(workbench::RectAddress(Sheet("wsMenu")->Selection()), "$A$1");
  EXPECT_TRUE(msgbox->boxes.empty());
}

TEST_F(WorkbookEvents, OpenWithoutTheArchiveEndsQuietlyOnTheJobList) {
  // Without an archive, Open still succeeds, with no message and on the same sheet.
  frame::InstallJobArchive(nullptr);
  EXPECT_EQ(CallExport(Workbook_Open).status, frame::kOk);
  EXPECT_EQ(ActiveCodeName(), "wsJobList");
  EXPECT_TRUE(msgbox->boxes.empty());
}

TEST_F(WorkbookEvents, UnavailableArchiveRaisesAClearError) {
  frame::InstallJobArchive(nullptr);
  bool ok = true;
  // With nothing installed, the accessor still returns an archive, but its save raises
  // kObjectNotSet carrying kJobArchiveUnavailable, and ok is left untouched.
  EXPECT_RUNTIME_ERROR_DESCRIPTION(frame::InstalledJobArchive().SaveJobToDatabase(ok),
                                   krv::err::kObjectNotSet, frame::kJobArchiveUnavailable);
  EXPECT_TRUE(ok);
}

// The host's close goes through BeforeCloseRelay only: the runtime runs the registered
// Workbook_BeforeClose, then closes the workbook unless the flag was set.
TEST_F(WorkbookEvents, CloseQuestionAndItsAnswers) {
  using Save = RecordingArchive::Save;
  struct Case {
    int32_t answer;
    Save save;
    bool installed;
    int16_t cancel;
    int saves;
    const char* why;
  };
  // A cancel of -1 keeps the workbook open and 0 lets it close. saves is the number of archive
  // calls expected.
  const Case cases[] = {
      {host::vbYes, Save::Saves, true, 0, 1, "Yes, saved: closes"},
      {host::vbYes, Save::DeclinedAtChangeWarning, true, 0, 1,
       "Yes, No at the change warning: closes"},
      {host::vbYes, Save::Refused, true, -1, 1, "Yes, save reports failure: stays open"},
      {host::vbYes, Save::Raises, true, -1, 1, "Yes, error before the transaction: stays open"},
      {host::vbYes, Save::Saves, false, -1, 0, "Yes without the archive: stays open"},
      {host::vbNo, Save::Saves, true, 0, 0, "No: closes without the database"},
      {host::vbCancel, Save::Saves, true, -1, 0, "Cancel (or the box closed): stays open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    archive.calls.clear();
    archive.save = c.save;
    // Each case installs or removes the archive, so the "without the archive" row starts clean.
    frame::InstallJobArchive(c.installed ? &archive : nullptr);
    msgbox->boxes.clear();
    // One queued answer covers the single question asked.
    msgbox->answers = {c.answer};
    const int32_t closings_before = frame::Runtime()->stats()->workbook_closings;
    int16_t cancel = 0;
    ::BeforeCloseRelay(&cancel);
    EXPECT_EQ(cancel, c.cancel);
    ASSERT_EQ(msgbox->boxes.size(), 1u);
    EXPECT_EQ(msgbox->boxes[0].prompt, "データベースにも現在のデータを保存しますか？");
    EXPECT_EQ(msgbox->boxes[0].style, 35);
    EXPECT_EQ(msgbox->boxes[0].title, "確認");
    EXPECT_EQ(static_cast<int>(archive.calls.size()), c.saves);
    if (c.saves == 1) {
      EXPECT_EQ(archive.calls[0], "SaveJobToDatabase ok=true");
    }
    // The runtime's closing counter rises by one only when cancel stays 0.
    EXPECT_EQ(frame::Runtime()->stats()->workbook_closings - closings_before,
              c.cancel == 0 ? 1 : 0);
  }
}

TEST_F(WorkbookEvents, CloseFlagAlreadySetAsksNothing) {
  // When the flag is already set on entry, the handler asks nothing, saves nothing and leaves the
  // flag unchanged.
  int16_t cancel = -1;
  ::BeforeCloseRelay(&cancel);
  EXPECT_EQ(cancel, -1);
  EXPECT_TRUE(msgbox->boxes.empty());
  EXPECT_TRUE(archive.calls.empty());
}

}  // namespace
}  // namespace krv::test
