// List objects: the body grows to the written block, structured references name it, and the
// sort is a stable sort of the body rows by the key column.
#include "workbench/ListObjects.h"

#include <string>
#include <vector>

#include "host/ListObject.h"
#include "tests/support/Assertions.h"
#include "tests/workbench/Fixture.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::test {
namespace {

struct ListObjectsTest : BookTest {
  std::shared_ptr<workbench::Worksheet> jobs = stand_in->Book()->FindSheet("wsJobList");

  ListObjectsTest() {
    krv::Array header = krv::Array::Block(1, 13);
    const char* names[] = {"ID", "作成日", "更新日時", "製番", "客先", "品名", "品番",
                           "備考", "z", "mn", "pa", "beta", "機械"};
    for (int32_t c = 1; c <= 13; ++c) header(1, c) = krv::Value(names[c - 1]);
    jobs->Range("B13:N13")->SetValue(krv::Value(header));
    AddListObject(*jobs, "保管データ", "B13:N13");
  }
  host::ListObjectRef List() { return jobs->ListObjects(1); }

  // Rows of (ID in B, update time in D); other columns get the ID as text in E.
  void WriteRows(const std::vector<std::pair<double, krv::Value>>& rows) {
    krv::Array block = krv::Array::Block(static_cast<int32_t>(rows.size()), 13);
    for (int32_t i = 1; i <= static_cast<int32_t>(rows.size()); ++i) {
      block(i, 1) = krv::Value(rows[i - 1].first);
      block(i, 3) = rows[i - 1].second;
      block(i, 4) = krv::Value("製番" + std::to_string(static_cast<int>(rows[i - 1].first)));
    }
    jobs->Range("B14:N" + std::to_string(13 + rows.size()))->SetValue(krv::Value(block));
  }
  std::vector<double> Ids() {
    std::vector<double> ids;
    const auto body = List()->DataBodyRange();
    for (int32_t r = 1; r <= body->RowsCount(); ++r) {
      const krv::Value v = body->Cells(r, 1)->GetValue();
      ids.push_back(v.IsEmpty() ? -1 : v.AsDouble());
    }
    return ids;
  }
  void SortByUpdateTime(int32_t order) {
    const host::SortRef sort = List()->Sort();
    sort->SortFields()->Clear();
    sort->SortFields()->Add(jobs->Range("保管データ[更新日時]"), host::xlSortOnValues, order,
                            host::xlSortNormal);
    sort->SetHeader(host::xlYes);
    sort->SetMatchCase(false);
    sort->SetOrientation(host::xlSortRows);
    sort->SetSortMethod(host::xlPinYin);
    sort->Apply();
  }
};

TEST_F(ListObjectsTest, FoundByIndexAndName) {
  EXPECT_EQ(jobs->ListObjectsCount(), 1);
  EXPECT_EQ(jobs->ListObjects("保管データ"), List());
  EXPECT_EQ(List()->Name(), "保管データ");
  EXPECT_EQ(List()->Parent(), jobs);
  EXPECT_EQ(List()->HeaderRowRange()->Address(), "$B$13:$N$13");
  EXPECT_RUNTIME_ERROR(jobs->ListObjects(2), 9);
  EXPECT_RUNTIME_ERROR(jobs->ListObjects("保管"), 9);
  EXPECT_RUNTIME_ERROR(AddListObject(*jobs, "保管データ", "B30:N30"), 1004);
  EXPECT_RUNTIME_ERROR(AddListObject(*jobs, "別表", "B13:C14"), 1004);  // two rows
  EXPECT_RUNTIME_ERROR(AddListObject(*jobs, "別表", "C13:D13"), 1004);  // overlaps
}

TEST_F(ListObjectsTest, BodyGrowsToTheWrittenBlock) {
  // A fresh table keeps one blank body row.
  EXPECT_EQ(List()->DataBodyRange()->Address(), "$B$14:$N$14");
  WriteRows({{1, krv::Value::Date(45000)}, {2, krv::Value::Date(45001)},
             {3, krv::Value::Date(45002)}, {4, krv::Value::Date(45003)},
             {5, krv::Value::Date(45004)}});
  EXPECT_EQ(List()->DataBodyRange()->Address(), "$B$14:$N$18");
  EXPECT_EQ(List()->DataBodyRange()->RowsCount(), 5);
  EXPECT_EQ(List()->Range()->Address(), "$B$13:$N$18");
  // Structured references follow the body.
  EXPECT_EQ(jobs->Range("保管データ")->Address(), "$B$14:$N$18");
  EXPECT_EQ(jobs->Range("保管データ[作成日]")->Address(), "$C$14:$C$18");
  EXPECT_EQ(jobs->Range("保管データ[更新日時]")->Address(), "$D$14:$D$18");
  EXPECT_RUNTIME_ERROR(jobs->Range("保管データ[更新]"), 1004);

  // Formats of the body, as the job list fill sets them.
  jobs->Range("保管データ[作成日]")->SetNumberFormatLocal("yyyy/m/d");
  List()->DataBodyRange()->SetShrinkToFit(true);
  List()->DataBodyRange()->SetLocked(false);
  EXPECT_EQ(jobs->Range("C18")->NumberFormatLocal(), "yyyy/m/d");
  EXPECT_TRUE(jobs->Range("N18")->ShrinkToFit());
  EXPECT_FALSE(jobs->Range("B14")->Locked());

  // Clear takes contents and formats; the body shrinks back to its one row.
  List()->DataBodyRange()->Clear();
  EXPECT_EQ(List()->DataBodyRange()->Address(), "$B$14:$N$14");
  EXPECT_TRUE(jobs->Range("B18")->GetValue().IsEmpty());
  EXPECT_EQ(jobs->Range("C18")->NumberFormat(), "General");
  EXPECT_EQ(jobs->Range("B13")->GetValue().AsString(), "ID");  // the header stays
}

TEST_F(ListObjectsTest, SortIsStableByTheKeyColumn) {
  // Update times with ties, a text and a blank; ties keep their written order. The host's
  // descending order reverses its ascending classes (numbers, texts, logicals, errors) but
  // keeps blanks last: the text, then the numbers from the largest (2 before 5 and 3 before
  // 6, as written), the blank last.
  const double t1 = 45100.25, t2 = 45100.5;
  WriteRows({{1, krv::Value::Date(t1)}, {2, krv::Value::Date(t2)}, {3, krv::Value(45000.0)},
             {4, krv::Value()}, {5, krv::Value::Date(t2)}, {6, krv::Value(45000.0)},
             {7, krv::Value("未定")}, {8, krv::Value::Date(45200)}});
  jobs->Range("E16")->Interior()->SetColor(255);  // row of ID 3: its format moves with it
  SortByUpdateTime(host::xlDescending);
  EXPECT_EQ(Ids(), (std::vector<double>{7, 8, 2, 5, 1, 3, 6, 4}));
  EXPECT_EQ(jobs->Range("E15")->GetValue().AsString(), "製番8");  // whole rows move
  EXPECT_EQ(jobs->Range("E19")->Interior()->Color(), 255);       // ID 3 is now in row 19
  EXPECT_EQ(jobs->Range("E19")->GetValue().AsString(), "製番3");
  EXPECT_EQ(jobs->Range("E16")->Interior()->Color(), 16777215);  // no fill: the host's white
  EXPECT_TRUE(jobs->Range("D21")->GetValue().IsEmpty());

  // Ascending: numbers from the smallest, ties in their order before this sort (3 before 6,
  // 2 before 5), then the text; the blank stays last.
  SortByUpdateTime(host::xlAscending);
  EXPECT_EQ(Ids(), (std::vector<double>{3, 6, 1, 2, 5, 8, 7, 4}));
}

TEST_F(ListObjectsTest, SortOnAProtectedSheetNeedsThePermissionAndUnlockedCells) {
  WriteRows({{1, krv::Value(1.0)}, {2, krv::Value(2.0)}});
  jobs->Protect();
  EXPECT_RUNTIME_ERROR(SortByUpdateTime(host::xlDescending), 1004);
  host::ProtectionOptions sorting;
  sorting.allow_sorting = true;
  jobs->Protect(sorting);
  EXPECT_RUNTIME_ERROR(SortByUpdateTime(host::xlDescending), 1004);  // the body is locked
  EXPECT_EQ(Ids(), (std::vector<double>{1, 2}));

  jobs->Unprotect();
  List()->DataBodyRange()->SetLocked(false);
  jobs->Protect(sorting);
  SortByUpdateTime(host::xlDescending);
  EXPECT_EQ(Ids(), (std::vector<double>{2, 1}));
}

TEST_F(ListObjectsTest, SortRefusesWhatItCannotDo) {
  WriteRows({{1, krv::Value(1.0)}, {2, krv::Value(2.0)}});
  const host::SortRef sort = List()->Sort();
  EXPECT_RUNTIME_ERROR(sort->Apply(), 1004);  // no key
  const auto fields = sort->SortFields();
  EXPECT_RUNTIME_ERROR(fields->Add(jobs->Range("P14:P15"), 0, host::xlAscending, 0), 1004);
  EXPECT_RUNTIME_ERROR(fields->Add(jobs->Range("B14:C15"), 0, host::xlAscending, 0), 1004);
  EXPECT_RUNTIME_ERROR(fields->Add(ws->Range("B14:B15"), 0, host::xlAscending, 0), 1004);
  EXPECT_RUNTIME_ERROR(fields->Add(jobs->Range("B14:B15"), 0, 3, 0), 1004);
  EXPECT_EQ(fields->Count(), 0);
  fields->Add(jobs->Range("B14:B15"), 0, host::xlDescending, 0);
  EXPECT_EQ(fields->Count(), 1);
  jobs->Range("C14")->SetFormula("=B14*2");
  EXPECT_RUNTIME_ERROR(sort->Apply(), 1004);  // a formula would lose its references
  EXPECT_EQ(Ids(), (std::vector<double>{1, 2}));
}

}  // namespace
}  // namespace krv::workbench::test
