// frame/Modules.h: the module frame. A module of the project is a C++ struct holding its
// module-level state, with init(), term() and reset(); its one instance is the module's only
// state. The frame walks the fixed module order (library/ModuleOrder.cpp) for initialisation,
// termination and the end-of-program reset.
//
//   struct HobProfileSheetModule {          // hob/HobProfileSheet.h
//     double tip_radius = 0, ...;
//     void init() {}
//     void term() { *this = {}; }           // zeroes its six doubles
//     void reset() { *this = {}; }
//   };
//   extern HobProfileSheetModule hob_profile_sheet;
//
//   KRV_MODULE(2, hob::hob_profile_sheet),  // its line in the order table
//
// reset() puts every variable back to its initial state: texts empty, Values Empty, objects
// Nothing, numbers 0/False, dynamic arrays destroyed, fixed arrays erased keeping bounds. It
// never touches constants, documents, callbacks, Application, the fixed strings or the forms'
// default instances (those are the frame's, not the module's).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace krv::frame {

inline constexpr int32_t kModuleCount = 43;

/// The 43 modules in their fixed order; ordinal n is kModuleNames[n - 1].
inline constexpr std::array<std::string_view, kModuleCount> kModuleNames = {
    "DbConnection", "HobProfileSheet", "GearMath", "NcFileExport", "NcOutputSettings",
    "MainNcProgram", "CoordNcProgram", "RackProfileForm", "ChartZoomForm", "AxisAlignForm",
    "StockAllowanceForm", "NcOutputForm", "EndmillForm", "GenerationDrawing",
    "ToolKindGeometry", "FlankModification", "AngleData", "ToolShape", "HobProfile",
    "GearGeometry", "ProcessConditions", "CrowningArc", "wsAdjustNcOutput", "wsHobGeneration",
    "wsHobRackDesign", "wsLeadModification", "wsMeasurementInput", "wsMenu",
    "wsProfileModification", "wsTrajectoryOfMatingGear", "DiskToolSpec", "ToolPositionResult",
    "ChartWindows", "ErrorReporting", "NavigationModule", "JobList", "JobSaveModule",
    "MachiningTimeModule", "ContourTraceModule", "ToolSpecCheckModule",
    "GearFormulaFunctions", "ProfileCheckModule", "PlaneGeometryModule",
};

/// One module's place in the order and its hooks; a null hook does nothing.
struct ModuleEntry {
  int32_t ordinal;  // 1..43
  void (*init)();
  void (*term)();
  void (*reset)();
};

/// The entry of a module object `M` (a struct with init/term/reset) at `ordinal`.
template <auto& M>
constexpr ModuleEntry ModuleHooks(int32_t ordinal) {
  return {ordinal, [] { M.init(); }, [] { M.term(); }, [] { M.reset(); }};
}
/// The entry of a module without module-level state.
constexpr ModuleEntry StatelessModule(int32_t ordinal) {
  return {ordinal, nullptr, nullptr, nullptr};
}

/// The order table the lifecycle walks. The library installs library/ModuleOrder.cpp's table
/// when it is loaded; tests install their own. Entries must be in increasing ordinal order.
void InstallModuleOrder(std::span<const ModuleEntry> order);
std::span<const ModuleEntry> InstalledModuleOrder();

/// The project's module order: declared here, defined by library/ModuleOrder.cpp (the library
/// and the tests that link its exports); the frame itself never calls it.
std::span<const ModuleEntry> ModuleOrder();

}  // namespace krv::frame

/// One line of the order table: KRV_MODULE(ordinal, module_object).
#define KRV_MODULE(ordinal, object) ::krv::frame::ModuleHooks<object>(ordinal)
