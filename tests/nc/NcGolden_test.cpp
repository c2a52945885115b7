// Whole NC runs against golden files: the create action, both exports, the files compared
// byte for byte with tests/nc/golden/<case>/ and passed through the macro checker and its
// executor. With KRV_REGENERATE_NC_GOLDENS=1 in the environment the files are written into
// the golden folders instead (scripts/regenerate-nc-goldens; never in CI).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/Format.h"
#include "tests/nc/NcProgramHost.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/NcMacroChecker.h"
#include "tests/support/TempFolder.h"
#include "workbench/Dialogs.h"
#include "workbench/TextFiles.h"

namespace krv::nc {
namespace {

namespace fs = std::filesystem;
using test::Pass;
using workbench::test::ReadBytes;
namespace checker = krv::test::nc;

const std::vector<Pass> kRough2 = {{12.3456, 45.6789, 0.1234}, {12.3, 45.6, 0.1}};
const std::vector<Pass> kFinish = {{10.5, 40.25, 0.02}, {10.25, 40.125, 0.01}, {10, 40, 0}};
const std::vector<Pass> kAlign = {{1.5, 2.5, 0.5}, {1.25, 2.25, 0.25}, {1, 2, 0}};

/// The rotation that moves the flank by v on the 40-tooth sample gear (mn 2.5, 20°, 15°).
double Rotation(double v) {
  // Converts a flank move v into a rotation in degrees. It derives the transverse pressure angle,
  // then the pitch diameter (d = 100 / cos 15°, about 103.53) and the base diameter, then the base
  // helix angle. It divides v by cos(beta_b) and by the base radius, and the result turns radians
  // into degrees, so v = 0 gives 0.
  const double pi = 3.14159265358979, beta = 15 * pi / 180, alpha_n = 20 * pi / 180;
  const double alpha_t = std::atan(std::tan(alpha_n) / std::cos(beta));
  const double d = 40 * 2.5 / std::cos(beta), db = d * std::cos(alpha_t);
  const double beta_b = std::atan(db / d * std::tan(beta));
  return v / std::cos(beta_b) / (db / 2) * 180 / pi;
}

// name names the test and picks the regeneration rule; golden is empty for refused cases; percent
// is handed to CheckFile; refused means the create action must leave both program sheets untouched
// and write no file.
struct GoldenCase {
  const char* name;
  const char* golden;  // folder of the expected files
  std::function<void(test::NcProgramHost&)> setup;
  bool percent;
  bool refused;
};

class NcGolden : public test::NcProgramHost, public ::testing::WithParamInterface<int> {
 protected:
  // Base state shared by every case; each case's setup runs afterwards in the test body and
  // overrides parts of it.
  void SetUp() override {
    NcProgramHost::SetUp();
    boxes->SetDefaultAnswer(workbench::ScriptedMessageBoxes::kFirstButton);
    NcForm();  // shown modeless, as the exports expect it
    Call("NcOutputSettings_FillSettingLists");
    MainInputs();
    Set("ComboBox17", Value("デフォルト"));
    Set("CheckBox_integrat", Value(false));
    Set("ComboBox14", Value("NC"));
    Set("ComboBox15", Value("txt"));
    // ToggleButton1 to 3 start on; the meldas case turns all three off again.
    for (int i = 1; i <= 3; ++i) Set("ToggleButton" + std::to_string(i), Value(true));
    SetPasses("wsZeroECoords", 14, kRough2);
    SetPasses("wsZeroECoords", 2, kFinish);
    SetPasses("wsCenteringCoords", 14, kAlign);
    // Finishing planned too (C): one stage 0.3 → 0.1 by 0.1 after rough 2 ends at 0.2.
    Set("CheckBox3", Value(true));
    SetCell("wsZeroEGeneration", "C14", Value(0.1));
    SetCell("wsZeroEGeneration", "C21", Value("ダウンカット"));
    SetCell("wsZeroEGeneration", "C22", Value("なし"));
    SetCell("wsZeroEGeneration", "C23", Value(0.05));
    // The program numbers given here are the targets the executor trace follows later: 6014 opens
    // the rough-2 calls and 6011 ends them.
    Grid({{"歯面粗2_1", "O6014"}, {"歯面仕上げ_左歯面_1", "O6011"}, {"歯合わせ_粗2_1", "O6021"}});
    // The output folder exists before any export, so the chosen folder is real and Files(out) sees
    // an empty folder on a refused run.
    fs::create_directories(out);
  }

 public:
  // Row r (1-based) sets TextBox r+40 to the program number, TextBox r to T0r, r+10 to D0r, r+20
  // to 1200 and r+30 to 300. For example, row 2 gives TextBox42 = O6011, TextBox2 = T02 and
  // TextBox12 = D02.
  void Grid(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::vector<std::string> stages;
    for (const auto& r : rows) stages.push_back(r.first);
    ChooseStages(stages);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int r = static_cast<int>(i) + 1;
      Set("TextBox" + std::to_string(r + 40), Value(rows[i].second));
      Set("TextBox" + std::to_string(r), Value("T0" + std::to_string(r)));
      Set("TextBox" + std::to_string(r + 10), Value("D0" + std::to_string(r)));
      Set("TextBox" + std::to_string(r + 20), Value("1200"));
      Set("TextBox" + std::to_string(r + 30), Value("300"));
    }
  }
  using NcProgramHost::Set;
  using NcProgramHost::SetCell;
  using NcProgramHost::SetPasses;

 protected:
  // Create runs first, then each export; the folder is chosen once before each export call.
  void CreateAndExport() {
    Call("NcOutputForm_CreateNcPrograms", ObjectRef(NcForm().shared_from_this()));
    host->Dialogs().Choose(out.string());
    Call("NcFileExport_ExportMainNcProgram");
    host->Dialogs().Choose(out.string());
    Call("NcFileExport_ExportCoordNcPrograms");
  }
  // A missing folder yields an empty map, so a golden folder that was never written compares as
  // empty. The std::map keeps names sorted, which makes the comparison independent of directory
  // order. .gitattributes is not an output file and is skipped.
  std::map<std::string, std::string> Files(const fs::path& dir) const {
    std::map<std::string, std::string> files;
    if (!fs::exists(dir)) return files;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string() != ".gitattributes")
        files[e.path().filename().string()] = ReadBytes(e.path().string());
    return files;
  }
  fs::path out = folder.path / "nc";
};

// kashifuji shares fanuc's golden folder, so both must produce the same bytes. osp and siemens are
// refused and carry no golden folder.
const GoldenCase kCases[] = {
    {"fanuc", "fanuc_master", [](test::NcProgramHost&) {}, true, false},
    {"kashifuji", "fanuc_master",
     [](test::NcProgramHost& h) {
       // Set is reachable through NcGolden's using-declaration, so the host passed by the test is
       // cast down to that fixture.
       static_cast<NcGolden&>(h).Set("ComboBox16", Value("Kashifuji"));
     },
     true, false},
    {"meldas", "meldas_master",
     [](test::NcProgramHost& h) {
       auto& g = static_cast<NcGolden&>(h);
       for (int i = 1; i <= 3; ++i) g.Set("ToggleButton" + std::to_string(i), Value(false));
       // EIA output, with percent framing off for this case.
       g.Set("ComboBox14", Value("EIA"));
       g.Set("ComboBox15", Value("EIA"));
     },
     false, false},
    {"bias_profile", "bias_profile",
     [](test::NcProgramHost& h) {
       auto& g = static_cast<NcGolden&>(h);
       g.Set("CheckBox_isBias", Value(true));
       g.Set("CheckBox_isProfile", Value(true));
       g.SetCell("wsZeroEGeneration", "C15", Value(3.0));
       const double v[] = {-0.003, 0, 0.0025};
       for (int j = 0; j < 3; ++j)
         g.SetCell("wsProfileModification", ("V" + std::to_string(6 + j)).c_str(), Value(v[j]));
       // The lead sheet's bias leads, each computed (a blank one is refused, not read as 0).
       g.SetCell("wsLeadModification", "E16", Value(0.001));
       for (const char* a : {"E17", "F16", "F17"}) g.SetCell("wsLeadModification", a, Value(0.0));
       g.SetCell("wsLeadModification", "E18", Value(12.5));
     },
     true, false},
    {"one_pass_finish", "one_pass_finish",
     [](test::NcProgramHost& h) {
       auto& g = static_cast<NcGolden&>(h);
       // Replaces the three finishing passes with a single one.
       g.SetPasses("wsZeroECoords", 2, {{10, 40, 0.01}});
     },
     true, false},
    {"japanese_labels", "japanese_labels",
     [](test::NcProgramHost& h) {
       auto& g = static_cast<NcGolden&>(h);
       const char* labels[] = {"歯面粗２", "歯面粗１", "仕上げ左", "仕上げ右", "歯合わせ粗２",
                               "歯合わせ粗１", "歯合わせ仕上げ"};
       // Writes the seven full-width labels into wsDbLink K4 to K10.
       for (int k = 0; k < 7; ++k)
         g.SetCell("wsDbLink", ("K" + std::to_string(4 + k)).c_str(), Value(labels[k]));
     },
     true, false},
    {"alignment_finish", "alignment_finish",
     [](test::NcProgramHost& h) {
       auto& g = static_cast<NcGolden&>(h);
       // Alignment also gets finishing passes, and the grid's third row becomes the alignment
       // finish program O6023.
       g.SetPasses("wsCenteringCoords", 2, kAlign);
       g.Grid({{"歯面粗2_1", "O6014"}, {"歯面仕上げ_左歯面_1", "O6011"}, {"歯合わせ_仕上げ_1", "O6023"}});
     },
     true, false},
    {"osp", "",
     [](test::NcProgramHost& h) { static_cast<NcGolden&>(h).Set("ComboBox16", Value("OSP")); },
     true, true},
    {"siemens", "",
     [](test::NcProgramHost& h) { static_cast<NcGolden&>(h).Set("ComboBox16", Value("SIEMENS")); },
     true, true},
};

TEST_P(NcGolden, WholeRunMatchesTheGoldenAndPassesTheChecker) {
  const bool regenerate = std::getenv("KRV_REGENERATE_NC_GOLDENS") != nullptr;
  {
    const GoldenCase& c = kCases[GetParam()];
    c.setup(*this);
    // Both program sheets are seeded first, so reading "previous" back afterwards shows that the
    // refused create overwrote neither.
    if (c.refused) {
      SetCell("wsCoordNcProgram", "B2", Value("previous"));
      SetCell("wsMainNcProgram", "B3", Value("previous"));
      Call("NcOutputForm_CreateNcPrograms", ObjectRef(NcForm().shared_from_this()));
      EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 2, 3)[1], "previous");
      EXPECT_EQ(ColumnTexts("wsMainNcProgram", 2, 3)[2], "previous");
      EXPECT_TRUE(Files(out).empty());
      return;
    }
    CreateAndExport();
    const std::map<std::string, std::string> produced = Files(out);
    const fs::path golden = fs::path(krv::test::BuildPath("KRV_NC_GOLDEN_DIR")) / c.golden;
    // kashifuji never writes, because its folder belongs to fanuc. The comparison below still
    // runs, so a regenerated case compares equal at once.
    if (regenerate && std::string(c.name) != "kashifuji") {
      fs::create_directories(golden);
      for (const auto& [name, bytes] : produced)
        workbench::test::WriteBytes((golden / name).string(), bytes);
    }
    EXPECT_EQ(produced, Files(golden));

    // The checker: framing, labels, calls, return words.
    std::set<std::string> known = {"6031", "6032", "6033", "6034", "6035", "6036", "6044", "6045"};
    std::map<std::string, checker::Program> programs;
    for (const auto& [name, bytes] : produced) {
      std::vector<std::string> lines;
      // CheckFile returns its list of problems, which is empty when the file passes, and fills
      // lines for the program parse.
      EXPECT_EQ(checker::CheckFile(bytes, c.percent, &lines), std::vector<std::string>{}) << name;
      ASSERT_FALSE(lines.empty());
      checker::Program p{
          ToTextOrEmpty(Call("NcFileExport_ParseProgramNumber", lines[0], std::string("O"))),
          lines};
      programs[p.number] = p;
      known.insert(p.number);
    }
    for (const auto& [number, p] : programs)
      EXPECT_EQ(checker::CheckProgram(p, number == "6000", known), std::vector<std::string>{})
          << number;

    // The executor: the main program with stubbed external programs on a 3-tooth count.
    checker::Executor run;
    for (const auto& [number, p] : programs) run.AddProgram(p);
    const auto noop = [](std::map<int, double>&) {};
    for (const char* n : {"6031", "6032", "6033", "6035", "6036", "6044", "6045"})
      run.AddStub(n, noop);
    run.AddStub("6034", [](std::map<int, double>& v) {  // tooth sequence decision
      // 511 takes 534's value while it is at most 3 and becomes -1 once it passes 3. 534 advances
      // on every call, so a run stops after the third tooth.
      v[511] = v[534] > 3 ? -1 : v[534];
      v[534] += 1;
    });
    ASSERT_NO_THROW(run.Run("6000"));
    // Each call of the rough-2 program: the C-axis value of its pass; inside it, per flank and
    // tooth, the two sub-program calls of every pass with the pass's values.
    std::vector<double> c_axis;
    std::vector<checker::Call> pass_calls;
    bool in_rough = false;
    // c_axis records var 507 of each 6014 call. pass_calls keeps the 6044 calls made during the
    // first 6014 call only, up to the next 6011 or 6035.
    for (const checker::Call& call : run.Calls()) {
      if (call.target == "6014") {
        c_axis.push_back(call.vars.at(507));
        in_rough = true;
      } else if (call.target == "6011" || call.target == "6035") {
        in_rough = false;
      } else if (in_rough && call.target == "6044" && c_axis.size() == 1) {
        pass_calls.push_back(call);
      }
    }
    // (1.0 − 0.2) / 0.2 = 4 calls of the rough-2 program.
    const int passes = 4;  // rough 2 planned 1.0 → 0.2 by 0.2
    ASSERT_EQ(c_axis.size(), static_cast<std::size_t>(passes));
    for (int j = 1; j <= passes; ++j)
      EXPECT_EQ(Format(c_axis[j - 1], "0.0000"), Format(Rotation(0.2 * (passes - j)), "0.0000"));
    // 2 flanks × 3 teeth × 2 passes = 12 calls.
    ASSERT_EQ(pass_calls.size(), 2u * 3u * kRough2.size());  // flanks × teeth × passes
    for (std::size_t k = 0; k < pass_calls.size(); ++k) {
      // Calls run pass-fastest, so k % 2 picks the pass. The expected values are the pass values
      // rounded to four places, with 515 doubled, for example 2 × 0.1234 = 0.2468.
      const Pass& p = kRough2[k % kRough2.size()];
      const auto& v = pass_calls[k].vars;
      EXPECT_DOUBLE_EQ(v.at(513), std::round(p[0] * 1e4) / 1e4);
      EXPECT_DOUBLE_EQ(v.at(514), std::round(p[1] * 1e4) / 1e4);
      EXPECT_DOUBLE_EQ(v.at(515), std::round(2 * p[2] * 1e4) / 1e4);
      // The first six calls belong to flank 1 and the last six to flank 2.
      EXPECT_DOUBLE_EQ(v.at(544), k < pass_calls.size() / 2 ? 1 : 2);
      EXPECT_DOUBLE_EQ(v.at(511),
                       static_cast<double>(k % (3 * kRough2.size()) / kRough2.size() + 1));
    }
  }
}

// One test per kCases entry, named after the case's name.
INSTANTIATE_TEST_SUITE_P(Cases, NcGolden, ::testing::Range(0, static_cast<int>(std::size(kCases))),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(kCases[param.param].name);
                         });

}  // namespace
}  // namespace krv::nc
