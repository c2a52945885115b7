/*
 * Enters the demo job's conditions into the zero-E generation sheet and the adjustment sheet cell
 * by cell, as typed input. It then runs the generation of the three processes and returns report
 * text built from what the sheets hold afterwards. ReadFinishingTool captures column C's tool
 * cells so that EnterZeroEConditions can type them back before the fixed pass plan.
 * GenerateProcesses runs columns E and D through library exports, then the generation sheets step,
 * timing each run, and summarizes the coordinate tables. A sheet lookup throws ScriptError when
 * the code name is missing.
 */
#include "workbench/demo/JobConditions.h"

#include <memory>
#include <string_view>
#include <vector>

#include "host/Constants.h"
#include "host/Range.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/demo/GenerationSheetsDemo.h"

namespace krv::workbench {
namespace {

// One cell to type: its address and its value, typed in array order.
struct Typed {
  const char* address;
  krv::Value value;
};

// The job's pass plan: columns E (rough 2), D (rough 1), C (finishing).
const Typed kZeroE[] = {
    {"C13", krv::Value(0.5)},
    {"E14", krv::Value(0.3)},          {"D14", krv::Value(0.1)},           {"C14", krv::Value(0.0)},
    {"E21", krv::Value("往復")},       {"D21", krv::Value("ダウンカット")}, {"C21", krv::Value("アップカット")},
    {"E22", krv::Value("なし")},       {"D22", krv::Value("あり")},         {"C22", krv::Value("なし")},
    {"E23", krv::Value(0.1)},          {"D23", krv::Value(0.1)},           {"C23", krv::Value(0.05)},
    {"D26", krv::Value(0.05)},
    {"E7", krv::Value(300.0)},         {"D7", krv::Value(250.0)},          {"C7", krv::Value(200.0)},
};

// The tool cells of a column that the end-mill form writes: kind, model, rotation, feed and
// nose radius to shank diameter.
constexpr int32_t kToolRows[] = {4, 5, 6, 7, 30, 31, 32, 33, 34, 35};

// Resolves a sheet by code name; a missing sheet, or one that is not a Worksheet, throws instead
// of returning null, so callers can dereference the result directly.
std::shared_ptr<Worksheet> Sheet(Host& host, const char* code_name) {
  auto ws = std::dynamic_pointer_cast<Worksheet>(host.App().Book()->WorksheetByCodeName(code_name));
  if (!ws) throw ScriptError(std::string("the template has no sheet ") + code_name);
  return ws;
}

// Types one cell as a user does, into the protected sheet: a locked cell refuses the input.
void Type(Host& host, Worksheet& ws, const std::string& address, const krv::Value& value) {
  // AfterCommand follows every single cell, so each entry is processed before the next one is
  // typed.
  ws.Range(address)->SetValueTyped(value);
  host.App().AfterCommand();
}

// The cells of a range on one line, separated by spaces ("''" for an empty cell).
std::string Joined(const krv::Value& v) {
  // A single cell gives its display text, or '' when it is empty.
  if (!v.IsArray()) return v.IsEmpty() ? "''" : DisplayText(v);
  std::string out;
  const krv::Array& a = v.AsArray();
  // Walks row by row across both bounds: a 2x3 range C14:E15 yields C14 D14 E14 C15 D15 E15 on one
  // line.
  for (int32_t r = a.LBound(1); r <= a.UBound(1); ++r)
    for (int32_t c = a.LBound(2); c <= a.UBound(2); ++c)
      out += (out.empty() ? "" : " ") + (a(r, c).IsEmpty() ? std::string("''") : DisplayText(a(r, c)));
  return out;
}

std::string Cells(Worksheet& ws, const std::string& address) {
  return Joined(ws.Range(address)->GetValue());
}

std::string Row(Worksheet& ws, const char* label, int32_t row) {
  const std::string n = std::to_string(row);
  // For row 14 the range is C14:E14, so each report line shows the finishing, rough 1 and rough 2
  // values in that column order.
  return std::string("  ") + label + " (row " + n + ", C D E): " + Cells(ws, "C" + n + ":E" + n) + "\n";
}

int32_t LastRow(Worksheet& ws, int32_t column) {
  // Goes from the sheet's last row upward to the first filled cell of the column, which gives the
  // last used row.
  return ws.Cells(ws.RowsCount(), column)->End(host::xlUp)->Row();
}

}  // namespace

ToolCells ReadFinishingTool(Host& host) {
  const auto ws = Sheet(host, "wsZeroEGeneration");
  ToolCells tool;
  for (const int32_t row : kToolRows)
    tool.emplace_back("C" + std::to_string(row), ws->Cells(row, 3)->GetValue());
  return tool;
}

std::string EnterZeroEConditions(Host& host, const ToolCells& finishing_tool) {
  const auto ws = Sheet(host, "wsZeroEGeneration");
  // The tool is typed first, then the pass plan in kZeroE order, each cell through Type.
  for (const auto& [address, value] : finishing_tool) Type(host, *ws, address, value);
  for (const Typed& t : kZeroE) Type(host, *ws, t.address, t.value);

  // The report reads every value back from the sheet rather than echoing kZeroE, so it shows what
  // the sheet actually kept.
  std::string out = "zero-E conditions on " + ws->Name() +
                    " (column C's tool typed back to the sample end mill): start C13 " +
                    DisplayText(ws->Range("C13")->GetValue()) + "\n";
  out += Row(*ws, "final value", 14);
  out += Row(*ws, "direction", 21);
  out += Row(*ws, "two stages", 22);
  out += Row(*ws, "cut 1", 23);
  out += Row(*ws, "start 1", 24);
  out += Row(*ws, "switch", 25);
  out += Row(*ws, "cut 2", 26);
  out += Row(*ws, "feed", 7);
  out += Row(*ws, "tool kind", 4);
  out += Row(*ws, "model", 5);
  out += Row(*ws, "positions", 15);
  out += Row(*ws, "nose radius", 30);
  out += Row(*ws, "tip width", 31);
  return out;
}

std::string EnterAdjustments(Host& host) {
  const auto hob = Sheet(host, "wsHobGeneration");
  const auto ws = Sheet(host, "wsAdjustNcOutput");
  const Typed cells[] = {
      {"C7", krv::Value(15.0)},   {"C8", krv::Value(-15.0)},
      {"G25", krv::Value(0.005)}, {"G26", krv::Value(-0.003)},
  };
  // G15 to G22 are set to 0 one at a time before the four fixed cells are typed.
  for (int32_t row = 15; row <= 22; ++row) Type(host, *ws, "G" + std::to_string(row), krv::Value(0.0));
  for (const Typed& t : cells) Type(host, *ws, t.address, t.value);

  std::string out = "adjustment sheet " + ws->Name() + ":\n";
  // O5:O8, O10 and O15 are only read here; none of them is typed.
  out += "  gear O5:O8 (formulas of " + hob->Name() + "): " + Cells(*ws, "O5:O8") + "\n";
  out += "  tip diameter O10 " + Cells(*ws, "O10") + ", lead O15 " + Cells(*ws, "O15") +
         " (formulas; hand C4 " + Cells(*ws, "C4") + ")\n";
  out += "  Z positions C7 " + Cells(*ws, "C7") + ", C8 " + Cells(*ws, "C8") +
         "; lead adjustments G15:G22 " + Cells(*ws, "G15:G22") + "; profile adjustments G25 " +
         Cells(*ws, "G25") + ", G26 " + Cells(*ws, "G26") + "\n";
  return out;
}

std::string GenerateProcesses(Host& host, DemoTimings& timings) {
  // Returns an empty result when the rough-2 export is missing, so the caller gets no block.
  if (!host.Lib().Find("ToolSpecCheckModule_RunGenerationCalcE")) return "";
  const auto zero_e = Sheet(host, "wsZeroEGeneration");
  const auto coords = Sheet(host, "wsZeroECoords");
  // The zero-E sheet is made visible and selected before the runs.
  zero_e->SetVisible(host::xlSheetVisible);
  zero_e->Select();
  const std::pair<const char*, const char*> runs[] = {
      {"ToolSpecCheckModule_RunGenerationCalcE", "generation run, column E (rough 2, 20 positions)"},
      {"ToolSpecCheckModule_RunGenerationCalcD", "generation run, column D (rough 1, 20 positions)"},
  };
  // E runs before D, and each run is timed separately; a call status other than Ok throws inside
  // the timed block.
  for (const auto& [export_name, label] : runs) {
    const char* name = export_name;  // a lambda captures a variable, not a binding (clang 14)
    Timed(timings, label, [&] {
      if (host.Call(name, {}, nullptr) != CallStatus::Ok)
        throw ScriptError(std::string("the library could not run ") + name);
      host.App().AfterCommand();
    });
  }
  std::vector<DemoLine> lines;
  // The finishing column comes from the generation sheets step, whose lines are collected here and
  // reported below.
  Timed(timings, "generation sheets step, column C (finishing, 50 positions) and its report",
        [&] { AppendGenerationSheetsDemo(host, lines); });

  std::string out = "the three processes generated:\n";
  for (const DemoLine& line : lines) out += "  " + line.label + ": " + DisplayText(line.value) + "\n";
  // The coordinate tables: six columns from row 8 per process, B finishing, H rough 1,
  // N rough 2.
  out += "coordinate tables on " + coords->Name() + " (rows; first row):\n";
  // Columns 14, 8 and 2 are N, H and B; each table occupies six columns starting at its column.
  const std::pair<const char*, int32_t> tables[] = {{"E rough 2", 14}, {"D rough 1", 8}, {"C finishing", 2}};
  for (const auto& [label, column] : tables) {
    // Data starts at row 8, so the count is last − 7: a last row of 57 gives 50 rows, and a last
    // row above row 8 counts as 0.
    const int32_t last = LastRow(*coords, column);
    out += std::string("  ") + label + ": " + std::to_string(last >= 8 ? last - 7 : 0) + "; " +
           Joined(coords->Range(coords->Cells(8, column), coords->Cells(8, column + 5))->GetValue()) +
           "\n";
  }
  return out;
}

}  // namespace krv::workbench
