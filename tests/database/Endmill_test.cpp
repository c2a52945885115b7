// The end-mill table editor and the end-mill form on the sample ENDMIL of the workbench
// (workbench/DatabaseFiles.h) in the settings database; the form's default instance shown
// modeless, as the launcher shows it, and played through its controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/DbConnection.h"
#include "database/EndmillForm.h"
#include "database/EndmillTable.h"
#include "frame/EndmillPicker.h"
#include "host/Constants.h"
#include "tests/database/DatabaseSession.h"
#include "tests/support/Assertions.h"
#include "tests/support/HotJournal.h"
#include "workbench/DatabaseFiles.h"

namespace krv::database {
namespace {

using test::DatabaseSession;

// Tests drive the end-mill form and its table code against the sample ENDMIL table in a settings
// database that every test builds afresh. The Endmill fixture creates the table, unprotects the
// zero-E sheet and writes its slot headings, then makes that sheet active. Its helpers open the
// form's default instance, read its lists and texts, set control values, and query ENDMIL through
// connections of their own. Each test queues message-box answers before the click or choice that
// shows the boxes, then checks the prompts, the debug log of statements and shown errors, the
// stored rows and the sheet cells. Opened must run before any helper that reads TheForm.
const std::string kAll = "全て";
// The model list shown with no filter, in table order. "SQ-6" and "sq-6" are two distinct models.
// No ball model is listed, because the unfiltered statement selects only squares and radii (see
// the statement expected at the end of FilterListsLongerThanTheFormHoldsAreNamed).
const std::vector<std::string> kSquaresAndRadii = {"SQ-6", "RD-6", "SQ-8", "RD-10", "sq-6",
                                                   "NUL-1"};
// The zero-E sheet's tool-column headings C3:F3 of the tests.
const std::vector<std::string> kSlots = {"荒加工2", "荒加工1", "仕上げ", "予備"};
// The ten rows of a slot column that Apply writes. ApplyWritesTheSlotsColumn pairs them by index
// with its expected values, so row 4 holds the type and row 5 the model.
constexpr int32_t kToolRows[] = {4, 5, 6, 7, 30, 31, 32, 33, 34, 35};

class Endmill : public DatabaseSession {
 protected:
  // The base SetUp must run first, because it provides settings and app. The table and its sample
  // rows must exist before any test opens the form.
  void SetUp() override {
    DatabaseSession::SetUp();
    workbench::CreateEndmillTable(settings.string());
    // The tests write the slot headings and read the tool cells: the sheet starts unprotected.
    zero_e = Sheet("wsZeroEGeneration");
    zero_e->Unprotect();
    // The headings go into row 3, columns C to F (3 + i), in kSlots order. InitFillsEveryList
    // expects the slot list in that same order.
    for (std::size_t i = 0; i < kSlots.size(); ++i)
      zero_e->Cells(3, 3 + static_cast<int32_t>(i))->SetValue(krv::Value(kSlots[i]));
    // The zero-E sheet is made active because InitEndmillForm picks its slot list from the active
    // sheet (see SlotListByTheActiveSheet).
    Activate(zero_e);
  }

  // The sheet is found by its code name, not by its tab name.
  std::shared_ptr<workbench::Worksheet> Sheet(const std::string& code_name) {
    return std::dynamic_pointer_cast<workbench::Worksheet>(
        app->Book()->WorksheetByCodeName(code_name));
  }
  void Activate(const std::shared_ptr<workbench::Worksheet>& ws) {
    app->Book()->SetActiveSheet(ws->Index());
  }

  /// The default instance, created and filled by InitEndmillForm, shown modeless.
  workbench::Form& Opened() {
    // Init runs on every call, so each Opened refills all lists from the current table. The form
    // is shown only when it is not yet visible, so a loop that calls Opened again reuses the open
    // form.
    Call("EndmillTable_InitEndmillForm");
    workbench::Form& f = TheForm();
    if (!f.Visible()) f.Show(host::vbModeless);
    return f;
  }
  workbench::Form& TheForm() {
    // TheForm throws when no default instance exists, so a helper called before Opened fails with
    // that message.
    auto f = std::dynamic_pointer_cast<workbench::Form>(
        frame::CurrentDefaultInstance(frame::kEndmillForm));
    if (!f) throw std::runtime_error("no end-mill form");
    return *f;
  }
  // The entries are copied in order from 0 to ListCount - 1. The vector is empty when the list is
  // empty.
  std::vector<std::string> List(const char* control) {
    workbench::Control& c = TheForm().Control(control);
    std::vector<std::string> out;
    for (int32_t i = 0; i < c.ListCount(); ++i) out.push_back(c.List(i));
    return out;
  }
  std::string Text(const char* control) { return TheForm().Control(control).Text(); }
  // Set writes the control's value from code. Tests that need the handlers of a user's choice use
  // UserChoose instead.
  void Set(const char* control, const std::string& text) {
    TheForm().Control(control).SetValue(krv::Value(text));
  }
  // Reads the form's recordMissing field. Tests check that it is False after a record button, so
  // no earlier True is left behind.
  bool RecordMissing() { return frame::Fields<EndmillForm>(frame::CurrentDefaultInstance(frame::kEndmillForm)).recordMissing; }

  /// The stored row of a model: every column as read (empty when there is none).
  std::vector<krv::Value> Row(const std::string& model) {
    // A new connection opens on each call, so the row is read as stored, apart from whatever
    // connection the form holds.
    const auto c = test::ConnectTo(settings);
    const auto rs = c->Execute({"SELECT * FROM ENDMIL WHERE model = ?;", {krv::Value(model)}});
    std::vector<krv::Value> out;
    // When no row matches, Eof leaves out empty. Tests read an empty result as "no such row" and a
    // size of 11 as a stored row with all its columns.
    if (!rs->Eof())
      for (int32_t i = 0; i < rs->FieldCount(); ++i) out.push_back(rs->Fields(i)->Value());
    return out;
  }
  int64_t Rows() {
    const auto c = test::ConnectTo(settings);
    const auto rs = c->Execute("SELECT COUNT(*) FROM ENDMIL;");
    return static_cast<int64_t>(krv::ToDouble(rs->Fields(0)->Value()));
  }
  // The model goes into ComboBox1, a radius type and a maker into ComboBox2 and ComboBox3, and
  // then eight numbers into TextBox1 to TextBox8.
  void FillInputs(const std::string& model) {
    Set("ComboBox1", model);
    Set("ComboBox2", "ラジアス");
    Set("ComboBox3", "メーカーC");
    const char* values[] = {"0.75", "0.15", "3", "18", "80", "12", "4500", "180"};
    // values[i] goes to TextBox(i + 1). TextBox1 "0.75" is stored as noseR (row[3]), TextBox3 is
    // taperAng, TextBox6 is shankDia, and TextBox7 lands in row[9].
    for (int i = 0; i < 8; ++i) Set(("TextBox" + std::to_string(i + 1)).c_str(), values[i]);
  }

  // Set in SetUp. Tests read, clear and protect its cells.
  std::shared_ptr<workbench::Worksheet> zero_e;
};

// ---- InitEndmillForm ------------------------------------------------------------------------

TEST_F(Endmill, InitFillsEveryList) {
  Opened();
  // The model list is filled in table order from the sample's seven rows, leaving out the ball
  // model.
  EXPECT_EQ(List("ComboBox1"), kSquaresAndRadii);  // table order, no ball
  EXPECT_EQ(List("ComboBox4"), (std::vector<std::string>{kAll, "スクエア", "ラジアス", "ボール"}));
  std::vector<std::string> makers = List("ComboBox5");
  ASSERT_FALSE(makers.empty());
  EXPECT_EQ(makers[0], kAll);
  // Only the entries after the first are sorted: "全て" must stay at the front, and the order of the
  // makers is not checked.
  std::sort(makers.begin() + 1, makers.end());
  EXPECT_EQ(makers, (std::vector<std::string>{kAll, "O'Brien Tools", "メーカーA", "メーカーB",
                                              "メーカーC"}));  // the Null maker left out
  EXPECT_EQ(List("ComboBox6"), (std::vector<std::string>{kAll, "0", "0.25", "0.5", "1", "2"}));
  EXPECT_EQ(List("ComboBox7"), (std::vector<std::string>{kAll, "0", "0.1", "0.2", "0.3"}));
  // Each value filter starts at "全て" and is a drop-down list, so only listed entries can be
  // chosen.
  for (const char* filter : {"ComboBox4", "ComboBox5", "ComboBox6", "ComboBox7"}) {
    EXPECT_EQ(Text(filter), kAll) << filter;
    EXPECT_EQ(TheForm().Control(filter).Style(), host::fmStyleDropDownList) << filter;
  }
  EXPECT_EQ(List("ComboBox2"), (std::vector<std::string>{"スクエア", "ラジアス", "ボール"}));
  EXPECT_EQ(List("ComboBox3"), (std::vector<std::string>{"メーカーA", "メーカーB", "メーカーC"}));
  EXPECT_EQ(List("ComboBox18"), kSlots);
  // A ListIndex of -1 means the zero-E sheet's slot list starts with no slot chosen.
  EXPECT_EQ(TheForm().Control("ComboBox18").ListIndex(), -1);  // none chosen
  EXPECT_EQ(TheForm().Control("ComboBox18").Style(), host::fmStyleDropDownList);
  // Filling the lists shows no box and logs nothing to debug.
  EXPECT_TRUE(boxes->Boxes().empty());
  EXPECT_TRUE(debug.empty());
  ExpectNoReferences();
  // The presets raised no AfterUpdate: no filter ran.
  for (const auto& e : forms->Events())
    EXPECT_NE(e.event, workbench::FormEvent::AfterUpdate) << e.control;
}

TEST_F(Endmill, SlotListByTheActiveSheet) {
  auto semitop = app->Book()->AddWorksheet("wsSemitopGeneration", "セミトップ創成図");
  semitop->Range("B3")->SetValue(krv::Value("セミトップ"));
  auto rough = app->Book()->AddWorksheet("wsRoughGeneration", "荒創成図");
  // The headings go in at columns 2i + 1: i = 1 gives column 3 (C), and i = 6 gives column 13 (M).
  // These six cells are what the rough sheet's slot list is read from.
  for (int32_t i = 1; i <= 6; ++i)
    rough->Cells(3, 2 * i + 1)->SetValue(krv::Value("R" + std::to_string(i)));
  struct Case {
    std::shared_ptr<workbench::Worksheet> sheet;
    std::vector<std::string> slots;
    int32_t chosen;
  };
  // The semitop sheet's single heading in B3 becomes a slot that is already chosen (index 0). The
  // other sheets leave nothing chosen, and the menu sheet lists no slot. The zero-E sheet comes
  // last, so the fixture's active sheet is restored.
  const Case cases[] = {
      {semitop, {"セミトップ"}, 0},
      {rough, {"R1", "R2", "R3", "R4", "R5", "R6"}, -1},
      {menu, {}, -1},
      {zero_e, kSlots, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet->CodeName());
    Activate(c.sheet);
    Call("EndmillTable_InitEndmillForm");
    EXPECT_EQ(List("ComboBox18"), c.slots);
    EXPECT_EQ(TheForm().Control("ComboBox18").ListIndex(), c.chosen);
  }
}

TEST_F(Endmill, EmptyTable) {
  // The settings file is replaced, and the table is recreated without rows.
  workbench::FreshDatabaseFile(settings.string());
  workbench::CreateEndmillTable(settings.string(), /*with_rows=*/false);
  Opened();
  EXPECT_TRUE(List("ComboBox1").empty());
  // The type filter still holds its four fixed entries, because they are not read from the table.
  // Each value filter holds only "全て".
  EXPECT_EQ(List("ComboBox4").size(), 4u);
  for (const char* filter : {"ComboBox5", "ComboBox6", "ComboBox7"})
    EXPECT_EQ(List(filter), std::vector<std::string>{kAll}) << filter;
  EXPECT_TRUE(boxes->Boxes().empty());
}

// A list of the form holds 10,000 entries. The sample's six squares and radii and 9,994 more
// square end mills fill the model list without a box; one more shows the first 10,000 in table
// order and says how many there are.
TEST_F(Endmill, AModelListLongerThanTheFormHoldsShowsItsFirstAndSaysSo) {
  // Inserts the models X-from to X-to through a recursive statement with bound limits. Every one
  // is a square with noseR 0.5 and topland 0.2, values the sample already lists, so only the model
  // list grows.
  auto add_squares = [&](int32_t from, int32_t to) {
    test::ConnectTo(settings)->Execute(
        {"WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ENDMIL(model, type, maker, noseR, topland) "
         "SELECT 'X-' || i, 'スクエア', 'メーカーA', 0.5, 0.2 FROM n;",
         {krv::Value(from), krv::Value(to)}});
  };
  // The sample's 6 squares and radii plus 9,994 make exactly 10,000, the most a list holds, so no
  // box is shown.
  add_squares(1, 9994);
  Opened();
  EXPECT_EQ(List("ComboBox1").size(), 10000u);
  EXPECT_TRUE(boxes->Boxes().empty());

  add_squares(9995, 9995);
  // The box appears while Init runs, so its answer is queued before Opened.
  boxes->Queue(host::vbOK);
  Opened();
  EXPECT_EQ(Prompts(), std::vector<std::string>{
                           "ENDMIL の次のリストは、表示できる 10000 件を超えています。\r\n"
                           "名称・型式: 10001 件のうち最初の 10000 件を表示します。"});
  ExpectOkOnlyBoxes();
  const std::vector<std::string> models = List("ComboBox1");
  ASSERT_EQ(models.size(), 10000u);
  // The cut keeps table order: the sample's six first, then X-1 to X-9994, so X-9995 is the one
  // left out.
  EXPECT_EQ(std::vector<std::string>(models.begin(), models.begin() + 6), kSquaresAndRadii);
  EXPECT_EQ(models.back(), "X-9994");
  // The lists not cut are whole, the filters at "全て".
  EXPECT_EQ(List("ComboBox6"), (std::vector<std::string>{kAll, "0", "0.25", "0.5", "1", "2"}));
  EXPECT_EQ(Text("ComboBox4"), kAll);
}

// A value filter cut short is named beside the model list in the one box; a filter run that
// lists more models than the form holds says so as well.
TEST_F(Endmill, FilterListsLongerThanTheFormHoldsAreNamed) {
  workbench::FreshDatabaseFile(settings.string());
  workbench::CreateEndmillTable(settings.string(), /*with_rows=*/false);
  // noseR is i / 1000, so there are 10,001 distinct radii, from 0.001 to 10.001. topland is 0.2
  // for every row, so that list holds a single value.
  test::ConnectTo(settings)->Execute(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10001) "
      "INSERT INTO ENDMIL(model, type, maker, noseR, topland) "
      "SELECT 'X-' || i, 'スクエア', 'メーカーA', i / 1000.0, 0.2 FROM n;");
  boxes->Queue(host::vbOK);
  workbench::Form& f = Opened();
  EXPECT_EQ(Prompts(), std::vector<std::string>{
                           "ENDMIL の次のリストは、表示できる 10000 件を超えています。\r\n"
                           "名称・型式: 10001 件のうち最初の 10000 件を表示します。\r\n"
                           "ノーズR: 10001 件のうち最初の 10000 件を表示します。"});
  const std::vector<std::string> noses = List("ComboBox6");
  // The radius list is cut too: "全て", then the 10,000 smallest radii, from 0.001 up to 10. The
  // model list and the radius list each get a line in the one box.
  ASSERT_EQ(noses.size(), 10001u);  // "全て" and the 10,000 smallest radii
  EXPECT_EQ(noses[1], "0.001");
  EXPECT_EQ(noses.back(), "10");
  EXPECT_EQ(List("ComboBox7"), (std::vector<std::string>{kAll, "0.2"}));

  boxes->ClearBoxes();
  // Every row is a square, so choosing the radius type lists no model and shows no box.
  f.Control("ComboBox4").UserChoose(std::string_view("ラジアス"));
  EXPECT_TRUE(List("ComboBox1").empty());
  EXPECT_TRUE(boxes->Boxes().empty());
  boxes->Queue(host::vbOK);
  // Going back to "全て" reruns the unfiltered statement. The model list overflows again and gets
  // its own box, naming only the model list.
  f.Control("ComboBox4").UserChoose(std::string_view(kAll));
  EXPECT_EQ(Prompts(), std::vector<std::string>{
                           "ENDMIL の次のリストは、表示できる 10000 件を超えています。\r\n"
                           "名称・型式: 10001 件のうち最初の 10000 件を表示します。"});
  EXPECT_EQ(List("ComboBox1").size(), 10000u);
  EXPECT_EQ(debug.back(),
            "SELECT model FROM ENDMIL WHERE (type = 'スクエア' OR type = 'ラジアス') ;");
}

TEST_F(Endmill, WithoutTheTableShowsTheProvidersTextAndReturns) {
  // The first Opened shows the form and fills its lists. The fresh file then leaves no ENDMIL
  // table for the second Init.
  Opened();  // lists filled once
  workbench::FreshDatabaseFile(settings.string());
  boxes->Queue(host::vbOK);
  InitEndmillForm();  // returns normally
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  const std::string shown = boxes->Boxes()[0].prompt;
  EXPECT_NE(shown.find("no such table"), std::string::npos) << shown;
  ExpectOkOnlyBoxes();
  // debug gets the shown text first, then the statement that failed.
  EXPECT_EQ(debug, (std::vector<std::string>{
                       shown, "SELECT model FROM ENDMIL WHERE (type = 'スクエア' OR type = 'ラジアス') ;"}));
  // Every list is emptied rather than left holding what the first fill put there.
  for (const char* list : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox18"})
    EXPECT_TRUE(List(list).empty()) << list;
}

// A settings.db beside a hot journal that names a workbook in another folder as its
// super-journal: the form's open shows the provider's refusal naming the journal and fills no
// list; the workbook the journal names is not deleted, and it, the database and the journal
// are as they were.
TEST_F(Endmill, AJournalNamingASuperJournalIsRefusedAndTheNamedFileKept) {
  std::filesystem::create_directory(dir / "books");
  const std::string book = (dir / "books" / "歯車加工.xlsm").string();
  // A 100,000-byte workbook, so that deleting or changing it would show in the file snapshot.
  std::ofstream(book, std::ios::binary) << std::string(100000, 'w');
  const std::string journal = settings.string() + "-journal";
  // The journal's page count is the database's size divided by 4096. Its super-journal is the
  // workbook in the other folder.
  test::WriteJournal(journal, {.pages_before = static_cast<uint32_t>(
                                   std::filesystem::file_size(settings) / 4096),
                               .super_journal = book});
  // A snapshot of the files under dir, compared after Init to show that nothing was deleted or
  // changed.
  const auto before = test::FilesUnder(dir);
  boxes->Queue(host::vbOK);
  InitEndmillForm();
  EXPECT_EQ(test::FilesUnder(dir), before);
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  const std::string shown = boxes->Boxes()[0].prompt;
  // The refusal names the database path, the journal path and the quoted workbook path.
  EXPECT_NE(shown.find("database " + settings.string() + ": the file beside it " + journal +
                       " is the hot journal of a write across several databases and names the "
                       "super-journal \"" + book + "\""),
            std::string::npos)
      << shown;
  for (const char* list : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox18"})
    EXPECT_TRUE(List(list).empty()) << list;
}

// Texts and numbers another program stored that the program cannot read: the form is not
// filled from them. One box names the database file, the table, the column and the row's
// model; every list is empty.
TEST_F(Endmill, UnreadableTextFillsNoListAndOneBoxNamesItsPlace) {
  struct Case {
    const char* why;
    const char* sql;
    const char* place;
  };
  const Case cases[] = {
      {"a model that is not UTF-8",
       "INSERT INTO ENDMIL(model, type, maker) VALUES(CAST(x'4580' AS TEXT), 'スクエア', 'm')",
       "table ENDMIL, column model, row model = \"E\\x80\""},
      {"a maker holding NUL",
       "INSERT INTO ENDMIL(model, type, maker) VALUES('BAD-1', 'スクエア', CAST(x'6d006e' AS TEXT))",
       "table ENDMIL, column maker, row model = \"BAD-1\""},
      {"an infinite nose radius",
       "INSERT INTO ENDMIL(model, type, maker, noseR) VALUES('INF-1', 'スクエア', 'm', 1e999)",
       "table ENDMIL, column noseR, row model = \"INF-1\": the number is not finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case starts from a fresh file with the sample. The form is filled once before the bad
    // row goes in, so the check sees lists emptied by the failed refill.
    workbench::FreshDatabaseFile(settings.string());
    workbench::CreateEndmillTable(settings.string());
    Opened();  // lists filled once
    {
      // As another program writes: without the checks of the program's table definition.
      const auto other = Connect(settings);
      other->Execute("PRAGMA ignore_check_constraints = 1");
      other->Execute(c.sql);
    }
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    // The form is already shown, so Init is called directly to refill it.
    Call("EndmillTable_InitEndmillForm");
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    const std::string shown = boxes->Boxes()[0].prompt;
    EXPECT_NE(shown.find(c.place), std::string::npos) << shown;
    // Whatever the case, the message begins by naming the database path, the table and a column.
    EXPECT_NE(shown.find("database " + settings.string() + ", table ENDMIL, column "),
              std::string::npos)
        << shown;
    for (const char* list : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox5",
                             "ComboBox6", "ComboBox7", "ComboBox18"})
      EXPECT_TRUE(List(list).empty()) << list;
  }
}

// A model the database cannot hold (a NUL character, copied from a cell): each record button
// says so in one box naming table, column and model, and changes nothing.
TEST_F(Endmill, AModelHoldingNulIsNamedByEveryRecordButton) {
  workbench::Form& f = Opened();
  // The length is given explicitly so the embedded NUL stays in the string. A constructor taking
  // only the pointer would stop at the NUL.
  const std::string model("SQ-8\0x", 6);
  for (const char* button : {"CommandButton1", "CommandButton2", "CommandButton3", "CommandButton4"}) {
    SCOPED_TRACE(button);
    FillInputs(model);
    boxes->ClearBoxes();
    boxes->Queue(host::vbOK);
    f.Control(button).UserClick();
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    const std::string shown = boxes->Boxes()[0].prompt;
    EXPECT_NE(shown.find("ENDMIL"), std::string::npos) << shown;
    // The message shows the NUL escaped as \x00. The next line checks that no raw NUL reaches the
    // box.
    EXPECT_NE(shown.find("model 'SQ-8\\x00x'"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\0'), std::string::npos);
    // The sample's 7 rows are unchanged by every button, and the shared connection is closed
    // afterwards.
    EXPECT_EQ(Rows(), 7);
    EXPECT_FALSE(RecordMissing());
    EXPECT_EQ(db_connection.dbConnection, nullptr);
    ExpectNoReferences();
  }
}

// ---- The record buttons ---------------------------------------------------------------------

struct ButtonCase {
  const char* why;
  const char* button;
  std::string model;
  // Answers are queued in this order before the click, one for each box that asks.
  std::vector<int32_t> answers;
  // The expected boxes in the order shown. Those with style 36 must carry the title "確認", and the
  // others none.
  std::vector<std::pair<std::string, int32_t>> boxes;  // prompt, style
  // The row count after the click, against the sample's 7.
  int64_t rows_after;
};

TEST_F(Endmill, RecordButtons) {
  const std::string missing = "NEW-1";
  const std::string found = "SQ-8";
  // Builds the confirmation's first line around the model in brackets, then CRLF and the question.
  auto about = [](const std::string& m, const char* q) {
    return "データベース内の 「" + m + "」 のデータを\r\n" + q;
  };
  const std::string miss(kModelMissingMessage), exists(kModelExistsMessage),
      clear(kClearInputsQuestion), stop(kStoppedMessage);
  const ButtonCase cases[] = {
      {"load, missing", "CommandButton1", missing, {1}, {{miss, 0}}, 7},
      {"load, found", "CommandButton1", found, {}, {}, 7},
      {"add, missing", "CommandButton2", missing, {1},
       {{"データベースに 「NEW-1」 を追加しました。", 0}}, 8},
      {"add, found", "CommandButton2", found, {1}, {{exists, 0}}, 7},
      {"save, missing", "CommandButton3", missing, {1}, {{miss, 0}}, 7},
      {"save, found, yes", "CommandButton3", found, {6, 1},
       {{about(found, "本当に更新しても良いですか？"), 36}, {"正常にデータ更新しました", 0}}, 7},
      {"save, found, no", "CommandButton3", found, {7, 1},
       {{about(found, "本当に更新しても良いですか？"), 36}, {stop, 0}}, 7},
      {"delete, missing, yes", "CommandButton4", missing, {6, 1},
       {{clear, 36}, {std::string(kClearingInputsMessage), 0}}, 7},
      {"delete, missing, no", "CommandButton4", missing, {7, 1}, {{clear, 36}, {stop, 0}}, 7},
      {"delete, found, yes", "CommandButton4", found, {6, 1},
       {{about(found, "本当に削除しても良いですか？"), 36},
        {"データベースから 「SQ-8」 を削除しました。", 0}}, 6},
      {"delete, found, no", "CommandButton4", found, {7, 1},
       {{about(found, "本当に削除しても良いですか？"), 36}, {stop, 0}}, 7},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case starts from a fresh file, so an earlier add or delete does not change the counts
    // of a later case.
    workbench::FreshDatabaseFile(settings.string());
    workbench::CreateEndmillTable(settings.string());
    workbench::Form& f = Opened();
    FillInputs(c.model);
    boxes->ClearBoxes();
    for (const int32_t a : c.answers) boxes->Queue(a);
    f.Control(c.button).UserClick();
    ASSERT_EQ(boxes->Boxes().size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(boxes->Boxes()[i].prompt, c.boxes[i].first);
      EXPECT_EQ(boxes->Boxes()[i].style, c.boxes[i].second);
      if (c.boxes[i].second == 36)
        EXPECT_EQ(boxes->Boxes()[i].title, std::optional<std::string>("確認"));
      else
        EXPECT_FALSE(boxes->Boxes()[i].title.has_value());
    }
    // Only "add, missing" raises the count to 8, and only "delete, found, yes" lowers it to 6.
    EXPECT_EQ(Rows(), c.rows_after);
    EXPECT_FALSE(RecordMissing());
    ExpectNoReferences();
  }
}

TEST_F(Endmill, EmptyModelDoesNothing) {
  workbench::Form& f = Opened();
  Set("ComboBox1", "");
  // With an empty model, every button returns before showing a box or running a statement.
  for (const char* b : {"CommandButton1", "CommandButton2", "CommandButton3", "CommandButton4"})
    f.Control(b).UserClick();
  EXPECT_TRUE(boxes->Boxes().empty());
  // The last statement on the shared connection is still Init's last list query, which shows that
  // no button issued one.
  EXPECT_EQ(db_connection.sqlText, "SELECT DISTINCT topland FROM ENDMIL order by topland;");
}

TEST_F(Endmill, LoadFillsTheInputsAndNullsReadEmpty) {
  workbench::Form& f = Opened();
  Set("ComboBox1", "SQ-8");
  f.Control("CommandButton1").UserClick();
  // SQ-8's ten stored values, in column order, going to the type and maker combos and then
  // TextBox1 to TextBox8.
  const std::vector<std::string> expected = {"スクエア", "メーカーB", "0.5", "0.2", "1",
                                             "16",       "90",        "8",   "6000", "250"};
  const char* controls[] = {"ComboBox2", "ComboBox3", "TextBox1", "TextBox2", "TextBox3",
                            "TextBox4",  "TextBox5",  "TextBox6", "TextBox7", "TextBox8"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Text(controls[i]), expected[i]) << controls[i];
  // The model appears as a quoted literal in the load statement.
  EXPECT_EQ(db_connection.sqlText, "SELECT * FROM ENDMIL WHERE model = 'SQ-8';");

  // NUL-1 stores only its type. Every Null column is read into its control as an empty text, with
  // no box.
  Set("ComboBox1", "NUL-1");
  f.Control("CommandButton1").UserClick();  // F18: no "invalid use of Null"
  EXPECT_EQ(Text("ComboBox2"), "ラジアス");
  for (int i = 1; i < 10; ++i) EXPECT_EQ(Text(controls[i]), "") << controls[i];
  EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(Endmill, AddStoresTheValuesAndKeepsTheInputs) {
  workbench::Form& f = Opened();
  FillInputs("NEW-1");
  Set("TextBox7", "20");  // a numeric text is stored as the number
  boxes->Queue(host::vbOK);
  f.Control("CommandButton2").UserClick();
  const std::vector<krv::Value> row = Row("NEW-1");
  // The row has 11 columns: model, type and maker, then the eight numbers.
  ASSERT_EQ(row.size(), 11u);
  EXPECT_EQ(krv::ToText(row[1]), "ラジアス");
  EXPECT_EQ(krv::ToText(row[2]), "メーカーC");
  // Numeric texts are stored as Double: 0.75 in noseR, and "20" from TextBox7 as 20.0.
  ASSERT_EQ(row[3].kind(), krv::Kind::Double);
  EXPECT_EQ(row[3].AsDouble(), 0.75);
  ASSERT_EQ(row[9].kind(), krv::Kind::Double);
  EXPECT_EQ(row[9].AsDouble(), 20.0);
  EXPECT_EQ(Text("ComboBox1"), "NEW-1");  // inputs kept
  EXPECT_EQ(Text("TextBox1"), "0.75");
  // Lists refreshed: the new radius end mill is in the model list, 0.75 among the radii.
  EXPECT_EQ(List("ComboBox1").back(), "NEW-1");
  const auto radii = List("ComboBox6");
  EXPECT_NE(std::find(radii.begin(), radii.end(), "0.75"), radii.end());
  // After the add, the lists are refilled with the type filter back at "全て", and the new model
  // shows at the end of the table order.
  EXPECT_EQ(Text("ComboBox4"), kAll);
}

TEST_F(Endmill, NonNumericValueRollsTheWholeAddBack) {
  // Both an empty text and a non-numeric text in TextBox3 (taperAng) make the add fail.
  for (const char* bad : {"", "abc"}) {
    SCOPED_TRACE(bad);
    workbench::Form& f = Opened();
    FillInputs("NEW-2");
    Set("TextBox3", bad);
    boxes->ClearBoxes();
    debug.clear();
    boxes->Queue(host::vbOK);
    f.Control("CommandButton2").UserClick();
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    const std::string shown = boxes->Boxes()[0].prompt;
    EXPECT_NE(shown.find("data type mismatch"), std::string::npos) << shown;
    // The add runs an INSERT and then an UPDATE. A failing UPDATE rolls back both, so no NEW-2 row
    // remains.
    EXPECT_TRUE(Row("NEW-2").empty());  // the INSERT went with the UPDATE
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_EQ(debug[0], shown);
    // The failing UPDATE sets every value as a quoted text, the bad one included, and matches the
    // row by its model.
    EXPECT_TRUE(debug[1].starts_with("UPDATE ENDMIL SET type = 'ラジアス', maker = 'メーカーC', "
                                     "noseR = '0.75', topland = '0.15', taperAng = '" +
                                     std::string(bad) + "', "))
        << debug[1];
    EXPECT_TRUE(debug[1].ends_with("feed = '180' WHERE model = 'NEW-2';")) << debug[1];
    ExpectNoReferences();
    // This insert through another connection needs the failed add to have left no write lock open.
    Run(settings, {"INSERT INTO ENDMIL(model) VALUES(?);", {krv::Value("lock-free")}});
  }
}

TEST_F(Endmill, NonNumericValueRollsTheWholeSaveBack) {
  // The stored row is taken before the loop, so each failed save can be compared column by column
  // against it.
  const std::vector<krv::Value> stored = Row("SQ-8");
  ASSERT_EQ(stored.size(), 11u);
  for (const char* bad : {"", "abc"}) {
    SCOPED_TRACE(bad);
    workbench::Form& f = Opened();
    FillInputs("SQ-8");
    Set("TextBox6", bad);
    boxes->ClearBoxes();
    debug.clear();
    // The first answer confirms the save. The second acknowledges the provider's error box.
    boxes->Queue(host::vbYes);
    boxes->Queue(host::vbOK);
    f.Control("CommandButton3").UserClick();
    ASSERT_EQ(boxes->Boxes().size(), 2u);  // the question, then the provider's text
    const std::string shown = boxes->Boxes()[1].prompt;
    EXPECT_NE(shown.find("data type mismatch"), std::string::npos) << shown;
    EXPECT_EQ(boxes->Boxes()[1].style, host::vbOKOnly);
    const std::vector<krv::Value> row = Row("SQ-8");  // none of the ten values stayed
    ASSERT_EQ(row.size(), stored.size());
    for (std::size_t i = 0; i < row.size(); ++i)
      EXPECT_EQ(krv::ToTextOrEmpty(row[i]), krv::ToTextOrEmpty(stored[i])) << i;
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_EQ(debug[0], shown);
    // The failing UPDATE carries the bad text for shankDia (TextBox6) in quotes.
    EXPECT_NE(debug[1].find("shankDia = '" + std::string(bad) + "', "), std::string::npos)
        << debug[1];
    EXPECT_EQ(Text("TextBox1"), "0.75");  // the inputs keep their text
    EXPECT_FALSE(RecordMissing());
    ExpectNoReferences();
  }
}

// The handler of add, save and delete rolls back only a transaction that is still open: one
// left by a failing statement goes, a committed one stays, and nothing open is no error.
TEST_F(Endmill, TheChangeHandlerRollsBackOnlyAnOpenTransaction) {
  bool without_rs = false;
  // Opens the shared connection that the handler works on.
  OpenSettingsDb(without_rs);
  db_connection.dbConnection->BeginTrans();
  SharedConnection().Execute({"INSERT INTO ENDMIL(model) VALUES(?);", {krv::Value("T-1")}});
  // An open transaction holding T-1 is rolled back, and the connection is closed.
  RollBackAndClose();
  EXPECT_TRUE(Row("T-1").empty());
  EXPECT_FALSE(db_connection.dbConnection);

  OpenSettingsDb(without_rs);
  db_connection.dbConnection->BeginTrans();
  SharedConnection().Execute({"INSERT INTO ENDMIL(model) VALUES(?);", {krv::Value("T-2")}});
  db_connection.dbConnection->CommitTrans();
  // Once the transaction is committed, rolling back raises no error, and T-2 stays stored.
  EXPECT_NO_THROW(RollBackAndClose());
  EXPECT_EQ(Row("T-2").size(), 11u);
  EXPECT_FALSE(db_connection.dbConnection);
  // A third call, with no connection open at all, is no error either.
  EXPECT_NO_THROW(RollBackAndClose());
  ExpectNoReferences();
}

TEST_F(Endmill, SaveWritesTheTenValues) {
  workbench::Form& f = Opened();
  FillInputs("SQ-6");
  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  f.Control("CommandButton3").UserClick();
  const std::vector<krv::Value> row = Row("SQ-6");
  ASSERT_EQ(row.size(), 11u);
  const double expected[] = {0.75, 0.15, 3, 18, 80, 12, 4500, 180};
  // The eight numbers from FillInputs land in columns 3 to 10, in TextBox order.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(krv::ToDouble(row[3 + i]), expected[i]) << i;
  EXPECT_EQ(krv::ToText(row[1]), "ラジアス");
  // Matching is exact, so the lower-case model keeps its sample noseR of 0.25.
  EXPECT_EQ(Row("sq-6").size(), 11u);  // the other case is another model, untouched
  EXPECT_EQ(krv::ToDouble(Row("sq-6")[3]), 0.25);
}

TEST_F(Endmill, SaveOfARowDeletedWhileConfirmingReportsItMissing) {
  workbench::Form& f = Opened();
  FillInputs("RD-6");
  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  // The hook runs as each box is shown. With no box recorded yet it is the confirmation, so RD-6
  // is deleted from another connection before the Yes is answered.
  watched->on_box = [&] {
    if (boxes->Boxes().empty())  // the confirmation: another user deletes the row meanwhile
      Run(settings, {"DELETE FROM ENDMIL WHERE model = ?;", {krv::Value("RD-6")}});
  };
  f.Control("CommandButton3").UserClick();
  ASSERT_EQ(boxes->Boxes().size(), 2u);
  // After the Yes, the save finds no row and shows the missing-model message instead of writing.
  EXPECT_EQ(boxes->Boxes()[1].prompt, kModelMissingMessage);
  EXPECT_TRUE(Row("RD-6").empty());
  ExpectNoReferences();
  EXPECT_FALSE(RecordMissing());
}

TEST_F(Endmill, DeleteResetsFiltersAndInputsAndNamesTheModel) {
  workbench::Form& f = Opened();
  // A filter is set before the delete to show that the delete resets it to "全て".
  f.Control("ComboBox4").UserChoose(std::string_view("ラジアス"));
  Set("ComboBox1", "RD-10");
  f.Control("CommandButton1").UserClick();
  boxes->Queue(host::vbYes);
  boxes->Queue(host::vbOK);
  f.Control("CommandButton4").UserClick();
  EXPECT_EQ(boxes->Boxes().back().prompt, "データベースから 「RD-10」 を削除しました。");
  for (const char* filter : {"ComboBox4", "ComboBox5", "ComboBox6", "ComboBox7"})
    EXPECT_EQ(Text(filter), kAll) << filter;
  for (const char* input : {"ComboBox1", "ComboBox2", "ComboBox3", "TextBox1", "TextBox8"})
    EXPECT_EQ(Text(input), "") << input;
  EXPECT_TRUE(Row("RD-10").empty());
  // The count goes from the sample's 7 to 6.
  EXPECT_EQ(Rows(), 6);
}

TEST_F(Endmill, UpdateWithoutAnOpenConnectionEndsQuietly) {
  Opened();
  FillInputs("SQ-6");
  // Called directly with no open connection, the update raises object-not-set.
  EXPECT_RUNTIME_ERROR(UpdateEndmillRecord(), krv::err::kObjectNotSet);
  // Through Call, the same update ends with no box and writes nothing: SQ-6 keeps noseR 0.
  Call("EndmillTable_UpdateEndmillRecord");
  EXPECT_EQ(krv::ToDouble(Row("SQ-6")[3]), 0.0);
  EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(Endmill, CheckRecordMissingAnswersEveryCall) {
  workbench::Form& f = Opened();
  // The form's default instance is passed as the first argument of each call.
  const krv::Value self(krv::ObjectRef(frame::CurrentDefaultInstance(frame::kEndmillForm)));
  Call("EndmillForm_CheckRecordMissing",
       {self, krv::Value("ENDMIL"), krv::Value("model"), krv::Value("NOPE")});
  EXPECT_TRUE(RecordMissing());
  Call("EndmillForm_CheckRecordMissing",
       {self, krv::Value("ENDMIL"), krv::Value("model"), krv::Value("SQ-6")});
  EXPECT_FALSE(RecordMissing());  // a check never leaves an earlier True behind
  Call("EndmillForm_CheckRecordMissing",
       {self, krv::Value("ENDMIL"), krv::Value("model"), krv::Value("sq-8")});
  // "sq-8" is reported missing even though "SQ-8" exists, because matching is case-sensitive.
  EXPECT_TRUE(RecordMissing());  // binary comparison
  // A name that is not the program's is refused before any statement.
  Call("EndmillForm_CheckRecordMissing",
       {self, krv::Value("ENDMIL"), krv::Value("model = model OR model"), krv::Value("x")});
  EXPECT_TRUE(RecordMissing());  // unchanged by the refused call
  (void)f;
}

TEST_F(Endmill, InjectionTextReachesNoRow) {
  // Text holding quotes that would widen a WHERE clause built by pasting.
  const std::string evil = "x' OR 'a'='a";
  workbench::Form& f = Opened();
  struct Step {
    const char* button;
    std::vector<int32_t> answers;
  };
  // Load, save and delete come before add, so each of them meets no row of that name. Each entry
  // gives the answers to queue for that button's boxes.
  const Step steps[] = {{"CommandButton1", {1}}, {"CommandButton3", {1}},
                        {"CommandButton4", {6, 1}}, {"CommandButton2", {1}}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    FillInputs(evil);
    for (const int32_t a : s.answers) boxes->Queue(a);
    f.Control(s.button).UserClick();
  }
  // The sample's 7 rows plus the single row the add stores under the text itself.
  EXPECT_EQ(Rows(), 8);  // only the add inserted, as a model of that name
  EXPECT_EQ(Row(evil).size(), 11u);
  // SQ-6 keeps noseR 0, which shows the save and delete matched no other row.
  EXPECT_EQ(krv::ToDouble(Row("SQ-6")[3]), 0.0);  // no other row changed
  EXPECT_EQ(Text("ComboBox1"), evil);
}

// ---- Filters --------------------------------------------------------------------------------

TEST_F(Endmill, FiltersRunTheirStatementOnAUsersChoice) {
  workbench::Form& f = Opened();
  struct Case {
    const char* type;
    const char* maker;
    const char* nose;
    const char* land;
    const char* statement;
    std::vector<std::string> models;
  };
  const Case cases[] = {
      {"スクエア", "全て", "0.5", "0.2",
       "SELECT model FROM ENDMIL where type='スクエア' AND noseR=0.5 AND topland=0.2;", {"SQ-8"}},
      {"全て", "全て", "0.5", "全て",
       "SELECT model FROM ENDMIL WHERE (type = 'スクエア' OR type = 'ラジアス') AND noseR=0.5 ;",
       {"RD-6", "SQ-8"}},
      {"ボール", "全て", "全て", "全て", "SELECT model FROM ENDMIL where type='ボール' ;", {"BL-4"}},
      {"ラジアス", "O'Brien Tools", "全て", "全て",
       "SELECT model FROM ENDMIL where type='ラジアス' AND maker='O''Brien Tools' ;", {"RD-10"}},
      {"ラジアス", "メーカーC", "全て", "全て",
       "SELECT model FROM ENDMIL where type='ラジアス' AND maker='メーカーC' ;", {}},
      {"全て", "全て", "全て", "全て",
       "SELECT model FROM ENDMIL WHERE (type = 'スクエア' OR type = 'ラジアス') ;", kSquaresAndRadii},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // The last choice is the one whose AfterUpdate runs the full statement checked.
    f.Control("ComboBox4").UserChoose(std::string_view(c.type));
    f.Control("ComboBox5").UserChoose(std::string_view(c.maker));
    f.Control("ComboBox6").UserChoose(std::string_view(c.nose));
    debug.clear();
    f.Control("ComboBox7").UserChoose(std::string_view(c.land));
    // Choosing the value a list already shows raises no AfterUpdate. Passing through entry 1 first
    // makes the final choice run.
    if (debug.empty()) {  // the list already showed it: choose again through another entry
      f.Control("ComboBox7").UserChoose(1);
      f.Control("ComboBox7").UserChoose(std::string_view(c.land));
    }
    ASSERT_FALSE(debug.empty());
    // A maker with an apostrophe appears in the statement with the apostrophe doubled. The type
    // clause is written "where type=" for one type and as the parenthesised OR when the type is
    // "全て".
    EXPECT_EQ(debug.back(), c.statement);
    EXPECT_EQ(List("ComboBox1"), c.models);
  }
  EXPECT_TRUE(boxes->Boxes().empty());
}

// ---- Apply ----------------------------------------------------------------------------------

TEST_F(Endmill, ApplyWritesTheSlotsColumn) {
  struct Case {
    const char* why;
    std::vector<std::string> headings;  // C3:F3
    const char* slot;
    // Columns 3 to 6 are C to F. "荒加工1" is the second kSlots heading, so it lands in D (4).
    int32_t column;  // 0: nothing written
  };
  const Case cases[] = {
      {"D3", kSlots, "荒加工1", 4},
      {"a heading twice: the leftmost", {"A", "仕上げ", "仕上げ", "B"}, "仕上げ", 4},
      {"no match", kSlots, "他", 0},
      {"an empty slot never matches an empty heading", {"A", "", "C", "D"}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The whole sheet is cleared so writes from the previous case do not remain.
    zero_e->AllCells()->ClearContents();
    for (int32_t i = 0; i < 4; ++i)
      zero_e->Cells(3, 3 + i)->SetValue(krv::Value(c.headings[static_cast<std::size_t>(i)]));
    workbench::Form& f = Opened();
    Set("ComboBox1", "SQ-8");
    // Loading SQ-8 first gives Apply the values it writes.
    f.Control("CommandButton1").UserClick();
    Set("ComboBox18", c.slot);
    f.Control("CommandButton5").UserClick();
    const std::vector<std::string> expected = {"スクエア", "SQ-8", "6000", "250", "0.5",
                                               "0.2",      "1",    "16",   "90",  "8"};
    // Every tool row of C to F is checked: the chosen column holds the ten values, and the other
    // columns stay empty.
    for (int32_t col = 3; col <= 6; ++col) {
      for (std::size_t i = 0; i < std::size(kToolRows); ++i) {
        const krv::Value v = zero_e->Cells(kToolRows[i], col)->GetValue();
        if (col == c.column)
          EXPECT_EQ(krv::ToText(v), expected[i]) << "row " << kToolRows[i];
        else
          EXPECT_TRUE(v.IsEmpty()) << "column " << col << " row " << kToolRows[i];
      }
    }
  }
  EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(Endmill, ApplyStopsQuietlyAtALockedCell) {
  workbench::Form& f = Opened();
  Set("ComboBox1", "SQ-6");
  f.Control("CommandButton1").UserClick();
  // E4:E7 are writable and E30:E35 locked before protecting, so Apply can write the first four
  // rows and stops at E30.
  zero_e->Range("E4:E7")->SetLocked(false);
  zero_e->Range("E30:E35")->SetLocked(true);
  zero_e->Protect();
  const std::string e30 = krv::ToText(zero_e->Range("E30")->GetValue());
  // "仕上げ" is the third heading, so Apply targets column E.
  Set("ComboBox18", "仕上げ");
  f.Control("CommandButton5").UserClick();
  EXPECT_EQ(krv::ToText(zero_e->Range("E5")->GetValue()), "SQ-6");
  // E7 takes the fourth value for SQ-6, and E30 keeps its earlier text, with no box shown.
  EXPECT_EQ(krv::ToText(zero_e->Range("E7")->GetValue()), "300");
  EXPECT_EQ(krv::ToText(zero_e->Range("E30")->GetValue()), e30);  // locked: not written
  EXPECT_TRUE(boxes->Boxes().empty());
}

// ---- The launcher's service -----------------------------------------------------------------

TEST_F(Endmill, TheLaunchersServiceIsTheDatabases) {
  frame::EndmillPicker& picker = frame::InstalledEndmillPicker();
  // The installed picker is this database's own service object.
  EXPECT_EQ(&picker, &EndmillPickerService());
  picker.InitEndmillForm();
  const krv::ObjectRef form = picker.EndmillForm();
  // Init through the picker fills the same default instance that the form helpers read.
  EXPECT_EQ(form, frame::CurrentDefaultInstance(frame::kEndmillForm));
  EXPECT_EQ(List("ComboBox1"), kSquaresAndRadii);

  // Installing null returns the picker in place, which the last line puts back so later code still
  // finds it.
  frame::EndmillPicker* installed = frame::InstallEndmillPicker(nullptr);
  try {
    frame::InstalledEndmillPicker().InitEndmillForm();
    ADD_FAILURE() << "the stand-in raised nothing";
  } catch (const krv::RuntimeError& e) {
    // With no picker installed, Init raises object-not-set carrying the unavailable description.
    EXPECT_EQ(e.number(), krv::err::kObjectNotSet);
    EXPECT_EQ(e.description(), frame::kEndmillPickerUnavailable);
  }
  frame::InstallEndmillPicker(installed);
}

}  // namespace
}  // namespace krv::database
