/*
 * Owns the bridge state and drives the module lifecycle. Bind loads the runtime and hands it the
 * workbook; on acceptance InitAllModules registers the before-close handler and the literals,
 * allocates the fixed strings, fetches the Application, sets the constants and then runs each
 * module's init in the installed order. TermAllModules runs the runtime's shutdown entries, then
 * each module's term, and frees the fixed strings. TearDown adds releasing the held host objects
 * and the runtime. Until InstallModuleOrder is called the order is empty, so no module init, term
 * or reset runs.
 */
#include "frame/HostBridge.h"

#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "frame/Angles.h"
#include "frame/BridgeState.h"
#include "frame/Export.h"
#include "frame/Modules.h"
#include "frame/RuntimeLibrary.h"
#include "host/Application.h"
#include "host/Callbacks.h"
#include "runtime/Text.h"

namespace krv::frame {
namespace detail {

namespace {
// Constant-initialised, so no order of static construction or destruction touches it: it is
// created on first use and destroyed only by the unload notification, after TearDown.
BridgeState* bridge_state = nullptr;
}  // namespace

BridgeState& Bridge() noexcept {
  if (!bridge_state) bridge_state = new BridgeState;
  return *bridge_state;
}

// After this, the next Bridge() call creates a fresh default state.
void DestroyBridge() noexcept {
  delete bridge_state;
  bridge_state = nullptr;
}

void ReleaseHostObjects() noexcept {
  BridgeState& b = Bridge();
  // Move everything out first: releasing a form may end its record, whose destructor looks at
  // the default-instance slots again.
  std::vector<krv::ObjectRef> held;
  for (auto& form : b.default_instances) held.push_back(std::move(form));
  for (auto& callback : b.callbacks) held.push_back(std::move(callback));
  held.push_back(std::move(b.application));
  // Clearing the registered flags means Document and ThisWorkbook raise 91 from here on.
  b.documents = {};
  b.registered = {};
  // Every moved-out reference is released here at once, after all the slots are already empty.
  held.clear();
}

}  // namespace detail

namespace {

using detail::Bridge;

// A function-local static holding only a span: the array given to InstallModuleOrder must outlive
// every lifecycle call.
std::span<const ModuleEntry>& Order() {
  static std::span<const ModuleEntry> order;
  return order;
}

// The fixed strings in the order InitAllModules allocates them: the runtime's texts
// (runtime/Text.h), one copy each.
enum class Fixed { Backspace, CarriageReturn, LineBreak, FormFeed, LineFeed, NewLine, NullChar,
                   // FixedString indexes `fixed` by this enum's value, so the order here must
                   // match kFixedTexts. The static_assert below checks only the count.
                   Tab, VerticalTab };
constexpr std::string_view kFixedTexts[] = {krv::kBackspace, krv::kCr,       krv::kCrLf,
                                            krv::kFormFeed,  krv::kLf,       krv::kNewLine,
                                            krv::kNullChar,  krv::kTab,      krv::kVerticalTab};
static_assert(std::size(kFixedTexts) == std::tuple_size_v<decltype(detail::BridgeState::fixed)>);

// While the strings are freed, every accessor reads krv::kNullString.
std::string_view FixedString(Fixed which) noexcept {
  const auto& b = Bridge();
  return b.fixed_allocated ? std::string_view(b.fixed[static_cast<std::size_t>(which)])
                           : krv::kNullString;
}

// The entries follow the Literal enum's order (Controls, CoordinateSheetTab); the static_assert
// checks only the count.
constexpr const char* kLiteralSources[] = {"Controls", "座標情報NCﾌﾟﾛｸﾞﾗﾑ"};
static_assert(std::size(kLiteralSources) == static_cast<size_t>(Literal::kCount));

// The before-close handler is the export of Workbook_BeforeClose, when the library has one.
rt::ExportFn BeforeCloseHandler() {
  // A linear search of the manifest by exact name; null when no row matches.
  int32_t count = 0;
  const ManifestEntry* rows = Manifest(&count);
  for (int32_t i = 0; i < count; ++i)
    if (std::string_view(rows[i].name) == "Workbook_BeforeClose") return rows[i].fn;
  return nullptr;
}

}  // namespace

void InstallModuleOrder(std::span<const ModuleEntry> order) { Order() = order; }
std::span<const ModuleEntry> InstalledModuleOrder() { return Order(); }

bool Initialised() noexcept { return Bridge().initialised; }
const ProjectConstants& Constants() noexcept { return Bridge().constants; }

// It reads LiteralText, so it must run after register_literals; otherwise coord_sheet_tab would
// get the null string.
void ModuleConstants() {
  ProjectConstants& c = Bridge().constants;
  c.PI = krv::kPI;
  c.lead_first_column = 5;
  c.lead_last_column = 21;
  c.measurement_first_column = 4;
  c.measurement_last_column = 21;
  c.main_nc_zero = 0;
  c.coord_sheet_tab = std::string(LiteralText(Literal::CoordinateSheetTab));
  c.degree = c.PI / 180;  // the degree factors last, from the PI just set
}

std::string_view LiteralText(Literal literal) noexcept {
  const auto& b = Bridge();
  if (!b.literals_registered) return krv::kNullString;
  return b.literals[static_cast<int>(literal)];
}

std::string_view Backspace() noexcept { return FixedString(Fixed::Backspace); }
std::string_view CarriageReturn() noexcept { return FixedString(Fixed::CarriageReturn); }
std::string_view LineBreak() noexcept { return FixedString(Fixed::LineBreak); }
std::string_view FormFeed() noexcept { return FixedString(Fixed::FormFeed); }
std::string_view LineFeed() noexcept { return FixedString(Fixed::LineFeed); }
std::string_view NewLine() noexcept { return FixedString(Fixed::NewLine); }
std::string_view NullChar() noexcept { return FixedString(Fixed::NullChar); }
std::string_view NullString() noexcept { return krv::kNullString; }
std::string_view Tab() noexcept { return FixedString(Fixed::Tab); }
std::string_view VerticalTab() noexcept { return FixedString(Fixed::VerticalTab); }

// The literals are registered before ModuleConstants, and the constants are set before any
// module's init. `initialised` is set only after every init has returned, so an exception from an
// init leaves Initialised() false.
void InitAllModules() {
  const rt::RuntimeEntries* rt = Runtime();
  if (!rt) throw krv::RuntimeError(krv::err::kObjectNotSet);
  auto& b = Bridge();
  rt->register_before_close(BeforeCloseHandler());
  rt->register_literals(kLiteralSources, b.literals.data(),
                        static_cast<int32_t>(Literal::kCount));
  b.literals_registered = true;
  for (std::size_t i = 0; i < std::size(kFixedTexts); ++i) b.fixed[i] = std::string(kFixedTexts[i]);
  b.fixed_allocated = true;
  krv::ObjectRef app;
  rt->get_application(&app);
  b.application = std::dynamic_pointer_cast<host::Application>(app);
  ModuleConstants();
  rt->constants_set(0);
  for (const ModuleEntry& m : Order())
    if (m.init) m.init();
  b.initialised = true;
}

// literals_registered, the constants and the Application are left as they are; only the fixed
// strings and the initialised flag are reset.
void TermAllModules() {
  auto& b = Bridge();
  if (const rt::RuntimeEntries* rt = Runtime()) {
    if (rt->shutdown_a) rt->shutdown_a();
    if (rt->shutdown_b) rt->shutdown_b();
  }
  for (const ModuleEntry& m : Order())
    if (m.term) m.term();
  b.fixed = {};
  b.fixed_allocated = false;
  b.initialised = false;
}

void ResetAllModuleState() {
  for (const ModuleEntry& m : Order())
    if (m.reset) m.reset();
}

// When end_program returns, the reset runs again here before krv::ProgramEnd is thrown, so with a
// runtime the modules' reset can run twice.
void EndProgram() {
  if (const rt::RuntimeEntries* rt = Runtime()) rt->end_program(&ResetAllModuleState);
  // Without a runtime (or should it return), the statement still resets and ends.
  ResetAllModuleState();
  throw krv::ProgramEnd{};
}

// Traced: LoadRuntime fails → 0. Null workbook → modules terminated, the runtime's r is returned.
// Non-zero r → r with nothing initialised. r = 0 → any earlier initialisation is terminated, then
// everything is initialised again and 1 is returned.
int32_t Bind(const krv::ObjectRef& workbook) {
  if (!LoadRuntime(workbook)) return 0;
  const rt::RuntimeEntries* rt = Runtime();
  if (!rt) return 0;
  const int32_t r = rt->set_this_workbook(&workbook);
  if (!workbook) {
    TermAllModules();
    return r;
  }
  if (r != 0) return r;
  if (Initialised()) TermAllModules();
  InitAllModules();
  return 1;
}

// The result of ReleaseRuntime is returned as is.
int32_t TearDown() {
  if (!Runtime()) return 0;
  TermAllModules();
  detail::ReleaseHostObjects();
  return ReleaseRuntime();
}

}  // namespace krv::frame
