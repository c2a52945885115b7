// The demo job's files, checked after `krv-workbench demo DIR` ran (DemoJob.cmake runs the
// command, then this program with KRV_DEMO_DIR=DIR; both under the emulator in the 32-bit
// build, so both architectures are held to the same golden bytes).
//
// DIR/nc: the five NC files compared byte for byte with tests/scenario/golden/demo/ and run
// through the macro checker and its executor; DIR/machining.db: the saved job and the sibling
// row; DIR/demo-workbook.json: the coordinate tables the programs were written from.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/Database.h"
#include "host/Range.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/NcMacroChecker.h"
#include "workbench/Application.h"
#include "workbench/DatabaseFiles.h"
#include "workbench/Workbook.h"
#include "workbench/WorkbookFile.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {
namespace {

namespace fs = std::filesystem;
namespace checker = krv::test::nc;

fs::path DemoDir() {
  const char* dir = std::getenv("KRV_DEMO_DIR");
  return dir ? fs::path(dir) : fs::path();
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename() != ".gitattributes")
      files[e.path().filename().string()] = Bytes(e.path());
  return files;
}

// The sample gear: z 30, mn 2, αn 20°, β 15°.
constexpr double kTeeth = 30, kModule = 2, kAlphaN = 20, kBeta = 15;

/// The work rotation (degrees, "0.0000") that moves a flank by the normal allowance v:
/// v / cos βb along the base tangent, over the base radius.
std::string Rotation(double v) {
  const double pi = std::acos(-1.0), beta = kBeta * pi / 180, alpha_n = kAlphaN * pi / 180;
  const double alpha_t = std::atan(std::tan(alpha_n) / std::cos(beta));
  const double d = kTeeth * kModule / std::cos(beta), db = d * std::cos(alpha_t);
  const double beta_b = std::atan(db / d * std::tan(beta));
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v / std::cos(beta_b) / (db / 2) * 180 / pi);
  return text;
}

std::string Fixed4(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

class DemoJob : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DemoDir().empty()) GTEST_SKIP() << "KRV_DEMO_DIR names no demo folder";
  }
};

TEST_F(DemoJob, NcFilesMatchTheGoldenBytes) {
  const auto produced = Files(DemoDir() / "nc");
  const auto golden = Files(fs::path(krv::test::BuildPath("KRV_DEMO_GOLDEN_DIR")));
  std::vector<std::string> names;
  for (const auto& [name, bytes] : produced) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"O6000.txt", "O6011.txt", "O6012.txt",
                                             "O6013.txt", "O6014.txt"}));
  for (const auto& [name, bytes] : golden) {
    ASSERT_TRUE(produced.count(name)) << name;
    EXPECT_TRUE(produced.at(name) == bytes) << name << " differs from the golden file";
  }
  EXPECT_EQ(produced.size(), golden.size());
}

TEST_F(DemoJob, NcProgramsPassTheCheckerAndFollowTheCoordinateTables) {
  // The programs, each checked on its own: framing, labels, calls, return words.
  std::set<std::string> known = {"6031", "6032", "6033", "6034", "6035", "6036", "6044", "6045"};
  std::map<std::string, checker::Program> programs;
  for (const auto& [name, bytes] : Files(DemoDir() / "nc")) {
    std::vector<std::string> lines;
    EXPECT_EQ(checker::CheckFile(bytes, true, &lines), std::vector<std::string>{}) << name;
    ASSERT_FALSE(lines.empty()) << name;
    const std::string number = name.substr(1, name.find('.') - 1);
    programs[number] = {number, lines};
    known.insert(number);
  }
  ASSERT_EQ(programs.size(), 5u);
  for (const auto& [number, p] : programs)
    EXPECT_EQ(checker::CheckProgram(p, number == "6000", known), std::vector<std::string>{})
        << number;

  // The coordinate tables the programs were written from, as the saved workbook holds them.
  const auto app = OpenWorkbook((DemoDir() / "demo-workbook.json").string());
  const auto coords = app->Book()->WorksheetByCodeName("wsZeroECoords");
  auto table = [&](int32_t column, int32_t rows) {
    const krv::Value v = coords->Range(coords->Cells(8, column), coords->Cells(7 + rows, column + 2))->GetValue();
    std::vector<std::array<double, 3>> out;
    for (int32_t r = 1; r <= rows; ++r)
      out.push_back({krv::ToDouble(v.AsArray()(r, 1)), krv::ToDouble(v.AsArray()(r, 2)),
                     krv::ToDouble(v.AsArray()(r, 3))});
    return out;
  };
  // Rough 2 (N), rough 1 (H): 20 positions; finishing (B): 50.
  const std::map<std::string, std::vector<std::array<double, 3>>> tables = {
      {"6014", table(14, 20)}, {"6013", table(8, 20)}, {"6011", table(2, 50)}, {"6012", table(2, 50)}};

  // The main program on 30 teeth, the external programs stubbed; the sequence decision
  // counts the teeth of each flank and ends the flank after the last.
  checker::Executor run;
  for (const auto& [number, p] : programs) run.AddProgram(p);
  const auto noop = [](std::map<int, double>&) {};
  for (const char* n : {"6031", "6032", "6033", "6035", "6036", "6044", "6045"}) run.AddStub(n, noop);
  run.AddStub("6034", [](std::map<int, double>& v) {
    v[511] = v[534] > kTeeth ? -1 : v[534];
    v[534] += 1;
  });
  ASSERT_NO_THROW(run.Run("6000"));

  // Each process call of the main program with its C-axis value #507, and the position calls
  // (6044 left, 6045 right flank) made inside it.
  struct ProcessCall {
    std::string program;
    double c_axis;
    std::vector<checker::Call> positions;
  };
  std::vector<ProcessCall> calls;
  for (const checker::Call& call : run.Calls()) {
    if (tables.count(call.target)) {
      calls.push_back({call.target, call.vars.at(507), {}});
    } else if ((call.target == "6044" || call.target == "6045") && !calls.empty()) {
      calls.back().positions.push_back(call);
    }
  }
  // The plan: rough 2 one stage 0.5 → 0.3 by 0.1 (2 passes); rough 1 stage 1 0.3 → 0.15 by
  // 0.1 (2 passes), stage 2 0.15 → 0.1 by 0.05 (1 pass; the switch is 0.1 + 0.05·1, one
  // stage-2 cut being 0.2 / 0.15 rounded half to even); finishing 0.1 → 0 by 0.05 (2 passes)
  // on each flank. Pass j of n stands cut·(n − j) above the stage's end.
  struct Planned {
    const char* program;
    double cut;
    int passes;
  };
  const Planned plan[] = {{"6014", 0.1, 2}, {"6013", 0.1, 2}, {"6013", 0.05, 1},
                          {"6011", 0.05, 2}, {"6012", 0.05, 2}};
  std::size_t k = 0;
  for (const Planned& p : plan) {
    for (int j = 1; j <= p.passes; ++j, ++k) {
      ASSERT_LT(k, calls.size());
      const ProcessCall& c = calls[k];
      EXPECT_EQ(c.program, p.program) << "call " << k;
      EXPECT_EQ(Fixed4(c.c_axis), Rotation(p.cut * (p.passes - j))) << "call " << k;
      // Every tooth of every flank the program machines gets every position of the table,
      // in order: rough programs both flanks (6044 then 6045 per position), finishing one.
      const auto& t = tables.at(c.program);
      const bool rough = c.program == "6014" || c.program == "6013";
      const std::size_t per_tooth = t.size() * (rough ? 2 : 1);
      ASSERT_EQ(c.positions.size(), per_tooth * static_cast<std::size_t>(kTeeth) * (rough ? 2 : 1))
          << "call " << k;
      for (std::size_t i = 0; i < c.positions.size(); ++i) {
        const auto& v = c.positions[i].vars;
        const std::size_t row = (i % per_tooth) / (rough ? 2 : 1);
        EXPECT_EQ(Fixed4(v.at(513)), Fixed4(t[row][0])) << c.program << " position " << i;
        EXPECT_EQ(Fixed4(v.at(514)), Fixed4(t[row][1])) << c.program << " position " << i;
        if (rough) {
          EXPECT_EQ(c.positions[i].target, i % 2 == 0 ? "6044" : "6045");
          EXPECT_EQ(Fixed4(v.at(515)), Fixed4(2 * t[row][2])) << c.program << " position " << i;
        } else {
          // The profile adjustment of the flank (G25 left 0.005, G26 right −0.003) weighted
          // from the full amount at the first position to none at the last.
          const bool left = c.program == "6011";
          EXPECT_EQ(c.positions[i].target, left ? "6044" : "6045");
          const double n = static_cast<double>(t.size()) - 1;
          const double expected = std::stod(Fixed4(2 * t[row][2])) +
                                  (n - static_cast<double>(row)) / n * (left ? 0.005 : -0.003) * 2;
          EXPECT_NEAR(v.at(515), expected, 1e-9) << c.program << " position " << i;
        }
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_EQ(k, calls.size());
}

TEST_F(DemoJob, TheSavedRowHoldsTheJob) {
  const host::ConnectionRef c = ConnectDatabase((DemoDir() / "machining.db").string());
  const host::RecordsetRef rs = c->Execute(
      "SELECT ID, productionNum, customerName, partName, partNum, comment, Z, Mn, Pa, Beta, "
      "Machine, programInfo, process, coordProg, toolN, offsetN, rotation, feed, HobGeneration "
      "FROM ALL_DATA_KRV_E;");
  ASSERT_FALSE(rs->Eof());
  auto text = [&](int32_t i) { return krv::ToTextOrEmpty(rs->Fields(i)->Value()); };
  EXPECT_EQ(krv::CLng(rs->Fields(0)->Value()), 1);
  EXPECT_EQ(text(1) + "|" + text(2) + "|" + text(3) + "|" + text(4) + "|" + text(5),
            "DEMO-0001|デモ精機|はすば歯車 Z30 m2|G30-M2-R|標準デモ");
  EXPECT_EQ(krv::ToDouble(rs->Fields(6)->Value()), 30);
  EXPECT_EQ(krv::ToDouble(rs->Fields(7)->Value()), 2);
  EXPECT_EQ(krv::ToDouble(rs->Fields(8)->Value()), 20);
  EXPECT_EQ(krv::ToDouble(rs->Fields(9)->Value()), 15);
  EXPECT_EQ(text(10), "5軸NC旋盤_FANUC（マスター）");
  // Main program, comment, integrated, memorize (ticked by the create action), profile, bias.
  EXPECT_EQ(text(11), "O6000,DEMO,False,True,False,False");
  // The five stages of the plan in grid rows 1 to 5, element 0 and rows 6 to 9 empty.
  EXPECT_EQ(text(12), ",歯面粗2_1,歯面粗1_1,歯面粗1_2,歯面仕上げ_左歯面_1,歯面仕上げ_右歯面_1,,,,");
  EXPECT_EQ(text(13), ",O6014,O6013,O6013,O6011,O6012,,,,");
  EXPECT_EQ(text(14), ",T1003,T1002,T1005,T1001,T1001,,,,");
  EXPECT_EQ(text(15), ",H3,H2,H5,H1,H1,,,,");
  EXPECT_EQ(text(16), ",1200,1500,1500,1800,1800,,,,");
  EXPECT_EQ(text(17), ",300,250,250,200,200,,,,");
  const std::string hob = text(18);
  EXPECT_TRUE(hob.starts_with("OBD,68.0188983462")) << hob;
  rs->MoveNext();
  EXPECT_TRUE(rs->Eof()) << "one job only";

  // The sibling product's row the demo added, with the job's own hob list.
  const host::RecordsetRef sibling = c->Execute(
      "SELECT id, productionNum, customerName, machine, hobGeneration FROM ALL_DATA;");
  ASSERT_FALSE(sibling->Eof());
  EXPECT_EQ(krv::CLng(sibling->Fields(0)->Value()), 7);
  EXPECT_EQ(krv::ToTextOrEmpty(sibling->Fields(1)->Value()), "TZB-0007");
  EXPECT_EQ(krv::ToTextOrEmpty(sibling->Fields(2)->Value()), "TZB精工");
  EXPECT_EQ(krv::ToTextOrEmpty(sibling->Fields(3)->Value()), "TZB標準");
  EXPECT_EQ(krv::ToTextOrEmpty(sibling->Fields(4)->Value()), hob);
  c->Close();
}

TEST_F(DemoJob, TheReportHoldsNoWallTime) {
  const std::string report = Bytes(DemoDir() / "report.txt");
  EXPECT_NE(report.find("saved row: 1 DEMO-0001 デモ精機"), std::string::npos) << report;
  EXPECT_NE(report.find("    O6000.txt  125  main program\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("wall time"), std::string::npos) << report;
  EXPECT_EQ(report.find(" ms\n"), std::string::npos) << report;
}

// The NC folder in full (the demo's folder as the working directory's path gives it), each file
// with its lines and its program: the main program and the coordinate programs of the stages.
TEST_F(DemoJob, TheReportNamesTheNcFolderAndWhatEachFileIs) {
  const std::string report = Bytes(DemoDir() / "report.txt");
  const std::string folder = "  NC files written into " +
                             fs::canonical(DemoDir() / "nc").string() +
                             "/ (name, lines, program), 5 replaced with Yes to overwriting:\n";
  EXPECT_NE(report.find(folder + "    O6000.txt  125  main program\n"
                                 "    O6011.txt  320  finishing, left flank\n"
                                 "    O6012.txt  320  finishing, right flank\n"
                                 "    O6013.txt  169  rough 1\n"
                                 "    O6014.txt  169  rough 2\n"
                                 "machining-time estimate"),
            std::string::npos)
      << report;
}

}  // namespace
}  // namespace krv::workbench
