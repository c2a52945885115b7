#include "archive/JobSave.h"

#include <cmath>
#include <optional>
#include <vector>

#include "archive/JobList.h"
#include "archive/JobRecord.h"
#include "database/DbConnection.h"
#include "database/Statements.h"
#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/JobArchive.h"
#include "host/Constants.h"
#include "host/Database.h"
#include "host/Range.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"
#include "runtime/Convert.h"
#include "runtime/Dates.h"
#include "runtime/Errors.h"

namespace krv::archive {

JobSaveModule job_save;

namespace {

using database::db_connection;
namespace doc = frame::doc;

constexpr const char* kCrLf = "\r\n";
constexpr const char* kConfirmTitle = "確認";

// The archive the workbook's events reach once the library is bound.
class BoundJobArchive final : public frame::JobArchive {
 public:
  void FillJobList() override { archive::FillJobList(); }
  void SaveJobToDatabase(bool& ok) override { archive::SaveJobToDatabase(ok); }
};
BoundJobArchive bound_archive;

/// A refusal of the save: its message is shown instead of the error handler's two.
class SaveRefused : public krv::RuntimeError {
 public:
  SaveRefused(std::string prompt, bool select_list)
      : krv::RuntimeError(host::dberr::kNoCurrentRecord, std::move(prompt)),
        select_list_(select_list) {}
  bool select_list() const noexcept { return select_list_; }

 private:
  bool select_list_;
};

std::string IdText() { return krv::ToText(job_save.record.ID); }

std::string MissingRowMessage() {
  return "ID : " + IdText() + " は存在しません。" + kCrLf + std::string(kAbortLine);
}
std::string TimeMismatchMessage() {
  return std::string("更新日時が不整合です。") + kCrLf + std::string(kAbortLine);
}

/// The record's ID as the integer the statements bind; C2 must hold a job's ID.
int32_t IdNumber() {
  const std::optional<int32_t> id = JobIdOf(job_save.record.ID);
  if (!id) throw SaveRefused(NotAJobIdMessage(job_save.record.ID), false);
  return *id;
}

host::Statement SelectRow() {
  return {"SELECT * FROM ALL_DATA_KRV_E WHERE ID = ?;", {krv::Value(IdNumber())}};
}

/// Runs a statement of the save on dbConnection: sqlText, the debug output, then Execute.
int32_t RunPrinted(const host::Statement& s) {
  db_connection.sqlText = database::DisplayText(s);
  frame::DebugPrint(db_connection.sqlText);
  int32_t affected = 0;
  db_connection.dbConnection->Execute(s, &affected);
  return affected;
}

/// Dates compared at whole seconds (the clock and the database keep whole seconds).
int64_t Seconds(double serial) { return static_cast<int64_t>(std::llround(serial * 86400.0)); }

double FieldDouble(const host::RecordsetRef& rs, std::string_view name) {
  const krv::Value v = rs->Fields(name)->Value();
  if (v.IsNull()) return 0.0;
  try {
    return krv::ToDouble(v);
  } catch (const krv::RuntimeError& e) {
    throw database::AtStoredValue(e, "ALL_DATA_KRV_E", name, job_save.record.ID);
  }
}

/// The stored update time in whole seconds; a value that is no date names its place.
int64_t StoredSeconds(const krv::Value& stored) {
  try {
    return Seconds(database::StoredDate(stored));
  } catch (const krv::RuntimeError& e) {
    throw database::AtStoredValue(e, "ALL_DATA_KRV_E", "updateTime", job_save.record.ID);
  }
}

/// Leaves the shared connection as no save left it: an open transaction rolled back, the
/// recordset and connection closed and released. Never raises.
void ReleaseDb() noexcept {
  auto& m = db_connection;
  try {
    if (m.dbConnection && m.dbConnection->IsOpen() && m.dbConnection->InTransaction())
      m.dbConnection->RollbackTrans();
  } catch (const std::exception&) {
  }
  try {
    if (m.dbRecordset && m.dbRecordset->IsOpen()) m.dbRecordset->Close();
  } catch (const std::exception&) {
  }
  try {
    if (m.dbConnection && m.dbConnection->IsOpen()) m.dbConnection->Close();
  } catch (const std::exception&) {
  }
  m.dbRecordset = nullptr;
  m.dbConnection = nullptr;
}

/// The error handler of the save: rollback and close, the two messages, the debug line.
void ReportSaveError(const krv::RuntimeError& e) {
  ReleaseDb();
  try {
    frame::MsgBox("エラーが発生しました" + SupportContact() + "へ不具合内容を連絡してください");
    frame::MsgBox(e.description());
    frame::DebugPrint(e.description());
  } catch (const krv::RuntimeError&) {
  }
}

}  // namespace

void JobSaveModule::init() { frame::InstallJobArchive(&bound_archive); }

void JobSaveModule::term() {
  frame::JobArchive* const before = frame::InstallJobArchive(nullptr);
  // Another archive (a test's) installed over ours stays in place.
  if (before != &bound_archive) frame::InstallJobArchive(before);
  reset();
}

std::string SupportContact() {
  std::string contact = frame::ThisWorkbook()->Setting("support_contact");
  return contact.empty() ? std::string(kDefaultSupportContact) : contact;
}

bool CheckStoredJobChanges() {
  JobRecord& r = job_save.record;
  const host::Statement s = SelectRow();
  bool with_rs = true;
  database::OpenMachiningDb(with_rs);
  db_connection.sqlText = database::DisplayText(s);
  db_connection.dbRecordset->Open(s, db_connection.dbConnection);
  const host::RecordsetRef rs = db_connection.dbRecordset;
  bool found = false;
  if (!rs->Eof()) {
    std::string changes;
    struct TextField { std::string_view field; const std::string* value; const char* label; };
    const TextField texts[] = {{"productionNum", &r.productionNum, "製造番号、"},
                               {"customerName", &r.customerName, "顧客名、"},
                               {"partName", &r.partName, "部品名、"},
                               {"partNum", &r.partNum, "部品番号、"}};
    for (const TextField& f : texts)
      if (krv::ToTextOrEmpty(rs->Fields(f.field)->Value()) != *f.value) changes += f.label;
    struct NumberField { std::string_view field; double value; const char* label; };
    const NumberField numbers[] = {{"z", r.z, "歯数、"},
                                   {"mn", r.mn, "モジュール、"},
                                   {"pa", r.pa, "圧力角、"},
                                   {"beta", r.beta, "ネジレ角、"}};
    for (const NumberField& f : numbers)
      if (FieldDouble(rs, f.field) != f.value) changes += f.label;
    found = true;
    if (!changes.empty()) {
      const int32_t answer =
          frame::MsgBox(changes + "が変更されています。" + kCrLf + "保存を継続しますか？",
                        host::vbYesNo + host::vbQuestion, std::string(kConfirmTitle));
      if (answer != host::vbYes) {
        frame::MsgBox(std::string(kInterrupted));
        job_save.saveDeclined = true;
      }
    }
  }
  database::CloseDb(with_rs);
  return found;
}

bool CheckJobUpdateTime() {
  JobRecord& r = job_save.record;
  const host::Statement s = SelectRow();
  bool with_rs = true;
  database::OpenMachiningDb(with_rs);
  db_connection.sqlText = database::DisplayText(s);
  frame::DebugPrint(db_connection.sqlText);
  db_connection.dbRecordset->Open(s, db_connection.dbConnection);
  const krv::Value stored = db_connection.dbRecordset->Fields("updateTime")->Value();
  database::CloseDb(with_rs);
  if (stored.IsNull() || StoredSeconds(stored) != Seconds(r.updateTime)) return false;
  r.updateTime = krv::Now();
  return true;
}

void InsertNewJobRow() {
  JobRecord& r = job_save.record;
  if (!db_connection.dbConnection) throw krv::RuntimeError(krv::err::kObjectNotSet);
  RunPrinted({"INSERT INTO ALL_DATA_KRV_E(createdDate) VALUES(?);",
              {krv::Value::Date(r.createdDate)}});
  const host::RecordsetRef identity = db_connection.dbConnection->Execute("SELECT @@IDENTITY");
  // A table another program numbered beyond 32 bits gives the new row an ID no job can keep:
  // refused, and the caller's rollback removes the row.
  const krv::Value assigned = identity->Fields(0)->Value();
  const std::optional<int32_t> id = JobIdOf(assigned);
  if (!id) throw SaveRefused(NotAJobIdMessage(assigned), false);
  r.ID = krv::Value(*id);
}

void UpdateJobRow() {
  const JobRecord& r = job_save.record;
  if (!db_connection.dbConnection) throw krv::RuntimeError(krv::err::kObjectNotSet);
  const krv::Value id(IdNumber());
  const host::Statement first{
      "UPDATE ALL_DATA_KRV_E SET updateTime = ?, productionNum = ?, customerName = ?, "
      "partName = ?, partNum = ?, comment = ?, Z = ?, Mn = ?, Pa = ?, Beta = ?, Machine = ? "
      "WHERE ID = ?;",
      {krv::Value::Date(r.updateTime), krv::Value(r.productionNum), krv::Value(r.customerName),
       krv::Value(r.partName), krv::Value(r.partNum), krv::Value(r.comment), krv::Value(r.z),
       krv::Value(r.mn), krv::Value(r.pa), krv::Value(r.beta), krv::Value(r.machine), id}};
  // Statements 2 and 3: the list columns, seven and eleven of them.
  const std::span<const ListColumn> columns = ListColumns();
  auto list_update = [&](size_t from, size_t to) {
    host::Statement s{"UPDATE ALL_DATA_KRV_E SET "};
    for (size_t i = from; i < to; ++i) {
      s.text += std::string(i == from ? "" : ", ") + std::string(columns[i].name) + " = ?";
      s.params.emplace_back(r.lists[i]);
    }
    s.text += " WHERE ID = ?;";
    s.params.push_back(id);
    return s;
  };
  for (const host::Statement& s : {first, list_update(0, 7), list_update(7, columns.size())})
    if (RunPrinted(s) != 1) throw SaveRefused(MissingRowMessage(), false);
}

void SaveJobToDatabase(bool& ok) {
  JobSaveModule& m = job_save;
  m.saveDeclined = false;
  bool committed = false;
  try {
    std::optional<CommaCell> comma;
    GatherJobCellsNotingComma(&comma);
    const bool stored = !krv::IsBlank(m.record.ID);
    if (stored) IdNumber();  // a C2 that is no positive whole number is refused here
    if (comma) {
      frame::MsgBox("「" + comma->tab + "」の" + comma->address +
                    "にカンマ（,）があるため保存できません。" + kCrLf + std::string(kAbortLine));
      ok = false;
      return;
    }
    const double expected_update_time = m.record.updateTime;
    if (stored) {
      const bool exists = CheckStoredJobChanges();
      if (m.saveDeclined) return;
      if (!exists) throw SaveRefused(MissingRowMessage(), false);
      if (!CheckJobUpdateTime()) throw SaveRefused(TimeMismatchMessage(), true);
    }

    host::Worksheet& list = *frame::Document(doc::wsJobList);
    krv::Unprotected unprotected(list);
    bool with_rs = false;
    database::OpenMachiningDb(with_rs);
    db_connection.dbConnection->BeginTrans();
    if (stored) {
      // The row may have been saved from elsewhere since the check: BEGIN IMMEDIATE holds
      // the file now, so this read is the one that counts.
      const host::RecordsetRef rs = db_connection.dbConnection->Execute(
          {"SELECT updateTime FROM ALL_DATA_KRV_E WHERE ID = ?;", {krv::Value(IdNumber())}});
      if (rs->Eof()) throw SaveRefused(MissingRowMessage(), false);
      const krv::Value now_stored = rs->Fields(0)->Value();
      if (now_stored.IsNull() || StoredSeconds(now_stored) != Seconds(expected_update_time))
        throw SaveRefused(TimeMismatchMessage(), true);
    } else {
      InsertNewJobRow();
    }
    UpdateJobRow();
    db_connection.dbConnection->CommitTrans();
    committed = true;
    database::CloseDb(with_rs);

    // After the commit: the header, the list, the message; an error here loses nothing.
    try {
      if (!stored) {
        list.Range("C2")->SetValue(m.record.ID);
        list.Range("C3")->SetValue(krv::Value::Date(m.record.createdDate));
      }
      list.Range("C4")->SetValue(krv::Value::Date(m.record.updateTime));
      FillJobList();
      frame::MsgBox(stored ? "データベースにID" + IdText() + "を更新しました。"
                           : "データベースに未登録のデータを、ID" + IdText() + "として追加しました。");
      unprotected.Protect(kListPermissions);
    } catch (const krv::RuntimeError& e) {
      try {
        frame::MsgBox(e.description());
      } catch (const krv::RuntimeError&) {
      }
    }
  } catch (const SaveRefused& refused) {
    ReleaseDb();
    if (committed) return;
    try {
      frame::MsgBox(refused.description());
      if (refused.select_list()) frame::Document(doc::wsJobList)->Select();
    } catch (const krv::RuntimeError&) {
    }
    ok = false;
  } catch (const krv::RuntimeError& e) {
    if (committed) {
      ReleaseDb();
      return;
    }
    ReportSaveError(e);
    ok = false;
  }
}

}  // namespace krv::archive
