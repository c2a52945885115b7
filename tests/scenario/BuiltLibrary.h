// The built library loaded and bound as krv-workbench binds it, to a template workbook in a
// temporary folder, its message boxes answered by a script (tests through the built library).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "tests/support/BuildPaths.h"
#include "tests/support/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/MessageBoxes.h"
#include "workbench/template/Template.h"

namespace krv::workbench::test {

class BuiltLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    app->SetMessageBoxResponder(boxes);
    HostOptions options;
    options.library = krv::test::BuildPath("KRV_TEST_LIBRARY");
    host = std::make_unique<Host>(app, std::move(options));
    ASSERT_EQ(host->Bind(), 1);
  }
  void TearDown() override {
    if (host) host->TearDown();
  }

  TempFolder folder;
  std::shared_ptr<Application> app = MakeTemplate(folder.path.string());
  std::shared_ptr<ScriptedMessageBoxes> boxes = std::make_shared<ScriptedMessageBoxes>();
  std::unique_ptr<Host> host;
};

}  // namespace krv::workbench::test
