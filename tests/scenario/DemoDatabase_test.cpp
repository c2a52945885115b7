// The demo's database set-up on the built library: fresh files in the workbook's folder, the
// paths chosen into K24 and K27, the set-up form's four buttons, both master rows stored.
#include "workbench/DemoDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/Database.h"
#include "host/Range.h"
#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "tests/workbench/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/MessageBoxes.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace krv::workbench {
namespace {

class DemoDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    app->SetMessageBoxResponder(boxes);
    HostOptions options;
    options.library = KRV_TEST_LIBRARY;
    host = std::make_unique<Host>(app, std::move(options));
    ASSERT_EQ(host->Bind(), 1);
  }
  void TearDown() override {
    if (host) host->TearDown();
  }

  std::vector<std::string> MasterNames() {
    const auto c = provider::NewConnection();
    c->Open("Provider=" + std::string(host::kProviderName) + ";Data Source=\"" +
            (folder / "settings.db") + "\";");
    const auto rs = c->Execute("SELECT POST_NAME FROM POST_PROGRAM_KRV_E ORDER BY rowid;");
    std::vector<std::string> names;
    for (; !rs->Eof(); rs->MoveNext()) names.push_back(krv::ToText(rs->Fields(0)->Value()));
    return names;
  }

  test::TempFolder folder;
  std::shared_ptr<Application> app = MakeTemplate(folder.path.string());
  std::shared_ptr<ScriptedMessageBoxes> boxes = std::make_shared<ScriptedMessageBoxes>();
  std::unique_ptr<Host> host;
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
  // The end-mill form: the model typed and loaded with the values of the sample row.
  EXPECT_NE(report.find("models: SQ-6, RD-6, SQ-8, RD-10, sq-6, NUL-1\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("loaded SQ-8: スクエア メーカーB 0.5 0.2 1 16 90 8 6000 250\n"),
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

}  // namespace
}  // namespace krv::workbench
