// The built library loaded with dlopen and bound to a fresh template workbook of the stand-in,
// as the command binds it: message boxes answered from a queue and recorded, every export
// reached by name. Shared by the NC tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Convert.h"
#include "runtime/Value.h"
#include "tests/support/BuildPaths.h"
#include "tests/workbench/TempFolder.h"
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

  std::shared_ptr<workbench::Worksheet> Sheet(std::string_view code_name) {
    return std::dynamic_pointer_cast<workbench::Worksheet>(
        app->Book()->WorksheetByCodeName(code_name));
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
