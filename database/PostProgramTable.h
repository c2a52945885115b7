// database/PostProgramTable.h: the post-processor configurations of the settings database
// (table POST_PROGRAM_KRV_E, one row per configuration keyed by POST_NAME) and the NC output
// form's controls that show one (module PostProgramTable, no state of its own).
//
// Every procedure works on the default instance of the NC output form (registry form 0),
// reached through the registry and its controls by name: the key is the text of
// ComboBox_ConfigList. Each opens the shared connection (database/DbConnection.h) at its
// start and closes it at its end, except UpdatePostRecord, which runs in its caller's
// transaction. Every value is bound; sqlText holds each statement as printed.
//
// Fields and controls: BEGINING_OF_PROGRAM … END_OF_PROGRAM ↔ TextBox_PP1..6;
// coordP_ROUGH2, coordP_ROUGH1, coordP_FINISH_L, coordP_FINISH_R ↔ TextBox_C_<same>;
// tool_/offset_ROUGH2|ROUGH1|FINISH_1|2 ↔ TextBox_T_… / TextBox_O_…; mainPNum,
// processPNum2LH, 2RH, 1LHL, 1LHR, 1RHL, 1RHR ↔ TextBox_P1..7; PHeadPercent, PEndPercent,
// outputfileO ↔ ToggleButton1..3 (Yes/No); MPextension, SPextension, NCdevice, Macro_V ↔
// ComboBox14..17. A Null field loads as "" (a toggle as False).
//
// Errors: PostNameExists, LoadPost, UpdatePostRecord and ClearPostForm handle none
// (ReportPostTableFailure is their callers' report): a missing file, table or control reaches
// the caller; a connection they opened stays until the next open replaces it. FillPostList
// reports its own failure as the form's open does (ReportPostTableFailure: one box) and raises
// it announced. AddPost, SavePost and DeletePost handle the errors of their transaction:
// rollback, close, the error's text in a message box (OK only) and on the debug output followed
// by sqlText; an error opening the database reaches their caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Errors.h"

namespace krv::database {

/// The messages of the configuration list (OK only unless stated); "\r\n" the line break.
/// A: the name is not stored.
inline constexpr std::string_view kPostNotStoredMessage =
    "データベースに、この「設備（設定）リスト」 は存在しません。\r\nリストから選択して下さい。";
/// B: the name is stored already.
inline constexpr std::string_view kPostStoredMessage =
    "データベースに、この「設備（設定）リスト」 が存在します。\r\n名称を変更して下さい。";
/// D: the name is not stored; clear the boxes? (Yes/No, "確認").
inline constexpr std::string_view kClearInputQuestion =
    "データベースに、この「設備（設定）リスト」 は存在しません。\r\n入力値のみ消去しますか？";
/// F: after a No.
inline constexpr std::string_view kInterruptedMessage = "処理を中断します";
/// G: before the boxes are cleared.
inline constexpr std::string_view kClearingInputMessage = "入力値のみ消去を行います。";
inline constexpr std::string_view kSavedMessage = "正常にデータ更新しました";
/// C and E: confirm the update or the deletion of `name` (Yes/No, "確認").
std::string UpdateQuestion(const std::string& name);
std::string DeleteQuestion(const std::string& name);
std::string AddedMessage(const std::string& name);
std::string DeletedMessage(const std::string& name);

/// Replaces the items of ComboBox_ConfigList by every stored POST_NAME, in the order read;
/// the text shown stays. The list is cleared before the database is opened. A table of more
/// than kFormListRoom rows fills the list with the first of them and says so (OK only):
///   "保存されている設定が <rows> 件あり、設備（設定）リストに表示できる 10000 件を超えてい
///   ます。" CR LF "最初の 10000 件を表示します。"
/// A fill that fails (a missing table, a read that runs out of the action's budget) is
/// reported by ReportPostTableFailure, the list left empty, and raised again announced, its
/// description PostTableUnreadableMessage of the cause.
void FillPostList();
/// True when a stored POST_NAME equals `name` exactly (case and blanks count); a Null name
/// equals none.
bool PostNameExists(std::string& name);
/// Loads the row named in ComboBox_ConfigList into the 36 controls (the toggles' own
/// handlers show ON/OFF), then shows Label111 and TextBox_PC unless ComboBox16 is "SIEMENS",
/// which hides them. A name not stored changes nothing and shows nothing. Every field is read
/// before the first control is set: a row that cannot be read whole (a column missing) changes
/// no control. Every text field is measured in the database first: one longer than its
/// column's declared length (another program wrote it) is refused before any control is set,
/// the connection closed, with error 6 "設定 「<name>」 の列 <column> の <length> 文字は、列に
/// 宣言された <declared> 文字を超えています。".
void LoadPost();
/// The eight UPDATEs of the named row from the controls, on the open connection (statements
/// 2 and 7 printed before they run).
void UpdatePostRecord();
/// Inserts the name and writes its fields in one transaction; refills the list; "データベース
/// に 「<name>」 を追加しました。".
void AddPost();
/// Writes the fields of the named row in one transaction and shows kSavedMessage. When no
/// row changed (the row was deleted meanwhile), rolls back and shows kPostNotStoredMessage.
void SavePost();
/// Deletes the named row in one transaction; refills the list; empties the name and the six
/// sub-program boxes; "データベースから 「<name>」 を削除しました。".
void DeletePost();
/// Empties ComboBox_ConfigList and TextBox_PP1..6; nothing else.
void ClearPostForm();

/// "NCポストプロセッサの設定を読み込めません（テーブル POST_PROGRAM_KRV_E）。" CR LF cause.
std::string PostTableUnreadableMessage(const std::string& cause);
/// After FillPostList or LoadPost failed for the NC output form: the shared connection rolled
/// back and closed (CloseAfterError), the items of ComboBox_ConfigList removed, and
/// PostTableUnreadableMessage of the error reported (ReportDatabaseError: one box, OK only),
/// unless the error is announced (FillPostList reported it).
void ReportPostTableFailure(const krv::RuntimeError& e);

}  // namespace krv::database
