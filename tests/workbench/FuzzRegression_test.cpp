// Every input a fuzzer or the hostile-input probe found harmful, fed again through the entry
// the fuzzer drives (fuzz/Entries.h): none may crash, hang, exhaust memory or break an
// invariant. The inputs are small and kept in tests/workbench/fuzz-inputs/<entry>/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/Entries.h"
#include "runtime/Errors.h"
#include "tests/support/BuildPaths.h"
#include "workbench/WorkbookFile.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const char* entry) {
  std::vector<fs::path> files;
  const fs::path folder = fs::path(krv::test::BuildPath("KRV_FUZZ_INPUTS")) / entry;
  for (const auto& e : fs::directory_iterator(folder)) {
    files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Feed(const char* entry, void (*fn)(const uint8_t*, size_t), size_t at_least) {
  const auto files = Inputs(entry);
  EXPECT_GE(files.size(), at_least);
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    const std::string bytes = Bytes(f);
    fn(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

TEST(FuzzRegression, FormulaInputs) { Feed("formula", krv::fuzz::Formula, 7); }
TEST(FuzzRegression, WorkbookInputs) { Feed("workbook", krv::fuzz::Workbook, 11); }
TEST(FuzzRegression, ConversionInputs) { Feed("conversions", krv::fuzz::Conversions, 5); }

// The hostile workbook files are refused with the host's error; the sparse sheet opens.
TEST(FuzzRegression, HostileWorkbooksAreRefusedWithTheHostsError) {
  for (const fs::path& f : Inputs("workbook")) {
    SCOPED_TRACE(f.filename().string());
    if (f.filename() == "sparse-sheet" || f.filename() == "whole-sheet-sum") {
      EXPECT_NO_THROW(krv::workbench::OpenWorkbook(f.string()));
      continue;
    }
    try {
      krv::workbench::OpenWorkbook(f.string());
      ADD_FAILURE() << "opened";
    } catch (const krv::RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004);
    }
  }
}

}  // namespace
