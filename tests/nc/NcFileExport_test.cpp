// The NC file export through the built library: the stand-in's folder browser and text files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/LinkRule.h"
#include "tests/nc/NcProgramHost.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/SharedFolder.h"
#include "tests/support/TempFolder.h"
#include "workbench/Dialogs.h"
#include "workbench/TextFiles.h"

namespace krv::nc {
namespace {

namespace fs = std::filesystem;
using test::Pass;
using workbench::test::ReadBytes;

class NcExport : public test::NcProgramHost {
 protected:
  void SetUp() override {
    NcProgramHost::SetUp();
    boxes->SetDefaultAnswer(workbench::ScriptedMessageBoxes::kFirstButton);
    FanucMaster();
    SetPasses("wsZeroECoords", 14, {{12.3456, 45.6789, 0.1234}, {12.3, 45.6, 0.1}});
    ChooseStages({"歯面粗2_1"});
    ASSERT_EQ(CreateCoord(), 0);
    Set("ToggleButton1", Value(true));
    Set("ToggleButton2", Value(true));
    Set("ToggleButton3", Value(true));
    Set("ComboBox15", Value("txt"));
    fs::create_directories(out);
    boxes->ClearBoxes();
  }
  void ExportCoord() {
    host->Dialogs().Choose(out.string());
    Call("NcFileExport_ExportCoordNcPrograms");
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Prompts() const {
    std::vector<std::string> p;
    for (const auto& b : boxes->Boxes()) p.push_back(b.prompt);
    return p;
  }
  std::string Golden() const {
    return ReadBytes(std::string(krv::test::BuildPath("KRV_NC_GOLDEN_DIR")) +
                     "/fanuc_rough2/O6014.txt");
  }
  fs::path out = folder.path / "nc";
};

TEST_F(NcExport, CoordinateProgramFileEqualsTheGolden) {
  ExportCoord();
  EXPECT_EQ(Files(), std::vector<std::string>{"O6014.txt"});
  EXPECT_EQ(ReadBytes((out / "O6014.txt").string()), Golden());
  EXPECT_EQ(Prompts(), std::vector<std::string>{"O6014 を作成しました。"});
  EXPECT_EQ(boxes->Boxes()[0].style, 64);
  ASSERT_EQ(host->Dialogs().Calls().size(), 1u);
  EXPECT_EQ(host->Dialogs().Calls()[0].title, "座標情報NCプログラムを格納するフォルダを選んでください");
  EXPECT_EQ(host->Dialogs().Calls()[0].options, 17);
  EXPECT_EQ(Sheet("wsCoordNcProgram")->Visible(), 0);
}

// A program sheet with no program (as a job load leaves both) is not exported: one box says
// that no program has been created and names the create button; no folder is asked for and
// no file is written.
TEST_F(NcExport, AnEmptyProgramSheetSaysNoProgramWasCreated) {
  const std::string kCreate =
      "が作成されていません。\r\nNC出力フォームの「NCプログラム作成」ボタンで作成して下さい。"
      "\r\n処理を中止します。";
  Sheet("wsCoordNcProgram")->Unprotect();
  Sheet("wsCoordNcProgram")->Range("B1:X100")->ClearContents();
  struct Case {
    const char* command;
    const char* program;
  };
  for (const Case c : {Case{"NcFileExport_ExportCoordNcPrograms", "座標情報NCプログラム"},
                       Case{"NcFileExport_ExportMainNcProgram", "メインNCプログラム"}}) {
    SCOPED_TRACE(c.command);
    boxes->ClearBoxes();
    host->Dialogs().Choose(out.string());
    Call(c.command);
    EXPECT_EQ(Prompts(), std::vector<std::string>{c.program + kCreate});
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].style, 16);
    EXPECT_TRUE(host->Dialogs().Calls().empty());
    EXPECT_TRUE(Files().empty());
  }
}

TEST_F(NcExport, NoToOverwritingKeepsTheFile) {
  workbench::test::WriteBytes((out / "O6014.txt").string(), "old\r\n");
  boxes->Queue(host::vbNo);
  ExportCoord();
  EXPECT_EQ(ReadBytes((out / "O6014.txt").string()), "old\r\n");
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"O6014 は既に存在します。\r\n上書きしますか？",
                                                 "O6014 の上書きを中止しました。"}));
  EXPECT_EQ(boxes->Boxes()[0].style, 36);
  EXPECT_EQ(boxes->Boxes()[0].title, std::optional<std::string>(""));
  boxes->ClearBoxes();
  boxes->Queue(host::vbYes);
  ExportCoord();
  EXPECT_EQ(ReadBytes((out / "O6014.txt").string()), Golden());
}

// A fault at the write or at the rename keeps the old file and leaves no temporary file.
TEST_F(NcExport, FailedWriteKeepsTheOldFile) {
  for (workbench::FileStep step : {workbench::FileStep::Write, workbench::FileStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    workbench::test::WriteBytes((out / "O6014.txt").string(), "old\r\n");
    app->Files()->SetFaultHook([step](workbench::FileStep s, int32_t nth) {
      return s == step && nth == (step == workbench::FileStep::Write ? 3 : 1) ? 28 : 0;
    });
    boxes->ClearBoxes();
    boxes->Queue(host::vbYes);
    ExportCoord();
    app->Files()->SetFaultHook({});
    EXPECT_EQ(ReadBytes((out / "O6014.txt").string()), "old\r\n");
    EXPECT_EQ(Files(), std::vector<std::string>{"O6014.txt"});
    ASSERT_EQ(boxes->Boxes().size(), 2u);
    EXPECT_TRUE(boxes->Boxes()[1].prompt.ends_with("\r\n処理を中止します。"));
    EXPECT_EQ(boxes->Boxes()[1].style, 16);
  }
}

// Every failure to write a file ends the command with one box (its cause and
// "処理を中止します。", critical icon): nothing is written, an existing file stays as it was, and
// the steps after the write do not run (no further file, no sheet shown or hidden).
TEST_F(NcExport, EveryFailedWriteEndsTheCommandAloud) {
  // Two coordinate programs: rough 2 (O6014, column B), then rough 1 (O6013, column D).
  SetPasses("wsZeroECoords", 8, {{1.5, 2.5, 0.5}});
  ChooseStages({"歯面粗2_1", "歯面粗1_1"});
  ASSERT_EQ(CreateCoord(), 0);
  ASSERT_EQ(ColumnTexts("wsCoordNcProgram", 4, 2)[1], "O6013(ROUGH1)");
  struct Case {
    const char* why;
    std::function<void()> arrange;  // may change `chosen`
    const char* cause;              // the start of the box's text
    bool old_file;                  // O6014.txt holds "old" before and after
  };
  fs::path chosen = out;
  const std::vector<Case> cases = {
      {"folder missing", [&] { chosen = out / "gone"; }, "パスが見つかりません。", false},
      {"a folder at the file's name", [&] { fs::create_directory(out / "O6014.txt"); },
       "パス名が無効です。", false},
      {"no write permission",
       [&] {
         app->Files()->SetFaultHook(
             [](workbench::FileStep s, int32_t) {
               return s == workbench::FileStep::Create ? EACCES : 0;
             });
       },
       "書き込みできません。", true},
      {"a write error midway",
       [&] {
         app->Files()->SetFaultHook(
             [](workbench::FileStep s, int32_t nth) {
               return s == workbench::FileStep::Write && nth == 5 ? EIO : 0;
             });
       },
       "デバイス I/O エラーです。", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(out);
    fs::create_directories(out);
    chosen = out;
    if (c.old_file) workbench::test::WriteBytes((out / "O6014.txt").string(), "old\r\n");
    c.arrange();
    const auto before = Files();
    Sheet("wsCoordNcProgram")->SetVisible(-1);
    Sheet("wsMainNcProgram")->SetVisible(-1);
    for (const char* command :
         {"NcFileExport_ExportCoordNcPrograms", "NcFileExport_ExportMainNcProgram"}) {
      SCOPED_TRACE(command);
      if (std::string(command).find("Main") != std::string::npos) {
        SetCell("wsMainNcProgram", "B3", Value("O6014(MAIN)"));  // the same file name
        for (int r = 4; r <= 9; ++r)
          SetCell("wsMainNcProgram", ("B" + std::to_string(r)).c_str(), Value("G90"));
        Set("ComboBox14", Value("txt"));
      }
      boxes->ClearBoxes();
      if (c.old_file) boxes->Queue(host::vbYes);
      host->Dialogs().Choose(chosen.string());
      Call(command);
      std::vector<std::string> prompts = Prompts();
      if (c.old_file) {
        ASSERT_EQ(prompts.size(), 2u);
        EXPECT_EQ(prompts[0], "O6014 は既に存在します。\r\n上書きしますか？");
        prompts.erase(prompts.begin());
      }
      std::string shown;
      for (const std::string& p : prompts) shown += "[" + p + "]";
      ASSERT_EQ(prompts.size(), 1u) << shown;
      EXPECT_TRUE(prompts[0].starts_with(c.cause)) << prompts[0];
      EXPECT_TRUE(prompts[0].ends_with("\r\n処理を中止します。")) << prompts[0];
      EXPECT_EQ(boxes->Boxes().back().style, 16);
      EXPECT_EQ(Files(), before);  // O6013 not written either
      if (c.old_file) {
        EXPECT_EQ(ReadBytes((out / "O6014.txt").string()), "old\r\n");
      }
      EXPECT_EQ(Sheet("wsCoordNcProgram")->Visible(), -1);
      EXPECT_EQ(Sheet("wsMainNcProgram")->Visible(), -1);
    }
    app->Files()->SetFaultHook({});
  }
}

// A process name the code page cannot hold: the message names the line and the character.
TEST_F(NcExport, UnencodableCharacterWritesNothing) {
  SetCell("wsDbLink", "K4", Value("한"));
  ASSERT_EQ(CreateCoord(), 0);
  ExportCoord();
  EXPECT_TRUE(Files().empty());
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_NE(boxes->Boxes()[0].prompt.find("2 行目"), std::string::npos);
  EXPECT_NE(boxes->Boxes()[0].prompt.find("한"), std::string::npos);
  EXPECT_TRUE(boxes->Boxes()[0].prompt.ends_with("\r\n処理を中止します。"));
}

// Headers that give no usable file name are refused and nothing is written.
TEST_F(NcExport, UnsafeNamesAreRefused) {
  struct Case {
    const char* header;
    const char* prefix;
    const char* extension;
    const char* shown;
  };
  const Case cases[] = {
      {";../x;", "False", "txt", "../x.txt"}, {"O..", "False", "txt", "...txt"},
      {"(MAIN)", "False", "txt", ".txt"},     {"(MAIN)", "True", "txt", "O.txt"},
      {"O1000", "False", "t/x", "1000.t/x"},  {"O-1", "False", "txt", "-1.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    SetCell("wsMainNcProgram", "B3", Value(c.header));
    boxes->ClearBoxes();
    std::vector<Value> args{Value(out.string()), Value("ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ"), Value(int16_t{3}),
                            Value(int16_t{2}), Value("False"), Value("False"), Value(c.prefix),
                            Value(c.extension)};
    Call("NcFileExport_WriteNcFile", args);
    const std::string shown(c.shown);
    if (shown == "-1.txt") {  // a sign is a usable name character
      EXPECT_EQ(Prompts(), std::vector<std::string>{"-1 を作成しました。"});
      fs::remove(out / "-1.txt");
      continue;
    }
    EXPECT_EQ(Prompts(), std::vector<std::string>{"ファイル名「" + shown + "」は使えません。\r\n処理を中止します。"});
    EXPECT_TRUE(Files().empty());
  }
}

// Another user's link to a private folder, in a shared folder with the sticky bit beside the
// workbook, is picked in the folder browser: the export asks nothing about the file behind it,
// refuses the write naming the link, its owner and where it points, and writes nothing there.
TEST_F(NcExport, AnotherUsersFolderLinkPickedInTheBrowserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links owned by another user";
  const fs::path shared = folder.path / "sticky", hidden = folder.path / "private";
  krv::test::MakeFolder(shared, 01777);
  krv::test::MakeFolder(hidden, 0700);
  workbench::test::WriteBytes((hidden / "O6014.txt").string(), "old\r\n");
  krv::test::MakeLink(hidden, shared / "folder", krv::test::kLinkOwner);
  const std::string chosen = (shared / "folder").string();
  host->Dialogs().Choose(chosen);
  Call("NcFileExport_ExportCoordNcPrograms");
  EXPECT_EQ(ReadBytes((hidden / "O6014.txt").string()), "old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(hidden), fs::directory_iterator()), 1);
  const std::string file = chosen + "/O6014.txt";
  EXPECT_EQ(Prompts(), std::vector<std::string>{
                           "書き込みできません。 (" + file + ": " +
                           krv::test::RefusedWriteText(chosen, UserName(krv::test::kLinkOwner),
                                                       hidden.string()) +
                           ")\r\n処理を中止します。"});
}

TEST_F(NcExport, CancelledFolderWritesNothing) {
  host->Dialogs().Cancel();
  Sheet("wsCoordNcProgram")->SetVisible(-1);
  Call("NcFileExport_ExportCoordNcPrograms");
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(Prompts(), std::vector<std::string>{"処理を中止します。"});
  EXPECT_EQ(boxes->Boxes()[0].style, 16);
  EXPECT_EQ(Sheet("wsCoordNcProgram")->Visible(), -1);
  // The next command's dialog works again.
  ExportCoord();
  EXPECT_EQ(Files(), std::vector<std::string>{"O6014.txt"});
}

// The folder choice and the word reader's procedures through their own entries.
TEST_F(NcExport, FolderChoiceAndWordReaderEntries) {
  host->Dialogs().Choose(out.string());
  Call("NcFileExport_ChooseNcFolder");
  EXPECT_TRUE(boxes->Boxes().empty());
  EXPECT_EQ(host->Dialogs().Calls().size(), 1u);
  host->Dialogs().Cancel();
  Call("NcFileExport_ChooseNcFolder");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"処理を中止します。"});
  EXPECT_TRUE(Files().empty());

  boxes->ClearBoxes();
  Call("NcWordReader_TestNcWordValue");
  EXPECT_TRUE(boxes->Boxes().empty());
  EXPECT_EQ(
      ToText(Call("NcWordReader_NcWordValue", std::string("O6014(ROUGH2)"), std::string("O"))),
      "6014");
  EXPECT_EQ(
      ToText(Call("NcWordReader_NcWordString", std::string("M98P6044(X1)"), std::string("P"))),
      "6044");
}

TEST_F(NcExport, ParseProgramNumberAndAlignmentColumns) {
  struct Case {
    const char* line;
    const char* number;  // nullptr: Empty
  };
  const Case cases[] = {{"O1000(OUTER O-RING)", "1000"}, {"O12O34", "34"}, {"O12(O34)O56", "56"},
                        {"O-1.5", "-1.5"}, {"O12 34", "12"}, {"O1.2.3", "1.2.3"},
                        {"o1000", nullptr}, {"%", nullptr}, {"(O1)", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Value v = Call("NcFileExport_ParseProgramNumber", std::string(c.line), std::string("O"));
    if (c.number == nullptr) {
      EXPECT_TRUE(v.IsEmpty());
    } else {
      EXPECT_EQ(ToText(v), c.number);
    }
  }
  // Column B holds O6014, not an alignment program; O6021 in D is one.
  SetCell("wsCoordNcProgram", "D2", Value("O6021(ALIGN-R2)"));
  SetCell("wsCoordNcProgram", "F2", Value(";ABC;"));
  EXPECT_FALSE(EqualsTrue(Call("NcFileExport_IsAlignmentProgramColumn", int16_t{2}, int16_t{2})));
  EXPECT_TRUE(EqualsTrue(Call("NcFileExport_IsAlignmentProgramColumn", int16_t{2}, int16_t{4})));
  EXPECT_FALSE(EqualsTrue(Call("NcFileExport_IsAlignmentProgramColumn", int16_t{2}, int16_t{6})));
  Set("TextBox_C_CENT_FINISH", Value("ABC"));
  EXPECT_TRUE(EqualsTrue(Call("NcFileExport_IsAlignmentProgramColumn", int16_t{2}, int16_t{6})));
}

}  // namespace
}  // namespace krv::nc
