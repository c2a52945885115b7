/*
 * Runs the demo's chart step on chart 1 of the zero-E generation sheet. It first checks that the
 * chart and the library export exist, then fits the window through the library and drives the zoom
 * form's controls as a user would. After each step it adds one demo line with the chart's axis
 * limits. Each simulated user action is followed by app.AfterCommand() before the chart is read.
 */
#include "workbench/demo/ChartWindows.h"

#include <array>
#include <memory>
#include <string>

#include "host/Chart.h"
#include "host/Constants.h"
#include "workbench/Application.h"
#include "workbench/Documents.h"
#include "workbench/Forms.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {
namespace {

constexpr const char* kLabel = "one-tooth window, chart 1 of the zero-E sheet";

// "x a..b, y c..d" of a chart.
std::string Limits(host::Chart& chart) {
  // Reads the category (x) and value (y) axes and formats each scale limit through DisplayText.
  const host::AxisRef x = chart.Axes(host::xlCategory);
  const host::AxisRef y = chart.Axes(host::xlValue);
  auto text = [](double v) { return DisplayText(krv::Value(v)); };
  return "x " + text(x->MinimumScale()) + ".." + text(x->MaximumScale()) + ", y " +
         text(y->MinimumScale()) + ".." + text(y->MaximumScale());
}

Form* LoadedZoomForm(Host& host) {
  // Returns the first loaded ChartZoomForm that is also visible. A loaded but hidden one is
  // skipped, so nullptr means the show call left no visible zoom form.
  for (const auto& form : host.FormsPackage().LoadedForms())
    if (form->Name() == "ChartZoomForm" && form->Visible()) return form.get();
  return nullptr;
}

}  // namespace

void AppendChartWindowDemo(Host& host, std::vector<DemoLine>& lines) {
  Application& app = host.App();
  const auto sheet = app.Book()->FindSheet(tab::kZeroEGeneration);
  // Each missing prerequisite adds one explanatory line and returns without calling the library.
  if (!sheet || sheet->ChartObjectsCount() < 1) {
    lines.push_back({kLabel, krv::Value("not shown: the template has no chart 1 on " +
                                        std::string(tab::kZeroEGeneration) + " yet")});
    return;
  }
  if (!host.Lib().Find("ChartWindows_FitToothWindow")) {
    lines.push_back({kLabel, krv::Value("not shown: the library has no chart windows")});
    return;
  }
  // The chart is taken once here, so every Limits call below reads the same chart after each step.
  const host::ChartRef chart = sheet->ChartObjects(1)->Chart();
  sheet->Activate();
  // The fit routine gets the sheet object as its single argument.
  std::array<krv::Value, 1> args{krv::Value(krv::ObjectRef(sheet))};
  host.Call("ChartWindows_FitToothWindow", args, nullptr);
  lines.push_back({kLabel, krv::Value(Limits(*chart))});

  host.Call("ChartWindows_ShowFirstChartZoom", {}, nullptr);
  Form* form = LoadedZoomForm(host);
  // Without a visible zoom form the remaining steps cannot run, so the step fails.
  if (!form) throw ScriptError("the chart zoom form did not open");
  // The step value is chosen before the button is clicked. AfterCommand runs before the limits are
  // read.
  form->Control("ComboBox2").UserChoose(std::string_view("1"));
  form->Control("CommandButton5").UserClick();
  app.AfterCommand();
  lines.push_back({"  zoom in by 1", krv::Value(Limits(*chart))});
  form->Control("ComboBox1").UserChoose(std::string_view("0.1"));
  form->Control("CommandButton1").UserClick();
  app.AfterCommand();
  lines.push_back({"  scroll up by 0.1", krv::Value(Limits(*chart))});
  // Closing through the form's close box, followed by AfterCommand, ends the sequence.
  form->UserClose();
  app.AfterCommand();
}

}  // namespace krv::workbench
