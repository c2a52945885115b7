// frame/WorkbookEvents.h: the workbook's own events (module ThisWorkbook): opening leads the
// user to the menu and refreshes the saved-job list; closing offers to save the open job to
// the machining-data database first. Both are document events: their exports do nothing while
// the library is unbound, and an error escaping them ends them quietly. The close handler is
// the runtime's before-close handler, reached only through BeforeCloseRelay, so the question
// is asked once per close.
#pragma once

#include <cstdint>

namespace krv::frame {

/// Workbook_Open: selects the menu sheet "メニュー画面", selects A1:AL32 of the active sheet
/// and zooms the window to it, selects A1, selects wsJobList and refreshes the job list
/// (FillJobList of the job archive). The job list is left active.
void WorkbookOpen();

/// Workbook_BeforeClose(cancel): asks "データベースにも現在のデータを保存しますか？" (Yes, No,
/// Cancel, question icon, title "確認").
///   Yes: saves the open job (SaveJobToDatabase); when the save reports failure, or any error
///        reaches here from it, cancel := −1 and the workbook stays open, so a job is never
///        lost unsaved. A No at the save's own change warning is no failure: the workbook
///        closes.
///   No: cancel unchanged; the workbook closes without touching the database.
///   Cancel, or the box closed: cancel := −1.
void WorkbookBeforeClose(int16_t& cancel);

inline constexpr const char* kSaveOnClosePrompt = "データベースにも現在のデータを保存しますか？";
inline constexpr const char* kConfirmTitle = "確認";

}  // namespace krv::frame
