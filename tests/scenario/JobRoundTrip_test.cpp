// A saved job gives its own NC programs again: the demo's job with its own start value and
// adjustments, its programs created and exported, saved; then loaded into a new workbook and
// into one that holds another job's values, its processes generated and its programs created
// and exported again: every NC file equal byte for byte to the first export, also with the
// profile and bias options and the inputs of the profile shape and the lead reflection typed to
// the job's own values, with texts that read as numbers in the program comment and the stage
// grid and the bias width reference position typed. A row stored without the appended cells
// loads with them cleared and named, and creation is refused; an export right after a load
// writes no other job's program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Constants.h"
#include "host/Database.h"
#include "host/MessageBox.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "runtime/Convert.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TempFolder.h"
#include "workbench/Address.h"
#include "workbench/Application.h"
#include "workbench/DatabaseFiles.h"
#include "workbench/Demo.h"
#include "workbench/Dialogs.h"
#include "workbench/Forms.h"
#include "workbench/Host.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/demo/JobConditions.h"
#include "workbench/template/Template.h"

namespace krv::workbench {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLoadSaveQuestion = "データベースに現在のデータを保存しますか？";
constexpr std::string_view kOverwriteQuestion = "上書きしますか？";
constexpr std::string_view kWrittenNotice = "を作成しました。";

// Every box, recorded: Yes to an export's overwrite question, No to the load's save question
// and to the close question, OK to the rest.
class RecordedBoxes final : public host::MessageBoxResponder {
 public:
  int32_t MsgBox(const std::string& prompt, int32_t style,
                 const std::optional<std::string>&) override {
    shown.push_back(prompt);
    const int32_t buttons = style & 0xF;
    if (buttons == host::vbYesNo && prompt.ends_with(kOverwriteQuestion)) return host::vbYes;
    if (buttons == host::vbYesNo || buttons == host::vbYesNoCancel) return host::vbNo;
    return host::vbOK;
  }
  std::vector<std::string> shown;
};

// A cell the NC programs read that the job keeps besides the layout's first elements.
struct ProgramInput {
  const char* sheet;
  const char* address;
  double own;    // the saved job's
  double other;  // the other job's, in the workbook the job is loaded into
};
constexpr ProgramInput kProgramInputs[] = {
    {"wsZeroEGeneration", "C13", 0.6, 0.8},     {"wsAdjustNcOutput", "G15", 300, 250},
    {"wsAdjustNcOutput", "G16", 0.011, 0.021},  {"wsAdjustNcOutput", "G17", 280, 260},
    {"wsAdjustNcOutput", "G18", -0.012, 0.022}, {"wsAdjustNcOutput", "G19", -700, -600},
    {"wsAdjustNcOutput", "G20", 0.013, -0.023}, {"wsAdjustNcOutput", "G21", -690, -610},
    {"wsAdjustNcOutput", "G22", -0.014, 0.024}, {"wsAdjustNcOutput", "G25", 0.004, 0.02},
    {"wsAdjustNcOutput", "G26", -0.002, -0.01},
};

// The inputs of the calculations a user runs after a load, typed with the job's own values
// when the profile and bias options are used: the lead calculation's (E8, F8 and column U of
// the lead sheet), the bias width reference position E18 that the main program writes as #549,
// and the diameters of the three profile points.
constexpr ProgramInput kCalculationInputs[] = {
    {"wsLeadModification", "E8", 0.006, 0.001},     {"wsLeadModification", "F8", -0.003, 0.002},
    {"wsLeadModification", "U4", 24, 21},           {"wsLeadModification", "U5", 20, 17},
    {"wsLeadModification", "U6", -2, -1},           {"wsLeadModification", "U7", -22, -19},
    {"wsLeadModification", "U10", -2, -1},          {"wsLeadModification", "U11", -22, -18},
    {"wsLeadModification", "U26", -5, -4},          {"wsLeadModification", "U27", -12, -9},
    {"wsLeadModification", "U28", -19, -15},        {"wsLeadModification", "E18", 12.5, 7.5},
    {"wsProfileModification", "C5", 66.2, 65.5},
    {"wsProfileModification", "C6", 64.8, 64.5},    {"wsProfileModification", "C7", 61.2, 62},
};
constexpr const char* kReflectProfileBox = "CheckBox_reflectPA";

// What the NC programs read besides these, set to another job's values in the other
// workbook: cells the job record restores and the results the load clears.
struct OtherValue {
  const char* sheet;
  const char* address;
  krv::Value value;
};
const OtherValue kOtherJob[] = {
    {"wsAdjustNcOutput", "C4", krv::Value("LH")},    {"wsAdjustNcOutput", "C7", krv::Value(12.0)},
    {"wsAdjustNcOutput", "C8", krv::Value(-12.0)},   {"wsZeroEGeneration", "D22", krv::Value("なし")},
    {"wsZeroEGeneration", "D26", krv::Value(0.2)},   {"wsZeroEGeneration", "E14", krv::Value(0.4)},
    {"wsLeadModification", "E16", krv::Value(0.5)},  {"wsLeadModification", "F17", krv::Value(-0.5)},
    {"wsProfileModification", "V6", krv::Value(0.7)},
};

// Every cell the job keeps, by blocks of input cells. The other workbook holds another value in
// each before the load (AnotherValue), so a cell the load left alone would carry it into the
// programs.
struct KeptBlock {
  const char* sheet;
  const char* cells;
};
constexpr KeptBlock kKeptCells[] = {
    {"wsJobList", "C5:C9"},
    {"wsHobGeneration", "C5:C14"},         {"wsHobGeneration", "C17:C29"},
    {"wsHobGeneration", "S17:S18"},        {"wsZeroEGeneration", "C4:E7"},
    {"wsZeroEGeneration", "C13"},          {"wsZeroEGeneration", "C14:E19"},
    {"wsZeroEGeneration", "C21:E26"},      {"wsZeroEGeneration", "C28:E35"},
    {"wsCenteringGeneration", "C4:E4"},    {"wsCenteringGeneration", "C6:E7"},
    {"wsCenteringGeneration", "C14:E15"},  {"wsCenteringGeneration", "C19:E28"},
    {"wsMeasurementInput", "D6:D10"},      {"wsMeasurementInput", "D18:D19"},
    {"wsMeasurementInput", "D21:D23"},     {"wsMeasurementInput", "D26:D28"},
    {"wsProfileModification", "C5:C7"},    {"wsProfileModification", "E5:F7"},
    {"wsProfileModification", "C10:D11"},  {"wsLeadModification", "E5:F8"},
    {"wsLeadModification", "U4:U7"},       {"wsLeadModification", "U10:U11"},
    {"wsLeadModification", "U26:U28"},     {"wsLeadModification", "E18"},
    {"wsAdjustNcOutput", "C4:C8"},
    {"wsAdjustNcOutput", "C11:C14"},       {"wsAdjustNcOutput", "C17:C20"},
    {"wsAdjustNcOutput", "C25:C26"},       {"wsAdjustNcOutput", "F8"},
    {"wsAdjustNcOutput", "G15:G22"},       {"wsAdjustNcOutput", "G25:G26"},
    {"wsDbLink", "K13:K14"},               {"wsDbLink", "K16"},
    {"wsDbLink", "L17:L18"},               {"wsDbLink", "K33:K34"},
    {"wsDbLink", "J22:O30"},
};

// A text typed into a box of the NC output form.
struct BoxText {
  const char* box;
  const char* text;
};
// Without the options, the comment typed at every creation.
const std::vector<BoxText> kPlainComment = {{"TextBox_PC", "ROUND TRIP"}};
// With them, texts that read as numbers, typed once and kept with the job: the program comment
// and the rotations and feeds of the first two stages of the grid.
const std::vector<BoxText> kJobTexts = {{"TextBox_PC", "12E5"},  {"TextBox21", "1.80E3"},
                                        {"TextBox31", "0200"},   {"TextBox22", "0010"},
                                        {"TextBox32", "0.50"}};
// The sub-programs and the pass programs the programs call, numbered apart from the main
// program and the programs written: the form's configuration page, typed at every creation.
const std::vector<BoxText> kCalledNumbers = {
    {"TextBox_PP1", "O7031"}, {"TextBox_PP2", "O7032"}, {"TextBox_PP3", "O7033"},
    {"TextBox_PP4", "O7034"}, {"TextBox_PP5", "O7035"}, {"TextBox_PP6", "O7036"},
    {"TextBox_P2", "O7044"},  {"TextBox_P3", "O7045"}};

/// Another value of the same kind: a number plus 1, a text with "X" after it, the other truth
/// value; an empty cell gets 1.
krv::Value AnotherValue(const krv::Value& v) {
  if (v.kind() == krv::Kind::Boolean) return krv::Value(!v.AsBoolean());
  if (v.IsNumber()) return krv::Value(krv::ToDouble(v) + 1);
  if (v.IsString() && !v.AsString().empty()) return krv::Value(v.AsString() + "X");
  return krv::Value(1.0);
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> out;
  if (!fs::exists(folder)) return out;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) out[entry.path().filename().string()] = Bytes(entry.path());
  return out;
}

// One workbook bound to the built library, every box recorded.
struct Session {
  explicit Session(const fs::path& folder) {
    fs::create_directories(folder);
    app = MakeTemplate(folder.string());
    app->SetMessageBoxResponder(boxes);
    HostOptions options;
    options.library = krv::test::BuildPath("KRV_TEST_LIBRARY");
    host = std::make_unique<Host>(app, std::move(options));
  }
  ~Session() {
    if (host && host->Bound()) host->TearDown();
  }
  std::shared_ptr<Worksheet> Sheet(const char* code_name) const {
    return std::dynamic_pointer_cast<Worksheet>(app->Book()->WorksheetByCodeName(code_name));
  }
  /// Types a cell as the user does, into the protected sheet.
  void Type(const char* sheet, const char* address, const krv::Value& v) const {
    Sheet(sheet)->Range(address)->SetValueTyped(v);
    app->AfterCommand();
  }
  /// Ticks or clears a check box of a sheet.
  void Tick(const char* sheet, const char* box, bool on) const {
    Sheet(sheet)->OLEObjects(box)->Object()->SetValue(krv::Value(on));
  }
  /// Puts AnotherValue into every cell of the block, whatever the sheet's protection.
  void PutAnotherValue(const char* sheet, const char* cells) const {
    const auto ws = Sheet(sheet);
    const std::optional<Rect> r = ParseRectAddress(cells);
    ASSERT_TRUE(r) << cells;
    const bool was = ws->ProtectContents();
    ws->Unprotect();
    for (int32_t row = r->top; row <= r->bottom; ++row)
      for (int32_t column = r->left; column <= r->right; ++column)
        ws->Cells(row, column)->SetValue(AnotherValue(ws->Cells(row, column)->GetValue()));
    if (was) ws->Protect();
  }
  /// Writes a cell whatever its protection (a value another job's work left there).
  void Put(const char* sheet, const char* address, const krv::Value& v) const {
    const auto ws = Sheet(sheet);
    const bool was = ws->ProtectContents();
    ws->Unprotect();
    ws->Range(address)->SetValue(v);
    if (was) ws->Protect();
  }
  void Run(const char* name) const {
    ASSERT_EQ(host->Call(name, {}, nullptr), CallStatus::Ok) << name;
    app->AfterCommand();
  }

  /// The three processes generated; with `modifications` also the profile shape and the
  /// lead sheet's reflection, whose results the profile and bias options write.
  void Generate(bool modifications) const {
    DemoTimings timings;
    GenerateProcesses(*host, timings);
    if (modifications) {
      Run("ProfileModificationSheet_CalculateProfileShape");
      Run("wsLeadModification_ReflectMeasurement");
    }
  }

  /// The NC output form: with `options`, the profile, bias and keep boxes ticked; the `typed`
  /// boxes typed, the programs created, both exports into `nc`. Returns the boxes of the create
  /// action other than the export's; when there are any, nothing is exported.
  std::vector<std::string> CreateAndExport(const fs::path& nc, bool options,
                                           const std::vector<BoxText>& typed) const {
    Run("NcOutputSettings_ShowNcOutputForm");
    std::shared_ptr<Form> form;
    for (const auto& f : host->FormsPackage().LoadedForms())
      if (f->Name() == "NcOutputForm" && f->Loaded()) form = f;
    EXPECT_TRUE(form);
    if (!form) return {"no form"};
    if (options) {
      for (const char* box : {"CheckBox_isProfile", "CheckBox_isBias", "CheckBox_memorize"})
        if (!krv::CBool(form->Control(box).Value())) form->Control(box).UserClick();
    }
    for (const BoxText& t : typed) form->Control(t.box).UserType(t.text);
    const size_t before = boxes->shown.size();
    form->Control("CommandButton_Create").UserClick();
    app->AfterCommand();
    std::vector<std::string> refusals(boxes->shown.begin() + static_cast<std::ptrdiff_t>(before),
                                      boxes->shown.end());
    if (refusals.empty()) {
      fs::create_directories(nc);
      for (const char* command : {"NcFileExport_ExportMainNcProgram", "NcFileExport_ExportCoordNcPrograms"}) {
        host->Dialogs().Choose(nc.string());
        Run(command);
      }
      for (size_t i = before; i < boxes->shown.size(); ++i) {
        const std::string& b = boxes->shown[i];
        EXPECT_TRUE(b.ends_with(kWrittenNotice) || b.ends_with(kOverwriteQuestion)) << b;
      }
    }
    form->UserClose();
    app->AfterCommand();
    return refusals;
  }

  /// Saves the open job to the machining database (its row updated).
  void Save() const {
    std::vector<krv::Value> ok{krv::Value(true)};
    ASSERT_EQ(host->Call("JobSaveModule_SaveJobToDatabase", ok, nullptr), CallStatus::Ok);
    app->AfterCommand();
    EXPECT_TRUE(krv::CBool(ok[0])) << (boxes->shown.empty() ? "" : boxes->shown.back());
  }

  /// Loads the job of row 14 of the job list filled from `machining` (the databases chosen on
  /// the menu), No to the save question.
  void Load(const std::string& settings, const std::string& machining) const {
    Put("wsMenu", "K24", krv::Value(settings));
    Put("wsMenu", "K27", krv::Value(machining));
    Run("JobList_FillJobList");
    const auto list = Sheet("wsJobList");
    list->Activate();
    list->Cells(14, 2)->Select();
    Run("JobList_LoadJob");
  }

  std::shared_ptr<Application> app;
  std::shared_ptr<RecordedBoxes> boxes = std::make_shared<RecordedBoxes>();
  std::unique_ptr<Host> host;
};

class JobRoundTrip : public ::testing::Test {
 protected:
  /// The demo's job (saved as ID 1 by the demo) with its own start value and adjustments, its
  /// processes generated, its programs created and exported into first/, and saved again.
  void SaveOwnJob(bool options) {
    Session a(folder.path / "a");
    ASSERT_EQ(a.host->Bind(), 1);
    a.host->RaiseOpen();
    RunDemo(*a.host);
    for (const ProgramInput& p : kProgramInputs) a.Type(p.sheet, p.address, krv::Value(p.own));
    if (options) {
      for (const ProgramInput& p : kCalculationInputs) a.Type(p.sheet, p.address, krv::Value(p.own));
      a.Tick("wsLeadModification", kReflectProfileBox, true);
    }
    a.Generate(options);
    std::vector<BoxText> typed = options ? kJobTexts : kPlainComment;
    if (options) typed.insert(typed.end(), kCalledNumbers.begin(), kCalledNumbers.end());
    const std::vector<std::string> refusals = a.CreateAndExport(first, options, typed);
    ASSERT_TRUE(refusals.empty()) << refusals.front();
    a.Save();
    ASSERT_EQ(Files(first).size(), 5u);
  }

  /// Loads job 1 into a new workbook (with `other`, one that holds another job's values),
  /// generates, creates and exports into `nc`; the load's boxes in `load_boxes`.
  std::vector<std::string> LoadAndCreate(const std::string& name, bool other, bool options,
                                         std::vector<std::string>* load_boxes = nullptr) {
    Session b(folder.path / name);
    if (other) {
      for (const KeptBlock& k : kKeptCells) b.PutAnotherValue(k.sheet, k.cells);
      b.Tick("wsLeadModification", kReflectProfileBox, !options);
      for (const ProgramInput& p : kProgramInputs) b.Put(p.sheet, p.address, krv::Value(p.other));
      for (const ProgramInput& p : kCalculationInputs) b.Put(p.sheet, p.address, krv::Value(p.other));
      for (const OtherValue& v : kOtherJob) b.Put(v.sheet, v.address, v.value);
    }
    EXPECT_EQ(b.host->Bind(), 1);
    b.host->RaiseOpen();
    b.Load(folder / "a/settings.db", folder / "a/machining.db");
    EXPECT_EQ(krv::CLng(b.Sheet("wsJobList")->Range("C2")->GetValue()), 1);
    if (load_boxes) *load_boxes = b.boxes->shown;
    b.Generate(options);
    // The comment and the grid come from the load; the configuration's numbers are typed again.
    return b.CreateAndExport(folder.path / name / "nc", options,
                             options ? kCalledNumbers : kPlainComment);
  }

  void ExpectTheFirstExport(const std::string& name) {
    const auto expected = Files(first);
    const auto got = Files(folder.path / name / "nc");
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (const auto& [file, bytes] : expected) {
      const auto it = got.find(file);
      ASSERT_NE(it, got.end()) << name << "/" << file;
      EXPECT_TRUE(it->second == bytes) << name << "/" << file << " differs from the first export";
    }
  }

  test::TempFolder folder;
  fs::path first = folder.path / "a" / "first";  // below the workbook, where the export browses
};

TEST_F(JobRoundTrip, LoadedJobGivesItsOwnPrograms) {
  ASSERT_NO_FATAL_FAILURE(SaveOwnJob(/*options=*/false));
  // The job's own values are in its programs.
  const std::string main = Bytes(first / "O6000.txt");
  EXPECT_NE(main.find("=300.0000(CROWNING RADIUS LEFT)"), std::string::npos);
  EXPECT_NE(main.find("=-0.0020(PRESSURE ANGLE ADJUSTMENT RIGHT)"), std::string::npos);
  for (const auto& [name, other] : {std::pair{"new", false}, std::pair{"other", true}}) {
    SCOPED_TRACE(name);
    std::vector<std::string> load_boxes;
    const std::vector<std::string> refusals = LoadAndCreate(name, other, false, &load_boxes);
    EXPECT_TRUE(refusals.empty()) << refusals.front();
    EXPECT_EQ(load_boxes, std::vector<std::string>{std::string(kLoadSaveQuestion)});
    ExpectTheFirstExport(name);
  }
}

// With the profile and bias options the programs also hold the results of the calculations a
// user runs after a load (the profile shape, the lead reflection), whose inputs the job keeps:
// the bias leads of the main program and the profile passes of the flank programs. The program
// comment and the grid's rotations and feeds are texts that read as numbers, which the programs
// write as typed; the called programs have numbers of their own.
TEST_F(JobRoundTrip, LoadedJobGivesItsOwnProgramsWithProfileAndBias) {
  ASSERT_NO_FATAL_FAILURE(SaveOwnJob(/*options=*/true));
  const std::string main = Bytes(first / "O6000.txt");
  EXPECT_NE(main.find("(BIAS CONTROL)"), std::string::npos);
  EXPECT_EQ(main.find("=0.0000(BIAS ADJUST LEAD TIP LEFT)"), std::string::npos) << main;
  for (const char* line : {"O6000(12E5)", "#549=12.5(BIAS ADJUST WIDTH REFERENCE POSITION)",
                           "S1.80E3(BEGINNING OF PROCESSING)", "=0200(FEED RATE)",
                           "S0010(BEGINNING OF PROCESSING)", "=0.50(FEED RATE)",
                           "M98P7031(BEGINNING OF PROGRAM)"})
    EXPECT_NE(main.find(line), std::string::npos) << line << "\n" << main;
  EXPECT_NE(Bytes(first / "O6011.txt").find("M98P7034"), std::string::npos);
  for (const auto& [name, other] : {std::pair{"new", false}, std::pair{"other", true}}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> refusals = LoadAndCreate(name, other, true);
    EXPECT_TRUE(refusals.empty()) << refusals.front();
    ExpectTheFirstExport(name);
  }
}

// A row whose lists hold only their first elements: the load clears the start value and the
// adjustments and names them; creation is then refused rather than made with empty cells.
TEST_F(JobRoundTrip, RowWithoutTheAppendedCellsIsNamedAndNotCreated) {
  ASSERT_NO_FATAL_FAILURE(SaveOwnJob(/*options=*/false));
  {
    const host::ConnectionRef c = ConnectDatabase(folder / "a/machining.db");
    for (const auto& [column, elements] :
         {std::pair{"disk1", 24}, std::pair{"disk1C", 14}, std::pair{"disk2C", 14},
          std::pair{"disk3C", 14}, std::pair{"profileAdjust", 10}, std::pair{"biasAdjust", 6},
          std::pair{"makeProgram", 16}}) {
      const host::RecordsetRef rs = c->Execute(
          host::Statement(std::string("SELECT ") + column + " FROM ALL_DATA_KRV_E WHERE ID = 1;", {}));
      const std::string list = krv::ToText(rs->Fields(0)->Value());
      rs->Close();
      size_t at = 0;
      for (int i = 0; i < elements; ++i) at = list.find(',', at) + 1;
      c->Execute(host::Statement(std::string("UPDATE ALL_DATA_KRV_E SET ") + column + " = ? WHERE ID = 1;",
                                 {krv::Value(list.substr(0, at - 1))}));
    }
    c->Close();
  }
  std::vector<std::string> load_boxes;
  const std::vector<std::string> refusals = LoadAndCreate("other", true, false, &load_boxes);
  ASSERT_EQ(load_boxes.size(), 2u);
  EXPECT_EQ(load_boxes[1],
            "ID : 1 の保存データに無い次のセルを空欄にしました。\r\n"
            "「ゼロ_E創成図」C13\r\n"
            "「加工による歯合わせ」C4、D4、E4\r\n"
            "「wsProfileModification」C5:C7\r\n"
            "「wsLeadModification」E8、F8、U4:U7、U10:U11、U26:U28、E18、"
            "チェックボックス「歯形修整を反映」（オフ）\r\n"
            "「調整&NCプログラム出力」G15:G22、G25:G26\r\n"
            "値を入力してから、NCプログラムを作成して下さい。");
  // The first empty cell creation reads, named with the sheet.
  EXPECT_EQ(refusals, std::vector<std::string>{"「ゼロ_E創成図」のC13が空欄です。\r\n処理を中止します｡"});
  EXPECT_TRUE(Files(folder.path / "other" / "nc").empty());
}

// The programs created for the job that was open before a load stay off the files: an export
// right after the load writes no program, so nothing exported can come from another job.
TEST_F(JobRoundTrip, ExportRightAfterALoadWritesNoProgramOfTheJobBefore) {
  ASSERT_NO_FATAL_FAILURE(SaveOwnJob(/*options=*/false));
  Session b(folder.path / "other");
  // Another job's programs, as its create action left them on the two program sheets.
  const std::pair<const char*, const char*> lines[] = {
      {"B3", "O6000(OTHER JOB)"}, {"B4", "#517=0.0000(CROWNING RADIUS LEFT)"}, {"B5", "M30"}};
  for (const auto& [address, line] : lines) b.Put("wsMainNcProgram", address, krv::Value(line));
  b.Put("wsCoordNcProgram", "B2", krv::Value("O6011(OTHER JOB)"));
  b.Put("wsCoordNcProgram", "B3", krv::Value("M99"));
  ASSERT_EQ(b.host->Bind(), 1);
  b.host->RaiseOpen();
  b.Load(folder / "a/settings.db", folder / "a/machining.db");
  ASSERT_EQ(krv::CLng(b.Sheet("wsJobList")->Range("C2")->GetValue()), 1);
  const fs::path nc = folder.path / "other" / "nc";
  fs::create_directories(nc);
  for (const char* command : {"NcFileExport_ExportMainNcProgram", "NcFileExport_ExportCoordNcPrograms"}) {
    b.host->Dialogs().Choose(nc.string());
    b.Run(command);
  }
  EXPECT_TRUE(Files(nc).empty());
  for (const std::string& box : b.boxes->shown) EXPECT_EQ(box.find(kWrittenNotice), std::string::npos) << box;
}

}  // namespace
}  // namespace krv::workbench
