// The frame linked in-process and bound to a fresh template workbook of the stand-in, with the
// project's module order and the runtime loaded from the build's lib folder. Message boxes are
// answered from a queue and recorded; a box nobody queued an answer for fails the test.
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
#include "host/MessageBox.h"
#include "host/Workbook.h"
#include "workbench/Application.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

extern "C" {
// The frame's exported entry points, declared so that fixtures call them directly as the host
// would.
int32_t SetThisWorkbook(const krv::ObjectRef* workbook);
int32_t TearDown();
int32_t SetHostObject(int32_t number, const krv::ObjectRef* object);
void BeforeCloseRelay(int16_t* cancel);
}

namespace krv::test {

// One recorded message box: what MsgBox received, kept so tests can check prompt, style and title
// after the command has run.
struct Box {
  std::string prompt;
  int32_t style = 0;
  std::optional<std::string> title;  // nullopt: the host's default title
};

/// The stand-in's application as the library sees it: every member goes to the stand-in, and
/// message boxes are answered here.
class AnsweringApplication final : public host::Application, public host::MessageBoxResponder {
 public:
  // Every host::Application member goes to the workbench application, except ThisWorkbook, which
  // returns the workbook given to SetBook, and MsgBox, which is answered from the answers queue.
  explicit AnsweringApplication(std::shared_ptr<workbench::Application> app)
      : app_(std::move(app)) {}

  bool EnableEvents() override { return app_->EnableEvents(); }
  void SetEnableEvents(bool on) override { app_->SetEnableEvents(on); }
  bool ScreenUpdating() override { return app_->ScreenUpdating(); }
  void SetScreenUpdating(bool on) override { app_->SetScreenUpdating(on); }
  int32_t Calculation() override { return app_->Calculation(); }
  void SetCalculation(int32_t mode) override { app_->SetCalculation(mode); }
  void Calculate() override { app_->Calculate(); }
  // book_ is weak because the answering workbook holds this application strongly; a strong pointer
  // back would make a shared_ptr cycle. Before SetBook, or once the workbook is gone, this returns
  // an empty reference.
  host::WorkbookRef ThisWorkbook() override { return book_.lock(); }
  host::WorksheetRef ActiveSheet() override { return app_->ActiveSheet(); }
  host::RangeRef ActiveCell() override { return app_->ActiveCell(); }
  host::RangeRef Selection() override { return app_->Selection(); }
  host::WindowRef ActiveWindow() override { return app_->ActiveWindow(); }
  host::ChartRef ActiveChart() override { return app_->ActiveChart(); }
  host::RangeRef Intersect(const host::RangeRef& a, const host::RangeRef& b) override {
    return app_->Intersect(a, b);
  }
  host::WorksheetRef Worksheets(std::string_view tab) override { return app_->Worksheets(tab); }
  host::WorksheetRef Sheets(std::string_view tab) override { return app_->Sheets(tab); }
  host::WorksheetFunctionRef WorksheetFunction() override { return app_->WorksheetFunction(); }
  host::FileDialogRef FileDialog(int32_t type) override { return app_->FileDialog(type); }

  // The box is recorded first, and on_box runs while the caller still waits for the answer, so a
  // test can inspect host state at that moment. With no queued answer the test fails and the
  // library gets vbCancel.
  int32_t MsgBox(const std::string& prompt, int32_t style,
                 const std::optional<std::string>& title) override {
    boxes.push_back({prompt, style, title});
    if (on_box) on_box();
    if (answers.empty()) {
      ADD_FAILURE() << "a message box nobody expected: " << prompt;
      return host::vbCancel;
    }
    // Answers are used front first, one per box: a queue of {vbYes, vbNo} answers the first box
    // yes and the second no.
    const int32_t answer = answers.front();
    answers.pop_front();
    return answer;
  }

  void SetBook(const host::WorkbookRef& book) { book_ = book; }

  std::deque<int32_t> answers;
  std::vector<Box> boxes;
  std::function<void()> on_box;  // runs while a box is shown

 private:
  std::shared_ptr<workbench::Application> app_;
  std::weak_ptr<host::Workbook> book_;
};

/// The stand-in's workbook whose Application is the answering one.
class AnsweringWorkbook final : public host::Workbook {
 public:
  // Everything goes to the workbench workbook except Application, which returns the answering
  // application, so message boxes reached through the workbook also come from the queue.
  AnsweringWorkbook(std::shared_ptr<workbench::Workbook> book,
                    std::shared_ptr<AnsweringApplication> app)
      : book_(std::move(book)), app_(std::move(app)) {}
  std::string Path() override { return book_->Path(); }
  std::string Name() override { return book_->Name(); }
  host::ApplicationRef Application() override { return app_; }
  host::WorksheetRef Worksheets(std::string_view tab) override { return book_->Worksheets(tab); }
  host::WorksheetRef Worksheets(int32_t index) override { return book_->Worksheets(index); }
  int32_t WorksheetsCount() override { return book_->WorksheetsCount(); }
  host::WorksheetRef WorksheetByCodeName(std::string_view code) override {
    return book_->WorksheetByCodeName(code);
  }
  std::vector<host::Document> Documents() override { return book_->Documents(); }
  std::string Setting(std::string_view name) override { return book_->Setting(name); }
  int32_t VBComponentsCount() override { return book_->VBComponentsCount(); }
  host::VBComponentRef VBComponents(int32_t index) override { return book_->VBComponents(index); }

 private:
  std::shared_ptr<workbench::Workbook> book_;
  std::shared_ptr<AnsweringApplication> app_;
};

/// One export call as the host makes it: the arguments (by-reference ones updated) and the
/// result.
struct ExportCall {
  // The arguments as they are after the call, so a by-reference argument the export changed can be
  // read here. status holds −1 until the export returns its own.
  std::vector<krv::Value> args;
  krv::Value result;
  int32_t status = -1;
};
template <class... A>
ExportCall CallExport(frame::ExportFn fn, A&&... a) {
  // Each argument is wrapped in a krv::Value, in order. The export gets a pointer to the vector's
  // own storage, so whatever it writes to its arguments lands in call.args.
  ExportCall call{{krv::Value(std::forward<A>(a))...}, {}, -1};
  call.status = fn(call.args.data(), static_cast<int32_t>(call.args.size()), &call.result);
  return call;
}

class BoundWorkbook : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runtime comes from the build's lib folder, and the project's full module order is
    // installed before any binding.
    ASSERT_TRUE(frame::testing::SetRuntimeLocation(KRV_TEST_LIB_DIR, "libcbinrtl.so"));
    frame::InstallModuleOrder(frame::ModuleOrder());
    // The application must know its workbook before binding, because its ThisWorkbook returns the
    // weak book_.
    app->SetBook(book);
    const krv::ObjectRef book_ref = book;
    // Each document object of the workbench workbook is registered by its number, except number 2.
    // Number 2 is registered as the answering workbook, so calls through it reach the answering
    // application.
    for (const host::Document& d : stand_in->Book()->Documents())
      if (d.number != 2) ::SetHostObject(d.number, &d.object);
    ::SetHostObject(2, &book_ref);
    // Binding returns 1 on success; a fixture whose binding fails stops before the test body runs.
    ASSERT_EQ(::SetThisWorkbook(&book_ref), 1);
  }
  void TearDown() override {
    ::TearDown();
    // Clearing the runtime location after TearDown leaves each later fixture to set its own.
    frame::testing::SetRuntimeLocation("", "");
  }

  /// A sheet of the workbook by code name.
  std::shared_ptr<workbench::Worksheet> Sheet(std::string_view code_name) const {
    // Looks the sheet up in the workbench workbook directly, not through the answering wrapper. A
    // missing code name fails the test, and an empty pointer is returned.
    auto ws = std::dynamic_pointer_cast<workbench::Worksheet>(
        stand_in->Book()->WorksheetByCodeName(code_name));
    EXPECT_TRUE(ws) << code_name;
    return ws;
  }
  std::string ActiveCodeName() const { return stand_in->ActiveSheet()->CodeName(); }

  // Members are initialized in declaration order: stand_in exists before app wraps it, and app
  // exists before book is built. Each fixture gets a fresh template workbook under this folder.
  std::shared_ptr<workbench::Application> stand_in = workbench::MakeTemplate("/tmp/krv-frame");
  std::shared_ptr<AnsweringApplication> app = std::make_shared<AnsweringApplication>(stand_in);
  std::shared_ptr<AnsweringWorkbook> book =
      std::make_shared<AnsweringWorkbook>(stand_in->Book(), app);
};

}  // namespace krv::test
