// Hostile workbook files, each built here by a small generator: every one is refused with
// 1004 naming the file, without a crash, a hang or a large allocation, and nothing is
// written. Hostile saves: a failure at any step, a kill, a save that another save is holding,
// a symbolic link and a read-only file.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/Errors.h"
#include "tests/support/Assertions.h"
#include "tests/workbench/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/WorkbookFile.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::test {
namespace {

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

class WorkbookFileHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto app = Application::CreateEmpty(folder.path.string(), "base.krvbook");
    Workbook& b = *app->Book();
    b.AddWorksheet("wsA", "A", 0);
    b.AddWorksheet("wsB", "B", 0);
    b.Sheet(0)->Store().Set(1, 1, krv::Value(1.5));
    SaveWorkbook(b, base_file);
    base = ReadBytes(base_file);
    base.pop_back();  // the final line end
  }

  // The base document with `from` (which must be in it) replaced.
  std::string Replace(const std::string& from, const std::string& to) const {
    std::string s = base;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from << " in " << base;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  }

  // Opens `bytes` as a file: 1004 naming the file and holding `what`, the file unchanged.
  void ExpectRefused(const std::string& bytes, const std::string& what) {
    const std::string bad = folder / "bad.krvbook";
    WriteBytes(bad, bytes);
    try {
      OpenWorkbook(bad);
      ADD_FAILURE() << "opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004);
      EXPECT_NE(e.description().find(bad), std::string::npos) << e.description();
      EXPECT_NE(e.description().find(what), std::string::npos) << e.description();
      EXPECT_LT(e.description().size(), 1000u);
    }
    EXPECT_EQ(ReadBytes(bad), bytes);
  }

  TempFolder folder;
  std::string base_file = folder / "base.krvbook";
  std::string base;
};

TEST_F(WorkbookFileHostile, TheBaseDocumentOpens) {
  const auto app = OpenWorkbook(base_file);
  EXPECT_EQ(app->Book()->Sheet(0)->Store().Get(1, 1).AsDouble(), 1.5);
}

// Component names follow the macro language: an ASCII letter, then ASCII letters, digits or
// "_", 31 characters at most. The refusal shows the name spelled out, never its raw bytes.
TEST_F(WorkbookFileHostile, ComponentNamesOutsideTheMacroLanguagesRuleAreRefused) {
  auto with_component = [&](const std::string& name) {
    return Replace("\"components\":[]",
                   "\"components\":[{\"name\":\"" + name + "\",\"type\":1,\"text\":\"x\"}]");
  };
  const std::string rlo = "\xE2\x80\xAE";  // U+202E, right-to-left override
  struct Case { std::string name; std::string shown; };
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
  WriteBytes(folder / "ok.krvbook", with_component(std::string(31, 'a')));
  EXPECT_EQ(OpenWorkbook(folder / "ok.krvbook")->Book()->VBComponents(1)->Name(),
            std::string(31, 'a'));
}

TEST_F(WorkbookFileHostile, MalformedDocumentsAreRefusedNamingTheField) {
  const std::string deep_array = Repeat("[", 60000) + "1" + Repeat("]", 60000);
  const std::string deep_object = Repeat("{\"a\":", 100000) + "1" + Repeat("}", 100000);
  struct Case { std::string bytes; std::string what; const char* why; };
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectRefused(c.bytes, c.what);
  }
  // Areas that touch without overlapping are fine.
  WriteBytes(folder / "ok.krvbook",
             Replace("\"merged\":[]", "\"merged\":[\"A1:B2\",\"C1:D2\",\"A3:D3\",\"E1:E9\"]"));
  EXPECT_EQ(OpenWorkbook(folder / "ok.krvbook")->Book()->Sheet(0)->MergedAreas().size(), 4u);
}

TEST_F(WorkbookFileHostile, AFileBeyondTheSizeLimitIsRefusedBeforeItIsRead) {
  // A sparse file: its size is beyond the limit, its blocks are never written.
  const std::string huge = folder / "huge.krvbook";
  WriteBytes(huge, base);
  std::filesystem::resize_file(huge, kMaxWorkbookFileBytes + 1);
  EXPECT_RUNTIME_ERROR(OpenWorkbook(huge), 1004);
  try {
    OpenWorkbook(huge);
  } catch (const RuntimeError& e) {
    EXPECT_NE(e.description().find(std::to_string(kMaxWorkbookFileBytes)), std::string::npos)
        << e.description();
  }
  EXPECT_EQ(std::filesystem::file_size(huge), kMaxWorkbookFileBytes + 1);
}

// ---- Saving ------------------------------------------------------------------------------

class WorkbookSaveHostile : public WorkbookFileHostile {
 protected:
  std::vector<std::string> Entries(const std::filesystem::path& dir) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::shared_ptr<Application> Changed() {
    auto app = OpenWorkbook(base_file);
    app->Book()->Sheet(0)->Store().Set(1, 1, krv::Value(2.5));
    return app;
  }
  std::string temp = base_file + ".krv-saving";
};

TEST_F(WorkbookSaveHostile, AKilledSaveLeavesTheOldFileAndTheNextSaveRemovesItsTemporaryFile) {
  const std::string old_bytes = ReadBytes(base_file);
  const auto app = Changed();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // killed after writing, before the rename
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

  SaveWorkbook(*app->Book(), base_file);
  EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"base.krvbook"});
  EXPECT_EQ(OpenWorkbook(base_file)->Book()->Sheet(0)->Store().Get(1, 1).AsDouble(), 2.5);
}

TEST_F(WorkbookSaveHostile, EveryFailingStepRemovesTheTemporaryFile) {
  const std::string old_bytes = ReadBytes(base_file);
  const auto app = Changed();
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
  std::filesystem::create_symlink("loop1", folder.path / "loop2");
  EXPECT_RUNTIME_ERROR(SaveWorkbook(*Changed()->Book(), folder / "loop1"), 1004);
}

TEST_F(WorkbookSaveHostile, AReadOnlyWorkbookIsRefused) {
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
