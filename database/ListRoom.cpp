/*
 * Builds the limited and counting forms of a program's SELECT, runs a bounded read with them, and
 * words the notice of a list cut short. Limited and Counted both cut the final ";" and blanks
 * through Body, so a statement gives the same text with or without them. ReadAtMost opens the
 * limited form and runs the count only when the room is filled. The two text functions read the
 * ListExtent it returns.
 */
#include "database/ListRoom.h"

#include "database/DbConnection.h"
#include "database/Statements.h"
#include "runtime/Convert.h"

namespace krv::database {
namespace {

/// The statement's text without the blanks and ";" that end it.
std::string_view Body(std::string_view text) {
  // Characters are removed in any mix, so " ;\r\n" at the end goes whole; an all-blank text
  // becomes empty.
  while (!text.empty() && (text.back() == ';' || text.back() == ' ' || text.back() == '\t' ||
                           text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

host::Statement Limited(const host::Statement& s, int64_t limit) {
  host::Statement out(std::string(Body(s.text)) + " LIMIT ?;", s.params);
  // Bound last, as a Double, to match the "?" after the statement's own placeholders.
  out.params.push_back(krv::Value(static_cast<double>(limit)));
  return out;
}

host::Statement Counted(const host::Statement& s) {
  host::Statement count("SELECT COUNT(*) FROM (" + std::string(Body(s.text)) + ");", s.params);
  count.annotates = true;
  return count;
}

ListExtent ReadAtMost(const host::Statement& s, int64_t room,
                      const std::function<void(host::Recordset&)>& row) {
  DbConnectionModule& m = db_connection;
  m.sqlText = DisplayText(s);
  m.dbRecordset->Open(Limited(s, room), m.dbConnection);
  ListExtent e;
  for (host::Recordset& rs = *m.dbRecordset; !rs.Eof(); rs.MoveNext()) {
    row(rs);
    ++e.shown;
  }
  e.rows = e.shown;
  // With room 10000 and exactly 10000 rows the count still runs; rows then equals shown and Cut()
  // stays false.
  if (e.shown >= room) {
    // The list is full: the database counts what lies beyond without handing it over.
    const host::Statement count = Counted(s);
    m.sqlText = DisplayText(count);
    const host::RecordsetRef counted = SharedConnection().Execute(count);
    // A count that returns no row leaves rows kUncounted.
    e.rows = counted->Eof() ? ListExtent::kUncounted
                            : static_cast<int64_t>(krv::ToDouble(counted->Fields(0)->Value()));
    // sqlText ends as the statement itself, not its count.
    m.sqlText = DisplayText(s);
  }
  return e;
}

std::string RowsBeyondRoom(std::string_view what, std::string_view list, const ListExtent& e) {
  if (!e.Counted())
    return std::string(what) + "が" + std::string(list) + "に表示できる " +
           std::to_string(e.shown) +
           " 件を超えています（全部の件数は、数える処理が上限に達したため分かりません）。";
  return std::string(what) + "が " + std::to_string(e.rows) + " 件あり、" + std::string(list) +
         "に表示できる " + std::to_string(e.shown) + " 件を超えています。";
}

std::string RowsText(const ListExtent& e) {
  return e.Counted() ? std::to_string(e.rows) + " 件"
                     : std::to_string(e.shown) + " 件を超える数";
}

}  // namespace krv::database
