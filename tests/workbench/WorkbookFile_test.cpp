// The workbook file: a saved workbook reopens equal, cell by cell and format by format; a
// file that is not a workbook is refused and changes nothing; a failed save leaves the old
// file whole.
#include "workbench/WorkbookFile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/Chart.h"
#include "host/ListObject.h"
#include "host/SheetControl.h"
#include "runtime/Convert.h"
#include "tests/support/Assertions.h"
#include "tests/workbench/Fixture.h"
#include "tests/support/TempFolder.h"
#include "workbench/Charts.h"
#include "workbench/Components.h"
#include "workbench/Forms.h"
#include "workbench/ListObjects.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::test {
namespace {

// Same kind and, for numbers, the same bits (a round trip must not move the last digit).
bool SameValue(const krv::Value& a, const krv::Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Double: {
      const double x = a.AsDouble(), y = b.AsDouble();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Kind::Date: return a.AsDate() == b.AsDate();
    case Kind::String: return a.AsString() == b.AsString();
    case Kind::Boolean: return a.AsBoolean() == b.AsBoolean();
    case Kind::Error: return a.AsError() == b.AsError();
    case Kind::Empty: return true;
    default: return false;
  }
}

// Every cell either sheet stores: the same value and the same format.
void ExpectSameCells(workbench::Worksheet& a, workbench::Worksheet& b) {
  const int32_t columns = std::max(a.Store().ColumnsInUse(), b.Store().ColumnsInUse());
  int failures = 0;
  for (int32_t c = 1; c <= columns && failures < 10; ++c) {
    EXPECT_TRUE(a.FormatAt(host::kMaxRows, c) == b.FormatAt(host::kMaxRows, c)) << "column " << c;
    std::set<int32_t> rows;
    const auto Collect = [&](int32_t row, CellKind, uint32_t) { rows.insert(row); };
    a.Store().ForEachStoredCell(c, Collect);
    b.Store().ForEachStoredCell(c, Collect);
    for (const int32_t row : rows) {
      const std::string cell = ColumnLetters(c) + std::to_string(row);
      if (!SameValue(a.Store().Get(row, c), b.Store().Get(row, c))) {
        ADD_FAILURE() << a.Name() << "!" << cell << ": value differs";
        if (++failures >= 10) return;
      }
      if (!(a.FormatAt(row, c) == b.FormatAt(row, c))) {
        ADD_FAILURE() << a.Name() << "!" << cell << ": format differs";
        if (++failures >= 10) return;
      }
    }
  }
}

void ExpectSameSheet(Workbook& book_a, workbench::Worksheet& a, Workbook& book_b,
                     workbench::Worksheet& b) {
  SCOPED_TRACE(a.Name());
  EXPECT_EQ(a.Name(), b.Name());
  EXPECT_EQ(a.CodeName(), b.CodeName());
  EXPECT_EQ(book_a.DocumentNumber(a.Index()), book_b.DocumentNumber(b.Index()));
  EXPECT_EQ(a.Visible(), b.Visible());
  EXPECT_EQ(a.ProtectContents(), b.ProtectContents());
  EXPECT_EQ(a.Protection(), b.Protection());
  EXPECT_EQ(a.Selection(), b.Selection());
  EXPECT_EQ(a.MergedAreas(), b.MergedAreas());
  EXPECT_EQ(a.RowHeights(), b.RowHeights());
  ASSERT_EQ(a.HyperlinkList().size(), b.HyperlinkList().size());
  for (size_t i = 0; i < a.HyperlinkList().size(); ++i) {
    EXPECT_EQ(a.HyperlinkList()[i].anchor, b.HyperlinkList()[i].anchor);
    EXPECT_EQ(a.HyperlinkList()[i].address, b.HyperlinkList()[i].address);
    EXPECT_EQ(a.HyperlinkList()[i].text_to_display, b.HyperlinkList()[i].text_to_display);
  }
  ExpectSameCells(a, b);

  ASSERT_EQ(a.ChartObjectsCount(), b.ChartObjectsCount());
  for (int32_t i = 1; i <= a.ChartObjectsCount(); ++i) {
    const auto x = std::dynamic_pointer_cast<ChartObject>(a.ChartObjects(i))->Definition();
    const auto y = std::dynamic_pointer_cast<ChartObject>(b.ChartObjects(i))->Definition();
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.category, y.category);
    EXPECT_EQ(x.value, y.value);
    ASSERT_EQ(x.series.size(), y.series.size());
    for (size_t s = 0; s < x.series.size(); ++s) {
      EXPECT_EQ(x.series[s].name, y.series[s].name);
      EXPECT_EQ(SourceText(x.series[s].x_values), SourceText(y.series[s].x_values));
      EXPECT_EQ(SourceText(x.series[s].values), SourceText(y.series[s].values));
      EXPECT_EQ(x.series[s].filtered, y.series[s].filtered);
    }
  }
  ASSERT_EQ(a.ListObjectsCount(), b.ListObjectsCount());
  for (int32_t i = 1; i <= a.ListObjectsCount(); ++i) {
    EXPECT_EQ(a.ListObjects(i)->Name(), b.ListObjects(i)->Name());
    EXPECT_EQ(a.ListObjects(i)->Range()->Address(), b.ListObjects(i)->Range()->Address());
  }
  ASSERT_EQ(a.OLEObjectsCount(), b.OLEObjectsCount());
  for (int32_t i = 1; i <= a.OLEObjectsCount(); ++i) {
    const auto x = std::dynamic_pointer_cast<OLEObject>(a.OLEObjects(i))->Control()->Definition();
    const auto y = std::dynamic_pointer_cast<OLEObject>(b.OLEObjects(i))->Control()->Definition();
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.caption, y.caption);
    EXPECT_TRUE(SameValue(x.value, y.value)) << x.name;
    EXPECT_EQ(x.visible, y.visible);
    EXPECT_EQ(x.enabled, y.enabled);
    EXPECT_EQ(x.back_color, y.back_color);
  }
}

void ExpectSameBook(Workbook& a, Workbook& b) {
  ASSERT_EQ(a.Sheets().size(), b.Sheets().size());
  for (size_t i = 0; i < a.Sheets().size(); ++i) {
    ExpectSameSheet(a, *a.Sheets()[i], b, *b.Sheets()[i]);
  }
  const auto fa = a.Calc().SavedFormulas(), fb = b.Calc().SavedFormulas();
  ASSERT_EQ(fa.size(), fb.size());
  for (size_t i = 0; i < fa.size(); ++i) {
    EXPECT_EQ(fa[i].sheet, fb[i].sheet);
    EXPECT_EQ(fa[i].row, fb[i].row);
    EXPECT_EQ(fa[i].column, fb[i].column);
    EXPECT_EQ(fa[i].text, fb[i].text);
  }
  EXPECT_EQ(a.Settings(), b.Settings());
  EXPECT_EQ(a.ActiveSheet()->Index(), b.ActiveSheet()->Index());
  ASSERT_EQ(a.FormValues().size(), b.FormValues().size());
  for (const auto& [form, controls] : a.FormValues()) {
    for (const auto& [control, value] : controls) {
      EXPECT_TRUE(SameValue(value, b.FormValues()[form][control])) << form << "." << control;
    }
  }
}

struct WorkbookFileTest : BookTest {
  TempFolder folder;
  std::string file = folder / "job.krvbook";

  // A workbook with something of every kind the file keeps.
  void Fill() {
    Workbook& b = *stand_in->Book();
    b.SetSetting("credit_text", "歯車加工ブック");
    b.SetSetting("code_page", "UTF-8");
    b.FormValues()["HobDataForm"]["TextBox_PP1"] = krv::Value("12.5");
    b.FormValues()["HobDataForm"]["CheckBox1"] = krv::Value(true);

    // Values of every kind, numbers whose last bit a text round trip could lose.
    ws->Range("C5")->SetValue(krv::Value(0.1 + 0.2));
    ws->Range("C6")->SetValue(krv::Value(1.0 / 3.0));
    ws->Range("C7")->SetValue(krv::Value(-2.2250738585072014e-308));
    ws->Range("C8")->SetValue(krv::Value("ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ \"引用\"\t改行\nあり"));
    ws->Range("C9")->SetValue(krv::Value(true));
    ws->Range("C10")->SetValue(krv::Value::Date(45292.75));
    ws->Range("C11")->SetValue(krv::Value::Error(2042));
    ws->Range("C12")->SetFormula("=C5*10+ROUND(C6,3)");
    ws->Range("D12")->SetFormula("='ホブ創成図'!C12&\"mm\"");
    // Formats: fill, font, borders, number format, alignment, lock, and a whole column.
    ws->Range("C5:C14")->SetLocked(false);
    ws->Range("B2:F3")->Interior()->SetColor(krv::RGB(230, 184, 183));
    ws->Range("B2:F3")->Font()->SetColor(krv::RGB(0, 0, 0));
    ws->Range("B2:F3")->Borders()->SetLineStyle(host::xlContinuous);
    ws->Range("B3:F3")->Borders(host::xlEdgeBottom)->SetWeight(host::xlMedium);
    ws->Range("C5:C7")->SetNumberFormat("0.0000");
    ws->Range("B4")->SetHorizontalAlignment(host::xlCenter);
    ws->Range("B4")->SetOrientation(host::xlVertical);
    ws->Range("H1:H1048576")->SetNumberFormat("0.000");
    ws->Range("G6:H7")->Merge();
    ws->Hyperlinks()->Add(ws->Range("B40"), "https://example.invalid/", "ホームページ ⇒");
    ws->Range("A14:A15")->SetRowHeight(13.5);
    ws->Range("A16")->SetRowHeight(20.25);
    // A block across the cells' storage blocks (4096 rows), with a gap.
    krv::Array block = krv::Array::Block(5000, 2);
    for (int32_t r = 1; r <= 5000; ++r) {
      block(r, 1) = krv::Value(r * 0.001);
      if (r % 7 != 0) block(r, 2) = krv::Value(r % 3 == 0 ? krv::Value("x") : krv::Value());
    }
    b.FindSheet("wsTrajectoryData")->Range("A2:B5001")->SetValue(krv::Value(block));

    const auto hob = b.FindSheet("ホブ創成図");
    ChartDefinition chart{.name = "グラフ 1",
                          .category = {.minimum = -3.5, .maximum = 3.5, .major_unit = 0.5,
                                       .major_unit_is_auto = false},
                          .value = {.minimum = 0.1, .maximum = 0.7}};
    chart.series.push_back({.name = "歯形", .x_values = BoundTo(*hob, "J22:J30"),
                            .values = BoundTo(*hob, "K22:K30")});
    chart.series.push_back({.name = "隠れ", .filtered = true});
    AddChart(*hob, chart);
    krv::Array numbers = krv::Array::Matrix(0, 1, 1, 2);
    numbers(0, 1) = krv::Value(1.5);
    numbers(1, 2) = krv::Value(-0.25);
    ws->ChartObjects(1)->Chart()->FullSeriesCollection(2)->SetValues(krv::Value(numbers));

    const auto jobs = b.FindSheet("wsJobList");
    jobs->Range("B13:D13")->SetValue(krv::Value("列"));
    AddListObject(*jobs, "保管データ", "B13:N13");
    jobs->Range("B14:B20")->SetValue(krv::Value(7.0));
    AddSheetControl(*jobs, {.name = "CommandButton3", .kind = host::ControlKind::CommandButton,
                            .caption = "削除", .visible = false});
    AddSheetControl(*jobs, {.name = "CheckBox1", .kind = host::ControlKind::CheckBox,
                            .value = krv::Value(true), .back_color = krv::RGB(102, 204, 255)});
    host::ProtectionOptions options;
    options.allow_sorting = true;
    options.allow_filtering = true;
    jobs->Protect(options);
    b.FindSheet("wsHiddenPage")->SetVisible(host::xlSheetHidden);
    b.FindSheet("メニュー画面")->Select();
    b.FindSheet("メニュー画面")->SetSelection(Rect{3, 2, 9, 5});
  }
};

TEST_F(WorkbookFileTest, SavedWorkbookReopensEqual) {
  Fill();
  SaveWorkbook(*stand_in->Book(), file);
  const auto reopened = OpenWorkbook(file);
  Workbook& again = *reopened->Book();
  EXPECT_EQ(again.Path(), folder.path.string());
  EXPECT_EQ(again.Name(), "job.krvbook");
  ExpectSameBook(*stand_in->Book(), again);
  // Saving the reopened book gives the same document, byte for byte.
  const std::string second = folder / "again.krvbook";
  SaveWorkbook(again, second);
  EXPECT_EQ(ReadBytes(second), ReadBytes(file));

  // Spot checks through the host interfaces.
  const auto hob = reopened->Worksheets("ホブ創成図");
  EXPECT_EQ(hob->Range("C5")->GetValue().AsDouble(), 0.30000000000000004);
  EXPECT_EQ(hob->Range("C12")->Formula(), "=C5*10+ROUND(C6,3)");
  EXPECT_EQ(hob->Range("D12")->GetValue().AsString(), "3.333mm");  // 0.3·10 + 0.333
  EXPECT_EQ(hob->Range("C10")->GetValue().kind(), Kind::Date);
  const auto series = hob->ChartObjects("グラフ 1")->Chart()->FullSeriesCollection(1);
  EXPECT_EQ(series->XValues().As<host::Range>()->Address(), "$J$22:$J$30");
  EXPECT_EQ(reopened->ActiveSheet()->Name(), "メニュー画面");
  EXPECT_EQ(reopened->Worksheets("wsJobList")->Range("保管データ")->Address(), "$B$14:$N$20");
  EXPECT_FALSE(reopened->ThisWorkbook()->WorksheetByCodeName("wsJobList")
                   ->OLEObjects("CommandButton3")->Visible());
  EXPECT_EQ(reopened->ThisWorkbook()->Setting("credit_text"), "歯車加工ブック");

  // The formulas' dependencies are back: a write recalculates.
  hob->Range("C5")->SetValue(krv::Value(1.0));
  EXPECT_DOUBLE_EQ(hob->Range("C12")->GetValue().AsDouble(), 10.333);  // 1·10 + 0.333
}

TEST_F(WorkbookFileTest, TheTemplateRoundTrips) {
  SaveWorkbook(*stand_in->Book(), file);
  const auto reopened = OpenWorkbook(file);
  ExpectSameBook(*stand_in->Book(), *reopened->Book());
  EXPECT_EQ(reopened->ThisWorkbook()->Documents().size(), book->Documents().size());
}

// A persistent form and an ordinary one with the same controls, values set by the user and
// by code; after save and reopen the persistent form loads with them (before its Initialize
// runs), the ordinary one with its designed values.
TEST_F(WorkbookFileTest, ControlValuesOfPersistentFormsSurviveSaveAndReopen) {
  auto definition = [](int32_t number, const char* name, bool persistent) {
    FormDefinition form{.number = number, .name = name, .persistent = persistent};
    form.controls = {
        {.name = "TextBox1", .kind = host::ControlKind::TextBox, .value = "0.5"},
        {.name = "CheckBox1", .kind = host::ControlKind::CheckBox},
        {.name = "OptionButton1", .kind = host::ControlKind::OptionButton, .value = true},
        {.name = "OptionButton2", .kind = host::ControlKind::OptionButton},
        {.name = "MultiPage1", .kind = host::ControlKind::MultiPage, .pages = {"設定", "詳細"}},
        {.name = "Label1", .kind = host::ControlKind::Label, .caption = "見出し"},
    };
    return form;
  };
  const std::vector<FormDefinition> definitions = {definition(4, "KeptForm", true),
                                                   definition(5, "PlainForm", false)};
  auto play = [](Form& form) {
    form.Show(host::vbModeless);
    form.Control("TextBox1").UserType("1.25");
    form.Control("OptionButton2").UserClick();
    form.Controls("CheckBox1")->SetValue(krv::Value(true));
    form.Controls("MultiPage1")->SetValue(krv::Value(1));
    form.Controls("Label1")->SetCaption("変更");  // a caption is no value
  };
  {
    const auto forms = Forms::Create(definitions);
    forms->KeepValuesIn(stand_in->Book());
    for (const char* name : {"KeptForm", "PlainForm"}) {
      const auto form = forms->New(std::string_view(name));
      play(*form);
      forms->Unload(form);  // unloaded before the save: its values are kept all the same
    }
  }
  SaveWorkbook(*stand_in->Book(), file);
  const auto reopened = OpenWorkbook(file);
  EXPECT_EQ(reopened->Book()->FormValues().count("PlainForm"), 0u);

  const auto forms = Forms::Create(definitions);
  forms->KeepValuesIn(reopened->Book());
  std::string text_at_initialize;
  forms->SetHandlers({.initialize = [&](const host::FormRef& f) {
    text_at_initialize = f->Controls("TextBox1")->Text();
  }});
  struct Expected {
    const char* form;
    const char* text;
    bool check, option1, option2;
    int32_t page;
  };
  for (const Expected& e : {Expected{"KeptForm", "1.25", true, false, true, 1},
                            Expected{"PlainForm", "0.5", false, true, false, 0}}) {
    SCOPED_TRACE(e.form);
    const auto form = forms->New(std::string_view(e.form));
    EXPECT_EQ(text_at_initialize, e.text);
    EXPECT_EQ(form->Controls("TextBox1")->Text(), e.text);
    EXPECT_EQ(krv::CBool(form->Controls("CheckBox1")->Value()), e.check);
    EXPECT_EQ(krv::CBool(form->Controls("OptionButton1")->Value()), e.option1);
    EXPECT_EQ(krv::CBool(form->Controls("OptionButton2")->Value()), e.option2);
    EXPECT_EQ(krv::CLng(form->Controls("MultiPage1")->Value()), e.page);
    EXPECT_EQ(form->Controls("Label1")->Caption(), "見出し");
  }
}

// A kept value that does not fit its control (a hand-edited file) leaves the designed value.
TEST_F(WorkbookFileTest, KeptValueOfAnotherKindIsPassedOver) {
  FormDefinition kept{.number = 4, .name = "KeptForm", .persistent = true};
  kept.controls = {
      {.name = "TextBox1", .kind = host::ControlKind::TextBox, .value = "0.5"},
      {.name = "CheckBox1", .kind = host::ControlKind::CheckBox, .value = true},
      {.name = "MultiPage1", .kind = host::ControlKind::MultiPage, .pages = {"設定", "詳細"}},
  };
  auto& values = stand_in->Book()->FormValues()["KeptForm"];
  values["TextBox1"] = krv::Value(2.0);
  values["CheckBox1"] = krv::Value("no");
  values["MultiPage1"] = krv::Value(2.0);  // there is no third page
  const auto forms = Forms::Create({kept});
  forms->KeepValuesIn(stand_in->Book());
  const auto form = forms->New(4);
  EXPECT_EQ(form->Controls("TextBox1")->Text(), "0.5");
  EXPECT_TRUE(krv::CBool(form->Controls("CheckBox1")->Value()));
  EXPECT_EQ(krv::CLng(form->Controls("MultiPage1")->Value()), 0);
}

TEST_F(WorkbookFileTest, FileThatIsNotAWorkbookIsRefusedAndChangesNothing) {
  Fill();
  SaveWorkbook(*stand_in->Book(), file);
  const std::string saved = ReadBytes(file);
  const std::string valid = saved.substr(0, saved.size() - 1);  // without the final line end
  const auto Replace = [&](const std::string& from, const std::string& to) {
    std::string s = valid;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct Case { std::string bytes; const char* why; };
  const Case cases[] = {
      {"", "empty file"},
      {"ID,作成日\n1,2024/1/1\n", "not JSON"},
      {"[1, 2, 3]", "JSON but not an object"},
      {"{\"sheets\": []}", "no format tag"},
      {Replace("\"krv-workbook\"", "\"other-book\""), "another format tag"},
      {Replace("\"version\":1", "\"version\":2"), "a version this program does not read"},
      {valid.substr(0, valid.size() / 2), "cut short"},
      {Replace("\"row\":5,", "\"row\":0,"), "a cell above the first row"},
      {Replace("\"row\":5,", "\"row\":\"5\","), "a row that is not a number"},
      {Replace("=C5*10+ROUND(C6,3)", "=C5*10+ROUND(C6,3"), "a formula that does not parse"},
      {Replace("\"name\":\"wsHiddenPage\"", "\"name\":\"ホブ創成図\""), "two sheets, one tab name"},
      {Replace("\"maximum\":3.5", "\"maximum\":-3.5"), "an axis without a window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string bad = folder / "bad.krvbook";
    WriteBytes(bad, c.bytes);
    try {
      OpenWorkbook(bad);
      ADD_FAILURE() << "opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004);
      EXPECT_NE(e.description().find(bad), std::string::npos) << e.description();
    }
    EXPECT_EQ(ReadBytes(bad), c.bytes);  // opening never writes
  }
  EXPECT_RUNTIME_ERROR(OpenWorkbook(folder / "missing.krvbook"), 1004);
  EXPECT_RUNTIME_ERROR(OpenWorkbook(folder.path.string()), 1004);  // a folder
  // The open book is as it was.
  EXPECT_EQ(ws->Range("C5")->GetValue().AsDouble(), 0.1 + 0.2);
  EXPECT_EQ(ReadBytes(file), saved);
}

TEST_F(WorkbookFileTest, FailedSaveLeavesTheOldFileWhole) {
  SaveWorkbook(*stand_in->Book(), file);
  const std::string old_bytes = ReadBytes(file);
  ws->Range("C5")->SetValue(krv::Value(42.0));
  for (SaveStep step : {SaveStep::Create, SaveStep::Write, SaveStep::Sync, SaveStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    EXPECT_RUNTIME_ERROR(SaveWorkbook(*stand_in->Book(), file,
                                      [step](SaveStep s) { return s == step ? ENOSPC : 0; }),
                         1004);
    EXPECT_EQ(ReadBytes(file), old_bytes);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path)) ++entries;
    EXPECT_EQ(entries, 1);  // no temporary file left behind
  }
  // A value the document cannot hold fails before anything is written.
  ws->Range("C6")->SetValue(krv::Value(std::nan("")));
  EXPECT_RUNTIME_ERROR(SaveWorkbook(*stand_in->Book(), file), 1004);
  EXPECT_EQ(ReadBytes(file), old_bytes);
  ws->Range("C6")->SetValue(krv::Value(42.0));
  // A text that is not UTF-8 (no entry into a cell lets one in) is named with its cell.
  ws->Range("C7")->SetValue(krv::Value("ab\xff\xfe not UTF-8"));
  EXPECT_RUNTIME_ERROR_DESCRIPTION(SaveWorkbook(*stand_in->Book(), file), 1004,
                                   "ブック " + file + " を保存できません: ホブ創成図!C7 の"
                                   "テキストは保存できません (UTF-8 ではありません: 3 バイト目が 0xFF)");
  EXPECT_EQ(ReadBytes(file), old_bytes);
  EXPECT_RUNTIME_ERROR(SaveWorkbook(*stand_in->Book(), folder / "no-such-folder/job.krvbook"),
                       1004);
}

// The macro project's components come back in their order with kind and text; a file whose
// component name could leave the export folder, or names one twice, is refused.
TEST_F(WorkbookFileTest, ProjectComponentsSurviveSaveAndReopen) {
  Workbook& b = *stand_in->Book();
  b.AddVBComponent(std::make_shared<Component>(b.weak_from_this(), "JobList", 1,
                                               "Attribute VB_Name = \"JobList\"\n' 歯車"));
  b.AddVBComponent(std::make_shared<Component>(b.weak_from_this(), "GearGeometry", 2, ""));
  b.AddVBComponent(std::make_shared<Component>(b.weak_from_this(), "wsMenu", 100, "x"));
  SaveWorkbook(b, file);
  const auto reopened = OpenWorkbook(file);
  const host::WorkbookRef again = reopened->ThisWorkbook();
  ASSERT_EQ(again->VBComponentsCount(), 3);
  const auto first = std::dynamic_pointer_cast<Component>(again->VBComponents(1));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Name(), "JobList");
  EXPECT_EQ(first->Type(), 1);
  EXPECT_EQ(first->Text(), "Attribute VB_Name = \"JobList\"\n' 歯車");
  EXPECT_EQ(again->VBComponents(2)->Type(), 2);
  EXPECT_EQ(again->VBComponents(3)->Name(), "wsMenu");

  const std::string saved = ReadBytes(file);
  for (const char* bad_name : {"../wsMenu", "a/b", "", ".hidden", "two words", "GearGeometry"}) {
    SCOPED_TRACE(bad_name);
    std::string bytes = saved;
    const std::string from = "\"name\":\"wsMenu\"";
    const size_t at = bytes.find(from, bytes.find("\"components\""));
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, from.size(), "\"name\":\"" + std::string(bad_name) + "\"");
    const std::string bad = folder / "bad.krvbook";
    WriteBytes(bad, bytes);
    EXPECT_RUNTIME_ERROR(OpenWorkbook(bad), 1004);
  }
  EXPECT_RUNTIME_ERROR(Component(b.weak_from_this(), "../x", 1, ""), 5);
}

}  // namespace
}  // namespace krv::workbench::test
