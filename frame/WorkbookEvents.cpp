#include "frame/WorkbookEvents.h"

#include <string>

#include "archive/JobArchive.h"
#include "frame/Documents.h"
#include "frame/Host.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Errors.h"

namespace krv::archive {
namespace {

// What the workbook events reach while the job archive is not installed.
class UnavailableJobArchive final : public JobArchive {
 public:
  void FillJobList() override { Unavailable(); }
  void SaveJobToDatabase(bool& /*ok*/) override { Unavailable(); }

 private:
  [[noreturn]] static void Unavailable() {
    throw krv::RuntimeError(krv::err::kObjectNotSet, std::string(kJobArchiveUnavailable));
  }
};

UnavailableJobArchive unavailable_archive;
// The binding of the archive service, set by the job archive (or a test), not module state:
// the end-of-program reset leaves it, as it leaves the host's callbacks.
JobArchive* installed_archive = nullptr;

}  // namespace

JobArchive& InstalledJobArchive() noexcept {
  return installed_archive ? *installed_archive : unavailable_archive;
}

JobArchive* InstallJobArchive(JobArchive* archive) noexcept {
  JobArchive* before = installed_archive;
  installed_archive = archive;
  return before;
}

}  // namespace krv::archive

namespace krv::frame {
namespace {

constexpr const char* kMenuTab = "メニュー画面";
constexpr const char* kMenuScreen = "A1:AL32";
constexpr int16_t kCancelClose = -1;      // True as the host's 16-bit flag

}  // namespace

void WorkbookOpen() {
  host::Application& app = App();
  app.Sheets(kMenuTab)->Select();
  app.ActiveSheet()->Range(kMenuScreen)->Select();
  app.ActiveWindow()->SetZoom(krv::Value(true));
  app.ActiveSheet()->Range("A1")->Select();
  Document(doc::wsJobList)->Select();
  archive::InstalledJobArchive().FillJobList();
}

void WorkbookBeforeClose(int16_t& cancel) {
  const int32_t answer = MsgBox(kSaveOnClosePrompt, host::vbYesNoCancel + host::vbQuestion,
                                std::string(kConfirmTitle));
  if (answer == host::vbNo) return;
  if (answer != host::vbYes) {
    cancel = kCancelClose;
    return;
  }
  bool ok = true;
  try {
    archive::InstalledJobArchive().SaveJobToDatabase(ok);
  } catch (const krv::RuntimeError&) {
    // The save raises before its transaction (the job's cells, the database checks): nothing
    // was saved, so the workbook must not close as if it had been.
    ok = false;
  }
  if (!ok) cancel = kCancelClose;
}

}  // namespace krv::frame
