/*
 * Keeps the job list sheet in step with the job table. ReadJobList and ReadCustomers query the
 * database into memory, and WriteJobList and WriteCustomers put the results on the sheet while it
 * is unprotected. FillJobList runs these in that order, then the sort and the banner. The job_list
 * record carries jobListAbort: SelectedJobId sets it to -1 when no usable ID is selected, and
 * FillJobList and DeleteJob reset it to 0 first. ReportJobReadFailure closes the connection before
 * showing an error.
 */
#include "archive/JobList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "archive/JobSave.h"
#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/ListRoom.h"
#include "database/Statements.h"
#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "host/Constants.h"
#include "host/Database.h"
#include "host/ListObject.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "host/Form.h"
#include "host/Worksheet.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"

namespace krv::archive {

JobListModule job_list;

namespace {

using database::db_connection;
namespace doc = frame::doc;

// The list object's header is on row 13, so its data starts on row 14. The customer column R
// starts on row 13 itself and is cleared at least down to row 1000.
constexpr int32_t kHeaderRow = 13;
constexpr int32_t kFirstColumn = 2;   // B
constexpr int32_t kColumns = 13;      // B..N
constexpr int32_t kCustomerColumn = 18;  // R
constexpr int32_t kCustomerLastRow = 1000;

enum class Conversion { Number, Date, Text };
struct ListField {
  std::string_view name;
  Conversion conversion;
};
// The order here is the SELECT's column order, the recordset's field index and the block's column
// order. Entry 0 (id) is the value used to name a failing row.
constexpr ListField kFields[kColumns] = {
    {"id", Conversion::Number},          {"createdDate", Conversion::Date},
    {"updateTime", Conversion::Date},    {"productionNum", Conversion::Text},
    {"customerName", Conversion::Text},  {"partName", Conversion::Text},
    {"partNum", Conversion::Text},       {"comment", Conversion::Text},
    {"z", Conversion::Number},           {"mn", Conversion::Number},
    {"pa", Conversion::Number},          {"beta", Conversion::Number},
    {"machine", Conversion::Text}};

/// A text longer than a cell holds; the caller adds table, column and ID.
krv::RuntimeError TextTooLong(const std::string& text) {
  return krv::RuntimeError(krv::err::kOverflow,
                           std::to_string(krv::Len(text)) + " 文字のテキストはセルに入りません（上限 " +
                               std::to_string(database::kMaxCellChars) + " 文字）");
}

/// A field as the list cell keeps it; Null is an empty cell.
krv::Value Converted(const krv::Value& v, Conversion conversion) {
  if (v.IsNull()) return krv::Value();
  switch (conversion) {
    case Conversion::Number:
      // A numeric field is kept as a double; any other value goes through Val on its text.
      return v.IsNumber() ? krv::Value(krv::ToDouble(v)) : krv::Value(krv::Val(krv::ToText(v)));
    case Conversion::Date:
      if (v.kind() == krv::Kind::Date) return v;
      if (krv::IsBlank(v)) return krv::Value();
      return krv::Value::Date(database::StoredDate(v));
    case Conversion::Text: {
      krv::Value text(krv::ToText(v));
      // This throw is what ReadJobList turns into an error naming the table, the column and the
      // ID.
      if (krv::Len(text.AsString()) > database::kMaxCellChars) throw TextTooLong(text.AsString());
      return text;
    }
  }
  return krv::Value();
}

host::WorksheetRef ListSheet() { return frame::Document(doc::wsJobList); }

std::string JobListCutNotice(int64_t stored, int32_t shown) {
  return database::RowsBeyondRoom("保管データ", "一覧", {stored, shown}) + "\r\n新しく追加された " +
         std::to_string(shown) + " 件（ID の大きいもの）を表示します。";
}

}  // namespace

JobListBlock ReadJobList(std::string_view table, int32_t room) {
  // The columns the list shows, named as the program names them (whitelisted), newest ID first
  // so that a table longer than the list keeps its latest jobs.
  std::string columns;
  for (const ListField& f : kFields) {
    // Every column name passes through CheckColumn before it is joined into the SELECT text, which
    // for the 13 fields reads "id, createdDate, ..., machine".
    database::CheckColumn(table, f.name);
    columns += (columns.empty() ? "" : ", ") + std::string(f.name);
  }
  const host::Statement s("SELECT " + columns + " FROM " + std::string(table) +
                          " ORDER BY ID DESC;");
  bool with_rs = true;
  database::OpenMachiningDb(with_rs);
  std::vector<host::FieldRef> fields;
  std::vector<krv::Value> values;
  // ReadAtMost calls the lambda for at most room rows and reports the total in extent.rows. values
  // grows as a flat row-major buffer of 13 entries per row, newest ID first.
  const database::ListExtent extent = database::ReadAtMost(s, room, [&](host::Recordset& rs) {
    // The field references are fetched once, on the first row, and reused for every later row of
    // the same recordset.
    if (fields.empty())
      for (int32_t c = 0; c < kColumns; ++c) fields.push_back(rs.Fields(c));
    const krv::Value id = fields[0]->Value();
    for (int32_t c = 0; c < kColumns; ++c) {
      try {
        values.push_back(Converted(fields[c]->Value(), kFields[c].conversion));
      } catch (const krv::RuntimeError& e) {
        // The provider names the place of a text it refuses; a conversion is named here.
        if (e.number() == host::dberr::kProvider) throw;
        throw database::AtStoredValue(e, table, kFields[c].name, id);
      }
    }
  });
  // Reached only when the read completes; a throw from the lambda leaves before this close.
  database::CloseDb(with_rs);
  JobListBlock out;
  out.rows = static_cast<int32_t>(extent.shown);
  out.stored = extent.rows;
  if (out.rows > 0) {
    // Back into ascending ID order, the order of a list that holds the whole table.
    krv::Array block = krv::Array::Block(out.rows, kColumns);
    // The read is in descending order, so read row r goes to block row rows - r. IDs read as 9, 7,
    // 4 land in block rows 3, 2, 1 and show 4, 7, 9 from the top.
    for (int32_t r = 0; r < out.rows; ++r)
      for (int32_t c = 0; c < kColumns; ++c)
        block(out.rows - r, c + 1) = std::move(values[static_cast<size_t>(r) * kColumns + c]);
    out.block = krv::Value(std::move(block));
  }
  return out;
}

void WriteJobList(const JobListBlock& list) {
  const host::WorksheetRef ws = ListSheet();
  if (list.rows == 0) frame::MsgBox(std::string(kEmptyDatabase));
  // stored exceeds rows only when ReadAtMost stopped at room, for example 120,000 stored and
  // 100,000 shown.
  if (list.stored > list.rows) frame::MsgBox(JobListCutNotice(list.stored, list.rows));
  krv::Unprotected unprotected(*ws);
  const host::ListObjectRef table = ws->ListObjects(1);
  // DataBodyRange is null for a list with no data rows, and the clear is then skipped. An empty
  // table still goes on to be reprotected.
  if (const host::RangeRef body = table->DataBodyRange()) body->Clear();
  if (list.rows > 0) {
    // The block fills rows 14 to 13 + rows and columns B (2) to N (14). The body is fetched again
    // after this write for the formats.
    ws->Range(ws->Cells(kHeaderRow + 1, kFirstColumn),
              ws->Cells(kHeaderRow + list.rows, kFirstColumn + kColumns - 1))
        ->SetValue(list.block);
    ws->Range(std::string(kListName) + "[作成日]")->SetNumberFormatLocal("yyyy/m/d");
    const host::RangeRef body = table->DataBodyRange();
    body->SetShrinkToFit(true);
    body->SetLocked(false);
    ws->Range(ws->Cells(kHeaderRow + 1, kFirstColumn),
              ws->Cells(kHeaderRow + body->RowsCount(), kFirstColumn))
        ->SetRowHeight(13.5);
  }
  unprotected.Protect(kListPermissions);
}

CustomerList ReadCustomers(std::string_view table, int32_t room) {
  database::CheckTable(table);
  // CheckTable checks the table name before it is joined into the statement.
  const host::Statement s("SELECT DISTINCT customerName FROM " + std::string(table) + ";");
  bool with_rs = true;
  database::OpenMachiningDb(with_rs);
  CustomerList out;
  const database::ListExtent extent = database::ReadAtMost(s, room, [&](host::Recordset& rs) {
    const krv::Value v = rs.Fields("customerName")->Value();
    // A Null customer becomes an empty entry, so it still takes one row in column R.
    if (v.IsNull()) {
      out.names.emplace_back();
      return;
    }
    try {
      out.names.push_back(Converted(v, Conversion::Text));
    } catch (const krv::RuntimeError& e) {
      // The error number is kept and the table and column are appended to the text. No ID is named
      // because this query selects none.
      throw krv::RuntimeError(e.number(), e.description() + "（テーブル " + std::string(table) +
                                              "、列 customerName）");
    }
  });
  out.stored = extent.rows;
  database::CloseDb(with_rs);
  return out;
}

void WriteCustomers(CustomerList customers) {
  const host::WorksheetRef ws = ListSheet();
  std::vector<krv::Value>& names = customers.names;
  const int64_t shown = static_cast<int64_t>(names.size());
  if (customers.stored > shown)
    frame::MsgBox(database::RowsBeyondRoom("顧客名", "顧客リスト", {customers.stored, shown}) +
                  "\r\n最初の " + std::to_string(shown) + " 件を表示します。");
  // R13:R1000 is unlocked for the list; a longer list goes on below it, so the sheet is
  // unprotected for the write and gets back the protection it had.
  krv::Unprotected unprotected(*ws);
  // End(xlUp) from the sheet's last row finds the last filled cell of column R, so an earlier,
  // longer list is cleared too. A last used row of 1,200 clears R13:R1200; a shorter list still
  // clears to R1000.
  const int32_t last_used =
      ws->Cells(ws->RowsCount(), kCustomerColumn)->End(host::xlUp)->Row();
  const int32_t clear_to = std::max(kCustomerLastRow, last_used);
  ws->Range(ws->Cells(kHeaderRow, kCustomerColumn), ws->Cells(clear_to, kCustomerColumn))
      ->ClearContents();
  if (names.empty()) return;
  const int32_t n = static_cast<int32_t>(names.size());
  krv::Array block = krv::Array::Block(n, 1);
  for (int32_t i = 0; i < n; ++i) block(i + 1, 1) = std::move(names[static_cast<size_t>(i)]);
  // n names fill R13 to R(12 + n), so 5 names fill R13:R17.
  ws->Range(ws->Cells(kHeaderRow, kCustomerColumn), ws->Cells(kHeaderRow + n - 1, kCustomerColumn))
      ->SetValue(krv::Value(std::move(block)));
}

void FillCustomersFrom(std::string_view table) { WriteCustomers(ReadCustomers(table)); }

void SortJobListByUpdateTime() {
  const host::WorksheetRef ws = ListSheet();
  const host::SortRef sort = ws->ListObjects(1)->Sort();
  // The keys are cleared first so that 更新日時 is the only sort key.
  sort->SortFields()->Clear();
  sort->SortFields()->Add(ws->Range(std::string(kListName) + "[更新日時]"), 0,
                          host::xlDescending, 0);
  sort->SetHeader(host::xlYes);
  sort->SetMatchCase(false);
  sort->SetOrientation(host::xlSortRows);
  sort->SetSortMethod(host::xlPinYin);
  sort->Apply();
}

void FillCustomerList() { FillCustomersFrom("ALL_DATA_KRV_E"); }

void ShowOwnListBanner() {
  const host::WorksheetRef ws = ListSheet();
  // The caption names the other list, and the banner loses its value, borders and fill, which
  // marks own mode.
  ws->OLEObjects("CommandButton1")->Object()->SetCaption(std::string(kOwnCaption));
  krv::Unprotected unprotected(*ws);
  const host::RangeRef banner = ws->Range("G6:H7");
  banner->SetValue(krv::Value(""));
  banner->Borders()->SetLineStyle(host::xlNone);
  banner->Interior()->SetPattern(host::xlNone);
  unprotected.Protect();
}

void FillJobList() {
  // Reset first, so a -1 left from an earlier selection does not remain.
  job_list.jobListAbort = 0;
  if (!database::TableExists("DATA", "ALL_DATA_KRV_E")) {
    const int32_t answer = frame::MsgBox(
        "データベースにKRV_E用のテーブルがありません。\r\n作成しますか？",
        host::vbYesNo + host::vbQuestion, std::string("確認"));
    // Any answer but Yes shows the stop message and returns before anything is read or written.
    if (answer != host::vbYes) {
      frame::MsgBox("処理を中断します");
      return;
    }
    database::CreateAllDataTable();
  }
  // Both lists are read before either is written: a read that fails leaves the sheet as it
  // was, never a new job list beside the old customers.
  const JobListBlock list = ReadJobList("ALL_DATA_KRV_E");
  CustomerList customers = ReadCustomers("ALL_DATA_KRV_E");
  WriteJobList(list);
  // The sort runs only when rows were written.
  if (list.rows > 0) SortJobListByUpdateTime();
  WriteCustomers(std::move(customers));
  ShowOwnListBanner();
  ListSheet()->OLEObjects("CommandButton3")->SetVisible(true);
}

void ReportJobReadFailure(const krv::RuntimeError& e, std::string_view what,
                          std::string_view table) {
  // The connection is closed before the report. The error number passes through unchanged, and the
  // text gets what and the table in front of it.
  database::CloseAfterError();
  database::ReportDatabaseError(krv::RuntimeError(
      e.number(), std::string(what) + "（テーブル " + std::string(table) + "）。\r\n" +
                      e.description()));
}

std::optional<int32_t> JobIdOf(const krv::Value& v) {
  if (krv::IsBlank(v) || !krv::IsNumeric(v)) return std::nullopt;
  const double d = krv::ToDouble(v);
  // The negated test also rejects NaN, for which both comparisons are false. 0, -3 and 3.5 give
  // nullopt, 42 gives 42, and 2147483648 is out of range.
  if (!(d >= 1 && d <= std::numeric_limits<int32_t>::max()) || std::floor(d) != d)
    return std::nullopt;
  return static_cast<int32_t>(d);
}

std::string NotAJobIdMessage(const krv::Value& v) {
  return "ID : " + krv::ToTextOrEmpty(v) + " は使えません（列 ID の値は 1 から " +
         std::to_string(std::numeric_limits<int32_t>::max()) + " までの整数です）。\r\n" +
         std::string(kAbortLine);
}

void SelectedJobId(int32_t& id, int16_t& abort) {
  // Only the active cell's row decides. Rows 1 to 13 are always refused with kSelectRow.
  const int32_t row = frame::App().ActiveCell()->Row();
  std::string refusal(kSelectRow);
  if (row > kHeaderRow) {
    const krv::Value b = ListSheet()->Cells(row, kFirstColumn)->GetValue();
    if (const std::optional<int32_t> stored = JobIdOf(b)) {
      // id is written only here; on a refusal the caller's id is left as it was.
      id = *stored;
      return;
    }
    // A row another program stored under an ID the program never gives is named, as the
    // save names it in C2.
    if (!krv::IsBlank(b)) refusal = NotAJobIdMessage(b);
  }
  frame::MsgBox(refusal);
  abort = -1;
}

void GetSelectedJobId(int32_t& id) { SelectedJobId(id, job_list.jobListAbort); }

void DeleteJob() {
  job_list.jobListAbort = 0;
  int32_t id = 0;
  GetSelectedJobId(id);
  if (job_list.jobListAbort != 0) return;
  const std::string id_text = std::to_string(id);
  const int32_t answer = frame::MsgBox(
      "ID : " + id_text + "を削除しようとしています。\r\n削除しても本当に大丈夫ですか？",
      host::vbYesNo + host::vbQuestion, std::string("確認"));
  if (answer != host::vbYes) {
    frame::MsgBox("処理を中断します");
    return;
  }
  // The ID is bound as a parameter. The statement's display text is kept in sqlText and printed
  // before it runs.
  const host::Statement s("DELETE FROM ALL_DATA_KRV_E WHERE id = ?;", {krv::Value(id)});
  db_connection.sqlText = database::DisplayText(s);
  frame::DebugPrint(db_connection.sqlText);
  try {
    bool with_rs = false;
    database::OpenMachiningDb(with_rs);
    db_connection.dbConnection->Execute(s);
    database::CloseDb(with_rs);
  } catch (const krv::RuntimeError& e) {
    // Nothing was deleted (a file nobody may write, a missing table): the list stays.
    ReportJobReadFailure(e, "ID : " + id_text + " を削除できません", "ALL_DATA_KRV_E");
    return;
  }
  frame::MsgBox("ID : " + id_text + "を削除します。");

  // The open job was the deleted one: without its ID the next save stores a new row
  // instead of failing on a row that is gone.
  const host::WorksheetRef ws = ListSheet();
  const krv::Value open_id = ws->Range("C2")->GetValue();
  // C2 holds the ID of the open job; a non-numeric C2 is left alone.
  if (krv::IsNumeric(open_id) && krv::ToDouble(open_id) == id) {
    krv::Unprotected unprotected(*ws);
    ws->Range("C2:C4")->ClearContents();
  }
  // The refill reads the table again, so the deleted row leaves the list and the customer list is
  // rebuilt from what remains.
  FillJobList();
  SortJobListByUpdateTime();
}

}  // namespace krv::archive
