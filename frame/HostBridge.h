// frame/HostBridge.h: binding the library to its workbook and releasing it, the module frame's
// lifecycle, the project's constants and the fixed strings.
//
// States: Loaded (no runtime) → Bound (runtime loaded, its table received) → Initialised (the
// runtime accepted a workbook; every module initialised) → Unbound (SetThisWorkbook(null): the
// terminators ran, the runtime stays loaded) or Released (TearDown: the terminators ran, our
// reference to the runtime is given back; a second TearDown returns 0 and does nothing).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace krv::frame {

/// SetThisWorkbook(workbook): loads and binds the runtime if needed (0 when that fails), passes
/// the workbook to the runtime and takes its answer r. Null workbook: terminates every module
/// and returns r. r = 0: initialises every module (terminating them first when they were
/// initialised, so nothing is allocated or registered twice) and returns 1. Otherwise returns
/// r and initialises nothing.
int32_t Bind(const krv::ObjectRef& workbook);
/// TearDown(): 0 when the runtime is not loaded. Otherwise terminates every module, lets go
/// of the host's objects this library holds (Application, documents, callbacks, default
/// instances), gives back our one reference to the runtime and returns 0 (non-zero only when
/// the loader reports a failure).
int32_t TearDown();
/// SetHostObject(n, object) → n: stores documents 2, 3, 5..16, 21..31 and 35..39 (held weakly;
/// re-registering replaces); ignores every other number.
int32_t SetHostObject(int32_t number, const krv::ObjectRef& object);
/// SetHostCallback(n, callback) → n: stores callbacks 1..8 (a host::Callback; anything else
/// stores nothing); ignores every other number.
int32_t SetHostCallback(int32_t number, const krv::ObjectRef& callback);
/// The host's before-close event: nothing when `cancel` is already set; otherwise the
/// runtime runs the registered before-close handler (Workbook_BeforeClose) with the flag, and
/// when the flag is still 0 the runtime's workbook-closing entry runs. Entries the runtime
/// lacks are skipped. The only way the host's close reaches the library.
void BeforeCloseRelay(int16_t& cancel);
/// Passes the pointer, the three values and the number to the runtime's relay entry and
/// returns 0; a null pointer returns 0 without forwarding.
int32_t RelayToRuntime(void* pointer, const krv::Value& v1, const krv::Value& v2,
                       const krv::Value& v3, int32_t number);

/// Whether InitAllModules ran and no TermAllModules since.
bool Initialised() noexcept;

void InitAllModules();
void TermAllModules();
/// The end-of-program reset: every module's reset() in module order; errMsg included (it is
/// ErrorReporting's). Constants, documents, callbacks, Application, the fixed strings and the
/// default instances stay.
void ResetAllModuleState();
/// The end-of-program statement: the runtime runs ResetAllModuleState, then every running
/// procedure unwinds through krv::ProgramEnd up to the outermost export.
[[noreturn]] void EndProgram();

/// The project's constants, set by ModuleConstants before any module initialiser and never
/// changed afterwards (not by the reset either). Zero before the first initialisation.
struct ProjectConstants {
  /// The workbook's PI, 3.14159265358979: the double nearest that 15-digit decimal, not π.
  double PI = 0;
  /// PI / 180, by double division with that PI.
  double degree = 0;
  /// Columns E (5) and U (21) of the lead-modification sheet's tables.
  int16_t lead_first_column = 0;
  int16_t lead_last_column = 0;
  /// Columns D (4) and U (21) of the measurement-input sheet's tables.
  int16_t measurement_first_column = 0;
  int16_t measurement_last_column = 0;
  /// The 0 the main NC program writes as the "B" argument of its process-start call.
  int16_t main_nc_zero = 0;
  /// The tab name of the coordinate NC program sheet, "座標情報NCﾌﾟﾛｸﾞﾗﾑ".
  std::string coord_sheet_tab;
};
const ProjectConstants& Constants() noexcept;
void ModuleConstants();

/// The fixed strings, allocated by InitAllModules and freed by TermAllModules; each reads as
/// the null string (krv::IsNullString) while freed. NullString() is always the null string.
std::string_view Backspace() noexcept;
std::string_view CarriageReturn() noexcept;
std::string_view LineBreak() noexcept;  // CR LF: reason, line break, consequence
std::string_view FormFeed() noexcept;
std::string_view LineFeed() noexcept;
std::string_view NewLine() noexcept;  // CR LF
std::string_view NullChar() noexcept;
std::string_view NullString() noexcept;
std::string_view Tab() noexcept;
std::string_view VerticalTab() noexcept;

/// Texts of the frame that the runtime allocates from the literal table at initialisation.
enum class Literal : int32_t { Controls, CoordinateSheetTab, kCount };
/// The runtime's text of a literal; the null string before registration.
std::string_view LiteralText(Literal literal) noexcept;

}  // namespace krv::frame
