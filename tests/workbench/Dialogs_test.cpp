// The file dialogs and the shell's folder browser, answered from a script.
#include "workbench/Dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "host/Constants.h"
#include "runtime/LinkRule.h"
#include "tests/support/Assertions.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/SharedFolder.h"
#include "tests/support/TempFolder.h"
#include "workbench/Script.h"
#include "workbench/TextFiles.h"

namespace krv::workbench {
namespace {

namespace fs = std::filesystem;

TEST(FileDialogs, OpenDialogReturnsTheScriptedFilesAndRecordsTheCall) {
  const auto dialogs = ScriptedDialogs::Create();
  dialogs->ChooseSeveral({"/jobs/a.accdb", "/jobs/b.accdb"});
  dialogs->Cancel();
  const host::FileDialogRef d = dialogs->FileDialog(host::msoFileDialogOpen);
  d->SetInitialFileName("/jobs/");
  EXPECT_EQ(d->Show(), host::kDialogChosen);
  ASSERT_EQ(d->SelectedItemsCount(), 2);
  EXPECT_EQ(d->SelectedItems(1), "/jobs/a.accdb");
  EXPECT_RUNTIME_ERROR(d->SelectedItems(3), 5);
  EXPECT_RUNTIME_ERROR(d->SelectedItems(0), 5);

  // The host keeps one dialog per type: a second FileDialog(1) is the same one.
  EXPECT_EQ(dialogs->FileDialog(host::msoFileDialogOpen), d);
  EXPECT_EQ(d->Show(), host::kDialogCancelled);
  EXPECT_EQ(d->SelectedItemsCount(), 0);

  ASSERT_EQ(dialogs->Calls().size(), 2u);
  EXPECT_EQ(dialogs->Calls()[0].kind, DialogKind::FileOpen);
  EXPECT_EQ(dialogs->Calls()[0].initial, "/jobs/");
  EXPECT_EQ(dialogs->Calls()[0].chosen.size(), 2u);
  EXPECT_TRUE(dialogs->Calls()[1].chosen.empty());
}

TEST(FileDialogs, FolderPickerReturnsOnePath) {
  const auto dialogs = ScriptedDialogs::Create();
  auto factory = dialogs->FileDialogFactory();
  dialogs->ChooseSeveral({"/export/src", "/export/other"});
  const host::FileDialogRef d = factory(host::msoFileDialogFolderPicker);
  d->SetTitle("エクスポート先");
  EXPECT_FALSE(d->AllowMultiSelect());
  EXPECT_EQ(d->Show(), host::kDialogChosen);
  ASSERT_EQ(d->SelectedItemsCount(), 1);
  EXPECT_EQ(d->SelectedItems(1), "/export/src");
  EXPECT_EQ(dialogs->Calls()[0].title, "エクスポート先");
  EXPECT_RUNTIME_ERROR(factory(2), 5);
}

TEST(FileDialogs, ADialogWithNoAnswerQueuedIsRecordedAndFails) {
  const auto dialogs = ScriptedDialogs::Create();
  EXPECT_THROW(dialogs->FileDialog(host::msoFileDialogOpen)->Show(), ScriptError);
  EXPECT_EQ(dialogs->Unanswered(), 1);
  ASSERT_EQ(dialogs->Calls().size(), 1u);
  EXPECT_FALSE(dialogs->Calls()[0].answered);
}

// root/nc, root/file.txt, root/link_in -> root/nc, root/link_out -> outside, outside/,
// and rootevil/ beside root, whose name starts like the root's.
struct FolderBrowser : ::testing::Test {
  test::TempFolder tmp;
  std::string root = tmp / "root";
  std::shared_ptr<ScriptedDialogs> dialogs = ScriptedDialogs::Create();

  FolderBrowser() {
    fs::create_directories(tmp.path / "root" / "nc");
    fs::create_directories(tmp.path / "outside" / "sub");
    fs::create_directories(tmp.path / "rootevil");
    test::WriteBytes(tmp / "root/file.txt", "x");
    fs::create_directory_symlink(tmp.path / "root" / "nc", tmp.path / "root" / "link_in");
    fs::create_directory_symlink(tmp.path / "outside", tmp.path / "root" / "link_out");
  }

  std::optional<std::string> Browse(const std::string& answer) {
    dialogs->Choose(answer);
    const host::FolderRef folder =
        dialogs->Shell()->BrowseForFolder(0, "メインNCプログラムを格納するフォルダを選んでください",
                                          host::kBifReturnOnlyFsDirs + host::kBifEditBox, root);
    if (!folder) return std::nullopt;
    return folder->Items()->Item()->Path();
  }
};

// The folder comes back as it was chosen, "." and ".." folded by name and a link kept: the
// program that writes there meets the link and applies the rule for links to it.
TEST_F(FolderBrowser, AcceptsTheRootAndFoldersBelowIt) {
  struct Case {
    std::string answer;
    std::string path;
  };
  const Case cases[] = {
      {root, root},
      {root + "/", root},
      {root + "/nc", root + "/nc"},
      {"nc", root + "/nc"},  // typed, relative to the root
      {root + "/nc/../nc", root + "/nc"},
      {root + "/./nc/", root + "/nc"},
      {root + "/link_in", root + "/link_in"},            // a link that stays inside
      {root + "/新しいフォルダ", root + "/新しいフォルダ"},  // typed new name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(Browse(c.answer), c.path);
  }
  EXPECT_EQ(dialogs->Calls().back().options, 17);
  EXPECT_EQ(dialogs->Calls().back().initial, root);
}

TEST_F(FolderBrowser, RefusesEveryPathThatLeadsOutOfTheRoot) {
  const std::string cases[] = {
      root + "/..",
      root + "/nc/../../outside",
      root + "/link_out",
      root + "/link_out/sub",
      root + "/missing/../link_out",  // ".." folded first lands on the link
      root + "/missing/../../outside",
      tmp / "rootevil",
      tmp / "outside",
      "/",
      root + "/file.txt",  // a file is no folder
  };
  for (const auto& answer : cases) {
    SCOPED_TRACE(answer);
    EXPECT_EQ(Browse(answer), std::nullopt);
    EXPECT_TRUE(dialogs->Calls().back().refused);
    EXPECT_TRUE(dialogs->Calls().back().chosen.empty());
  }
}

// Another user's link to a private folder, in a shared folder with the sticky bit below the
// root, is picked as a user picks it: the browser returns the link, and the NC file's writer
// refuses it, naming the link, its owner and where it points. The file behind it is neither
// reported as there nor written.
TEST_F(FolderBrowser, AnotherUsersLinkPickedInASharedFolderIsRefusedByTheWriter) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links owned by another user";
  const fs::path shared = fs::path(root) / "sticky", hidden = fs::path(root) / "private";
  krv::test::MakeFolder(shared, 01777);
  krv::test::MakeFolder(hidden, 0700);
  test::WriteBytes((hidden / "O6000.txt").string(), "old\r\n");
  krv::test::MakeLink(hidden, shared / "folder", krv::test::kLinkOwner);
  const std::string chosen = (shared / "folder").string();
  ASSERT_EQ(Browse(chosen), chosen);
  const std::string file = chosen + "/O6000.txt";
  FileSystem files;
  EXPECT_FALSE(files.FileExists(file));
  EXPECT_FALSE(files.FolderExists(chosen));
  EXPECT_RUNTIME_ERROR_DESCRIPTION(
      files.CreateTextFile(file), 70,
      "書き込みできません。 (" + file + ": " +
          krv::test::RefusedWriteText(chosen, UserName(krv::test::kLinkOwner), hidden.string()) +
          ")");
  EXPECT_EQ(test::ReadBytes((hidden / "O6000.txt").string()), "old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(hidden), fs::directory_iterator()), 1);
}

// A path the browser cannot open is named, with the cause, in a box of the browser's own
// before it returns Nothing (the program then says only that it stops), and in the refusal the
// script runner reports: a link that leads round in a loop, and a folder below it. A path the
// browser does not offer (outside the root) shows no box: a user cannot pick it there.
TEST_F(FolderBrowser, APathItCannotOpenIsNamedInABoxOfItsOwn) {
  fs::create_symlink("loop2", tmp.path / "root" / "loop1");
  fs::create_symlink("loop1", tmp.path / "root" / "loop2");
  const auto boxes = std::make_shared<krv::test::AnsweringBoxes>();
  boxes->default_answer = host::vbOK;
  dialogs->ShowBoxesThrough(boxes);
  const std::string loop = root + "/loop1";
  const std::string cause = std::strerror(ELOOP);  // "Too many levels of symbolic links"
  for (const std::string& chosen : {loop, loop + "/nc"}) {
    SCOPED_TRACE(chosen);
    boxes->boxes.clear();
    EXPECT_EQ(Browse(chosen), std::nullopt);
    EXPECT_TRUE(dialogs->Calls().back().refused);
    EXPECT_EQ(dialogs->Refusals().back(),
              "choose " + chosen + ": " + chosen + " cannot be opened: " + cause);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].prompt, "フォルダー " + chosen +
                                          " を開けません: シンボリックリンクが循環しているか、"
                                          "たどるリンクが多すぎます (" + cause + ")");
    EXPECT_EQ(boxes->boxes[0].style, host::vbCritical);
    EXPECT_EQ(boxes->boxes[0].title, std::optional<std::string>("フォルダーの参照"));
  }
  boxes->boxes.clear();
  EXPECT_EQ(Browse(root + "/link_out"), std::nullopt);
  EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(FolderBrowser, CancelReturnsNothing) {
  dialogs->Cancel();
  EXPECT_EQ(dialogs->Shell()->BrowseForFolder(0, "?", 17, root), nullptr);
  EXPECT_FALSE(dialogs->Calls().back().refused);
}

}  // namespace
}  // namespace krv::workbench
