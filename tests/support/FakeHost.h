// Small test doubles of the host: an application that answers message boxes from a queue and
// records them (tests/support/MessageBoxes.h), a workbook, sheets that know only their names,
// and callbacks that run a std::function. Members a test does not need raise the host's 1004.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/Application.h"
#include "host/Callbacks.h"
#include "host/Constants.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"
#include "runtime/Errors.h"
#include "tests/support/MessageBoxes.h"

namespace krv::test {

// Every member a test does not model throws krv::err::kHost, so code that reaches one fails with a
// runtime error instead of getting a made-up default.
[[noreturn]] inline void NotModelled() { throw krv::RuntimeError(krv::err::kHost); }

// A sheet that knows only its code name and tab name: it reports no chart, OLE or list objects and
// no protected contents, and any member that would return a range or other object throws through
// NotModelled.
class FakeSheet final : public host::Worksheet {
 public:
  FakeSheet(std::string code_name, std::string tab) : code_(std::move(code_name)), tab_(std::move(tab)) {}
  std::string Name() override { return tab_; }
  std::string CodeName() override { return code_; }
  host::WorkbookRef Parent() override { NotModelled(); }
  int32_t Visible() override { return -1; }
  void SetVisible(int32_t) override { NotModelled(); }
  void Select() override { NotModelled(); }
  void Activate() override { NotModelled(); }
  void Protect(const host::ProtectionOptions&) override { NotModelled(); }
  void Unprotect() override { NotModelled(); }
  bool ProtectContents() override { return false; }
  host::ProtectionOptions Protection() override { return {}; }
  // The row and column counts are fixed at 1048576 and 16384, whatever the sheet holds.
  int32_t RowsCount() override { return 1048576; }
  int32_t ColumnsCount() override { return 16384; }
  host::RangeRef Range(std::string_view) override { NotModelled(); }
  host::RangeRef Range(const host::RangeRef&, const host::RangeRef&) override { NotModelled(); }
  host::RangeRef Cells(int32_t, int32_t) override { NotModelled(); }
  host::RangeRef Rows(int32_t) override { NotModelled(); }
  host::RangeRef AllCells() override { NotModelled(); }
  int32_t ChartObjectsCount() override { return 0; }
  host::ChartObjectRef ChartObjects(int32_t) override { NotModelled(); }
  host::ChartObjectRef ChartObjects(std::string_view) override { NotModelled(); }
  int32_t OLEObjectsCount() override { return 0; }
  host::OLEObjectRef OLEObjects(int32_t) override { NotModelled(); }
  host::OLEObjectRef OLEObjects(std::string_view) override { NotModelled(); }
  int32_t ListObjectsCount() override { return 0; }
  host::ListObjectRef ListObjects(int32_t) override { NotModelled(); }
  host::ListObjectRef ListObjects(std::string_view) override { NotModelled(); }
  host::HyperlinksRef Hyperlinks() override { NotModelled(); }

 private:
  std::string code_, tab_;
};

/// The application; it also answers message boxes (the runtime finds the responder by asking
/// the Application for host::MessageBoxResponder): the tests' recorder, answering from its
/// queue, and OK when the queue is empty.
class FakeApplication final : public host::Application, public AnsweringBoxes {
 public:
  // Boxes answered from the AnsweringBoxes queue first; once it is empty, each further box gets
  // vbOK.
  FakeApplication() { default_answer = host::vbOK; }
  bool EnableEvents() override { return events_; }
  // The events flag is only stored, starting true; nothing here fires events.
  void SetEnableEvents(bool on) override { events_ = on; }
  bool ScreenUpdating() override { return true; }
  void SetScreenUpdating(bool) override {}
  // Calculation always reports -4105, and setting or running a calculation does nothing.
  int32_t Calculation() override { return -4105; }
  void SetCalculation(int32_t) override {}
  void Calculate() override {}
  // book_ is weak because the workbook holds the application by shared_ptr; a strong link back
  // would form a cycle, so this returns null once the workbook is destroyed.
  host::WorkbookRef ThisWorkbook() override { return book_.lock(); }
  host::WorksheetRef ActiveSheet() override { NotModelled(); }
  host::RangeRef ActiveCell() override { NotModelled(); }
  host::RangeRef Selection() override { NotModelled(); }
  host::WindowRef ActiveWindow() override { NotModelled(); }
  // ActiveChart returns null instead of throwing, so code that asks for an active chart sees none.
  host::ChartRef ActiveChart() override { return nullptr; }
  host::RangeRef Intersect(const host::RangeRef&, const host::RangeRef&) override { NotModelled(); }
  host::WorksheetRef Worksheets(std::string_view) override { NotModelled(); }
  host::WorksheetRef Sheets(std::string_view) override { NotModelled(); }
  host::WorksheetFunctionRef WorksheetFunction() override { NotModelled(); }
  host::FileDialogRef FileDialog(int32_t) override { NotModelled(); }
  host::FileSystemRef FileSystem() override { NotModelled(); }

  // Must be called after the workbook exists for ThisWorkbook to return it; FakeHost does this in
  // its constructor.
  void SetBook(const host::WorkbookRef& book) { book_ = book; }

 private:
  bool events_ = true;
  std::weak_ptr<host::Workbook> book_;
};

// A workbook with a fixed path "/tmp" and name "book.json", no worksheets, documents or
// components, and an empty string for every setting; WorksheetByCodeName returns null for any
// name, while the worksheet lookups by name or index throw.
class FakeWorkbook final : public host::Workbook {
 public:
  // Keeps the application alive for as long as the workbook lives.
  explicit FakeWorkbook(std::shared_ptr<FakeApplication> app) : app_(std::move(app)) {}
  std::string Path() override { return "/tmp"; }
  std::string Name() override { return "book.json"; }
  host::ApplicationRef Application() override { return app_; }
  host::WorksheetRef Worksheets(std::string_view) override { NotModelled(); }
  host::WorksheetRef Worksheets(int32_t) override { NotModelled(); }
  int32_t WorksheetsCount() override { return 0; }
  host::WorksheetRef WorksheetByCodeName(std::string_view) override { return nullptr; }
  std::vector<host::Document> Documents() override { return {}; }
  std::string Setting(std::string_view) override { return {}; }
  int32_t VBComponentsCount() override { return 0; }
  host::VBComponentRef VBComponents(int32_t) override { NotModelled(); }

 private:
  std::shared_ptr<FakeApplication> app_;
};

// A callback that hands its arguments to fn; the span is not const, so fn may change them in
// place.
class FakeCallback final : public host::Callback {
 public:
  explicit FakeCallback(std::function<krv::Value(std::span<krv::Value>)> fn) : fn_(std::move(fn)) {}
  krv::Value Call(std::span<krv::Value> args) override { return fn_(args); }

 private:
  std::function<krv::Value(std::span<krv::Value>)> fn_;
};

/// An application with its workbook, as the host creates them.
struct FakeHost {
  // Declaration order matters: app is initialized before book, whose constructor takes it.
  std::shared_ptr<FakeApplication> app = std::make_shared<FakeApplication>();
  std::shared_ptr<FakeWorkbook> book = std::make_shared<FakeWorkbook>(app);
  // The back link is set only once both objects exist.
  FakeHost() { app->SetBook(book); }
  krv::ObjectRef BookRef() const { return book; }
};

}  // namespace krv::test
