// The host glue on the built library, in-process: the library loaded with dlopen and bound to
// the template's workbook as the command binds it; documents, callbacks 3, 4 and 6, events,
// formula cells, the close and the teardown.
#include <dlfcn.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/Callbacks.h"
#include "library/Abi.h"
#include "runtime/Convert.h"
#include "runtime/cbinrtl/Entries.h"
#include "tests/support/Assertions.h"
#include "tests/scenario/BuiltLibrary.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ParamNames.h"
#include "tests/support/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/Demo.h"
#include "workbench/Documents.h"
#include "workbench/Forms.h"
#include "workbench/Host.h"
#include "workbench/MessageBoxes.h"
#include "workbench/Range.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace krv::workbench {
namespace {

const double kDegree = M_PI / 180;

// The runtime's counters, read through its bind entry from the copy the library loaded.
rt::RuntimeStats RuntimeCounters() {
  void* handle = dlopen(krv::test::BuildPath("KRV_TEST_RUNTIME"), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return {};
  auto bind = reinterpret_cast<rt::BindEntry>(dlsym(handle, rt::kBindEntryName));
  rt::RuntimeEntries entries;
  entries.size = sizeof(entries);
  rt::RuntimeStats stats;
  if (bind && bind(handle, &entries, nullptr) && entries.stats) stats = *entries.stats();
  dlclose(handle);
  return stats;
}

class BoundHost : public test::BuiltLibrary {
 protected:
  std::shared_ptr<Worksheet> Sheet(std::string_view tab) { return app->Book()->FindSheet(tab); }
  void Type(std::string_view tab, const char* address, const char* text) {
    Sheet(tab)->Range(address)->SetValueTyped(krv::Value(std::string(text)));
  }
};

TEST_F(BoundHost, OpenReachesTheRegisteredDocuments) {
  ASSERT_TRUE(host->RaiseOpen());
  // Workbook_Open zooms the menu screen, then selects wsJobList through document 23.
  ASSERT_EQ(app->TheWindow()->ZoomRequests().size(), 1u);
  EXPECT_EQ(app->TheWindow()->ZoomRequests()[0], "メニュー画面!$A$1:$AL$32");
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsJobList");
  EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(BoundHost, ClassInstanceOfCallbackSixIsReleasedWithItsLastReference) {
  const int32_t before = RuntimeCounters().live_records;
  krv::ObjectRef gear = host->NewInstance(frame::kGearGeometry);
  EXPECT_EQ(RuntimeCounters().live_records, before + 1);
  struct Let { const char* name; double value; };
  for (const Let& let : {Let{"GearGeometry_Let_Teeth", 30}, Let{"GearGeometry_Let_NormalModule", 2},
                         Let{"GearGeometry_Let_HelixAngle", 15}}) {
    std::vector<krv::Value> args{krv::Value(gear), krv::Value(let.value)};
    ASSERT_EQ(host->Call(let.name, args, nullptr), CallStatus::Ok) << let.name;
  }
  std::vector<krv::Value> self{krv::Value(gear)};
  krv::Value d;
  ASSERT_EQ(host->Call("GearGeometry_PitchDiameter", self, &d), CallStatus::Ok);
  // d = z·mn / cos β = 60 / cos 15° = 62.1165708...; the workbook's PI differs from π by 3e-15.
  EXPECT_NEAR(krv::ToDouble(d), 60 / std::cos(15 * kDegree), 1e-11);
  self.clear();
  gear.reset();  // the last reference: the release export ends the record
  EXPECT_EQ(RuntimeCounters().live_records, before);
}

TEST_F(BoundHost, NumbersTheHostCannotCreateRaise429) {
  for (int32_t number : {-1, 18, 99}) {
    SCOPED_TRACE(number);
    EXPECT_RUNTIME_ERROR(host->NewInstance(number), 429);
  }
}

TEST_F(BoundHost, FormOfCallbackSixRunsItsEventsInTheLibrary) {
  // Spur gear, finished profile shift 0.2: an allowance of 0.1 normal to the flank gives
  // 0.2 + 0.1 / (2·mn·sin αn) · mn = 0.2 + 0.1 / (2·sin 20°) = 0.346190 at cutting.
  const auto hob = std::string(tab::kHobGeneration);
  Type(hob, "C5", "20");
  Type(hob, "C6", "2");
  Type(hob, "C7", "20");
  Type(hob, "C8", "0");
  Type(hob, "C9", "歯直転位係数");
  Type(hob, "C11", "0.2");
  const int32_t before = RuntimeCounters().live_records;
  const auto form = std::dynamic_pointer_cast<Form>(host->NewInstance(frame::kStockAllowanceForm));
  ASSERT_TRUE(form);
  // The form's record and the GearGeometry its initialisation made through callback 6.
  EXPECT_EQ(RuntimeCounters().live_records, before + 2);
  form->Show(host::vbModeless);
  form->Control("TextBox1").UserType("0.1");
  EXPECT_EQ(form->Control("TextBox2").Text(), "0.3462");
  form->Control("CommandButton1").UserClick();
  EXPECT_NEAR(krv::ToDouble(Sheet(hob)->Range("C10")->GetValue()),
              0.2 + 0.1 / (2 * std::sin(20 * kDegree)), 1e-12);

  // Callback 3 as the library calls it: QueryClose, Terminate, the form leaves.
  std::vector<krv::Value> args{krv::Value(krv::ObjectRef(form))};
  host::CallbackRef unload = host->FormsPackage().UnloadCallback();
  unload->Call(args);
  EXPECT_FALSE(form->Loaded());
  const auto& events = host->FormsPackage().Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front(), (RaisedEvent{"StockAllowanceForm", "", FormEvent::Initialize}));
  EXPECT_EQ(events.back(), (RaisedEvent{"StockAllowanceForm", "", FormEvent::Terminate}));
  // TearDown ends every record still alive.
  EXPECT_EQ(host->TearDown(), 0);
  EXPECT_EQ(RuntimeCounters().live_records, 0);
}

TEST_F(BoundHost, FormulaCellsCallTheLibrarysWorksheetFunctions) {
  const auto sheet = Sheet(tab::kHobGeneration);
  sheet->Unprotect();
  struct Case { const char* formula; krv::Value expected; };
  const double db = 40 * std::cos(20 * kDegree);  // spur gear z 20, m 2: db = m·z·cos α
  const Case cases[] = {
      {"=BaseDiameter(20,2,20,0)", krv::Value(db)},
      {"=GearMath_BaseDiameter(20,2,20,0)", krv::Value(db)},
      {"=basediameter(20,2,20,0)", krv::Value(db)},  // function names ignore ASCII case
      {"=ArcCos(2)", krv::Value::Error(krv::kErrValue)},
      {"=BaseDiameter(20,2)", krv::Value::Error(krv::kErrValue)},  // wrong argument count
      {"=NoSuchFunction(1)", krv::Value::Error(2029)},            // #NAME?
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const auto cell = sheet->Range("AA1");
    cell->SetFormula(c.formula);
    const krv::Value v = cell->GetValue();
    if (c.expected.IsError()) {
      ASSERT_TRUE(v.IsError());
      EXPECT_EQ(v.AsError(), c.expected.AsError());
    } else {
      EXPECT_NEAR(krv::ToDouble(v), c.expected.AsDouble(), 1e-12);
    }
  }
}

// Textbook formulas (ISO 21771) for the sample gear z 30, mn 2, αn 20°, β 15°, over balls of
// dp 3.5 (z even), with π.
struct SampleGear {
  double z = 30, mn = 2, alpha_n = 20 * kDegree, beta = 15 * kDegree, dp = 3.5;
  double mt = mn / std::cos(beta);
  double alpha_t = std::atan(std::tan(alpha_n) / std::cos(beta));
  double beta_b = std::atan(std::tan(beta) * std::cos(alpha_t));
  double d = z * mt, db = d * std::cos(alpha_t);

  static double Inv(double a) { return std::tan(a) - a; }
  // inv φ = inv αt + dp / (mn·z·cos αn) − π / (2z) + 2·xn·tan αn / z; M = db / cos φ + dp.
  double OverBalls(double xn) const {
    const double inv_phi = Inv(alpha_t) + dp / (mn * z * std::cos(alpha_n)) - M_PI / (2 * z) +
                           2 * xn * std::tan(alpha_n) / z;
    double phi = 0.5;
    for (int i = 0; i < 50; ++i) phi -= (Inv(phi) - inv_phi) / std::pow(std::tan(phi), 2);
    return db / std::cos(phi) + dp;
  }
  // The same relation solved for xn: cos φ = db / (M − dp).
  double ShiftFromOverBalls(double m) const {
    const double phi = std::acos(db / (m - dp));
    return (Inv(phi) - Inv(alpha_t) - dp / (mn * z * std::cos(alpha_n)) + M_PI / (2 * z)) * z /
           (2 * std::tan(alpha_n));
  }
};

TEST_F(BoundHost, DemoComputesTheSampleGear) {
  const DemoRun run = RunDemo(*host);
  auto value = [&](std::string_view label) {
    for (const DemoLine& line : run.gear)
      if (line.label == label) return krv::ToDouble(line.value);
    ADD_FAILURE() << "no line " << label;
    return 0.0;
  };
  // The workbook's PI differs from π by 3e-15, hence the relative tolerance of 1e-12.
  const SampleGear g;
  // The profile shift is the library's answer to the typed 67.7794 over balls of 3.5.
  const double xn = value("profile shift xn (from over balls)");
  EXPECT_NEAR(xn, 0.2, 5e-5);  // the 4-decimal over-ball value of xn = 0.2
  EXPECT_NEAR(xn, g.ShiftFromOverBalls(67.7794), 1e-12);
  struct Expected { const char* label; double value; };
  const Expected expected[] = {
      {"transverse module mt", g.mt},
      {"transverse pressure angle αt (°)", g.alpha_t / kDegree},
      {"pitch diameter d", g.d},
      {"base diameter db", g.db},
      {"base diameter db (GearMath)", g.db},
      {"lead", M_PI * g.d / std::tan(g.beta)},
      {"over-ball distance M (from xn)", g.OverBalls(xn)},
      // W = mn·cos αn·((k − 0.5)·π + z·inv αt) + 2·xn·mn·sin αn, k = 4
      {"span over 4 teeth W",
       g.mn * std::cos(g.alpha_n) * (3.5 * M_PI + g.z * SampleGear::Inv(g.alpha_t)) +
           2 * xn * g.mn * std::sin(g.alpha_n)},
      // sn = mn·(π/2 + 2·xn·tan αn)
      {"normal arc tooth thickness sn", g.mn * (M_PI / 2 + 2 * xn * std::tan(g.alpha_n))},
  };
  for (const Expected& e : expected)
    EXPECT_NEAR(value(e.label), e.value, 1e-12 * std::abs(e.value)) << e.label;
  EXPECT_NEAR(value("over-ball distance M (from xn)"), 67.7794, 1e-9);
}

TEST_F(BoundHost, DemoDrawsTheHobGeneration) {
  const DemoRun run = RunDemo(*host);
  auto line = [&](std::string_view label) {
    for (const DemoLine& l : run.gear)
      if (l.label == label) return l.value;
    ADD_FAILURE() << "no line " << label;
    return krv::Value();
  };
  const SampleGear g;
  // The sample rack: datum line at ha = 2.5 (s = PI·m/2), tip radius 0.6: the straight flank
  // ends 0.6·(1 − sin αn) above the tip line. Root and form diameters in the transverse section
  // with the shift at cutting.
  const double xn = krv::ToDouble(line("hob: profile shift xn at cutting"));
  const double h_form = 2.5 - 0.6 * (1 - std::sin(g.alpha_n)) - xn * g.mn;
  const double form = std::hypot(g.db, g.d * std::sin(g.alpha_t) - 2 * h_form / std::sin(g.alpha_t));
  EXPECT_NEAR(krv::ToDouble(line("hob drawing: form diameter (S10)")), form, 1e-9);
  EXPECT_EQ(krv::ToText(line("hob drawing: undercut (S9)")), "なし");
  // The drawing's chamfer start is the rack's own answer for the same gear.
  EXPECT_DOUBLE_EQ(krv::ToDouble(line("hob drawing: chamfer start diameter (S5)")),
                   krv::ToDouble(line("hob: chamfer start diameter")));
  EXPECT_NEAR(krv::ToDouble(line("hob drawing: radial chamfer (S7)")),
              (66.9 - krv::ToDouble(line("hob: chamfer start diameter"))) / 2, 1e-12);
  EXPECT_GT(krv::ToDouble(line("hob drawing: traced contour points")), 50);
}

TEST_F(BoundHost, DemoReportsTheGenerationAndTheTipTrajectory) {
  const DemoRun run = RunDemo(*host);
  // The generated processes' lines of step 5: "  <label>: <value>".
  auto line = [&](std::string_view label) {
    const std::string key = "  " + std::string(label) + ": ";
    const std::size_t at = run.generation.find(key);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no line " << label;
      return -1.0;
    }
    const std::size_t from = at + key.size();
    return krv::ToDouble(krv::Value(run.generation.substr(from, run.generation.find('\n', from) - from)));
  };
  // The zero-E sample of column C: 50 positions, the tool outline of 76 rows at the first and
  // 78 (with two separating rows) at each further position.
  EXPECT_EQ(line("zero-E column C: coordinate rows"), 50);
  EXPECT_EQ(line("zero-E column C: placed outline rows"), 76 + 78 * 49);
  // Between 50 positions the flank keeps small scallops, and nothing is cut past the involute
  // by more than that.
  const double distance = line("zero-E column C: largest flank distance from the involute (mm)");
  EXPECT_GT(distance, 0);
  EXPECT_LT(distance, 1e-3);
  // The finished involute from the base circle to the hob sheet's tip diameter 66.9 in 0.2°
  // steps of the roll angle, all of it right of the y axis before the turn.
  const SampleGear g;
  const double rb = g.db / 2, ra = 66.9 / 2;
  const double roll_deg = std::sqrt(ra * ra - rb * rb) / rb / kDegree;
  EXPECT_EQ(line("trajectory: finished involute points (D:E)"), std::floor(roll_deg / 0.2) + 1);
  for (const char* circle : {"trajectory: circle C13 points (F:G)",
                             "trajectory: circle C14 points (L:M)",
                             "trajectory: circle C18 points (N:O)",
                             "trajectory: circle C19 points (P:Q)"})
    EXPECT_EQ(line(circle), 271) << circle;  // 0° to 270° in 1° steps
  // The end-mill flank is the shape generation's right flank from row 7 of the point sheet.
  const auto points = std::dynamic_pointer_cast<Worksheet>(
      app->Book()->WorksheetByCodeName("wsZeroEPoints"));
  ASSERT_TRUE(points);
  const int32_t last = points->Cells(points->RowsCount(), 45)->End(host::xlUp)->Row();
  EXPECT_EQ(line("trajectory: end-mill flank rows (H:I)"), last - 6);
  EXPECT_GT(line("trajectory: hob-generated flank points (B:C)"), 10);
  EXPECT_GT(line("trajectory: mating tip path points (J:K)"), 10);
}

TEST_F(BoundHost, DemoConvertsTheStockAllowanceOnTheForm) {
  const DemoRun run = RunDemo(*host);
  ASSERT_TRUE(run.allowance);
  const DemoFormSession& form = *run.allowance;
  const SampleGear g;
  // 0.05 mm normal to the flank is 0.05 / cos βb along the transverse line of action, and a
  // flank moved by Δs_t along it is a profile shift of Δs_t / (mn·sin αt). (As sin αn =
  // sin αt·cos βb, that is 0.05 / (2·sin 20°) = 0.073095.) The finished xn is the one of the
  // finished 67.7794 over balls.
  const double normal = 0.05, transverse = normal / std::cos(g.beta_b);
  const double xn_cut = g.ShiftFromOverBalls(67.7794) + transverse / (g.mn * std::sin(g.alpha_t));
  const double m_cut = g.OverBalls(xn_cut);  // 68.018898346...
  ASSERT_EQ(form.cutting_value.kind(), krv::Kind::Double);  // written as a number
  EXPECT_NEAR(form.cutting_value.AsDouble(), m_cut, 1e-12 * m_cut);
  EXPECT_NEAR(krv::ToDouble(Sheet(tab::kHobGeneration)->Range("C10")->GetValue()), m_cut,
              1e-12 * m_cut);

  EXPECT_EQ(form.form_caption, "取り代換算");
  EXPECT_EQ(form.direction, "歯面法線方向");
  EXPECT_EQ(form.allowance_caption + form.allowance, "取り代 ： 0.05");
  // Four decimals of m_cut, 67.7794, 0.05 and 0.05 / cos βb = 0.051548.
  const std::pair<const char*, const char*> lines[] = {
      {"OBD(歯切時) ： ", "68.0189"},
      {"OBD(完成)   ： ", "67.7794"},
      {"歯面法線方向取り代 ： ", "0.0500"},
      {"正面取り代 ： ", "0.0515"},
  };
  ASSERT_EQ(form.shown.size(), std::size(lines));
  for (std::size_t i = 0; i < form.shown.size(); ++i) {
    EXPECT_EQ(form.shown[i].label, lines[i].first);
    EXPECT_EQ(krv::ToText(form.shown[i].value), lines[i].second) << lines[i].first;
  }
  EXPECT_NEAR(transverse, 0.051548, 5e-7);
  // The forms were closed: no form is left loaded, and no box reached the host's responder
  // (each step of the demo answers its own boxes, the job save's among them).
  EXPECT_TRUE(host->FormsPackage().LoadedForms().empty());
  EXPECT_TRUE(boxes->Boxes().empty()) << boxes->Boxes().front().prompt;
  const std::string report = DemoReport(*host, run);
  EXPECT_NE(report.find("over-ball distance at cutting written to C10  68.0188983462"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("job archive: the open job saved to machining.db as ID 1\n"
                        "  the save's box, answered OK: "
                        "データベースに未登録のデータを、ID1として追加しました。\n"),
            std::string::npos)
      << report;
  // The NC output form opened on the kept FANUC master, with the plan of the job's three
  // computed processes: rough 2 0.5 → 0.3 by 0.1 in one stage (2 passes); rough 1 from 0.3
  // to 0.1 in two stages with cuts 0.1 and 0.05 and no switch given: stage 2 takes
  // round-half-even(0.2 / 0.15) = 1 pass, so the switch is 0.1 + 0.05 = 0.15 and stage 1
  // needs ⌈0.15 / 0.1⌉ = 2 passes; finishing 0.1 → 0 by 0.05 (2 passes).
  EXPECT_NE(report.find("NC output form on 5軸NC旋盤_FANUC（マスター） (2 configurations"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("    R2: 往復 0.100 0.500 0.300 2 | － － － － －\n"
                        "    R1: ダウンカット 0.100 0.300 0.150 2 | ↑ 0.050 0.150 0.100 1\n"
                        "    S: アップカット 0.050 0.100 0.000 2 | － － － － －\n"),
            std::string::npos)
      << report;
}

TEST_F(BoundHost, DemoAnswersTheCloseQuestionNo) {
  std::ostringstream out;
  EXPECT_TRUE(CloseDemo(*host, out));
  EXPECT_FALSE(host->Bound());
  EXPECT_EQ(out.str(),
            "closing: the job is saved in the machining database already, so the demo answers No "
            "to saving it there again\n"
            "msgbox style=35 title=\"確認\" prompt=\"データベースにも現在のデータを保存しますか？\" "
            "answer=no\n");
}

TEST(ResolveWorksheetFunction, NeedsTheModulePrefixWhenSeveralModulesHaveTheName) {
  const frame::ManifestEntry rows[] = {
      {"Alpha_Ratio", frame::ExportKind::WorksheetFunction, 1, "D", true, nullptr},
      {"Beta_Ratio", frame::ExportKind::WorksheetFunction, 1, "D", true, nullptr},
      {"Alpha_Lead", frame::ExportKind::WorksheetFunction, 1, "D", true, nullptr},
      {"Gamma_Span", frame::ExportKind::Command, 0, "", false, nullptr},
  };
  EXPECT_EQ(ResolveWorksheetFunction(rows, "Ratio"), nullptr);
  EXPECT_EQ(ResolveWorksheetFunction(rows, "Beta_Ratio"), &rows[1]);
  EXPECT_EQ(ResolveWorksheetFunction(rows, "lead"), &rows[2]);
  EXPECT_EQ(ResolveWorksheetFunction(rows, "Span"), nullptr);  // a command is no function
}

TEST_F(BoundHost, ChangeEventsStopReachingTheLibraryAfterTearDown) {
  EXPECT_EQ(host->TearDown(), 0);
  EXPECT_EQ(host->TearDown(), 0);
  EXPECT_FALSE(host->Bound());
  // The template's formulas no longer reach the library: a call by name shows #NAME?.
  Sheet(tab::kHobGeneration)->Unprotect();
  const auto cell = Sheet(tab::kHobGeneration)->Range("AA1");
  cell->SetFormula("=BaseDiameter(20,2,20,0)");
  ASSERT_TRUE(cell->GetValue().IsError());
  EXPECT_EQ(cell->GetValue().AsError(), 2029);
}

// Module variables that hold class objects (the hob sheet's rack, the rack design's rack, the
// profile sheet's flank arc, the lead sheet's flank modification) let them go when the modules
// terminate: none outlives the binding.
TEST_F(BoundHost, UnbindingReleasesTheObjectsTheModulesHold) {
  const int32_t before = RuntimeCounters().live_records;
  krv::Value rack;
  ASSERT_EQ(host->Call("HobProfileSheet_ReadHobInputs", {}, &rack), CallStatus::Ok);
  ASSERT_TRUE(rack.IsObject());
  const std::weak_ptr<krv::Object> watched = rack.AsObject();
  rack = krv::Value();
  ASSERT_EQ(host->Call("wsHobRackDesign_ReadRackDesignInputs", {}, nullptr), CallStatus::Ok);
  std::vector<krv::Value> flank{krv::Value(std::string("L")), krv::Value(false)};
  ASSERT_EQ(host->Call("ProfileModificationSheet_CalcFlankShape", flank, nullptr), CallStatus::Ok);
  ASSERT_EQ(host->Call("wsLeadModification_CheckLeadRange", {}, nullptr), CallStatus::Ok);
  EXPECT_EQ(RuntimeCounters().live_records, before + 4);
  EXPECT_FALSE(watched.expired());

  // Unbinding runs every terminator and keeps the runtime loaded, so its count can be read.
  const krv::ObjectRef nothing;
  host->Lib().set_this_workbook(&nothing);
  EXPECT_EQ(RuntimeCounters().live_records, before);
  EXPECT_TRUE(watched.expired());
}

struct CloseCase {
  int32_t answer;
  bool closes;
  const char* why;
};

class HostClose : public BoundHost, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(HostClose, GoesThroughBeforeCloseRelayOnce) {
  const CloseCase& c = GetParam();
  SCOPED_TRACE(c.why);
  boxes->Queue(c.answer);
  EXPECT_EQ(host->RequestClose(), c.closes);
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt, "データベースにも現在のデータを保存しますか？");
  EXPECT_EQ(boxes->Boxes()[0].style, 35);
  EXPECT_EQ(boxes->Boxes()[0].title, "確認");
  EXPECT_EQ(host->TearDown(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, HostClose,
                         ::testing::Values(CloseCase{7, true, "No closes without saving"},
                                           CloseCase{2, false, "Cancel keeps the workbook open"}),
                         [](const auto& test) { return krv::test::NameOf(test.param.why); });

TEST(HostLibrary, AMissingLibraryIsALibraryError) {
  test::TempFolder folder;
  auto app = MakeTemplate(folder.path.string());
  HostOptions options;
  options.library = folder / "libnothing.so";
  EXPECT_THROW(Host(app, options), LibraryError);
}

bool LibraryLoaded() {
  void* handle = dlopen(krv::test::BuildPath("KRV_TEST_LIBRARY"), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// An object the library made keeps it loaded after the host has gone, and its end does not
// unload it (that end may come from one of the library's own frames or destructors): the
// library waits for a point where no library frame runs.
TEST(HostLibrary, StaysLoadedWhileAnObjectItMadeLivesAndIsUnloadedAtTheNextSafePoint) {
  test::TempFolder folder;
  auto app = MakeTemplate(folder.path.string());
  HostOptions options;
  options.library = krv::test::BuildPath("KRV_TEST_LIBRARY");
  auto host = std::make_unique<Host>(app, options);
  ASSERT_EQ(host->Bind(), 1);
  krv::ObjectRef gear = host->NewInstance(frame::kGearGeometry);
  host.reset();
  EXPECT_TRUE(LibraryLoaded());
  EXPECT_FALSE(LibraryUnloadPending());

  gear.reset();  // runs the release export in the library, which is still loaded
  EXPECT_TRUE(LibraryLoaded());
  EXPECT_TRUE(LibraryUnloadPending());
  UnloadReleasedLibraries();
  EXPECT_FALSE(LibraryLoaded());
  EXPECT_FALSE(LibraryUnloadPending());

  // A new host loads it afresh.
  host = std::make_unique<Host>(app, options);
  EXPECT_TRUE(LibraryLoaded());
  ASSERT_EQ(host->Bind(), 1);
  host.reset();
  EXPECT_FALSE(LibraryLoaded());
}

TEST(HostLibrary, DefaultIsTheLibraryOfTheBuildTree) {
  // The test programs live in bin/ beside the command.
  EXPECT_EQ(DefaultLibraryPath(), std::string(krv::test::BuildPath("KRV_TEST_LIBRARY")));
}

}  // namespace
}  // namespace krv::workbench
