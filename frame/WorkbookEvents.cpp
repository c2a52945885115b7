#include "frame/WorkbookEvents.h"

#include <string>

#include "frame/Documents.h"
#include "frame/Host.h"
#include "frame/JobArchive.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Errors.h"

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
  InstalledJobArchive().FillJobList();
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
    InstalledJobArchive().SaveJobToDatabase(ok);
  } catch (const krv::RuntimeError&) {
    // The save raises before its transaction (the job's cells, the database checks): nothing
    // was saved, so the workbook must not close as if it had been.
    ok = false;
  }
  if (!ok) cancel = kCancelClose;
}

}  // namespace krv::frame
