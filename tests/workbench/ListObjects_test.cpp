// List objects: the body grows to the written block, structured references name it, and the
// sort is a stable sort of the body rows by the key column.
#include "workbench/ListObjects.h"

#include <random>
#include <string>
#include <vector>

#include "host/ListObject.h"
#include "runtime/Errors.h"
#include "tests/support/Assertions.h"
#include "tests/workbench/Fixture.h"
#include "workbench/Application.h"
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

// Tables placed all at once (the workbook file) are accepted and refused as placed one by
// one: the position and message of the first refusal, and the tables placed before it.
struct Outcome {
  size_t placed;
  std::string refusal;
  std::vector<std::string> tables;  // name and header of each table on the sheet
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::vector<std::string> Tables(Worksheet& sheet) {
  std::vector<std::string> tables;
  for (int32_t i = 1; i <= sheet.ListObjectsCount(); ++i) {
    const auto list = sheet.ListObjects(i);
    tables.push_back(list->Name() + " " + list->HeaderRowRange()->Address());
  }
  return tables;
}

Outcome OneByOne(Worksheet& sheet, const std::vector<ListObjectDefinition>& lists) {
  for (size_t i = 0; i < lists.size(); ++i) {
    try {
      AddListObject(sheet, lists[i].name, lists[i].header);
    } catch (const RuntimeError& e) {
      return {i, e.description(), Tables(sheet)};
    }
  }
  return {lists.size(), "", Tables(sheet)};
}

Outcome AllAtOnce(Worksheet& sheet, const std::vector<ListObjectDefinition>& lists) {
  size_t position = 0;
  try {
    AddListObjects(sheet, lists, position);
  } catch (const RuntimeError& e) {
    return {position, e.description(), Tables(sheet)};
  }
  return {position, "", Tables(sheet)};
}

// Two sheets with the same cells (`filled`: addresses written "x") and the same tables
// already placed; `lists` placed one by one on the first and all at once on the second.
Outcome ExpectSameOutcome(const std::vector<std::string>& filled,
                          const std::vector<ListObjectDefinition>& placed_before,
                          const std::vector<ListObjectDefinition>& lists) {
  const auto app = Application::CreateEmpty("/tmp", "tables.krvbook");
  const auto one = app->Book()->AddWorksheet("wsOne", "One", 0);
  const auto all = app->Book()->AddWorksheet("wsAll", "All", 0);
  for (const auto& sheet : {one, all}) {
    for (const std::string& a : filled) sheet->Range(a)->SetValue(krv::Value("x"));
    for (const auto& l : placed_before) AddListObject(*sheet, l.name, l.header);
  }
  const Outcome expected = OneByOne(*one, lists);
  EXPECT_EQ(AllAtOnce(*all, lists), expected);
  return expected;
}

TEST(AddListObjects, AcceptsAndRefusesAsOneByOne) {
  struct Case {
    std::vector<std::string> filled;
    std::vector<ListObjectDefinition> before, lists;
    size_t placed;  // by the rule: a header may not meet a table placed before it
    const char* why;
  };
  const Case cases[] = {
      {{}, {}, {{"a", "A1:C1"}, {"b", "D1:F1"}, {"c", "A3:F3"}, {"d", "B5:B5"}}, 4,
       "side by side and stacked, each with its blank body row"},
      {{"A10"}, {}, {{"up", "A1:C1"}, {"down", "A5:C5"}}, 1,
       "the upper table's body reaches the written A10, over the lower header"},
      {{"A10"}, {}, {{"down", "A5:C5"}, {"up", "A1:C1"}}, 2,
       "the other way round the lower table came first: its header is not met"},
      {{}, {}, {{"a", "A1:C1"}, {"b", "C2:E2"}}, 1, "a header on another table's body row"},
      {{}, {{"old", "B4:C4"}}, {{"a", "A1:A1"}, {"b", "A5:B5"}}, 1,
       "a header on the body of a table placed before"},
      {{}, {}, {{"a", "A1:A1"}, {"b", "B1:B1"}, {"a", "C1:C1"}}, 2, "a name twice"},
      {{}, {{"old", "Z1:Z1"}}, {{"a", "A1:A1"}, {"old", "C1:C1"}}, 1, "a name the sheet has"},
      {{}, {}, {{"a", "A1:A1"}, {"b[1]", "C1:C1"}}, 1, "a name with a bracket"},
      {{}, {}, {{"a", "A1:A1"}, {"", "C1:C1"}}, 1, "an empty name"},
      {{}, {}, {{"a", "A1:A1"}, {"b", "C1:C2"}}, 1, "a header of two rows"},
      {{}, {}, {{"a", "A1:A1"}, {"b", "C1:"}}, 1, "a header that is no address"},
      {{}, {}, {{"a", "A1048576:C1048576"}, {"b", "A1048575:A1048575"}}, 2,
       "a header on the last row has no body; the one above it meets none"},
      {{}, {}, {{"a", "A1:C1"}, {"b", "D5:D5"}, {"c", "B7:E7"}, {"d", "A2:A2"}}, 3,
       "the fourth meets the first's body, after two that meet nothing"},
      {{}, {}, {}, 0, "nothing to place"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ExpectSameOutcome(c.filled, c.before, c.lists).placed, c.placed);
  }
}

TEST(AddListObjects, AgreesWithOneByOneOnRandomLayouts) {
  std::mt19937 random(20261214);
  const auto Between = [&](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(random);
  };
  size_t refused = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<std::string> filled;
    for (int k = Between(0, 4); k > 0; --k) {
      filled.push_back(ColumnLetters(Between(1, 12)) + std::to_string(Between(1, 80)));
    }
    std::vector<ListObjectDefinition> before, lists;
    const auto Table = [&](int i) {
      const int32_t left = Between(1, 10), right = left + Between(0, 2);
      const std::string row = std::to_string(Between(1, 60));
      return ListObjectDefinition{"t" + std::to_string(i),
                                  ColumnLetters(left) + row + ":" + ColumnLetters(right) + row};
    };
    if (trial % 4 == 0) before.push_back(Table(1000));
    for (int i = Between(1, 25); i > 0; --i) lists.push_back(Table(i % 23));  // a name may repeat
    const Outcome outcome = ExpectSameOutcome(filled, before, lists);
    if (outcome.placed < lists.size()) ++refused;
  }
  // Both outcomes come up often enough to compare.
  EXPECT_GT(refused, 50u);
  EXPECT_LT(refused, 250u);
}

}  // namespace
}  // namespace krv::workbench::test
