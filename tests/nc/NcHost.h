// The built library loaded with dlopen and bound to a fresh template workbook of the stand-in,
// as the command binds it: message boxes answered from a queue and recorded, every export
// reached by name. Shared by the NC tests.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Convert.h"
#include "runtime/Value.h"
#include "runtime/cbinrtl/Entries.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/MessageBoxes.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace krv::test {

class NcHost : public ::testing::Test {
 protected:
  void SetUp() override {
    app->SetMessageBoxResponder(boxes);
    workbench::HostOptions options;
    options.library = krv::test::BuildPath("KRV_TEST_LIBRARY");
    options.database = database;
    host = std::make_unique<workbench::Host>(app, std::move(options));
    ASSERT_EQ(host->Bind(), 1);
  }
  void TearDown() override {
    if (host) host->TearDown();
  }

  /// Calls an export; fails the test when it cannot be called.
  krv::Value Call(const std::string& name, std::vector<krv::Value>& args) {
    krv::Value result;
    EXPECT_EQ(host->Call(name, args, &result), workbench::CallStatus::Ok) << name;
    return result;
  }
  template <class... A>
  krv::Value Call(const std::string& name, A&&... a) {
    std::vector<krv::Value> args{krv::Value(std::forward<A>(a))...};
    return Call(name, args);
  }

  /// The runtime's error state (Err): the number and text of the error the frame of an export
  /// last trapped; number 0 when none was since ClearTrappedError().
  struct Trapped {
    int32_t number = 0;
    std::string description;
  };
  static Trapped TrappedError() {
    const krv::rt::RuntimeEntries rt = LoadedRuntime();
    Trapped trapped;
    if (rt.error_number) trapped.number = rt.error_number();
    if (rt.error_description) rt.error_description(&trapped.description);
    return trapped;
  }
  static void ClearTrappedError() {
    const krv::rt::RuntimeEntries rt = LoadedRuntime();
    if (rt.clear_error) rt.clear_error();
  }

  std::shared_ptr<workbench::Worksheet> Sheet(std::string_view code_name) {
    return std::dynamic_pointer_cast<workbench::Worksheet>(
        app->Book()->WorksheetByCodeName(code_name));
  }

  /// The entries of the copy of the runtime the library loaded, filled by the runtime's bind
  /// entry (which only fills the table and counts the call); empty, and a failure, when none.
  static krv::rt::RuntimeEntries LoadedRuntime() {
    krv::rt::RuntimeEntries entries;
    entries.size = sizeof entries;
    void* handle = dlopen(krv::test::BuildPath("KRV_TEST_RUNTIME"), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
      ADD_FAILURE() << "the runtime is not loaded";
      return entries;
    }
    const auto bind =
        reinterpret_cast<krv::rt::BindEntry>(dlsym(handle, krv::rt::kBindEntryName));
    if (!bind || !bind(handle, &entries, nullptr)) ADD_FAILURE() << "the runtime refused to bind";
    dlclose(handle);  // the library's own reference keeps it loaded
    return entries;
  }

  /// How the host's connections open their files; a fixture sets it before SetUp.
  provider::OpenOptions database;
  workbench::test::TempFolder folder;
  std::shared_ptr<workbench::Application> app = workbench::MakeTemplate(folder.path.string());
  std::shared_ptr<workbench::ScriptedMessageBoxes> boxes =
      std::make_shared<workbench::ScriptedMessageBoxes>();
  std::unique_ptr<workbench::Host> host;
};

}  // namespace krv::test
