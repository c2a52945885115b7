// The export of the project's components through the built library: one file per component
// with the extension of its kind, a component that cannot be written (or whose name the macro
// language does not allow) passed over and named in the closing box, and a cancelled folder
// dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/archive/MenuHost.h"
#include "workbench/Components.h"
#include "workbench/Dialogs.h"

namespace krv::test {
namespace {

namespace fs = std::filesystem;

// The extension of each component kind; any other kind is written as text.
const std::map<int32_t, std::string> kExtensions = {
    {1, ".bas"}, {2, ".cls"}, {3, ".frm"}, {100, ".txt"}};
std::string ExtensionOf(int32_t type) {
  const auto it = kExtensions.find(type);
  return it == kExtensions.end() ? ".txt" : it->second;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ComponentExport : public MenuHost {
 protected:
  void PrepareWorkbook() override {
    // A designer (kind 11) besides the template's modules, classes, forms and documents.
    auto book = app->Book();
    book->AddVBComponent(std::make_shared<workbench::Component>(
        book->weak_from_this(), "Designer1", 11, "Begin Designer1\nEnd"));
    fs::create_directories(target);
  }
  std::vector<std::shared_ptr<host::VBComponent>> Components() {
    std::vector<std::shared_ptr<host::VBComponent>> all;
    for (int32_t i = 1; i <= app->Book()->VBComponentsCount(); ++i)
      all.push_back(app->Book()->VBComponents(i));
    return all;
  }
  std::vector<std::string> DebugLinesStartingWith(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const auto& line : host->DebugLines())
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }
  fs::path target = folder.path / "export";
};

TEST_F(ComponentExport, EveryComponentGoesToOneFileWithItsKindsExtension) {
  std::map<int32_t, int> kinds;
  for (const auto& c : Components()) ++kinds[c->Type()];
  // The template holds every kind of component.
  for (int32_t type : {1, 2, 3, 100, 11}) EXPECT_GT(kinds[type], 0) << type;

  host->Dialogs().Choose(target.string());
  boxes->Queue(host::vbOK);
  Call("NavigationModule_ExportProjectComponents");

  const auto components = Components();
  for (const auto& c : components) {
    const fs::path file = target / (c->Name() + ExtensionOf(c->Type()));
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(components.size()));
  EXPECT_EQ(ReadFile(target / "JobList.bas"), "Attribute VB_Name = \"JobList\"\r\nOption Explicit\r\n");
  EXPECT_TRUE(fs::is_regular_file(target / "GearGeometry.cls"));
  EXPECT_TRUE(fs::is_regular_file(target / "NcOutputForm.frm"));
  EXPECT_TRUE(fs::is_regular_file(target / "ThisWorkbook.txt"));
  EXPECT_TRUE(fs::is_regular_file(target / "wsMenu.txt"));
  EXPECT_TRUE(fs::is_regular_file(target / "Designer1.txt"));

  const auto& calls = host->Dialogs().Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, workbench::DialogKind::FolderPicker);
  EXPECT_EQ(calls[0].title, "エクスポート先のフォルダ（Google Drive同期フォルダ等）を選択してください");
  EXPECT_FALSE(calls[0].allow_multi_select);

  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt,
            "全モジュールのエクスポートが完了しました！\r\n保存先: " + target.string() + "/");
  EXPECT_EQ(boxes->Boxes()[0].style, 64);
  EXPECT_FALSE(boxes->Boxes()[0].title.has_value());
  EXPECT_TRUE(app->ScreenUpdating());
  EXPECT_TRUE(DebugLinesStartingWith("エラー発生").empty());
}

TEST_F(ComponentExport, AComponentThatFailsIsNamedAndTheOthersGoOn) {
  // A folder where GearMath's file would go: its export cannot replace it.
  fs::create_directories(target / "GearMath.bas");
  host->Dialogs().Choose(target.string());
  boxes->Queue(host::vbOK);
  Call("NavigationModule_ExportProjectComponents");

  // The cause as the host reports a file it cannot create: the path/file access error, for
  // the path the export was given, saying that a folder stands at that name.
  const std::string description = "パス名が無効です。 (" + (target / "GearMath.bas").string() +
                                   ": フォルダーです (ファイルではありません))";
  const auto errors = DebugLinesStartingWith("エラー発生: ");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "エラー発生: GearMath (" + description + ")");

  EXPECT_TRUE(fs::is_directory(target / "GearMath.bas"));
  for (const auto& c : Components()) {
    if (c->Name() == "GearMath") continue;
    EXPECT_TRUE(fs::is_regular_file(target / (c->Name() + ExtensionOf(c->Type())))) << c->Name();
  }
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].prompt, "1 件のモジュールをエクスポートできませんでした。\r\n"
                                      "・GearMath (" + description + ")\r\n"
                                      "保存先: " + target.string() + "/");
  EXPECT_EQ(boxes->Boxes()[0].style, 16);
  EXPECT_FALSE(boxes->Boxes()[0].title.has_value());
  EXPECT_TRUE(app->ScreenUpdating());
}

TEST_F(ComponentExport, EveryComponentFailingIsCountedAndTheFirstTwentyNamed) {
  // The folder is missing: nothing can be written.
  host->Dialogs().Choose((folder.path / "missing").string());
  boxes->Queue(host::vbOK);
  Call("NavigationModule_ExportProjectComponents");
  const auto components = Components();
  const std::size_t count = components.size();
  ASSERT_GT(count, 20u);
  EXPECT_EQ(DebugLinesStartingWith("エラー発生: ").size(), count);
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  const std::string& prompt = boxes->Boxes()[0].prompt;
  EXPECT_EQ(prompt.rfind(std::to_string(count) + " 件のモジュールをエクスポートできませんでした。\r\n", 0),
            0u);
  // One line per failed component, in project order, for the first twenty; the rest counted.
  std::size_t at = 0;
  for (std::size_t i = 0; i < 20; ++i) {
    const std::string line = "\r\n・" + components[i]->Name() + " (";
    const std::size_t found = prompt.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in " << prompt;
    at = found + line.size();
  }
  EXPECT_EQ(prompt.find("\r\n・" + components[20]->Name() + " ("), std::string::npos);
  EXPECT_NE(prompt.find("\r\nほか " + std::to_string(count - 20) + " 件\r\n保存先: ", at),
            std::string::npos)
      << prompt;
  EXPECT_EQ(boxes->Boxes()[0].style, 16);
}

// A component as another host may hand it over: any name at all. Its export writes the file
// it is given, so a name that escaped the rule would show in the folder.
class AnyNamedComponent final : public host::VBComponent {
 public:
  explicit AnyNamedComponent(std::string name) : name_(std::move(name)) {}
  std::string Name() override { return name_; }
  int32_t Type() override { return 1; }
  void Export(const std::string& path) override { std::ofstream(path) << "x"; }

 private:
  std::string name_;
};

// Names the macro language does not allow are not written, and the box names each of them,
// spelled out where they are not printable ASCII.
TEST_F(ComponentExport, NamesOutsideTheMacroLanguagesRuleAreNotWrittenAndAreNamed) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case bad[] = {
      {"Invoice\xE2\x80\xAE" "sab.exe", "Invoice<U+202E>sab.exe"},  // right-to-left override
      {std::string(300, 'L'), std::string(40, 'L') + "..."},
      {std::string(32, 'a'), std::string(32, 'a')},
      {"歯車", "<U+6B6F><U+8ECA>"},
      {"_x", "_x"},
      {"a b", "a b"},
  };
  auto book = app->Book();
  for (const Case& c : bad) book->AddVBComponent(std::make_shared<AnyNamedComponent>(c.name));
  const std::string max(31, 'M');
  book->AddVBComponent(std::make_shared<AnyNamedComponent>(max));

  host->Dialogs().Choose(target.string());
  boxes->Queue(host::vbOK);
  Call("NavigationModule_ExportProjectComponents");

  // The other components and the 31-letter name are written; nothing else is.
  EXPECT_TRUE(fs::is_regular_file(target / (max + ".bas")));
  EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(Components().size() - std::size(bad)));
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  std::string expected = std::to_string(std::size(bad)) +
                         " 件のモジュールをエクスポートできませんでした。\r\n";
  for (const Case& c : bad) expected += "・" + c.shown + " (部品名が不正です)\r\n";
  expected += "保存先: " + target.string() + "/";
  EXPECT_EQ(boxes->Boxes()[0].prompt, expected);
  EXPECT_EQ(boxes->Boxes()[0].style, 16);
  const auto errors = DebugLinesStartingWith("エラー発生: ");
  ASSERT_EQ(errors.size(), std::size(bad));
  for (std::size_t i = 0; i < errors.size(); ++i)
    EXPECT_EQ(errors[i], "エラー発生: " + bad[i].shown + " (部品名が不正です)");
}

TEST_F(ComponentExport, ACancelledDialogWritesNothing) {
  host->Dialogs().Cancel();
  app->SetScreenUpdating(false);
  Call("NavigationModule_ExportProjectComponents");
  EXPECT_TRUE(fs::is_empty(target));
  EXPECT_TRUE(boxes->Boxes().empty());
  EXPECT_FALSE(app->ScreenUpdating());  // untouched
}

}  // namespace
}  // namespace krv::test
