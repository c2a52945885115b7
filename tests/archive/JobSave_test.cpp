// The job save: a new job inserted, a stored job updated after its two checks, refusals,
// rollback, bound values, and the workbook's close question on top of it.
#include "archive/JobSave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/DbConnection.h"
#include "frame/JobArchive.h"
#include "frame/WorkbookEvents.h"
#include "host/Constants.h"
#include "runtime/Text.h"
#include "tests/archive/ArchiveSession.h"
#include "tests/support/ForeignWrites.h"
#include "tests/support/ParamNames.h"

namespace krv::archive {
namespace {

using test::ArchiveSession;

const std::string kAbort = "処理を中止します。";

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out{""};
  for (const char c : s) {
    if (c == ',') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

class JobSave : public ArchiveSession {
 protected:
  void SetUp() override {
    ArchiveSession::SetUp();
    Put("wsJobList", "C5", krv::Value("P-100"));
    Put("wsJobList", "C6", krv::Value("顧客A"));
    Put("wsJobList", "C7", krv::Value("ギヤ"));
    Put("wsJobList", "C8", krv::Value("G-7"));
    Put("wsJobList", "C9", krv::Value("初回"));
    Put("wsDbLink", "K16", krv::Value("5軸NC旋盤_FANUC（マスター）"));
    Put("wsDbLink", "J22", krv::Value("R2"));
    Put("wsDbLink", "O30", krv::Value(120.5));
    Put("wsZeroEGeneration", "C4", krv::Value(1.25));
  }
  /// Saves a new job at the start time: ID 1; every box so far cleared.
  void SaveNewJob() {
    boxes->Queue(host::vbOK);
    ASSERT_TRUE(Save());
    boxes->ClearBoxes();
    debug.clear();
  }
};

TEST_F(JobSave, NewJobInsertedAndUpdatedInOneTransaction) {
  boxes->Queue(host::vbOK);
  EXPECT_TRUE(Save());
  EXPECT_EQ(Prompts(), std::vector<std::string>{"データベースに未登録のデータを、ID1として追加しました。"});
  ExpectOkOnlyBoxes();
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(krv::CLng(Get("wsJobList", "C2")), 1);
  const double start = Serial(kStartSeconds);
  EXPECT_DOUBLE_EQ(krv::CDate(Get("wsJobList", "C3")), start);
  EXPECT_DOUBLE_EQ(krv::CDate(Get("wsJobList", "C4")), start);
  EXPECT_DOUBLE_EQ(krv::CDate(Stored(1, "createdDate")), start);
  EXPECT_DOUBLE_EQ(krv::CDate(Stored(1, "updateTime")), start);
  EXPECT_EQ(krv::ToText(Stored(1, "customerName")), "顧客A");
  EXPECT_EQ(krv::ToDouble(Stored(1, "Z")), 30.0);
  EXPECT_EQ(krv::ToDouble(Stored(1, "Beta")), 15.0);
  EXPECT_EQ(krv::ToText(Stored(1, "Machine")), "5軸NC旋盤_FANUC（マスター）");
  // The INSERT and the three UPDATEs, printed in order before they ran.
  ASSERT_EQ(debug.size(), 4u);
  EXPECT_EQ(debug[0].rfind("INSERT INTO ALL_DATA_KRV_E(createdDate) VALUES('2024/5/1 10:00:00');", 0), 0u);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(debug[i].rfind("UPDATE ALL_DATA_KRV_E SET ", 0), 0u);
  // The job list shows the job.
  EXPECT_EQ(krv::CLng(Get("wsJobList", "B14")), 1);
  EXPECT_TRUE(Sheet("wsJobList")->ProtectContents());
}

TEST_F(JobSave, SavedAgainTheSameRowWithTheSameListTexts) {
  SaveNewJob();
  const std::vector<std::string> grid = {"process", "coordProg", "toolN", "offsetN", "rotation", "feed"};
  std::vector<std::string> first;
  for (const auto& c : grid) first.push_back(krv::ToText(Stored(1, c)));
  clock_seconds += 65;
  boxes->Queue(host::vbOK);
  EXPECT_TRUE(Save());
  EXPECT_EQ(Prompts(), std::vector<std::string>{"データベースにID1を更新しました。"});
  EXPECT_EQ(Rows(), 1);
  for (size_t i = 0; i < grid.size(); ++i) {
    const std::string text = krv::ToText(Stored(1, grid[i]));
    EXPECT_EQ(text, first[i]) << grid[i];
    const auto parts = Split(text);
    ASSERT_EQ(parts.size(), 10u) << grid[i];
    EXPECT_EQ(parts[0], "") << grid[i];
  }
  EXPECT_EQ(Split(krv::ToText(Stored(1, "process")))[1], "R2");
  EXPECT_EQ(Split(krv::ToText(Stored(1, "feed")))[9], "120.5");
  // A joined list: the 24 cells of column C, the first cell first, then the appended start
  // value C13 (empty here) as element 24.
  const auto disk1 = Split(krv::ToText(Stored(1, "disk1")));
  EXPECT_EQ(disk1[0], "1.25");
  ASSERT_EQ(disk1.size(), 25u);
  EXPECT_EQ(disk1[24], "");
  // The update time is the check's, on the sheet and in the row; the first print is the
  // check's SELECT, then the three UPDATEs.
  const double later = Serial(kStartSeconds + 65);
  EXPECT_DOUBLE_EQ(krv::CDate(Get("wsJobList", "C4")), later);
  EXPECT_DOUBLE_EQ(krv::CDate(Stored(1, "updateTime")), later);
  EXPECT_DOUBLE_EQ(krv::CDate(Stored(1, "createdDate")), Serial(kStartSeconds));
  ASSERT_EQ(debug.size(), 4u);
  EXPECT_EQ(debug[0], "SELECT * FROM ALL_DATA_KRV_E WHERE ID = 1;");
}

TEST_F(JobSave, ChangeWarningNoWritesNothingAndKeepsOk) {
  SaveNewJob();
  Put("wsJobList", "C6", krv::Value("顧客B"));
  Put("wsHobGeneration", "C8", krv::Value(20.0));
  boxes->Queue(host::vbNo);
  boxes->Queue(host::vbOK);
  EXPECT_TRUE(Save());
  ASSERT_EQ(boxes->Boxes().size(), 2u);
  EXPECT_EQ(boxes->Boxes()[0].prompt, "顧客名、ネジレ角、が変更されています。\r\n保存を継続しますか？");
  EXPECT_EQ(boxes->Boxes()[0].style, host::vbYesNo + host::vbQuestion);
  EXPECT_EQ(boxes->Boxes()[0].title, std::optional<std::string>("確認"));
  EXPECT_EQ(boxes->Boxes()[1].prompt, "処理を中断します");
  EXPECT_EQ(krv::ToText(Stored(1, "customerName")), "顧客A");
  EXPECT_EQ(krv::ToDouble(Stored(1, "Beta")), 15.0);
  // The No held for that save only: Yes now saves.
  boxes->ClearBoxes();
  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  EXPECT_TRUE(Save());
  EXPECT_EQ(krv::ToText(Stored(1, "customerName")), "顧客B");
  EXPECT_EQ(krv::ToDouble(Stored(1, "Beta")), 20.0);
}

TEST_F(JobSave, UpdateTimeOneSecondOffRefused) {
  SaveNewJob();
  Run(machining, {"UPDATE ALL_DATA_KRV_E SET updateTime = ? WHERE ID = 1;",
                  {krv::Value::Date(Serial(kStartSeconds + 1))}});
  Sheet("wsMenu")->Activate();
  boxes->Queue(host::vbOK);
  EXPECT_FALSE(Save());
  EXPECT_EQ(Prompts(), std::vector<std::string>{"更新日時が不整合です。\r\n" + kAbort});
  ExpectOkOnlyBoxes();
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsJobList");
  EXPECT_DOUBLE_EQ(krv::CDate(Stored(1, "updateTime")), Serial(kStartSeconds + 1));
}

TEST_F(JobSave, ChangeBetweenCheckAndTransactionRefused) {
  SaveNewJob();
  clock_seconds += 10;
  // The third connection of a stored job's save is the transaction's: another copy of the
  // workbook saves the row just before it.
  const int before = connections;
  on_connection = [this, before](int n) {
    if (n == before + 3)
      Run(machining, {"UPDATE ALL_DATA_KRV_E SET updateTime = ?, comment = 'other' WHERE ID = 1;",
                      {krv::Value::Date(Serial(kStartSeconds + 5))}});
  };
  boxes->Queue(host::vbOK);
  EXPECT_FALSE(Save());
  EXPECT_EQ(Prompts(), std::vector<std::string>{"更新日時が不整合です。\r\n" + kAbort});
  EXPECT_EQ(krv::ToText(Stored(1, "comment")), "other");
  EXPECT_DOUBLE_EQ(krv::CDate(Get("wsJobList", "C4")), Serial(kStartSeconds));
  ExpectNoReferences();
}

TEST_F(JobSave, FailureInsideTheTransactionRollsBack) {
  Put("wsJobList", "C5", krv::Value(std::string(255, 'x')));
  boxes->Queue(host::vbOK);
  boxes->Queue(host::vbOK);
  EXPECT_FALSE(Save());
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(krv::IsBlank(Get("wsJobList", "C2")));
  EXPECT_TRUE(krv::IsBlank(Get("wsJobList", "C3")));
  EXPECT_TRUE(krv::IsBlank(Get("wsJobList", "C4")));
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "エラーが発生しましたシステム管理者へ不具合内容を連絡してください");
  EXPECT_NE(prompts[1].find("CHECK"), std::string::npos) << prompts[1];
  ExpectOkOnlyBoxes();
  EXPECT_EQ(debug.back(), prompts[1]);
  ExpectNoReferences();
  // The list sheet gets back its protection.
  EXPECT_TRUE(Sheet("wsJobList")->ProtectContents());
}

TEST_F(JobSave, QuotesStoredAsText) {
  Put("wsJobList", "C6", krv::Value("O'Brien"));
  Put("wsJobList", "C9", krv::Value("x' OR 'a'='a"));
  boxes->Queue(host::vbOK);
  EXPECT_TRUE(Save());
  EXPECT_EQ(krv::ToText(Stored(1, "customerName")), "O'Brien");
  EXPECT_EQ(krv::ToText(Stored(1, "comment")), "x' OR 'a'='a");
  EXPECT_EQ(Rows(), 1);
}

struct Refusal {
  const char* name;
  const char* sheet;
  const char* address;
  krv::Value value;
  const char* prompt;
};

class SaveRefusals : public JobSave, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SaveRefusals, BeforeAnyStatement) {
  const Refusal& r = GetParam();
  Put(r.sheet, r.address, r.value);
  boxes->Queue(host::vbOK);
  EXPECT_FALSE(Save());
  EXPECT_EQ(Prompts(), std::vector<std::string>{r.prompt});
  EXPECT_TRUE(debug.empty());
  EXPECT_EQ(connections, 0);
  EXPECT_EQ(Rows(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRefusals,
    ::testing::Values(
        Refusal{"CommaInZeroE", "wsZeroEGeneration", "D5", krv::Value("1,5"),
                "「ゼロ_E創成図」のD5にカンマ（,）があるため保存できません。\r\n処理を中止します。"},
        Refusal{"CommaInGrid", "wsDbLink", "K23", krv::Value("O1,O2"),
                "「DB連携保存」のK23にカンマ（,）があるため保存できません。\r\n処理を中止します。"},
        // A C2 that is no ID the program numbers a job with: named, as the load names it.
        Refusal{"IdText", "wsJobList", "C2", krv::Value("abc"),
                "ID : abc は使えません（列 ID の値は 1 から 2147483647 までの整数です）。"
                "\r\n処理を中止します。"},
        Refusal{"IdFraction", "wsJobList", "C2", krv::Value(1.5),
                "ID : 1.5 は使えません（列 ID の値は 1 から 2147483647 までの整数です）。"
                "\r\n処理を中止します。"},
        Refusal{"IdNegative", "wsJobList", "C2", krv::Value(-3.0),
                "ID : -3 は使えません（列 ID の値は 1 から 2147483647 までの整数です）。"
                "\r\n処理を中止します。"},
        Refusal{"IdZero", "wsJobList", "C2", krv::Value(0.0),
                "ID : 0 は使えません（列 ID の値は 1 から 2147483647 までの整数です）。"
                "\r\n処理を中止します。"},
        Refusal{"IdBeyond32Bits", "wsJobList", "C2", krv::Value(2147483648.0),
                "ID : 2147483648 は使えません（列 ID の値は 1 から 2147483647 までの整数です）。"
                "\r\n処理を中止します。"}),
    krv::test::CaseName());

// Another program stored a job as ID 2147483647: the database numbers the next new job
// 2147483648, which the program cannot keep. The save is refused naming the column and that
// ID, and the insert is rolled back.
TEST_F(JobSave, ANewJobTheDatabaseNumbersBeyondTheProgramsIdsIsRefused) {
  test::WriteAsAnotherProgram(machining, "INSERT INTO ALL_DATA_KRV_E(ID) VALUES(2147483647);");
  boxes->Queue(host::vbOK);
  EXPECT_FALSE(Save());
  EXPECT_EQ(Prompts(), std::vector<std::string>{
                           "ID : 2147483648 は使えません（列 ID の値は 1 から 2147483647 までの整数"
                           "です）。\r\n" + kAbort});
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(krv::IsBlank(Get("wsJobList", "C2")));
  EXPECT_EQ(database::db_connection.dbConnection, nullptr);
}

TEST_F(JobSave, StoredRowDeletedMeanwhile) {
  SaveNewJob();
  Run(machining, "DELETE FROM ALL_DATA_KRV_E;");
  boxes->Queue(host::vbOK);
  EXPECT_FALSE(Save());
  EXPECT_EQ(Prompts(), std::vector<std::string>{"ID : 1 は存在しません。\r\n" + kAbort});
}

TEST_F(JobSave, MissingDatabaseFileShowsTheHandlersMessages) {
  SetPath(database::kMachiningPathRow, (dir / "gone.db").string());
  boxes->Queue(host::vbOK);
  boxes->Queue(host::vbOK);
  EXPECT_FALSE(Save());
  ASSERT_EQ(Prompts().size(), 2u);
  EXPECT_EQ(Prompts()[0], "エラーが発生しましたシステム管理者へ不具合内容を連絡してください");
  ExpectNoReferences();
}

// A machining database that nobody may write (mode 0444) is not written, whoever runs the
// save (root included): the save fails with the handler's messages and the file is unchanged.
TEST_F(JobSave, ADatabaseNobodyMayWriteIsNotWritten) {
  SaveNewJob();
  Put("wsJobList", "C9", krv::Value("changed"));
  namespace fs = std::filesystem;
  fs::permissions(machining, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::ifstream in(machining, std::ios::binary);
  const std::string before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  clock_seconds += 60;
  boxes->Queue(host::vbOK);
  boxes->Queue(host::vbOK);
  EXPECT_FALSE(Save());
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "エラーが発生しましたシステム管理者へ不具合内容を連絡してください");
  EXPECT_NE(prompts[1].find("readonly"), std::string::npos) << prompts[1];
  std::ifstream again(machining, std::ios::binary);
  const std::string after{std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()};
  EXPECT_EQ(after, before);
  EXPECT_EQ(krv::ToText(Stored(1, "comment")), "初回");
  ExpectNoReferences();
  fs::permissions(machining, fs::perms::owner_write, fs::perm_options::add);
}

// A stored value of the wrong kind (another program wrote the row) ends the save with the
// handler's messages, the second naming the table, the column and the ID; nothing is written.
TEST_F(JobSave, AStoredValueOfTheWrongKindIsNamedWithItsPlace) {
  struct Case {
    const char* sql;
    const char* column;
  };
  const Case cases[] = {
      {"UPDATE ALL_DATA_KRV_E SET Z = 'abc' WHERE ID = ", "z"},
      {"UPDATE ALL_DATA_KRV_E SET updateTime = 'tomorrow' WHERE ID = ", "updateTime"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    for (const char* cell : {"C2", "C3", "C4"}) Put("wsJobList", cell, krv::Value(""));
    SaveNewJob();
    const int32_t id = krv::CLng(Get("wsJobList", "C2"));
    test::WriteAsAnotherProgram(machining, c.sql + std::to_string(id) + ";");
    boxes->Queue(host::vbOK);
    boxes->Queue(host::vbOK);
    EXPECT_FALSE(Save());
    const auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1], "型が一致しません。（データベース " + machining.string() +
                              "、テーブル ALL_DATA_KRV_E、列 " + std::string(c.column) + "、ID " +
                              std::to_string(id) + "）");
    EXPECT_EQ(krv::ToText(Stored(id, "comment")), "初回");
    ExpectNoReferences();
    boxes->ClearBoxes();
  }
}

TEST_F(JobSave, ContactFromTheWorkbookSetting) {
  app->Book()->SetSetting("support_contact", "生産技術課");
  EXPECT_EQ(SupportContact(), "生産技術課");
}

TEST_F(JobSave, DeletedOpenJobSavedAsANewRowWithANewId) {
  SaveNewJob();
  Sheet("wsJobList")->Activate();
  Sheet("wsJobList")->Range("B14")->Select();
  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);  // 削除します
  boxes->Queue(host::vbOK);  // 空のデータベースです。
  Call("JobList_DeleteJob");
  EXPECT_EQ(Prompts()[1], "ID : 1を削除します。");
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(krv::IsBlank(Get("wsJobList", "C2")));
  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  EXPECT_TRUE(Save());
  EXPECT_EQ(Prompts(), std::vector<std::string>{"データベースに未登録のデータを、ID2として追加しました。"});
  EXPECT_EQ(krv::CLng(Get("wsJobList", "C2")), 2);
}

TEST_F(JobSave, CloseQuestionCancelsTheCloseWhenTheSaveIsRefused) {
  Put("wsJobList", "C2", krv::Value(7.0));  // no such row
  boxes->Queue(host::vbYes);  // save on close?
  boxes->Queue(host::vbOK);   // ID : 7 は存在しません。
  int16_t cancel = 0;
  frame::WorkbookBeforeClose(cancel);
  EXPECT_EQ(cancel, -1);
  EXPECT_EQ(Prompts()[1], "ID : 7 は存在しません。\r\n" + kAbort);
}

TEST_F(JobSave, CloseQuestionClosesAfterASave) {
  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  int16_t cancel = 0;
  frame::WorkbookBeforeClose(cancel);
  EXPECT_EQ(cancel, 0);
  EXPECT_EQ(Rows(), 1);
}

}  // namespace
}  // namespace krv::archive

namespace krv::archive {
namespace {

TEST_F(JobSave, ErrorAfterTheCommitIsShownAndTheSaveStillSucceeds) {
  // The success message fails once (the host could not show it): the job is stored, the
  // error's text is shown, and ok stays True, so a closing workbook closes.
  bool thrown = false;
  watched->on_box = [&thrown] {
    if (thrown) return;
    thrown = true;
    throw krv::RuntimeError(krv::err::kHost, "表示できません");
  };
  boxes->Queue(host::vbOK);
  EXPECT_TRUE(Save());
  EXPECT_EQ(Prompts(), std::vector<std::string>{"表示できません"});
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(krv::CLng(Get("wsJobList", "C2")), 1);
  ExpectNoReferences();
}

}  // namespace
}  // namespace krv::archive
