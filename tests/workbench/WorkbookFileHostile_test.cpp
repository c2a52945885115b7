// Hostile workbook files, each built here by a small generator: every one is refused with
// 1004 naming the file, without a crash, a hang or a large allocation, and nothing is
// written. Hostile saves: a failure at any step, a kill, a save that another save is holding,
// a symbolic link and a read-only file.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/Form.h"
#include "host/SheetControl.h"
#include "runtime/Errors.h"
#include "tests/support/Assertions.h"
#include "tests/support/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/JsonDocument.h"
#include "workbench/WorkbookFile.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::test {
namespace {

// Builds n copies of s back to back. Reserving the full size first keeps the 100,000-fold repeats
// below from reallocating as they grow.
std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Each test gets a fresh temporary folder holding base.krvbook, a saved two-sheet workbook. The
// tests build hostile files from its bytes by text replacement.
class WorkbookFileHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two sheets, wsA/A and wsB/B, let cases repeat a code name or a sheet name. A1 on the first
    // sheet holds 1.5, which is the "values":[1.5] text that many replacements target.
    const auto app = Application::CreateEmpty(folder.path.string(), "base.krvbook");
    Workbook& b = *app->Book();
    b.AddWorksheet("wsA", "A", 0);
    b.AddWorksheet("wsB", "B", 0);
    b.Sheet(0)->Store().Set(1, 1, krv::Value(1.5));
    SaveWorkbook(b, base_file);
    base = ReadBytes(base_file);
    // After this, base ends with the document's last character, so text spliced on or cut from the
    // end is counted from the JSON itself.
    base.pop_back();  // the final line end
  }

  // The base document with `from` (which must be in it) replaced.
  std::string Replace(const std::string& from, const std::string& to) const {
    // Works on a copy, so base stays the same for every case.
    std::string s = base;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from << " in " << base;
    // On a miss the failure is already recorded and the base comes back unchanged, so the case
    // goes on and fails visibly instead of calling replace with npos.
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  }

  // Opens `bytes` as a file: 1004 naming the file and holding `what`, the file unchanged.
  void ExpectRefused(const std::string& bytes, const std::string& what) {
    // Every refusal case writes over this same file.
    const std::string bad = folder / "bad.krvbook";
    WriteBytes(bad, bytes);
    try {
      // Reaching the next line means the hostile file was accepted.
      OpenWorkbook(bad);
      ADD_FAILURE() << "opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004);
      EXPECT_NE(e.description().find(bad), std::string::npos) << e.description();
      EXPECT_NE(e.description().find(what), std::string::npos) << e.description();
      // The 1000-byte cap checks that long or deeply nested input is quoted briefly in the
      // message, not echoed whole.
      EXPECT_LT(e.description().size(), 1000u);
    }
    // Opening must not have rewritten the file.
    EXPECT_EQ(ReadBytes(bad), bytes);
  }

  TempFolder folder;
  std::string base_file = folder / "base.krvbook";
  std::string base;
};

TEST_F(WorkbookFileHostile, TheBaseDocumentOpens) {
  // The unedited base must load, so each refusal below is due to its own edit alone.
  const auto app = OpenWorkbook(base_file);
  EXPECT_EQ(app->Book()->Sheet(0)->Store().Get(1, 1).AsDouble(), 1.5);
}

// Component names follow the macro language: an ASCII letter, then ASCII letters, digits or
// "_", 31 characters at most. The refusal shows the name spelled out, never its raw bytes.
TEST_F(WorkbookFileHostile, ComponentNamesOutsideTheMacroLanguagesRuleAreRefused) {
  // Puts one component of type 1 with the given name into the otherwise empty components list.
  auto with_component = [&](const std::string& name) {
    return Replace("\"components\":[]",
                   "\"components\":[{\"name\":\"" + name + "\",\"type\":1,\"text\":\"x\"}]");
  };
  const std::string rlo = "\xE2\x80\xAE";  // U+202E, right-to-left override
  struct Case { std::string name; std::string shown; };
  // The cases are a direction override hidden in the name, 32 letters (one over the limit), 300
  // and 100,000 letters (shown as their first 40 plus "..."), non-ASCII letters (shown as code
  // points) and a JSON-escaped NUL (shown as <U+0000>).
  const Case cases[] = {
      {"Invoice" + rlo + "sab.exe", "Invoice<U+202E>sab.exe"},
      {std::string(32, 'a'), std::string(32, 'a')},
      {std::string(300, 'a'), std::string(40, 'a') + "..."},
      {std::string(100000, 'a'), std::string(40, 'a') + "..."},
      {"歯車", "<U+6B6F><U+8ECA>"},
      {"\\u0000x", "<U+0000>x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ExpectRefused(with_component(c.name), "components[0].name: 部品名が不正です: " + c.shown);
  }
  // At 31 letters the longest allowed name loads as component 1, unchanged.
  WriteBytes(folder / "ok.krvbook", with_component(std::string(31, 'a')));
  EXPECT_EQ(OpenWorkbook(folder / "ok.krvbook")->Book()->VBComponents(1)->Name(),
            std::string(31, 'a'));
}

TEST_F(WorkbookFileHostile, MalformedDocumentsAreRefusedNamingTheField) {
  // These depths are far beyond the nesting limit. Each is spliced into a different part of the
  // document, so every reader of a nested value must apply the limit.
  const std::string deep_array = Repeat("[", 60000) + "1" + Repeat("]", 60000);
  const std::string deep_object = Repeat("{\"a\":", 100000) + "1" + Repeat("}", 100000);
  struct Case { std::string bytes; std::string what; const char* why; };
  // The bare 65-deep array is one level past the limit, so 64 is the deepest allowed. A formula of
  // 29,999 "1+" terms is 60,000 characters and 10,000 parentheses make 20,002, both over 8192. 100
  // parentheses are only 202 characters but nest 100 deep, so that refusal names 64. "[[1]]" is an
  // array where a cell value belongs. Format 9 points past the format list, and the "{}" put first
  // in borders makes formats[0] malformed.
  const Case cases[] = {
      {Replace("\"values\":[1.5]", "\"values\":[" + deep_array + "]"), "入れ子",
       "a cell value nested 60,000 arrays deep"},
      {Replace("\"settings\":{}", "\"settings\":" + deep_object), "入れ子",
       "100,000 nested objects in the settings"},
      {Replace("\"form_controls\":{}", "\"form_controls\":" + deep_object), "入れ子",
       "100,000 nested objects in the form controls"},
      {Repeat("[", 65) + Repeat("]", 65), "入れ子", "one level beyond the limit"},
      {Replace("\"values\":[1.5]", "\"values\":[1e400]"), "1e400", "a number beyond a double"},
      {Replace("\"values\":[1.5]", "\"values\":[-1e400]"), "1e400", "a negative one"},
      {Replace("\"values\":[1.5]", "\"values\":[{\"date\":1e999}]"), "1e999",
       "a date beyond a double"},
      {Replace("\"values\":[1.5]", "\"values\":[[1]]"), "sheets[0]", "a value of no kind"},
      {Replace("\"format\":0,\"runs\"", "\"format\":9,\"runs\""), "format", "a missing format"},
      {Replace("\"borders\":[", "\"borders\":[{}, "), "formats[0]", "a malformed format"},
      {base.substr(0, base.find("\"sheets\":")) + "\"sheets\":[],\"form_controls\":{}}",
       "sheets", "no sheets"},
      {Replace("\"code_name\":\"wsB\"", "\"code_name\":\"\""), "code_name", "an empty code name"},
      {Replace("\"code_name\":\"wsB\"", "\"code_name\":\"wsA\""), "wsA", "a repeated code name"},
      {Replace("\"name\":\"B\"", "\"name\":\"\""), "name", "an empty sheet name"},
      {Replace("\"formulas\":[]",
               "\"formulas\":[{\"cell\":\"C1\",\"formula\":\"=" + Repeat("1+", 29999) + "1\"}]"),
       "8192", "a formula of 30,000 terms"},
      {Replace("\"formulas\":[]", "\"formulas\":[{\"cell\":\"C1\",\"formula\":\"=" +
                                       Repeat("(", 10000) + "1" + Repeat(")", 10000) + "\"}]"),
       "8192", "10,000 nested parentheses"},
      {Replace("\"formulas\":[]", "\"formulas\":[{\"cell\":\"C1\",\"formula\":\"=" +
                                       Repeat("(", 100) + "1" + Repeat(")", 100) + "\"}]"),
       "64", "100 nested parentheses"},
      {Replace("\"merged\":[]", "\"merged\":[\"A1:B2\",\"B2:C3\"]"), "重なって",
       "overlapping merged areas"},
      {Replace("\"merged\":[]", "\"merged\":[\"C1:D9\",\"A5:F5\"]"), "重なって",
       "a cross of merged areas"},
      {Replace("\"merged\":[]", "\"merged\":[\"A1:Z1\",\"B2:B3\",\"A3:A4\",\"B1:B1\"]"), "B1",
       "a one-cell merged area"},
      {Replace("\"merged\":[]", "\"merged\":[\"A1:Z1\",\"B2:C3\",\"A3:A4\",\"C3:D4\"]"), "重なって",
       "an overlap after other areas"},
  };
  // In the merged cases, B1:B1 is a single cell lying inside A1:Z1. In the last case, C3:D4
  // overlaps B2:C3 only at C3, with A3:A4 between them, so each area must be checked against every
  // earlier one and not just the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectRefused(c.bytes, c.what);
  }
  // Areas that touch without overlapping are fine.
  WriteBytes(folder / "ok.krvbook",
             Replace("\"merged\":[]", "\"merged\":[\"A1:B2\",\"C1:D2\",\"A3:D3\",\"E1:E9\"]"));
  // A1:B2 and C1:D2 sit side by side, A3:D3 lies below both and E1:E9 lies to their right. No two
  // share a cell, so all four load.
  EXPECT_EQ(OpenWorkbook(folder / "ok.krvbook")->Book()->Sheet(0)->MergedAreas().size(), 4u);
}

TEST_F(WorkbookFileHostile, AFileBeyondTheSizeLimitIsRefusedBeforeItIsRead) {
  // A sparse file: its size is beyond the limit, its blocks are never written.
  const std::string huge = folder / "huge.krvbook";
  WriteBytes(huge, base);
  // One byte over kMaxWorkbookFileBytes.
  std::filesystem::resize_file(huge, kMaxWorkbookFileBytes + 1);
  // Opened twice, once for the error number through the macro and once to read the description.
  EXPECT_RUNTIME_ERROR(OpenWorkbook(huge), 1004);
  try {
    OpenWorkbook(huge);
  } catch (const RuntimeError& e) {
    // The message must quote the limit itself.
    EXPECT_NE(e.description().find(std::to_string(kMaxWorkbookFileBytes)), std::string::npos)
        << e.description();
  }
  // The refusal must leave the file at its size, neither truncated nor filled.
  EXPECT_EQ(std::filesystem::file_size(huge), kMaxWorkbookFileBytes + 1);
}

TEST_F(WorkbookFileHostile, OnlyARegularFileOpensAndTheMessageSaysWhatThePathIs) {
  // A FIFO with no writer would block an ordinary open for ever.
  const std::string fifo = folder / "fifo.krvbook";
  // 0600 gives access to the owner only. mkfifo returns 0 on success.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string dir = folder / "dir.krvbook";
  std::filesystem::create_directory(dir);
  const std::string link_to_dir = folder / "link.krvbook";
  // The relative target resolves against the link's own folder, so the link leads to dir.krvbook.
  std::filesystem::create_directory_symlink("dir.krvbook", link_to_dir);
  struct Case { std::string path; std::string what; const char* why; };
  // Each kind of path gets its own wording: a FIFO, a folder (whether reached directly or through
  // a link), a device, or nothing there at all. Every message also carries the path as given.
  const Case cases[] = {
      {fifo, "FIFO", "a named pipe"},
      {dir, "フォルダー", "a folder"},
      {link_to_dir, "フォルダー", "a link to a folder"},
      {"/dev/null", "デバイス", "a character device"},
      {folder / "missing.krvbook", "ファイルがありません", "nothing at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      OpenWorkbook(c.path);
      ADD_FAILURE() << "opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004);
      EXPECT_NE(e.description().find(c.path), std::string::npos) << e.description();
      EXPECT_NE(e.description().find(c.what), std::string::npos) << e.description();
    }
  }
}

TEST_F(WorkbookFileHostile, EveryRefusalNamesItsPlace) {
  // A valid first component puts each faulty one at index 1, so every message must say
  // components[1].
  const std::string component =
      R"({"name":"Module1","type":1,"text":"x"})";
  const auto Components = [&](const std::string& second) {
    return Replace("\"components\":[]", "\"components\":[" + component + "," + second + "]");
  };
  struct Case { std::string bytes; std::string what; const char* why; };
  // Each case breaks one field of the second sheet, the second component or a second entry. The
  // message must carry the field's full path. For formulas it carries the sheet-qualified absolute
  // cell instead, such as A!$C$2 for the one that does not parse, and A!$C$1 for the C1 and C2
  // cycle. A cell value is named by its place in the list and its cell, as values[0] (A!A1).
  const Case cases[] = {
      {Replace("\"document\":0,\"code_name\":\"wsB\"", "\"document\":\"x\",\"code_name\":\"wsB\""),
       "sheets[1].document が整数ではありません", "a document number of the wrong type"},
      {Replace("\"code_name\":\"wsB\"", "\"code_name\":5"), "sheets[1].code_name が文字列ではありません",
       "a code name of the wrong type"},
      {Replace("\"name\":\"B\"", "\"name\":true"), "sheets[1].name が文字列ではありません",
       "a sheet name of the wrong type"},
      {Replace("\"name\":\"B\"", "\"name\":\"A\""), "sheets[1]", "a repeated sheet name"},
      {Components(R"({"name":7,"type":1,"text":"x"})"), "components[1].name が文字列ではありません",
       "a component name of the wrong type"},
      {Components(R"({"name":"M2","type":"1","text":"x"})"),
       "components[1].type が整数ではありません", "a component type of the wrong type"},
      {Components(R"({"name":"M2","type":1,"text":null})"),
       "components[1].text が文字列ではありません", "a component text of the wrong type"},
      {Components(R"({"name":"M2","type":1})"), "components[1].text がありません",
       "a component without its text"},
      {Replace("\"formulas\":[]", R"("formulas":[{"cell":"C1","formula":"=1"},{"cell":"C2","formula":"=1+"}])"),
       "A!$C$2", "a formula that does not parse"},
      {Replace("\"formulas\":[]", R"("formulas":[{"cell":"C1","formula":"=1"},{"cell":"C2:C3","formula":"=1"}])"),
       "formulas[1]", "a formula in more than one cell"},
      {Replace("\"formulas\":[]", R"("formulas":[{"cell":"C1","formula":"=C2"},{"cell":"C2","formula":"=C1"}])"),
       "A!$C$1", "a cycle"},
      {Replace("\"values\":[1.5]", "\"values\":[[1]]"), "values[0] (A!A1)", "a cell value of no kind"},
      {Replace("\"merged\":[]", "\"merged\":[\"A1:B2\",7]"), "merged[1]", "a merged area that is no text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectRefused(c.bytes, c.what);
  }
}

// A cell, a formula cell, a row height or a cell's link stated twice would keep one of its
// values without a word: the file is refused at the second statement, which names the first.
TEST_F(WorkbookFileHostile, APlaceStatedTwiceIsRefusedNamingBoth) {
  // Replaces the first column's single run (row 1, one value) with the given runs. Value i of a
  // run lands on the run's row plus i.
  const auto Runs = [&](const std::string& runs) {
    return Replace(R"("runs":[{"row":1,"values":[1.5],"formats":[0]}])", "\"runs\":[" + runs + "]");
  };
  struct Case { std::string bytes; std::string what; const char* why; };
  // In the second case, a run from row 1 with three values covers A1 to A3, and the next run
  // starts on A3. In the third, rows 5 to 6 come first, then a run from row 1 whose fifth value,
  // values[4], lands on A5. In the fourth, runs[2] covers A8 to A10, and its values[1] is A9,
  // already taken by runs[0]. Each message names the first run that held the cell.
  const Case cases[] = {
      {Runs(R"({"row":1,"values":[1.5],"formats":[0]},{"row":1,"values":[2],"formats":[0]})"),
       "sheets[0] (A): columns[0].runs[1].values[0] (A!A1): セル A!A1 が二度あります (runs[0] にもあります)",
       "a run over the one before"},
      {Runs(R"({"row":1,"values":[1,2,3],"formats":[0,0,0]},{"row":3,"values":[4],"formats":[0]})"),
       "columns[0].runs[1].values[0] (A!A3): セル A!A3 が二度あります (runs[0] にもあります)",
       "a run that starts on the last cell of the one before"},
      {Runs(R"({"row":5,"values":[1,2],"formats":[0,0]},{"row":1,"values":[1,2,3,4,5],"formats":[0,0,0,0,0]})"),
       "columns[0].runs[1].values[4] (A!A5): セル A!A5 が二度あります (runs[0] にもあります)",
       "a run above an earlier one that reaches into it"},
      {Runs(R"({"row":9,"values":[1],"formats":[0]},{"row":1,"values":[1],"formats":[0]},)"
            R"({"row":8,"values":[1,2,3],"formats":[0,0,0]})"),
       "columns[0].runs[2].values[1] (A!A9): セル A!A9 が二度あります (runs[0] にもあります)",
       "runs out of order, the third over the first"},
      {Replace("\"formulas\":[]", R"("formulas":[{"cell":"C1","formula":"=1"},{"cell":"B2","formula":"=2"},{"cell":"C1","formula":"=3"}])"),
       "sheets[0] (A): formulas[2]: セル A!C1 の数式が二度あります (formulas[0] にもあります)",
       "two formulas for one cell"},
      {Replace("\"row_heights\":[]", R"("row_heights":[{"row":3,"height":20},{"row":4,"height":20},{"row":3,"height":30}])"),
       "sheets[0] (A): row_heights[2]: 行 3 の高さが二度あります (row_heights[0] にもあります)",
       "two heights for one row"},
      {Replace("\"hyperlinks\":[]", R"("hyperlinks":[{"anchor":"A1","address":"a","text":"a"},)"
                                    R"({"anchor":"B2:C3","address":"b","text":"b"},)"
                                    R"({"anchor":"C1:D2","address":"c","text":"c"}])"),
       "sheets[0] (A): hyperlinks[2]: セル A!C2 のリンクが二度あります (hyperlinks[1] にもあります)",
       "two links for one cell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectRefused(c.bytes, c.what);
  }
  // Links on cells side by side are fine.
  WriteBytes(folder / "links.krvbook",
             Replace("\"hyperlinks\":[]", R"("hyperlinks":[{"anchor":"A1:B2","address":"a","text":"a"},)"
                                          R"({"anchor":"C1","address":"c","text":"c"}])"));
  EXPECT_EQ(OpenWorkbook(folder / "links.krvbook")->Book()->Sheet(0)->HyperlinkList().size(), 2u);
  // Runs out of order that share no cell are fine.
  WriteBytes(folder / "ok.krvbook",
             Runs(R"({"row":4,"values":[4],"formats":[0]},{"row":1,"values":[1,2,3],"formats":[0,0,0]})"));
  const auto app = OpenWorkbook(folder / "ok.krvbook");
  for (int32_t row = 1; row <= 4; ++row) {
    EXPECT_EQ(app->Book()->Sheet(0)->Store().Get(row, 1).AsDouble(), row);
  }
}

// A check box or a toggle button holds True or False, and the file says which: any other
// value (a date, a number, a text, nothing) is refused, not read as True or False.
TEST_F(WorkbookFileHostile, ACheckBoxValueMustBeTrueOrFalse) {
  // Builds one control named Box1 on the first sheet, with the given kind and the given raw JSON
  // as its value.
  const auto Control = [&](const std::string& kind, const std::string& value) {
    return Replace("\"controls\":[]", "\"controls\":[{\"name\":\"Box1\",\"kind\":\"" + kind +
                                          "\",\"caption\":\"\",\"value\":" + value +
                                          ",\"visible\":true,\"enabled\":true,\"back_color\":0}]");
  };
  for (const char* kind : {"CheckBox", "ToggleButton"}) {
    // A date object, the numbers 1 and 0, the text "True" and null are each refused, for both
    // kinds.
    for (const char* value : {R"({"date":1e308})", "1", "0", "\"True\"", "null"}) {
      SCOPED_TRACE(std::string(kind) + " " + value);
      ExpectRefused(Control(kind, value), "sheets[0] (A): controls[0]: value が真偽値ではありません");
    }
    // Only the two JSON logical literals load, each reading back as that Boolean.
    for (const bool on : {false, true}) {
      WriteBytes(folder / "ok.krvbook", Control(kind, on ? "true" : "false"));
      const auto app = OpenWorkbook(folder / "ok.krvbook");
      EXPECT_EQ(app->Book()->Sheet(0)->OLEObjects("Box1")->Object()->Value().AsBoolean(), on);
    }
  }
}

TEST_F(WorkbookFileHostile, AKeyWrittenTwiceKeepsItsLastValue) {
  // As JSON objects read: the last value counts, an earlier one of the wrong type included.
  WriteBytes(folder / "twice.krvbook",
             Replace("\"settings\":{}", R"("settings":{"credit":1,"credit":"b","x":"y"})"));
  const auto app = OpenWorkbook(folder / "twice.krvbook");
  // "credit" first holds 1, then "b". The earlier integer is dropped without a type error, and the
  // settings keep two keys, credit and x.
  EXPECT_EQ(app->Book()->Setting("credit"), "b");
  EXPECT_EQ(app->Book()->Settings().size(), 2u);
}

// Many keys in one object, many sheets: each is found through an index or a single pass, so
// these load in a moment (cell by cell lookups took minutes at these sizes).
TEST_F(WorkbookFileHostile, ManyKeysAndManySheetsLoad) {
  // 200,000 keys go into the settings and into the single form "frm". Control cK holds the number
  // K, so the last key can be checked by its value.
  constexpr int kKeys = 200000;
  std::string settings = "\"settings\":{";
  std::string controls = "\"form_controls\":{\"frm\":{";
  for (int i = 0; i < kKeys; ++i) {
    const std::string sep = i ? "," : "";
    settings += sep + "\"k" + std::to_string(i) + "\":\"v\"";
    controls += sep + "\"c" + std::to_string(i) + "\":" + std::to_string(i);
  }
  std::string bytes = Replace("\"settings\":{}", settings + "}");
  // 18 is the length of "form_controls":{}. The two closing braces end frm's object and then
  // form_controls.
  bytes.replace(bytes.find("\"form_controls\":{}"), 18, controls + "}}");
  WriteBytes(folder / "keys.krvbook", bytes);
  const auto app = OpenWorkbook(folder / "keys.krvbook");
  EXPECT_EQ(app->Book()->Settings().size(), size_t{kKeys});
  EXPECT_EQ(app->Book()->FormValues().at("frm").at("c199999").AsDouble(), 199999.0);
  // The loaded keys must survive a save and reopen, all 200,000 of them.
  SaveWorkbook(*app->Book(), folder / "keys-saved.krvbook");  // and saved again as fast
  EXPECT_EQ(OpenWorkbook(folder / "keys-saved.krvbook")->Book()->Settings().size(), size_t{kKeys});

  // 20,000 sheets, copies of sheet B under new names.
  constexpr int kSheets = 20000;
  // Sheet B's object is found by its document number and code name.
  const size_t b = base.find("{\"document\":0,\"code_name\":\"wsB\"");
  ASSERT_NE(b, std::string::npos);
  // "]}]," follows the end of sheet B's object. Adding 2 keeps "]}", so b_end points just past the
  // object's closing brace, as the next assertion checks.
  const size_t b_end = base.find("]}],", b) + 2;  // the end of sheet B's object
  const std::string sheet_b = base.substr(b, b_end - b);
  ASSERT_EQ(sheet_b.back(), '}') << sheet_b;
  std::string many;
  for (int i = 0; i < kSheets; ++i) {
    std::string s = sheet_b;
    // 5 is the length of "wsB" with its quotes, and 10 below is the length of "name":"B". Each
    // copy gets a unique code name wsN and a unique sheet name SN.
    s.replace(s.find("\"wsB\""), 5, "\"ws" + std::to_string(i) + "\"");
    s.replace(s.find("\"name\":\"B\""), 10, "\"name\":\"S" + std::to_string(i) + "\"");
    // The leading comma lets the copies be inserted right after sheet B's object as further
    // members of the sheets array.
    many += "," + s;
  }
  std::string with_sheets = base;
  with_sheets.insert(b_end, many);
  WriteBytes(folder / "sheets.krvbook", with_sheets);
  const auto book = OpenWorkbook(folder / "sheets.krvbook");
  // There are 20,000 copies plus A and B. S19999 is the last sheet and its Index is 20,001, so
  // Index counts from zero here.
  EXPECT_EQ(book->Book()->WorksheetsCount(), kSheets + 2);
  EXPECT_EQ(book->Book()->FindSheet("S19999")->Index(), kSheets + 1);
}

// The compact document reads as nlohmann's own: the same types, values and members, a key
// written twice with its last value.
void ExpectSame(const JsonNode& node, const nlohmann::json& j, const std::string& path) {
  SCOPED_TRACE(path);
  // Types must match first, since the value reads below depend on the type.
  ASSERT_EQ(std::string(node.type_name()), std::string(j.type_name()));
  EXPECT_EQ(node.is_number_integer(), j.is_number_integer());
  // nlohmann stores every non-negative integer as unsigned. The node reports unsigned only above
  // INT64_MAX, so the expectation is narrowed to that range.
  EXPECT_EQ(node.is_number_unsigned(), j.is_number_unsigned() && j.get<uint64_t>() > INT64_MAX);
  if (j.is_boolean()) {
    EXPECT_EQ(node.AsBoolean(), j.get<bool>());
  }
  if (j.is_number()) {
    EXPECT_EQ(node.AsDouble(), j.get<double>());
  }
  // AsInteger is compared only for integers within int64.
  if (j.is_number_integer() && !node.is_number_unsigned()) {
    EXPECT_EQ(node.AsInteger(), j.get<int64_t>());
  }
  if (j.is_string()) {
    EXPECT_EQ(node.AsString(), j.get<std::string>());
  }
  // A scalar node has size 0. An array or object must have as many entries as nlohmann keeps after
  // merging repeated keys.
  ASSERT_EQ(node.size(), j.is_array() || j.is_object() ? j.size() : 0u);
  if (j.is_array()) {
    size_t i = 0;
    for (const JsonNode e : node.Elements()) {
      ExpectSame(e, j[i], path + "[" + std::to_string(i) + "]");
      ++i;
    }
  }
  if (j.is_object()) {
    size_t members = 0;
    // Every member the node yields must exist in nlohmann's object with the same value and be
    // found again by Find. The final count must match, so a repeated key has to appear once, with
    // its last value.
    for (const auto [key, value] : node.Items()) {
      ++members;
      ASSERT_TRUE(j.contains(std::string(key))) << key;
      ExpectSame(value, j.at(std::string(key)), path + "." + std::string(key));
      ASSERT_TRUE(node.Find(key).has_value());
    }
    EXPECT_EQ(members, j.size());
  }
}

TEST(JsonDocumentReading, AgreesWithNlohmann) {
  // The texts cover repeated keys (including one whose earlier value is an array), -0, the int64
  // minimum, integers on both sides of the int64 and uint64 maxima, nested empty containers, an
  // empty key, and a bare text and a bare number surrounded by spaces.
  const char* texts[] = {
      R"({"a":1,"b":[true,false,null,"x\u00e9\n",-0,0.5,1e308,-9223372036854775808],"a":"again"})",
      R"([9223372036854775807,9223372036854775808,18446744073709551615,18446744073709551616,1.0])",
      R"({"k":{"k":{"k":[]}},"":{},"k2":[[],[{}],[[1]]],"k":2})",
      R"({"d1":1,"d2":2,"d3":3,"d4":4,"d5":5,"d6":6,"d7":7,"d8":8,"d9":9,"d1":10,"d5":[1],"d1":11})",
      R"("just a text")",
      R"(  42  )",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ExpectSame(JsonDocument::Parse(text).Root(), nlohmann::json::parse(text), "$");
  }
  // Each of these must be refused: a trailing comma, a missing value, a number beyond a double, a
  // byte that is not UTF-8, content after the value, and empty input.
  for (const char* bad : {"[1,]", "{\"a\":}", "[1e400]", "\"\xff\"", "[1] 2", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(JsonDocument::Parse(bad), JsonDocument::Error);
  }
}

// The parsed document of a file takes at most six times the file's bytes, whatever its shape:
// one 12-byte entry per value or key, each at least two bytes of text with its separator.
TEST(JsonDocumentMemory, IsBoundedByTheText) {
  struct Case { std::string text; const char* why; };
  // One-digit numbers are the tightest case: "7," is 2 bytes per value, and a 12-byte entry for
  // each gives exactly 6 times the text. Every other shape spends at least that many bytes per
  // entry.
  const Case cases[] = {
      {"[" + Repeat("\"\",", 100000) + "\"\"]", "empty texts"},
      {"[" + Repeat("7,", 100000) + "7]", "one-digit numbers"},
      {"[" + Repeat("[],", 100000) + "[]]", "empty arrays"},
      {"{" + [] {
         std::string keys;
         for (int i = 0; i < 100000; ++i) keys += "\"k" + std::to_string(i) + "\":0,";
         return keys;
       }() + "\"z\":0}",
       "many keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const JsonDocument doc = JsonDocument::Parse(c.text);
    // 100,000 repeated items plus the final one.
    EXPECT_EQ(doc.Root().size(), 100001u);
    EXPECT_LE(doc.MemoryBytes(), 6 * c.text.size() + 64);  // + the root's entry
  }
}

// A text quoted in a message is cut on a character boundary, never inside one: 64 bytes at
// most inside the quotes, "..." after them when something was left out.
TEST(JsonDocumentDescribe, CutsATextOnACharacterBoundary) {
  struct Case { std::string text; std::string described; const char* why; };
  // 21 of the 3-byte "あ" make 63 bytes, and "a" brings the total to exactly 64, which fits. With
  // 22 of them, byte 64 falls inside the last one, so the cut keeps 63 bytes. Sixteen 4-byte
  // characters fill 64 bytes. After "a", the sixteenth would end at byte 65, so only 15 are kept,
  // 61 bytes in all.
  const Case cases[] = {
      {Repeat("a", 64), "\"" + Repeat("a", 64) + "\"", "64 bytes: whole"},
      {Repeat("a", 65), "\"" + Repeat("a", 64) + "\"...", "65 bytes: cut at 64"},
      {Repeat("あ", 21) + "a", "\"" + Repeat("あ", 21) + "a\"", "64 bytes of 3-byte characters"},
      {Repeat("あ", 22), "\"" + Repeat("あ", 21) + "\"...", "the 64th byte inside the 22nd"},
      {Repeat("\xF0\x9F\x98\x80", 17), "\"" + Repeat("\xF0\x9F\x98\x80", 16) + "\"...",
       "4-byte characters, cut at 64"},
      {"a" + Repeat("\xF0\x9F\x98\x80", 16), "\"a" + Repeat("\xF0\x9F\x98\x80", 15) + "\"...",
       "the cut one byte into a 4-byte character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // dump gives the text as a quoted JSON string, escaped as needed, which is what Parse reads
    // back.
    const std::string json = nlohmann::json(c.text).dump();
    EXPECT_EQ(JsonDocument::Parse(json).Root().Describe(), c.described);
  }
}

// A workbook whose version is a long Japanese text is refused naming the file and the text.
TEST_F(WorkbookFileHostile, ALongVersionTextIsRefusedNamingTheFile) {
  // 22 three-byte characters are 66 bytes, so the version is quoted as its first 21 characters
  // followed by "...".
  ExpectRefused(Replace("\"version\":" + std::to_string(kWorkbookFormatVersion),
                        "\"version\":\"" + Repeat("あ", 22) + "\""),
                "版 \"" + Repeat("あ", 21) + "\"... には対応していません");
}

// Loading asks for memory as it goes; when there is none left the load is refused with 1004
// naming the file, never ended by an abort. Under a tight address-space limit in a child.
TEST_F(WorkbookFileHostile, RunningOutOfMemoryIsARefusal) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
  // 16 MB of empty texts: about 5.6 million values.
  std::string values = "\"values\":[1.5" + Repeat(",\"\"", 5600000) + "]";
  // The formats list must have one entry for each of the 5,600,001 values.
  std::string formats = "\"formats\":[0" + Repeat(",0", 5600000) + "]";
  std::string bytes = Replace("\"values\":[1.5]", values);
  // 13 is the length of "formats":[0].
  bytes.replace(bytes.find("\"formats\":[0]"), 13, formats);
  const std::string big = folder / "big.krvbook";
  WriteBytes(big, bytes);
  // Forking keeps the address-space limit in the child, away from the test runner.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first field of statm is the process's total size in pages. Multiplying by the page size
    // gives the address space in use now.
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    // The child's exit codes tell the parent what happened: 3 means statm could not be read, 4
    // means setrlimit failed, 7 means the limit is not in force, 5 means the load succeeded, 6
    // means a wrong error came back, and 0 is the expected refusal.
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1) ::_exit(3);
    std::fclose(statm);
    // The limit sits 40 MB above current use and is set as both the soft and the hard value.
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    const rlimit limit{now + (rlim_t{40} << 20), now + (rlim_t{40} << 20)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(4);
    // Under a user-mode emulator the limit is not applied: then there is nothing to show.
    void* volatile probe = std::malloc(size_t{64} << 20);  // volatile: never elided
    // A 64 MB block exceeds the 40 MB headroom, so if it is granted the limit has no effect.
    if (probe != nullptr) {
      std::free(probe);
      ::_exit(7);
    }
    try {
      // Parsing 5.6 million values needs far more than the 40 MB left, so the load has to fail
      // part way.
      OpenWorkbook(big);
      ::_exit(5);  // loaded within the limit: the case does not show what it should
    } catch (const RuntimeError& e) {
      const bool named = e.number() == 1004 && e.description().find(big) != std::string::npos;
      ::_exit(named ? 0 : 6);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A signal means the child crashed or aborted instead of refusing the load.
  ASSERT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 7) GTEST_SKIP() << "the address-space limit is not applied here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

// ---- Saving ------------------------------------------------------------------------------

class WorkbookSaveHostile : public WorkbookFileHostile {
 protected:
  // Returns the sorted file names in dir, so comparisons do not depend on iteration order, and any
  // temporary file left behind shows up.
  std::vector<std::string> Entries(const std::filesystem::path& dir) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // A1 changes from 1.5 to 2.5, so a save must write bytes that differ from the file on disk.
  std::shared_ptr<Application> Changed() {
    auto app = OpenWorkbook(base_file);
    app->Book()->Sheet(0)->Store().Set(1, 1, krv::Value(2.5));
    return app;
  }
  // The temporary name used by the saves, beside the target.
  std::string temp = base_file + ".krv-saving";
};

TEST_F(WorkbookSaveHostile, AKilledSaveLeavesTheOldFileAndTheNextSaveRemovesItsTemporaryFile) {
  const std::string old_bytes = ReadBytes(base_file);
  const auto app = Changed();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // killed after writing, before the rename
    // The callback is called at each SaveStep, and a nonzero return is taken as that step's error,
    // as the next test uses. Here the child kills itself at Sync, once the temporary file is
    // written but before the rename.
    SaveWorkbook(*app->Book(), base_file, [](SaveStep s) {
      if (s == SaveStep::Sync) ::raise(SIGKILL);
      return 0;
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadBytes(base_file), old_bytes);
  EXPECT_TRUE(std::filesystem::exists(temp));  // what the kill left

  // The next save in this process must remove the temporary file left by the kill and replace the
  // file with the new bytes.
  SaveWorkbook(*app->Book(), base_file);
  EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"base.krvbook"});
  EXPECT_EQ(OpenWorkbook(base_file)->Book()->Sheet(0)->Store().Get(1, 1).AsDouble(), 2.5);
}

TEST_F(WorkbookSaveHostile, EveryFailingStepRemovesTheTemporaryFile) {
  const std::string old_bytes = ReadBytes(base_file);
  const auto app = Changed();
  // EIO is injected at each step in turn, all on the same changed book. After every failure only
  // the old file may remain.
  for (SaveStep step : {SaveStep::Create, SaveStep::Write, SaveStep::Sync, SaveStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    EXPECT_RUNTIME_ERROR(SaveWorkbook(*app->Book(), base_file,
                                      [step](SaveStep s) { return s == step ? EIO : 0; }),
                         1004);
    EXPECT_EQ(ReadBytes(base_file), old_bytes);
    EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"base.krvbook"});
  }
}

TEST_F(WorkbookSaveHostile, ASaveInProgressIsNotTakenAway) {
  // Another save holds its temporary file: this one fails and leaves it alone.
  const int other = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  const std::string old_bytes = ReadBytes(base_file);
  EXPECT_RUNTIME_ERROR(SaveWorkbook(*Changed()->Book(), base_file), 1004);
  EXPECT_TRUE(std::filesystem::exists(temp));
  EXPECT_EQ(ReadBytes(base_file), old_bytes);
  ::close(other);  // that save ended without removing it: the next save does
  SaveWorkbook(*Changed()->Book(), base_file);
  EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"base.krvbook"});
}

TEST_F(WorkbookSaveHostile, ASymbolicLinkIsFollowedAndStays) {
  std::filesystem::create_directories(folder.path / "real");
  const std::string target = folder / "real/book.krvbook";
  std::filesystem::rename(base_file, target);
  ::chmod(target.c_str(), 0640);
  std::filesystem::create_symlink("real/book.krvbook", base_file);  // relative
  const std::string chain = folder / "chain.krvbook";
  std::filesystem::create_symlink("base.krvbook", chain);  // a link to the link

  // The save goes through two links (chain, then base.krvbook) to real/book.krvbook. It must write
  // the final target, leave both links as links, keep mode 0640, and leave no temporary file in
  // either folder.
  SaveWorkbook(*Changed()->Book(), chain);
  EXPECT_TRUE(std::filesystem::is_symlink(base_file));
  EXPECT_TRUE(std::filesystem::is_symlink(chain));
  EXPECT_EQ(OpenWorkbook(target)->Book()->Sheet(0)->Store().Get(1, 1).AsDouble(), 2.5);
  EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0640));
  EXPECT_EQ(Entries(folder.path / "real"), std::vector<std::string>{"book.krvbook"});
  EXPECT_EQ(Entries(folder.path),
            (std::vector<std::string>{"base.krvbook", "chain.krvbook", "real"}));

  // A loop of links is refused.
  std::filesystem::create_symlink("loop2", folder.path / "loop1");
  // loop1 and loop2 point at each other, so no file can be reached through them.
  std::filesystem::create_symlink("loop1", folder.path / "loop2");
  EXPECT_RUNTIME_ERROR(SaveWorkbook(*Changed()->Book(), folder / "loop1"), 1004);
}

TEST_F(WorkbookSaveHostile, AReadOnlyWorkbookIsRefused) {
  // With the file at 0444, the save must fail with 1004 naming the path, and leave the bytes, the
  // mode and the folder as they were.
  ASSERT_EQ(::chmod(base_file.c_str(), 0444), 0);
  const std::string old_bytes = ReadBytes(base_file);
  try {
    SaveWorkbook(*Changed()->Book(), base_file);
    ADD_FAILURE() << "saved";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 1004);
    EXPECT_NE(e.description().find(base_file), std::string::npos) << e.description();
  }
  EXPECT_EQ(ReadBytes(base_file), old_bytes);
  EXPECT_EQ(std::filesystem::status(base_file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0444));
  EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"base.krvbook"});
}

}  // namespace
}  // namespace krv::workbench::test
