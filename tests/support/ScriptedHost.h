// tests/support/ScriptedHost.h: the built library loaded and bound by the host stand-in to a
// fresh template workbook, as krv-workbench binds it, with a script runner whose message boxes
// are answered from the script and printed to `out`. A fixture prepares the workbook before
// the binding by overriding PrepareWorkbook().
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "tests/support/BuildPaths.h"
#include "tests/support/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Script.h"
#include "workbench/template/Template.h"

namespace krv::test {

class ScriptedHost : public ::testing::Test {
 protected:
  /// Runs before the library is bound (sheets, charts, sample cells of the test).
  virtual void PrepareWorkbook() {}

  void SetUp() override {
    PrepareWorkbook();
    app->SetMessageBoxResponder(boxes);
    workbench::HostOptions options;
    options.library = krv::test::BuildPath("KRV_TEST_LIBRARY");
    host = std::make_unique<workbench::Host>(app, std::move(options));
    ASSERT_EQ(host->Bind(), 1);
    runner = std::make_unique<workbench::ScriptRunner>(*host, *boxes, out,
                                                       folder.path / "book.json");
  }
  void TearDown() override {
    runner.reset();
    host->TearDown();
  }
  void Run(const std::string& script) {
    std::istringstream in(script);
    runner->Run(in);
  }
  /// The message of the script error the script ends in (a failure when it ends well).
  std::string RunFailing(const std::string& script) {
    try {
      Run(script);
    } catch (const workbench::ScriptError& e) {
      return e.what();
    }
    ADD_FAILURE() << "the script did not fail";
    return {};
  }

  workbench::test::TempFolder folder;
  std::shared_ptr<workbench::Application> app = workbench::MakeTemplate(folder.path.string());
  std::ostringstream out;
  std::shared_ptr<workbench::ScriptMessageBoxes> boxes =
      std::make_shared<workbench::ScriptMessageBoxes>(out);
  std::unique_ptr<workbench::Host> host;
  std::unique_ptr<workbench::ScriptRunner> runner;
};

}  // namespace krv::test
