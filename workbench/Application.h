// workbench/Application.h: the stand-in's application: switches, calculation mode, the active
// sheet and selection, the window's zoom requests and the worksheet functions.
//
//   auto app = workbench::Application::Create("/tmp/jobs");   // every registered document
//   app->ThisWorkbook()->Worksheets("ホブ創成図")->Range("C5")->SetValue(20.0);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Application.h"
#include "host/MessageBox.h"
#include "workbench/TextFiles.h"

namespace krv::workbench {

class Workbook;
class Worksheet;

/// ActiveWindow: Zoom = True is recorded as a request to fit the selection.
class Window final : public host::Window {
 public:
  explicit Window(std::weak_ptr<class Application> app) : app_(std::move(app)) {}
  krv::Value Zoom() override { return zoom_; }
  void SetZoom(const krv::Value& zoom) override;
  /// "tab!$A$1:$AL$32" for every Zoom = True, in order.
  const std::vector<std::string>& ZoomRequests() const { return zoom_requests_; }

 private:
  std::weak_ptr<class Application> app_;
  krv::Value zoom_{100.0};
  std::vector<std::string> zoom_requests_;
};

class WorksheetFunction final : public host::WorksheetFunction {
 public:
  int32_t Count(const krv::Value& values) override;
  int32_t CountA(const krv::Value& values) override;
  double Max(const krv::Value& a) override;
  double Max(const krv::Value& a, const krv::Value& b) override;
  double Min(const krv::Value& a) override;
  double Min(const krv::Value& a, const krv::Value& b) override;
  double RoundUp(double x, int32_t digits) override;
  double RoundDown(double x, int32_t digits) override;
  krv::Array Transpose(const krv::Value& values) override;
};

/// The application is also the answerer of message boxes: the runtime shows MsgBox through it,
/// and it passes each box on to the installed responder (a script in tests, the terminal in
/// the command); without one a box raises 91.
class Application final : public host::Application,
                          public host::MessageBoxResponder,
                          public std::enable_shared_from_this<Application> {
 public:
  /// A new application with a workbook at `path` holding every registered document.
  static std::shared_ptr<Application> Create(const std::string& path);
  /// A new application with an empty workbook (tests add their own sheets; the workbook file
  /// adds the saved ones). `name` is the workbook's Name.
  static std::shared_ptr<Application> CreateEmpty(const std::string& path,
                                                  const std::string& name = "krv_e");

  // host::Application
  bool EnableEvents() override { return enable_events_; }
  void SetEnableEvents(bool enabled) override { enable_events_ = enabled; }
  bool ScreenUpdating() override { return screen_updating_; }
  void SetScreenUpdating(bool updating) override { screen_updating_ = updating; }
  int32_t Calculation() override { return calculation_; }
  void SetCalculation(int32_t mode) override;
  void Calculate() override;
  host::WorkbookRef ThisWorkbook() override;
  host::WorksheetRef ActiveSheet() override;
  host::RangeRef ActiveCell() override;
  host::RangeRef Selection() override;
  host::WindowRef ActiveWindow() override { return window_; }
  host::ChartRef ActiveChart() override { return active_chart_.lock(); }
  host::RangeRef Intersect(const host::RangeRef& a, const host::RangeRef& b) override;
  host::WorksheetRef Worksheets(std::string_view tab_name) override;
  host::WorksheetRef Sheets(std::string_view tab_name) override { return Worksheets(tab_name); }
  host::WorksheetFunctionRef WorksheetFunction() override { return functions_; }
  host::FileDialogRef FileDialog(int32_t type) override;

  // host::MessageBoxResponder
  int32_t MsgBox(const std::string& prompt, int32_t style,
                 const std::optional<std::string>& title) override;

  // ---- The stand-in's own members ------------------------------------------------------

  std::shared_ptr<workbench::Workbook> Book() const { return book_; }
  /// What the host does when a macro or event ends: with automatic calculation every formula
  /// is recalculated (a library function may read what no cell shows). The command calls it.
  void AfterCommand();
  std::shared_ptr<workbench::Window> TheWindow() const { return window_; }
  /// Set by ChartObject.Activate.
  void SetActiveChart(const host::ChartRef& chart) { active_chart_ = chart; }
  /// Installs the answerer of message boxes.
  void SetMessageBoxResponder(std::shared_ptr<host::MessageBoxResponder> responder) {
    responder_ = std::move(responder);
  }
  /// The answerer installed (to put it back after a scripted passage).
  std::shared_ptr<host::MessageBoxResponder> MessageBoxResponder() const { return responder_; }
  /// The text files of the program (CP932 unless told otherwise); tests set faults on it.
  host::FileSystemRef FileSystem() override { return files_; }
  std::shared_ptr<workbench::FileSystem> Files() const { return files_; }
  /// Installs the file dialogs (Application.FileDialog(type)).
  void SetFileDialogFactory(std::function<host::FileDialogRef(int32_t)> factory) {
    file_dialogs_ = std::move(factory);
  }

 private:
  Application() = default;

  bool enable_events_ = true;
  bool screen_updating_ = true;
  int32_t calculation_ = -4105;  // xlCalculationAutomatic
  std::shared_ptr<workbench::Workbook> book_;
  std::shared_ptr<workbench::Window> window_;
  std::shared_ptr<workbench::WorksheetFunction> functions_ =
      std::make_shared<workbench::WorksheetFunction>();
  std::weak_ptr<host::Chart> active_chart_;
  std::function<host::FileDialogRef(int32_t)> file_dialogs_;
  std::shared_ptr<host::MessageBoxResponder> responder_;
  std::shared_ptr<workbench::FileSystem> files_ = std::make_shared<workbench::FileSystem>();
};

/// Answers the application's message boxes with `responder` for the life of the object (a
/// scripted passage of the demo); the answerer found comes back when it ends, however it ends.
class ScopedMessageBoxResponder {
 public:
  ScopedMessageBoxResponder(Application& app, std::shared_ptr<host::MessageBoxResponder> responder)
      : app_(app), before_(app.MessageBoxResponder()) {
    app_.SetMessageBoxResponder(std::move(responder));
  }
  ~ScopedMessageBoxResponder() { app_.SetMessageBoxResponder(std::move(before_)); }
  ScopedMessageBoxResponder(const ScopedMessageBoxResponder&) = delete;
  ScopedMessageBoxResponder& operator=(const ScopedMessageBoxResponder&) = delete;

 private:
  Application& app_;
  std::shared_ptr<host::MessageBoxResponder> before_;
};

}  // namespace krv::workbench
