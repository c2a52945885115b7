// tests/support/BoundWorkbook.h: the one bound-host fixture. The frame linked in-process (a test
// links krv_binding, and krv_exports for the exports it calls) and bound to a fresh template
// workbook of the stand-in, with the project's module order and the runtime loaded from the
// build's lib folder (KRV_TEST_LIB_DIR). Message boxes are answered from a queue and recorded
// (tests/support/MessageBoxes.h); a box nobody queued an answer for fails the test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/Export.h"
#include "frame/HostBridge.h"
#include "frame/Modules.h"
#include "frame/RuntimeLibrary.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Workbook.h"
#include "tests/support/BuildPaths.h"
#include "workbench/Application.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "tests/support/MessageBoxes.h"
#include "workbench/template/Template.h"

extern "C" {
int32_t SetThisWorkbook(const krv::ObjectRef* workbook);
int32_t TearDown();
int32_t SetHostObject(int32_t number, const krv::ObjectRef* object);
void BeforeCloseRelay(int16_t* cancel);
}

namespace krv::test {

/// One export call as the host makes it: the arguments (by-reference ones updated) and the
/// result.
struct ExportCall {
  std::vector<krv::Value> args;
  krv::Value result;
  int32_t status = -1;
};
template <class... A>
ExportCall CallExport(frame::ExportFn fn, A&&... a) {
  ExportCall call{{krv::Value(std::forward<A>(a))...}, {}, -1};
  call.status = fn(call.args.data(), static_cast<int32_t>(call.args.size()), &call.result);
  return call;
}

class BoundWorkbook : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame::testing::SetRuntimeLocation(
        krv::test::BuildPath("KRV_TEST_LIB_DIR"), "libcbinrtl.so"));
    frame::InstallModuleOrder(frame::ModuleOrder());
    stand_in->SetMessageBoxResponder(msgbox);
    const krv::ObjectRef book_ref = book;
    for (const host::Document& d : stand_in->Book()->Documents())
      if (d.number != 2) ::SetHostObject(d.number, &d.object);
    ::SetHostObject(2, &book_ref);
    ASSERT_EQ(::SetThisWorkbook(&book_ref), 1);
  }
  void TearDown() override {
    ::TearDown();
    frame::testing::SetRuntimeLocation("", "");
  }

  /// A sheet of the workbook by code name.
  std::shared_ptr<workbench::Worksheet> Sheet(std::string_view code_name) const {
    auto ws = std::dynamic_pointer_cast<workbench::Worksheet>(
        stand_in->Book()->WorksheetByCodeName(code_name));
    EXPECT_TRUE(ws) << code_name;
    return ws;
  }
  std::string ActiveCodeName() const { return stand_in->ActiveSheet()->CodeName(); }

  std::shared_ptr<workbench::Application> stand_in = workbench::MakeTemplate("/tmp/krv-frame");
  std::shared_ptr<AnsweringBoxes> msgbox = std::make_shared<AnsweringBoxes>();
  std::shared_ptr<workbench::Workbook> book = stand_in->Book();
};

}  // namespace krv::test
