// frame/ModuleOrder.cpp: the project's module order. Initialisation, termination and the
// end-of-program reset walk the modules in this order. A module that has landed has its line
// here (KRV_MODULE for a module with state, StatelessModule for one without); a module that
// does not exist yet has no line. Ordinals follow kModuleNames (frame/Modules.h).
#include "frame/Modules.h"

#include "database/DbConnection.h"
#include "frame/ErrorReporting.h"
#include "nc/CoordNcProgram.h"
#include "nc/MachiningTimeModule.h"
#include "nc/MainNcProgram.h"
#include "nc/NcFileExport.h"
#include "nc/NcOutputSettings.h"

namespace krv::frame {
namespace {

constexpr ModuleEntry kOrder[] = {
    KRV_MODULE(1, database::db_connection),  // DbConnection
    //  2 HobProfileSheet
    StatelessModule(3),  // GearMath
    KRV_MODULE(4, nc::nc_file_export),  // NcFileExport
    KRV_MODULE(5, nc::nc_output_settings),  // NcOutputSettings
    KRV_MODULE(6, nc::main_nc_program),  // MainNcProgram
    KRV_MODULE(7, nc::coord_nc_program),  // CoordNcProgram
    //  8 RackProfileForm
    //  9 ChartZoomForm
    // 10 AxisAlignForm
    StatelessModule(11),  // StockAllowanceForm: its variables are the form instance's
    StatelessModule(12),  // NcOutputForm: its variable is the form instance's
    // 13 EndmillForm
    // 14 GenerationDrawing
    // 15 ToolKindGeometry
    // 16 FlankModification
    // 17 AngleData
    // 18 ToolShape
    // 19 HobProfile
    StatelessModule(20),  // GearGeometry
    StatelessModule(21),  // ProcessConditions
    // 22 CrowningArc
    // 23 wsAdjustNcOutput
    // 24 wsHobGeneration
    // 25 wsHobRackDesign
    // 26 wsLeadModification
    // 27 wsMeasurementInput
    // 28 wsMenu
    // 29 wsProfileModification
    // 30 wsTrajectoryOfMatingGear
    // 31 DiskToolSpec
    // 32 ToolPositionResult
    // 33 ChartWindows
    KRV_MODULE(34, error_reporting),  // ErrorReporting
    // 35 NavigationModule
    // 36 JobList
    // 37 JobSaveModule
    KRV_MODULE(38, nc::machining_time_module),  // MachiningTimeModule
    // 39 ContourTraceModule
    // 40 ToolSpecCheckModule
    StatelessModule(41),  // GearFormulaFunctions
    // 42 ProfileCheckModule
    // 43 PlaneGeometryModule
};

}  // namespace

std::span<const ModuleEntry> ModuleOrder() { return kOrder; }

}  // namespace krv::frame
