// Block writes and reads of the stand-in's cells: the generation table writes about a million
// rows at once, so the stand-in must cost milliseconds for it, not seconds.
//
// A read returns a fresh array of a million Values (40 MB). The C library gives blocks that
// large straight from the kernel and returns them on free, so every read pays the kernel's
// first touch of 40 MB, which depends on the machine far more than on the stand-in. With
// --reuse_freed_memory the program keeps freed memory for reuse (mallopt), which shows the
// stand-in's own cost; run both to see the split.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <memory>

#include "host/Range.h"
#include "host/Worksheet.h"
#include "workbench/Application.h"
#include "workbench/CellStore.h"
#include "workbench/Workbook.h"

namespace {

using krv::workbench::Application;

// A rows x columns block of Doubles, built once outside the timed loop.
krv::Array NumberBlock(int32_t rows, int32_t columns) {
  krv::Array a = krv::Array::Block(rows, columns);
  double x = 0.25;
  for (krv::Value& v : a.elements()) v = krv::Value(x += 0.5);
  return a;
}

void BM_BlockWrite(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const auto columns = static_cast<int32_t>(state.range(1));
  const auto app = Application::Create("/tmp");
  const krv::host::WorksheetRef ws = app->ThisWorkbook()->Worksheets("wsHobProfileTable");
  const krv::host::RangeRef target = ws->Range(ws->Cells(1, 1), ws->Cells(rows, columns));
  const krv::Value block(NumberBlock(rows, columns));
  for (auto _ : state) {
    target->SetValue(block);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * rows * columns);
}
BENCHMARK(BM_BlockWrite)->Args({1000000, 1})->Args({250000, 4})->Unit(benchmark::kMillisecond);

void BM_BlockRead(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const auto columns = static_cast<int32_t>(state.range(1));
  const auto app = Application::Create("/tmp");
  const krv::host::WorksheetRef ws = app->ThisWorkbook()->Worksheets("wsHobProfileTable");
  const krv::host::RangeRef source = ws->Range(ws->Cells(1, 1), ws->Cells(rows, columns));
  source->SetValue(krv::Value(NumberBlock(rows, columns)));
  for (auto _ : state) {
    krv::Value v = source->GetValue();
    benchmark::DoNotOptimize(v.AsArray().elements().data());
  }
  state.SetItemsProcessed(state.iterations() * rows * columns);
}
BENCHMARK(BM_BlockRead)->Args({1000000, 1})->Args({250000, 4})->Unit(benchmark::kMillisecond);

// A column of texts as the NC output writes one: a text of its own per line.
krv::Value TextColumn(int32_t rows) {
  krv::Array a = krv::Array::Block(rows, 1);
  for (int32_t r = 1; r <= rows; ++r) a(r, 1) = krv::Value("G01 X12.3456 Z-4.5678 F200");
  return krv::Value(std::move(a));
}

// Texts (NC program lines) into a column that holds none yet, as the NC output writes a
// program: each iteration writes into a new workbook, made and dropped with the timer stopped,
// so that every iteration measures the same thing (a first write allocates the column's blocks
// and a copy of each text; a rewrite reuses them).
void BM_TextBlockWrite(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const krv::Value block = TextColumn(rows);
  for (auto _ : state) {
    state.PauseTiming();
    auto app = Application::Create("/tmp");
    krv::host::WorksheetRef ws = app->ThisWorkbook()->Worksheets("ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ");
    krv::host::RangeRef target = ws->Range(ws->Cells(1, 2), ws->Cells(rows, 2));
    state.ResumeTiming();
    target->SetValue(block);
    benchmark::ClobberMemory();
    state.PauseTiming();
    target.reset();
    ws.reset();
    app.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_TextBlockWrite)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same texts written again over those of the previous iteration.
void BM_TextBlockRewrite(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const auto app = Application::Create("/tmp");
  const krv::host::WorksheetRef ws = app->ThisWorkbook()->Worksheets("ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ");
  const krv::host::RangeRef target = ws->Range(ws->Cells(1, 2), ws->Cells(rows, 2));
  const krv::Value block = TextColumn(rows);
  target->SetValue(block);
  for (auto _ : state) {
    target->SetValue(block);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_TextBlockRewrite)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A sparse sheet: one number in every 4,096-row block of 64 columns (16,384 touched blocks).
// Reports the heap the cells take per touched block; a dense block would take 53 KB.
// Measured (Release, x64): 120 bytes per touched block, 2.2 ms for the 16,384 writes.
void BM_SparseSheetMemory(benchmark::State& state) {
  constexpr int32_t kColumns = 64;
  constexpr int32_t kBlocks = krv::host::kMaxRows / krv::workbench::CellStore::kBlockRows;
  double per_block = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto store = std::make_unique<krv::workbench::CellStore>();
    for (int32_t c = 1; c <= kColumns; ++c) {
      for (int32_t b = 0; b < kBlocks; ++b) {
        store->SetNumber(b * krv::workbench::CellStore::kBlockRows + 1, c, 1.5);
      }
    }
    per_block = static_cast<double>(mallinfo2().uordblks - before) / (kColumns * kBlocks);
    benchmark::DoNotOptimize(store.get());
  }
  state.counters["bytes_per_touched_block"] = per_block;
}
BENCHMARK(BM_SparseSheetMemory)->Unit(benchmark::kMillisecond);

}  // namespace


int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--reuse_freed_memory") == 0) {
      mallopt(M_MMAP_THRESHOLD, 1 << 30);
      mallopt(M_TRIM_THRESHOLD, 1 << 30);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

