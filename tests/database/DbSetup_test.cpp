// The table set-up, the row check, the master post-processor rows and the set-up form.
#include "database/DbSetup.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/DbConnection.h"
#include "host/Constants.h"
#include "tests/database/DatabaseSession.h"
#include "tests/provider/TempDatabase.h"
#include "tests/support/Assertions.h"
#include "tests/support/SharedFolder.h"

namespace krv::database {
namespace {

using test::DatabaseSession;

// kAdded is the prompt expected after either table is created; these constants are compared whole
// against box prompts, so their line breaks must be CR LF exactly as the boxes carry them.
const std::string kAdded = "KRV_Eを使用するためのテーブルをデータベースに追加しました。\r\n"
                           "KRV_Eを使用することが出来ます。";
// Prompt expected when POST_PROGRAM_KRV_E is already in the settings database; the action then
// stops without running its CREATE.
const std::string kPostReady = "既に「設定情報のデータベース」にKRVを利用する準備が出来ています。\r\n"
                               "処理を中止します。";
// The same refusal for ALL_DATA_KRV_E in the machining database, also shown when the table exists
// under another letter case.
const std::string kDataReady = "既に「加工データのデータベース」にKRV_Eを利用する準備が出来ています。\r\n"
                               "処理を中止します。";
// Prompt both master-row actions give when POST_PROGRAM_KRV_E is missing from the settings
// database; nothing is written in that case.
const std::string kNoTable = "データベースにKRV_E用テーブルがありません。\r\n"
                             "先にKRV_E用テーブルを作成してください。\r\n処理を中止します。";
// The POST_NAME values of the two master rows, used as they stand (full-width parentheses
// included) by Added, AlreadyThere and PostRow.
const std::string kFanuc = "5軸NC旋盤_FANUC（マスター）";
const std::string kMeldas = "インテグレックス_MELDAS（マスター）";

// Prompt expected after a master row named name is inserted; it is built around the name so each
// master is checked separately.
std::string Added(const std::string& name) { return "データベースに 「" + name + "」 を追加しました。"; }

// Prompt expected when RecordExists finds the value, and so also when a master row is already
// present; like the other refusals it ends with the abort line.
std::string AlreadyThere(const std::string& name) {
  return "「" + name + "」は既にデータベースにあります。\r\n処理を中止します。";
}

/// The declared columns of a table, in order: "name TYPE".
std::vector<std::string> Columns(const std::filesystem::path& file, const std::string& table) {
  // Each helper opens a connection of its own, so reading back never touches the session's
  // db_connection, which ExpectNoReferences checks.
  const auto c = test::ConnectTo(file);
  const auto rs = c->Execute({"SELECT name, type FROM pragma_table_info(?) ORDER BY cid;",
                              {krv::Value(table)}});
  std::vector<std::string> out;
  // Each entry joins the name and the declared type with one space, e.g. "Z DOUBLE" or "POST_NAME
  // TEXT(254)".
  for (; !rs->Eof(); rs->MoveNext())
    out.push_back(krv::ToText(rs->Fields(0)->Value()) + " " + krv::ToText(rs->Fields(1)->Value()));
  return out;
}

/// The rows of POST_PROGRAM_KRV_E by name, every column as read.
std::vector<krv::Value> PostRow(const std::filesystem::path& file, const std::string& name) {
  // Only the first matching row is read; the field values keep the kinds SQLite stored them with.
  const auto c = test::ConnectTo(file);
  const auto rs =
      c->Execute({"SELECT * FROM POST_PROGRAM_KRV_E WHERE POST_NAME = ?;", {krv::Value(name)}});
  std::vector<krv::Value> out;
  // An empty vector means no row of that name; callers assert the 37 fields before indexing.
  if (rs->Eof()) return out;
  for (int32_t i = 0; i < rs->FieldCount(); ++i) out.push_back(rs->Fields(i)->Value());
  return out;
}

// The table name is spliced into the statement as written, unlike the bound value in Columns and
// PostRow.
int64_t RowCount(const std::filesystem::path& file, const std::string& table) {
  const auto c = test::ConnectTo(file);
  const auto rs = c->Execute("SELECT COUNT(*) FROM " + table + ";");
  return static_cast<int64_t>(krv::ToDouble(rs->Fields(0)->Value()));
}

// ---- TableExists ----------------------------------------------------------------------------

class Tables : public DatabaseSession {};

// Lower-case "post" is not accepted as a kind, though "POST" is below; called directly the failure
// raises the provider error, while through the exported entry point it comes back as an error
// Value with the code 2015 instead of an exception.
TEST_F(Tables, KindOtherThanTheTwoFailsWithTheProvidersError) {
  EXPECT_RUNTIME_ERROR(TableExists("post", "POST_PROGRAM_KRV_E"), host::dberr::kProvider);
  const krv::Value v =
      Call("DbSetup_TableExists", {krv::Value("post"), krv::Value("POST_PROGRAM_KRV_E")});
  ASSERT_TRUE(v.IsError());
  EXPECT_EQ(v.AsError(), 2015);
}

TEST_F(Tables, NameComparedAsSqliteComparesItAndViewsDoNotCount) {
  // The post table goes into the settings file only; the kind "POST" looks there and "DATA" looks
  // in the machining file.
  Run(settings, test::kCreatePostProgramKrvE);
  EXPECT_TRUE(TableExists("POST", "POST_PROGRAM_KRV_E"));
  EXPECT_TRUE(TableExists("POST", "post_program_krv_e"));  // SQLite's names ignore ASCII case
  EXPECT_FALSE(TableExists("DATA", "POST_PROGRAM_KRV_E"));  // the other file

  // A view named ALL_DATA_KRV_E over a real table must not count as the table.
  Run(machining, "CREATE TABLE Other(a TEXT);");
  Run(machining, "CREATE VIEW ALL_DATA_KRV_E AS SELECT a FROM Other;");
  EXPECT_FALSE(TableExists("DATA", "ALL_DATA_KRV_E"));
  // Through the entry point the answer is a Boolean Value, not a number.
  EXPECT_EQ(Call("DbSetup_TableExists", {krv::Value("POST"), krv::Value("POST_PROGRAM_KRV_E")})
                .kind(),
            krv::Kind::Boolean);
  ExpectNoReferences();  // the shared connection is not touched
  EXPECT_GE(created[frame::kProviderCatalog], 1);
}

TEST_F(Tables, SiblingJobTableDoesNotCountAndIsLeftAlone) {
  // ALL_DATA, whose name is a prefix of ALL_DATA_KRV_E, must not satisfy the check, and creating
  // the new table must leave its one row and its 14 columns as they were.
  Run(machining, test::kCreateAllData);
  Run(machining, {"INSERT INTO ALL_DATA(productionNum) VALUES(?);", {krv::Value("P-1")}});
  EXPECT_FALSE(TableExists("DATA", "ALL_DATA_KRV_E"));
  // Every action that shows a box needs one queued answer; vbOK answers the single prompt of this
  // create.
  boxes->Queue(host::vbOK);
  CreateAllDataTable();
  EXPECT_TRUE(TableExists("DATA", "ALL_DATA_KRV_E"));
  EXPECT_EQ(RowCount(machining, "ALL_DATA"), 1);
  EXPECT_EQ(Columns(machining, "ALL_DATA").size(), 14u);
}

// A job table another program created in lower case: statements of the program reach it, so
// it exists for every check: the set-up refuses a second table with its message instead of
// failing with SQLite's "already exists".
TEST_F(Tables, ATableNamedInAnotherCaseIsTheTable) {
  // Each case pairs a stored name with an asked name and whether SameTableName must treat them as
  // one table.
  struct Case {
    const char* stored;
    const char* asked;
    bool same;
  };
  // Only ASCII case is folded: a shorter name is a different table, and the full-width letter is
  // not folded to E.
  const Case cases[] = {
      {"all_data_krv_e", "ALL_DATA_KRV_E", true}, {"All_Data_Krv_E", "ALL_DATA_KRV_E", true},
      {"ALL_DATA_KRV_E", "all_data_krv_e", true}, {"ALL_DATA_KRV_E", "ALL_DATA_KRV", false},
      {"ALL_DATA_KRV_Ｅ", "ALL_DATA_KRV_E", false},  // a full-width letter is another name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(SameTableName(c.stored, c.asked), c.same);
  }
  // The table is stored in lower case; the upper-case INSERT reaching it shows SQLite resolves
  // both spellings to one table.
  Run(machining, "CREATE TABLE all_data_krv_e(ID COUNTER PRIMARY KEY, Z DOUBLE);");
  Run(machining, "INSERT INTO ALL_DATA_KRV_E(Z) VALUES(20);");  // SQLite finds the table
  EXPECT_TRUE(TableExists("DATA", "ALL_DATA_KRV_E"));
  boxes->Queue(host::vbOK);
  // The create must stop with kDataReady instead of running its CREATE and failing, and the
  // inserted row must survive.
  CreateAllDataTable();
  EXPECT_EQ(Prompts(), std::vector<std::string>{kDataReady});
  // The lower-case name still finds exactly the one row, so the table was not replaced.
  EXPECT_EQ(RowCount(machining, "all_data_krv_e"), 1);
  ExpectNoReferences();
}

// ---- Creation -------------------------------------------------------------------------------

class Creation : public DatabaseSession {};

TEST_F(Creation, StatementsAreTheProgramsTableDefinitions) {
  // The provider's fixture holds the two definitions as written out independently.
  EXPECT_EQ(CreatePostTableSql(), test::kCreatePostProgramKrvE);
  EXPECT_EQ(CreateAllDataTableSql(), test::kCreateAllDataKrvE);
}

TEST_F(Creation, PostTableTwiceCreatesThenRefuses) {
  // Two OKs, one per call: the first call creates the table, the second refuses with kPostReady.
  boxes->Queue(host::vbOK);
  boxes->Queue(host::vbOK);
  Call("DbSetup_CreatePostTable");
  Call("DbSetup_CreatePostTable");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{kAdded, kPostReady}));
  ExpectOkOnlyBoxes();
  // The statement appears once because the refusing call prints nothing; sqlText still holds the
  // CREATE from the first call.
  EXPECT_EQ(debug, std::vector<std::string>{CreatePostTableSql()});  // printed once, before running
  EXPECT_EQ(db_connection.sqlText, CreatePostTableSql());
  ExpectNoReferences();

  const std::vector<std::string> columns = Columns(settings, "POST_PROGRAM_KRV_E");
  // 37 columns, named in the order of kPostProgramKrvEColumns.
  ASSERT_EQ(columns.size(), 37u);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Indices 30 to 32 are the three switches PHeadPercent, PEndPercent and outputfileO; every
    // other column is TEXT(254).
    const std::string type = (i >= 30 && i <= 32) ? "BIT" : "TEXT(254)";
    EXPECT_EQ(columns[i], std::string(kPostProgramKrvEColumns[i]) + " " + type);
  }
}

// The declared length of a text column, read from the same definitions the tables are created
// from: what the post-processor load measures its fields against.
TEST(DeclaredLength, OfTheTextColumnsAsTheTablesAreCreated) {
  // Each case names a table, a column and the length DeclaredTextLength must return for it.
  struct Case {
    const char* table;
    const char* column;
    int32_t length;
  };
  // Column names match regardless of case (macro_v gives 254); BIT, TEXT without a length and the
  // ID counter give 0, as do Machine asked of the post table, where it is not declared, and
  // ENDMIL, which is neither of the two definitions.
  const Case cases[] = {
      {"POST_PROGRAM_KRV_E", "POST_NAME", 254},  {"POST_PROGRAM_KRV_E", "Macro_V", 254},
      {"POST_PROGRAM_KRV_E", "macro_v", 254},    {"POST_PROGRAM_KRV_E", "PHeadPercent", 0},
      {"ALL_DATA_KRV_E", "Machine", 254},        {"ALL_DATA_KRV_E", "HobGeneration", 0},
      {"ALL_DATA_KRV_E", "ID", 0},               {"POST_PROGRAM_KRV_E", "Machine", 0},
      {"ENDMIL", "model", 0},
  };
  // The table and column are streamed so a failing case names itself.
  for (const Case& c : cases)
    EXPECT_EQ(DeclaredTextLength(c.table, c.column), c.length) << c.table << "." << c.column;
}

TEST_F(Creation, JobTableTwiceCreatesThenRefuses) {
  // One OK per call: the first creates the job table, the second refuses with kDataReady.
  boxes->Queue(host::vbOK);
  boxes->Queue(host::vbOK);
  CreateAllDataTable();
  CreateAllDataTable();
  EXPECT_EQ(Prompts(), (std::vector<std::string>{kAdded, kDataReady}));
  const std::vector<std::string> columns = Columns(machining, "ALL_DATA_KRV_E");
  ASSERT_EQ(columns.size(), 31u);
  // The ID column is checked only by prefix, since its declaration may continue after INTEGER.
  EXPECT_TRUE(columns[0].starts_with("ID INTEGER")) << columns[0];  // the provider's counter
  EXPECT_EQ(columns[1], "createdDate DATETIME");
  EXPECT_EQ(columns[3], "productionNum TEXT(254)");
  EXPECT_EQ(columns[8], "Z DOUBLE");
  EXPECT_EQ(columns[13], "HobGeneration TEXT");
  EXPECT_EQ(columns[30], "feed TEXT");
  // Every column must begin with its kAllDataKrvEColumns name and a space, which also checks their
  // order.
  for (std::size_t i = 0; i < columns.size(); ++i)
    EXPECT_TRUE(columns[i].starts_with(std::string(kAllDataKrvEColumns[i]) + " ")) << columns[i];
}

TEST_F(Creation, FailingStatementClosesShowsAndPrints) {
  // A view of the table's name is no table for TableExists, and it blocks the CREATE.
  Run(settings, "CREATE VIEW POST_PROGRAM_KRV_E AS SELECT 1 AS a;");
  boxes->Queue(host::vbOK);
  Call("DbSetup_CreatePostTable");
  // The failure is shown in exactly one box, carrying SQLite's message.
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  const std::string shown = boxes->Boxes()[0].prompt;
  EXPECT_NE(shown.find("already exists"), std::string::npos) << shown;
  ExpectOkOnlyBoxes();
  // debug holds the statement printed before running, then the error text, then the statement
  // again, in that order.
  EXPECT_EQ(debug, (std::vector<std::string>{CreatePostTableSql(), shown, CreatePostTableSql()}));
  ExpectNoReferences();
  // The connection was closed: another one writes the file at once.
  Run(settings, "CREATE TABLE Written(a TEXT);");
}

// Every set-up action on a file it cannot use says why in one box that names the file (or the
// empty cell of the menu: a cell of blanks is empty), prints that text, creates no file, writes
// nothing and leaves no connection open. It ran no statement: the debug output names none, not
// the statement of an earlier action.
TEST_F(Creation, AFileTheSetUpCannotUseIsRefusedWithABoxNamingIt) {
  // A file with text in it, which SQLite cannot read as a database.
  const std::string text_file = (dir / "notes.db").string();
  std::ofstream(text_file, std::ios::binary) << "not a database\n";
  struct Action {
    const char* export_name;
    int16_t row;
  };
  // Each export paired with the menu row that holds the path of the database it uses.
  const Action actions[] = {{"DbSetup_CreatePostTable", kSettingsPathRow},
                            {"DbSetup_AddFanucMasterPost", kSettingsPathRow},
                            {"DbSetup_AddMeldasMasterPost", kSettingsPathRow},
                            {"DbSetup_CreateAllDataTable", kMachiningPathRow}};
  struct File {
    std::string path;
    std::string said;  // what the box says besides the path
  };
  // said is a fragment the box must contain besides the path; an empty said marks the blank cells,
  // for which the whole box is compared with NoDatabaseChosenMessage instead.
  const File files[] = {
      {(dir / "none.db").string(), "the file does not exist"},
      {text_file, "file is not a database"},
      {dir.string(), "a directory, not a file"},
      {"", ""},  // the empty cell: the box names the cell of the action's database
      {" ", ""},
      {"\t", ""},
      {" \xE3\x80\x80 ", ""},  // a full-width space between two blanks
  };
  // An earlier action's statement, in sqlText.
  boxes->Queue(host::vbOK);
  // A successful create first leaves its statement in sqlText, so a refused action that printed a
  // statement would show it in debug.
  CreatePostTable();
  for (const Action& a : actions) {
    for (const File& f : files) {
      SCOPED_TRACE(std::string(a.export_name) + " on \"" + f.path + "\"");
      // Per case the path cell is set, earlier boxes and debug lines are cleared, and one OK is
      // queued for the refusal box.
      SetPath(a.row, f.path);
      boxes->ClearBoxes();
      debug.clear();
      boxes->Queue(host::vbOK);
      Call(a.export_name);
      ASSERT_EQ(boxes->Boxes().size(), 1u);
      const std::string shown = boxes->Boxes()[0].prompt;
      if (f.said.empty()) {
        // Blank cells, the full-width space included, count as no database chosen, and the message
        // names the menu and the row.
        EXPECT_EQ(shown, NoDatabaseChosenMessage(menu->Name(), a.row));
      } else {
        EXPECT_NE(shown.find(f.path), std::string::npos) << shown;
        EXPECT_NE(shown.find(f.said), std::string::npos) << shown;
      }
      ExpectOkOnlyBoxes();
      // debug holds only the box text, so no statement was run.
      EXPECT_EQ(debug, std::vector<std::string>{shown});
      ExpectNoReferences();
      // The working path is put back so the next case starts from the real database.
      SetPath(a.row, a.row == kSettingsPathRow ? settings.string() : machining.string());
    }
  }
  // The missing file was not created, the text file is byte for byte as written, no post row was
  // added and no job table was made.
  EXPECT_FALSE(std::filesystem::exists(dir / "none.db"));
  std::ifstream kept(text_file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not a database\n");
  EXPECT_EQ(RowCount(settings, "POST_PROGRAM_KRV_E"), 0);
  EXPECT_TRUE(Columns(machining, "ALL_DATA_KRV_E").empty());
}

// An empty file (as `touch` makes one) is an empty database: the set-up form's four buttons
// make the two tables and the two master rows in it.
TEST_F(Creation, EmptyFilesAreSetUpAsEmptyDatabases) {
  // Zero-byte files, made by opening an ofstream and closing it at once.
  const auto touched_settings = dir / "touched-settings.db";
  const auto touched_machining = dir / "touched-machining.db";
  std::ofstream(touched_settings, std::ios::binary).close();
  std::ofstream(touched_machining, std::ios::binary).close();
  SetPath(kSettingsPathRow, touched_settings.string());
  SetPath(kMachiningPathRow, touched_machining.string());
  // Four OKs, one for each button action's prompt, in the form's button order.
  for (int i = 0; i < 4; ++i) boxes->Queue(host::vbOK);
  for (const char* action : {"DbSetup_CreatePostTable", "DbSetup_CreateAllDataTable",
                             "DbSetup_AddFanucMasterPost", "DbSetup_AddMeldasMasterPost"})
    Call(action);
  // Both tables and both master rows were made, so a zero-byte file is opened as an empty
  // database.
  EXPECT_EQ(Prompts(), (std::vector<std::string>{kAdded, kAdded, Added(kFanuc), Added(kMeldas)}));
  EXPECT_EQ(Columns(touched_settings, "POST_PROGRAM_KRV_E").size(), 37u);
  EXPECT_EQ(RowCount(touched_settings, "POST_PROGRAM_KRV_E"), 2);
  EXPECT_EQ(Columns(touched_machining, "ALL_DATA_KRV_E").size(), 31u);
  ExpectNoReferences();
}

// A machining database chosen through another user's link in a folder with the sticky bit that
// every user may write (such as /tmp) is refused by the set-up with one box naming the link,
// its owner and where it points; the empty file it points to, in a folder only root may enter,
// stays empty and nothing is made beside it. The user's own link there is followed.
TEST_F(Creation, AnotherUsersLinkInASharedFolderIsNotFollowedByTheSetUp) {
  // Skipped unless run as root, since only root can give a link another owner.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links owned by another user";
  // The owner's name is needed for the expected refusal text.
  const passwd* nobody = ::getpwuid(test::kLinkOwner);
  ASSERT_NE(nobody, nullptr);
  const std::string owner = nobody->pw_name;
  const auto sticky = dir / "sticky", priv = dir / "private";
  // 01777 makes the folder writable by everyone with the sticky bit set; 0700 keeps the private
  // folder to root.
  test::MakeFolder(sticky, 01777);
  test::MakeFolder(priv, 0700);
  const auto victim = priv / "victim.db";
  std::ofstream(victim, std::ios::binary).close();
  const auto link = sticky / "machining.db";
  // The link in the shared folder is owned by kLinkOwner and points at the empty victim file.
  test::MakeLink(victim, link, test::kLinkOwner);
  SetPath(kMachiningPathRow, link.string());
  boxes->Queue(host::vbOK);
  CreateAllDataTable();
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  const std::string shown = boxes->Boxes()[0].prompt;
  // The box must contain "database <link>: " followed by RefusedOpenText for the link, its owner
  // and its target.
  EXPECT_NE(shown.find("database " + link.string() + ": " +
                       test::RefusedOpenText(link.string(), owner, victim.string())),
            std::string::npos)
      << shown;
  ExpectOkOnlyBoxes();
  ExpectNoReferences();
  // The victim stays zero bytes and the private folder holds only victim.db, so no journal or
  // other file was made beside it.
  EXPECT_EQ(std::filesystem::file_size(victim), 0u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(priv), {}), 1);

  // The same path, now a link owned by the effective user, is followed and the table is made
  // inside the victim file.
  std::filesystem::remove(link);
  test::MakeLink(victim, link, ::geteuid());
  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  CreateAllDataTable();
  EXPECT_EQ(Prompts(), std::vector<std::string>{kAdded});
  EXPECT_EQ(Columns(victim, "ALL_DATA_KRV_E").size(), 31u);
}

// ---- RecordExists ---------------------------------------------------------------------------

class Records : public DatabaseSession {
 protected:
  void SetUp() override {
    // Base set-up first, then the post table with one row, MC-1, present for every test of this
    // fixture.
    DatabaseSession::SetUp();
    Run(settings, test::kCreatePostProgramKrvE);
    Run(settings, {"INSERT INTO POST_PROGRAM_KRV_E(POST_NAME) VALUES(?);", {krv::Value("MC-1")}});
  }
};

TEST_F(Records, AbsentIsFalseWithoutABox) {
  // An absent value gives a Boolean false and shows no box.
  const krv::Value v = Call("DbSetup_RecordExists", {krv::Value("POST_PROGRAM_KRV_E"),
                                                      krv::Value("POST_NAME"), krv::Value("MC-2")});
  EXPECT_EQ(v.kind(), krv::Kind::Boolean);
  EXPECT_FALSE(v.AsBoolean());
  EXPECT_TRUE(boxes->Boxes().empty());
  // sqlText holds the display form, with the bound value quoted inline.
  EXPECT_EQ(db_connection.sqlText, "SELECT * FROM POST_PROGRAM_KRV_E WHERE POST_NAME = 'MC-2';");
  ExpectNoReferences();
}

TEST_F(Records, PresentShowsTheBoxAfterClosing) {
  bool closed_at_box = false;
  // on_box runs while the box is shown and records whether the connection and recordset were both
  // already released at that moment.
  watched->on_box = [&] {
    closed_at_box = db_connection.dbConnection == nullptr && db_connection.dbRecordset == nullptr;
  };
  boxes->Queue(host::vbOK);
  const krv::Value v = Call("DbSetup_RecordExists", {krv::Value("POST_PROGRAM_KRV_E"),
                                                      krv::Value("POST_NAME"), krv::Value("MC-1")});
  EXPECT_EQ(v.kind(), krv::Kind::Boolean);
  EXPECT_TRUE(v.AsBoolean());
  EXPECT_TRUE(closed_at_box);
  EXPECT_EQ(Prompts(), std::vector<std::string>{AlreadyThere("MC-1")});
  ExpectOkOnlyBoxes();
  // A found record shows its box but prints nothing to debug.
  EXPECT_TRUE(debug.empty());
}

TEST_F(Records, ValuesAreBoundAndNamesChecked) {
  // The value is bound, so the whole quoted text is compared as one string and matches no row; its
  // display form doubles each single quote.
  EXPECT_FALSE(RecordExists("POST_PROGRAM_KRV_E", "POST_NAME", "x' OR 'a'='a"));
  EXPECT_EQ(db_connection.sqlText,
            "SELECT * FROM POST_PROGRAM_KRV_E WHERE POST_NAME = 'x'' OR ''a''=''a';");
  // Lower-case mc-1 does not match MC-1: the comparison is binary.
  EXPECT_FALSE(RecordExists("POST_PROGRAM_KRV_E", "POST_NAME", "mc-1"));  // binary comparison
  // A table or column name that is not a plain identifier is refused with kInvalidArgument.
  EXPECT_RUNTIME_ERROR(RecordExists("POST_PROGRAM_KRV_E; DROP TABLE X", "POST_NAME", "MC-1"),
                       krv::err::kInvalidArgument);
  EXPECT_RUNTIME_ERROR(RecordExists("POST_PROGRAM_KRV_E", "1=1 OR POST_NAME", "MC-1"),
                       krv::err::kInvalidArgument);
  // A well-formed but absent column comes back from the export as an error Value, without a box.
  const krv::Value v = Call("DbSetup_RecordExists", {krv::Value("POST_PROGRAM_KRV_E"),
                                                      krv::Value("nope"), krv::Value("MC-1")});
  ASSERT_TRUE(v.IsError());
  ExpectNoReferences();
  EXPECT_TRUE(boxes->Boxes().empty());
}

// ---- Master rows ----------------------------------------------------------------------------

class Masters : public DatabaseSession {};

TEST_F(Masters, BeforeTheTableExistsNothingIsWritten) {
  // Without the table each master action shows kNoTable, prints nothing and creates no table.
  boxes->Queue(host::vbOK);
  boxes->Queue(host::vbOK);
  Call("DbSetup_AddFanucMasterPost");
  Call("DbSetup_AddMeldasMasterPost");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{kNoTable, kNoTable}));
  ExpectOkOnlyBoxes();
  EXPECT_TRUE(debug.empty());
  EXPECT_TRUE(Columns(settings, "POST_PROGRAM_KRV_E").empty());
}

TEST_F(Masters, EachTwiceAddsOnceAndTheRowsDifferWhereTheyShould) {
  // The table is made directly; four OKs cover the two inserts and the two refusals of the second
  // pass.
  Run(settings, test::kCreatePostProgramKrvE);
  for (int i = 0; i < 4; ++i) boxes->Queue(host::vbOK);
  Call("DbSetup_AddFanucMasterPost");
  Call("DbSetup_AddMeldasMasterPost");
  // sqlText after a success: the group-5 UPDATE of that master.
  EXPECT_EQ(db_connection.sqlText,
            "UPDATE POST_PROGRAM_KRV_E SET PHeadPercent = FALSE, PEndPercent = FALSE, "
            "outputfileO = FALSE, MPextension = 'EIA', SPextension = 'EIA', "
            "NCdevice = 'FANUC MELDAS', Macro_V = 'デフォルト' WHERE POST_NAME = '" +
                kMeldas + "';");
  // Second pass: each master is found by POST_NAME and refused with AlreadyThere, leaving exactly
  // two rows.
  Call("DbSetup_AddFanucMasterPost");
  Call("DbSetup_AddMeldasMasterPost");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{Added(kFanuc), Added(kMeldas),
                                                 AlreadyThere(kFanuc), AlreadyThere(kMeldas)}));
  ExpectOkOnlyBoxes();
  EXPECT_TRUE(debug.empty());  // the masters print nothing on success
  EXPECT_EQ(RowCount(settings, "POST_PROGRAM_KRV_E"), 2);
  ExpectNoReferences();

  // Both rows are read back by name on a fresh connection.
  const std::vector<krv::Value> fanuc = PostRow(settings, kFanuc);
  const std::vector<krv::Value> meldas = PostRow(settings, kMeldas);
  ASSERT_EQ(fanuc.size(), 37u);
  ASSERT_EQ(meldas.size(), 37u);
  // Expected values by column, in table order (POST_NAME aside).
  struct Expected {
    // Each entry names a column and the value each master must hold there.
    const char* column;
    krv::Value fanuc, meldas;
  };
  // Entries follow table order from column 1; the masters differ only in the tool numbers, the
  // empty offsets of MELDAS, the three switches and the two extensions.
  const Expected expected[] = {
      {"BEGINING_OF_PROGRAM", krv::Value("O6031"), krv::Value("O6031")},
      {"BEGINING_OF_PROCESSING", krv::Value("O6033"), krv::Value("O6033")},
      {"END_OF_PROCESSING", krv::Value("O6035"), krv::Value("O6035")},
      {"END_OF_PROGRAM", krv::Value("O6036"), krv::Value("O6036")},
      {"PRECALCULATION", krv::Value("O6032"), krv::Value("O6032")},
      {"TOOTH_PROCESS_SEQUENCE_DECISION", krv::Value("O6034"), krv::Value("O6034")},
      {"coordP_ROUGH2", krv::Value("O6014"), krv::Value("O6014")},
      {"coordP_ROUGH1", krv::Value("O6013"), krv::Value("O6013")},
      {"coordP_FINISH_L", krv::Value("O6011"), krv::Value("O6011")},
      {"coordP_FINISH_R", krv::Value("O6012"), krv::Value("O6012")},
      {"tool_ROUGH2_1", krv::Value("T1003"), krv::Value("T3.01")},
      {"tool_ROUGH1_1", krv::Value("T1002"), krv::Value("T2.01")},
      {"tool_FINISH_1", krv::Value("T1001"), krv::Value("T1.01")},
      {"offset_ROUGH2_1", krv::Value("H3"), krv::Value("")},
      {"offset_ROUGH1_1", krv::Value("H2"), krv::Value("")},
      {"offset_FINISH_1", krv::Value("H1"), krv::Value("")},
      {"tool_ROUGH2_2", krv::Value("T1006"), krv::Value("T6.01")},
      {"tool_ROUGH1_2", krv::Value("T1005"), krv::Value("T5.01")},
      {"tool_FINISH_2", krv::Value("T1004"), krv::Value("T4.01")},
      {"offset_ROUGH2_2", krv::Value("H6"), krv::Value("")},
      {"offset_ROUGH1_2", krv::Value("H5"), krv::Value("")},
      {"offset_FINISH_2", krv::Value("H4"), krv::Value("")},
      {"mainPNum", krv::Value("O6000"), krv::Value("O6000")},
      {"processPNum2LH", krv::Value("O6044"), krv::Value("O6044")},
      {"processPNum2RH", krv::Value("O6045"), krv::Value("O6045")},
      {"processPNum1LHL", krv::Value("O6052"), krv::Value("O6052")},
      {"processPNum1LHR", krv::Value("O6053"), krv::Value("O6053")},
      {"processPNum1RHL", krv::Value("O6055"), krv::Value("O6055")},
      {"processPNum1RHR", krv::Value("O6056"), krv::Value("O6056")},
      {"PHeadPercent", krv::Value(true), krv::Value(false)},
      {"PEndPercent", krv::Value(true), krv::Value(false)},
      {"outputfileO", krv::Value(true), krv::Value(false)},
      {"MPextension", krv::Value("txt"), krv::Value("EIA")},
      {"SPextension", krv::Value("txt"), krv::Value("EIA")},
      {"NCdevice", krv::Value("FANUC MELDAS"), krv::Value("FANUC MELDAS")},
      {"Macro_V", krv::Value("デフォルト"), krv::Value("デフォルト")},
  };
  // Index 0 is POST_NAME, so expected[i] checks column i + 1.
  EXPECT_EQ(krv::ToText(fanuc[0]), kFanuc);
  EXPECT_EQ(krv::ToText(meldas[0]), kMeldas);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.column);
    // Guards the order of the list: a shifted entry fails here before any value is compared.
    ASSERT_EQ(kPostProgramKrvEColumns[i + 1], e.column);
    // Kinds as stored: texts as texts ('' not Null), the switches as Booleans.
    EXPECT_EQ(fanuc[i + 1].kind(), e.fanuc.kind());
    EXPECT_EQ(meldas[i + 1].kind(), e.meldas.kind());
    // Switches compare as Booleans, everything else as strings; the kinds are checked first so an
    // empty text is not confused with Null.
    if (e.fanuc.kind() == krv::Kind::Boolean) {
      EXPECT_EQ(fanuc[i + 1].AsBoolean(), e.fanuc.AsBoolean());
      EXPECT_EQ(meldas[i + 1].AsBoolean(), e.meldas.AsBoolean());
    } else {
      EXPECT_EQ(fanuc[i + 1].AsString(), e.fanuc.AsString());
      EXPECT_EQ(meldas[i + 1].AsString(), e.meldas.AsString());
    }
  }
}

TEST_F(Masters, FailingGroupRollsTheWholeRowBack) {
  // The table without its last column: group 5 fails on Macro_V.
  std::string create = test::kCreatePostProgramKrvE;
  // Dropping Macro_V from the definition makes the last group's UPDATE fail after the INSERT and
  // the earlier groups have succeeded.
  create.replace(create.find(", Macro_V TEXT(254)"), std::string(", Macro_V TEXT(254)").size(), "");
  Run(settings, create);
  boxes->Queue(host::vbOK);
  Call("DbSetup_AddFanucMasterPost");
  // No row remains, so the INSERT and every earlier group were undone together.
  EXPECT_EQ(RowCount(settings, "POST_PROGRAM_KRV_E"), 0);
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  const std::string shown = boxes->Boxes()[0].prompt;
  EXPECT_NE(shown.find("Macro_V"), std::string::npos) << shown;
  ExpectOkOnlyBoxes();
  const std::string group5 =
      "UPDATE POST_PROGRAM_KRV_E SET PHeadPercent = TRUE, PEndPercent = TRUE, "
      "outputfileO = TRUE, MPextension = 'txt', SPextension = 'txt', "
      "NCdevice = 'FANUC MELDAS', Macro_V = 'デフォルト' WHERE POST_NAME = '" +
      kFanuc + "';";
  // debug holds the error text, then the failed group-5 statement; the groups that succeeded
  // printed nothing.
  EXPECT_EQ(debug, (std::vector<std::string>{shown, group5}));
  ExpectNoReferences();
  // Succeeds only if the failing action released its lock on the settings file.
  Run(settings, "CREATE TABLE Written(a TEXT);");  // no lock remains
}

TEST_F(Masters, GroupOneReadsAsWritten) {
  Run(settings, test::kCreatePostProgramKrvE);
  // The statement of group 1 as it reads in the debug form, recorded when it fails: a
  // trigger refuses every change after the INSERT.
  Run(settings,
      "CREATE TRIGGER refuse BEFORE UPDATE ON POST_PROGRAM_KRV_E BEGIN "
      "SELECT RAISE(ABORT, 'refused'); END;");
  // One OK for the error box raised by the trigger.
  boxes->Queue(host::vbOK);
  AddFanucMasterPost();
  // debug holds the box text, then the failed group-1 statement.
  ASSERT_EQ(debug.size(), 2u);
  // Group 1 sets the six program-frame columns in this order, which differs from the table's
  // column order.
  EXPECT_EQ(debug[1],
            "UPDATE POST_PROGRAM_KRV_E SET BEGINING_OF_PROGRAM = 'O6031', PRECALCULATION = "
            "'O6032', BEGINING_OF_PROCESSING = 'O6033', TOOTH_PROCESS_SEQUENCE_DECISION = "
            "'O6034', END_OF_PROCESSING = 'O6035', END_OF_PROGRAM = 'O6036' WHERE POST_NAME = "
            "'5軸NC旋盤_FANUC（マスター）';");
  // The INSERT made before the failing UPDATE was rolled back as well.
  EXPECT_EQ(RowCount(settings, "POST_PROGRAM_KRV_E"), 0);
}

// ---- The set-up form ------------------------------------------------------------------------

class SetupForm : public DatabaseSession {
 protected:
  /// Shows the default instance modally and plays `script` as the user, then closes it.
  void Session(const std::function<void(workbench::Form&)>& script) {
    // The queued script runs once the form is shown modally; closing it afterwards lets Show
    // return.
    forms->QueueModal("DatabaseSetupForm", [&](workbench::Form& f) {
      script(f);
      f.UserClose();
    });
    // DefaultInstance makes the form on first use, which the created count records.
    const krv::ObjectRef form = frame::DefaultInstance(frame::kDatabaseSetupForm);
    std::dynamic_pointer_cast<host::Form>(form)->Show(host::vbModal);
  }
};

TEST_F(SetupForm, FirstButtonTwiceCreatesThenRefuses) {
  // One OK per click: the first creates the table, the second refuses.
  boxes->Queue(host::vbOK);
  boxes->Queue(host::vbOK);
  Session([](workbench::Form& f) {
    f.Control("CommandButton1").UserClick();
    f.Control("CommandButton1").UserClick();
  });
  EXPECT_EQ(Prompts(), (std::vector<std::string>{kAdded, kPostReady}));
  EXPECT_EQ(Columns(settings, "POST_PROGRAM_KRV_E").size(), 37u);
  // Exactly one form instance served both clicks, and once closed no default instance remains.
  EXPECT_EQ(created[frame::kDatabaseSetupForm], 1);
  EXPECT_EQ(frame::CurrentDefaultInstance(frame::kDatabaseSetupForm), nullptr);  // closed
}

TEST_F(SetupForm, ThirdButtonBeforeTheFirstWritesNothing) {
  boxes->Queue(host::vbOK);
  // Button 3 is the FANUC master action, so with no table it gives kNoTable and writes nothing.
  Session([](workbench::Form& f) { f.Control("CommandButton3").UserClick(); });
  EXPECT_EQ(Prompts(), std::vector<std::string>{kNoTable});
  EXPECT_TRUE(Columns(settings, "POST_PROGRAM_KRV_E").empty());
}

TEST_F(SetupForm, AButtonOnAFileThatIsNoDatabaseSaysSo) {
  const std::string text_file = (dir / "notes.db").string();
  std::ofstream(text_file, std::ios::binary) << "not a database\n";
  SetPath(kSettingsPathRow, text_file);
  boxes->Queue(host::vbOK);
  Session([](workbench::Form& f) { f.Control("CommandButton1").UserClick(); });
  // The box is exactly "file is not a database: " followed by the path.
  EXPECT_EQ(Prompts(), std::vector<std::string>{"file is not a database: " + text_file});
  ExpectNoReferences();
}

TEST_F(SetupForm, AllFourButtonsInOrder) {
  for (int i = 0; i < 4; ++i) boxes->Queue(host::vbOK);
  Session([](workbench::Form& f) {
    // The buttons run the post table, the job table, then the FANUC and MELDAS masters.
    for (const char* b : {"CommandButton1", "CommandButton2", "CommandButton3", "CommandButton4"})
      f.Control(b).UserClick();
  });
  EXPECT_EQ(Prompts(), (std::vector<std::string>{kAdded, kAdded, Added(kFanuc), Added(kMeldas)}));
  EXPECT_EQ(RowCount(settings, "POST_PROGRAM_KRV_E"), 2);
  EXPECT_EQ(Columns(machining, "ALL_DATA_KRV_E").size(), 31u);
}

}  // namespace
}  // namespace krv::database
