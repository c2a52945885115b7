// Exports of the job archive: the job record and save (JobSaveModule), the own job list
// (JobList), the sibling list, navigation and component export (NavigationModule), the menu
// (wsMenu) and the back buttons of wsCuttingCheck and wsPassPlan. Commands end quietly on an
// error; the two checks return #VALUE! instead.
#include "archive/CalendarForm.h"
#include "archive/ComponentExport.h"
#include "archive/JobList.h"
#include "archive/JobListButtons.h"
#include "archive/JobLoad.h"
#include "archive/JobRecord.h"
#include "archive/JobSave.h"
#include "archive/MenuSheet.h"
#include "archive/Navigation.h"
#include "frame/Documents.h"
#include "frame/Export.h"
#include "frame/Host.h"
#include "generation/GenerationPlot.h"
#include "generation/ZeroESheet.h"
#include "hob/HobProfileSheet.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "modification/LeadModificationSheet.h"
#include "modification/ProfileModificationSheet.h"

// Each KRV_EXPORT line gives three things: an export kind (Command, WorksheetFunction, FormInit or
// DocumentEvent), the export name, written as module, underscore, procedure, and the library
// function behind it. One function can stand behind several names. FitHobToothWindow serves both
// JobList and NavigationModule, and SwitchJobList, LoadSelectedJob and DeleteSelectedJob serve
// both a wsJobList macro and a button click. The menu and calendar rows instantiate one template
// per name, so wsMenu_OpenPassPlan runs OpenMenuTarget<MenuTarget::PassPlan> and
// CalendarForm_Label12_Click runs OnDayLabelClick<12>. The day numbers run from 1 to 37, one per
// label.
KRV_EXPORT(Command, JobSaveModule_GatherJobCells, krv::archive::GatherJobCells)
KRV_EXPORT(Command, JobSaveModule_SaveJobToDatabase, krv::archive::SaveJobToDatabase)
KRV_EXPORT(WorksheetFunction, JobSaveModule_CheckStoredJobChanges, krv::archive::CheckStoredJobChanges)
KRV_EXPORT(WorksheetFunction, JobSaveModule_CheckJobUpdateTime, krv::archive::CheckJobUpdateTime)
KRV_EXPORT(Command, JobSaveModule_InsertNewJobRow, krv::archive::InsertNewJobRow)
KRV_EXPORT(Command, JobSaveModule_UpdateJobRow, krv::archive::UpdateJobRow)

KRV_EXPORT(Command, JobList_FillJobList, krv::archive::FillJobList)
KRV_EXPORT(Command, JobList_SortJobListByUpdateTime, krv::archive::SortJobListByUpdateTime)
KRV_EXPORT(Command, JobList_FillCustomerList, krv::archive::FillCustomerList)
KRV_EXPORT(Command, JobList_ShowOwnListBanner, krv::archive::ShowOwnListBanner)
KRV_EXPORT(Command, JobList_GetSelectedJobId, krv::archive::GetSelectedJobId)
KRV_EXPORT(Command, JobList_DeleteJob, krv::archive::DeleteJob)

// JobList's load of a saved job and the one-tooth window of the hob drawing.
KRV_EXPORT(Command, JobList_LoadJob, krv::archive::LoadJob)
KRV_EXPORT(Command, JobList_FitHobToothWindow, krv::archive::FitHobToothWindow)

// NavigationModule: the sibling product's list and load. The procedures that JobList has
// too carry the module prefix like every other export.
KRV_EXPORT(Command, NavigationModule_FillTzbJobList, krv::archive::FillTzbJobList)
KRV_EXPORT(Command, NavigationModule_FillTzbCustomerList, krv::archive::FillTzbCustomerList)
KRV_EXPORT(Command, NavigationModule_ShowTzbListBanner, krv::archive::ShowTzbListBanner)
KRV_EXPORT(Command, NavigationModule_GetSelectedJobId, krv::archive::GetSelectedTzbJobId)
KRV_EXPORT(Command, NavigationModule_FitHobToothWindow, krv::archive::FitHobToothWindow)
KRV_EXPORT(Command, NavigationModule_LoadTzbJob, krv::archive::LoadTzbJob)
// NavigationModule: the navigation macros of the working sheets' buttons and the export of
// the project's components.
KRV_EXPORT(Command, NavigationModule_GoToMenu, krv::archive::GoToMenu)
KRV_EXPORT(Command, NavigationModule_HideSheetAndGoToMenu, krv::archive::HideSheetAndGoToMenu)
KRV_EXPORT(Command, NavigationModule_ReturnToZeroEGeneration, krv::archive::ReturnToZeroEGeneration)
KRV_EXPORT(Command, NavigationModule_ReturnToCenteringGeneration, krv::archive::ReturnToCenteringGeneration)
KRV_EXPORT(Command, NavigationModule_ShowZeroECoordsZoomed, krv::archive::ShowZeroECoordsZoomed)
KRV_EXPORT(Command, NavigationModule_ShowCenteringCoordsZoomed, krv::archive::ShowCenteringCoordsZoomed)
KRV_EXPORT(Command, NavigationModule_ShowCuttingCheckFromZeroE, krv::archive::ShowCuttingCheckFromZeroE)
KRV_EXPORT(Command, NavigationModule_ShowCuttingCheckFromCentering, krv::archive::ShowCuttingCheckFromCentering)
KRV_EXPORT(Command, NavigationModule_OpenPassPlanFromZeroE, krv::archive::OpenPassPlanFromZeroE)
KRV_EXPORT(Command, NavigationModule_ExportProjectComponents, krv::archive::ExportProjectComponents)

// The back buttons, in the modules of their sheets.
KRV_EXPORT(Command, wsCuttingCheck_BackFromCuttingCheck, krv::archive::BackFromCuttingCheck)
KRV_EXPORT(Command, wsPassPlan_BackFromPassPlan, krv::archive::BackFromPassPlan)

// The menu sheet's module: its two sheet sets, the 19 go-to buttons and the other buttons.
KRV_EXPORT(Command, wsMenu_ShowMainSheets, krv::archive::ShowMainSheets)
KRV_EXPORT(Command, wsMenu_HideAllSheets, krv::archive::HideAllSheets)
KRV_EXPORT(Command, wsMenu_OpenHobGeneration, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::HobGeneration>)
KRV_EXPORT(Command, wsMenu_OpenZeroEGeneration, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::ZeroEGeneration>)
KRV_EXPORT(Command, wsMenu_OpenCenteringGeneration, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::CenteringGeneration>)
KRV_EXPORT(Command, wsMenu_OpenZeroECoords, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::ZeroECoords>)
KRV_EXPORT(Command, wsMenu_OpenCenteringCoords, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::CenteringCoords>)
KRV_EXPORT(Command, wsMenu_OpenPassPlan, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::PassPlan>)
KRV_EXPORT(Command, wsMenu_OpenAdjustNcOutput, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::AdjustNcOutput>)
KRV_EXPORT(Command, wsMenu_OpenMeasurementInput, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::MeasurementInput>)
KRV_EXPORT(Command, wsMenu_OpenProfileModification, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::ProfileModification>)
KRV_EXPORT(Command, wsMenu_OpenLeadModification, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::LeadModification>)
KRV_EXPORT(Command, wsMenu_OpenTrajectoryOfMatingGear, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::TrajectoryOfMatingGear>)
KRV_EXPORT(Command, wsMenu_OpenThicknessConversion, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::ThicknessConversion>)
KRV_EXPORT(Command, wsMenu_OpenHobRackDesign, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::HobRackDesign>)
KRV_EXPORT(Command, wsMenu_OpenGearDataConversion, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::GearDataConversion>)
KRV_EXPORT(Command, wsMenu_OpenCuttingCheck, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::CuttingCheck>)
KRV_EXPORT(Command, wsMenu_OpenMainNcProgram, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::MainNcProgram>)
KRV_EXPORT(Command, wsMenu_OpenCoordNcProgram, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::CoordNcProgram>)
KRV_EXPORT(Command, wsMenu_OpenJobList, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::JobList>)
KRV_EXPORT(Command, wsMenu_OpenMenuPage, krv::archive::OpenMenuTarget<krv::archive::MenuTarget::MenuPage>)
KRV_EXPORT(Command, wsMenu_ChooseSettingsDbPath, krv::archive::ChooseSettingsDbPath)
KRV_EXPORT(Command, wsMenu_ChooseMachiningDbPath, krv::archive::ChooseMachiningDbPath)
KRV_EXPORT(Command, wsMenu_ShowNcPostSettings, krv::archive::ShowNcPostSettings)
KRV_EXPORT(Command, wsMenu_RefreshJobList, krv::archive::RefreshJobList)
KRV_EXPORT(Command, wsMenu_ShowDefaultSheets, krv::archive::ShowDefaultSheets)
KRV_EXPORT(Command, wsMenu_ShowAllSheets, krv::archive::ShowAllSheets)
KRV_EXPORT(Command, wsMenu_ShowMenuOnly, krv::archive::ShowMenuOnly)
KRV_EXPORT(Command, wsMenu_OnMeasurementCheckBox, krv::archive::OnMeasurementCheckBox)
KRV_EXPORT(Command, wsMenu_ShowDatabaseSetup, krv::archive::ShowDatabaseSetup)

// The job-list sheet's own module: its three buttons.
KRV_EXPORT(Command, wsJobList_SwitchJobList, krv::archive::SwitchJobList)
KRV_EXPORT(Command, wsJobList_LoadSelectedJob, krv::archive::LoadSelectedJob)
KRV_EXPORT(Command, wsJobList_DeleteSelectedJob, krv::archive::DeleteSelectedJob)
// The buttons' click events, as the sheet raises them.
KRV_EXPORT(DocumentEvent, wsJobList_CommandButton1_Click, krv::archive::SwitchJobList)
KRV_EXPORT(DocumentEvent, wsJobList_CommandButton2_Click, krv::archive::LoadSelectedJob)
KRV_EXPORT(DocumentEvent, wsJobList_CommandButton3_Click, krv::archive::DeleteSelectedJob)

// CalendarForm, registry form 2: its initialisation, the two boxes' changes, the month
// buttons, the 37 day labels and its termination, each with the form object as argument.
KRV_EXPORT(FormInit, CalendarForm_Initialize, krv::archive::CalendarFormInitialize)
KRV_EXPORT(DocumentEvent, CalendarForm_ComboBox1_Change, krv::archive::DrawMonth)
KRV_EXPORT(DocumentEvent, CalendarForm_ComboBox2_Change, krv::archive::DrawMonth)
KRV_EXPORT(DocumentEvent, CalendarForm_DrawMonth, krv::archive::DrawMonth)
KRV_EXPORT(DocumentEvent, CalendarForm_CommandButton1_Click, krv::archive::PreviousMonth)
KRV_EXPORT(DocumentEvent, CalendarForm_CommandButton2_Click, krv::archive::NextMonth)
KRV_EXPORT(DocumentEvent, CalendarForm_Label1_Click, krv::archive::OnDayLabelClick<1>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label2_Click, krv::archive::OnDayLabelClick<2>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label3_Click, krv::archive::OnDayLabelClick<3>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label4_Click, krv::archive::OnDayLabelClick<4>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label5_Click, krv::archive::OnDayLabelClick<5>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label6_Click, krv::archive::OnDayLabelClick<6>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label7_Click, krv::archive::OnDayLabelClick<7>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label8_Click, krv::archive::OnDayLabelClick<8>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label9_Click, krv::archive::OnDayLabelClick<9>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label10_Click, krv::archive::OnDayLabelClick<10>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label11_Click, krv::archive::OnDayLabelClick<11>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label12_Click, krv::archive::OnDayLabelClick<12>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label13_Click, krv::archive::OnDayLabelClick<13>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label14_Click, krv::archive::OnDayLabelClick<14>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label15_Click, krv::archive::OnDayLabelClick<15>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label16_Click, krv::archive::OnDayLabelClick<16>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label17_Click, krv::archive::OnDayLabelClick<17>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label18_Click, krv::archive::OnDayLabelClick<18>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label19_Click, krv::archive::OnDayLabelClick<19>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label20_Click, krv::archive::OnDayLabelClick<20>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label21_Click, krv::archive::OnDayLabelClick<21>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label22_Click, krv::archive::OnDayLabelClick<22>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label23_Click, krv::archive::OnDayLabelClick<23>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label24_Click, krv::archive::OnDayLabelClick<24>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label25_Click, krv::archive::OnDayLabelClick<25>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label26_Click, krv::archive::OnDayLabelClick<26>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label27_Click, krv::archive::OnDayLabelClick<27>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label28_Click, krv::archive::OnDayLabelClick<28>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label29_Click, krv::archive::OnDayLabelClick<29>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label30_Click, krv::archive::OnDayLabelClick<30>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label31_Click, krv::archive::OnDayLabelClick<31>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label32_Click, krv::archive::OnDayLabelClick<32>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label33_Click, krv::archive::OnDayLabelClick<33>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label34_Click, krv::archive::OnDayLabelClick<34>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label35_Click, krv::archive::OnDayLabelClick<35>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label36_Click, krv::archive::OnDayLabelClick<36>)
KRV_EXPORT(DocumentEvent, CalendarForm_Label37_Click, krv::archive::OnDayLabelClick<37>)
KRV_EXPORT(DocumentEvent, CalendarForm_Terminate, krv::archive::CalendarFormTerminate)

namespace {

// A loaded job redraws the hob drawing and clears the computed tables of the generation and
// modification sheets: the library holds all of them, so it installs the services the load
// calls from the library's load on.
class SheetJobLoadServices final : public krv::archive::JobLoadServices {
 public:
  // Each override forwards to a single free function of the hob, generation or modification
  // module, adding no state or checks of its own. Whatever order the load calls them in is the
  // order these module functions run.
  void RunHobProfile() override { krv::hob::RunHobProfile(); }
  // Forwards to the hob module's thickness-label update. Its relation to RunHobProfile, and any
  // order between the two, is left to the caller in the archive's load.
  void UpdateThicknessLabels() override { krv::hob::UpdateThicknessLabels(); }
  // The zero-E and centering tables are cleared by two separate calls, so a load that uses only
  // one of these services leaves the other table as it was.
  void ClearAllGenerationData() override { krv::generation::ClearAllGenerationData(); }
  void ClearAllCenteringData() override { krv::generation::ClearAllCenteringData(); }
  // Both modification tables, the profile results and the measurement data, are cleared through
  // separate services. This follows the same split as the two generation clears above.
  void ClearProfileResultTable() override { krv::modification::ClearProfileResultTable(); }
  void ClearMeasurementData() override { krv::modification::ClearMeasurementData(); }
  // This is the only service that builds an argument. It looks up the registered wsZeroEGeneration
  // document and hands HandleDiskSwitchChange the three cells C22:E22 as one range, so the handler
  // sees the whole block at once rather than one cell at a time. Each call creates a new Range
  // object, so nothing from a previous load is reused. A bad address would raise 1004 from the
  // sheet.
  void ApplyTwoStageSwitches() override {
    krv::generation::HandleDiskSwitchChange(
        krv::frame::Document(krv::frame::doc::wsZeroEGeneration)->Range("C22:E22"));
  }
};

// This is the single service object, with internal linkage and static storage. It is defined above
// the installer in the same translation unit. It is therefore constructed before the installer
// hands out its address, and destroyed only after the installer has withdrawn it, because objects
// of one translation unit are destroyed in reverse order of construction. Moving it below the
// installer would break that order.
SheetJobLoadServices sheet_job_load_services;

// Does its work only through its constructor and destructor and has no members. The installation
// therefore lasts exactly as long as the library's static objects do.
struct JobLoadServicesInstaller {
  // Runs while the library's static objects are initialised on loading. It passes the address of
  // the static object above, whose lifetime covers the installer's own.
  JobLoadServicesInstaller() { krv::archive::InstallJobLoadServices(&sheet_job_load_services); }
  // Installing nullptr on destruction leaves the archive with a null pointer rather than a pointer
  // to sheet_job_load_services, which is destroyed right after this. Removing this line would
  // leave a dangling pointer during unloading.
  ~JobLoadServicesInstaller() { krv::archive::InstallJobLoadServices(nullptr); }
};
// Nothing reads or changes this object; it exists only for the construction and destruction side
// effects above. Being const and at namespace scope, it is still initialised dynamically because
// its constructor is not constexpr.
const JobLoadServicesInstaller job_load_services_installer;

}  // namespace
