// Loading a workbook file against its size, for the three shapes that make a JSON document
// expensive to read: many keys in one object (settings and form-control values), N formulas
// over a column (N formulas =1 and N formulas summing the whole column), and many small values
// (empty texts and numbers in the runs of the cells); and for many objects of one kind, each
// found by its name or its sheet: N list objects, N check boxes or N charts on one sheet, and
// N sheets with a document number (loaded once, then saved: BM_SaveNumberedSheets times the
// save). Each file is generated here from the template-free two-sheet workbook, written to a
// temporary folder and opened with OpenWorkbook.
//
// Reported per size: the time of one load (one save), the file's size (file_MB) and the peak
// memory of a load (peak_MB: the growth of the maximum resident set, through getrusage, of
// this program started again to load the file once, and for a save to load and save it),
// with peak_MB / file_MB as per_file_byte.
// Run: build/x64/bin/bench_load [--benchmark_filter=Keys]
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "workbench/Application.h"
#include "workbench/WorkbookFile.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace {

namespace fs = std::filesystem;
using krv::workbench::Application;

// A saved two-sheet workbook, as the base text into which each shape is written.
std::string BaseDocument(const fs::path& folder) {
  const auto app = Application::CreateEmpty(folder.string(), "base.krvbook");
  app->Book()->AddWorksheet("wsA", "A", 0);
  app->Book()->AddWorksheet("wsB", "B", 0);
  const std::string file = (folder / "base.krvbook").string();
  krv::workbench::SaveWorkbook(*app->Book(), file);
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no " + from + " in the base document");
  return text.replace(at, from.size(), to);
}

// N keys in the settings and N control values of one form.
std::string ManyKeys(const std::string& base, int64_t n) {
  std::string settings = "\"settings\":{", controls = "\"form_controls\":{\"frm\":{";
  for (int64_t i = 0; i < n; ++i) {
    const char* sep = i ? "," : "";
    settings += sep + ("\"k" + std::to_string(i) + "\":\"v\"");
    controls += sep + ("\"c" + std::to_string(i) + "\":" + std::to_string(i));
  }
  return Replaced(Replaced(base, "\"settings\":{}", settings + "}"), "\"form_controls\":{}",
                  controls + "}}");
}

// N formulas =1 down column A of sheet A, and N formulas summing them down column B.
std::string ColumnFormulas(const std::string& base, int64_t n) {
  std::string formulas = "\"formulas\":[";
  const std::string sum = "=SUM($A$1:$A$" + std::to_string(n) + ")";
  for (int64_t r = 1; r <= n; ++r) {
    formulas += (r > 1 ? "," : "") + ("{\"cell\":\"A" + std::to_string(r) + "\",\"formula\":\"=1\"}");
    formulas += ",{\"cell\":\"B" + std::to_string(r) + "\",\"formula\":\"" + sum + "\"}";
  }
  return Replaced(base, "\"formulas\":[]", formulas + "]");
}

// N small values in runs of whole columns of sheet B: empty texts (`numbers` false) or
// one-digit numbers.
std::string SmallValues(const std::string& base, int64_t n, bool numbers) {
  constexpr int64_t kRows = 1048576;
  std::string columns = "\"columns\":[";
  for (int64_t c = 0; c * kRows < n; ++c) {
    const int64_t count = std::min(kRows, n - c * kRows);
    columns += (c ? "," : "") + ("{\"column\":" + std::to_string(c + 1) +
                                 ",\"format\":0,\"runs\":[{\"row\":1,\"values\":[");
    const char* value = numbers ? "7" : "\"\"";
    for (int64_t i = 0; i < count; ++i) (columns += i ? "," : "") += value;
    columns += "],\"formats\":[";
    for (int64_t i = 0; i < count; ++i) columns += i ? ",0" : "0";
    columns += "]}]}";
  }
  // Sheet B's cells are the second "columns":[] of the base document.
  const size_t at = base.find("\"columns\":[]", base.find("\"code_name\":\"wsB\""));
  std::string text = base;
  return text.replace(at, 12, columns + "]");
}

// N objects of one kind in sheet A's array `key` ("charts", "list_objects", "controls"),
// the i-th written by `object(i)`.
template <class Object>
std::string ManyObjects(const std::string& base, const char* key, int64_t n, Object object) {
  std::string objects = "\"" + std::string(key) + "\":[";
  for (int64_t i = 0; i < n; ++i) (objects += i ? "," : "") += object(i);
  return Replaced(base, "\"" + std::string(key) + "\":[]", objects + "]");
}

// N tables with headers A1:C1, A3:C3, ... (a blank body row under each).
std::string ManyListObjects(const std::string& base, int64_t n) {
  return ManyObjects(base, "list_objects", n, [](int64_t i) {
    const std::string row = std::to_string(2 * i + 1);
    return "{\"name\":\"T" + std::to_string(i) + "\",\"header\":\"A" + row + ":C" + row + "\"}";
  });
}

// N check boxes.
std::string ManyControls(const std::string& base, int64_t n) {
  return ManyObjects(base, "controls", n, [](int64_t i) {
    return "{\"name\":\"CheckBox" + std::to_string(i) +
           "\",\"kind\":\"CheckBox\",\"caption\":\"\",\"value\":false,\"visible\":true,"
           "\"enabled\":true,\"back_color\":-2147483633}";
  });
}

// N charts of one series bound to A1:A9 of sheet A.
std::string ManyCharts(const std::string& base, int64_t n) {
  const std::string axis =
      "{\"minimum\":0,\"maximum\":100,\"major_unit\":10,\"major_unit_is_auto\":true}";
  return ManyObjects(base, "charts", n, [&](int64_t i) {
    return "{\"name\":\"G" + std::to_string(i) + "\",\"category\":" + axis + ",\"value\":" +
           axis + ",\"series\":[{\"name\":\"s\",\"x_values\":null,\"values\":"
           "{\"sheet\":\"A\",\"range\":\"$A$1:$A$9\"},\"filtered\":false}]}";
  });
}

// N more sheets like sheet B, with the document numbers 10, 11, ...
std::string NumberedSheets(const std::string& base, int64_t n) {
  const std::string b_start = "{\"document\":0,\"code_name\":\"wsB\"";
  const size_t b = base.find(b_start);
  const size_t b_end = base.find("]}]", b) + 2;  // the end of sheet B, the last sheet
  if (b == std::string::npos || base[b_end - 1] != '}') throw std::runtime_error("no sheet B");
  const std::string sheet_b = base.substr(b, b_end - b);
  std::string sheets;
  for (int64_t i = 0; i < n; ++i) {
    std::string s = sheet_b;
    s.replace(0, b_start.size(), "{\"document\":" + std::to_string(10 + i) +
                                     ",\"code_name\":\"ws" + std::to_string(i) + "\"");
    s.replace(s.find("\"name\":\"B\""), 10, "\"name\":\"S" + std::to_string(i) + "\"");
    sheets += "," + s;
  }
  std::string text = base;
  return text.insert(b_end, sheets);
}

// Opens `file` once in this fresh process (and saves it beside itself when `save`) and prints
// the growth of its maximum resident set in kB: the peak memory of a load, from a process
// whose heap holds nothing freed before.
int MeasureLoad(const char* file, bool save) {
  rusage before{}, after{};
  ::getrusage(RUSAGE_SELF, &before);
  try {
    const auto app = krv::workbench::OpenWorkbook(file);
    if (save) krv::workbench::SaveWorkbook(*app->Book(), std::string(file) + ".saved");
    benchmark::DoNotOptimize(app.get());
  } catch (...) {
    return 1;
  }
  ::getrusage(RUSAGE_SELF, &after);
  std::printf("%ld\n", after.ru_maxrss - before.ru_maxrss);
  return 0;
}

// The peak memory (bytes) of loading `file` (and saving it), measured by this program started
// again.
double PeakLoadBytes(const std::string& file, bool save = false) {
  const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe " +
                              (save ? "--measure-save '" : "--measure-load '") + file + "'";
  FILE* child = ::popen(command.c_str(), "r");
  if (!child) return -1;
  long grown_kb = -1;
  if (std::fscanf(child, "%ld", &grown_kb) != 1) grown_kb = -1;
  ::pclose(child);
  return static_cast<double>(grown_kb) * 1024.0;
}

// Times the load of the file `make` writes, or with `save` its save after one load.
template <class Make>
void RunLoad(benchmark::State& state, Make make, bool save = false) {
  const fs::path folder = fs::temp_directory_path() / ("krv-bench-load-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string file = (folder / "shape.krvbook").string();
  {
    const std::string text = make(BaseDocument(folder), state.range(0));
    std::ofstream(file, std::ios::binary) << text;
  }
  const double file_bytes = static_cast<double>(fs::file_size(file));
  const double peak = PeakLoadBytes(file, save);  // first, while this process has freed nothing
  if (save) {
    const auto app = krv::workbench::OpenWorkbook(file);
    const std::string saved = (folder / "saved.krvbook").string();
    for (auto _ : state) krv::workbench::SaveWorkbook(*app->Book(), saved);
  } else {
    for (auto _ : state) {
      const auto app = krv::workbench::OpenWorkbook(file);
      benchmark::DoNotOptimize(app.get());
    }
  }
  state.counters["file_MB"] = file_bytes / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["per_file_byte"] = peak / file_bytes;
  fs::remove_all(folder);
}

void BM_LoadManyKeys(benchmark::State& state) { RunLoad(state, ManyKeys); }
void BM_LoadColumnFormulas(benchmark::State& state) { RunLoad(state, ColumnFormulas); }
void BM_LoadEmptyTexts(benchmark::State& state) {
  RunLoad(state, [](const std::string& base, int64_t n) { return SmallValues(base, n, false); });
}
void BM_LoadNumbers(benchmark::State& state) {
  RunLoad(state, [](const std::string& base, int64_t n) { return SmallValues(base, n, true); });
}

void BM_LoadListObjects(benchmark::State& state) { RunLoad(state, ManyListObjects); }
void BM_LoadControls(benchmark::State& state) { RunLoad(state, ManyControls); }
void BM_LoadCharts(benchmark::State& state) { RunLoad(state, ManyCharts); }
void BM_LoadNumberedSheets(benchmark::State& state) { RunLoad(state, NumberedSheets); }
void BM_SaveNumberedSheets(benchmark::State& state) {
  RunLoad(state, NumberedSheets, /*save=*/true);
}

BENCHMARK(BM_LoadManyKeys)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadColumnFormulas)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEmptyTexts)->Arg(1 << 20)->Arg(4 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadNumbers)->Arg(1 << 20)->Arg(4 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadListObjects)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadControls)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCharts)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadNumberedSheets)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNumberedSheets)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--measure-load") return MeasureLoad(argv[2], false);
  if (argc == 3 && std::string(argv[1]) == "--measure-save") return MeasureLoad(argv[2], true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
