// Objects attached to a sheet (charts, list objects, controls) are found by index and name
// (through the sheet's index of names, kept as objects come and go); a list's columns are
// reached by structured references.
#include "tests/workbench/Fixture.h"

#include "host/Chart.h"
#include "host/ListObject.h"
#include "host/SheetControl.h"
#include "tests/support/Assertions.h"
#include "workbench/Charts.h"
#include "workbench/ListObjects.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::test {
namespace {

class NamedChart final : public host::ChartObject {
 public:
  explicit NamedChart(std::string name) : name_(std::move(name)) {}
  std::string Name() override { return name_; }
  host::ChartRef Chart() override { return nullptr; }
  void Activate() override {}
  host::WorksheetRef Parent() override { return nullptr; }

 private:
  std::string name_;
};

// The job list's table: header B13:N13, body from row 14 to `last_row`.
class JobTable final : public host::ListObject {
 public:
  JobTable(host::WorksheetRef ws, int32_t last_row) : ws_(std::move(ws)), last_row_(last_row) {}
  std::string Name() override { return "保管データ"; }
  host::RangeRef Range() override { return Parent()->Range("B13:N" + std::to_string(last_row_)); }
  host::RangeRef HeaderRowRange() override { return Parent()->Range("B13:N13"); }
  host::RangeRef DataBodyRange() override {
    return Parent()->Range("B14:N" + std::to_string(last_row_));
  }
  host::SortRef Sort() override { return nullptr; }
  host::WorksheetRef Parent() override { return ws_.lock(); }

 private:
  std::weak_ptr<host::Worksheet> ws_;  // the sheet owns its tables
  int32_t last_row_;
};

struct AttachedTest : BookTest {
  std::shared_ptr<workbench::Worksheet> jobs = stand_in->Book()->FindSheet("wsJobList");
};

TEST_F(AttachedTest, ChartsByIndexAndName) {
  jobs->AddChartObject(std::make_shared<NamedChart>("profL"));
  jobs->AddChartObject(std::make_shared<NamedChart>("profR"));
  EXPECT_EQ(jobs->ChartObjectsCount(), 2);
  EXPECT_EQ(jobs->ChartObjects(2)->Name(), "profR");
  EXPECT_EQ(jobs->ChartObjects("profL"), jobs->ChartObjects(1));
  EXPECT_RUNTIME_ERROR(jobs->ChartObjects("グラフ 1"), 1004);
  EXPECT_RUNTIME_ERROR(jobs->ChartObjects(3), 1004);
  EXPECT_RUNTIME_ERROR(jobs->OLEObjects("CommandButton1"), 9);
  EXPECT_RUNTIME_ERROR(jobs->ListObjects(1), 9);
}

TEST_F(AttachedTest, StructuredReferencesNameTheBodyAndItsColumns) {
  jobs->Range("B13")->SetValue(krv::Value("ID"));
  jobs->Range("C13")->SetValue(krv::Value("作成日"));
  jobs->Range("D13")->SetValue(krv::Value("更新日時"));
  jobs->AddListObject(std::make_shared<JobTable>(jobs, 20));
  EXPECT_EQ(jobs->ListObjects("保管データ"), jobs->ListObjects(1));
  EXPECT_EQ(jobs->Range("保管データ")->Address(), "$B$14:$N$20");
  EXPECT_EQ(jobs->Range("保管データ[作成日]")->Address(), "$C$14:$C$20");
  EXPECT_EQ(jobs->Range("保管データ[更新日時]")->Address(), "$D$14:$D$20");
  EXPECT_RUNTIME_ERROR(jobs->Range("保管データ[なし]"), 1004);
  EXPECT_RUNTIME_ERROR(jobs->Range("別の表[作成日]"), 1004);
}

// Many objects of each kind on a fresh sheet: each is found by its name at its position, a
// name the sheet has is refused and leaves the others as they were, and after the charts are
// cleared their names are free again.
TEST(AttachedIndex, EveryNameIsFoundAsObjectsComeAndGo) {
  const auto app = Application::CreateEmpty("/tmp", "index.krvbook");
  const auto sheet = app->Book()->AddWorksheet("wsIndex", "索引", 0);
  constexpr int32_t kCount = 300;
  const auto Name = [](const char* prefix, int32_t i) { return prefix + std::to_string(i); };
  for (int32_t i = 0; i < kCount; ++i) {
    AddChart(*sheet, ChartDefinition{.name = Name("グラフ", i)});
    AddSheetControl(*sheet, {.name = Name("CheckBox", i), .kind = host::ControlKind::CheckBox});
    const std::string row = std::to_string(2 * i + 1);
    AddListObject(*sheet, Name("表", i), "B" + row + ":D" + row);
  }
  const auto ExpectAllFound = [&] {
    for (int32_t i = 0; i < kCount; ++i) {
      EXPECT_EQ(sheet->OLEObjects(Name("CheckBox", i)), sheet->OLEObjects(i + 1));
      EXPECT_EQ(sheet->ListObjects(Name("表", i)), sheet->ListObjects(i + 1));
      // The body of table i is the blank row under its header, 2i + 2.
      EXPECT_EQ(sheet->Range(Name("表", i))->Address(),
                "$B$" + std::to_string(2 * i + 2) + ":$D$" + std::to_string(2 * i + 2));
    }
  };
  for (int32_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(sheet->ChartObjects(Name("グラフ", i)), sheet->ChartObjects(i + 1));
  }
  ExpectAllFound();
  EXPECT_RUNTIME_ERROR(AddChart(*sheet, ChartDefinition{.name = "グラフ150"}), 1004);
  EXPECT_RUNTIME_ERROR(
      AddSheetControl(*sheet, {.name = "CheckBox299", .kind = host::ControlKind::TextBox}), 1004);
  EXPECT_RUNTIME_ERROR(AddListObject(*sheet, "表0", "H1:H1"), 1004);
  EXPECT_EQ(sheet->ChartObjectsCount(), kCount);
  EXPECT_EQ(sheet->OLEObjectsCount(), kCount);
  EXPECT_EQ(sheet->ListObjectsCount(), kCount);
  EXPECT_EQ(sheet->OLEObjects("CheckBox299")->Object()->Kind(), host::ControlKind::CheckBox);
  EXPECT_RUNTIME_ERROR(sheet->OLEObjects("CheckBox300"), 9);
  EXPECT_RUNTIME_ERROR(sheet->ListObjects("表300"), 9);

  sheet->ClearChartObjects();
  EXPECT_EQ(sheet->ChartObjectsCount(), 0);
  EXPECT_RUNTIME_ERROR(sheet->ChartObjects("グラフ0"), 1004);
  const auto again = AddChart(*sheet, ChartDefinition{.name = "グラフ150"});
  AddChart(*sheet, ChartDefinition{.name = "グラフ0"});
  EXPECT_EQ(sheet->ChartObjects("グラフ150"), again);
  EXPECT_EQ(sheet->ChartObjects("グラフ0"), sheet->ChartObjects(2));
  EXPECT_RUNTIME_ERROR(sheet->ChartObjects("グラフ1"), 1004);
  ExpectAllFound();  // the other kinds are untouched
}

// Objects the sheet is handed as they are (a test's own) may share a name: the first is found.
TEST_F(AttachedTest, OfObjectsOfOneNameTheFirstIsFound) {
  const auto first = std::make_shared<NamedChart>("profL");
  jobs->AddChartObject(first);
  jobs->AddChartObject(std::make_shared<NamedChart>("profL"));
  EXPECT_EQ(jobs->ChartObjects("profL"), first);
  EXPECT_EQ(jobs->ChartObjectsCount(), 2);
}

// The registration number of each sheet, by its position, as many sheets come.
TEST(AttachedIndex, DocumentNumbersFollowTheirSheets) {
  const auto app = Application::CreateEmpty("/tmp", "documents.krvbook");
  Workbook& book = *app->Book();
  constexpr int32_t kSheets = 500;
  for (int32_t i = 0; i < kSheets; ++i) {
    // Every third sheet unregistered; the numbers descend, so they are not the positions.
    book.AddWorksheet("ws" + std::to_string(i), "S" + std::to_string(i),
                      i % 3 == 0 ? 0 : 10000 - i);
  }
  for (int32_t i = 0; i < kSheets; ++i) {
    EXPECT_EQ(book.DocumentNumber(i), i % 3 == 0 ? 0 : 10000 - i) << i;
  }
  EXPECT_EQ(book.DocumentNumber(kSheets), 0);
  EXPECT_EQ(book.DocumentNumber(-1), 0);
}

}  // namespace
}  // namespace krv::workbench::test
