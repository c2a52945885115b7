// The menu and navigation through the built library: the scripted-host fixture (the library
// loaded with dlopen and bound to a fresh template workbook, as krv-workbench binds it) with
// helpers to call exports, set up and read the sheets' visibility and the sheets' controls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "runtime/Value.h"
#include "tests/support/ScriptedHost.h"
#include "workbench/Host.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::test {

class MenuHost : public ScriptedHost {
 protected:
  /// Calls an export with no arguments; fails the test when it cannot be called.
  void Call(const std::string& name) {
    krv::Value result;
    EXPECT_EQ(host->Call(name, {}, &result), workbench::CallStatus::Ok) << name;
  }

  std::shared_ptr<workbench::Worksheet> Sheet(std::string_view code_name) const {
    auto ws = std::dynamic_pointer_cast<workbench::Worksheet>(
        app->Book()->WorksheetByCodeName(code_name));
    EXPECT_TRUE(ws) << code_name;
    return ws;
  }
  /// Code names of the visible sheets.
  std::set<std::string> Visible() const {
    std::set<std::string> shown;
    for (const auto& ws : app->Book()->Sheets())
      if (ws->Visible() != host::xlSheetHidden) shown.insert(ws->CodeName());
    return shown;
  }
  /// Exactly these sheets visible (the first of them active).
  void ShowOnly(const std::vector<std::string>& code_names) {
    for (const auto& name : code_names) Sheet(name)->SetVisible(host::xlSheetVisible);
    Sheet(code_names.front())->Select();
    for (const auto& ws : app->Book()->Sheets()) {
      bool keep = false;
      for (const auto& name : code_names) keep = keep || ws->CodeName() == name;
      if (!keep) ws->SetVisible(host::xlSheetHidden);
    }
  }
  std::string Active() const { return app->ActiveSheet()->CodeName(); }
  std::string ActiveCell() const { return app->ActiveCell()->Address(); }

  host::ControlRef SheetControl(std::string_view code_name, std::string_view control) const {
    return Sheet(code_name)->OLEObjects(control)->Object();
  }
  /// The user clicks a sheet control (its click event runs the procedure bound to it).
  void Click(std::string_view code_name, std::string_view control) const {
    auto placed = std::dynamic_pointer_cast<workbench::OLEObject>(
        Sheet(code_name)->OLEObjects(control));
    ASSERT_TRUE(placed) << control;
    placed->Control()->UserClick();
  }
  /// A cell's value as text ("" for a blank cell).
  std::string Text(std::string_view code_name, std::string_view address) const {
    const krv::Value v = Sheet(code_name)->Range(address)->GetValue();
    return v.IsString() ? v.AsString() : std::string();
  }
};

}  // namespace krv::test
