// Objects attached to a sheet (charts, list objects, controls) are found by index and name;
// a list's columns are reached by structured references.
#include "tests/workbench/Fixture.h"

#include "host/Chart.h"
#include "host/ListObject.h"
#include "host/SheetControl.h"
#include "tests/support/Assertions.h"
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

}  // namespace
}  // namespace krv::workbench::test
