/*
 * Runs the menu sheet's buttons and check box by showing, hiding and selecting workbook sheets
 * through their document numbers. Each go-to button is one row of a fixed table that RunGoTo
 * reads. HideAllSheets and ShowMainSheets reset the workbook to the default set before a visit.
 * WriteFooter keeps the sheet that last received a credit footer in menu_sheet. The NC settings
 * command borrows the NC output form and uses a scope guard to give that form back with its
 * settings page visible.
 */
#include "archive/MenuSheet.h"

#include <string>

#include "archive/JobList.h"
#include "database/DbConnection.h"
#include "database/PostProgramTable.h"
#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "frame/SheetUtils.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "host/Worksheet.h"
#include "nc/NcOutputForm.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::archive {

// The module's one shared state: WriteFooter sets footerSheet, and term and reset release it.
MenuSheetModule menu_sheet;

namespace doc = frame::doc;

// Rows must stay in the order of the MenuTarget enumerators, because RunGoTo indexes the table by
// the enumerator's value. For example, MenuTarget::PassPlan is 5, so it maps to "OpenPassPlan": no
// sheet reset, shown, back-button caption, no footer, protected. Only HobGeneration has show
// false; it is safe because its main_sheets reset shows that sheet.
const std::array<GoTo, kMenuTargetCount> kGoTos = {{
    {"OpenHobGeneration", doc::wsHobGeneration, true, false, GoToExtra::None,
     CreditPlace{3, 31, 6, 5}, true},
    {"OpenZeroEGeneration", doc::wsZeroEGeneration, true, true, GoToExtra::None,
     CreditPlace{16, 36, 20, 18}, true},
    {"OpenCenteringGeneration", doc::wsCenteringGeneration, true, true, GoToExtra::None,
     CreditPlace{16, 36, 20, 18}, true},
    {"OpenZeroECoords", doc::wsZeroECoords, false, true, GoToExtra::None, std::nullopt, true},
    {"OpenCenteringCoords", doc::wsCenteringCoords, false, true, GoToExtra::None, std::nullopt,
     true},
    {"OpenPassPlan", doc::wsPassPlan, false, true, GoToExtra::PassPlanWayBack, std::nullopt,
     true},
    {"OpenAdjustNcOutput", doc::wsAdjustNcOutput, true, true, GoToExtra::None,
     CreditPlace{13, 29, 15, 14}, true},
    {"OpenMeasurementInput", doc::wsMeasurementInput, true, true, GoToExtra::None,
     CreditPlace{18, 37, 21, 20}, true},
    {"OpenProfileModification", doc::wsProfileModification, true, true, GoToExtra::None,
     CreditPlace{3, 34, 6, 5}, true},
    {"OpenLeadModification", doc::wsLeadModification, true, true, GoToExtra::None,
     CreditPlace{3, 38, 5, 4}, true},
    {"OpenTrajectoryOfMatingGear", doc::wsTrajectoryOfMatingGear, false, true, GoToExtra::None,
     CreditPlace{10, 40, 13, 12}, true},
    {"OpenThicknessConversion", doc::wsThicknessConversion, false, true, GoToExtra::None,
     std::nullopt, true},
    {"OpenHobRackDesign", doc::wsHobRackDesign, false, true, GoToExtra::None, std::nullopt,
     true},
    {"OpenGearDataConversion", doc::wsGearDataConversion, false, true, GoToExtra::None,
     std::nullopt, true},
    {"OpenCuttingCheck", doc::wsCuttingCheck, false, true, GoToExtra::CuttingCheckZoom,
     std::nullopt, true},
    {"OpenMainNcProgram", doc::wsMainNcProgram, false, true, GoToExtra::None, std::nullopt,
     false},
    {"OpenCoordNcProgram", doc::wsCoordNcProgram, false, true, GoToExtra::None, std::nullopt,
     false},
    {"OpenJobList", doc::wsJobList, true, true, GoToExtra::None, CreditPlace{11, 10, 14, 13},
     true},
    {"OpenMenuPage", doc::wsMenuPage, false, true, GoToExtra::None, std::nullopt, true},
}};

namespace {

// The default set, in the order shown.
constexpr int32_t kMainSheets[] = {doc::wsMenu,           doc::wsJobList,
                                   doc::wsHobGeneration,  doc::wsZeroEGeneration,
                                   doc::wsCenteringGeneration, doc::wsAdjustNcOutput};
// The sheets CheckBox1 adds.
constexpr int32_t kMeasurementSheets[] = {doc::wsMeasurementInput, doc::wsProfileModification,
                                          doc::wsLeadModification};
// Every sheet but the menu, in the order HideAllSheets hides them.
constexpr int32_t kHiddenByMenu[] = {
    doc::wsJobList,           doc::wsHobGeneration,      doc::wsHobProfileTable,
    doc::wsZeroEGeneration,   doc::wsZeroEPoints,        doc::wsZeroECoords,
    doc::wsCenteringGeneration, doc::wsCenteringPoints,  doc::wsCenteringCoords,
    doc::wsMeasurementInput,  doc::wsProfileModification, doc::wsLeadModification,
    doc::wsMeasurementData,   doc::wsAdjustNcOutput,     doc::wsThicknessConversion,
    doc::wsHobRackDesign,     doc::wsGearDataConversion, doc::wsCuttingCheck,
    doc::wsPassPlan,          doc::wsMenuPage,           doc::wsTrajectoryOfMatingGear,
    doc::wsTrajectoryData,    doc::wsMainNcProgram,      doc::wsCoordNcProgram,
    doc::wsHiddenPage,        doc::wsDbLink};
// ShowAllSheets: before and after CheckBox1 is ticked.
constexpr int32_t kShownFirst[] = {
    doc::wsHobProfileTable,     doc::wsZeroEGeneration,  doc::wsZeroEPoints,
    doc::wsZeroECoords,         doc::wsAdjustNcOutput,   doc::wsCenteringGeneration,
    doc::wsCenteringPoints,     doc::wsCenteringCoords,  doc::wsMeasurementInput,
    doc::wsProfileModification, doc::wsLeadModification, doc::wsMeasurementData};
// CheckBox1 is ticked between kShownFirst and kShownAfter, and the measurement sheets are already
// in kShownFirst. Neither list holds wsMenu, wsJobList or wsHobGeneration.
constexpr int32_t kShownAfter[] = {
    doc::wsThicknessConversion, doc::wsHobRackDesign,    doc::wsGearDataConversion,
    doc::wsCuttingCheck,        doc::wsPassPlan,         doc::wsMenuPage,
    doc::wsTrajectoryOfMatingGear, doc::wsTrajectoryData, doc::wsMainNcProgram,
    doc::wsCoordNcProgram,      doc::wsHiddenPage,       doc::wsDbLink};

// The menu's own credit footer: AE30:AK30, AE31:AG31, AH31:AK31.
constexpr CreditPlace kMenuFooter{31, 30, 37, 34};

// Uses xlSheetHidden rather than very-hidden, so the user can still unhide these sheets from the
// host's own menu.
void Show(int32_t document) { frame::Document(document)->SetVisible(host::xlSheetVisible); }
void Hide(int32_t document) { frame::Document(document)->SetVisible(host::xlSheetHidden); }

// Selects A1 of whatever sheet is active, not of a fixed sheet, so callers must select their
// target first.
void SelectActiveA1() { frame::App().ActiveSheet()->Range("A1")->Select(); }

// The control is looked up again on every call, so each caller reads the box's current state.
host::ControlRef MenuCheckBox() {
  return frame::Document(doc::wsMenu)->OLEObjects("CheckBox1")->Object();
}

// The footer is written with events off: the change handlers of the zero-E and adjustment
// sheets protect their sheet when they end, which would stop the footer after its first line.
void WriteFooter(const host::WorksheetRef& sheet, const CreditPlace& place) {
  // footerSheet is assigned before the credit is written, so it names the target even when
  // WriteCredit throws.
  const krv::EventsOff events(frame::App());
  menu_sheet.footerSheet = sheet;
  frame::WriteCredit(menu_sheet.footerSheet, place.first_column, place.row, place.last_column,
                     place.link_column);
}

// The pass-plan and cutting-check back buttons compare this caption to decide to return to the
// menu.
void SetWayBackToMenu(int32_t document) {
  frame::Document(document)->OLEObjects("CommandButton1")->Object()->SetCaption(
      std::string(kWayBackToMenu));
}

// Page 0 of MultiPage1 made visible again when the scope ends, however it ends.
class SettingsPageRestored {
 public:
  explicit SettingsPageRestored(host::PageRef page) : page_(std::move(page)) {}
  // The destructor runs while Show may be unwinding with an error. A second exception escaping
  // from here would terminate the program, so any failure is swallowed.
  ~SettingsPageRestored() {
    try {
      page_->SetVisible(true);
    } catch (const std::exception&) {
      // The form went away meanwhile; nothing left to restore.
    }
  }
  SettingsPageRestored(const SettingsPageRestored&) = delete;
  SettingsPageRestored& operator=(const SettingsPageRestored&) = delete;

 private:
  host::PageRef page_;
};

}  // namespace

void ShowMainSheets() {
  // The default set is shown in table order. The measurement sheets are added only when the box's
  // value compares equal to True.
  for (int32_t document : kMainSheets) Show(document);
  if (krv::EqualsTrue(MenuCheckBox()->Value())) {
    for (int32_t document : kMeasurementSheets) Show(document);
  }
}

void HideAllSheets() {
  // The menu is not in kHiddenByMenu, and it is shown again right after the loop.
  for (int32_t document : kHiddenByMenu) Hide(document);
  Show(doc::wsMenu);
  WriteFooter(frame::Document(doc::wsMenu), kMenuFooter);
  // Events are switched on unconditionally, even if they were off before the call.
  frame::App().SetEnableEvents(true);
}

void RunGoTo(MenuTarget target) {
  // at() throws std::out_of_range for a value outside the 19 rows instead of reading past the
  // table.
  const GoTo& g = kGoTos.at(static_cast<std::size_t>(target));
  if (g.main_sheets) {
    // The reset runs before the target is selected, since the host cannot select a hidden sheet.
    HideAllSheets();
    ShowMainSheets();
  }
  const host::WorksheetRef ws = frame::Document(g.target);
  if (g.show) ws->SetVisible(host::xlSheetVisible);
  ws->Select();
  if (g.extra == GoToExtra::PassPlanWayBack) SetWayBackToMenu(doc::wsPassPlan);
  SelectActiveA1();
  // Selecting A1:I22 and then zooming with True fits the window to that range. A1 is selected
  // afterwards so the range does not stay selected.
  if (g.extra == GoToExtra::CuttingCheckZoom) {
    frame::App().ActiveSheet()->Range("A1:I22")->Select();
    frame::App().ActiveWindow()->SetZoom(krv::Value(true));
    SetWayBackToMenu(doc::wsCuttingCheck);
    SelectActiveA1();
  }
  // The footer is written before Protect, because a sheet protected without options would refuse
  // the credit cells.
  if (g.footer) WriteFooter(ws, *g.footer);
  if (g.protect) ws->Protect();
}

void ChooseSettingsDbPath() {
  // The row and column constants are passed as locals, so nothing ChooseDbFile does with its
  // arguments can touch the constants.
  int16_t row = database::kSettingsPathRow;
  int16_t column = database::kPathColumn;
  database::ChooseDbFile(row, column);
  SelectActiveA1();
}

void ChooseMachiningDbPath() {
  int16_t row = database::kMachiningPathRow;
  int16_t column = database::kPathColumn;
  database::ChooseDbFile(row, column);
  SelectActiveA1();
}

void ShowNcPostSettings() {
  SelectActiveA1();
  const host::FormRef form = nc::NcOutputFormInstance();
  try {
    // The list is emptied before it is read: a read that fails leaves it visibly empty.
    database::FillPostList();
    // AB24 is read from the tab named "メニュー画面" rather than from wsMenu's document number. Renaming
    // that tab would break this read.
    form->Controls("ComboBox_ConfigList")
        ->SetValue(frame::App()
                       .Sheets("メニュー画面")
                       ->Cells(kConfigNameRow, kConfigNameColumn)
                       ->GetValue());
    // LoadPost runs after the combo box is set, so it works on the configuration named in AB24.
    database::LoadPost();
  } catch (const krv::RuntimeError& e) {
    // The form is not shown on a configuration that could not be read; the box says what failed,
    // and the list is left empty.
    database::ReportPostTableFailure(e);
    return;
  }
  const host::ControlRef pages = form->Controls("MultiPage1");
  // MultiPage1 is switched to page 1 before page 0 is hidden, so the page being hidden is never
  // the current one.
  pages->SetValue(krv::Value(int32_t{1}));
  const host::PageRef settings_page = pages->Pages(0);
  settings_page->SetVisible(false);
  {
    // The form instance outlives this command (the NC output command shows the same one), so
    // its settings page must not stay hidden, also when Show fails.
    const SettingsPageRestored restored(settings_page);
    form->Show(host::vbModal);
  }
  SelectActiveA1();
}

void RefreshJobList() {
  const host::WorksheetRef ws = frame::Document(doc::wsJobList);
  ws->SetVisible(host::xlSheetVisible);
  ws->Select();
  // The statement object is held for the whole function, covering both the list fill and any
  // failure report.
  const database::ActionStatement statement;
  try {
    // Only krv::RuntimeError is caught; any other exception leaves the command.
    FillJobList();
  } catch (const krv::RuntimeError& e) {
    ReportJobReadFailure(e, kListUnreadable, "ALL_DATA_KRV_E");
  }
}

void ShowDefaultSheets() {
  HideAllSheets();
  ShowMainSheets();
}

void ShowAllSheets() {
  for (int32_t document : kShownFirst) Show(document);
  MenuCheckBox()->SetValue(krv::Value(true));
  for (int32_t document : kShownAfter) Show(document);
}

void ShowMenuOnly() { HideAllSheets(); }

// Click handler that also repaints the box's back colour on every click.
void OnMeasurementCheckBox() {
  const host::ControlRef box = MenuCheckBox();
  box->SetBackColor(kCheckBoxBackColor);
  if (krv::EqualsTrue(box->Value())) {
    for (int32_t document : kMeasurementSheets) Show(document);
  } else {
    for (int32_t document : kMeasurementSheets) Hide(document);
    // wsMeasurementData is hidden on untick but never shown on tick.
    Hide(doc::wsMeasurementData);
  }
  frame::App().SetEnableEvents(true);
}

void ShowDatabaseSetup() {
  const auto form =
      std::dynamic_pointer_cast<host::Form>(frame::DefaultInstance(frame::kDatabaseSetupForm));
  if (!form) throw krv::RuntimeError(krv::err::kObjectNotSet);
  form->Show(host::vbModal);
}

}  // namespace krv::archive
