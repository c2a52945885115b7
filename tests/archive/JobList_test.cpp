// The own job list: fill, sort, formats, Null fields, the empty table, the selection rule and
// the deletion.
#include "archive/JobList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Constants.h"
#include "host/ListObject.h"
#include "host/SheetControl.h"
#include "host/Form.h"
#include "tests/archive/ArchiveSession.h"

namespace krv::archive {
namespace {

using test::ArchiveSession;

class JobListSheet : public ArchiveSession {
 protected:
  void Insert(int32_t id, double updated, const krv::Value& customer) {
    Run(machining, {"INSERT INTO ALL_DATA_KRV_E(ID, createdDate, updateTime, customerName, Z, "
                    "productionNum) VALUES(?, ?, ?, ?, ?, ?);",
                    {krv::Value(id), krv::Value::Date(krv::DateSerial(2024, 1, id)),
                     krv::Value::Date(updated), customer, krv::Value(20.0 + id),
                     krv::Value("P" + std::to_string(id))}});
  }
  host::WorksheetRef List() { return Sheet("wsJobList"); }
};

TEST_F(JobListSheet, NewestUpdateTimeFirstWithFormatsAndOwnMode) {
  Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));
  Insert(2, krv::DateSerial(2024, 3, 9), krv::Value("B"));
  Insert(3, krv::DateSerial(2024, 3, 5), krv::Value("A"));
  Call("JobList_FillJobList");
  const auto ws = List();
  EXPECT_EQ(krv::CLng(ws->Range("B14")->GetValue()), 2);
  EXPECT_EQ(krv::CLng(ws->Range("B15")->GetValue()), 3);
  EXPECT_EQ(krv::CLng(ws->Range("B16")->GetValue()), 1);
  EXPECT_EQ(krv::ToText(ws->Range("E14")->GetValue()), "P2");
  EXPECT_EQ(ws->Range("J14")->GetValue().kind(), krv::Kind::Double);
  EXPECT_EQ(krv::ToDouble(ws->Range("J14")->GetValue()), 22.0);
  EXPECT_EQ(ws->Range("C14")->GetValue().kind(), krv::Kind::Date);
  EXPECT_EQ(ws->Range("C14")->NumberFormatLocal(), "yyyy/m/d");
  EXPECT_EQ(ws->Range("C16")->Text(), "2024/1/1");
  EXPECT_DOUBLE_EQ(ws->Range("B15")->RowHeight(), 13.5);
  EXPECT_TRUE(ws->Range("B14")->ShrinkToFit());
  // Two distinct customers from R13.
  std::vector<std::string> customers{krv::ToText(ws->Range("R13")->GetValue()),
                                     krv::ToText(ws->Range("R14")->GetValue())};
  std::sort(customers.begin(), customers.end());
  EXPECT_EQ(customers, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(krv::IsBlank(ws->Range("R15")->GetValue()));
  EXPECT_EQ(ws->OLEObjects("CommandButton1")->Object()->Caption(), "TZBデータリストの呼出");
  EXPECT_TRUE(ws->OLEObjects("CommandButton3")->Visible());
  EXPECT_EQ(krv::ToText(ws->Range("G6")->GetValue()), "");
  EXPECT_TRUE(ws->ProtectContents());
}

TEST_F(JobListSheet, NullFieldsAreEmptyCells) {
  Run(machining, "INSERT INTO ALL_DATA_KRV_E(ID) VALUES(5);");
  Call("JobList_FillJobList");
  const auto ws = List();
  EXPECT_EQ(krv::CLng(ws->Range("B14")->GetValue()), 5);
  for (const char* a : {"C14", "D14", "E14", "F14", "J14", "N14", "R13"})
    EXPECT_TRUE(ws->Range(a)->GetValue().IsEmpty()) << a;
}

TEST_F(JobListSheet, EmptyTableClearsTheListAndShowsTheOwnMode) {
  Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));
  Call("JobList_FillJobList");
  Run(machining, "DELETE FROM ALL_DATA_KRV_E;");
  const auto ws = List();
  ws->OLEObjects("CommandButton3")->SetVisible(false);
  boxes->Queue(host::vbOK);
  Call("JobList_FillJobList");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"空のデータベースです。"});
  EXPECT_TRUE(ws->Range("B14")->GetValue().IsEmpty());
  EXPECT_TRUE(ws->Range("R13")->GetValue().IsEmpty());
  EXPECT_TRUE(ws->OLEObjects("CommandButton3")->Visible());
  EXPECT_TRUE(ws->ProtectContents());
}

TEST_F(JobListSheet, MissingTableOfferedNoLeavesEverything) {
  Run(machining, "DROP TABLE ALL_DATA_KRV_E;");
  boxes->Queue(host::vbNo);
  boxes->Queue(host::vbOK);
  Call("JobList_FillJobList");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{
                           "データベースにKRV_E用のテーブルがありません。\r\n作成しますか？",
                           "処理を中断します"}));
}

struct Selection {
  const char* name;
  int32_t row;
  krv::Value b;
  int32_t id;  // 0: the selection message
};
class Selections : public JobListSheet, public ::testing::WithParamInterface<Selection> {};

TEST_P(Selections, RowOfTheActiveCell) {
  const Selection& s = GetParam();
  if (!s.b.IsEmpty()) Put("wsJobList", "B" + std::to_string(s.row), s.b);
  List()->Activate();
  List()->Cells(s.row, 7)->Select();
  if (s.id == 0) boxes->Queue(host::vbOK);
  int32_t id = 0;
  job_list.jobListAbort = 0;
  GetSelectedJobId(id);
  if (s.id == 0) {
    EXPECT_EQ(job_list.jobListAbort, -1);
    EXPECT_EQ(Prompts(), std::vector<std::string>{std::string(kSelectRow)});
  } else {
    EXPECT_EQ(job_list.jobListAbort, 0);
    EXPECT_EQ(id, s.id);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Selections,
                         ::testing::Values(Selection{"HeaderRow", 13, krv::Value(4.0), 0},
                                           Selection{"EmptyB", 20, krv::Value(), 0},
                                           Selection{"Row14", 14, krv::Value(12.0), 12},
                                           Selection{"Row40", 40, krv::Value(7.0), 7}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(JobListSheet, DeleteNoDeletesNothing) {
  Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));
  Call("JobList_FillJobList");
  List()->Activate();
  List()->Range("B14")->Select();
  boxes->Queue(host::vbNo);
  boxes->Queue(host::vbOK);
  Call("JobList_DeleteJob");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{
                           "ID : 1を削除しようとしています。\r\n削除しても本当に大丈夫ですか？",
                           "処理を中断します"}));
  EXPECT_EQ(Rows(), 1);
}

TEST_F(JobListSheet, DeleteOtherJobKeepsTheHeader) {
  Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));
  Insert(2, krv::DateSerial(2024, 3, 2), krv::Value("A"));
  Put("wsJobList", "C2", krv::Value(1.0));
  Call("JobList_FillJobList");
  List()->Activate();
  List()->Range("B14")->Select();  // job 2, the newest
  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  Call("JobList_DeleteJob");
  EXPECT_EQ(debug, std::vector<std::string>{"DELETE FROM ALL_DATA_KRV_E WHERE id = 2;"});
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(krv::CLng(Get("wsJobList", "C2")), 1);
  EXPECT_EQ(krv::CLng(List()->Range("B14")->GetValue()), 1);
  EXPECT_TRUE(List()->Range("B15")->GetValue().IsEmpty());
}

}  // namespace
}  // namespace krv::archive
