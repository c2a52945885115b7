// library/ModuleOrder.cpp: the project's module order. Initialisation, termination and the
// end-of-program reset walk the modules in this order. A module that has landed has its line
// here (KRV_MODULE for a module with state, StatelessModule for one without); a module that
// does not exist yet has no line. Ordinals follow kModuleNames (frame/Modules.h).
#include "frame/Modules.h"

#include "archive/JobList.h"
#include "archive/JobLoad.h"
#include "archive/JobRecord.h"
#include "archive/MenuSheet.h"
#include "database/DbConnection.h"
#include "frame/ErrorReporting.h"
#include "generation/ContourTrace.h"
#include "generation/GenerationDrawing.h"
#include "generation/ToolKindGeometry.h"
#include "hob/HobProfileSheet.h"
#include "hob/HobSheets.h"
#include "generation/ToolSpecCheck.h"
#include "modification/ChartWindows.h"
#include "modification/LeadModificationSheet.h"
#include "modification/ProfileCheckModule.h"
#include "modification/ProfileModificationSheet.h"
#include "nc/CoordNcProgram.h"
#include "nc/MachiningTimeModule.h"
#include "nc/MainNcProgram.h"
#include "nc/NcFileExport.h"
#include "nc/NcOutputSettings.h"

namespace krv::frame {
namespace {

constexpr ModuleEntry kOrder[] = {
    KRV_MODULE(1, database::db_connection),  // DbConnection
    KRV_MODULE(2, hob::hob_profile_sheet),  // HobProfileSheet
    StatelessModule(3),  // GearMath
    KRV_MODULE(4, nc::nc_file_export),  // NcFileExport
    KRV_MODULE(5, nc::nc_output_settings),  // NcOutputSettings
    KRV_MODULE(6, nc::main_nc_program),  // MainNcProgram
    KRV_MODULE(7, nc::coord_nc_program),  // CoordNcProgram
    StatelessModule(8),  // RackProfileForm: its variables are the form instance's
    StatelessModule(9),   // ChartZoomForm: its variables are the form instance's
    StatelessModule(10),  // AxisAlignForm: its variables are the form instance's
    StatelessModule(11),  // StockAllowanceForm: its variables are the form instance's
    StatelessModule(12),  // NcOutputForm: its variable is the form instance's
    StatelessModule(13),  // EndmillForm: its variable is the form instance's
    KRV_MODULE(14, generation::generation_drawing),  // GenerationDrawing
    KRV_MODULE(15, generation::tool_kind_geometry),  // ToolKindGeometry
    StatelessModule(16),  // FlankModification: its fields are the instance's
    StatelessModule(17),  // AngleData
    StatelessModule(18),  // ToolShape: its variables are the instance's
    StatelessModule(19),  // HobProfile
    StatelessModule(20),  // GearGeometry
    StatelessModule(21),  // ProcessConditions
    StatelessModule(22),  // CrowningArc: its fields are the instance's
    StatelessModule(23),  // wsAdjustNcOutput
    StatelessModule(24),  // wsHobGeneration
    KRV_MODULE(25, hob::rack_design),  // wsHobRackDesign
    KRV_MODULE(26, modification::lead_modification_sheet),  // wsLeadModification
    StatelessModule(27),  // wsMeasurementInput
    KRV_MODULE(28, archive::menu_sheet),  // wsMenu
    KRV_MODULE(29, modification::profile_modification_sheet),  // wsProfileModification
    StatelessModule(30),  // wsTrajectoryOfMatingGear
    StatelessModule(31),  // DiskToolSpec
    StatelessModule(32),  // ToolPositionResult
    KRV_MODULE(33, modification::chart_windows),  // ChartWindows
    KRV_MODULE(34, error_reporting),  // ErrorReporting
    KRV_MODULE(35, archive::navigation),  // NavigationModule
    KRV_MODULE(36, archive::job_list),  // JobList
    KRV_MODULE(37, archive::job_save),  // JobSaveModule: installs the job archive
    KRV_MODULE(38, nc::machining_time_module),  // MachiningTimeModule
    KRV_MODULE(39, generation::contour_trace),  // ContourTraceModule
    KRV_MODULE(40, generation::tool_spec_check),  // ToolSpecCheckModule
    StatelessModule(41),  // GearFormulaFunctions
    KRV_MODULE(42, modification::profile_check),  // ProfileCheckModule
    StatelessModule(43),  // PlaneGeometryModule
};

}  // namespace

std::span<const ModuleEntry> ModuleOrder() { return kOrder; }

}  // namespace krv::frame
