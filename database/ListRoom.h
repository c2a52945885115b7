// database/ListRoom.h: reads that fill a list of fixed room (the rows of a sheet below its
// header, the entries of a form's list): at most as many rows as the list holds are read; the
// rows beyond are counted by the database, never read.
//
// The provider reads every row of a query when the recordset opens, so the bound is part of
// the statement: " LIMIT ?" with the room bound. The printed form of the statement (sqlText,
// the debug output) stays the statement the program builds, without the limit.
//
//   const ListExtent e = ReadAtMost({"SELECT model FROM ENDMIL;"}, 10000,
//                                   [&](host::Recordset& rs) { ... rs.Fields(0) ... });
//   if (e.Cut()) ...   // e.rows rows in the table, e.shown of them read
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "host/Database.h"

namespace krv::database {

/// The most characters a cell of the host holds.
inline constexpr int32_t kMaxCellChars = 32767;

/// The entries a list of a form shows at most. A drop-down list is read by scrolling: ten
/// thousand entries are far more than anyone scrolls through (an end-mill catalogue or a set of
/// post-processor configurations holds tens or hundreds), while a form with lists of that
/// length still opens at once and costs well under a megabyte.
inline constexpr int32_t kFormListRoom = 10000;

/// What a bounded read found: the rows the statement gives and how many of them were read
/// (rows the list leaves out, a Null value of a form's list, counted among them). `rows` is
/// kUncounted when the list is full and the count of the rows beyond ran out of work: more
/// than were read, how many is not known.
struct ListExtent {
  static constexpr int64_t kUncounted = std::numeric_limits<int64_t>::max();
  int64_t rows = 0;
  int64_t shown = 0;
  bool Cut() const { return rows > shown; }
  bool Counted() const { return rows != kUncounted; }
};

/// `s` (a SELECT of the program, a final ";" optional) limited to its first `limit` rows:
/// " LIMIT ?" before the ";", the limit bound after the statement's own values.
/// Example: {"SELECT model FROM ENDMIL WHERE type = ? ;", {"ボール"}} limited to 10 is
/// {"SELECT model FROM ENDMIL WHERE type = ? LIMIT ?;", {"ボール", 10}}.
host::Statement Limited(const host::Statement& s, int64_t limit);
/// The count of the rows `s` gives: "SELECT COUNT(*) FROM (" s ");", the same values bound,
/// as a statement that only annotates (host::Statement::annotates).
host::Statement Counted(const host::Statement& s);

/// On the shared connection (open, with dbRecordset created): sqlText := `s` as printed;
/// dbRecordset opened on `s` limited to `room` rows; `row` called with the recordset on each
/// row read. When `room` rows came, the rows `s` gives are counted (sqlText then holds the
/// count); a count that runs out of its share of the action's work leaves the rows
/// kUncounted and the list as it was read. dbRecordset stays open at its end. Errors of the
/// database reach the caller.
ListExtent ReadAtMost(const host::Statement& s, int64_t room,
                      const std::function<void(host::Recordset&)>& row);

/// The first line of the notice of a list that shows only part of its rows:
/// RowsBeyondRoom("保管データ", "一覧", {2000000, 100000}) is
/// "保管データが 2000000 件あり、一覧に表示できる 100000 件を超えています。", and with the rows
/// kUncounted "保管データが一覧に表示できる 100000 件を超えています（全部の件数は、数える処理が
/// 上限に達したため分かりません）。".
std::string RowsBeyondRoom(std::string_view what, std::string_view list, const ListExtent& e);
/// The rows of a cut list as a line of a notice says them: "2000000 件", or
/// "10000 件を超える数" when they are kUncounted.
std::string RowsText(const ListExtent& e);

}  // namespace krv::database
