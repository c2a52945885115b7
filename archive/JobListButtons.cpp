#include "archive/JobListButtons.h"

#include "archive/JobList.h"
#include "archive/JobLoad.h"
#include "database/DbConnection.h"
#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "host/Worksheet.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::archive {
namespace {

host::WorksheetRef ListSheet() { return frame::Document(frame::doc::wsJobList); }

bool SiblingShown(host::Worksheet& ws) {
  const krv::Value g6 = ws.Range("G6")->GetValue();
  return g6.IsString() && g6.AsString() == kSiblingBanner;
}

}  // namespace

void SwitchJobList() {
  const host::WorksheetRef ws = ListSheet();
  const bool sibling = SiblingShown(*ws);
  const database::ActionStatement statement;
  try {
    if (!sibling) {
      FillTzbJobList();
      ws->OLEObjects("CommandButton3")->SetVisible(false);
    } else {
      FillJobList();
      ws->OLEObjects("CommandButton3")->SetVisible(true);
    }
  } catch (const krv::RuntimeError& e) {
    ReportJobReadFailure(e, kListUnreadable, sibling ? "ALL_DATA_KRV_E" : "ALL_DATA");
  }
}

void LoadSelectedJob() {
  const host::WorksheetRef ws = ListSheet();
  const bool sibling = SiblingShown(*ws);
  krv::Unprotected unprotected(*ws);
  const database::ActionStatement statement;
  try {
    if (!sibling) {
      LoadJob();
      ws->OLEObjects("CommandButton3")->SetVisible(true);
    } else {
      LoadTzbJob();
    }
  } catch (const krv::RuntimeError& e) {
    // A stored job that cannot be read (text that is not UTF-8 or holds NUL, a missing
    // column) or a load that fails on the way: one box says what.
    ReportJobReadFailure(e, kJobUnreadable, sibling ? "ALL_DATA" : "ALL_DATA_KRV_E");
  }
  unprotected.Protect();
}

void DeleteSelectedJob() { DeleteJob(); }

}  // namespace krv::archive
