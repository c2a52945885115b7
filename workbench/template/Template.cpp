/*
 * Builds a new application whose workbook is the template. The workbook settings come first, then
 * each sheet group's layout function runs in a fixed order on the same workbook. The list of form
 * definitions is assembled separately.
 */
#include "workbench/template/Template.h"

#include "workbench/Application.h"
#include "workbench/Workbook.h"
#include "workbench/template/ChartForms.h"
#include "workbench/template/DatabaseSetup.h"
#include "workbench/template/GenerationSheets.h"
#include "workbench/template/HobSheet.h"
#include "workbench/template/JobListSheet.h"
#include "workbench/template/MenuSheet.h"
#include "workbench/template/NcOutput.h"
#include "workbench/template/NcPrograms.h"
#include "workbench/template/ModificationSheets.h"

namespace krv::workbench {

namespace layout {

// Must run before FrameSheets, whose credit footers take their texts from these settings.
void Settings(Workbook& book) {
  // Neutral defaults: the credit names no real maker, the address no real site.
  book.SetSetting("credit_text", "Gear machining workbook");
  book.SetSetting("home_page", "https://example.invalid/");
  book.SetSetting("code_page", "CP932");
}

// Eight definitions in this order, with NcOutputForm sixth.
std::vector<FormDefinition> Forms() {
  return {StockAllowanceFormDefinition(), ChartZoomFormDefinition(), AxisAlignFormDefinition(),
          DatabaseSetupFormDefinition(), EndmillFormDefinition(), NcOutputFormDefinition(),
          RackProfileFormDefinition(), CalendarFormDefinition()};
}

}  // namespace layout

// The order matters: Settings comes before FrameSheets, and HobSheetInputs before
// ModificationSheets, whose formulas read the hob sheet's gear.
std::shared_ptr<Application> MakeTemplate(const std::string& path) {
  auto app = Application::Create(path);
  Workbook& book = *app->Book();
  layout::Settings(book);
  layout::FrameSheets(book);
  layout::HobSheetInputs(book);
  layout::GenerationSheets(book);
  layout::DbLinkSheet(book);
  layout::DatabaseSheets(book);
  layout::RackDesignSheet(book);
  layout::ConversionSheets(book);
  layout::JobListSheet(book);
  layout::NcProgramSheets(book);
  layout::ModificationSheets(book);
  layout::MenuSheet(book);
  return app;
}

}  // namespace krv::workbench
