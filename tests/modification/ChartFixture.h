// The frame and the flank-modification subsystem in-process, bound to a fresh template workbook
// of the stand-in with the project's module order: callbacks 2 (automation objects), 3 (form
// unloading), 4 (host object arrays) and 6 (forms from the template's definitions) registered,
// and every form event reaching the library through the export of its name, as the
// workbook's stubs reach it. Tests place the charts they need on the sheets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/Export.h"
#include "frame/SheetUtils.h"
#include "host/Callbacks.h"
#include "host/Chart.h"
#include "host/Range.h"
#include "runtime/Convert.h"
#include "tests/support/BoundWorkbook.h"
#include "tests/support/Assertions.h"
#include "tests/support/FakeHost.h"
#include "workbench/Automation.h"
#include "workbench/Charts.h"
#include "workbench/Forms.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

extern "C" {
int32_t SetHostCallback(int32_t number, const krv::ObjectRef* callback);
const krv::frame::ManifestEntry* KrvManifest(int32_t* count);
}

namespace krv::test {

/// An axis window as the tests write and read it.
struct Window {
  double x_min, x_max, y_min, y_max;
};

/// One export call as the host makes it.
using test::CallExport;

class ChartFixture : public BoundWorkbook {
 protected:
  void SetUp() override {
    BoundWorkbook::SetUp();
    // The template's modification charts make way for the ones each test places.
    for (const char* code_name : {"wsProfileModification", "wsLeadModification"})
      Sheet(code_name)->ClearChartObjects();
    forms = workbench::Forms::Create(workbench::layout::Forms());
    forms->SetHandlers(Glue());
    Register(host::kCallbackCreateObject, workbench::Automation().CreateObjectCallback());
    Register(host::kCallbackUnloadForm, forms->UnloadCallback());
    Register(host::kCallbackNewHostArray, workbench::NewHostArrayCallback());
    Register(host::kCallbackNewInstance, std::make_shared<FakeCallback>(
                                             [this](std::span<krv::Value> a) {
                                               return krv::Value(forms->New(krv::CLng(a[0])));
                                             }));
  }

  void Register(int32_t n, host::CallbackRef callback) {
    const krv::ObjectRef object = std::move(callback);
    ASSERT_EQ(SetHostCallback(n, &object), n);
  }

  /// The export of that name (nullptr when the library has none).
  static frame::ExportFn Export(std::string_view name) {
    int32_t count = 0;
    const frame::ManifestEntry* rows = KrvManifest(&count);
    for (int32_t i = 0; i < count; ++i)
      if (name == rows[i].name) return rows[i].fn;
    return nullptr;
  }

  void Raise(const std::string& name, const host::FormRef& form) {
    raised.push_back(name);
    if (frame::ExportFn fn = Export(name)) {
      krv::Value args[] = {krv::Value(krv::ObjectRef(form))};
      krv::Value result;
      EXPECT_EQ(fn(args, 1, &result), frame::kOk) << name;
    }
  }

  workbench::FormHandlers Glue() {
    workbench::FormHandlers h;
    h.initialize = [this](const host::FormRef& f) { Raise(f->Name() + "_Initialize", f); };
    h.terminate = [this](const host::FormRef& f) { Raise(f->Name() + "_Terminate", f); };
    h.control = [this](const host::FormRef& f, const std::string& control,
                       workbench::FormEvent e) {
      Raise(f->Name() + "_" + control + "_" + std::string(workbench::EventName(e)), f);
    };
    return h;
  }

  /// Places a chart on the sheet with that code name, with the given window and fixed major
  /// units of 10 (not automatic, so that a write of the automatic unit shows).
  /// A chart of that name that the template already places (the generation sheets' "グラフ 1")
  /// is taken over with the given window instead.
  host::ChartRef AddChart(std::string_view code_name, const std::string& name, Window w) {
    const auto ws = Sheet(code_name);
    for (int32_t i = 1; i <= ws->ChartObjectsCount(); ++i) {
      if (ws->ChartObjects(i)->Name() != name) continue;
      const host::ChartRef chart = ws->ChartObjects(i)->Chart();
      const bool was_protected = ws->ProtectContents();
      ws->Unprotect();
      frame::SetAxisScale(*chart->Axes(host::xlCategory), w.x_min, w.x_max, 10);
      frame::SetAxisScale(*chart->Axes(host::xlValue), w.y_min, w.y_max, 10);
      if (was_protected) ws->Protect();
      return chart;
    }
    workbench::ChartDefinition d{.name = name};
    d.category = {.minimum = w.x_min, .maximum = w.x_max, .major_unit_is_auto = false};
    d.value = {.minimum = w.y_min, .maximum = w.y_max, .major_unit_is_auto = false};
    return workbench::AddChart(*Sheet(code_name), d)->Chart();
  }

  static Window WindowOf(const host::ChartRef& chart) {
    const host::AxisRef x = chart->Axes(host::xlCategory);
    const host::AxisRef y = chart->Axes(host::xlValue);
    return {x->MinimumScale(), x->MaximumScale(), y->MinimumScale(), y->MaximumScale()};
  }

  /// Writes cells of a sheet as the user would have typed them, the protection kept as found.
  void SetCells(std::string_view code_name,
                std::initializer_list<std::pair<const char*, krv::Value>> cells) {
    const auto ws = Sheet(code_name);
    const bool was_protected = ws->ProtectContents();
    ws->Unprotect();
    for (const auto& [address, value] : cells) ws->Range(address)->SetValue(value);
    if (was_protected) ws->Protect();
  }

  /// The loaded form of that name, or nullptr.
  std::shared_ptr<workbench::Form> LoadedForm(std::string_view name) const {
    for (const auto& f : forms->LoadedForms())
      if (f->Name() == name) return f;
    return nullptr;
  }

  std::shared_ptr<workbench::Forms> forms;
  std::vector<std::string> raised;
};

inline void ExpectWindow(const Window& actual, const Window& expected, const char* why = "") {
  SCOPED_TRACE(why);
  EXPECT_DOUBLE_EQ(actual.x_min, expected.x_min);
  EXPECT_DOUBLE_EQ(actual.x_max, expected.x_max);
  EXPECT_DOUBLE_EQ(actual.y_min, expected.y_min);
  EXPECT_DOUBLE_EQ(actual.y_max, expected.y_max);
}

}  // namespace krv::test
