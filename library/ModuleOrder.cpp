// library/ModuleOrder.cpp: the project's module order. Initialisation, termination and the
// end-of-program reset walk the modules in this order. A module that has landed has its line
// here (KRV_MODULE for a module with state, StatelessModule for one without); a module that
// does not exist yet has no line. Ordinals follow kModuleNames (frame/Modules.h).
#include "frame/Modules.h"

#include "frame/ErrorReporting.h"
#include "generation/ContourTrace.h"
#include "generation/ToolKindGeometry.h"
#include "modification/ChartWindows.h"
#include "modification/LeadModificationSheet.h"
#include "modification/ProfileCheckModule.h"
#include "modification/ProfileModificationSheet.h"

namespace krv::frame {
namespace {

constexpr ModuleEntry kOrder[] = {
    //  1 DbConnection
    //  2 HobProfileSheet
    StatelessModule(3),  // GearMath
    //  4 NcFileExport
    //  5 NcOutputSettings
    //  6 MainNcProgram
    //  7 CoordNcProgram
    //  8 RackProfileForm
    StatelessModule(9),   // ChartZoomForm: its variables are the form instance's
    StatelessModule(10),  // AxisAlignForm: its variables are the form instance's
    StatelessModule(11),  // StockAllowanceForm: its variables are the form instance's
    // 12 NcOutputForm
    // 13 EndmillForm
    // 14 GenerationDrawing
    KRV_MODULE(15, generation::tool_kind_geometry),  // ToolKindGeometry
    StatelessModule(16),  // FlankModification: its fields are the instance's
    StatelessModule(17),  // AngleData
    StatelessModule(18),  // ToolShape: its variables are the instance's
    StatelessModule(19),  // HobProfile
    StatelessModule(20),  // GearGeometry
    // 21 ProcessConditions
    StatelessModule(22),  // CrowningArc: its fields are the instance's
    StatelessModule(23),  // wsAdjustNcOutput
    // 24 wsHobGeneration
    // 25 wsHobRackDesign
    KRV_MODULE(26, modification::lead_modification_sheet),  // wsLeadModification
    StatelessModule(27),  // wsMeasurementInput
    // 28 wsMenu
    KRV_MODULE(29, modification::profile_modification_sheet),  // wsProfileModification
    // 30 wsTrajectoryOfMatingGear
    StatelessModule(31),  // DiskToolSpec
    StatelessModule(32),  // ToolPositionResult
    KRV_MODULE(33, modification::chart_windows),  // ChartWindows
    KRV_MODULE(34, error_reporting),  // ErrorReporting
    // 35 NavigationModule
    // 36 JobList
    // 37 JobSaveModule
    // 38 MachiningTimeModule
    KRV_MODULE(39, generation::contour_trace),  // ContourTraceModule
    // 40 ToolSpecCheckModule
    StatelessModule(41),  // GearFormulaFunctions
    KRV_MODULE(42, modification::profile_check),  // ProfileCheckModule
    StatelessModule(43),  // PlaneGeometryModule
};

}  // namespace

std::span<const ModuleEntry> ModuleOrder() { return kOrder; }

}  // namespace krv::frame
