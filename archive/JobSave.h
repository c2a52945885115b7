// archive/JobSave.h: the save of the open job as one row of ALL_DATA_KRV_E (module
// JobSaveModule).
//
// A job without ID (wsJobList C2 empty) is inserted; a stored job is updated after two
// checks against its row: a warning listing the changed key fields (Yes / No), and a refusal
// when the stored update time is no longer the one in C4. Everything is written in one
// transaction (BEGIN IMMEDIATE), inside which the stored update time is read once more. Every
// value is bound; the ID is an integer.
//
// The save never lets an error out: a refusal shows its reason, any error up to the commit
// shows "エラーが発生しました<contact>へ不具合内容を連絡してください" and the error's text, and
// both set ok := False, so that the workbook does not close. ID, C3 and C4 reach the sheet
// only after the commit; an error after the commit (list refresh, message, protection) is
// shown with its text and ok stays True.
#pragma once

#include <string>
#include <string_view>

namespace krv::archive {

/// SaveJobToDatabase(ok): the caller sets ok to True. ok := False on a refusal or failure;
/// unchanged on success and on No at the change warning.
void SaveJobToDatabase(bool& ok);
/// True when the stored row of the record's ID exists (whatever the answer to the change
/// warning); the warning lists the changed fields; No sets saveDeclined.
bool CheckStoredJobChanges();
/// True when the stored update time equals the record's (at whole seconds); the record's
/// updateTime then becomes Now.
bool CheckJobUpdateTime();
/// Inside the caller's transaction on dbConnection: inserts the new row with the record's
/// createdDate and sets the record's ID to the identity read back. Writes no cell.
void InsertNewJobRow();
/// Inside the caller's transaction: the three UPDATEs of the record's row. A statement that
/// changes no row raises 3021 with the missing-row message.
void UpdateJobRow();

/// The support contact named in the save's error message: the workbook setting
/// "support_contact", kDefaultSupportContact when unset.
std::string SupportContact();
inline constexpr std::string_view kDefaultSupportContact = "システム管理者";

inline constexpr std::string_view kAbortLine = "処理を中止します。";
inline constexpr std::string_view kInterrupted = "処理を中断します";

}  // namespace krv::archive
