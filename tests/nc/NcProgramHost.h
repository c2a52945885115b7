// The NC program writers through the built library: the template workbook with the NC output
// form's default instance shown, pass tables and form settings filled by the test itself.
#pragma once

#include <array>
#include <utility>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Constants.h"
#include "host/Range.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "tests/nc/NcHost.h"
#include "tests/support/NcInputs.h"
#include "tests/support/BuildPaths.h"
#include "workbench/Forms.h"

namespace krv::test {

using Pass = std::array<double, 3>;

class NcProgramHost : public NcHost {
 protected:
  workbench::Form& NcForm() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      for (const auto& f : host->FormsPackage().LoadedForms())
        if (f->Name() == "NcOutputForm" && f->Loaded()) return *f;
      Call("NcOutputSettings_MarkComputedProcesses");
      for (const auto& f : host->FormsPackage().LoadedForms())
        if (f->Name() == "NcOutputForm") f->Show(host::vbModeless);
    }
    throw std::runtime_error("no NC output form");
  }
  void Set(const std::string& control, const Value& v) { NcForm().Control(control).SetValue(v); }

  /// Stage lists: the first stages.size() shown with those values, the others hidden.
  void ChooseStages(const std::vector<std::string>& stages) {
    for (int r = 1; r <= 9; ++r) {
      auto& list = NcForm().Control("ComboBox" + std::to_string(r));
      const bool shown = r <= static_cast<int>(stages.size());
      list.SetVisible(shown);
      if (shown) list.SetValue(Value(stages[r - 1]));
    }
  }

  /// The FANUC master as the first golden check sets it up.
  void FanucMaster() {
    Set("ComboBox16", Value("FANUC MELDAS"));
    Set("TextBox_PP4", Value("O6034"));
    Set("TextBox_P2", Value("O6044"));
    Set("TextBox_P3", Value("O6045"));
    Set("TextBox_C_ROUGH2", Value("O6014"));
    Set("TextBox_C_ROUGH1", Value("O6013"));
    Set("TextBox_C_FINISH_L", Value("O6011"));
    Set("TextBox_C_FINISH_R", Value("O6012"));
    SetCell("wsDbLink", "K4", Value("ROUGH2"));
  }

  /// The main program's inputs: a 40-tooth gear (mn 2.5, 20°, 15°), adjustments, sub-program
  /// numbers O6031..O6036, and rough 2 planned in one stage from 1.0 to 0.2 by 0.2 (4 passes).
  void MainInputs() {
    FanucMaster();
    Set("TextBox_MP", Value("O6000"));
    Set("TextBox_PC", Value("GEAR"));
    for (int i = 1; i <= 6; ++i)
      Set("TextBox_PP" + std::to_string(i), Value("O603" + std::to_string(i)));
    for (const auto& [a, v] : kAdjustNcOutputCells) SetCell("wsAdjustNcOutput", a, Value(v));
    // Rough 2 planned in one stage: from 1.0 to 0.2 with cuts of 0.2 (four passes).
    Set("CheckBox1", Value(true));
    SetCell("wsZeroEGeneration", "C13", Value(1.0));
    SetCell("wsZeroEGeneration", "E14", Value(0.2));
    SetCell("wsZeroEGeneration", "E21", Value("往復"));
    SetCell("wsZeroEGeneration", "E22", Value("なし"));
    SetCell("wsZeroEGeneration", "E23", Value(0.2));
  }

  void SetCell(const char* code_name, const char* address, const Value& v) {
    auto ws = Sheet(code_name);
    ws->Unprotect();
    ws->Range(address)->SetValue(v);
  }

  /// A pass table block from row 8 of column t (three columns), in one write.
  void SetPasses(const char* code_name, int t, const std::vector<Pass>& passes) {
    auto ws = Sheet(code_name);
    ws->Unprotect();
    ws->Range(ws->Cells(8, t), ws->Cells(500, t + 5))->ClearContents();
    if (passes.empty()) return;
    Array block = Array::Block(static_cast<int32_t>(passes.size()), 3);
    for (std::size_t i = 0; i < passes.size(); ++i)
      for (int c = 0; c < 3; ++c) block(static_cast<int32_t>(i) + 1, c + 1) = Value(passes[i][c]);
    ws->Range(ws->Cells(8, t), ws->Cells(7 + static_cast<int32_t>(passes.size()), t + 2))
        ->SetValue(Value(std::move(block)));
  }

  /// The macro-variable name list "#" & (500 + k), k = 0..53.
  static Array Names() {
    Array names = Array::Vector(0, 53);
    for (int k = 0; k <= 53; ++k) names(k) = Value("#" + std::to_string(500 + k));
    return names;
  }

  /// Column `column` of a sheet from row 1 to `last`, as texts ("" for an empty cell).
  std::vector<std::string> ColumnTexts(const char* code_name, int column, int last) {
    auto ws = Sheet(code_name);
    const Value v = ws->Range(ws->Cells(1, column), ws->Cells(last, column))->GetValue();
    std::vector<std::string> out;
    const Array& a = v.AsArray();
    for (int r = 1; r <= a.Extent(1); ++r) out.push_back(ToTextOrEmpty(a(r, 1)));
    return out;
  }

  /// Runs CreateCoordNcPrograms with the given list; returns abortResult.
  int16_t CreateCoord(Array names = Names()) {
    std::vector<Value> args{Value(std::move(names)), Value(int16_t{0})};
    Call("CoordNcProgram_CreateCoordNcPrograms", args);
    return CInt(args[1]);
  }

  /// The lines of a golden file (CR LF lines).
  static std::vector<std::string> GoldenLines(const std::string& relative) {
    std::ifstream in(std::string(krv::test::BuildPath("KRV_NC_GOLDEN_DIR")) + "/" + relative,
                     std::ios::binary);
    if (!in) throw std::runtime_error("missing golden " + relative);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string all = ss.str();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < all.size()) {
      const std::size_t end = all.find("\r\n", start);
      if (end == std::string::npos) throw std::runtime_error("a line without CR LF");
      lines.push_back(all.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
};

}  // namespace krv::test
