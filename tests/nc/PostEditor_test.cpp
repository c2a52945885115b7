// The post-processor configurations on the NC output form through the built library: a real
// SQLite settings file with the table and both master rows (made by the library's own set-up
// exports), the form opened by ShowNcOutputForm, the four list buttons clicked as the user
// clicks them, the stored rows read back through a connection of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/Statements.h"
#include "host/Constants.h"
#include "host/Database.h"
#include "host/Range.h"
#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "tests/nc/NcHost.h"
#include "tests/support/UnreadableConfigurations.h"
#include "tests/support/IndexDag.h"
#include "tests/support/PostSettings.h"
#include "workbench/Forms.h"

namespace krv::nc {
namespace {

using workbench::Form;

const std::string kFanuc = "5軸NC旋盤_FANUC（マスター）";
const std::string kMeldas = "インテグレックス_MELDAS（マスター）";
const std::string kNotStored =
    "データベースに、この「設備（設定）リスト」 は存在しません。\r\nリストから選択して下さい。";
const std::string kStored =
    "データベースに、この「設備（設定）リスト」 が存在します。\r\n名称を変更して下さい。";
const std::string kClearQuestion =
    "データベースに、この「設備（設定）リスト」 は存在しません。\r\n入力値のみ消去しますか？";
const std::string kInterrupted = "処理を中断します";
const std::string kClearing = "入力値のみ消去を行います。";
const std::string kSaved = "正常にデータ更新しました";
std::string UpdateQuestion(const std::string& n) {
  return "データベース内の 「" + n + "」 のデータを\r\n本当に更新しても良いですか？";
}
std::string DeleteQuestion(const std::string& n) {
  return "データベース内の 「" + n + "」 のデータを\r\n本当に削除しても良いですか？";
}
std::string Added(const std::string& n) { return "データベースに 「" + n + "」 を追加しました。"; }
std::string Deleted(const std::string& n) { return "データベースから 「" + n + "」 を削除しました。"; }

class PostEditor : public test::NcHost {
 protected:
  void SetUp() override {
    NcHost::SetUp();
    settings = folder.path / "settings.db";
    provider::CreateEmptyDatabase(settings);
    Sheet("wsMenu")->Cells(24, 11)->SetValue(Value(settings.string()));
    for (int i = 0; i < 3; ++i) boxes->Queue(host::vbOK);
    Call("DbSetup_CreatePostTable");
    Call("DbSetup_AddFanucMasterPost");
    Call("DbSetup_AddMeldasMasterPost");
    ASSERT_EQ(boxes->Boxes().size(), 3u);
    ASSERT_EQ(Names(), (std::vector<std::string>{kFanuc, kMeldas}));
    boxes->ClearBoxes();
    Call("NcOutputSettings_ShowNcOutputForm");
    ASSERT_TRUE(boxes->Boxes().empty());
  }

  Form& NcForm() {
    for (const auto& f : host->FormsPackage().LoadedForms())
      if (f->Name() == "NcOutputForm" && f->Loaded()) return *f;
    throw std::runtime_error("no NC output form");
  }
  std::string Text(const std::string& c) { return NcForm().Control(c).Text(); }
  void Type(const std::string& c, const std::string& text) { NcForm().Control(c).UserType(text); }
  void Click(const std::string& button) {
    NcForm().Control("CommandButton_" + button).UserClick();
  }
  std::vector<std::string> Prompts() {
    std::vector<std::string> out;
    for (const auto& b : boxes->Boxes()) out.push_back(b.prompt);
    return out;
  }
  std::vector<std::string> ListItems() {
    std::vector<std::string> items;
    auto& list = NcForm().Control("ComboBox_ConfigList");
    for (int32_t i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
    return items;
  }

  host::ConnectionRef Connect() {
    auto c = provider::NewConnection();
    c->Open(database::ConnectionText(settings.string()));
    return c;
  }
  /// The stored names, in table order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    const host::ConnectionRef c = Connect();  // a recordset closes with its connection
    auto rs = c->Execute(host::Statement("SELECT POST_NAME FROM POST_PROGRAM_KRV_E;"));
    for (; !rs->Eof(); rs->MoveNext()) names.push_back(ToTextOrEmpty(rs->Fields(0)->Value()));
    return names;
  }
  /// One field of the named row (nullopt when there is no such row).
  std::optional<Value> Field(const std::string& name, const std::string& column) {
    database::CheckColumn("POST_PROGRAM_KRV_E", column);
    const host::ConnectionRef c = Connect();
    auto rs = c->Execute(host::Statement(
        "SELECT " + column + " FROM POST_PROGRAM_KRV_E WHERE POST_NAME = ?;", {Value(name)}));
    if (rs->Eof()) return std::nullopt;
    return rs->Fields(0)->Value();
  }
  void Exec(const std::string& sql, std::vector<Value> params = {}) {
    Connect()->Execute(host::Statement(sql, std::move(params)));
  }

  std::filesystem::path settings;
};

TEST_F(PostEditor, OpeningLoadsTheKeptConfigurationAndListsThemAll) {
  Form& f = NcForm();
  EXPECT_TRUE(f.Visible());
  EXPECT_EQ(Text("ComboBox_ConfigList"), kFanuc);
  EXPECT_EQ(ListItems(), (std::vector<std::string>{kFanuc, kMeldas}));
  EXPECT_EQ(Text("TextBox_PP1"), ToTextOrEmpty(*Field(kFanuc, "BEGINING_OF_PROGRAM")));
  EXPECT_EQ(Text("ComboBox16"), ToTextOrEmpty(*Field(kFanuc, "NCdevice")));
  EXPECT_EQ(Text("TextBox_MP"), Text("TextBox_P1"));  // L18 off: the configuration's number
  EXPECT_FALSE(Text("TextBox_P1").empty());
  EXPECT_EQ(ToDouble(f.Control("MultiPage1").Value()), 0);
  EXPECT_EQ(f.Control("ToggleButton1").Caption(),
            EqualsTrue(*Field(kFanuc, "PHeadPercent")) ? "ON" : "OFF");
  // Nothing computed: the plan shows "－" and no grid row is shown.
  EXPECT_EQ(Text("TextBox_pass_R2_1"), "－");
  EXPECT_FALSE(f.Control("ComboBox1").Visible());
}


// The list holds 10,000 names: the two masters and 9,998 more fill it without a box; one more
// lists the first 10,000 in table order and says how many there are.
TEST_F(PostEditor, AListLongerThanTheFormHoldsShowsItsFirstAndSaysSo) {
  auto add_names = [&](int32_t from, int32_t to) {
    Exec("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO POST_PROGRAM_KRV_E(POST_NAME) SELECT '設備-' || i FROM n;",
         {Value(from), Value(to)});
  };
  add_names(1, 9998);
  Call("PostProgramTable_FillPostList");
  EXPECT_EQ(ListItems().size(), 10000u);
  EXPECT_TRUE(boxes->Boxes().empty());

  add_names(9999, 9999);
  boxes->Queue(host::vbOK);
  Call("PostProgramTable_FillPostList");
  EXPECT_EQ(Prompts(), std::vector<std::string>{
                           "保存されている設定が 10001 件あり、設備（設定）リストに表示できる "
                           "10000 件を超えています。\r\n最初の 10000 件を表示します。"});
  const std::vector<std::string> items = ListItems();
  ASSERT_EQ(items.size(), 10000u);
  EXPECT_EQ(items[0], kFanuc);
  EXPECT_EQ(items[1], kMeldas);
  EXPECT_EQ(items.back(), "設備-9998");
  EXPECT_EQ(Text("ComboBox_ConfigList"), kFanuc);  // the text shown stays
}

// The same form with a short budget of work for each action, as a file from elsewhere meets,
// counted in steps of SQLite's virtual machine: the same statement stops at the same step on
// any machine. Filling the list from a view takes some 180,000 steps.
class PostEditorShortBudget : public PostEditor {
 protected:
  void SetUp() override {
    database.action_work_steps = 2000000;
    PostEditor::SetUp();
  }
  static constexpr const char* kLimit =
      ": the work of this action took more than its limit of 2000000 steps of SQLite's virtual "
      "machine\r\n処理を中止します。";
};

// The count beside a cut list only annotates it: when counting the rows beyond runs out of
// work (an endless view), the list is filled all the same and the box says there are more.
TEST_F(PostEditorShortBudget, ACountThatRunsOutOfWorkLeavesTheListFilled) {
  Exec("DROP TABLE POST_PROGRAM_KRV_E;");
  Exec("CREATE VIEW POST_PROGRAM_KRV_E AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
       "SELECT n + 1 FROM r) SELECT '設備-' || n AS POST_NAME FROM r;");
  boxes->Queue(host::vbOK);
  Call("PostProgramTable_FillPostList");
  EXPECT_EQ(Prompts(), std::vector<std::string>{
                           "保存されている設定が設備（設定）リストに表示できる 10000 件を超えて"
                           "います（全部の件数は、数える処理が上限に達したため分かりません）。"
                           "\r\n最初の 10000 件を表示します。"});
  const std::vector<std::string> items = ListItems();
  ASSERT_EQ(items.size(), 10000u);
  EXPECT_EQ(items.back(), "設備-10000");
}

// The fill of the list on its own whose reading runs out of work (a view that yields its rows
// slowly): one box names the table and the limit, as the form's open does; the list is empty.
TEST_F(PostEditorShortBudget, AFillThatRunsOutOfWorkSaysSoInOneBox) {
  Exec("DROP TABLE POST_PROGRAM_KRV_E;");
  Exec("CREATE VIEW POST_PROGRAM_KRV_E AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
       "SELECT n + 1 FROM r) SELECT '設備-' || n AS POST_NAME FROM r WHERE n % 1000 = 0;");
  boxes->Queue(host::vbOK);
  Call("PostProgramTable_FillPostList");
  const std::string shown =
      "NCポストプロセッサの設定を読み込めません（テーブル POST_PROGRAM_KRV_E）。\r\ndatabase " +
      settings.string() + ", table POST_PROGRAM_KRV_E" + kLimit;
  EXPECT_EQ(Prompts(), std::vector<std::string>{shown});
  EXPECT_TRUE(ListItems().empty());
  EXPECT_EQ(Text("ComboBox_ConfigList"), kFanuc);
}

// The NC form's open over a file whose index of the configurations is a DAG (every interior
// page points all its children at the next level's page): SQLite's own count of the full list
// walked the whole index in one step that no budget saw (hours at depth 4). The count runs row
// by row now and ends with its share of the budget: the form opens, and the box says the list
// is cut without a number.
TEST_F(PostEditorShortBudget, TheFormOverAnIndexDagOpensWithinItsBudget) {
  Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9998) "
       "INSERT INTO POST_PROGRAM_KRV_E(POST_NAME) SELECT '設備-' || i FROM n;");
  const std::filesystem::path plain = folder.path / "plain.db";
  std::filesystem::copy_file(settings, plain);
  for (const int depth : {2, 3}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    NcForm().UserClose();
    std::filesystem::copy_file(plain, settings, std::filesystem::copy_options::overwrite_existing);
    test::MakeIndexDag(settings, "POST_PROGRAM_KRV_E", "PHeadPercent", depth);
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    Call("NcOutputSettings_ShowNcOutputForm");
    EXPECT_EQ(Prompts(), std::vector<std::string>{
                             "保存されている設定が設備（設定）リストに表示できる 10000 件を超えて"
                             "います（全部の件数は、数える処理が上限に達したため分かりません）。"
                             "\r\n最初の 10000 件を表示します。"});
    EXPECT_TRUE(NcForm().Visible());
    EXPECT_EQ(ListItems().size(), 10000u);
    EXPECT_EQ(Text("ComboBox_ConfigList"), kFanuc);
  }
}

TEST_F(PostEditor, ReopeningWithKeptSettingsRestoresTheGridAsKept) {
  NcForm().UserClose();  // the configuration is unchanged: no question
  ASSERT_TRUE(boxes->Boxes().empty());
  auto ws = Sheet("wsDbLink");
  ws->Unprotect();
  ws->Range("L18")->SetValue(Value("True"));
  ws->Range("K13")->SetValue(Value("O7777"));
  ws->Range("J22")->SetValue(Value("歯面粗2_1"));  // rough 2 is not computed any more
  ws->Range("K22")->SetValue(Value("O2000"));
  ws->Range("J23")->SetValue(Value(""));
  ws->Protect();
  Call("NcOutputSettings_ShowNcOutputForm");
  EXPECT_TRUE(NcForm().Visible());
  EXPECT_TRUE(NcForm().Control("ComboBox1").Visible());
  EXPECT_EQ(Text("ComboBox1"), "歯面粗2_1");
  EXPECT_EQ(Text("TextBox41"), "O2000");
  EXPECT_FALSE(NcForm().Control("ComboBox2").Visible());
  EXPECT_EQ(Text("TextBox_MP"), "O7777");
  EXPECT_FALSE(EqualsTrue(NcForm().Control("CheckBox1").Value()));
  EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(PostEditor, EmptyNameDoesNothingOnAnyButton) {
  Type("ComboBox_ConfigList", "");
  for (const char* b : {"LoadPost", "AddPost", "SavePost", "DeletePost"}) Click(b);
  EXPECT_TRUE(boxes->Boxes().empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{kFanuc, kMeldas}));
}

TEST_F(PostEditor, LoadNotStoredShowsAAndChangesNothing) {
  Type("TextBox_PP1", "edited");
  for (const std::string name : {"無い設定", "5軸nc旋盤_FANUC（マスター）"}) {  // case counts
    Type("ComboBox_ConfigList", name);
    boxes->Queue(host::vbOK);
    Click("LoadPost");
    EXPECT_EQ(Prompts().back(), kNotStored);
    EXPECT_EQ(boxes->Boxes().back().style, 0);
    EXPECT_FALSE(boxes->Boxes().back().title.has_value());
    EXPECT_EQ(Text("TextBox_PP1"), "edited");
  }
  NcForm().Control("ComboBox_ConfigList").UserChoose(kMeldas);
  Click("LoadPost");
  EXPECT_EQ(Text("TextBox_PP1"), ToTextOrEmpty(*Field(kMeldas, "BEGINING_OF_PROGRAM")));
  EXPECT_EQ(boxes->Boxes().size(), 2u);  // a stored name loads without a box
}

// The 読込 button on a configuration that cannot be read shows one box that names the table
// and the cause, as the form's open does; no field of the form changes.
TEST_F(PostEditor, LoadOfAConfigurationThatCannotBeReadIsNamedInOneBox) {
  for (const test::UnreadableConfiguration& c : test::UnreadableConfigurations(settings, kFanuc)) {
    if (c.list_only) continue;  // the button reads the one row it loads, not the list
    SCOPED_TRACE(c.why);
    test::MakePostSettings(settings, [&](const char* setup) {
      boxes->Queue(host::vbOK);
      Call(setup);
    });
    c.damage(settings);
    Type("TextBox_PP1", "edited");
    Type("ComboBox_ConfigList", kFanuc);
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    Click("LoadPost");
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    const std::string prompt = boxes->Boxes()[0].prompt;
    for (const std::string& part : c.named)
      EXPECT_NE(prompt.find(part), std::string::npos) << part << " in " << prompt;
    EXPECT_EQ(boxes->Boxes()[0].style, host::vbOKOnly);
    EXPECT_EQ(Text("TextBox_PP1"), "edited");
  }
}

TEST_F(PostEditor, AddRefusesAStoredNameAndAddsANewOneWithEveryField) {
  boxes->Queue(host::vbOK);
  Click("AddPost");
  EXPECT_EQ(Prompts(), std::vector<std::string>{kStored});
  EXPECT_EQ(Names().size(), 2u);

  Type("ComboBox_ConfigList", "新しい設定");
  Type("TextBox_PP4", "O9004");
  Type("TextBox_C_FINISH_R", "");
  NcForm().Control("ToggleButton2").UserClick();  // flips the loaded value
  const bool toggled = EqualsTrue(NcForm().Control("ToggleButton2").Value());
  boxes->Queue(host::vbOK);
  Click("AddPost");
  EXPECT_EQ(Prompts().back(), Added("新しい設定"));
  EXPECT_EQ(Names(), (std::vector<std::string>{kFanuc, kMeldas, "新しい設定"}));
  EXPECT_EQ(ListItems(), Names());
  EXPECT_EQ(ToTextOrEmpty(*Field("新しい設定", "TOOTH_PROCESS_SEQUENCE_DECISION")), "O9004");
  EXPECT_EQ(ToTextOrEmpty(*Field("新しい設定", "coordP_FINISH_R")), "");
  EXPECT_EQ(ToTextOrEmpty(*Field("新しい設定", "mainPNum")), Text("TextBox_P1"));
  EXPECT_EQ(EqualsTrue(*Field("新しい設定", "PEndPercent")), toggled);
  EXPECT_EQ(ToTextOrEmpty(*Field("新しい設定", "Macro_V")), Text("ComboBox17"));
  // Statements 2 and 7 are printed as they run.
  bool printed = false;
  for (const std::string& line : host->DebugLines())
    printed |= line.starts_with("UPDATE POST_PROGRAM_KRV_E SET mainPNum = '");
  EXPECT_TRUE(printed);
}

TEST_F(PostEditor, SaveAsksAndWritesOnlyOnYes) {
  Type("ComboBox_ConfigList", "無い設定");
  boxes->Queue(host::vbOK);
  Click("SavePost");
  EXPECT_EQ(Prompts(), std::vector<std::string>{kNotStored});  // no question

  NcForm().Control("ComboBox_ConfigList").UserChoose(kFanuc);
  const Value before = *Field(kFanuc, "END_OF_PROGRAM");
  const std::string meldas = ToTextOrEmpty(*Field(kMeldas, "END_OF_PROGRAM"));
  Type("TextBox_PP6", "O8888");
  boxes->Queue(host::vbNo);
  boxes->Queue(host::vbOK);
  Click("SavePost");
  EXPECT_EQ(Prompts()[1], UpdateQuestion(kFanuc));
  EXPECT_EQ(boxes->Boxes()[1].style, 36);
  EXPECT_EQ(boxes->Boxes()[1].title, std::optional<std::string>("確認"));
  EXPECT_EQ(Prompts()[2], kInterrupted);
  EXPECT_EQ(ToTextOrEmpty(*Field(kFanuc, "END_OF_PROGRAM")), ToTextOrEmpty(before));

  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  Click("SavePost");
  EXPECT_EQ(Prompts().back(), kSaved);
  EXPECT_EQ(ToTextOrEmpty(*Field(kFanuc, "END_OF_PROGRAM")), "O8888");
  EXPECT_EQ(ToTextOrEmpty(*Field(kMeldas, "END_OF_PROGRAM")), meldas);
}

TEST_F(PostEditor, SaveOfARowDeletedMeanwhileReportsItMissing) {
  // The button found the row; it is gone when the save runs.
  Exec("DELETE FROM POST_PROGRAM_KRV_E WHERE POST_NAME = ?;", {Value(kFanuc)});
  boxes->Queue(host::vbOK);
  Call("PostProgramTable_SavePost");
  EXPECT_EQ(Prompts(), std::vector<std::string>{kNotStored});
  EXPECT_EQ(Names(), std::vector<std::string>{kMeldas});
}

TEST_F(PostEditor, DeleteOfAnUnstoredNameClearsOnlyTheInputs) {
  Type("ComboBox_ConfigList", "無い設定");
  const std::string coordinate = Text("TextBox_C_ROUGH2");
  boxes->Queue(host::vbNo);
  boxes->Queue(host::vbOK);
  Click("DeletePost");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{kClearQuestion, kInterrupted}));
  EXPECT_EQ(Text("TextBox_PP1"), ToTextOrEmpty(*Field(kFanuc, "BEGINING_OF_PROGRAM")));

  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  Click("DeletePost");
  EXPECT_EQ(Prompts()[2], kClearQuestion);
  EXPECT_EQ(Prompts()[3], kClearing);
  EXPECT_EQ(Text("ComboBox_ConfigList"), "");
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(Text("TextBox_PP" + std::to_string(i)), "");
  EXPECT_EQ(Text("TextBox_C_ROUGH2"), coordinate);
  EXPECT_FALSE(coordinate.empty());
  EXPECT_EQ(Names().size(), 2u);
}

TEST_F(PostEditor, DeleteOfAStoredNameAsksThenDeletes) {
  NcForm().Control("ComboBox_ConfigList").UserChoose(kMeldas);
  boxes->Queue(host::vbNo);
  boxes->Queue(host::vbOK);
  Click("DeletePost");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{DeleteQuestion(kMeldas), kInterrupted}));
  EXPECT_EQ(Names().size(), 2u);

  const std::string coordinate = Text("TextBox_C_ROUGH2");
  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  Click("DeletePost");
  EXPECT_EQ(Prompts().back(), Deleted(kMeldas));
  EXPECT_EQ(Names(), std::vector<std::string>{kFanuc});
  EXPECT_EQ(ListItems(), std::vector<std::string>{kFanuc});
  EXPECT_EQ(Text("ComboBox_ConfigList"), "");
  EXPECT_EQ(Text("TextBox_PP3"), "");
  EXPECT_EQ(Text("TextBox_C_ROUGH2"), coordinate);
}

TEST_F(PostEditor, QuotesInANameStayInsideTheirValueOnEveryButton) {
  const auto masters = [&] {
    return ToTextOrEmpty(*Field(kFanuc, "END_OF_PROGRAM")) + "|" +
           ToTextOrEmpty(*Field(kMeldas, "END_OF_PROGRAM"));
  };
  const std::string kept = masters();
  for (const std::string name : {"x' OR 'a'='a", "O'Brien"}) {
    SCOPED_TRACE(name);
    boxes->ClearBoxes();
    Type("ComboBox_ConfigList", name);
    Type("TextBox_PP6", "changed");
    boxes->Queue(host::vbOK);
    Click("AddPost");  // not stored: added, nothing else touched
    EXPECT_EQ(Prompts().back(), Added(name));
    EXPECT_EQ(masters(), kept);
    Click("LoadPost");  // stored: loads without a box
    boxes->Queue(host::vbYes);
    boxes->Queue(host::vbOK);
    Click("SavePost");
    EXPECT_EQ(Prompts().back(), kSaved);
    EXPECT_EQ(masters(), kept);
    boxes->Queue(host::vbYes);
    boxes->Queue(host::vbOK);
    Click("DeletePost");
    EXPECT_EQ(Prompts().back(), Deleted(name));
    EXPECT_EQ(Names(), (std::vector<std::string>{kFanuc, kMeldas}));
    EXPECT_EQ(masters(), kept);
  }
  EXPECT_EQ(boxes->PendingAnswers(), 0u);
}

// A value too long for its TEXT(254) column fails that statement: the add's INSERT and every
// UPDATE before it roll back, the save's UPDATEs too; the error's text is shown, then printed
// with the failing statement; the connection is closed, so the next button works.
TEST_F(PostEditor, AFailingStatementRollsTheWholeAddOrSaveBack) {
  struct Case {
    const char* control;
    const char* column;
  };
  const Case cases[] = {
      {"TextBox_PP1", "BEGINING_OF_PROGRAM"}, {"TextBox_C_ROUGH2", "coordP_ROUGH2"},
      {"TextBox_T_ROUGH2_1", "tool_ROUGH2_1"}, {"TextBox_O_ROUGH2_1", "offset_ROUGH2_1"},
      {"TextBox_T_ROUGH2_2", "tool_ROUGH2_2"}, {"TextBox_O_ROUGH2_2", "offset_ROUGH2_2"},
      {"TextBox_P1", "mainPNum"},              {"ComboBox17", "Macro_V"},
  };
  const std::string too_long(255, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    NcForm().Control("ComboBox_ConfigList").UserChoose(kFanuc);
    Click("LoadPost");
    const std::string stored = ToTextOrEmpty(*Field(kFanuc, c.column));
    NcForm().Control(c.control).SetValue(Value(too_long));
    for (const char* button : {"AddPost", "SavePost"}) {
      SCOPED_TRACE(button);
      boxes->ClearBoxes();
      if (std::string(button) == "AddPost") {
        Type("ComboBox_ConfigList", "失敗する設定");
        boxes->Queue(host::vbOK);
      } else {
        NcForm().Control("ComboBox_ConfigList").UserChoose(kFanuc);
        boxes->Queue(host::vbYes);
        boxes->Queue(host::vbOK);
      }
      Click(button);
      EXPECT_EQ(Names(), (std::vector<std::string>{kFanuc, kMeldas}));
      EXPECT_EQ(ToTextOrEmpty(*Field(kFanuc, c.column)), stored);
      ASSERT_FALSE(boxes->Boxes().empty());
      const std::string error = boxes->Boxes().back().prompt;
      EXPECT_NE(error, Added("失敗する設定"));
      EXPECT_NE(error, kSaved);
      const auto& debug = host->DebugLines();
      ASSERT_GE(debug.size(), 2u);
      EXPECT_EQ(debug[debug.size() - 2], error);
      EXPECT_TRUE(debug.back().starts_with("UPDATE POST_PROGRAM_KRV_E SET")) << debug.back();
      EXPECT_NE(debug.back().find(c.column), std::string::npos) << debug.back();
    }
  }
  boxes->ClearBoxes();
  NcForm().Control("ComboBox_ConfigList").UserChoose(kMeldas);
  Click("LoadPost");  // the connection was closed: the next load works
  EXPECT_EQ(Text("TextBox_PP1"), ToTextOrEmpty(*Field(kMeldas, "BEGINING_OF_PROGRAM")));
  EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(PostEditor, UpdatePostRecordWithoutAnOpenConnectionEndsQuietly) {
  const std::string stored = ToTextOrEmpty(*Field(kFanuc, "BEGINING_OF_PROGRAM"));
  Type("TextBox_PP1", "changed");
  Call("PostProgramTable_UpdatePostRecord");  // no transaction of a caller: 91, trapped
  EXPECT_EQ(ToTextOrEmpty(*Field(kFanuc, "BEGINING_OF_PROGRAM")), stored);
  EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(PostEditor, NullFieldsLoadEmptyAndTheControllerSetsTheCommentsVisibility) {
  Exec("INSERT INTO POST_PROGRAM_KRV_E(POST_NAME) VALUES(?);", {Value("空の設定")});
  Type("ComboBox_ConfigList", "空の設定");
  Click("LoadPost");
  EXPECT_EQ(Text("TextBox_PP1"), "");
  EXPECT_EQ(Text("TextBox_P7"), "");
  EXPECT_FALSE(EqualsTrue(NcForm().Control("ToggleButton1").Value()));
  EXPECT_EQ(NcForm().Control("ToggleButton1").Caption(), "OFF");
  EXPECT_TRUE(NcForm().Control("Label111").Visible());  // "" is not SIEMENS

  Exec("UPDATE POST_PROGRAM_KRV_E SET NCdevice = ? WHERE POST_NAME = ?;",
       {Value("SIEMENS"), Value("空の設定")});
  Click("LoadPost");
  EXPECT_FALSE(NcForm().Control("Label111").Visible());
  EXPECT_FALSE(NcForm().Control("TextBox_PC").Visible());
  NcForm().Control("ComboBox_ConfigList").UserChoose(kFanuc);
  Click("LoadPost");
  EXPECT_TRUE(NcForm().Control("Label111").Visible());
  EXPECT_TRUE(NcForm().Control("TextBox_PC").Visible());
  EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(PostEditor, CheckRecordMissingAnswersInTheFormsFlagAndRefusesForeignNames) {
  const ObjectRef form = NcForm().shared_from_this();
  std::vector<Value> args{Value(form), Value("POST_PROGRAM_KRV_E"), Value("POST_NAME"),
                          Value("無い設定")};
  Call("NcOutputForm_CheckRecordMissing", args);
  // The flag is the form's own; a stored name after a missing one clears it.
  args[3] = Value(kFanuc);
  Call("NcOutputForm_CheckRecordMissing", args);
  boxes->Queue(host::vbOK);
  Click("AddPost");  // the flag was not left True: the stored name is refused
  EXPECT_EQ(Prompts(), std::vector<std::string>{kStored});
  // A table or column that is not the program's is refused before any statement.
  args[1] = Value("POST_PROGRAM_KRV_E; DROP TABLE POST_PROGRAM_KRV_E");
  Call("NcOutputForm_CheckRecordMissing", args);
  EXPECT_EQ(Names().size(), 2u);
}


// The NC output form's own open on a settings database whose configurations cannot be read:
// one box that names the table (or the file) and the cause, no form shown, no list filled and
// no configuration half loaded, as the menu's post-processor button does.
class FormOpen : public test::NcHost {
 protected:
  void SetUp() override {
    NcHost::SetUp();
    settings = folder.path / "settings.db";
    Sheet("wsMenu")->Cells(24, 11)->SetValue(Value(settings.string()));
  }
  void MakeSettings() {
    test::MakePostSettings(settings, [&](const char* setup) {
      boxes->Queue(host::vbOK);
      Call(setup);
    });
  }
  /// The form's default instance, made by a procedure that reads no database.
  Form& NcForm() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      for (const auto& f : host->FormsPackage().LoadedForms())
        if (f->Name() == "NcOutputForm" && f->Loaded()) return *f;
      Call("NcOutputSettings_MarkComputedProcesses");
    }
    throw std::runtime_error("no NC output form");
  }
  std::filesystem::path settings;
};

TEST_F(FormOpen, AConfigurationThatCannotBeReadIsNamedInOneBoxAndNoFormIsShown) {
  for (const test::UnreadableConfiguration& c : test::UnreadableConfigurations(settings, kFanuc)) {
    SCOPED_TRACE(c.why);
    MakeSettings();
    c.damage(settings);
    // What a fresh instance shows before the open.
    Form& form = NcForm();
    const std::string pp1 = form.Control("TextBox_PP1").Text();
    const std::string p1 = form.Control("TextBox_P1").Text();
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    Call("NcOutputSettings_ShowNcOutputForm");
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    const std::string prompt = boxes->Boxes()[0].prompt;
    for (const std::string& part : c.named)
      EXPECT_NE(prompt.find(part), std::string::npos) << part << " in " << prompt;
    EXPECT_EQ(boxes->Boxes()[0].style, host::vbOKOnly);
    EXPECT_FALSE(form.Visible());
    for (const char* list : {"ComboBox_ConfigList", "ComboBox14", "ComboBox15", "ComboBox16",
                             "ComboBox17"})
      EXPECT_EQ(form.Control(list).ListCount(), 0) << list;
    if (c.list_only) continue;  // the row itself can be read
    EXPECT_EQ(form.Control("TextBox_PP1").Text(), pp1);  // nothing of the row loaded
    EXPECT_EQ(form.Control("TextBox_P1").Text(), p1);
  }
}


// A step after the configurations are read that fails (a start value that is no number, which
// the pass plan reads) is shown too, with its cause; the form is not shown, its lists are empty,
// and the file export, which opens the form first, stops there without a second box.
TEST_F(FormOpen, ALaterStepThatFailsIsShownAndStopsTheExport) {
  MakeSettings();
  const auto generation = Sheet("wsZeroEGeneration");
  generation->Unprotect();
  generation->Range("C13")->SetValue(Value("abc"));
  Form& form = NcForm();
  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  Call("NcOutputSettings_ShowNcOutputForm");
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt,
            "NC出力フォームを開けません。\r\n「" + generation->Name() + "」のC13が数値ではありません。");
  EXPECT_EQ(boxes->Boxes()[0].style, host::vbOKOnly);
  EXPECT_FALSE(form.Visible());
  for (const char* list : {"ComboBox_ConfigList", "ComboBox14", "ComboBox15", "ComboBox16",
                           "ComboBox17"})
    EXPECT_EQ(form.Control(list).ListCount(), 0) << list;

  boxes->ClearBoxes();
  boxes->Queue(host::vbOK);
  Call("NcFileExport_ExportMainNcProgram");
  ASSERT_EQ(boxes->Boxes().size(), 1u);  // the open's box; no folder was asked for
  EXPECT_TRUE(boxes->Boxes()[0].prompt.starts_with("NC出力フォームを開けません。"));
  EXPECT_FALSE(form.Visible());
}

// A plan that cannot be calculated (a cut per pass that is or comes out 0) does not keep the
// form from opening: the plan boxes of that process stay empty, and the creation names the
// cells. A cell the plan reads as a number that holds a text is named at the open as the
// creation names it, and the form is not shown.
TEST_F(FormOpen, ThePlanNamesItsCellsAndACutOfZeroStillOpensTheForm) {
  const auto generation = Sheet("wsZeroEGeneration");
  const std::string tab = generation->Name();
  struct Case {
    const char* why;
    std::vector<std::pair<const char*, Value>> cells;
    std::string message;  // empty: the form opens without a box
  };
  const std::vector<Case> cases = {
      {"one stage, no cut, the start equal to the final value",
       {{"C13", Value(0.3)}, {"E14", Value(0.3)}, {"E23", Value()}}, ""},
      {"a cut of 0", {{"E23", Value(0.0)}}, ""},
      {"rough 1's final value above rough 2's", {{"D14", Value(0.4)}, {"E14", Value(0.3)}}, ""},
      {"a text as rough 1's cut", {{"D23", Value("abc")}},
       "NC出力フォームを開けません。\r\n「" + tab + "」のD23が数値ではありません。"},
      {"a text as rough 2's switch value, two stages",
       {{"E22", Value("あり")}, {"E25", Value("x")}},
       "NC出力フォームを開けません。\r\n「" + tab + "」のE25が数値ではありません。"},
      {"a text as rough 2's switch value, one stage: not read", {{"E25", Value("x")}}, ""},
      // The plan keeps the start and switch values as their texts; a date or a truth value
      // does not read back from its text as a number, which the plan's arithmetic alone would
      // leave unnamed.
      {"a truth value as rough 2's switch value, two stages",
       {{"E22", Value("あり")}, {"E25", Value(true)}},
       "NC出力フォームを開けません。\r\n「" + tab + "」のE25が数値ではありません。"},
      {"a date (1/2) as rough 2's start of stage 1", {{"E24", Value::Date(46024)}},
       "NC出力フォームを開けません。\r\n「" + tab + "」のE24が数値ではありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    MakeSettings();
    // Rough 2 and rough 1 computed, each planned in one stage: 1.0 to 0.3 by 0.2, then to 0.1.
    for (const char* block : {"N8:S8", "H8:M8"}) {
      auto coords = Sheet("wsZeroECoords");
      coords->Unprotect();
      coords->Range(block)->SetValue(Value(1.0));
    }
    // Each write unprotects: the sheet's change handler protects it again.
    auto write = [&](const char* address, const Value& v) {
      generation->Unprotect();
      generation->Range(address)->SetValue(v);
    };
    const std::pair<const char*, Value> plan[] = {
        {"C13", Value(1.0)},   {"E14", Value(0.3)},   {"E21", Value("往復")},
        {"E22", Value("なし")}, {"E23", Value(0.2)},  {"E24", Value()},
        {"E25", Value()},      {"D14", Value(0.1)},   {"D21", Value("往復")},
        {"D22", Value("なし")}, {"D23", Value(0.1)}};
    for (const auto& [a, v] : plan) write(a, v);
    for (const auto& [a, v] : c.cells) write(a, v);
    Form& form = NcForm();
    form.Hide();
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    Call("NcOutputSettings_ShowNcOutputForm");
    if (c.message.empty()) {
      EXPECT_TRUE(boxes->Boxes().empty());
      EXPECT_TRUE(form.Visible());
      EXPECT_EQ(form.Control("TextBox_dir_R2_1").Text(), "往復");
    } else {
      ASSERT_EQ(boxes->Boxes().size(), 1u);
      EXPECT_EQ(boxes->Boxes()[0].prompt, c.message);
      EXPECT_FALSE(form.Visible());
    }
  }
}

}  // namespace
}  // namespace krv::nc
