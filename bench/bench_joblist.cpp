// The job list's fill and sort of 10,000 stored jobs: one forward read of the table, one
// block write of the list, the sort by update time and the customer list, with the frame
// bound to the stand-in's template workbook and a SQLite file in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "archive/JobList.h"
#include "database/DbConnection.h"
#include "database/Statements.h"
#include "frame/Modules.h"
#include "frame/RuntimeLibrary.h"
#include "host/Callbacks.h"
#include "host/Database.h"
#include "host/Range.h"
#include "host/Workbook.h"
#include "provider/Provider.h"
#include "workbench/Application.h"
#include "workbench/Automation.h"
#include "workbench/Host.h"
#include "workbench/Workbook.h"
#include "workbench/template/Template.h"

extern "C" {
// These C-linkage entry points are declared here and defined elsewhere. They are called in this
// order: SetThisWorkbook, then SetHostObject, then SetHostCallback before the timed loop, and
// TearDown after it.
int32_t SetThisWorkbook(const krv::ObjectRef* workbook);
int32_t TearDown();
int32_t SetHostObject(int32_t number, const krv::ObjectRef* object);
int32_t SetHostCallback(int32_t number, const krv::ObjectRef* callback);
}

namespace {

// InstallModuleOrder receives this module list before the template workbook is made. It holds only
// the connection module and the job list module.
constexpr krv::frame::ModuleEntry kOrder[] = {
    KRV_MODULE(1, krv::database::db_connection),
    KRV_MODULE(36, krv::archive::job_list),
};

// The same count sets the rows inserted and the items reported per iteration.
constexpr int32_t kJobs = 10000;

void BM_FillJobList(benchmark::State& state) {
  // The folder name carries the process id so separate runs never share a database. remove_all
  // clears anything left by an interrupted run.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("krv-bench-joblist-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "machining.db";
  krv::provider::CreateEmptyDatabase(file);
  {
    // The table-building connection lives only inside this block. It is released before the frame
    // is bound and the loop reads the file.
    auto c = krv::provider::NewConnection();
    c->Open(krv::database::ConnectionText(file.string()));
    c->Execute(
        "CREATE TABLE ALL_DATA_KRV_E(ID COUNTER PRIMARY KEY, createdDate DATETIME, "
        "updateTime DATETIME, productionNum TEXT(254), customerName TEXT(254), "
        "partName TEXT(254), partNum TEXT(254), comment TEXT(254), Z DOUBLE, Mn DOUBLE, "
        "Pa DOUBLE, Beta DOUBLE, Machine TEXT(254), HobGeneration TEXT, disk1 TEXT, disk2 TEXT, "
        "disk3 TEXT, disk1C TEXT, disk2C TEXT, disk3C TEXT, gearJudgeRange TEXT, "
        "profileAdjust TEXT, biasAdjust TEXT, makeProgram TEXT, programInfo TEXT, process TEXT, "
        "coordProg TEXT, toolN TEXT, offsetN TEXT, rotation TEXT, feed TEXT);");
    // All 10,000 inserts sit inside one transaction, committed once after the loop.
    c->BeginTrans();
    // Each job i gets createdDate 45000 + i/100, 50 customer names shared 200 times each (i % 50),
    // and updateTime from (i × 7919) % 10000. For example, i = 1 gives 45079.19 and i = 2 gives
    // 45058.38.
    for (int32_t i = 1; i <= kJobs; ++i) {
      // Update times in a shuffled order, so the sort has work to do.
      c->Execute({"INSERT INTO ALL_DATA_KRV_E(ID, createdDate, updateTime, productionNum, "
                  "customerName, partName, partNum, comment, Z, Mn, Pa, Beta, Machine) "
                  "VALUES(?, ?, ?, ?, ?, 'ギヤ', 'G-7', '', 30, 2, 20, 15, '設定');",
                  {krv::Value(i), krv::Value::Date(45000.0 + i / 100.0),
                   krv::Value::Date(45000.0 + ((i * 7919) % kJobs) / 100.0),
                   krv::Value("P-" + std::to_string(i)),
                   krv::Value("顧客" + std::to_string(i % 50))}});
    }
    c->CommitTrans();
  }

  // The runtime beside the library of this build tree (bin/../lib).
    krv::frame::testing::SetRuntimeLocation(
        std::filesystem::path(krv::workbench::DefaultLibraryPath()).parent_path().string(),
        "libcbinrtl.so");
  krv::frame::InstallModuleOrder(kOrder);
  const auto app = krv::workbench::MakeTemplate(dir.string());
  const krv::ObjectRef book = app->Book();
  SetThisWorkbook(&book);
  // Every document except number 2 is registered with its own object. Number 2 is then bound to
  // the workbook itself.
  for (const krv::host::Document& d : app->Book()->Documents())
    if (d.number != 2) SetHostObject(d.number, &d.object);
  SetHostObject(2, &book);
  const krv::ObjectRef create = krv::workbench::Automation().CreateObjectCallback();
  SetHostCallback(krv::host::kCallbackCreateObject, &create);
  // The database path goes into cell (27, 11) of the wsMenu sheet before timing starts.
  app->Book()->WorksheetByCodeName("wsMenu")->Cells(27, 11)->SetValue(krv::Value(file.string()));

  // Every iteration reads the unchanged table again, writes the block, sorts it by update time and
  // fills the customer list, in that order.
  for (auto _ : state) {
    const krv::archive::JobListBlock list = krv::archive::ReadJobList("ALL_DATA_KRV_E");
    krv::archive::WriteJobList(list);
    krv::archive::SortJobListByUpdateTime();
    krv::archive::FillCustomerList();
  }
  // Items are counted per job, so the reported rate is in jobs per second.
  state.SetItemsProcessed(state.iterations() * kJobs);
  // TearDown runs while the runtime location is still set; only then are the location cleared and
  // the folder removed.
  TearDown();
  krv::frame::testing::SetRuntimeLocation("", "");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FillJobList)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
