/*
 * Implements the host's application object, its window's zoom and its worksheet functions.
 * Application owns the workbook, window and function objects, and the window reaches back through
 * a weak pointer to read the active sheet's selection. Each worksheet function turns its arguments
 * into arrays with ArgumentValues and runs the runtime's function inside AsHostFunction, so a
 * runtime error reaches the caller as a host error with the same description. The calculation mode
 * decides whether a switch of mode and AfterCommand recalculate the whole workbook; Calculate
 * always does.
 */
#include "workbench/Application.h"

#include "host/Constants.h"
#include "runtime/Errors.h"
#include "runtime/WorksheetMath.h"
#include "workbench/Documents.h"
#include "workbench/HostError.h"
#include "workbench/Range.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

// The values of a worksheet-function argument as an array: a range's cells, an array as it
// is, a scalar as a 1 × 1 block.
krv::Array ArgumentValues(const krv::Value& v) {
  // A range is read through GetValue; when that returns a scalar it is wrapped as a 1 × 1 block.
  // Any other object is refused.
  if (v.IsObject()) {
    auto r = v.As<host::Range>();
    if (!r) throw RuntimeError(err::kHost, "引数が範囲ではありません");
    krv::Value cells = r->GetValue();
    if (cells.IsArray()) return std::move(cells.AsArray());
    krv::Array one = krv::Array::Block(1, 1);
    one(1, 1) = std::move(cells);
    return one;
  }
  if (v.IsArray()) return v.AsArray();
  krv::Array one = krv::Array::Block(1, 1);
  one(1, 1) = v;
  return one;
}

// Runs a runtime worksheet function; its errors surface as the host's 1004.
template <class F>
auto AsHostFunction(F f) -> decltype(f()) {
  try {
    return f();
  } catch (const RuntimeError& e) {
    throw RuntimeError(err::kHost, e.description());
  }
}

}  // namespace

// ---- Window ------------------------------------------------------------------------------

void Window::SetZoom(const krv::Value& zoom) {
  zoom_ = zoom;
  // Only Zoom = True records a request; a number or False is just stored for Zoom to return.
  // Nothing is recorded once the application is gone. The request names the sheet and selection at
  // the time of the call, so a later change of selection does not alter it.
  if (zoom.kind() != Kind::Boolean || !zoom.AsBoolean()) return;
  auto app = app_.lock();
  if (!app) return;
  const auto sheet = app->Book()->ActiveSheet();
  zoom_requests_.push_back(sheet->Name() + "!" + RectAddress(sheet->Selection()));
}

// ---- WorksheetFunction -------------------------------------------------------------------

int32_t WorksheetFunction::Count(const krv::Value& values) {
  return AsHostFunction([&] { return krv::Count(ArgumentValues(values)); });
}

int32_t WorksheetFunction::CountA(const krv::Value& values) {
  return AsHostFunction([&] { return krv::CountA(ArgumentValues(values)); });
}

double WorksheetFunction::Max(const krv::Value& a) {
  return AsHostFunction([&] { return krv::Max(ArgumentValues(a)); });
}

double WorksheetFunction::Min(const krv::Value& a) {
  return AsHostFunction([&] { return krv::Min(ArgumentValues(a)); });
}

namespace {
// The values of two arguments as one column, for Max and Min of two arguments.
krv::Array Both(const krv::Value& a, const krv::Value& b) {
  const krv::Array x = ArgumentValues(a), y = ArgumentValues(b);
  // One column holding x's elements, then y's: Max(2, 5) gives a 2 × 1 block {2; 5}, and a 2 × 3
  // range with a scalar gives 7 rows.
  krv::Array both = krv::Array::Block(static_cast<int32_t>(x.size() + y.size()), 1);
  size_t i = 0;
  for (const krv::Value& v : x.elements()) both.elements()[i++] = v;
  for (const krv::Value& v : y.elements()) both.elements()[i++] = v;
  return both;
}
}  // namespace

double WorksheetFunction::Max(const krv::Value& a, const krv::Value& b) {
  return AsHostFunction([&] { return krv::Max(Both(a, b)); });
}

double WorksheetFunction::Min(const krv::Value& a, const krv::Value& b) {
  return AsHostFunction([&] { return krv::Min(Both(a, b)); });
}

double WorksheetFunction::RoundUp(double x, int32_t digits) {
  return AsHostFunction([&] { return krv::RoundUp(x, digits); });
}

double WorksheetFunction::RoundDown(double x, int32_t digits) {
  return AsHostFunction([&] { return krv::RoundDown(x, digits); });
}

krv::Array WorksheetFunction::Transpose(const krv::Value& values) {
  return AsHostFunction([&] { return krv::Transpose(ArgumentValues(values)); });
}

// ---- Application -------------------------------------------------------------------------

std::shared_ptr<Application> Application::CreateEmpty(const std::string& path,
                                                     const std::string& name) {
  // The constructor is private, so make_shared cannot reach it. The window and workbook are made
  // after the shared pointer exists because both are given the application.
  std::shared_ptr<Application> app(new Application());
  app->window_ = std::make_shared<workbench::Window>(app);
  app->book_ = std::make_shared<workbench::Workbook>(app, path, name);
  return app;
}

std::shared_ptr<Application> Application::Create(const std::string& path) {
  auto app = CreateEmpty(path);
  for (const SheetDocument& d : WorkbookSheets()) {
    app->book_->AddWorksheet(std::string(d.code_name), std::string(d.tab_name), d.number);
  }
  return app;
}

void Application::SetCalculation(int32_t mode) {
  // Any mode other than automatic or manual raises a host error before anything changes.
  if (mode != host::xlCalculationAutomatic && mode != host::xlCalculationManual) {
    HostError("計算方法が正しくありません");
  }
  // Only a real switch from manual to automatic recalculates; setting automatic while already
  // automatic does nothing more.
  const bool to_automatic = mode == host::xlCalculationAutomatic && calculation_ != mode;
  calculation_ = mode;
  if (to_automatic) book_->Calc().CalculateAll();
}

void Application::Calculate() { book_->Calc().CalculateAll(); }

void Application::AfterCommand() {
  if (calculation_ == host::xlCalculationAutomatic) book_->Calc().CalculateAll();
}

host::WorkbookRef Application::ThisWorkbook() { return book_; }

host::WorksheetRef Application::ActiveSheet() { return book_->ActiveSheet(); }

host::RangeRef Application::ActiveCell() {
  const auto sheet = book_->ActiveSheet();
  if (!sheet) throw RuntimeError(err::kObjectNotSet);
  return sheet->MakeRange(sheet->ActiveCell());
}

host::RangeRef Application::Selection() {
  const auto sheet = book_->ActiveSheet();
  if (!sheet) throw RuntimeError(err::kObjectNotSet);
  return sheet->MakeRange(sheet->Selection());
}

host::RangeRef Application::Intersect(const host::RangeRef& a, const host::RangeRef& b) {
  auto x = std::dynamic_pointer_cast<workbench::Range>(a);
  auto y = std::dynamic_pointer_cast<workbench::Range>(b);
  if (!x || !y) throw RuntimeError(err::kObjectNotSet);
  // Ranges on different sheets raise a host error; ranges on one sheet that do not overlap give a
  // null range.
  if (x->Sheet() != y->Sheet()) HostError("別のシートの範囲は交差できません");
  const auto common = workbench::Intersection(x->Area(), y->Area());
  if (!common) return nullptr;
  return x->Sheet()->MakeRange(*common);
}

host::WorksheetRef Application::Worksheets(std::string_view tab_name) {
  return book_->Worksheets(tab_name);
}

host::FileDialogRef Application::FileDialog(int32_t type) {
  // Only the open and folder-picker types are accepted, and the installed factory makes the
  // dialog.
  if (type != host::msoFileDialogOpen && type != host::msoFileDialogFolderPicker) {
    throw RuntimeError(err::kInvalidArgument);
  }
  if (!file_dialogs_) HostError("ファイルダイアログがありません");
  return file_dialogs_(type);
}

int32_t Application::MsgBox(const std::string& prompt, int32_t style,
                            const std::optional<std::string>& title) {
  // Without an installed responder a box raises object-not-set.
  if (!responder_) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return responder_->MsgBox(prompt, style, title);
}

}  // namespace krv::workbench
