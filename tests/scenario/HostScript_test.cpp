// The command's arguments, printed values and scripts, on the built library in-process.
#include "workbench/HostScript.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Constants.h"
#include "host/Database.h"
#include "library/Abi.h"
#include "provider/Provider.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/DemoDatabase.h"
#include "workbench/Dialogs.h"
#include "workbench/Documents.h"
#include "workbench/Forms.h"
#include "workbench/Host.h"
#include "workbench/Range.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"
#include "workbench/WorkbookFile.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace krv::workbench {
namespace {

TEST(ParseArgument, NumbersAreDoublesAndEverythingElseIsText) {
  struct Case { const char* in; krv::Value out; };
  const Case cases[] = {
      {"20", krv::Value(20.0)},       {"-1.5", krv::Value(-1.5)},
      {"+2", krv::Value(2.0)},        {"2e-3", krv::Value(0.002)},
      {".5", krv::Value(0.5)},        {"\"20\"", krv::Value("20")},
      {"OBD", krv::Value("OBD")},     {"1,000", krv::Value("1,000")},
      {"inf", krv::Value("inf")},     {"nan", krv::Value("nan")},
      {"1e999", krv::Value("1e999")}, {"\"a \\\"b\\\"\"", krv::Value("a \"b\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const krv::Value v = ParseArgument(c.in);
    ASSERT_EQ(v.kind(), c.out.kind());
    if (v.IsString()) EXPECT_EQ(v.AsString(), c.out.AsString());
    else EXPECT_EQ(v.AsDouble(), c.out.AsDouble());
  }
}

TEST(DisplayText, UsesTheHostsGeneralForm) {
  krv::Array column = krv::Array::Block(2, 2);
  column(1, 1) = krv::Value(1.0);
  column(1, 2) = krv::Value("a");
  column(2, 1) = krv::Value::Error(2007);
  struct Case { krv::Value in; const char* out; };
  const Case cases[] = {
      {krv::Value(40 * 0.93969262078590838), "37.5877048314363"},  // 15 significant digits
      {krv::Value(0.1 + 0.2), "0.3"},
      {krv::Value(1e20), "1E+20"},
      {krv::Value::Error(krv::kErrValue), "#VALUE!"},
      {krv::Value(), ""},
      {krv::Value(true), "True"},
      {krv::Value(column), "1\ta\n#DIV/0!\t"},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayText(c.in), c.out);
}

// An array of three dimensions or more shows as its blocks of the last two, in the order of the
// leading subscripts, a blank line between two blocks.
TEST(DisplayText, ShowsThreeDimensionsBlockByBlock) {
  krv::Array cube = krv::Array::Shaped({{0, 1}, {1, 2}, {5, 6}});
  for (int32_t i = 0; i <= 1; ++i)
    for (int32_t j = 1; j <= 2; ++j)
      for (int32_t k = 5; k <= 6; ++k) cube(i, j, k) = krv::Value(100.0 * i + 10 * j + k);
  EXPECT_EQ(DisplayText(krv::Value(cube)), "15\t16\n25\t26\n\n115\t116\n125\t126");
  krv::Array four = krv::Array::Shaped({{1, 2}, {1, 1}, {1, 1}, {1, 2}});
  four.At(std::vector<int32_t>{2, 1, 1, 2}) = krv::Value("z");
  EXPECT_EQ(DisplayText(krv::Value(four)), "\t\n\n\tz");
  EXPECT_EQ(DisplayText(krv::Value(krv::Array::Shaped({{0, -1}, {0, 1}, {0, 1}}))), "");
}

TEST(ExportNameOf, JoinsModuleAndProcedure) {
  EXPECT_EQ(ExportNameOf("GearMath.BaseDiameter"), "GearMath_BaseDiameter");
  EXPECT_EQ(ExportNameOf("Workbook_Open"), "Workbook_Open");
}

TEST(EscapePrompt, KeepsABoxOnOneLine) {
  EXPECT_EQ(EscapePrompt("歯厚入力選択が正しく有りません。\r\n処理を中止します。"),
            "歯厚入力選択が正しく有りません。\\n処理を中止します。");
  EXPECT_EQ(EscapePrompt("a\"b\\c\rd"), "a\\\"b\\\\c\\rd");
}

// A box's text from the database or a workbook reaches the terminal: no escape code or
// bidirectional override of it is written as it is.
TEST(EscapePrompt, EscapesEveryOtherControlAndFormatCharacter) {
  EXPECT_EQ(EscapePrompt("SQ\x1B[2J\x07"), "SQ\\x1B[2J\\x07");
  EXPECT_EQ(EscapePrompt("\tmodel"), "\\x09model");
  EXPECT_EQ(EscapePrompt("a\xE2\x80\xAE" "cba\r\nx\xC2\x85y"), "a\\u202Ecba\\nx\\u0085y");
  EXPECT_EQ(EscapePrompt("\\x1B"), "\\\\x1B");  // a backslash of the text stays distinct
}

// A host bound to the template's workbook, answering boxes from a script.
using ScriptedHost = krv::test::ScriptedHost;

// Arrays of three dimensions cross the library's boundary both ways: the contour tracer's
// curves come back to the host with their three dimensions, and a host-built one is walked.
TEST_F(ScriptedHost, ArraysOfThreeDimensionsCrossTheLibraryBoundary) {
  // Curve 0 (0,0)-(4,4)-(5,5) and curve 1 (0,3)-(4,1), which crosses it at (2,2).
  const double rows[][2] = {{0, 0}, {4, 4}, {5, 5}, {-1, -1}, {0, 3}, {4, 1}};
  krv::Array input = krv::Array::Matrix(0, 5, 0, 1);
  for (int32_t r = 0; r <= 5; ++r) {
    if (rows[r][0] < 0) continue;  // the separator row stays Empty
    input(r, 0) = rows[r][0];
    input(r, 1) = rows[r][1];
  }
  std::vector<krv::Value> split{krv::Value(input), krv::Value(), krv::Value()};
  krv::Value none;
  ASSERT_EQ(host->Call("ContourTraceModule_SplitCurves", split, &none), workbench::CallStatus::Ok);
  ASSERT_TRUE(split[1].IsArray());
  const krv::Array& curves = split[1].AsArray();
  ASSERT_EQ(curves.Rank(), 3);
  EXPECT_EQ(curves.UBound(1), 1);
  EXPECT_EQ(curves.UBound(2), 2);
  EXPECT_EQ(curves.UBound(3), 1);
  EXPECT_EQ(krv::ToDouble(curves(1, 1, 0)), 4.0);
  EXPECT_EQ(krv::ToDouble(curves(1, 2, 1)), 0.0);  // beyond curve 1's last point

  // The host's own array of that shape, walked from the module's start (curve 0, point 0).
  krv::Array own = krv::Array::Shaped({{0, 1}, {0, 2}, {0, 1}});
  own.elements() = curves.elements();
  std::vector<krv::Value> walk{krv::Value(own), split[2], krv::Value("+"), krv::Value(int16_t{1})};
  krv::Value walked;
  ASSERT_EQ(host->Call("ContourTraceModule_WalkContour", walk, &walked), workbench::CallStatus::Ok);
  ASSERT_TRUE(walked.IsArray());
  EXPECT_EQ(DisplayText(walked), "0\t0\n2\t2\n4\t1");
}

TEST_F(ScriptedHost, AnswersTheBoxAndPrintsIt) {
  Run("answer cancel\n"
      "macro Workbook.BeforeClose 0\n"
      "expect-box データベースにも現在のデータを保存しますか？\n");
  EXPECT_EQ(out.str(),
            "msgbox style=35 title=\"確認\" prompt=\"データベースにも現在のデータを保存しますか？\""
            " answer=cancel\n");
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].answer, 2);
}

TEST_F(ScriptedHost, AnUnansweredBoxFailsItsLine) {
  const std::string what = RunFailing("# the close question, asked by a macro\n"
                                      "macro Workbook.BeforeClose 0\n");
  EXPECT_EQ(what,
            "line 2: message box with no answer queued: \"データベースにも現在のデータを保存しま"
            "すか？\" (style 35); add one of the lines \"answer yes\", \"answer no\", "
            "\"answer cancel\" before line 2");
  EXPECT_NE(out.str().find("answer=none"), std::string::npos);
}

// The lines a script can add are the box's own buttons.
TEST_F(ScriptedHost, AnUnansweredBoxNamesTheAnswersOfItsButtons) {
  const std::string what = RunFailing("macro Workbook.BeforeClose 0\n");
  EXPECT_NE(what.find("add one of the lines \"answer yes\", \"answer no\", \"answer cancel\""),
            std::string::npos)
      << what;
  // A box answered by a button it does not have is no missing answer: no lines suggested.
  const std::string wrong = RunFailing("answer ok\nmacro Workbook.BeforeClose 0\n");
  EXPECT_EQ(wrong.find("add one of"), std::string::npos) << wrong;
  EXPECT_NE(wrong.find("is no button of the box"), std::string::npos) << wrong;
}

// A queued answer the box has no button for names the script's line that queued it and the
// lines that answer the box.
TEST_F(ScriptedHost, AnAnswerTheBoxHasNoButtonForNamesItsLineAndTheBoxsButtons) {
  EXPECT_EQ(RunFailing("# the close question, asked by a macro\n"
                       "answer ok\n"
                       "macro Workbook.BeforeClose 0\n"),
            "line 3: \"answer ok\" (line 2) is no button of the box \"データベースにも現在のデー"
            "タを保存しますか？\" (style 35, buttons yes, no, cancel): write one of the lines "
            "\"answer yes\", \"answer no\", \"answer cancel\" in its place");
}

// A line on a form that is not open says so and names the line that opens it; a form no
// macro opens says that too.
TEST_F(ScriptedHost, ALineOnAFormThatIsNotOpenNamesTheMacroThatOpensIt) {
  struct Case { const char* script; const char* what; };
  const Case cases[] = {
      {"click NcOutputForm.CommandButton1\n",
       "line 1: the form NcOutputForm is not open: the line \"macro "
       "NcOutputSettings.ShowNcOutputForm\" before this one opens it"},
      {"\ntype DatabaseSetupForm.CommandButton1 x\n",
       "line 2: the form DatabaseSetupForm is not open: the line \"macro "
       "wsMenu.ShowDatabaseSetup\" before this one opens it"},
      {"click CalendarForm.CommandButton1\n",
       "line 1: the form CalendarForm is not open, and no macro of the library opens it"},
      {"close NoSuchForm\n", "line 1: no form NoSuchForm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunFailing(c.script), c.what);
  }
}

// The line each form names is a macro of the library.
TEST_F(ScriptedHost, EveryFormsOpeningLineIsAMacroOfTheLibrary) {
  int named = 0;
  for (const FormDefinition& form : layout::Forms()) {
    SCOPED_TRACE(form.name);
    if (form.opened_by.empty()) continue;
    ASSERT_EQ(form.opened_by.rfind("macro ", 0), 0u) << form.opened_by;
    EXPECT_TRUE(host->Lib().Find(ExportNameOf(form.opened_by.substr(6)))) << form.opened_by;
    ++named;
  }
  EXPECT_EQ(named, 7);  // every form but the date picker, which no macro opens
}

// `set` without a value is refused, naming how a cell is cleared; that way clears it.
TEST_F(ScriptedHost, SetWithoutAValueIsRefusedAndAnEmptyTextClears) {
  Run("set ホブ創成図!C5 30\n");
  EXPECT_EQ(RunFailing("set ホブ創成図!C5\n"),
            "line 1: set needs a value after the cell: set Sheet!A1 VALUE; set Sheet!A1 \"\" "
            "clears the cell");
  const auto hob = app->Book()->FindSheet(tab::kHobGeneration);
  EXPECT_EQ(hob->Range("C5")->GetValue().AsDouble(), 30.0);
  Run("set ホブ創成図!C5 \"\"\n");
  EXPECT_TRUE(hob->Range("C5")->GetValue().IsEmpty());
}

// Two empty files (as `touch` makes them) set up by a script as a user would: chosen on the
// menu, then the set-up form's four buttons.
TEST_F(ScriptedHost, AScriptSetsUpTwoEmptyFilesAsDatabases) {
  const std::string settings = (folder.path / "settings.db").string();
  const std::string machining = (folder.path / "machining.db").string();
  std::ofstream(settings, std::ios::binary).close();
  std::ofstream(machining, std::ios::binary).close();
  Run("choose " + settings + "\n"
      "click メニュー画面.CommandButton_ChooseSettingsDbPath\n"
      "choose " + machining + "\n"
      "click メニュー画面.CommandButton_ChooseMachiningDbPath\n"
      "macro wsMenu.ShowDatabaseSetup\n"
      "answer ok\n"
      "click DatabaseSetupForm.CommandButton1\n"
      "answer ok\n"
      "click DatabaseSetupForm.CommandButton2\n"
      "answer ok\n"
      "click DatabaseSetupForm.CommandButton3\n"
      "answer ok\n"
      "click DatabaseSetupForm.CommandButton4\n"
      "close DatabaseSetupForm\n");
  const std::string added = "msgbox style=0 title=(default) prompt=\"KRV_Eを使用するためのテーブル"
                            "をデータベースに追加しました。\\nKRV_Eを使用することが出来ます。\" "
                            "answer=ok\n";
  EXPECT_EQ(out.str(), added + added +
                           "msgbox style=0 title=(default) prompt=\"データベースに 「5軸NC旋盤_"
                           "FANUC（マスター）」 を追加しました。\" answer=ok\n"
                           "msgbox style=0 title=(default) prompt=\"データベースに 「インテグレッ"
                           "クス_MELDAS（マスター）」 を追加しました。\" answer=ok\n");
  for (const std::string& file : {settings, machining}) {
    std::ifstream in(file, std::ios::binary);
    std::string head(16, '\0');
    in.read(head.data(), 16);
    EXPECT_EQ(head, std::string("SQLite format 3\0", 16)) << file;
  }
}

// After the script's last line, the close of the workbook asks its question: the answer goes at
// the script's end.
TEST_F(ScriptedHost, AnUnansweredBoxAtTheCloseSaysToEndTheScriptWithTheAnswer) {
  Run("set ホブ創成図!C5 30\n");
  host->RequestClose();
  try {
    runner->CheckFailures("closing");
    ADD_FAILURE() << "the close did not fail";
  } catch (const ScriptError& e) {
    EXPECT_EQ(std::string(e.what()),
              "closing: message box with no answer queued: \"データベースにも現在のデータを保存"
              "しますか？\" (style 35); the workbook asks it as it closes, after the script's "
              "last line: end the script with one of the lines \"answer yes\", \"answer no\", "
              "\"answer cancel\"");
  }
}

// The answer lines at a script's head answer the boxes shown as the workbook opens, before the
// script's first line (krv-workbench run: Read, AnswerOpening, the open, Play); an answer the
// open does not use answers the next box. The open here asks the close question `asked` times.
TEST_F(ScriptedHost, AnswerLinesAtTheHeadAnswerTheBoxesOfTheOpening) {
  const std::string kAsk = "データベースにも現在のデータを保存しますか？";
  const std::string kAnswers = "\"answer yes\", \"answer no\", \"answer cancel\"";
  struct Case {
    const char* script;
    int asked;
    const char* answers;  // of the boxes in order, as printed
    std::string failure;  // at the opening; empty when the script ran through
  };
  const Case cases[] = {
      {"answer no\nset ホブ創成図!C5 30\n", 1, "no", ""},
      {"# the open's box first\n\nanswer cancel\n answer no\nmacro Workbook.BeforeClose 0\n", 1,
       "cancel no", ""},
      {"answer cancel\nanswer no\n", 2, "cancel no", ""},
      {"set ホブ創成図!C5 30\n", 1, "none",
       "opening: message box with no answer queued: \"" + kAsk + "\" (style 35); the workbook "
       "shows it as it opens, before the script's first line: begin the script with one of the "
       "lines " + kAnswers + ": answer lines before its first other line answer the boxes of the "
       "opening, in order"},
      // An answer line after another line answers no box of the open.
      {"set ホブ創成図!C5 30\nanswer no\n", 1, "none",
       "opening: message box with no answer queued: \"" + kAsk + "\" (style 35); the workbook "
       "shows it as it opens, before the script's first line: begin the script with one of the "
       "lines " + kAnswers + ": answer lines before its first other line answer the boxes of the "
       "opening, in order"},
      {"\nanswer cancel\n\nset ホブ創成図!C5 30\n", 2, "cancel none",
       "opening: message box with no answer queued: \"" + kAsk + "\" (style 35); the workbook "
       "shows it as it opens, before the script's first line: add one of the lines " + kAnswers +
       " after line 2: answer lines before the script's first other line answer the boxes of the "
       "opening, in order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::size_t first = boxes->Boxes().size();
    std::istringstream in(c.script);
    runner->Read(in);
    runner->AnswerOpening();
    for (int i = 0; i < c.asked; ++i) {
      std::vector<krv::Value> cancel{krv::Value(0.0)};
      host->Call("Workbook_BeforeClose", cancel, nullptr);
    }
    std::string failure;
    try {
      runner->CheckFailures("opening");
      runner->Play();
    } catch (const ScriptError& e) {
      failure = e.what();
    }
    EXPECT_EQ(failure, c.failure);
    std::string answers;
    for (std::size_t i = first; i < boxes->Boxes().size(); ++i)
      answers += (answers.empty() ? "" : " ") + std::string(AnswerName(boxes->Boxes()[i].answer));
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(boxes->PendingAnswers(), 0u);
  }
}

TEST_F(ScriptedHost, FailingLinesNameTheirLine) {
  struct Case { const char* script; const char* starts; };
  const Case cases[] = {
      // An unknown action is answered with the actions a line may begin with.
      {"frobnicate\n", "line 1: unknown action frobnicate; a line begins with one of set, "
                       "macro, click, answer, choose, expect-box, print, save, activate, type, "
                       "pick, close, axes"},
      {"\nmacro GearMath.Nothing\n", "line 2: no procedure GearMath_Nothing"},
      {"macro GearMath.ArcCos 1 2\n", "line 1: wrong number of arguments for GearMath_ArcCos"},
      {"set NoSuchSheet!A1 1\n", "line 1: no sheet NoSuchSheet"},
      {"expect-box 何も\n", "line 1: no message box \"何も\" was shown"},
      {"click wsMenu.NoSuchButton\n", "line 1: no control NoSuchButton on wsMenu"},
      {"answer maybe\n", "line 1: answer must be ok, yes, no or cancel"},
      // A verb alone names the line to write.
      {"set\n", "line 1: set needs a cell and a value: set Sheet!A1 VALUE (set Sheet!A1 \"\" "
                "clears the cell)"},
      {"\nprint \n", "line 2: print needs a range or a control: print Sheet!A1:B2, print "
                     "Form.Control"},
      {"click\n", "line 1: click needs a control: click Sheet.Control, click Form.Control"},
      {"type\n", "line 1: type needs a control and a text: type Form.Control TEXT"},
      {"pick\n", "line 1: pick needs a control and an item: pick Form.Control ITEM, pick "
                 "Form.Control #n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string what = RunFailing(c.script);
    EXPECT_EQ(what.rfind(c.starts, 0), 0u) << what;
  }
}

TEST_F(ScriptedHost, TypedInputPrintsAndSavesWithTheWorkbook) {
  Run("set ホブ創成図!C5 30\n"
      "set 'ホブ創成図'!C9 \" OBD \"\n"
      "set ホブ創成図!C6 2\n"
      "print ホブ創成図!C5:C6\n"
      "macro GearMath.BaseDiameter 30 2 20 0\n"
      "save\n");
  // 60·cos 20° = 56.381557247154504
  EXPECT_EQ(out.str(), "30\n2\n56.3815572471545\n");
  const auto reopened = OpenWorkbook(folder.path / "book.json");
  const auto hob = reopened->Book()->FindSheet(tab::kHobGeneration);
  EXPECT_EQ(hob->Range("C5")->GetValue().AsDouble(), 30.0);
  EXPECT_EQ(hob->Range("C9")->GetValue().AsString(), " OBD ");
}

TEST_F(ScriptedHost, LinesAfterAModalShowPlayTheUserUntilTheScriptEnds) {
  // A sheet whose change shows the stock-allowance form modally, as a button would.
  const auto form = std::dynamic_pointer_cast<Form>(host->NewInstance(frame::kStockAllowanceForm));
  ASSERT_TRUE(form);
  const auto sheet = app->Book()->FindSheet("wsHiddenPage");
  ASSERT_TRUE(sheet);
  sheet->SetChangeHandler([form](const host::RangeRef&) { form->Show(host::vbModal); });
  // The confirm button with no allowance typed asks for one and leaves the form open, so
  // the script ends with the form still shown: the line that showed it fails.
  const std::string what = RunFailing("set wsHiddenPage!A1 1\n"
                                      "answer ok\n"
                                      "click StockAllowanceForm.CommandButton1\n");
  EXPECT_EQ(what, "line 1: the modal script of StockAllowanceForm returned while the form was "
                  "still shown: the script ended with the form open; add the line \"close "
                  "StockAllowanceForm\" after the last line that acts on it");
  EXPECT_EQ(out.str(), "msgbox style=0 title=(default) prompt=\"取り代の値を入力してください\" "
                       "answer=ok\n");
}

// A form's lists hold texts of the database: `print` writes them escaped as every other text
// that reaches the terminal (only cells are raw data), a tab in an item as \x09 so the list
// stays one tab-separated line. An end mill of another program's making, its model and maker
// holding ESC [2J (clear the screen), U+202E (right-to-left override), U+0085 (next line) and
// a tab.
TEST_F(ScriptedHost, PrintOfAFormsListEscapesTheDatabasesTexts) {
  RunDatabaseDemo(*host);
  const std::string hostile = "EV\x1B[2J\xE2\x80\xAE\xC2\x85\tX";
  const std::string shown = "EV\\x1B[2J\\u202E\\u0085\\x09X";
  {
    const auto c = provider::NewConnection();
    c->Open("Provider=" + std::string(host::kProviderName) + ";Data Source=\"" +
            (folder.path / "settings.db").string() + "\";");
    c->Execute({"INSERT INTO ENDMIL(model, type, maker) VALUES(?, 'スクエア', ?);",
                {krv::Value(hostile), krv::Value("M" + hostile)}});
    c->Close();
  }
  const auto zero_e = app->Book()->WorksheetByCodeName("wsZeroEGeneration");
  zero_e->SetVisible(host::xlSheetVisible);
  Run("activate wsZeroEGeneration!C5\n"
      "macro EndmillPickModule.OpenEndmillFormForActiveColumn\n"
      "print EndmillForm.ComboBox1\n"
      "print EndmillForm.ComboBox5\n"
      "close EndmillForm\n");
  const std::string printed = out.str();
  EXPECT_EQ(printed,
            "\nSQ-6\tRD-6\tSQ-8\tRD-10\tsq-6\tNUL-1\t" + shown + "\n"
            "全て\n"
            "全て\tメーカーA\tメーカーB\tO'Brien Tools\tメーカーC\tM" + shown + "\n");
  for (const std::string raw : {"\x1B", "\xE2\x80\xAE", "\xC2\x85"})
    EXPECT_EQ(printed.find(raw), std::string::npos);
}

// The end-mill form's model list holds the square and radius end mills while its type filter is
// at 全て, as it opens; the sample's ball end mill BL-4 is listed under the filter ボール, and
// loads by its typed model.
TEST_F(ScriptedHost, TheEndmillFormListsBallEndMillsUnderTheirTypeFilter) {
  RunDatabaseDemo(*host);
  app->Book()->WorksheetByCodeName("wsZeroEGeneration")->SetVisible(host::xlSheetVisible);
  Run("activate wsZeroEGeneration!C5\n"
      "macro EndmillPickModule.OpenEndmillFormForActiveColumn\n"
      "print EndmillForm.ComboBox1\n"
      "pick EndmillForm.ComboBox4 ボール\n"
      "print EndmillForm.ComboBox1\n"
      "pick EndmillForm.ComboBox4 全て\n"
      "type EndmillForm.ComboBox1 BL-4\n"
      "click EndmillForm.CommandButton1\n"
      "print EndmillForm.ComboBox2\n"
      "close EndmillForm\n");
  EXPECT_EQ(out.str(),
            "\nSQ-6\tRD-6\tSQ-8\tRD-10\tsq-6\tNUL-1\n"
            "\nBL-4\n"
            "ボール\nスクエア\tラジアス\tボール\n");
}

// The folder browser offers only the workbook's folder and the folders in it: a choice of
// another folder, or of a file, is refused, and the run says why (the library was told the
// choice was cancelled, and said only "処理を中止します。").
TEST_F(ScriptedHost, AFolderTheBrowserDoesNotOfferIsRefusedSayingWhy) {
  const std::string root = folder.path.string();
  const std::string outside = folder.path.parent_path().string();
  const std::string file = root + "/notes.txt";
  test::WriteBytes(file, "");
  const struct {
    std::string chosen;
    std::string why;
  } cases[] = {
      {outside, outside + " lies outside the folder the browser was opened at, " + root +
                    ": it offers only that folder and the folders in it"},
      {file, file + " is a file: the folder browser offers only folders"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(RunFailing("choose " + c.chosen + "\nanswer ok\nmacro NcFileExport.ChooseNcFolder\n"),
              "line 3: choose " + c.chosen + ": " + c.why +
                  "; the browser returned Nothing, as for a cancel");
  }
}

// The workbook file holds only UTF-8 texts: a text that is not UTF-8 is refused where it would
// enter a cell, by the set line naming the cell, by the choose line naming the path (a database
// chosen in a folder whose name holds a Latin-1 byte); the cells keep their values and the
// workbook saves.
TEST_F(ScriptedHost, ATextThatIsNotUtf8IsRefusedWhereItWouldEnterACell) {
  Run("set wsJobList!C6 デモ精機\n");
  EXPECT_EQ(RunFailing("set wsJobList!C6 \"ab\xFF\"\n"),
            "line 1: set wsJobList!C6: the text is not UTF-8 (byte 3 is 0xFF); the workbook "
            "file holds only UTF-8 texts, so nothing is written");
  EXPECT_EQ(RunFailing("set 'ホブ創成図'!C9:C10 OB\xE3\x81\n"),
            "line 1: set 'ホブ創成図'!C9:C10: the text is not UTF-8 (byte 3 is 0xE3); the "
            "workbook file holds only UTF-8 texts, so nothing is written");
  const std::string path = folder.path.string() + "/caf\xE9/settings.db";
  const std::size_t at = folder.path.string().size() + 5;
  EXPECT_EQ(RunFailing("choose " + path + "\n"
                       "click メニュー画面.CommandButton_ChooseSettingsDbPath\n"),
            "line 1: choose " + path + ": the path is not UTF-8 (byte " + std::to_string(at) +
                " is 0xE9); a chosen path goes into a cell as a text, and the workbook file "
                "holds only UTF-8 texts: choose a path that is UTF-8");
  Workbook& book = *app->Book();
  EXPECT_EQ(book.WorksheetByCodeName("wsJobList")->Range("C6")->GetValue().AsString(), "デモ精機");
  EXPECT_TRUE(book.WorksheetByCodeName("wsMenu")->Range("K24")->GetValue().IsEmpty());
  Run("save\n");
  const auto reopened = OpenWorkbook(folder.path / "book.json");
  EXPECT_EQ(reopened->Book()->WorksheetByCodeName("wsJobList")->Range("C6")->GetValue().AsString(),
            "デモ精機");
}

// A link loop picked in the folder browser: the browser's own box names the loop, before the
// library's box that stops the export, and the run says why the browser returned Nothing.
TEST_F(ScriptedHost, ALinkLoopPickedInTheBrowserIsNamedInItsBox) {
  const std::string loop = folder.path.string() + "/loop";
  std::filesystem::create_symlink("loop", loop);
  const std::string cause = std::strerror(ELOOP);
  EXPECT_EQ(RunFailing("choose " + loop + "\nanswer ok\nanswer ok\nmacro NcFileExport.ChooseNcFolder\n"),
            "line 4: choose " + loop + ": " + loop + " cannot be opened: " + cause +
                "; the browser returned Nothing, as for a cancel");
  ASSERT_EQ(boxes->Boxes().size(), 2u);
  EXPECT_EQ(boxes->Boxes()[0].prompt, "フォルダー " + loop +
                                          " を開けません: シンボリックリンクが循環しているか、"
                                          "たどるリンクが多すぎます (" + cause + ")");
  EXPECT_EQ(boxes->Boxes()[0].style, host::vbCritical);
  EXPECT_EQ(boxes->Boxes()[1].prompt, "処理を中止します。");
}

TEST_F(ScriptedHost, ChoicesAnswerDialogsInOrder) {
  Run("choose /tmp\nchoose cancel\n");
  EXPECT_EQ(host->Dialogs().PendingAnswers(), 2u);
}

}  // namespace
}  // namespace krv::workbench
