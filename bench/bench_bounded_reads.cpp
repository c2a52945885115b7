// Reads that fill a sheet or a form, on tables far larger than the sheet or form can show:
// the job list refreshed from the menu over 2,000,000 stored jobs, the end-mill form opened on
// an ENDMIL view of 5,000,000 rows, and the load of a job whose HobGeneration holds a text of
// 300,000,000 characters. The built library is loaded and bound to the stand-in's template
// workbook as krv-workbench binds it; every box is answered with its first button (the save
// question of the load with No).
//
// Each shape is made, then run once, each in a child process of its own (fork), so that the
// peak memory of the run is the maximum resident set of that child alone (getrusage of the
// waited child): peak_MB. The time is the run's wall time; the first box the run showed is
// printed after the table.
//
// Run: build/x64/bin/bench_bounded_reads     (TMPDIR with about 1 GB free for the shapes)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Constants.h"
#include "host/Range.h"
#include "provider/Provider.h"
#include "runtime/Value.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/MessageBoxes.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace {

namespace fs = std::filesystem;
using krv::Value;

/// The workbook of one run: the template in `dir`, the library bound, the two database files
/// of `dir` named on the menu sheet.
class Session {
 public:
  explicit Session(const fs::path& dir) : app_(krv::workbench::MakeTemplate(dir.string())) {
    boxes_->SetDefaultAnswer(krv::workbench::ScriptedMessageBoxes::kFirstButton);
    app_->SetMessageBoxResponder(boxes_);
    host_ = std::make_unique<krv::workbench::Host>(app_, krv::workbench::HostOptions{});
    if (host_->Bind() != 1) throw std::runtime_error("the library did not bind");
    const auto menu = app_->Book()->WorksheetByCodeName("wsMenu");
    menu->Unprotect();
    menu->Cells(24, 11)->SetValue(Value((dir / "settings.db").string()));
    menu->Cells(27, 11)->SetValue(Value((dir / "machining.db").string()));
  }
  ~Session() { host_->TearDown(); }

  void Call(const std::string& name) {
    std::vector<Value> none;
    Value result;
    if (host_->Call(name, none, &result) != krv::workbench::CallStatus::Ok)
      throw std::runtime_error("cannot call " + name);
  }
  krv::workbench::ScriptedMessageBoxes& Boxes() { return *boxes_; }
  krv::workbench::Application& App() { return *app_; }

 private:
  std::shared_ptr<krv::workbench::Application> app_;
  std::shared_ptr<krv::workbench::ScriptedMessageBoxes> boxes_ =
      std::make_shared<krv::workbench::ScriptedMessageBoxes>();
  std::unique_ptr<krv::workbench::Host> host_;
};

/// Runs `sql` on `file` through SQLite itself, as another program writes: the shapes are far
/// beyond what the program's own connection lets a statement build.
void RunSql(const fs::path& file, const std::string& sql) {
  // Another program has none of the provider's bounds, and the provider's cap on SQLite's
  // heap holds for the whole process once the program's connection has run here.
  sqlite3_hard_heap_limit64(0);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    const std::string error = db != nullptr ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    throw std::runtime_error(error);
  }
  sqlite3_close(db);
}

/// Both database files empty, ALL_DATA_KRV_E created by the program itself.
void MakeFiles(const fs::path& dir) {
  krv::provider::CreateEmptyDatabase(dir / "settings.db");
  krv::provider::CreateEmptyDatabase(dir / "machining.db");
  Session s(dir);
  s.Call("DbSetup_CreateAllDataTable");
}

// A recursive sequence 1..n as a common table expression.
std::string Sequence(int64_t n) {
  return "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < " +
         std::to_string(n) + ") ";
}

/// `n` stored jobs: 50 customers, update times in a shuffled order, the lists of a saved job.
void MakeJobs(const fs::path& dir, int64_t n) {
  MakeFiles(dir);
  RunSql(dir / "machining.db", Sequence(n) +
             "INSERT INTO ALL_DATA_KRV_E(ID, createdDate, updateTime, productionNum, customerName, "
             "partName, partNum, comment, Z, Mn, Pa, Beta, Machine, HobGeneration) "
             "SELECT i, datetime(2460000.5 + i / 1000.0), datetime(2460000.5 + (i * 7919 % " +
             std::to_string(n) +
             ") / 1000.0), 'P-' || i, '顧客' || (i % 50), 'ギヤ', 'G-7', '', 30, 2, 20, 15, "
             "'設定', '0,1,20,0,0,1,2,1.25,0.38,0,0,0,0,0,0,0,0,0,0,0,0' FROM seq;");
}

/// ENDMIL as a view of `n` generated end mills: every model distinct, a third of each kind,
/// 40 makers, 20 nose radii and 10 top lands.
void MakeEndmillView(const fs::path& dir, int64_t n) {
  MakeFiles(dir);
  RunSql(dir / "settings.db", "CREATE VIEW ENDMIL AS " + Sequence(n) +
             "SELECT 'EM-' || i AS model, CASE i % 3 WHEN 0 THEN 'スクエア' WHEN 1 THEN 'ラジアス' "
             "ELSE 'ボール' END AS type, 'メーカー' || (i % 40) AS maker, (i % 20) * 0.1 AS noseR, "
             "(i % 10) * 0.05 AS topland, 20 AS taperAng, 10 AS cutLength, 0 AS shoulderAng, "
             "6 AS shankDia, 1200 AS rotation, 300 AS feed FROM seq;");
}

/// One job whose HobGeneration is `n` characters "0", without a comma.
void MakeLongHobText(const fs::path& dir, int64_t n) {
  MakeFiles(dir);
  RunSql(dir / "machining.db",
         "INSERT INTO ALL_DATA_KRV_E(ID, createdDate, updateTime, productionNum, Z, Mn, Pa, Beta, "
         "HobGeneration) VALUES(1, '2024-03-01 10:00:00', '2024-03-01 10:00:00', 'P-1', 30, 2, "
         "20, 15, substr(hex(zeroblob(" + std::to_string((n + 1) / 2) + ")), 1, " +
         std::to_string(n) + "));");
}

struct ChildReport {
  double seconds = -1;
  double peak_mb = -1;
  std::string first_box;
  int status = -1;
};

/// Runs `body` in a child process; its wall time, peak resident set and first message box.
ChildReport InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string line;
    int code = 0;
    const auto start = std::chrono::steady_clock::now();
    try {
      line = body();
    } catch (const std::exception& e) {
      line = std::string("failed: ") + e.what();
      code = 1;
    }
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string out = std::to_string(s) + "\n" + line;
    if (::write(fds[1], out.data(), out.size()) < 0) code = 2;
    ::_exit(code);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(got));
  ::close(fds[0]);
  ChildReport r;
  rusage usage{};
  ::wait4(pid, &r.status, 0, &usage);
  r.peak_mb = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
  const size_t eol = text.find('\n');
  if (eol != std::string::npos) {
    r.seconds = std::stod(text.substr(0, eol));
    r.first_box = text.substr(eol + 1);
  }
  return r;
}

std::string FirstBox(Session& s) {
  const auto& boxes = s.Boxes().Boxes();
  std::string out = boxes.empty() ? "(no box)" : boxes.front().prompt;
  for (size_t i = 1; i < boxes.size(); ++i) out += " | " + boxes[i].prompt;
  return out;
}

std::map<std::string, std::string> first_boxes;

void RunShape(benchmark::State& state, const std::string& name,
              const std::function<void(const fs::path&)>& make,
              const std::function<void(Session&)>& run) {
  const fs::path dir = fs::temp_directory_path() /
                       ("krv-bench-bounded-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const ChildReport made = InChild([&] {
    make(dir);
    return std::string();
  });
  ChildReport r;
  for (auto _ : state) {
    if (made.status != 0) {
      state.SkipWithError("the shape could not be made");
      break;
    }
    // The run alone: the workbook and the binding are made before the clock starts.
    r = InChild([&] {
      Session s(dir);
      const auto start = std::chrono::steady_clock::now();
      run(s);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return std::to_string(seconds) + "\t" + FirstBox(s);
    });
    const size_t tab = r.first_box.find('\t');
    const double run_seconds = tab == std::string::npos ? r.seconds : std::stod(r.first_box);
    state.SetIterationTime(run_seconds);
    if (tab != std::string::npos) r.first_box.erase(0, tab + 1);
  }
  state.counters["peak_MB"] = r.peak_mb;
  first_boxes[name] = r.first_box;
  fs::remove_all(dir);
}

void BM_JobListRefresh(benchmark::State& state) {
  const int64_t n = state.range(0);
  RunShape(state, "jobs-" + std::to_string(n), [n](const fs::path& d) { MakeJobs(d, n); },
           [](Session& s) { s.Call("wsMenu_RefreshJobList"); });
}

void BM_EndmillFormOpen(benchmark::State& state) {
  const int64_t n = state.range(0);
  RunShape(state, "endmill-" + std::to_string(n),
           [n](const fs::path& d) { MakeEndmillView(d, n); },
           [](Session& s) { s.Call("EndmillTable_InitEndmillForm"); });
}

void BM_JobLoadLongHobText(benchmark::State& state) {
  const int64_t n = state.range(0);
  RunShape(state, "hob-" + std::to_string(n), [n](const fs::path& d) { MakeLongHobText(d, n); },
           [](Session& s) {
             s.Call("JobList_FillJobList");
             const auto list = s.App().Book()->WorksheetByCodeName("wsJobList");
             list->Activate();
             list->Range("B14")->Select();
             s.Boxes().ClearBoxes();
             s.Boxes().Queue(krv::host::vbNo);  // the open job is not saved first
             s.Call("wsJobList_LoadSelectedJob");
           });
}

BENCHMARK(BM_JobListRefresh)->Arg(2000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EndmillFormOpen)->Arg(5000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JobLoadLongHobText)->Arg(300000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [name, box] : first_boxes) std::printf("%s: %s\n", name.c_str(), box.c_str());
  return 0;
}
