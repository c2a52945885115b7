// archive/JobList.h: the own list of saved jobs on wsJobList (module JobList): the fill from
// ALL_DATA_KRV_E, its sort by update time, the customer list in column R, the own-mode
// banner, the selection of a row and the deletion of its job.
//
// The list object "保管データ" (header row 13, columns B..N, body from row 14) shows id,
// createdDate ("yyyy/m/d"), updateTime, productionNum, customerName, partName, partNum,
// comment, z, mn, pa, beta, machine; a Null field is an empty cell. The banner G6:H7 tells
// the mode: empty in own mode, "TZBデータリストを選択中" in sibling mode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Fwd.h"
#include "host/Worksheet.h"
#include "runtime/Errors.h"
#include "runtime/Value.h"

namespace krv::archive {

/// Module JobList: the selection's abort flag (16-bit, True = -1) and the load's index.
struct JobListModule {
  int16_t jobListAbort = 0;
  int16_t loadIndex = 0;

  void init() {}
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
extern JobListModule job_list;

/// The rows the list shows at most, and the customer names of column R. A sheet has room for
/// 1,048,563 rows below the header, but a fill costs about 1.6 kB a row at its peak (the values
/// read, the block written, the cells), some 1.7 GB for a full sheet; 100,000 rows take about
/// 160 MB and a few seconds.
inline constexpr int32_t kJobListRoom = 100000;

/// The list from `table` ("ALL_DATA_KRV_E" or "ALL_DATA") as one block of 13 columns in the
/// table's ID order: the whole table, or, when it holds more than `room` rows, the `room` rows
/// of the highest IDs (the jobs added last), the others counted, not read. rows = 0 for an
/// empty table. Opens and closes the shared connection. A text field longer than a cell holds
/// raises 6 naming the table, the column and the ID.
struct JobListBlock {
  int32_t rows = 0;
  int64_t stored = 0;  // rows of the table
  krv::Value block;    // rows x 13, 1-based, when rows > 0
};
JobListBlock ReadJobList(std::string_view table, int32_t room = kJobListRoom);
/// Writes a block read by ReadJobList into the list object (the data body cleared first),
/// with the formats; or, for an empty table, shows "空のデータベースです。" and clears the
/// body. A block of part of the table first says so:
///   "保管データが <stored> 件あり、一覧に表示できる <rows> 件を超えています。" CR LF
///   "新しく追加された <rows> 件（ID の大きいもの）を表示します。"
/// Leaves the sheet protected with the list permissions.
void WriteJobList(const JobListBlock& list);
/// The distinct customerName values of `table` (Null an empty value), at most `room` of them
/// read, and how many there are.
struct CustomerList {
  std::vector<krv::Value> names;
  int64_t stored = 0;
};
CustomerList ReadCustomers(std::string_view table, int32_t room = kJobListRoom);
/// Writes them from R13 down (R13:R1000 and any longer list below cleared first); a list of
/// part of the names first says so ("顧客名が <stored> 件あり、顧客リストに表示できる <n> 件を
/// 超えています。" CR LF "最初の <n> 件を表示します。").
void WriteCustomers(CustomerList customers);
/// The distinct customerName values of `table`, from R13 down (R13:R1000 cleared first).
void FillCustomersFrom(std::string_view table);

/// FillJobList: offers to create ALL_DATA_KRV_E when missing, fills the list, sorts it,
/// refills the customer list, shows the own banner and the delete button. An empty table:
/// the message, a cleared list and customer list, the own banner and the delete button.
void FillJobList();
/// A read of the job table that failed, started by the user (a refresh of the list, a load):
/// the shared connection closed, one box with `what`, the table and the error's text (the
/// provider's or the conversion's, which names column and row); the box's text and the last
/// statement in the debug output.
void ReportJobReadFailure(const krv::RuntimeError& e, std::string_view what,
                          std::string_view table);
inline constexpr std::string_view kListUnreadable = "保管データの一覧を読み込めません";
inline constexpr std::string_view kJobUnreadable = "保管データを読み込めません";
/// Sorts the list object by "更新日時", newest first.
void SortJobListByUpdateTime();
/// The distinct customers of ALL_DATA_KRV_E in R13 down.
void FillCustomerList();
/// CommandButton1 captioned "TZBデータリストの呼出", the banner G6:H7 cleared.
void ShowOwnListBanner();
/// A job's ID as the program keeps it, 32 bits, the database numbering its jobs from 1:
/// `v` a whole number from 1 to 2147483647 (or a text of one); nullopt for any other value.
std::optional<int32_t> JobIdOf(const krv::Value& v);
/// The refusal of a value that is no such ID, shown alike by the load, the deletion and the
/// save: "ID : <v> は使えません（列 ID の値は 1 から 2147483647 までの整数です）。" CR LF
/// "処理を中止します。"
std::string NotAJobIdMessage(const krv::Value& v);
/// The ID in column B of the active cell's row (below the header row 13); otherwise the
/// selection message (an empty cell) or NotAJobIdMessage (any other value that is no job's
/// ID), and jobListAbort := True.
void GetSelectedJobId(int32_t& id);
/// The same rule, setting `abort` instead of jobListAbort (the sibling list's flag).
void SelectedJobId(int32_t& id, int16_t& abort);
/// Deletes the selected job after the question; the open job's header C2:C4 is cleared when
/// it is the deleted one; refills the list. A deletion that fails (a file nobody may write):
/// one box naming the ID, the table and the provider's text; nothing else changes.
void DeleteJob();

/// The sheet's protection while the list is shown: filtering, sorting and row and column
/// formatting allowed.
inline constexpr host::ProtectionOptions kListPermissions{.allow_formatting_columns = true,
                                                          .allow_formatting_rows = true,
                                                          .allow_sorting = true,
                                                          .allow_filtering = true};
inline constexpr std::string_view kListName = "保管データ";
inline constexpr std::string_view kOwnCaption = "TZBデータリストの呼出";
inline constexpr std::string_view kSiblingCaption = "KRV_Eデータリストの呼出";
inline constexpr std::string_view kSiblingBanner = "TZBデータリストを選択中";
inline constexpr std::string_view kEmptyDatabase = "空のデータベースです。";
inline constexpr std::string_view kSelectRow = "データのある行を選択してください。\r\n処理を中止します。";

}  // namespace krv::archive
