// The job load, own and sibling: a saved job back into every cell of its layout, the list
// checks before any write, the services called in order, the one-tooth window.
#include "archive/JobLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "archive/JobSave.h"
#include "database/DbConnection.h"
#include "host/Chart.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/SheetControl.h"
#include "tests/archive/ArchiveSession.h"
#include "tests/support/ForeignWrites.h"
#include "tests/support/Assertions.h"
#include "tests/support/ParamNames.h"
#include "workbench/Charts.h"

namespace krv::archive {
namespace {

using test::ArchiveSession;

/// Records the services' calls and, when `events` is set, whether the host's events were on
/// at each call.
class RecordingServices final : public JobLoadServices {
 public:
  void RunHobProfile() override { Record("RunHobProfile"); }
  void UpdateThicknessLabels() override { Record("UpdateThicknessLabels"); }
  void ClearAllGenerationData() override { Record("ClearAllGenerationData"); }
  void ClearAllCenteringData() override { Record("ClearAllCenteringData"); }
  void ClearProfileResultTable() override { Record("ClearProfileResultTable"); }
  void ClearMeasurementData() override { Record("ClearMeasurementData"); }
  void ApplyTwoStageSwitches() override {
    Record("ApplyTwoStageSwitches");
    if (two_stage) two_stage->ApplyTwoStageSwitches();
  }
  std::vector<std::string> calls;
  /// Where ApplyTwoStageSwitches goes on to, when set (the library's services).
  JobLoadServices* two_stage = nullptr;
  std::function<bool()> events;
  std::map<std::string, bool> events_on;

 private:
  void Record(const std::string& name) {
    calls.push_back(name);
    if (events) events_on[name] = events();
  }
};

const char* const kDocumentCodeNames[] = {
    "", "", "", "", "", "", "", "wsDbLink", "", "", "", "", "wsHobGeneration", "", "", "", "",
    "", "", "", "", "", "wsMenu", "wsJobList", "wsAdjustNcOutput", "wsProfileModification",
    "wsCenteringGeneration", "", "", "wsLeadModification", "", "wsMeasurementInput", "", "",
    "", "wsZeroEGeneration"};

/// The cells the NC output form fills with the texts of its boxes: the program number and
/// comment K13, K14 and the stage grid J22:O30 of the settings sheet.
bool FormTextCell(const std::string& sheet, const std::string& address) {
  if (sheet != "wsDbLink") return false;
  if (address == "K13" || address == "K14") return true;
  const int row = std::stoi(address.substr(1));
  return address[0] >= 'J' && address[0] <= 'O' && row >= 22 && row <= 30;
}

/// The value the round trip sets in list cell i: numbers, texts, Booleans and blanks; in a cell
/// the form fills, texts (some that read as numbers) and blanks.
krv::Value Sample(size_t i, bool form_text) {
  if (form_text) {
    switch (i % 4) {
      case 0: return krv::Value(std::to_string(i) + ".50");
      case 1: return krv::Value("t" + std::to_string(i));
      case 2: return krv::Value(std::to_string(i));
      default: return krv::Value();
    }
  }
  switch (i % 4) {
    case 0: return krv::Value(static_cast<double>(i) + 0.25);
    case 1: return krv::Value("t" + std::to_string(i));
    case 2: return krv::Value(i % 8 == 2);
    default: return krv::Value();
  }
}

class JobLoad : public ArchiveSession {
 protected:
  void SetUp() override {
    ArchiveSession::SetUp();
    library_services = InstallJobLoadServices(&services);
    for (const char* sheet : {"wsHobGeneration", "wsZeroEGeneration", "wsCenteringGeneration"})
      workbench::AddChart(*Sheet(sheet), {.name = "chart1"});
    // The hob drawing's root diameter, written by its calculation.
    Put("wsHobGeneration", "S11", krv::Value(87.5));
    Put("wsJobList", "C5", krv::Value("P-100"));
  }
  void TearDown() override {
    InstallJobLoadServices(library_services);
    ArchiveSession::TearDown();
  }

  /// Every list cell of the layout: sheet code name and address.
  std::vector<std::pair<std::string, std::string>> LayoutCells() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const ListColumn& c : ListColumns())
      for (const ListCell& cell : c.cells)
        out.emplace_back(kDocumentCodeNames[c.document], CellAddress(cell.row, cell.column));
    return out;
  }
  void SelectListRow(int32_t row) {
    Sheet("wsJobList")->Activate();
    Sheet("wsJobList")->Cells(row, 2)->Select();
  }
  void SaveNew() {
    boxes->Queue(host::vbOK);
    ASSERT_TRUE(Save());
    boxes->ClearBoxes();
    debug.clear();
  }
  /// Load with No to the save question.
  void LoadWithoutSaving(const char* export_name = "JobList_LoadJob") {
    boxes->Queue(host::vbNo);
    Call(export_name);
  }

  /// The lead sheet's check box that adds the profile modification to the lead calculation.
  host::ControlRef ReflectProfileBox() {
    return Sheet("wsLeadModification")->OLEObjects("CheckBox_reflectPA")->Object();
  }

  RecordingServices services;
  JobLoadServices* library_services = nullptr;
};

// The services the library installs: a job saved from the template's sample loads back whole,
// the hob drawing recomputed and the generation drawing's old points cleared.
TEST_F(JobLoad, LibraryServicesCompleteTheLoad) {
  InstallJobLoadServices(library_services);
  ASSERT_NE(library_services, nullptr);
  try {
    library_services->RunHobProfile();
  } catch (const krv::RuntimeError& e) {
    ADD_FAILURE() << e.number() << e.what();
  }
  const double root_diameter = krv::ToDouble(Get("wsHobGeneration", "S11"));
  ASSERT_NE(root_diameter, 87.5);  // the fixture's value, replaced by the drawing's
  SaveNew();
  Put("wsHobGeneration", "S11", krv::Value());
  Put("wsZeroEPoints", "B7", krv::Value(12.5));
  SelectListRow(14);
  LoadWithoutSaving();
  EXPECT_EQ(Prompts(), std::vector<std::string>{"データベースに現在のデータを保存しますか？"});
  EXPECT_EQ(krv::CLng(Get("wsJobList", "C2")), 1);
  EXPECT_DOUBLE_EQ(krv::ToDouble(Get("wsHobGeneration", "S11")), root_diameter);
  EXPECT_TRUE(Get("wsZeroEPoints", "B7").IsEmpty());
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsHobGeneration");
}

TEST_F(JobLoad, RoundTripRestoresEveryCellWithItsKind) {
  const auto cells = LayoutCells();
  for (size_t i = 0; i < cells.size(); ++i)
    Put(cells[i].first, cells[i].second, Sample(i, FormTextCell(cells[i].first, cells[i].second)));
  Put("wsHobGeneration", "C13", krv::Value(110.0));  // the tip diameter of the window
  Put("wsJobList", "C7", krv::Value());
  Put("wsDbLink", "K16", krv::Value("設定X"));
  SaveNew();
  std::vector<krv::Value> before;
  for (const auto& [sheet, address] : cells) before.push_back(Get(sheet, address));
  for (const auto& [sheet, address] : cells) Put(sheet, address, krv::Value());
  for (const char* a : {"C2", "C3", "C4", "C5", "C6", "C8", "C9"})
    Put("wsJobList", a, krv::Value());
  Put("wsDbLink", "K16", krv::Value());
  Put("wsHobGeneration", "C5", krv::Value());

  SelectListRow(14);
  LoadWithoutSaving();
  for (size_t i = 0; i < cells.size(); ++i) {
    const krv::Value v = Get(cells[i].first, cells[i].second);
    EXPECT_EQ(v.kind(), before[i].kind()) << cells[i].first << "!" << cells[i].second;
    EXPECT_EQ(krv::ToText(v), krv::ToText(before[i])) << cells[i].first << "!" << cells[i].second;
  }
  EXPECT_EQ(krv::CLng(Get("wsJobList", "C2")), 1);
  EXPECT_EQ(krv::ToText(Get("wsJobList", "C5")), "P-100");
  EXPECT_TRUE(Get("wsJobList", "C7").IsEmpty());
  EXPECT_EQ(krv::ToDouble(Get("wsHobGeneration", "C5")), 30.0);
  EXPECT_EQ(krv::ToText(Get("wsDbLink", "K16")), "設定X");
  EXPECT_DOUBLE_EQ(krv::CDate(Get("wsJobList", "C4")), Serial(kStartSeconds));
  EXPECT_EQ(services.calls,
            (std::vector<std::string>{"RunHobProfile", "ApplyTwoStageSwitches",
                                      "ClearAllGenerationData", "ClearAllCenteringData",
                                      "ClearProfileResultTable", "ClearMeasurementData",
                                      "UpdateThicknessLabels"}));
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsHobGeneration");
  EXPECT_TRUE(app->ScreenUpdating());
  EXPECT_TRUE(app->EnableEvents());
}

// A text stays the text it is, also one that reads as a number: the program comment and the
// stage grid of the NC output form (texts of its boxes), and the texts the end-mill form writes
// into a tool column. A number stays a number, stored as its text of 15 significant digits
// (0.1 + 0.2 comes back as 0.3); a truth value stays one.
TEST_F(JobLoad, TextsThatReadAsNumbersStayTexts) {
  struct Case {
    const char* sheet;
    const char* address;
    krv::Value saved;
    krv::Value loaded;
  };
  const krv::Value kSum(0.1 + 0.2);
  const Case cases[] = {
      {"wsDbLink", "K13", krv::Value("0010"), krv::Value("0010")},
      {"wsDbLink", "K14", krv::Value("12E5"), krv::Value("12E5")},
      {"wsDbLink", "N22", krv::Value("1.80E3"), krv::Value("1.80E3")},
      {"wsDbLink", "O22", krv::Value("0200"), krv::Value("0200")},
      {"wsDbLink", "N23", krv::Value("1800"), krv::Value("1800")},
      {"wsDbLink", "O23", krv::Value("0.50"), krv::Value("0.50")},
      {"wsDbLink", "N24", krv::Value("1D2"), krv::Value("1D2")},
      {"wsDbLink", "O24", krv::Value("&H10"), krv::Value("&H10")},
      {"wsDbLink", "L17", krv::Value(true), krv::Value(true)},
      {"wsZeroEGeneration", "D5", krv::Value("0010"), krv::Value("0010")},
      {"wsZeroEGeneration", "D6", krv::Value("1.80E3"), krv::Value("1.80E3")},
      {"wsZeroEGeneration", "D7", krv::Value("0200"), krv::Value("0200")},
      {"wsZeroEGeneration", "D30", krv::Value("0.50"), krv::Value("0.50")},
      {"wsZeroEGeneration", "D31", krv::Value(" 5"), krv::Value(" 5")},
      {"wsZeroEGeneration", "D32", krv::Value("-0"), krv::Value("-0")},
      {"wsZeroEGeneration", "D33", krv::Value("TRUE "), krv::Value("TRUE ")},
      {"wsZeroEGeneration", "E6", krv::Value(1800.0), krv::Value(1800.0)},
      {"wsZeroEGeneration", "E7", kSum, krv::Value(0.3)},
      {"wsZeroEGeneration", "E30", krv::Value(1e20), krv::Value(1e20)},
      {"wsZeroEGeneration", "E31", krv::Value(-1.5e-7), krv::Value(-1.5e-7)},
      {"wsHobGeneration", "C12", krv::Value(3.5), krv::Value(3.5)},
      {"wsHobGeneration", "C23", krv::Value("あり"), krv::Value("あり")},
  };
  for (const Case& c : cases) Put(c.sheet, c.address, c.saved);
  SaveNew();
  for (const Case& c : cases) Put(c.sheet, c.address, krv::Value("another job"));
  SelectListRow(14);
  LoadWithoutSaving();
  EXPECT_EQ(Prompts(), std::vector<std::string>{std::string(kSaveQuestion)});
  for (const Case& c : cases) {
    const krv::Value v = Get(c.sheet, c.address);
    EXPECT_EQ(v.kind(), c.loaded.kind()) << c.sheet << "!" << c.address;
    EXPECT_EQ(krv::ToText(v), krv::ToText(c.loaded)) << c.sheet << "!" << c.address;
  }
  EXPECT_EQ(krv::ToDouble(Get("wsZeroEGeneration", "E7")), 0.3);
}

// A row as every earlier layout stored it: the list texts alone say what each element was. A
// number is stored as its 15-digit text ("1800", "0.3", "1E+20"), so an element in any other
// form can only have been a text; a cell the NC output form fills takes its element as text.
TEST_F(JobLoad, ARowSavedBeforeLoadsItsTextsAsTextsAndItsNumbersAsNumbers) {
  SaveNew();
  const auto column = [&](const char* name, const std::string& text) {
    Run(machining, {std::string("UPDATE ALL_DATA_KRV_E SET ") + name + " = ? WHERE ID = 1;",
                    {krv::Value(text)}});
  };
  column("programInfo", "O6000,12E5,True,True,False,True");
  column("rotation", ",1.80E3,1800,,,,,,,");
  column("feed", ",0200,0.50,,,,,,,");
  std::string disk2 = "スクエア,0010,1800,0200";
  for (int i = 4; i < 24; ++i) disk2 += "," + std::string(i == 4 ? "0.3" : i == 5 ? "1E+20" : "");
  column("disk2", disk2);
  SelectListRow(14);
  LoadWithoutSaving();
  struct Expected {
    const char* sheet;
    const char* address;
    krv::Value value;
  };
  const Expected expected[] = {
      {"wsDbLink", "K13", krv::Value("O6000")},     {"wsDbLink", "K14", krv::Value("12E5")},
      {"wsDbLink", "L17", krv::Value(true)},        {"wsDbLink", "K33", krv::Value(false)},
      {"wsDbLink", "N22", krv::Value("1.80E3")},    {"wsDbLink", "N23", krv::Value("1800")},
      {"wsDbLink", "O22", krv::Value("0200")},      {"wsDbLink", "O23", krv::Value("0.50")},
      {"wsZeroEGeneration", "D4", krv::Value("スクエア")},
      {"wsZeroEGeneration", "D5", krv::Value("0010")},
      {"wsZeroEGeneration", "D6", krv::Value(1800.0)},
      {"wsZeroEGeneration", "D7", krv::Value("0200")},
      {"wsZeroEGeneration", "D14", krv::Value(0.3)},
      {"wsZeroEGeneration", "D15", krv::Value(1e20)},
  };
  for (const Expected& e : expected) {
    const krv::Value v = Get(e.sheet, e.address);
    EXPECT_EQ(v.kind(), e.value.kind()) << e.sheet << "!" << e.address;
    EXPECT_EQ(krv::ToText(v), krv::ToText(e.value)) << e.sheet << "!" << e.address;
  }
}

// Events go off with the zero-E writes and stay off through the clears of the generation and
// tooth-alignment drawings; the hob writes and its drawing run with events as found.
TEST_F(JobLoad, EventsStayOffThroughTheDrawingClears) {
  SaveNew();
  services.events = [this] { return app->EnableEvents(); };
  SelectListRow(14);
  LoadWithoutSaving();
  ASSERT_EQ(services.events_on.size(), 7u);
  EXPECT_TRUE(services.events_on["RunHobProfile"]);
  EXPECT_FALSE(services.events_on["ApplyTwoStageSwitches"]);
  EXPECT_FALSE(services.events_on["ClearAllGenerationData"]);
  EXPECT_FALSE(services.events_on["ClearAllCenteringData"]);
  EXPECT_FALSE(services.events_on["ClearProfileResultTable"]);
  EXPECT_FALSE(services.events_on["ClearMeasurementData"]);
  EXPECT_TRUE(app->EnableEvents());
  EXPECT_TRUE(Sheet("wsZeroEGeneration")->ProtectContents());
  EXPECT_TRUE(Sheet("wsCenteringGeneration")->ProtectContents());
}

// The cells the NC programs read besides the layout's first elements: the pass plan's start
// value and the adjustments of the main program, each with its own value.
struct KeptCell {
  const char* sheet;
  const char* address;
  double value;  // the job's own
};
constexpr KeptCell kProgramInputs[] = {
    {"wsZeroEGeneration", "C13", 0.6},  {"wsAdjustNcOutput", "G15", 300},
    {"wsAdjustNcOutput", "G16", 0.011}, {"wsAdjustNcOutput", "G17", 280},
    {"wsAdjustNcOutput", "G18", -0.012}, {"wsAdjustNcOutput", "G19", -700},
    {"wsAdjustNcOutput", "G20", 0.013}, {"wsAdjustNcOutput", "G21", -690},
    {"wsAdjustNcOutput", "G22", -0.014}, {"wsAdjustNcOutput", "G25", 0.004},
    {"wsAdjustNcOutput", "G26", -0.002},
};

TEST_F(JobLoad, KeepsTheStartValueAndTheAdjustmentsOfTheJob) {
  for (const KeptCell& k : kProgramInputs) Put(k.sheet, k.address, krv::Value(k.value));
  Put("wsAdjustNcOutput", "F8", krv::Value(5.0));
  SaveNew();
  // Another job's values in the workbook.
  for (const KeptCell& k : kProgramInputs) Put(k.sheet, k.address, krv::Value(k.value + 1));
  SelectListRow(14);
  LoadWithoutSaving();
  for (const KeptCell& k : kProgramInputs)
    EXPECT_EQ(krv::ToDouble(Get(k.sheet, k.address)), k.value) << k.sheet << "!" << k.address;
  EXPECT_EQ(Prompts(), std::vector<std::string>{std::string(kSaveQuestion)});

  // Appended after the first elements, which keep their places: F8 stays element 15.
  const std::string program = krv::ToText(Stored(1, "makeProgram"));
  const std::string adjustments = "300,0.011,280,-0.012,-700,0.013,-690,-0.014,0.004,-0.002";
  ASSERT_GE(program.size(), adjustments.size() + 3);
  EXPECT_EQ(program.substr(program.size() - adjustments.size() - 3), ",5," + adjustments);
  EXPECT_EQ(std::count(program.begin(), program.end(), ','), 25);
  const std::string disk1 = krv::ToText(Stored(1, "disk1"));
  EXPECT_TRUE(disk1.ends_with(",0.6")) << disk1;
  EXPECT_EQ(std::count(disk1.begin(), disk1.end(), ','), 24);
}

// Rows 25 and 26 of each process column as row 22 of the loaded job sets them, as the sheet's
// change handler formats them: "あり" two fills, black text, no strike, unlocked; "なし" grey
// on grey, struck through, locked.
TEST_F(JobLoad, SecondStageCellsFollowTheLoadedSwitches) {
  constexpr int32_t kGrey = 166 + 256 * 166 + 65536 * 166;
  constexpr int32_t kFirstFill = 228 + 256 * 223 + 65536 * 236;
  constexpr int32_t kSecondFill = 204 + 256 * 192 + 65536 * 218;
  services.two_stage = library_services;
  const auto ws = Sheet("wsZeroEGeneration");
  struct Column { const char* column; const char* saved; const char* before; };
  const Column columns[] = {{"C", "なし", "あり"}, {"D", "あり", "なし"}, {"E", "なし", "なし"}};
  for (const Column& c : columns)
    Put("wsZeroEGeneration", std::string(c.column) + "22", krv::Value(c.saved));
  Put("wsZeroEGeneration", "D25", krv::Value(0.4));
  Put("wsZeroEGeneration", "D26", krv::Value(0.05));
  SaveNew();
  // The workbook's own switches, formatted by the sheet's change event as typing them does.
  for (const Column& c : columns)
    Put("wsZeroEGeneration", std::string(c.column) + "22", krv::Value(c.before));
  Call("wsZeroEGeneration_Worksheet_Change", {krv::Value(krv::ObjectRef(ws->Range("C22:E22")))});
  ASSERT_FALSE(ws->Range("C25")->Locked());
  ASSERT_TRUE(ws->Range("D25")->Locked());
  SelectListRow(14);
  LoadWithoutSaving();
  for (const Column& c : columns) {
    SCOPED_TRACE(c.column);
    const bool two = std::string(c.saved) == "あり";
    EXPECT_EQ(krv::ToText(ws->Range(std::string(c.column) + "22")->GetValue()), c.saved);
    for (int32_t row : {25, 26}) {
      const host::RangeRef cell = ws->Range(std::string(c.column) + std::to_string(row));
      EXPECT_EQ(cell->Locked(), !two) << row;
      EXPECT_EQ(cell->Interior()->Color(), two ? (row == 25 ? kFirstFill : kSecondFill) : kGrey);
      EXPECT_EQ(cell->Font()->Color(), two ? 0 : kGrey);
      EXPECT_EQ(cell->Borders(host::xlDiagonalDown)->LineStyle(),
                two ? host::xlLineStyleNone : host::xlContinuous);
    }
  }
  EXPECT_EQ(krv::ToDouble(ws->Range("D26")->GetValue()), 0.05);
  EXPECT_TRUE(ws->ProtectContents());
  EXPECT_TRUE(app->EnableEvents());
  // The unlocked D25 takes typed input on the protected sheet.
  ws->Range("D25")->SetValueTyped(krv::Value("0.3"));
  EXPECT_EQ(krv::ToDouble(ws->Range("D25")->GetValue()), 0.3);
}

// The inputs of the calculations a user runs after a load, each with the job's own value and
// another job's: the lead calculation's (E8, F8 and column U of the lead sheet), the bias width
// reference position E18 that the main program writes, the profile points' diameters (C5:C7 of
// the profile sheet); and the tooth-alignment tool kinds.
struct CalculationInput {
  const char* sheet;
  const char* address;
  krv::Value own;
  krv::Value other;
};
const CalculationInput kCalculationInputs[] = {
    {"wsLeadModification", "E8", krv::Value(0.006), krv::Value(0.001)},
    {"wsLeadModification", "F8", krv::Value(-0.003), krv::Value(0.002)},
    {"wsLeadModification", "U4", krv::Value(24.0), krv::Value(21.0)},
    {"wsLeadModification", "U5", krv::Value(20.0), krv::Value(17.0)},
    {"wsLeadModification", "U6", krv::Value(-2.0), krv::Value(-1.0)},
    {"wsLeadModification", "U7", krv::Value(-22.0), krv::Value(-19.0)},
    {"wsLeadModification", "U10", krv::Value(-2.5), krv::Value(-1.0)},
    {"wsLeadModification", "U11", krv::Value(-22.5), krv::Value(-18.0)},
    {"wsLeadModification", "U26", krv::Value(-5.0), krv::Value(-4.0)},
    {"wsLeadModification", "U27", krv::Value(-12.0), krv::Value(-9.0)},
    {"wsLeadModification", "U28", krv::Value(-19.0), krv::Value(-15.0)},
    {"wsLeadModification", "E18", krv::Value(12.5), krv::Value(3.0)},
    {"wsProfileModification", "C5", krv::Value(66.2), krv::Value(65.5)},
    {"wsProfileModification", "C6", krv::Value(64.8), krv::Value(64.5)},
    {"wsProfileModification", "C7", krv::Value(61.2), krv::Value(62.0)},
    {"wsCenteringGeneration", "C4", krv::Value("ボール"), krv::Value("スクエア")},
    {"wsCenteringGeneration", "D4", krv::Value("ラジアス"), krv::Value("ボール")},
    {"wsCenteringGeneration", "E4", krv::Value("スクエア"), krv::Value("ラジアス")},
};

TEST_F(JobLoad, KeepsTheInputsOfTheCalculationsRunAfterALoad) {
  for (const CalculationInput& c : kCalculationInputs) Put(c.sheet, c.address, c.own);
  ReflectProfileBox()->SetValue(krv::Value(true));
  SaveNew();
  for (const CalculationInput& c : kCalculationInputs) Put(c.sheet, c.address, c.other);
  ReflectProfileBox()->SetValue(krv::Value(false));
  SelectListRow(14);
  LoadWithoutSaving();
  for (const CalculationInput& c : kCalculationInputs) {
    const krv::Value v = Get(c.sheet, c.address);
    EXPECT_EQ(v.kind(), c.own.kind()) << c.sheet << "!" << c.address;
    EXPECT_EQ(krv::ToText(v), krv::ToText(c.own)) << c.sheet << "!" << c.address;
  }
  EXPECT_TRUE(krv::CBool(ReflectProfileBox()->Value()));
  EXPECT_EQ(Prompts(), std::vector<std::string>{std::string(kSaveQuestion)});

  // Appended after the first elements, which keep their places.
  const std::string bias = krv::ToText(Stored(1, "biasAdjust"));
  EXPECT_TRUE(bias.ends_with(",0.006,-0.003,24,20,-2,-22,-2.5,-22.5,-5,-12,-19,True,12.5")) << bias;
  EXPECT_EQ(std::count(bias.begin(), bias.end(), ','), 18);
  const std::string profile = krv::ToText(Stored(1, "profileAdjust"));
  EXPECT_TRUE(profile.ends_with(",66.2,64.8,61.2")) << profile;
  EXPECT_EQ(std::count(profile.begin(), profile.end(), ','), 12);
  for (const auto& [column, kind] :
       {std::pair{"disk1C", ",ボール"}, std::pair{"disk2C", ",ラジアス"}, std::pair{"disk3C", ",スクエア"}}) {
    const std::string list = krv::ToText(Stored(1, column));
    EXPECT_TRUE(list.ends_with(kind)) << list;
    EXPECT_EQ(std::count(list.begin(), list.end(), ','), 14) << list;
  }
}

// A row whose lists end with the layout's first elements (no start value, no adjustments, no
// inputs of the calculations, no tooth-alignment tool kinds) loads; the cells it does not hold
// are cleared, the check box unticked, and one box names them sheet by sheet.
TEST_F(JobLoad, RowWithoutTheAppendedCellsClearsAndNamesThem) {
  for (const KeptCell& k : kProgramInputs) Put(k.sheet, k.address, krv::Value(k.value));
  for (const CalculationInput& c : kCalculationInputs) Put(c.sheet, c.address, c.own);
  ReflectProfileBox()->SetValue(krv::Value(true));
  Put("wsAdjustNcOutput", "F8", krv::Value(5.0));
  Put("wsZeroEGeneration", "C14", krv::Value(0.2));
  Put("wsLeadModification", "F7", krv::Value(0.009));
  SaveNew();
  auto first_elements = [](const std::string& list, size_t n) {
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) at = list.find(',', at) + 1;
    return list.substr(0, at - 1);
  };
  for (const auto& [column, n] :
       {std::pair{"makeProgram", 16}, std::pair{"disk1", 24}, std::pair{"biasAdjust", 6},
        std::pair{"profileAdjust", 10}, std::pair{"disk1C", 14}, std::pair{"disk2C", 14},
        std::pair{"disk3C", 14}})
    Run(machining, {std::string("UPDATE ALL_DATA_KRV_E SET ") + column + " = ? WHERE ID = 1;",
                    {krv::Value(first_elements(krv::ToText(Stored(1, column)), n))}});
  for (const KeptCell& k : kProgramInputs) Put(k.sheet, k.address, krv::Value(k.value + 1));
  for (const CalculationInput& c : kCalculationInputs) Put(c.sheet, c.address, c.other);
  Put("wsAdjustNcOutput", "F8", krv::Value(6.0));
  SelectListRow(14);
  boxes->Queue(host::vbNo);
  boxes->Queue(host::vbOK);
  Call("JobList_LoadJob");
  for (const KeptCell& k : kProgramInputs)
    EXPECT_TRUE(Get(k.sheet, k.address).IsEmpty()) << k.sheet << "!" << k.address;
  for (const CalculationInput& c : kCalculationInputs)
    EXPECT_TRUE(Get(c.sheet, c.address).IsEmpty()) << c.sheet << "!" << c.address;
  EXPECT_FALSE(krv::CBool(ReflectProfileBox()->Value()));
  EXPECT_EQ(krv::ToDouble(Get("wsAdjustNcOutput", "F8")), 5.0);
  EXPECT_EQ(krv::ToDouble(Get("wsZeroEGeneration", "C14")), 0.2);
  EXPECT_EQ(krv::ToDouble(Get("wsLeadModification", "F7")), 0.009);
  EXPECT_EQ(krv::CLng(Get("wsJobList", "C2")), 1);
  ASSERT_EQ(boxes->Boxes().size(), 2u);
  EXPECT_EQ(boxes->Boxes()[1].prompt,
            "ID : 1 の保存データに無い次のセルを空欄にしました。\r\n"
            "「ゼロ_E創成図」C13\r\n"
            "「加工による歯合わせ」C4、D4、E4\r\n"
            "「wsProfileModification」C5:C7\r\n"
            "「wsLeadModification」E8、F8、U4:U7、U10:U11、U26:U28、E18、"
            "チェックボックス「歯形修整を反映」（オフ）\r\n"
            "「調整&NCプログラム出力」G15:G22、G25:G26\r\n"
            "値を入力してから、NCプログラムを作成して下さい。");
  EXPECT_EQ(boxes->Boxes()[1].style, host::vbOKOnly + host::vbExclamation);
}

// The programs created for the job that was open before the load are gone from both program
// sheets (the sheets' titles and protection stay), so no export can write them under the
// loaded job.
TEST_F(JobLoad, EmptiesTheProgramSheets) {
  SaveNew();
  // The corners of the two program areas and lines between them.
  const std::pair<const char*, const char*> lines[] = {
      {"wsMainNcProgram", "B1"},      {"wsMainNcProgram", "B3"},   {"wsMainNcProgram", "B90000"},
      {"wsCoordNcProgram", "B1"},     {"wsCoordNcProgram", "B2"},  {"wsCoordNcProgram", "D40"},
      {"wsCoordNcProgram", "X100000"}};
  for (const auto& [sheet, address] : lines) Put(sheet, address, krv::Value("O6000(OTHER JOB)"));
  const bool main_protected = Sheet("wsMainNcProgram")->ProtectContents();
  const bool coord_protected = Sheet("wsCoordNcProgram")->ProtectContents();
  SelectListRow(14);
  LoadWithoutSaving();
  for (const auto& [sheet, address] : lines)
    EXPECT_TRUE(Get(sheet, address).IsEmpty()) << sheet << "!" << address;
  EXPECT_FALSE(Get("wsMainNcProgram", "A1").IsEmpty());
  EXPECT_FALSE(Get("wsCoordNcProgram", "A1").IsEmpty());
  EXPECT_EQ(Sheet("wsMainNcProgram")->ProtectContents(), main_protected);
  EXPECT_EQ(Sheet("wsCoordNcProgram")->ProtectContents(), coord_protected);
  EXPECT_EQ(krv::CLng(Get("wsJobList", "C2")), 1);
}

// ... the helper of the next tests: a stored row written directly.
class StoredRows : public JobLoad {
 protected:
  void SetUp() override {
    JobLoad::SetUp();
    SaveNew();
    Put("wsJobList", "C5", krv::Value("open job"));
    Put("wsHobGeneration", "C10", krv::Value(1.0));
  }
  void SetColumn(const std::string& column, const std::string& text) {
    Run(machining,
        {"UPDATE ALL_DATA_KRV_E SET " + column + " = ? WHERE ID = 1;", {krv::Value(text)}});
  }
};

// A list whose element count is none of the counts this program has saved that list in is
// refused before any write, naming the column and the counts: a short list, one with a stray
// element between two layouts (a comma in a value written elsewhere), and one longer than this
// program's, which would shift every later element as well. The check box's element is "True"
// or "False", nothing else.
TEST_F(StoredRows, ListsOfNoKnownLayoutRefusedBeforeAnyWrite) {
  auto list_of = [](size_t n) {
    std::string list;
    for (size_t i = 0; i < n; ++i) list += (i ? "," : "") + std::to_string(i + 1);
    return list;
  };
  auto counts = [](const char* column, size_t n, const char* known) {
    return "ID : 1 を読み込めません（列 " + std::string(column) + " の要素数 " + std::to_string(n) +
           " は、このプログラムが保存する要素数 " + known + "）。\r\n処理を中止します。";
  };
  auto box = [](const std::string& element) {
    return "ID : 1 を読み込めません（列 biasAdjust（要素 17、「wsLeadModification」チェックボックス"
           "「歯形修整を反映」） の「" + element + "」は True でも False でもありません）。"
           "\r\n処理を中止します。";
  };
  // A bias list of this program's 19 elements whose check box element is `element`.
  auto bias_with_box = [](const std::string& element) {
    std::string list;
    for (size_t i = 0; i < 19; ++i)
      list += (i ? "," : "") + (i == 17 ? element : std::to_string(i + 1));
    return list;
  };
  struct Case {
    const char* column;
    std::string text;
    std::string refusal;
  };
  const Case cases[] = {
      {"HobGeneration", list_of(20), counts("HobGeneration", 20, "21 ではありません")},
      {"HobGeneration", list_of(22), counts("HobGeneration", 22, "21 ではありません")},
      {"disk2", list_of(23), counts("disk2", 23, "24 ではありません")},
      {"disk2", list_of(25), counts("disk2", 25, "24 ではありません")},
      {"disk1", list_of(26), counts("disk1", 26, "24、25 のどれでもありません")},
      {"makeProgram", list_of(15), counts("makeProgram", 15, "16、26 のどれでもありません")},
      {"makeProgram", list_of(17), counts("makeProgram", 17, "16、26 のどれでもありません")},
      {"makeProgram", list_of(25), counts("makeProgram", 25, "16、26 のどれでもありません")},
      {"makeProgram", list_of(27), counts("makeProgram", 27, "16、26 のどれでもありません")},
      {"biasAdjust", list_of(7), counts("biasAdjust", 7, "6、18、19 のどれでもありません")},
      {"biasAdjust", list_of(17), counts("biasAdjust", 17, "6、18、19 のどれでもありません")},
      {"biasAdjust", list_of(20), counts("biasAdjust", 20, "6、18、19 のどれでもありません")},
      {"profileAdjust", list_of(12), counts("profileAdjust", 12, "10、13 のどれでもありません")},
      {"profileAdjust", list_of(14), counts("profileAdjust", 14, "10、13 のどれでもありません")},
      {"programInfo", list_of(7), counts("programInfo", 7, "6 ではありません")},
      {"feed", ",1,2,3,4,5,6,7,8,9,10", counts("feed", 10, "9 ではありません")},
      {"feed", "1,2,3,4,5,6,7,8,9", counts("feed", 8, "9 ではありません")},
      {"biasAdjust", bias_with_box("18"), box("18")},
      {"biasAdjust", bias_with_box("TRUE"), box("TRUE")},
      {"biasAdjust", bias_with_box(""), box("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.text);
    const krv::Value kept = Stored(1, c.column);
    SetColumn(c.column, c.text);
    boxes->ClearBoxes();
    services.calls.clear();
    SelectListRow(14);
    boxes->Queue(host::vbNo);
    boxes->Queue(host::vbOK);
    Call("JobList_LoadJob");
    EXPECT_EQ(Prompts().back(), c.refusal);
    EXPECT_EQ(krv::ToText(Get("wsJobList", "C5")), "open job");
    EXPECT_EQ(krv::ToDouble(Get("wsHobGeneration", "C10")), 1.0);
    EXPECT_TRUE(services.calls.empty());
    SetColumn(c.column, krv::ToText(kept));
  }
}

// A row of this program's layouts loads: the bias list of 19 elements with either truth value
// of the check box, and one of the layout before E18, which clears E18 and names it.
TEST_F(StoredRows, ListsOfEveryKnownLayoutLoad) {
  std::string bias;
  for (size_t i = 0; i < 17; ++i) bias += (i ? "," : "") + std::to_string(i + 1);
  for (const auto& [check_box, ticked] : {std::pair{"True", true}, std::pair{"False", false}}) {
    SCOPED_TRACE(check_box);
    SetColumn("biasAdjust", bias + "," + check_box + ",25");
    ReflectProfileBox()->SetValue(krv::Value(!ticked));
    boxes->ClearBoxes();
    SelectListRow(14);
    LoadWithoutSaving();
    EXPECT_EQ(Prompts(), std::vector<std::string>{std::string(kSaveQuestion)});
    EXPECT_EQ(krv::ToDouble(Get("wsLeadModification", "E8")), 7.0);
    EXPECT_EQ(krv::ToDouble(Get("wsLeadModification", "U28")), 17.0);
    EXPECT_EQ(krv::ToDouble(Get("wsLeadModification", "E18")), 25.0);
    EXPECT_EQ(krv::CBool(ReflectProfileBox()->Value()), ticked);
  }
  SetColumn("biasAdjust", bias + ",True");
  Put("wsLeadModification", "E18", krv::Value(9.0));
  boxes->ClearBoxes();
  SelectListRow(14);
  boxes->Queue(host::vbNo);
  boxes->Queue(host::vbOK);
  Call("JobList_LoadJob");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{
                           std::string(kSaveQuestion),
                           "ID : 1 の保存データに無い次のセルを空欄にしました。\r\n"
                           "「wsLeadModification」E18\r\n"
                           "値を入力してから、NCプログラムを作成して下さい。"}));
  EXPECT_TRUE(Get("wsLeadModification", "E18").IsEmpty());
  EXPECT_EQ(krv::ToDouble(Get("wsLeadModification", "U28")), 17.0);
  EXPECT_TRUE(krv::CBool(ReflectProfileBox()->Value()));
}

// A gear number another program stored as text that is no number: the load button refuses
// the job before any write, in one box naming the database file, the table, the column and
// the ID.
TEST_F(StoredRows, AGearNumberThatIsNoNumberIsNamedWithItsPlace) {
  test::WriteAsAnotherProgram(machining, "UPDATE ALL_DATA_KRV_E SET Beta = 'abc' WHERE ID = 1;");
  SelectListRow(14);
  boxes->Queue(host::vbNo);
  boxes->Queue(host::vbOK);
  Call("wsJobList_LoadSelectedJob");
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[1], std::string(kJobUnreadable) + "（テーブル ALL_DATA_KRV_E）。\r\n" +
                            "型が一致しません。（データベース " + machining.string() +
                            "、テーブル ALL_DATA_KRV_E、列 Beta、ID 1）");
  EXPECT_EQ(krv::ToText(Get("wsJobList", "C5")), "open job");
  EXPECT_EQ(krv::ToDouble(Get("wsHobGeneration", "C10")), 1.0);
  EXPECT_TRUE(services.calls.empty());
}

// A field longer than the cells it is written to is refused before it is read: the table,
// the column, the ID, its length and the limit in one box, and no cell written. A comment
// goes to one cell (32,767 characters); HobGeneration to 21 cells, 21 x 32,767 characters and
// the 20 commas between them (688,127).
TEST_F(StoredRows, TextLongerThanItsCellsRefusedBeforeAnyWrite) {
  struct Case {
    const char* column;
    const char* text;  // SQL of the stored text
    const char* refusal;
  };
  const Case cases[] = {
      {"comment", "substr(hex(zeroblob(16384)), 1, 32768)",
       "ID : 1 を読み込めません（テーブル ALL_DATA_KRV_E、列 comment の 32768 文字は、"
       "書き込むセルに入る 32767 文字を超えています）。\r\n処理を中止します。"},
      {"HobGeneration",
       "'1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,' || hex(zeroblob(350000))",
       "ID : 1 を読み込めません（テーブル ALL_DATA_KRV_E、列 HobGeneration の 700051 文字は、"
       "書き込むセルに入る 688127 文字を超えています）。\r\n処理を中止します。"},
      // Within the list's length, one element (C12 of the hob sheet) longer than its cell.
      {"HobGeneration",
       "'0,1,20,' || substr(hex(zeroblob(16384)), 1, 32768) || "
       "',1,2,1.25,0.38,0,0,0,0,0,0,0,0,0,0,0,0,0'",
       "ID : 1 を読み込めません（テーブル ALL_DATA_KRV_E、列 HobGeneration（要素 3、"
       "「ホブ創成図」C12） の 32768 文字は、書き込むセルに入る 32767 文字を超えています）。"
       "\r\n処理を中止します。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const krv::Value kept = Stored(1, c.column);
    test::WriteAsAnotherProgram(machining, std::string("UPDATE ALL_DATA_KRV_E SET ") + c.column +
                                               " = " + c.text + " WHERE ID = 1;");
    boxes->ClearBoxes();
    SelectListRow(14);
    boxes->Queue(host::vbNo);
    boxes->Queue(host::vbOK);
    Call("JobList_LoadJob");
    EXPECT_EQ(Prompts().back(), c.refusal);
    EXPECT_EQ(krv::ToText(Get("wsJobList", "C5")), "open job");
    EXPECT_EQ(krv::ToDouble(Get("wsHobGeneration", "C10")), 1.0);
    EXPECT_TRUE(services.calls.empty());
    EXPECT_EQ(database::db_connection.dbConnection, nullptr);
    Run(machining, {std::string("UPDATE ALL_DATA_KRV_E SET ") + c.column + " = ? WHERE ID = 1;",
                    {kept}});
  }
}

// A comment of exactly 32,767 characters fits its cell and loads.
TEST_F(StoredRows, TextOfACellsLengthLoads) {
  test::WriteAsAnotherProgram(
      machining, "UPDATE ALL_DATA_KRV_E SET comment = substr(hex(zeroblob(16384)), 1, 32767) "
                 "WHERE ID = 1;");
  SelectListRow(14);
  LoadWithoutSaving();
  EXPECT_EQ(krv::ToText(Get("wsJobList", "C9")), std::string(32767, '0'));
}

TEST_F(StoredRows, FailureAfterTheFirstWriteClearsTheHeaderIds) {
  InstallJobLoadServices(nullptr);  // RunHobProfile unavailable: 91 after the hob writes
  SelectListRow(14);
  LoadWithoutSaving();
  EXPECT_TRUE(Get("wsJobList", "C2").IsEmpty());
  EXPECT_TRUE(Get("wsJobList", "C4").IsEmpty());
  EXPECT_EQ(krv::ToText(Get("wsJobList", "C5")), "P-100");
  EXPECT_TRUE(app->ScreenUpdating());
  EXPECT_TRUE(Sheet("wsJobList")->ProtectContents());
  // The next save stores a new row.
  boxes->Queue(host::vbOK);
  EXPECT_TRUE(Save());
  EXPECT_EQ(Rows(), 2);
}

// A row another program stored under an ID the program never numbers a job with (zero,
// negative, beyond 32 bits) is listed; its load is refused before any write with the box the
// save shows for the same ID in C2, naming the column and the ID.
TEST_F(StoredRows, AnIdOutsideTheProgramsIdsIsRefusedAlikeByTheLoadAndTheSave) {
  int64_t stored_as = 1;
  for (const int64_t odd : {int64_t{-1}, int64_t{0}, int64_t{2147483648}}) {
    SCOPED_TRACE(odd);
    test::WriteAsAnotherProgram(machining, "UPDATE ALL_DATA_KRV_E SET ID = " + std::to_string(odd) +
                                               " WHERE ID = " + std::to_string(stored_as) + ";");
    stored_as = odd;
    Call("JobList_FillJobList");
    ASSERT_EQ(krv::ToDouble(Sheet("wsJobList")->Range("B14")->GetValue()),
              static_cast<double>(odd));
    const std::string refusal = "ID : " + std::to_string(odd) +
                                " は使えません（列 ID の値は 1 から 2147483647 までの整数です）。"
                                "\r\n処理を中止します。";
    boxes->ClearBoxes();
    SelectListRow(14);
    boxes->Queue(host::vbOK);
    Call("wsJobList_LoadSelectedJob");
    EXPECT_EQ(Prompts(), std::vector<std::string>{refusal});
    EXPECT_EQ(krv::ToText(Get("wsJobList", "C5")), "open job");
    EXPECT_EQ(krv::CLng(Get("wsJobList", "C2")), 1);
    EXPECT_EQ(krv::ToDouble(Get("wsHobGeneration", "C10")), 1.0);
    EXPECT_TRUE(services.calls.empty());

    Put("wsJobList", "C2", krv::Value(static_cast<double>(odd)));
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    EXPECT_FALSE(Save());
    EXPECT_EQ(Prompts(), std::vector<std::string>{refusal});
    Put("wsJobList", "C2", krv::Value(1.0));
  }
}

TEST_F(StoredRows, YesWithAFailingSaveLoadsNothing) {
  Put("wsJobList", "C2", krv::Value(9.0));  // no such row: the save refuses
  SelectListRow(14);
  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  Call("JobList_LoadJob");
  EXPECT_EQ(Prompts().back(), "ID : 9 は存在しません。\r\n処理を中止します。");
  EXPECT_EQ(krv::ToText(Get("wsJobList", "C5")), "open job");
}

// The save stores a truth value as "True" or "False". A cell typed TRUE, true or False holds
// the truth value, never the text, so an element that is one of those words in any case loads as
// the truth value, as typed input makes it and every earlier load wrote it; anything more
// ("TRUE ", "Yes") is a text.
TEST_F(StoredRows, ATruthValueLoadsAsOneInAnyCase) {
  struct Case {
    const char* element;
    const char* address;  // of disk2's element, in column D of the zero-E sheet
    krv::Value loaded;
  };
  const Case cases[] = {
      {"True", "D5", krv::Value(true)},    {"TRUE", "D6", krv::Value(true)},
      {"true", "D7", krv::Value(true)},    {"False", "D14", krv::Value(false)},
      {"FALSE", "D15", krv::Value(false)}, {"fAlSe", "D16", krv::Value(false)},
      {"TRUE ", "D17", krv::Value("TRUE ")}, {"Yes", "D18", krv::Value("Yes")},
  };
  std::string disk2 = "スクエア";
  for (const Case& c : cases) disk2 += std::string(",") + c.element;
  for (int i = 9; i < 24; ++i) disk2 += ",";
  SetColumn("disk2", disk2);
  SelectListRow(14);
  LoadWithoutSaving();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const krv::Value v = Get("wsZeroEGeneration", c.address);
    EXPECT_EQ(v.kind(), c.loaded.kind());
    EXPECT_EQ(krv::ToText(v), krv::ToText(c.loaded));
  }
}

struct Ticks {
  const char* name;
  const char* k33;
  const char* k34;
  bool ticked;
};
class MenuCheckBox : public StoredRows, public ::testing::WithParamInterface<Ticks> {};

TEST_P(MenuCheckBox, FromProgramInfoElements4And5) {
  const Ticks& t = GetParam();
  SetColumn("programInfo", std::string("a,b,c,d,") + t.k33 + "," + t.k34);
  auto box = Sheet("wsMenu")->OLEObjects("CheckBox1")->Object();
  box->SetValue(krv::Value(!t.ticked));
  SelectListRow(14);
  LoadWithoutSaving();
  EXPECT_EQ(krv::CBool(box->Value()), t.ticked);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuCheckBox,
                         ::testing::Values(Ticks{"TextTrue4", "True", "False", true},
                                           Ticks{"UpperTrue5", "False", "TRUE", true},
                                           Ticks{"BothFalse", "False", "False", false},
                                           Ticks{"Blank", "", "", false}),
                         krv::test::CaseName());

// The element counts of every layout this program has saved each list in, oldest first: rows
// of each are in the databases and load. A list that keeps another cell gets a new count after
// these, and this table grows by it; no count is ever changed or removed.
TEST(JobLayouts, EachListKnowsTheCountsOfItsLayouts) {
  const std::map<std::string, std::vector<size_t>> expected = {
      {"HobGeneration", {21}}, {"disk1", {24, 25}},        {"disk2", {24}},
      {"disk3", {24}},         {"disk1C", {14, 15}},       {"disk2C", {14, 15}},
      {"disk3C", {14, 15}},    {"gearJudgeRange", {13}},   {"profileAdjust", {10, 13}},
      {"biasAdjust", {6, 18, 19}}, {"makeProgram", {16, 26}}, {"programInfo", {6}},
      {"process", {9}},        {"coordProg", {9}},         {"toolN", {9}},
      {"offsetN", {9}},        {"rotation", {9}},          {"feed", {9}}};
  ASSERT_EQ(ListColumns().size(), expected.size());
  for (const ListColumn& c : ListColumns()) {
    SCOPED_TRACE(c.name);
    const auto it = expected.find(std::string(c.name));
    ASSERT_NE(it, expected.end());
    EXPECT_EQ(std::vector<size_t>(c.layouts.begin(), c.layouts.end()), it->second);
    EXPECT_EQ(c.elements(), it->second.back());
  }
  // The lead sheet's check box is element 17 of biasAdjust, E18 element 18 after it.
  const ListColumn& bias = ListColumns()[9];
  ASSERT_EQ(bias.name, "biasAdjust");
  EXPECT_EQ(bias.control, "CheckBox_reflectPA");
  EXPECT_TRUE(bias.IsControl(17));
  EXPECT_EQ(CellAddress(bias.CellOf(16).row, bias.CellOf(16).column), "U28");
  EXPECT_EQ(CellAddress(bias.CellOf(18).row, bias.CellOf(18).column), "E18");
}

TEST(ToothWindowRule, WorkedExample) {
  // z 20, da 110, df 87.5: half depth round(11 / 2 + 2) = 8 (half to even), half pitch
  // whole(55 tan 9°) + 1 = 9, w = 9; y from 42 up 18 = 60, room 60 - 56 = 4 > 3: down 1.
  const double half_pitch = std::floor(55.0 * std::tan(3.14159265358979 / 20)) + 1;
  ASSERT_EQ(half_pitch, 9.0);
  const ToothWindow t = ToothWindowOf(20, 110, 87.5);
  EXPECT_EQ(t.x_min, -9);
  EXPECT_EQ(t.x_max, 9);
  EXPECT_EQ(t.y_min, 41);
  EXPECT_EQ(t.y_max, 59);
  EXPECT_RUNTIME_ERROR(ToothWindowOf(0, 110, 87.5), krv::err::kDivisionByZero);
}

// The window's limits are whole numbers of the host: a diameter whose half lies beyond the
// 32-bit range, or a window whose top would, raises 6 instead of a wrapped or undefined limit.
TEST(ToothWindowRule, LimitsBeyondTheRangeOverflow) {
  struct Case {
    const char* why;
    int32_t z;
    double da, df;
  };
  const Case cases[] = {
      // df / 2 = 5e9; half depth 2, half pitch whole(5e9 · tan(π / 1e6)) + 1 = 15,708.
      {"the bottom beyond the range", 1000000, 1e10, 1e10 - 1},
      // bottom 2,147,482,999; half pitch about 1,000: the top 2,147,484,999.
      {"the top beyond the range", 6740000, 4294966002.0, 4294966000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_RUNTIME_ERROR(ToothWindowOf(c.z, c.da, c.df), krv::err::kOverflow);
  }
}

TEST_F(JobLoad, HobWindowOnChart1) {
  Put("wsHobGeneration", "C5", krv::Value(20.0));
  Put("wsHobGeneration", "C13", krv::Value(110.0));
  Call("JobList_FitHobToothWindow");
  const auto chart = Sheet("wsHobGeneration")->ChartObjects(1)->Chart();
  EXPECT_EQ(chart->Axes(host::xlValue)->MinimumScale(), 41);
  EXPECT_EQ(chart->Axes(host::xlValue)->MaximumScale(), 59);
  EXPECT_EQ(chart->Axes(host::xlCategory)->MinimumScale(), -9);
  EXPECT_EQ(chart->Axes(host::xlValue)->MajorUnit(), 2);
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsHobGeneration");
  EXPECT_TRUE(Sheet("wsHobGeneration")->ProtectContents());
}

// ---- sibling ----------------------------------------------------------------------------

class Sibling : public JobLoad {
 protected:
  void SetUp() override {
    JobLoad::SetUp();
    Run(machining, test::kCreateAllData);
    std::string hob;
    for (int i = 0; i < 21; ++i) hob += (i ? "," : "") + std::to_string(i + 1);
    Run(machining, {"INSERT INTO ALL_DATA(id, createdDate, updateTime, productionNum, "
                    "customerName, z, mn, pa, beta, machine, hobGeneration) "
                    "VALUES(4, ?, ?, 'TZB-4', '顧客T', 40, 3, 20, 0, 'TZB機', ?);",
                    {krv::Value::Date(krv::DateSerial(2023, 2, 1)),
                     krv::Value::Date(krv::DateSerial(2023, 3, 1)), krv::Value(hob)}});
    Put("wsDbLink", "K16", krv::Value("設定K"));
  }
};

TEST_F(Sibling, ListShowsTheSiblingBanner) {
  Call("NavigationModule_FillTzbJobList");
  const auto ws = Sheet("wsJobList");
  EXPECT_EQ(krv::CLng(ws->Range("B14")->GetValue()), 4);
  EXPECT_EQ(krv::ToText(ws->Range("N14")->GetValue()), "TZB機");
  EXPECT_EQ(krv::ToText(ws->Range("G6")->GetValue()), "TZBデータリストを選択中");
  EXPECT_EQ(ws->Range("G6")->Interior()->ColorIndex(), 6);
  EXPECT_EQ(ws->OLEObjects("CommandButton1")->Object()->Caption(), "KRV_Eデータリストの呼出");
  EXPECT_EQ(krv::ToText(ws->Range("R13")->GetValue()), "顧客T");
}

TEST_F(Sibling, LoadLeavesTheIdEmptyAndTheNextSaveAddsAnOwnRow) {
  Put("wsMainNcProgram", "B3", krv::Value("O6000(OTHER JOB)"));
  Put("wsCoordNcProgram", "B2", krv::Value("O6011(OTHER JOB)"));
  Call("NavigationModule_FillTzbJobList");
  SelectListRow(14);
  LoadWithoutSaving("NavigationModule_LoadTzbJob");
  // No program of the job open before is left to export under the sibling's job.
  EXPECT_TRUE(Get("wsMainNcProgram", "B3").IsEmpty());
  EXPECT_TRUE(Get("wsCoordNcProgram", "B2").IsEmpty());
  EXPECT_TRUE(krv::IsBlank(Get("wsJobList", "C2")));
  EXPECT_EQ(krv::ToText(Get("wsJobList", "C5")), "TZB-4");
  EXPECT_EQ(krv::ToDouble(Get("wsHobGeneration", "C5")), 40.0);
  EXPECT_EQ(krv::ToDouble(Get("wsHobGeneration", "S18")), 21.0);
  EXPECT_EQ(krv::ToText(Get("wsDbLink", "K16")), "設定K");
  EXPECT_EQ(krv::ToText(Sheet("wsJobList")->Range("G6")->GetValue()), "TZBデータリストを選択中");
  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  EXPECT_TRUE(Save());
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(Rows("ALL_DATA"), 1);
  EXPECT_EQ(krv::ToText(Stored(1, "productionNum")), "TZB-4");
}

}  // namespace
}  // namespace krv::archive

namespace krv::archive {
namespace {

// ---- the list buttons -------------------------------------------------------------------

class ListButtons : public Sibling {};

TEST_F(ListButtons, SwitchTwiceReturnsToTheOwnListRefilled) {
  SaveNew();
  const auto ws = Sheet("wsJobList");
  Call("wsJobList_CommandButton1_Click");
  EXPECT_EQ(krv::CLng(ws->Range("B14")->GetValue()), 4);
  EXPECT_FALSE(ws->OLEObjects("CommandButton3")->Visible());
  Run(machining, "UPDATE ALL_DATA_KRV_E SET productionNum = 'changed';");
  Call("wsJobList_SwitchJobList");
  EXPECT_EQ(krv::CLng(ws->Range("B14")->GetValue()), 1);
  EXPECT_EQ(krv::ToText(ws->Range("E14")->GetValue()), "changed");
  EXPECT_EQ(krv::ToText(ws->Range("G6")->GetValue()), "");
  EXPECT_TRUE(ws->OLEObjects("CommandButton3")->Visible());
  EXPECT_EQ(ws->OLEObjects("CommandButton1")->Object()->Caption(), "TZBデータリストの呼出");
}

TEST_F(ListButtons, LoadInSiblingModeKeepsTheDeleteButtonHidden) {
  Call("wsJobList_SwitchJobList");
  SelectListRow(14);
  LoadWithoutSaving("wsJobList_CommandButton2_Click");
  const auto ws = Sheet("wsJobList");
  EXPECT_EQ(krv::ToText(Get("wsJobList", "C5")), "TZB-4");
  EXPECT_FALSE(ws->OLEObjects("CommandButton3")->Visible());
  EXPECT_TRUE(ws->ProtectContents());
  EXPECT_EQ(ws->Protection(), host::ProtectionOptions{});
}

TEST_F(ListButtons, LoadInOwnModeShowsTheDeleteButtonAndProtectsWithoutOptions) {
  SaveNew();
  const auto ws = Sheet("wsJobList");
  ws->OLEObjects("CommandButton3")->SetVisible(false);
  SelectListRow(14);
  LoadWithoutSaving("wsJobList_LoadSelectedJob");
  EXPECT_EQ(krv::CLng(Get("wsJobList", "C2")), 1);
  EXPECT_TRUE(ws->OLEObjects("CommandButton3")->Visible());
  EXPECT_TRUE(ws->ProtectContents());
  EXPECT_EQ(ws->Protection(), host::ProtectionOptions{});
}

TEST_F(ListButtons, DeleteButtonDeletesTheSelectedJob) {
  SaveNew();
  SelectListRow(14);
  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  boxes->Queue(host::vbOK);  // the list is empty now
  Call("wsJobList_CommandButton3_Click");
  EXPECT_EQ(Rows(), 0);
}

}  // namespace
}  // namespace krv::archive
