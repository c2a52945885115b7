// The NC output form's create action and both file exports for the seven program kinds of 300
// passes each (rough 2, rough 1, both finishing flanks, the three tooth-alignment programs):
// the built library loaded and bound to the stand-in's template workbook as krv-workbench binds
// it, the grid holding one row per kind, the files written into a temporary folder (Yes to
// overwriting from the second round on). Target: under 20 ms a round.
//
// The host syncs every file it writes to disk (five a round); the folder is made under
// TMPDIR, so TMPDIR=/dev/shm measures the round without the disk's sync time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/Constants.h"
#include "host/Range.h"
#include "runtime/Array.h"
#include "runtime/Value.h"
#include "tests/support/NcInputs.h"
#include "workbench/Application.h"
#include "workbench/Dialogs.h"
#include "workbench/Forms.h"
#include "workbench/Host.h"
#include "workbench/MessageBoxes.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace {

namespace fs = std::filesystem;
using krv::Value;

constexpr int32_t kPasses = 300;

class NcRun {
 public:
  explicit NcRun(const fs::path& dir)
      : dir_(dir), out_(dir / "nc"), app_(krv::workbench::MakeTemplate(dir.string())) {
    fs::create_directories(out_);
    boxes_->SetDefaultAnswer(krv::workbench::ScriptedMessageBoxes::kFirstButton);
    app_->SetMessageBoxResponder(boxes_);
    // The library of this build tree (bin/../lib), as the command loads it.
    host_ = std::make_unique<krv::workbench::Host>(app_, krv::workbench::HostOptions{});
    if (host_->Bind() != 1) throw std::runtime_error("the library did not bind");
  }
  ~NcRun() { host_->TearDown(); }

  /// The form, the plan, the pass tables and the grid of the seven kinds.
  void Prepare() {
    Form();
    Call("NcOutputSettings_FillSettingLists");
    const std::pair<const char*, Value> form[] = {
        {"ComboBox16", Value("FANUC MELDAS")}, {"ComboBox17", Value("デフォルト")},
        {"TextBox_MP", Value("O6000")},         {"TextBox_PC", Value("GEAR")},
        {"TextBox_P2", Value("O6044")},         {"TextBox_P3", Value("O6045")},
        {"TextBox_C_ROUGH2", Value("O6014")},   {"TextBox_C_ROUGH1", Value("O6013")},
        {"TextBox_C_FINISH_L", Value("O6011")}, {"TextBox_C_FINISH_R", Value("O6012")},
        {"TextBox_C_CENT_ROUGH2", Value("O6021")}, {"TextBox_C_CENT_ROUGH1", Value("O6022")},
        {"TextBox_C_CENT_FINISH", Value("O6023")}, {"CheckBox_integrat", Value(false)},
        {"CheckBox1", Value(true)}, {"CheckBox2", Value(true)}, {"CheckBox3", Value(true)},
        {"ComboBox14", Value("NC")}, {"ComboBox15", Value("txt")},
        {"ToggleButton1", Value(true)}, {"ToggleButton2", Value(true)},
        {"ToggleButton3", Value(true)}};
    for (const auto& [control, value] : form) Set(control, value);
    for (int i = 1; i <= 6; ++i)
      Set("TextBox_PP" + std::to_string(i), Value("O603" + std::to_string(i)));

    // The gear and its adjustments, typed as the NC tests type them.
    for (const auto& [address, v] : krv::test::kAdjustNcOutputCells)
      SetCell("wsAdjustNcOutput", address, Value(v));
    // The plan: rough 2 from 1.0 to 0.6, rough 1 to 0.2, finishing to 0.1, one stage each.
    SetCell("wsZeroEGeneration", "C13", Value(1.0));
    const struct {
      const char* column;
      double final_value, cut;
    } plan[] = {{"E", 0.6, 0.2}, {"D", 0.2, 0.2}, {"C", 0.1, 0.05}};
    for (const auto& p : plan) {
      const std::string c = p.column;
      SetCell("wsZeroEGeneration", (c + "14").c_str(), Value(p.final_value));
      SetCell("wsZeroEGeneration", (c + "21").c_str(), Value("往復"));
      SetCell("wsZeroEGeneration", (c + "22").c_str(), Value("なし"));
      SetCell("wsZeroEGeneration", (c + "23").c_str(), Value(p.cut));
    }

    // 300 passes in every block: kinds 1 to 4 on the zero-E coordinates, 5 to 7 on the
    // tooth-alignment coordinates.
    for (const char* sheet : {"wsZeroECoords", "wsCenteringCoords"})
      for (const int32_t t : {14, 8, 2}) SetPasses(sheet, t);

    const char* stages[] = {"歯面粗2_1", "歯面粗1_1", "歯面仕上げ_左歯面_1", "歯面仕上げ_右歯面_1",
                            "歯合わせ_粗2_1", "歯合わせ_粗1_1", "歯合わせ_仕上げ_1"};
    const char* programs[] = {"O6014", "O6013", "O6011", "O6012", "O6021", "O6022", "O6023"};
    for (int r = 1; r <= 9; ++r) {
      auto& list = Form().Control("ComboBox" + std::to_string(r));
      list.SetVisible(r <= 7);
      if (r > 7) continue;
      list.SetValue(Value(stages[r - 1]));
      Set("TextBox" + std::to_string(r + 40), Value(programs[r - 1]));
      Set("TextBox" + std::to_string(r), Value("T0" + std::to_string(r)));
      Set("TextBox" + std::to_string(r + 10), Value("D0" + std::to_string(r)));
      Set("TextBox" + std::to_string(r + 20), Value("1200"));
      Set("TextBox" + std::to_string(r + 30), Value("300"));
    }
  }

  /// One round: create, then export the main and the coordinate programs.
  void Round() {
    boxes_->ClearBoxes();
    Create();
    Export();
  }
  /// The create action: both program sheets written.
  void Create() {
    std::vector<Value> self{Value(krv::ObjectRef(Form().shared_from_this()))};
    Call("NcOutputForm_CreateNcPrograms", self);
  }
  /// The main and the coordinate programs written to their files.
  void Export() {
    host_->Dialogs().Choose(out_.string());
    Call("NcFileExport_ExportMainNcProgram");
    host_->Dialogs().Choose(out_.string());
    Call("NcFileExport_ExportCoordNcPrograms");
  }
  void ClearBoxes() { boxes_->ClearBoxes(); }

  /// The boxes of the last round that were not the exports' reports or overwrite questions.
  std::vector<std::string> Complaints() const {
    std::vector<std::string> out;
    for (const auto& b : boxes_->Boxes())
      if (b.prompt.find("作成しました") == std::string::npos &&
          b.prompt.find("上書き") == std::string::npos)
        out.push_back(b.prompt);
    return out;
  }
  std::size_t Files() const {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(out_)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
  std::uintmax_t MainFileSize() const { return fs::file_size(out_ / "O6000.NC"); }

 private:
  krv::workbench::Form& Form() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      for (const auto& f : host_->FormsPackage().LoadedForms())
        if (f->Name() == "NcOutputForm" && f->Loaded() && f->Visible()) return *f;
      Call("NcOutputSettings_MarkComputedProcesses");
      for (const auto& f : host_->FormsPackage().LoadedForms())
        if (f->Name() == "NcOutputForm") f->Show(krv::host::vbModeless);
    }
    throw std::runtime_error("no NC output form");
  }
  void Set(const std::string& control, const Value& v) { Form().Control(control).SetValue(v); }
  void SetCell(const char* code_name, const char* address, const Value& v) {
    const auto ws = app_->Book()->WorksheetByCodeName(code_name);
    ws->Unprotect();
    ws->Range(address)->SetValue(v);
  }
  /// Rows 8 to 307 of columns t .. t + 2, in one write.
  void SetPasses(const char* code_name, int32_t t) {
    const auto ws = app_->Book()->WorksheetByCodeName(code_name);
    ws->Unprotect();
    krv::Array block = krv::Array::Block(kPasses, 3);
    for (int32_t i = 1; i <= kPasses; ++i) {
      block(i, 1) = Value(60.0 - 0.01 * i);
      block(i, 2) = Value(20.0 + 0.005 * i);
      block(i, 3) = Value(0.001 * (kPasses - i));
    }
    ws->Range(ws->Cells(8, t), ws->Cells(7 + kPasses, t + 2))->SetValue(Value(std::move(block)));
  }
  void Call(const std::string& name) {
    std::vector<Value> none;
    Call(name, none);
  }
  void Call(const std::string& name, std::vector<Value>& args) {
    Value result;
    if (host_->Call(name, args, &result) != krv::workbench::CallStatus::Ok)
      throw std::runtime_error("cannot call " + name);
  }

  fs::path dir_, out_;
  std::shared_ptr<krv::workbench::Application> app_;
  std::shared_ptr<krv::workbench::ScriptedMessageBoxes> boxes_ =
      std::make_shared<krv::workbench::ScriptedMessageBoxes>();
  std::unique_ptr<krv::workbench::Host> host_;
};

enum class Part { CreateAndExport, CreateOnly, ExportOnly };

void RunRounds(benchmark::State& state, Part part) {
  const fs::path dir =
      fs::temp_directory_path() / ("krv-bench-nc-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    NcRun run(dir);
    run.Prepare();
    run.Round();  // the first round writes the files; later ones answer Yes to overwriting
    const std::vector<std::string> complaints = run.Complaints();
    if (!complaints.empty()) {
      state.SkipWithError(("the run was refused: " + complaints.front()).c_str());
    } else if (run.Files() != 5) {
      state.SkipWithError("expected the main and four coordinate program files");
    } else {
      for (auto _ : state) {
        run.ClearBoxes();
        if (part != Part::ExportOnly) run.Create();
        if (part != Part::CreateOnly) run.Export();
      }
      state.counters["main_bytes"] = static_cast<double>(run.MainFileSize());
      state.SetItemsProcessed(state.iterations() * 7 * kPasses);
    }
  }
  fs::remove_all(dir);
}

// The measure of the target: create and export.
void BM_CreateAndExportSevenKinds(benchmark::State& state) {
  RunRounds(state, Part::CreateAndExport);
}
BENCHMARK(BM_CreateAndExportSevenKinds)->Unit(benchmark::kMillisecond);
// Its two halves: the sheets written, and the five files (each synced to disk by the host).
void BM_CreateSevenKinds(benchmark::State& state) { RunRounds(state, Part::CreateOnly); }
BENCHMARK(BM_CreateSevenKinds)->Unit(benchmark::kMillisecond);
void BM_ExportSevenKinds(benchmark::State& state) { RunRounds(state, Part::ExportOnly); }
BENCHMARK(BM_ExportSevenKinds)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
