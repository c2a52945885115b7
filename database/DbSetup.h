// database/DbSetup.h: the system's two tables (POST_PROGRAM_KRV_E in the settings database,
// ALL_DATA_KRV_E in the machining-data database), whether a table or a row exists, and the two
// master post-processor rows (module DbSetup, no state of its own).
//
// Everything works on the shared connection of database/DbConnection.h, except TableExists,
// which reads the database's catalogue through a connection of its own. The checks run and
// close before an operation opens the shared connection for its own work. The four set-up
// actions (the two tables, the two master rows) handle every error from their first check on:
// a file they cannot use (missing, locked, read-only, no database, an empty path cell) is
// refused with a box that names it and says why, never silently. TableExists and
// RecordExists raise theirs to the caller. An empty file is an empty database (the provider
// opens it): the table creations make their tables in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krv::database {

// Messages (OK only, the host's default title). "\r\n" is the line break.
inline constexpr std::string_view kPostTableReadyMessage =
    "既に「設定情報のデータベース」にKRVを利用する準備が出来ています。\r\n処理を中止します。";
inline constexpr std::string_view kDataTableReadyMessage =
    "既に「加工データのデータベース」にKRV_Eを利用する準備が出来ています。\r\n処理を中止します。";
inline constexpr std::string_view kTableAddedMessage =
    "KRV_Eを使用するためのテーブルをデータベースに追加しました。\r\nKRV_Eを使用することが出来ます。";
inline constexpr std::string_view kNoPostTableMessage =
    "データベースにKRV_E用テーブルがありません。\r\n先にKRV_E用テーブルを作成してください。\r\n"
    "処理を中止します。";

/// The names of the two master rows (POST_NAME).
inline constexpr std::string_view kFanucMasterName = "5軸NC旋盤_FANUC（マスター）";
inline constexpr std::string_view kMeldasMasterName = "インテグレックス_MELDAS（マスター）";

/// The statements that create the two tables, column by column in table order.
std::string CreatePostTableSql();
std::string CreateAllDataTableSql();

/// The length a text column of either table is declared with (254 for TEXT(254)); 0 for a
/// column of another type, a text without a length, or a name that is not the table's.
int32_t DeclaredTextLength(std::string_view table, std::string_view column);

/// Whether two names name the same table. SQLite compares table names without regard to
/// ASCII case ("all_data_krv_e" is the table ALL_DATA_KRV_E: statements on either name reach
/// it, and a second CREATE TABLE of either fails), and so does every check of the program
/// whether a table exists.
bool SameTableName(std::string_view a, std::string_view b) noexcept;

/// Whether the database of `dbKind` ("POST": the settings database of K24, "DATA": the
/// machining-data database of K27; exact) holds a table (type "TABLE", not a view) named
/// `tableName` (SameTableName). Reads the catalogue (registry object 8) and its table objects
/// (9), released at the end; the shared connection is not touched. Another kind has no path
/// and fails with the provider's error; an empty path cell, or one of blanks only, fails with
/// dberr::kProvider and NoDatabaseChosenMessage.
bool TableExists(const std::string& dbKind, const std::string& tableName);

/// Creates POST_PROGRAM_KRV_E in the settings database: refused with kPostTableReadyMessage
/// when it exists; otherwise the statement is printed to the debug output, executed, and
/// kTableAddedMessage shown. An error, of the check, the open or the statement, closes the
/// connection, shows the error's text (OK only) and prints it and then the statement, when the
/// action built one before it failed (never the statement of an earlier action).
void CreatePostTable();
/// The same for ALL_DATA_KRV_E in the machining-data database (kDataTableReadyMessage).
void CreateAllDataTable();

/// Whether the settings database's `tableName` has a row whose `fieldName` equals
/// `fieldValue` (bound; names must be the program's: 5 otherwise). With a row: the message
/// "「<value>」は既にデータベースにあります。", line break, "処理を中止します。", shown after
/// the connection is closed, and True.
bool RecordExists(const std::string& tableName, const std::string& fieldName,
                  const std::string& fieldValue);

/// Adds the master post-processor rows: refused with kNoPostTableMessage without the table,
/// and with RecordExists' message when the row is there; otherwise one transaction of the
/// INSERT of the name and the five group UPDATEs, then "データベースに 「<name>」 を追加しま
/// した。". An error, of a check, the open or a statement, rolls back the transaction when one
/// is open, closes the connection, shows the error's text and prints it and then the action's
/// last statement (the failing one), when it built one.
void AddFanucMasterPost();
void AddMeldasMasterPost();

}  // namespace krv::database
