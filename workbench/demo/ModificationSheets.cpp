/*
 * Runs the measurement and modification sheets' commands in a fixed order under a responder that
 * answers every message box OK, appending the cells each stage fills and the text of each box. The
 * derive commands fill the measurement input cells, the profile calculation fills the profile
 * sheet, and the lead reflection fills the lead table and the corrected leads. The scaling
 * commands then set the chart windows, which are read last. Nothing is appended when the profile
 * export or any of the four sheets is missing.
 */
#include "workbench/demo/ModificationSheets.h"

#include <memory>
#include <string>

#include "host/Chart.h"
#include "host/Constants.h"
#include "host/MessageBox.h"
#include "host/Range.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {
namespace {

// Answers every box OK and keeps its text for the report.
class OkBoxes final : public host::MessageBoxResponder {
 public:
  // Style and title are ignored; every prompt is kept in the order it was shown.
  int32_t MsgBox(const std::string& prompt, int32_t, const std::optional<std::string>&) override {
    shown.push_back(prompt);
    return host::vbOK;
  }
  std::vector<std::string> shown;
};

// Formats the minimum and maximum scales of the category and value axes as "x min..max, y
// min..max".
std::string Limits(host::Chart& chart) {
  const host::AxisRef x = chart.Axes(host::xlCategory);
  const host::AxisRef y = chart.Axes(host::xlValue);
  auto text = [](double v) { return DisplayText(krv::Value(v)); };
  return "x " + text(x->MinimumScale()) + ".." + text(x->MaximumScale()) + ", y " +
         text(y->MinimumScale()) + ".." + text(y->MaximumScale());
}

}  // namespace

void AppendModificationSheetsDemo(Host& host, std::vector<DemoLine>& lines) {
  if (!host.Lib().Find("ProfileModificationSheet_CalculateProfileShape")) return;
  Application& app = host.App();
  Workbook& book = *app.Book();
  auto sheet = [&](const char* code_name) {
    return std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName(code_name));
  };
  const auto input = sheet("wsMeasurementInput");
  const auto profile = sheet("wsProfileModification");
  const auto lead = sheet("wsLeadModification");
  const auto data = sheet("wsMeasurementData");
  if (!input || !profile || !lead || !data) return;
  auto boxes = std::make_shared<OkBoxes>();
  // The step answers its own boxes and gives the host's answerer back when it ends.
  const ScopedMessageBoxResponder answering(app, boxes);
  auto run = [&](const char* name) {
    // Only boxes shown after the before mark belong to this command, so each box is reported under
    // the command that raised it.
    const std::size_t before = boxes->shown.size();
    host.Call(name, {}, nullptr);
    app.AfterCommand();
    for (std::size_t i = before; i < boxes->shown.size(); ++i)
      lines.push_back({std::string("  box of ") + name, krv::Value(EscapePrompt(boxes->shown[i]))});
  };
  auto show = [&](Worksheet& ws, const char* label, const char* address) {
    lines.push_back({label, ws.Range(address)->GetValue()});
  };

  run("wsMeasurementInput_DeriveTwoPointValues");
  run("wsMeasurementInput_DeriveThreePointValues");
  run("wsMeasurementInput_DeriveLeadMeasDiameters");
  show(*input, "two-point values D18:D19", "D18:D19");
  show(*input, "three-point values D21:D23", "D21:D23");
  show(*input, "lead measuring diameters D26:D28", "D26:D28");

  run("ProfileModificationSheet_CalculateProfileShape");
  show(*profile, "maximum tip-arc radius C12:D12", "C12:D12");
  show(*profile, "left flank rows 20-28 (C:D)", "C20:D28");
  show(*profile, "right flank rows 20-28 (E:F)", "E20:F28");
  int32_t points = 0;
  // R6:R300 spans 295 rows, and only numeric cells are counted, so text or empty rows in the
  // column are left out.
  const krv::Value numbers = profile->Range("R6:R300")->GetValue();
  for (int32_t r = 1; r <= 295; ++r)
    if (numbers.AsArray()(r, 1).IsNumber()) ++points;
  lines.push_back({"profile points", krv::Value(static_cast<double>(points))});

  run("wsLeadModification_ReflectMeasurement");
  show(*data, "lead table AM6:AN12", "AM6:AN12");
  show(*lead, "corrected leads E16:F17", "E16:F17");
  show(*lead, "section slopes E25:F27", "E25:F27");

  // The chart windows are read only after both scaling commands have run.
  run("ProfileModificationSheet_ScaleProfileLRCharts");
  run("wsLeadModification_ScaleLeadCharts");
  lines.push_back({"profL window", krv::Value(Limits(*profile->ChartObjects("profL")->Chart()))});
  lines.push_back({"lead1 window", krv::Value(Limits(*lead->ChartObjects("lead1")->Chart()))});
}

}  // namespace krv::workbench
