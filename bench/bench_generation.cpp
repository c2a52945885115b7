// The heavy paths of the hob drawing and the generation: the generating positions with their
// outline tables (and the helical shape table), road A of the generation sheets written into
// the stand-in's template workbook, the contour tracer on the rack positions of the worked
// hob example, and the whole hob drawing.
//
// The two sheet benchmarks bind the frame in-process (the library's exports linked in) to a
// fresh template workbook of the stand-in, as the in-process tests do; a message box during a
// run is an error of the benchmark.
//
// Targets: BM_RunHobProfile under 50 ms, BM_CalcAndDrawGeneration/200 under 100 ms.
// Run: bench_generation [--fresh_memory] [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <utility>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>

#include "frame/Manifest.h"
#include "frame/Modules.h"
#include "frame/RegistryNumbers.h"
#include "frame/RuntimeLibrary.h"
#include "generation/ContourTrace.h"
#include "generation/ToolKindGeometry.h"
#include "hob/HobProfile.h"
#include "hob/HobProfileSheet.h"
#include "host/Callbacks.h"
#include "host/MessageBox.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Value.h"
#include "tests/generation/ToolSamples.h"
#include "tests/support/ClassObjects.h"
#include "tests/hob/ExampleRack.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

extern "C" {
int32_t SetThisWorkbook(const krv::ObjectRef* workbook);
int32_t TearDown();
int32_t SetHostObject(int32_t number, const krv::ObjectRef* object);
int32_t SetHostCallback(int32_t number, const krv::ObjectRef* callback);
}

namespace {

// ---- The gear and tool of the generation benchmarks ------------------------------------------

// z 30, mn 2, αn 20°, β 20°, xn 0.2; square end mill R 0.5, W 2, no taper, cutting length 10;
// positions from db + 1 to 62, offset 0.5, ramps 1.0 and 0.6.
constexpr double kZ = 30, kMn = 2, kAlphaN = 20, kBeta = 20, kXn = 0.2;
constexpr double kEndDiameter = 62, kOffset = 0.5, kRampStart = 1.0, kRampEnd = 0.6;

double StartDiameter() {
  return krv::test::MakeGear(kZ, kMn, kAlphaN, kBeta, kXn).BaseDiameter() + 1;
}

void BM_GenerateToolPath(benchmark::State& state) {
  const double n = static_cast<double>(state.range(0));
  const bool shape = state.range(1) != 0;
  const krv::gear::GearGeometry gear = krv::test::MakeGear(kZ, kMn, kAlphaN, kBeta, kXn);
  const krv::generation::ToolShape tool = krv::test::MakeTool(0.5, 2, 0, 10);
  krv::generation::DiskToolSpec settings = krv::test::MakeSettings(
      "スクエア", n, StartDiameter(), kEndDiameter, kOffset, kRampStart, kRampEnd);
  settings.DrawShapeGeneration = krv::Value(shape);
  krv::generation::ToolPositionResult result;
  for (auto _ : state) {
    krv::generation::GenerateToolPath(gear, tool, settings, result);
    benchmark::DoNotOptimize(krv::generation::tool_kind_geometry.rotated.Rows());
  }
  const krv::generation::ToolKindGeometryModule& m = krv::generation::tool_kind_geometry;
  state.counters["positions"] = m.positions.Rows();
  state.counters["placed"] = m.placed.Rows();
  state.counters["shape"] = m.shape.IsAllocated() ? m.shape.Rows() : 0;
  krv::generation::tool_kind_geometry.reset();
}
BENCHMARK(BM_GenerateToolPath)
    ->ArgNames({"N", "shape"})
    ->ArgsProduct({{50, 200, 450}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// ---- The contour tracer ----------------------------------------------------------------------

void BM_TraceContour(benchmark::State& state) {
  const double divisions = static_cast<double>(state.range(0));
  krv::hob::HobProfile rack = krv::hob::ExampleRack();
  const krv::Value list(rack.RackPositions(krv::hob::kProfileStep, 30, 0, 0, 1, divisions));
  krv::Value contour;
  for (auto _ : state) {
    krv::generation::TraceContour(list, contour);
    benchmark::DoNotOptimize(contour);
  }
  const krv::Array& rows = list.AsArray();
  int64_t curves = 1;
  for (int32_t r = rows.LBound(1); r <= rows.UBound(1); ++r) curves += rows(r, 0).IsEmpty();
  state.counters["curves"] = static_cast<double>(curves);
  state.counters["contour_points"] = contour.AsArray().Extent(1);
}
BENCHMARK(BM_TraceContour)
    ->ArgName("divisions")
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Arg(150)
    ->Unit(benchmark::kMillisecond);

// ---- The frame bound to a template workbook --------------------------------------------------

/// A host callback that runs a function.
class FunctionCallback final : public krv::host::Callback {
 public:
  explicit FunctionCallback(std::function<krv::Value(std::span<krv::Value>)> fn)
      : fn_(std::move(fn)) {}
  krv::Value Call(std::span<krv::Value> args) override { return fn_(args); }

 private:
  std::function<krv::Value(std::span<krv::Value>)> fn_;
};

/// Counts the boxes and answers OK: a benchmark run shows none.
class CountingBoxes final : public krv::host::MessageBoxResponder {
 public:
  int32_t MsgBox(const std::string& prompt, int32_t, const std::optional<std::string>&) override {
    ++count;
    last = prompt;
    return 1;
  }
  int count = 0;
  std::string last;
};

/// The frame bound to a fresh template workbook for the life of the object.
class BoundTemplate {
 public:
  BoundTemplate()
      : folder_(std::filesystem::temp_directory_path() /
                ("krv-bench-generation-" + std::to_string(::getpid()))),
        app_(krv::workbench::MakeTemplate(folder_.string())) {
    // The runtime beside the library of this build tree (bin/../lib).
    krv::frame::testing::SetRuntimeLocation(
        std::filesystem::path(krv::workbench::DefaultLibraryPath()).parent_path().string(),
        "libcbinrtl.so");
    krv::frame::InstallModuleOrder(krv::frame::ModuleOrder());
    app_->SetMessageBoxResponder(boxes_);
    const krv::ObjectRef book = app_->Book();
    for (const krv::host::Document& d : app_->Book()->Documents())
      if (d.number != 2) SetHostObject(d.number, &d.object);
    SetHostObject(2, &book);
    SetThisWorkbook(&book);
    const krv::ObjectRef create = std::make_shared<FunctionCallback>(
        [](std::span<krv::Value> a) { return krv::Value(krv::test::NewClassObject(krv::CLng(a[0]))); });
    SetHostCallback(krv::host::kCallbackNewInstance, &create);
  }
  ~BoundTemplate() {
    TearDown();
    krv::frame::testing::SetRuntimeLocation("", "");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  BoundTemplate(const BoundTemplate&) = delete;
  BoundTemplate& operator=(const BoundTemplate&) = delete;

  std::shared_ptr<krv::workbench::Worksheet> Sheet(std::string_view code_name) const {
    return std::dynamic_pointer_cast<krv::workbench::Worksheet>(
        app_->Book()->WorksheetByCodeName(code_name));
  }
  /// Runs a command export; false (with the reason in `error`) when it failed or showed a box.
  bool Command(std::string_view name, std::string& error) {
    const krv::frame::ExportFn fn = krv::test::FindExport(std::string(name));
    if (!fn) {
      error = "no export " + std::string(name);
      return false;
    }
    krv::Value ignored;
    const int before = boxes_->count;
    const int32_t status = fn(nullptr, 0, &ignored);
    if (status != krv::frame::kOk) {
      error = std::string(name) + " returned " + std::to_string(status);
      return false;
    }
    if (boxes_->count != before) {
      error = std::string(name) + " showed a box: " + boxes_->last;
      return false;
    }
    return true;
  }

 private:
  std::filesystem::path folder_;
  std::shared_ptr<krv::workbench::Application> app_;
  std::shared_ptr<CountingBoxes> boxes_ = std::make_shared<CountingBoxes>();
};

void SetCells(krv::workbench::Worksheet& ws,
              std::initializer_list<std::pair<const char*, krv::Value>> cells) {
  ws.Unprotect();
  for (const auto& [address, value] : cells) ws.Range(address)->SetValue(value);
  ws.Protect();
}

// ---- Road A of the generation sheets ---------------------------------------------------------

void BM_CalcAndDrawGeneration(benchmark::State& state) {
  const double n = static_cast<double>(state.range(0));
  BoundTemplate bound;
  // The gear on the hob sheet (F11, the finished normal shift, read as a number), the square
  // end mill and the process of column C on the zero-E sheet, the shape box ticked.
  SetCells(*bound.Sheet("wsHobGeneration"), {{"C5", krv::Value(kZ)},
                                             {"C6", krv::Value(kMn)},
                                             {"C7", krv::Value(kAlphaN)},
                                             {"C8", krv::Value(kBeta)},
                                             {"F11", krv::Value(kXn)}});
  const auto zero_e = bound.Sheet("wsZeroEGeneration");
  SetCells(*zero_e, {{"C4", krv::Value("スクエア")},
                     {"C14", krv::Value(kOffset)},
                     {"C15", krv::Value(n)},
                     {"C16", krv::Value(StartDiameter())},
                     {"C17", krv::Value(kEndDiameter)},
                     {"C18", krv::Value(kRampStart)},
                     {"C19", krv::Value(kRampEnd)},
                     // holder length and width, R, W, taper, cutting length, shoulder, shank
                     {"C28", krv::Value(40.0)},
                     {"C29", krv::Value(20.0)},
                     {"C30", krv::Value(0.5)},
                     {"C31", krv::Value(2.0)},
                     {"C32", krv::Value(0.0)},
                     {"C33", krv::Value(10.0)},
                     {"C34", krv::Value(45.0)},
                     {"C35", krv::Value(6.0)}});
  zero_e->OLEObjects("CheckBox1")->Object()->SetValue(krv::Value(true));
  zero_e->SetVisible(krv::host::xlSheetVisible);
  zero_e->Select();
  std::string error;
  for (auto _ : state) {
    if (!bound.Command("ToolSpecCheckModule_RunGenerationCalcC", error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  const auto points = bound.Sheet("wsZeroEPoints");
  state.counters["rotated_rows"] =
      points->Cells(points->RowsCount(), 11)->End(krv::host::xlUp)->Row() - 6;
  state.counters["shape_rows"] =
      points->Cells(points->RowsCount(), 42)->End(krv::host::xlUp)->Row() - 6;
}
BENCHMARK(BM_CalcAndDrawGeneration)->ArgName("N")->Arg(200)->Unit(benchmark::kMillisecond);

// ---- The hob drawing -------------------------------------------------------------------------

void BM_RunHobProfile(benchmark::State& state) {
  BoundTemplate bound;
  // The worked rack on z 30, β 0, x 0 (kind normal shift), tip diameter 64, one pitch in 20.
  SetCells(*bound.Sheet("wsHobGeneration"),
           {{"C5", krv::Value(30.0)},        {"C6", krv::Value(2.0)},
            {"C7", krv::Value(20.0)},        {"C8", krv::Value(0.0)},
            {"C9", krv::Value("歯直転位係数")}, {"C10", krv::Value(0.0)},
            {"C11", krv::Value(0.0)},        {"C12", krv::Value(0.0)},
            {"C13", krv::Value(64.0)},       {"C17", krv::Value(1.0)},
            {"C18", krv::Value(20.0)},       {"C19", krv::Value(2.5)},
            {"C20", krv::Value(krv::hob::kWorkbookPI)},
            {"C21", krv::Value(4.5)},        {"C22", krv::Value(0.5)},
            {"C23", krv::Value("あり")},       {"C24", krv::Value(3.9)},
            {"C25", krv::Value(35.0)},       {"C26", krv::Value("なし")},
            {"C27", krv::Value(0.0)},        {"C28", krv::Value(0.0)},
            {"C29", krv::Value(0.0)},        {"S17", krv::Value(0.0)},
            {"S18", krv::Value(0.0)}});
  std::string error;
  for (auto _ : state) {
    if (!bound.Command("HobProfileSheet_RunHobProfile", error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  const auto table = bound.Sheet("wsHobProfileTable");
  state.counters["rack_rows"] =
      table->Cells(table->RowsCount(), 6)->End(krv::host::xlUp)->Row() - 3;
  state.counters["contour_points"] =
      table->Cells(table->RowsCount(), 22)->End(krv::host::xlUp)->Row() - 3;
}
BENCHMARK(BM_RunHobProfile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // As krv-workbench does: blocks up to 64 MiB stay in the heap and are reused, not mmapped
  // and faulted in anew on every run (the kernel's first touch of fresh memory costs several
  // ms per MB on some machines and would be measured instead of the code). --fresh_memory
  // leaves the C library's defaults, to show that cost.
  bool fresh = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fresh_memory") == 0) {
      fresh = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (!fresh) {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
