// The job archive in-process: the database session (frame bound to the template workbook,
// SQLite files in a temporary folder, scripted message boxes, recorded debug output) with
// ALL_DATA_KRV_E created, the job archive's modules initialised and a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/JobList.h"
#include "archive/JobRecord.h"
#include "host/Callbacks.h"
#include "host/Range.h"
#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "runtime/Dates.h"
#include "tests/database/DatabaseSession.h"
#include "tests/provider/TempDatabase.h"
#include "workbench/Automation.h"
#include "workbench/Worksheet.h"

namespace krv::test {

class ArchiveSession : public DatabaseSession {
 protected:
  // 2024-05-01 10:00:00, as seconds since 1970-01-01 (19844 days).
  static constexpr int64_t kStartSeconds = 19844LL * 86400 + 10 * 3600;

  void SetUp() override {
    DatabaseSession::SetUp();
    Run(machining, kCreateAllDataKrvE);
    clock_seconds = kStartSeconds;
    krv::SetClock([this] { return clock_seconds; });
    // Connections made by the program, counted; `on_connection` runs when one is made. Every
    // other object comes from the stand-in's automation, as in the session.
    Register(host::kCallbackCreateObject,
             [this, automation = workbench::Automation().CreateObjectCallback()](
                 std::span<krv::Value> a) {
               const std::string prog_id = krv::ToText(a[0]);
               if (prog_id != "ADODB.Connection") return automation->Call(a);
               ++connections;
               if (on_connection) on_connection(connections);
               return krv::Value(provider::CreateAutomationObject(prog_id));
             });
    archive::job_list.init();
    archive::job_save.init();
  }
  void TearDown() override {
    archive::job_save.term();
    archive::job_list.term();
    krv::SetClock({});
    DatabaseSession::TearDown();
  }

  std::shared_ptr<workbench::Worksheet> Sheet(const std::string& code_name) {
    auto ws = std::dynamic_pointer_cast<workbench::Worksheet>(
        app->Book()->WorksheetByCodeName(code_name));
    EXPECT_NE(ws, nullptr) << code_name;
    return ws;
  }
  /// Writes a cell as the user would, whatever the sheet's protection.
  void Put(const std::string& code_name, const std::string& address, const krv::Value& v) {
    auto ws = Sheet(code_name);
    const bool was = ws->ProtectContents();
    const host::ProtectionOptions options = ws->Protection();
    ws->Unprotect();
    ws->Range(address)->SetValue(v);
    if (was) ws->Protect(options);
  }
  krv::Value Get(const std::string& code_name, const std::string& address) {
    return Sheet(code_name)->Range(address)->GetValue();
  }

  /// The serial of the clock's current second, computed from the calendar.
  static double Serial(int64_t seconds) {
    const int64_t s = seconds - kStartSeconds;
    return krv::DateSerial(2024, 5, 1) + krv::TimeSerial(10, 0, 0) + static_cast<double>(s) / 86400.0;
  }

  /// One stored column of a row of the machining database.
  krv::Value Stored(int32_t id, const std::string& column, const std::string& table = "ALL_DATA_KRV_E") {
    const auto c = ConnectTo(machining);
    const auto rs = c->Execute({"SELECT " + column + " FROM " + table + " WHERE ID = ?;",
                                {krv::Value(id)}});
    if (rs->Eof()) return krv::Value();
    return rs->Fields(0)->Value();
  }
  int64_t Rows(const std::string& table = "ALL_DATA_KRV_E") {
    const auto c = ConnectTo(machining);
    const auto rs = c->Execute("SELECT COUNT(*) FROM " + table + ";");
    return static_cast<int64_t>(krv::ToDouble(rs->Fields(0)->Value()));
  }

  /// Saves as the workbook's close question and load do; returns ok.
  bool Save() {
    std::vector<krv::Value> args{krv::Value(true)};
    CallUpdating("JobSaveModule_SaveJobToDatabase", args);
    ok_after_call = krv::CBool(args[0]);
    return ok_after_call;
  }

  /// Calls an export, its by-reference arguments written back into `args`.
  krv::Value CallUpdating(const std::string& name, std::vector<krv::Value>& args) {
    const frame::ManifestEntry* row = Export(name);
    EXPECT_NE(row, nullptr) << name;
    krv::Value result;
    if (row) {
      EXPECT_EQ(row->fn(args.data(), static_cast<int32_t>(args.size()), &result), frame::kOk);
    }
    return result;
  }

  int64_t clock_seconds = kStartSeconds;
  int connections = 0;
  std::function<void(int)> on_connection;
  bool ok_after_call = true;
};

}  // namespace krv::test
