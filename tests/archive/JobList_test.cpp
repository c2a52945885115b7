// The own job list: fill, sort, formats, Null fields, the empty table, the selection rule and
// the deletion.
#include "archive/JobList.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/Constants.h"
#include "host/ListObject.h"
#include "host/SheetControl.h"
#include "host/Form.h"
#include "tests/archive/ArchiveSession.h"
#include "tests/support/ForeignWrites.h"
#include "tests/support/HotJournal.h"
#include "tests/support/ParamNames.h"
#include "tests/support/SharedFolder.h"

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

// A job table another program named in lower case is the job table: the list shows its rows
// and asks nothing about creating it.
TEST_F(JobListSheet, AJobTableNamedInLowerCaseIsListed) {
  Run(machining, "DROP TABLE ALL_DATA_KRV_E;");
  std::string create = test::kCreateAllDataKrvE;
  create.replace(create.find("ALL_DATA_KRV_E"), 14, "all_data_krv_e");
  Run(machining, create);
  Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));  // the program's name reaches it
  Call("JobList_FillJobList");
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(krv::CLng(List()->Range("B14")->GetValue()), 1);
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

// No to the creation: no table is made, and the list, the customer list, the banner, the
// buttons and the sheet's protection stay as the last fill left them.
TEST_F(JobListSheet, MissingTableOfferedNoLeavesEverything) {
  Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));
  Insert(2, krv::DateSerial(2024, 3, 9), krv::Value("B"));
  Call("JobList_FillJobList");
  const auto ws = List();
  ws->OLEObjects("CommandButton3")->SetVisible(false);
  const char* const kKept = "B13:R20";
  const krv::Value cells = ws->Range(kKept)->GetValue();
  const std::string banner = krv::ToText(ws->Range("G6")->GetValue());
  const std::string caption = ws->OLEObjects("CommandButton1")->Object()->Caption();
  const host::ProtectionOptions options = ws->Protection();
  Run(machining, "DROP TABLE ALL_DATA_KRV_E;");
  const int made = connections;

  boxes->Queue(host::vbNo);
  boxes->Queue(host::vbOK);
  Call("JobList_FillJobList");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{
                           "データベースにKRV_E用のテーブルがありません。\r\n作成しますか？",
                           "処理を中断します"}));
  const krv::Value after = ws->Range(kKept)->GetValue();
  const krv::Array& a = cells.AsArray();
  for (int32_t r = a.LBound(1); r <= a.UBound(1); ++r)
    for (int32_t c = a.LBound(2); c <= a.UBound(2); ++c) {
      EXPECT_EQ(after.AsArray()(r, c).kind(), a(r, c).kind()) << r << "," << c;
      EXPECT_EQ(krv::ToText(after.AsArray()(r, c)), krv::ToText(a(r, c))) << r << "," << c;
    }
  EXPECT_EQ(krv::CLng(ws->Range("B14")->GetValue()), 2);  // a list was there to keep
  EXPECT_EQ(krv::ToText(ws->Range("G6")->GetValue()), banner);
  EXPECT_EQ(ws->OLEObjects("CommandButton1")->Object()->Caption(), caption);
  EXPECT_FALSE(ws->OLEObjects("CommandButton3")->Visible());
  EXPECT_TRUE(ws->ProtectContents());
  EXPECT_EQ(ws->Protection().allow_sorting, options.allow_sorting);
  EXPECT_EQ(ws->Protection().allow_filtering, options.allow_filtering);
  // Not created, and the machining database not even opened for the list.
  EXPECT_EQ(connections, made);
  const auto c = test::ConnectTo(machining);
  const auto rs = c->Execute(
      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'ALL_DATA_KRV_E';");
  EXPECT_EQ(krv::ToDouble(rs->Fields(0)->Value()), 0.0);
}

// A job table that another program wrote without declared column types: its dates come as
// SQLite's date texts, which the list reads as dates.
TEST_F(JobListSheet, TheMenusRefreshReadsSqliteDateTextsOfATableWithoutColumnTypes) {
  test::WriteAsAnotherProgram(
      machining,
      "DROP TABLE ALL_DATA_KRV_E;"
      "CREATE TABLE ALL_DATA_KRV_E(ID, createdDate, updateTime, productionNum, customerName, "
      "partName, partNum, comment, Z, Mn, Pa, Beta, Machine);"
      "INSERT INTO ALL_DATA_KRV_E VALUES(1, '2024-01-02', '2024-03-05 10:20:30', 'P1', 'A', "
      "'', '', '', 20, 2, 20, 0, 'M');"
      "INSERT INTO ALL_DATA_KRV_E VALUES(2, '2024-01-03 00:00', '2024-03-09T08:00:00.500', "
      "'P2', 'B', '', '', '', '21', 2, 20, 0, 'M');");
  Call("wsMenu_RefreshJobList");
  EXPECT_TRUE(boxes->Boxes().empty()) << Prompts().front();
  const auto ws = List();
  EXPECT_EQ(krv::CLng(ws->Range("B14")->GetValue()), 2);  // newest update first
  EXPECT_EQ(krv::CLng(ws->Range("B15")->GetValue()), 1);
  struct Cell {
    const char* address;
    double serial;
  };
  const Cell cells[] = {
      {"C14", krv::DateSerial(2024, 1, 3)},
      {"D14", krv::DateSerial(2024, 3, 9) + (8 * 3600 + 0.5) / 86400.0},
      {"C15", krv::DateSerial(2024, 1, 2)},
      {"D15", krv::DateSerial(2024, 3, 5) + (10 * 3600 + 20 * 60 + 30) / 86400.0},
  };
  for (const Cell& c : cells) {
    const krv::Value v = ws->Range(c.address)->GetValue();
    ASSERT_EQ(v.kind(), krv::Kind::Date) << c.address;
    EXPECT_NEAR(v.AsDate(), c.serial, 1e-9) << c.address;
  }
  EXPECT_EQ(ws->Range("C15")->Text(), "2024/1/2");
  EXPECT_EQ(krv::ToDouble(ws->Range("J14")->GetValue()), 21.0);
}

// A table longer than the list: the rows of the highest IDs (the jobs added last) in ID order,
// and a box that says how many rows there are and how many are shown. The rows beyond are never
// read: the one that could not be read (ID 1) does not stop the list.
TEST_F(JobListSheet, ATableLongerThanTheListShowsItsLatestRowsAndSaysSo) {
  for (int32_t id = 1; id <= 5; ++id) Insert(id, krv::DateSerial(2024, 3, id), krv::Value("A"));
  test::WriteAsAnotherProgram(
      machining, "UPDATE ALL_DATA_KRV_E SET comment = CAST(x'41ff' AS TEXT) WHERE ID = 1;");
  const JobListBlock list = ReadJobList("ALL_DATA_KRV_E", 3);
  EXPECT_EQ(list.rows, 3);
  EXPECT_EQ(list.stored, 5);
  boxes->Queue(host::vbOK);
  WriteJobList(list);
  EXPECT_EQ(Prompts(), std::vector<std::string>{
                           "保管データが 5 件あり、一覧に表示できる 3 件を超えています。\r\n"
                           "新しく追加された 3 件（ID の大きいもの）を表示します。"});
  const auto ws = List();
  for (int32_t row = 14; row <= 16; ++row)
    EXPECT_EQ(krv::CLng(ws->Cells(row, 2)->GetValue()), row - 11) << row;
  EXPECT_TRUE(ws->Range("B17")->GetValue().IsEmpty());
}

// A table that just fills the list is shown whole, without a box.
TEST_F(JobListSheet, ATableThatFillsTheListIsShownWhole) {
  for (int32_t id = 1; id <= 3; ++id) Insert(id, krv::DateSerial(2024, 3, id), krv::Value("A"));
  const JobListBlock list = ReadJobList("ALL_DATA_KRV_E", 3);
  EXPECT_EQ(list.rows, 3);
  EXPECT_EQ(list.stored, 3);
  WriteJobList(list);
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(krv::CLng(List()->Range("B14")->GetValue()), 1);
  EXPECT_EQ(krv::CLng(List()->Range("B16")->GetValue()), 3);
}

// More customers than the customer list holds: the first of them, and a box saying so.
TEST_F(JobListSheet, MoreCustomersThanTheListHoldsSaysSo) {
  for (int32_t id = 1; id <= 4; ++id)
    Insert(id, krv::DateSerial(2024, 3, id), krv::Value("C" + std::to_string(id)));
  CustomerList customers = ReadCustomers("ALL_DATA_KRV_E", 2);
  EXPECT_EQ(customers.stored, 4);
  ASSERT_EQ(customers.names.size(), 2u);
  boxes->Queue(host::vbOK);
  WriteCustomers(std::move(customers));
  EXPECT_EQ(Prompts(), std::vector<std::string>{
                           "顧客名が 4 件あり、顧客リストに表示できる 2 件を超えています。\r\n"
                           "最初の 2 件を表示します。"});
  EXPECT_FALSE(List()->Range("R14")->GetValue().IsEmpty());
  EXPECT_TRUE(List()->Range("R15")->GetValue().IsEmpty());
}

// A refresh from the menu that cannot read the table: one box names the table, the column and
// the row's ID; the list and the customer list stay as they were.
TEST_F(JobListSheet, AFailedRefreshNamesTheTableColumnAndIdAndLeavesTheListAsItWas) {
  struct Case {
    const char* why;
    std::vector<const char*> sql;
    std::vector<const char*> named;
  };
  const Case cases[] = {
      {"a date text that is no date",
       {"UPDATE ALL_DATA_KRV_E SET updateTime = 'tomorrow' WHERE ID = 2;"},
       {"ALL_DATA_KRV_E", "updateTime", "ID 2"}},
      {"a comment that is not UTF-8",
       {"UPDATE ALL_DATA_KRV_E SET comment = CAST(x'41ff' AS TEXT) WHERE ID = 2;"},
       {"table ALL_DATA_KRV_E, column comment, row ID = 2", "not valid UTF-8"}},
      {"a customer holding NUL",
       {"UPDATE ALL_DATA_KRV_E SET customerName = CAST(x'43004400' AS TEXT) WHERE ID = 2;"},
       {"table ALL_DATA_KRV_E, column customerName, row ID = 2", "NUL"}},
      {"a column missing",
       {"ALTER TABLE ALL_DATA_KRV_E DROP COLUMN Machine;"},
       {"ALL_DATA_KRV_E", "machine"}},
      {"a comment longer than a cell holds (32,767 characters)",
       {"UPDATE ALL_DATA_KRV_E SET comment = substr(hex(zeroblob(16384)), 1, 32768) WHERE ID = 2;"},
       {"ALL_DATA_KRV_E", "comment", "ID 2", "32768 文字"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Run(machining, "DROP TABLE ALL_DATA_KRV_E;");
    Run(machining, test::kCreateAllDataKrvE);
    Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));
    Call("JobList_FillJobList");
    Insert(2, krv::DateSerial(2024, 3, 9), krv::Value("B"));
    for (const char* sql : c.sql) test::WriteAsAnotherProgram(machining, sql);
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    Call("wsMenu_RefreshJobList");
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    const std::string shown = boxes->Boxes()[0].prompt;
    for (const char* part : c.named) EXPECT_NE(shown.find(part), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\0'), std::string::npos);
    const auto ws = List();
    EXPECT_EQ(krv::CLng(ws->Range("B14")->GetValue()), 1);
    EXPECT_TRUE(ws->Range("B15")->GetValue().IsEmpty());
    EXPECT_EQ(krv::ToText(ws->Range("R13")->GetValue()), "A");
    EXPECT_TRUE(ws->Range("R14")->GetValue().IsEmpty());
    EXPECT_EQ(database::db_connection.dbConnection, nullptr);
  }
}

// A refresh of a machining.db beside a hot journal that cannot be its own: one box with the
// provider's refusal naming the journal, and no question whether to create the job table; the
// file the journal names is not deleted, the database does not grow, and it, the journal and
// that file are as they were.
TEST_F(JobListSheet, ARefreshBesideAJournalThatIsNotTheFilesOwnChangesNoFile) {
  Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));
  std::ifstream in(machining, std::ios::binary);
  const std::string job_file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto pages = static_cast<uint32_t>(job_file.size() / 4096);
  std::filesystem::create_directory(dir / "other");
  const std::string keep = (dir / "other" / "keep.txt").string();
  const std::string journal = machining.string() + "-journal";
  boxes->SetDefaultAnswer(workbench::ScriptedMessageBoxes::kFirstButton);
  struct Case {
    const char* why;
    bool empty_file;
    test::JournalShape journal;
    std::string said;  // what the refusal says the journal is
  };
  const Case cases[] = {
      {"names a super-journal", false, {.pages_before = pages, .super_journal = keep},
       " is the hot journal of a write across several databases and names the super-journal \"" +
           keep + "\""},
      {"pages before 2^30", false, {.pages_before = 1u << 30},
       " is the hot journal of a database that had 1073741824 pages of 4096 bytes when its "
       "write began: its rollback would make this file of " + std::to_string(job_file.size()) +
           " bytes 4398046511104 bytes long"},
      {"beside an empty file", true,
       {.pages_before = 2, .page_size = 65536, .pages = {{1, 'a'}, {2, 'b'}}},
       " is the hot journal of a database that had 2 pages of 65536 bytes when its write began, "
       "and this database is empty (0 bytes)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    std::ofstream(machining, std::ios::binary | std::ios::trunc) << (k.empty_file ? "" : job_file);
    test::WriteJournal(journal, k.journal);
    std::ofstream(keep, std::ios::binary) << "notes kept elsewhere\n";
    const auto before = test::FilesUnder(dir);
    boxes->ClearBoxes();
    Call("wsMenu_RefreshJobList");
    EXPECT_EQ(test::FilesUnder(dir), before);
    const std::vector<std::string> prompts = Prompts();
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts.empty() ? std::string::npos
                              : prompts[0].find("database " + machining.string() +
                                                ": the file beside it " + journal + k.said),
              std::string::npos)
        << (prompts.empty() ? "(no box)" : prompts[0]);
    boxes->ClearBoxes();  // each answered with its first button
    std::filesystem::remove(journal);
  }
}

// A refresh whose database cell holds only blanks: the box names the menu's cell and the
// button that chooses the file, as every other open of the database does.
TEST_F(JobListSheet, ARefreshWithABlankDatabaseCellNamesTheCell) {
  Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));
  Call("JobList_FillJobList");
  SetPath(database::kMachiningPathRow, " \xE3\x80\x80");
  debug.clear();
  boxes->Queue(host::vbOK);
  Call("wsMenu_RefreshJobList");
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  const std::string shown = boxes->Boxes()[0].prompt;
  EXPECT_TRUE(shown.ends_with(database::NoDatabaseChosenMessage(
      Sheet("wsMenu")->Name(), database::kMachiningPathRow)))
      << shown;
  // The refresh built no statement: the debug output names none, not the fill's before it.
  EXPECT_EQ(debug, std::vector<std::string>{shown});
  EXPECT_EQ(krv::CLng(List()->Range("B14")->GetValue()), 1);
}

// A machining database chosen through another user's link in a folder with the sticky bit that
// every user may write (such as /tmp): the refresh reads nothing of the database it points to,
// in a folder only root may enter; one box names the link, its owner and where it points, the
// list stays as it was and the file as it was.
TEST_F(JobListSheet, ARefreshThroughAnotherUsersLinkInASharedFolderReadsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links owned by another user";
  const passwd* nobody = ::getpwuid(test::kLinkOwner);
  ASSERT_NE(nobody, nullptr);
  const std::string owner = nobody->pw_name;
  Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));
  Call("JobList_FillJobList");
  const auto sticky = dir / "sticky", priv = dir / "private";
  test::MakeFolder(sticky, 01777);
  test::MakeFolder(priv, 0700);
  const auto victim = priv / "victim.db";
  provider::CreateEmptyDatabase(victim);
  Run(victim, test::kCreateAllDataKrvE);
  Run(victim, {"INSERT INTO ALL_DATA_KRV_E(ID, updateTime, customerName) VALUES(7, ?, ?);",
               {krv::Value::Date(krv::DateSerial(2024, 4, 1)), krv::Value("Private")}});
  const auto link = sticky / "machining.db";
  test::MakeLink(victim, link, test::kLinkOwner);
  const auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes(victim);
  SetPath(database::kMachiningPathRow, link.string());
  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  Call("wsMenu_RefreshJobList");
  EXPECT_EQ(boxes->Boxes().size(), 1u);
  const std::string shown = boxes->Boxes().empty() ? "" : boxes->Boxes()[0].prompt;
  EXPECT_NE(shown.find("database " + link.string() + ": " +
                       test::RefusedOpenText(link.string(), owner, victim.string())),
            std::string::npos)
      << shown;
  const auto ws = List();
  EXPECT_EQ(krv::CLng(ws->Range("B14")->GetValue()), 1);
  EXPECT_TRUE(ws->Range("B15")->GetValue().IsEmpty());
  EXPECT_EQ(krv::ToText(ws->Range("R13")->GetValue()), "A");
  EXPECT_EQ(database::db_connection.dbConnection, nullptr);
  EXPECT_TRUE(bytes(victim) == before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(priv), {}), 1);
}

// The switch to the sibling list without its table: one box names the table; the own list
// stays as it was, in own mode.
TEST_F(JobListSheet, TheSwitchToASiblingListThatCannotBeReadSaysSo) {
  Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));
  Call("JobList_FillJobList");
  boxes->Queue(host::vbOK);
  Call("wsJobList_SwitchJobList");
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  const std::string shown = boxes->Boxes()[0].prompt;
  EXPECT_NE(shown.find("no such table: ALL_DATA"), std::string::npos) << shown;
  const auto ws = List();
  EXPECT_EQ(krv::CLng(ws->Range("B14")->GetValue()), 1);
  EXPECT_EQ(krv::ToText(ws->Range("G6")->GetValue()), "");
  EXPECT_TRUE(ws->OLEObjects("CommandButton3")->Visible());
}

// A stored job holding text the program cannot read, in a column the list does not show:
// the load button says so in one box naming table, column and ID, and writes no cell.
TEST_F(JobListSheet, ALoadOfAJobThatCannotBeReadSaysWhatInOneBox) {
  Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));
  test::WriteAsAnotherProgram(
      machining, "UPDATE ALL_DATA_KRV_E SET HobGeneration = CAST(x'31002c32' AS TEXT) WHERE ID = 1;");
  Call("JobList_FillJobList");
  Put("wsJobList", "C5", krv::Value("open job"));
  Sheet("wsJobList")->Activate();
  Sheet("wsJobList")->Cells(14, 2)->Select();
  boxes->Queue(host::vbNo);  // the open job is not saved first
  boxes->Queue(host::vbOK);
  Call("wsJobList_LoadSelectedJob");
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[1].rfind("保管データを読み込めません（テーブル ALL_DATA_KRV_E）。", 0), 0u)
      << prompts[1];
  EXPECT_NE(prompts[1].find("table ALL_DATA_KRV_E, column HobGeneration, row ID = 1"), std::string::npos)
      << prompts[1];
  EXPECT_EQ(krv::ToText(Get("wsJobList", "C5")), "open job");
  EXPECT_TRUE(krv::IsBlank(Get("wsJobList", "C2")));
  EXPECT_TRUE(List()->ProtectContents());
  EXPECT_EQ(database::db_connection.dbConnection, nullptr);
}

struct Selection {
  const char* name;
  int32_t row;
  krv::Value b;
  int32_t id;  // 0: the one box `prompt` and no ID
  const char* prompt = "";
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
    EXPECT_EQ(Prompts(), std::vector<std::string>{s.prompt});
  } else {
    EXPECT_EQ(job_list.jobListAbort, 0);
    EXPECT_EQ(id, s.id);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Selections,
                         ::testing::Values(
                             Selection{"HeaderRow", 13, krv::Value(4.0), 0, kSelectRow.data()},
                             Selection{"EmptyB", 20, krv::Value(), 0, kSelectRow.data()},
                             Selection{"Row14", 14, krv::Value(12.0), 12},
                             Selection{"Row40", 40, krv::Value(7.0), 7},
                             Selection{"NumericText", 15, krv::Value("8"), 8},
                             Selection{"LargestId", 15, krv::Value(2147483647.0), 2147483647},
                             // IDs the database may hold but the program never numbers a job
                             // with: named, as the save names them.
                             Selection{"IdZero", 15, krv::Value(0.0), 0,
                                       "ID : 0 は使えません（列 ID の値は 1 から 2147483647 "
                                       "までの整数です）。\r\n処理を中止します。"},
                             Selection{"IdNegative", 15, krv::Value(-1.0), 0,
                                       "ID : -1 は使えません（列 ID の値は 1 から 2147483647 "
                                       "までの整数です）。\r\n処理を中止します。"},
                             Selection{"IdFraction", 15, krv::Value(2.5), 0,
                                       "ID : 2.5 は使えません（列 ID の値は 1 から 2147483647 "
                                       "までの整数です）。\r\n処理を中止します。"},
                             Selection{"IdBeyond32Bits", 15, krv::Value(2147483648.0), 0,
                                       "ID : 2147483648 は使えません（列 ID の値は 1 から "
                                       "2147483647 までの整数です）。\r\n処理を中止します。"}),
                         krv::test::CaseName());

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

// A machining database that nobody may write (mode 0444): the deletion fails in one box that
// names the ID and the table; the row, the header and the list stay.
TEST_F(JobListSheet, ADeletionTheFileRefusesSaysSoInOneBox) {
  Insert(1, krv::DateSerial(2024, 3, 1), krv::Value("A"));
  Put("wsJobList", "C2", krv::Value(1.0));
  Call("JobList_FillJobList");
  namespace fs = std::filesystem;
  fs::permissions(machining, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  List()->Activate();
  List()->Range("B14")->Select();
  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  Call("JobList_DeleteJob");
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[1].rfind("ID : 1 を削除できません（テーブル ALL_DATA_KRV_E）。\r\n", 0), 0u)
      << prompts[1];
  EXPECT_NE(prompts[1].find("readonly"), std::string::npos) << prompts[1];
  fs::permissions(machining, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(krv::CLng(Get("wsJobList", "C2")), 1);
  EXPECT_EQ(krv::CLng(List()->Range("B14")->GetValue()), 1);
  EXPECT_EQ(database::db_connection.dbConnection, nullptr);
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
