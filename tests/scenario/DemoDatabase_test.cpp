// The demo's database steps on the built library: fresh files in the workbook's folder, the
// paths chosen into K24 and K27, the set-up form's four buttons, both master rows stored; the
// end-mill form on the sample ENDMIL; the NC step failing on a box it does not expect.
#include "workbench/DemoDatabase.h"
#include "workbench/demo/EndmillDemo.h"
#include "workbench/demo/NcOutputDemo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "host/Database.h"
#include "host/Range.h"
#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "tests/scenario/BuiltLibrary.h"
#include "tests/support/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/DemoFolder.h"
#include "workbench/Host.h"
#include "workbench/MessageBoxes.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace krv::workbench {
namespace {

class DemoDatabase : public test::BuiltLibrary {
 protected:
  std::vector<std::string> MasterNames() {
    const auto c = provider::NewConnection();
    c->Open("Provider=" + std::string(host::kProviderName) + ";Data Source=\"" +
            (folder / "settings.db") + "\";");
    const auto rs = c->Execute("SELECT POST_NAME FROM POST_PROGRAM_KRV_E ORDER BY rowid;");
    std::vector<std::string> names;
    for (; !rs->Eof(); rs->MoveNext()) names.push_back(krv::ToText(rs->Fields(0)->Value()));
    return names;
  }
};

TEST_F(DemoDatabase, LeavesASettingsDatabaseHoldingBothMasters) {
  const std::string report = RunDatabaseDemo(*host);
  const std::vector<std::string> expected = {"5軸NC旋盤_FANUC（マスター）",
                                             "インテグレックス_MELDAS（マスター）"};
  EXPECT_EQ(MasterNames(), expected);
  const auto menu = app->Book()->WorksheetByCodeName("wsMenu");
  EXPECT_EQ(krv::ToText(menu->Range("K24")->GetValue()), folder / "settings.db");
  EXPECT_EQ(krv::ToText(menu->Range("K27")->GetValue()), folder / "machining.db");
  EXPECT_NE(report.find("POST_PROGRAM_KRV_E in settings.db: True"), std::string::npos) << report;
  EXPECT_NE(report.find("ALL_DATA_KRV_E in machining.db: True"), std::string::npos) << report;
  EXPECT_NE(report.find("tools T3.01 T2.01 T1.01 T6.01 T5.01 T4.01  offsets '' '' '' '' '' ''"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("ENDMIL created in settings.db with 7 sample end mills\n"),
            std::string::npos)
      << report;
  // The demo's boxes were answered by its own script; the application's answerer is back.
  EXPECT_TRUE(boxes->Boxes().empty());
  EXPECT_EQ(app->MessageBoxResponder(), boxes);
  EXPECT_TRUE(host->FormsPackage().LoadedForms().empty());

  // A second run starts from fresh files: the masters are added again, not refused.
  const std::string again = RunDatabaseDemo(*host);
  EXPECT_EQ(MasterNames(), expected);
  EXPECT_EQ(again.find("既にデータベースにあります"), std::string::npos) << again;
}

// The end-mill form as the demo plays it after the set-up: opened by the zero-E sheet's
// launcher from the finishing column's model cell, a square end mill typed and loaded, the
// finishing slot chosen and applied: column C rows 4 to 7 and 30 to 35 hold the sample row.
TEST_F(DemoDatabase, EndmillFormAppliesTheLoadedEndMillToTheFinishingColumn) {
  RunDatabaseDemo(*host);
  const std::string report = PlayEndmillForm(*host);
  EXPECT_NE(report.find("models: SQ-6, RD-6, SQ-8, RD-10, sq-6, NUL-1\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("slots: 歯面仕上げ, 荒加工, 荒加工, \n"), std::string::npos) << report;
  EXPECT_NE(report.find("loaded SQ-8: スクエア メーカーB 0.5 0.2 1 16 90 8 6000 250\n"),
            std::string::npos)
      << report;
  // The sample row SQ-8 (workbench/DatabaseFiles.cpp): type, model, rotation, feed, then
  // noseR, topland, taperAng, cutLength, shoulderAng, shankDia.
  const auto zero_e = app->Book()->WorksheetByCodeName("wsZeroEGeneration");
  const std::pair<const char*, krv::Value> cells[] = {
      {"C4", krv::Value("スクエア")}, {"C5", krv::Value("SQ-8")}, {"C6", krv::Value(6000.0)},
      {"C7", krv::Value(250.0)},     {"C30", krv::Value(0.5)},    {"C31", krv::Value(0.2)},
      {"C32", krv::Value(1.0)},      {"C33", krv::Value(16.0)},   {"C34", krv::Value(90.0)},
      {"C35", krv::Value(8.0)}};
  for (const auto& [address, expected] : cells) {
    const krv::Value v = zero_e->Range(address)->GetValue();
    if (expected.IsString()) EXPECT_EQ(krv::ToText(v), expected.AsString()) << address;
    else EXPECT_EQ(krv::ToDouble(v), expected.AsDouble()) << address;
  }
  // D and E keep the template's sample (the same end mill, W 2, R 0.5).
  EXPECT_EQ(krv::ToDouble(zero_e->Range("D31")->GetValue()), 2.0);
  EXPECT_TRUE(krv::IsBlank(zero_e->Range("D5")->GetValue()));
  EXPECT_NE(report.find("    C31 (topland) = 0.2\n"), std::string::npos) << report;
  EXPECT_TRUE(boxes->Boxes().empty());
  EXPECT_EQ(app->MessageBoxResponder(), boxes);
  EXPECT_TRUE(host->FormsPackage().LoadedForms().empty());
}

// The NC step when the create action refuses (a process label with a parenthesis, which no
// NC comment can hold): the refusal is a box the step does not expect, so the step fails
// instead of reporting files.
TEST_F(DemoDatabase, NcStepFailsOnABoxItDoesNotExpect) {
  RunDatabaseDemo(*host);
  const auto link = app->Book()->WorksheetByCodeName("wsDbLink");
  link->Unprotect();
  link->Range("K4")->SetValue(krv::Value("ROUGH(2)"));
  try {
    PlayNcOutputForm(*host, DemoFolder::Open((folder.path / "nc").string()));
    ADD_FAILURE() << "the step went on";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("unexpected box: 「ROUGH(2)"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(app->MessageBoxResponder(), boxes);
  EXPECT_TRUE(boxes->Boxes().empty());
}

}  // namespace
}  // namespace krv::workbench
