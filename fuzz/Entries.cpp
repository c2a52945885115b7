/*
 * Feeds arbitrary bytes to three library surfaces and aborts on any broken invariant. The surfaces
 * are formulas parsed and evaluated against synthetic cells, workbook files opened and saved twice
 * through a per-process temporary folder, and values of each kind passed through the conversion
 * and formatting routines. A RuntimeError is the accepted way for bad input to fail and is
 * swallowed. On the workbook path it must also carry err::kHost. Anything else that escapes an
 * entry, like a Require failure, ends the run as a finding.
 */
#include "fuzz/Entries.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"
#include "workbench/Application.h"
#include "workbench/Formula.h"
#include "workbench/Workbook.h"
#include "workbench/WorkbookFile.h"

namespace krv::fuzz {
namespace {

// Uses abort rather than a throw, so none of the RuntimeError handlers below can absorb a broken
// invariant.
void Require(bool invariant) {
  if (!invariant) std::abort();
}

void RequireFinite(double d) { Require(std::isfinite(d)); }

// Cells of every kind, by position: numbers, texts (numeric or not), logical values, dates,
// error values and blanks.
class Cells final : public workbench::FormulaContext {
 public:
  krv::Value CellValue(int32_t sheet, int32_t row, int32_t column) override {
    // Example: sheet 0, row 1, column 1 gives (7 + 3 + 0) % 9 = 1, the numeric text "12.5".
    // Remainders 7 and 8, and negative remainders from negative positions, fall to the blank
    // default.
    switch ((row * 7 + column * 3 + sheet) % 9) {
      case 0: return krv::Value(row * 0.5 - column);
      case 1: return krv::Value("12.5");
      case 2: return krv::Value("text");
      case 3: return krv::Value(row % 2 == 0);
      case 4: return krv::Value::Date(45000.25);
      case 5: return krv::Value::Error(krv::kErrValue);
      case 6: return krv::Value(1e308);
      default: return {};
    }
  }
  workbench::ExternalFunction Resolve(std::string_view name) override {
    // An empty name or one starting with 'X' resolves to nothing, for the unknown-function path.
    // Other names get a function that answers NaN for no arguments and raises for more than two.
    if (name.empty() || name[0] == 'X') return {};
    return [](std::vector<krv::Value>& args) -> krv::Value {
      if (args.empty()) return krv::Value(std::nan(""));
      if (args.size() > 2) throw RuntimeError(err::kInvalidArgument);
      return args.front();
    };
  }
};

std::string Bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

void Formula(const uint8_t* data, size_t size) {
  const std::string text = Bytes(data, size);
  // Only these two names map to sheet indexes, 0 and 1; every other sheet reference is unknown.
  const workbench::SheetLookup sheets = [](std::string_view name) -> std::optional<int32_t> {
    if (name == "Sheet1") return 0;
    if (name == "other sheet") return 1;
    return std::nullopt;
  };
  try {
    const auto f = workbench::Formula::Parse(text, 0, sheets, 1, 1);
    Cells cells;
    const krv::Value v = f.Evaluate(cells);
    Require(!v.IsEmpty());
    if (v.kind() == Kind::Double) RequireFinite(v.AsDouble());
    if (v.IsString()) Require(krv::detail::CharCount(v.AsString()) <= workbench::kMaxCellTextLength);
    // The rewritten text parses again to the same text.
    const auto again = workbench::Formula::Parse(f.Text(), 0, sheets);
    Require(again.Text() == f.Text());
  } catch (const RuntimeError&) {
  }
}

void Workbook(const uint8_t* data, size_t size) {
  // One folder per process, removed when it ends.
  static const struct Folder {
    // The process id in the name keeps parallel fuzzing processes from sharing files.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("krv-fuzz-workbook-" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ec;
      // The error_code overload keeps cleanup at exit from throwing.
      std::filesystem::remove_all(path, ec);
    }
  } folder;
  const std::filesystem::path& dir = folder.path;
  const std::string in = (dir / "in.krvbook").string();
  const std::string first = (dir / "first.krvbook").string();
  const std::string second = (dir / "second.krvbook").string();
  {
    // The inner scope closes the stream, so the bytes are flushed before OpenWorkbook reads the
    // file.
    std::ofstream out(in, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::shared_ptr<workbench::Application> app;
  try {
    app = workbench::OpenWorkbook(in);
  } catch (const RuntimeError& e) {
    // A file that fails to open may only fail with the host error; any other number aborts.
    Require(e.number() == err::kHost);
    return;
  }
  try {
    workbench::SaveWorkbook(*app->Book(), first);
  } catch (const RuntimeError& e) {
    Require(e.number() == err::kHost);
    return;
  }
  // What was saved opens, and saves to the same document.
  const auto reopened = workbench::OpenWorkbook(first);
  workbench::SaveWorkbook(*reopened->Book(), second);
  // The first save may differ from the input, but a second save of the saved file must match it
  // byte for byte.
  Require(ReadFile(first) == ReadFile(second));
}

void Conversions(const uint8_t* data, size_t size) {
  // Empty input returns at once, since byte 0 picks the kind.
  if (size == 0) return;
  const uint8_t pick = data[0];
  double d = 0;
  // d takes the eight bytes after the pick only when all are present and stays 0 otherwise.
  if (size >= 9) std::memcpy(&d, data + 1, sizeof d);
  const std::string rest = Bytes(data + 1, size - 1);
  krv::Value v;
  switch (pick % 12) {
    case 0: break;
    case 1: v = krv::Value::Null(); break;
    case 2: v = krv::Value(size > 1 && data[1] % 2 == 1); break;
    // Example: bytes 0x12, 0x34 give 0x1234 = 4660. Combined values from 0x8000 up become negative
    // on the int16_t cast.
    case 3: v = krv::Value(static_cast<int16_t>(size > 2 ? (data[1] << 8) | data[2] : 0)); break;
    case 4: {
      uint32_t bits = 0;
      if (size > 4) std::memcpy(&bits, data + 1, sizeof bits);
      v = krv::Value(static_cast<int32_t>(bits));
      break;
    }
    case 5: v = krv::Value(d); break;
    case 6: v = krv::Value::Date(d); break;
    case 7: case 8: v = krv::Value(rest); break;
    // The error number is the input length.
    case 9: v = krv::Value::Error(static_cast<int32_t>(size)); break;
    case 10: v = krv::Value::Nothing(); break;
    case 11: {
      krv::Array a = krv::Array::Vector(0, 1);
      a(0) = krv::Value(d);
      v = krv::Value(std::move(a));
      break;
    }
  }
  // A returned number must be finite, and a RuntimeError counts as an accepted rejection.
  const auto Number = [](auto fn) {
    try {
      RequireFinite(static_cast<double>(fn()));
    } catch (const RuntimeError&) {
    }
  };
  // Results are discarded: only crashes and aborts count here.
  const auto Text = [](auto fn) {
    try {
      (void)fn();
    } catch (const RuntimeError&) {
    }
  };
  Number([&] { return krv::ToDouble(v); });
  Number([&] { return krv::CDbl(v); });
  Number([&] { return krv::CDate(v); });
  Number([&] { return krv::CInt(v); });
  Number([&] { return krv::CLng(v); });
  // Maps the logical result to 0 or 1 so that Number can check it.
  Number([&] { return krv::CBool(v) ? 1 : 0; });
  Number([&] { return krv::CInt(d); });
  Number([&] { return krv::CLng(d); });
  Number([&] { return krv::Val(rest); });
  // The digit count runs from 0 to 19, from size % 20.
  Number([&] { return krv::Round(d, size % 20); });
  Text([&] { return krv::ToText(v); });
  Text([&] { return krv::ToTextOrEmpty(v); });
  Text([&] { return krv::DoubleToText(d); });
  Text([&] { return krv::Format(v, ""); });
  // Caps the fuzzed format text at its first 16 bytes.
  Text([&] { return krv::Format(v, rest.substr(0, 16)); });
  Text([&] { return krv::Format(d, "0.000"); });
  (void)krv::IsNumeric(v);
  (void)krv::IsNumericText(rest);
}

}  // namespace krv::fuzz
