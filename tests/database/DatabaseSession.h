// The machining database in-process: the frame bound to the stand-in's template workbook (its
// folder a fresh temporary folder), the database exports compiled in, the provider behind the
// automation objects (callback 2) and the catalogue and table objects (callback 6), the
// set-up form from the template's definition, scripted file dialogs, message boxes answered
// from a queue (a box nobody queued an answer for fails the test) and the debug output
// recorded.
//
// Two empty SQLite files, settings.db and machining.db, are created in the folder by the test
// helper (the program never creates a database file) and named in the menu's K24 and K27.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "database/DbConnection.h"
#include "database/Statements.h"
#include "frame/Export.h"
#include "frame/Modules.h"
#include "frame/Registry.h"
#include "frame/RuntimeLibrary.h"
#include "host/Callbacks.h"
#include "host/Database.h"
#include "host/MessageBox.h"
#include "host/Range.h"
#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ClassObjects.h"
#include "tests/support/FakeHost.h"
#include "workbench/Application.h"
#include "workbench/Automation.h"
#include "workbench/Dialogs.h"
#include "workbench/Forms.h"
#include "workbench/MessageBoxes.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/DatabaseSetup.h"
#include "workbench/template/Template.h"

extern "C" {
int32_t SetThisWorkbook(const krv::ObjectRef* workbook);
int32_t TearDown();
int32_t SetHostObject(int32_t number, const krv::ObjectRef* object);
int32_t SetHostCallback(int32_t number, const krv::ObjectRef* callback);
const krv::frame::ManifestEntry* KrvManifest(int32_t* count);
}

namespace krv::test {

inline constexpr frame::ModuleEntry kDatabaseOrder[] = {
    KRV_MODULE(1, database::db_connection),
};

/// A connection of the test's own on a database file.
inline host::ConnectionRef ConnectTo(const std::filesystem::path& file) {
  auto c = provider::NewConnection();
  c->Open(database::ConnectionText(file.string()));
  return c;
}

/// Hands every box to the scripted answerer, running `on_box` first (while the box is shown).
class WatchedBoxes final : public host::MessageBoxResponder {
 public:
  explicit WatchedBoxes(std::shared_ptr<workbench::ScriptedMessageBoxes> inner)
      : inner_(std::move(inner)) {}
  int32_t MsgBox(const std::string& prompt, int32_t style,
                 const std::optional<std::string>& title) override {
    if (on_box) on_box();
    return inner_->MsgBox(prompt, style, title);
  }
  std::function<void()> on_box;

 private:
  std::shared_ptr<workbench::ScriptedMessageBoxes> inner_;
};

class DatabaseSession : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's names hold "/" ("Cases/SaveRefusals", "BeforeAnyStatement/0"):
    // one folder, which TearDown removes whole, not a folder inside folders it would leave.
    std::string name = "krv-db-" + std::to_string(::getpid()) + "-" + info->test_suite_name() +
                       "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    settings = dir / "settings.db";
    machining = dir / "machining.db";
    provider::CreateEmptyDatabase(settings);
    provider::CreateEmptyDatabase(machining);

    ASSERT_TRUE(frame::testing::SetRuntimeLocation(

        krv::test::BuildPath("KRV_TEST_LIB_DIR"), "libcbinrtl.so"));
    frame::InstallModuleOrder(kDatabaseOrder);
    app = workbench::MakeTemplate(dir.string());
    app->SetMessageBoxResponder(watched);
    app->SetFileDialogFactory(dialogs->FileDialogFactory());
    forms = workbench::Forms::Create(workbench::layout::Forms());
    forms->SetHandlers(Glue());
    menu = std::dynamic_pointer_cast<workbench::Worksheet>(
        app->Book()->WorksheetByCodeName("wsMenu"));
    ASSERT_NE(menu, nullptr);

    const krv::ObjectRef book = app->Book();
    ASSERT_EQ(SetThisWorkbook(&book), 1);
    for (const host::Document& d : app->Book()->Documents())
      if (d.number != 2) SetHostObject(d.number, &d.object);
    SetHostObject(2, &book);
    const krv::ObjectRef create = workbench::Automation().CreateObjectCallback();
    SetHostCallback(host::kCallbackCreateObject, &create);
    const krv::ObjectRef unload = forms->UnloadCallback();
    SetHostCallback(host::kCallbackUnloadForm, &unload);
    Register(host::kCallbackNewInstance, [this](std::span<krv::Value> a) { return New(a); });
    Register(host::kCallbackDebugPrint, [this](std::span<krv::Value> a) {
      debug.push_back(a.empty() ? std::string() : krv::ToText(a[0]));
      return krv::Value();
    });
    SetPath(database::kSettingsPathRow, settings.string());
    SetPath(database::kMachiningPathRow, machining.string());
  }
  void TearDown() override {
    EXPECT_EQ(boxes->Unanswered(), 0) << "a message box nobody expected: "
                                      << (boxes->Boxes().empty() ? "" : boxes->Boxes().back().prompt);
    EXPECT_EQ(boxes->PendingAnswers(), 0u) << "a message box that never came";
    ::TearDown();
    frame::testing::SetRuntimeLocation("", "");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void Register(int32_t n, std::function<krv::Value(std::span<krv::Value>)> fn) {
    const krv::ObjectRef callback = std::make_shared<FakeCallback>(std::move(fn));
    ASSERT_EQ(SetHostCallback(n, &callback), n);
  }

  /// The manifest row of an export (nullptr when the library has none).
  static const frame::ManifestEntry* Export(const std::string& name) {
    int32_t count = 0;
    const frame::ManifestEntry* rows = KrvManifest(&count);
    for (int32_t i = 0; i < count; ++i)
      if (name == rows[i].name) return &rows[i];
    return nullptr;
  }
  /// Calls an export as the workbook's stubs do; the arguments come back updated.
  krv::Value Call(const std::string& name, std::vector<krv::Value> args = {}) {
    const frame::ManifestEntry* row = Export(name);
    EXPECT_NE(row, nullptr) << name;
    krv::Value result;
    if (row) {
      EXPECT_EQ(row->fn(args.data(), static_cast<int32_t>(args.size()), &result), frame::kOk)
          << name;
    }
    return result;
  }

  workbench::FormHandlers Glue() {
    workbench::FormHandlers h;
    auto raise = [this](const std::string& name, const host::FormRef& f) {
      if (Export(name)) Call(name, {krv::Value(krv::ObjectRef(f))});
    };
    h.initialize = [raise](const host::FormRef& f) { raise(f->Name() + "_Initialize", f); };
    h.terminate = [raise](const host::FormRef& f) { raise(f->Name() + "_Terminate", f); };
    h.control = [raise](const host::FormRef& f, const std::string& control,
                        workbench::FormEvent e) {
      raise(f->Name() + "_" + control + "_" + std::string(workbench::EventName(e)), f);
    };
    return h;
  }

  /// Callback 6: the set-up form, the catalogue or a table object.
  krv::Value New(std::span<krv::Value> args) {
    const int32_t n = krv::CLng(args[0]);
    ++created[n];
    if (n == frame::kProviderCatalog) return krv::Value(krv::ObjectRef(provider::NewCatalog()));
    if (n == frame::kProviderTable) return krv::Value(krv::ObjectRef(provider::NewTable()));
    if (frame::IsClass(n)) return krv::Value(test::NewClassObject(n));
    return krv::Value(krv::ObjectRef(forms->New(n)));
  }

  void SetPath(int16_t row, const std::string& path) {
    menu->Cells(row, database::kPathColumn)->SetValue(krv::Value(path));
  }
  krv::Value MenuCell(int16_t row) { return menu->Cells(row, database::kPathColumn)->GetValue(); }

  static host::ConnectionRef Connect(const std::filesystem::path& file) { return ConnectTo(file); }
  static void Run(const std::filesystem::path& file, const host::Statement& s) {
    ConnectTo(file)->Execute(s);
  }

  /// Every box's prompt, in order.
  std::vector<std::string> Prompts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes->Boxes()) out.push_back(b.prompt);
    return out;
  }
  /// Expects every box so far to be OK-only with the host's default title.
  void ExpectOkOnlyBoxes() const {
    for (const auto& b : boxes->Boxes()) {
      EXPECT_EQ(b.style, host::vbOKOnly) << b.prompt;
      EXPECT_FALSE(b.title.has_value()) << b.prompt;
    }
  }
  void ExpectNoReferences() const {
    EXPECT_EQ(database::db_connection.dbConnection, nullptr);
    EXPECT_EQ(database::db_connection.dbRecordset, nullptr);
  }

  std::filesystem::path dir, settings, machining;
  std::shared_ptr<workbench::Application> app;
  std::shared_ptr<workbench::ScriptedMessageBoxes> boxes =
      std::make_shared<workbench::ScriptedMessageBoxes>();
  std::shared_ptr<WatchedBoxes> watched = std::make_shared<WatchedBoxes>(boxes);
  std::shared_ptr<workbench::ScriptedDialogs> dialogs = workbench::ScriptedDialogs::Create();
  std::shared_ptr<workbench::Forms> forms;
  std::shared_ptr<workbench::Worksheet> menu;
  std::vector<std::string> debug;
  std::map<int32_t, int> created;
};

}  // namespace krv::test
