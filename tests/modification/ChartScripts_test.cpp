// The run actions of krv-workbench (activate, type, pick, close, print Form.Control, axes and
// the @Sheet / @ arguments) playing the chart zoom form on the built library, as the command
// plays a script. The template has no charts on these sheets yet: the test places them before
// binding.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Range.h"
#include "runtime/Convert.h"
#include "tests/support/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/Charts.h"
#include "workbench/Demo.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "tests/support/ScriptedHost.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/demo/ChartWindows.h"
#include "workbench/template/Template.h"

namespace krv::workbench {
namespace {

class ChartScript : public krv::test::ScriptedHost {
 protected:
  /// Whether the test places the charts (the template has none there).
  virtual bool WithCharts() const { return true; }

  void PrepareWorkbook() override {
    for (const char* code_name : {"wsZeroEGeneration", "wsCenteringGeneration"}) {
      if (!WithCharts()) break;
      auto ws = std::dynamic_pointer_cast<Worksheet>(app->Book()->WorksheetByCodeName(code_name));
      ASSERT_TRUE(ws);
      ws->SetVisible(host::xlSheetVisible);
      // The template places the zero-E sheet's chart; the others are placed here.
      if (ws->ChartObjectsCount() == 0) AddChart(*ws, ChartDefinition{.name = "グラフ 1"});
      ws->Protect();
    }
    // The sample tooth on the hob sheet: z 20, da 100, df 90.
    auto hob = app->Book()->WorksheetByCodeName("wsHobGeneration");
    hob->Unprotect();
    hob->Range("C5")->SetValue(krv::Value(20.0));
    hob->Range("C13")->SetValue(krv::Value(100.0));
    hob->Range("S11")->SetValue(krv::Value(90.0));
    hob->Protect();
  }
};

TEST_F(ChartScript, ToothWindowAndZoomSequence) {
  Run("activate ゼロ_E創成図!B3\n"
      "macro ChartWindows.FitToothWindow @\n"
      "axes ゼロ_E創成図 1\n"
      "macro ChartWindows.FitToothWindow @wsCenteringGeneration\n"
      "axes 'wsCenteringGeneration' \"グラフ 1\"\n"
      "macro ChartWindows.ShowFirstChartZoom\n"
      "print ChartZoomForm.TextBox1\n"
      "print ChartZoomForm.ComboBox2\n"
      "pick ChartZoomForm.ComboBox2 1\n"
      "click ChartZoomForm.CommandButton5\n"
      "axes ゼロ_E創成図 1\n"
      "pick ChartZoomForm.ComboBox1 #1\n"
      "click ChartZoomForm.CommandButton1\n"
      "axes ゼロ_E創成図 \"グラフ 1\"\n");
  // z 20, da 100, df 90: y 41..57, x −8..8, unit 2 (span 16). Zoom in by 1: x −7..7,
  // y 42..56; up by 0.1: y 42.1..56.1.
  EXPECT_EQ(out.str(),
            "axis1 min=-8 max=8 unit=2 auto=False\n"
            "axis2 min=41 max=57 unit=2 auto=False\n"
            "axis1 min=-8 max=8 unit=2 auto=False\n"
            "axis2 min=41 max=57 unit=2 auto=False\n"
            "1\n"
            "1\n"
            "0.01\t0.1\t1\t10\n"
            "axis1 min=-7 max=7 unit=2 auto=False\n"
            "axis2 min=42 max=56 unit=2 auto=False\n"
            "axis1 min=-7 max=7 unit=2 auto=False\n"
            "axis2 min=42.1 max=56.1 unit=2 auto=False\n");
  EXPECT_EQ(app->Book()->ActiveSheet()->Name(), "ゼロ_E創成図");
  EXPECT_EQ(app->ActiveCell()->Address(), "$B$3");
}

TEST_F(ChartScript, DemoStepReportsTheWindowAfterEachStep) {
  std::vector<DemoLine> lines;
  AppendChartWindowDemo(*host, lines);
  ASSERT_EQ(lines.size(), 3u);
  // z 20, da 100, df 90: the one-tooth window; zoom in by 1; up by 0.1.
  EXPECT_EQ(krv::ToText(lines[0].value), "x -8..8, y 41..57");
  EXPECT_EQ(krv::ToText(lines[1].value), "x -7..7, y 42..56");
  EXPECT_EQ(krv::ToText(lines[2].value), "x -7..7, y 42.1..56.1");
  for (const auto& form : host->FormsPackage().LoadedForms())
    EXPECT_NE(form->Name(), "ChartZoomForm");
}

class TemplateScript : public ChartScript {
 protected:
  bool WithCharts() const override { return false; }
};

// The template now places chart 1 of the zero-E sheet itself: the demo step runs on it.
TEST_F(TemplateScript, DemoStepRunsOnTheTemplatesOwnChart) {
  std::vector<DemoLine> lines;
  AppendChartWindowDemo(*host, lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(krv::ToText(lines[0].value), "x -8..8, y 41..57");
  EXPECT_EQ(krv::ToText(lines[2].value), "x -7..7, y 42.1..56.1");
}

TEST_F(ChartScript, TypedStepRefusalAndClose) {
  Run("activate ゼロ_E創成図\n"
      "macro ChartWindows.FitToothWindow @ゼロ_E創成図\n"
      "macro ChartAxisTools.ShowChart1Zoom\n"
      "type ChartZoomForm.ComboBox2 8\n"
      "answer ok\n"
      "click ChartZoomForm.CommandButton5\n"
      "expect-box これ以上拡大出来ません。\\n拡大を中止します。\n"
      "axes ゼロ_E創成図 1\n"
      "close ChartZoomForm\n");
  EXPECT_NE(out.str().find("msgbox style=0 title=(default) prompt=\"これ以上拡大出来ません。\\n"
                           "拡大を中止します。\" answer=ok\n"),
            std::string::npos);
  EXPECT_NE(out.str().find("axis1 min=-8 max=8"), std::string::npos);
  for (const auto& form : host->FormsPackage().LoadedForms())
    EXPECT_NE(form->Name(), "ChartZoomForm");
  EXPECT_NE(RunFailing("print ChartZoomForm.TextBox1\n").find("the form ChartZoomForm is not open"),
            std::string::npos);
}

TEST_F(ChartScript, BadActionsFailTheScript) {
  EXPECT_NE(RunFailing("axes ゼロ_E創成図\n").find("axes needs Sheet CHART"), std::string::npos);
  EXPECT_NE(RunFailing("activate NoSuchSheet\n").find("no sheet NoSuchSheet"), std::string::npos);
  Run("activate ゼロ_E創成図\nmacro ChartAxisTools.ShowChart1Zoom\n");
  EXPECT_NE(RunFailing("pick ChartZoomForm.ComboBox1 #9\n").find("no choice 9"),
            std::string::npos);
  EXPECT_NE(RunFailing("pick ChartZoomForm.ComboBox1 #x\n").find("whole number"),
            std::string::npos);
}

}  // namespace
}  // namespace krv::workbench
