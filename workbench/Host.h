// workbench/Host.h: the stand-in as a real host runs the library: it loads the built library
// with dlopen, binds it to a workbook, registers the documents and the callbacks, connects the
// workbook's events and formula cells to the library's exports, and on the way out raises the
// close and tears the library down.
//
//   auto app = workbench::MakeTemplate("/tmp/jobs");
//   workbench::Host host(app, {});           // the library of this build tree
//   host.Bind();                             // SetThisWorkbook, documents, callbacks 2 3 4 6 7
//   host.RaiseOpen();                        // Workbook_Open, when the library has it
//   krv::Value result;
//   std::vector<krv::Value> args{krv::Value(20.0), krv::Value(2.0), krv::Value(20.0),
//                                krv::Value(0.0)};
//   host.Call("GearMath_BaseDiameter", args, &result);   // 37.5877048...
//   host.Close();                            // BeforeCloseRelay, then TearDown
//
// Exports are found in the library's manifest by name: procedures `<Module>_<Procedure>`,
// class steps `<Class>_Initialize` / `<Class>_Terminate`, form events `<Form>_<Event>` and
// `<Form>_<Control>_<Event>`, sheet events `<CodeName>_Worksheet_Change` and
// `<CodeName>_<Control>_<Event>`, workbook events `Workbook_<Event>`. An event without an
// export has no handler.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "library/Abi.h"
#include "provider/Provider.h"
#include "runtime/Value.h"
#include "workbench/Forms.h"
#include "workbench/template/Template.h"

namespace krv::workbench {

class Application;
class ScriptedDialogs;

/// The library cannot be loaded, or lacks one of the binding exports.
class LibraryError : public std::runtime_error {
 public:
  explicit LibraryError(const std::string& what) : std::runtime_error(what) {}
};

/// The loaded library: its handle, its binding exports and its manifest. The host and every
/// class object it created through the library hold it, so that an object's release export can
/// still run when the object ends after the host. The last holder does not unload it: that
/// holder may be one of the library's own frames or destructors (a module variable released at
/// the process's exit, an object a procedure lets go), which would return into unmapped code.
/// Its handle waits for UnloadReleasedLibraries, which a host calls where no frame of a
/// library runs.
class Library {
 public:
  /// dlopen(path) with the binding exports and the manifest looked up; LibraryError otherwise.
  static std::shared_ptr<Library> Load(const std::string& path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const std::string& Path() const { return path_; }
  std::span<const frame::ManifestEntry> Manifest() const { return manifest_; }
  /// The manifest row of that export name (exact), or nullptr.
  const frame::ManifestEntry* Find(std::string_view name) const;

  frame::abi::SetThisWorkbookFn set_this_workbook = nullptr;
  frame::abi::TearDownFn tear_down = nullptr;
  frame::abi::SetHostObjectFn set_host_object = nullptr;
  frame::abi::SetHostCallbackFn set_host_callback = nullptr;
  frame::abi::BeforeCloseRelayFn before_close_relay = nullptr;

 private:
  Library(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::string path_;
  std::span<const frame::ManifestEntry> manifest_;
};

/// Unloads (dlclose) every library whose last holder has let go, unless a frame of a library
/// runs on this thread (a host call into it, or a callback it made into the host): then they
/// wait for the next call. Hosts call it when they end and before they load a library; a
/// process that ends with libraries waiting leaves them loaded.
void UnloadReleasedLibraries();
/// Whether a library released by its last holder still waits to be unloaded.
bool LibraryUnloadPending();

/// The library of the running program's own build tree: `<folder of the executable>/../lib/
/// libkrv_e_<arch>.so`, arch x64 or x86 as the program was built.
std::string DefaultLibraryPath();

/// The formula-cell name of a worksheet function: `name` matches the export `name` itself or
/// `<Module>_<name>` (ASCII case ignored, as the host reads function names); a name that
/// several modules export needs its module prefix. nullptr when nothing or several match.
const frame::ManifestEntry* ResolveWorksheetFunction(std::span<const frame::ManifestEntry> rows,
                                                     std::string_view name);

/// What came of calling an export by name.
enum class CallStatus : uint8_t { Ok, UnknownProcedure, BadArgumentCount, BadArgument };

struct HostOptions {
  /// The library to load; empty: DefaultLibraryPath().
  std::string library;
  /// The forms of the project that callback 6 can create (registry numbers 0..7); by
  /// default every form of the template.
  std::vector<FormDefinition> forms = layout::Forms();
  /// How the provider's objects (automation objects, catalogue 8, table 9) open databases.
  provider::OpenOptions database;
  /// Receives every line the library prints with Debug.Print (callback 7), besides the record.
  std::function<void(const std::string&)> debug_sink;
};

class Host {
 public:
  /// Loads the library (LibraryError when it cannot) and prepares the services the callbacks
  /// reach: the forms package, the scripted dialogs (also Application.FileDialog) and the
  /// automation objects. Nothing is bound yet.
  Host(std::shared_ptr<Application> app, HostOptions options);
  /// Close() when still bound; the workbook's events stop reaching the library.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  /// SetThisWorkbook(workbook), then every document by number (2 the workbook, the sheets by
  /// their registration numbers) and callbacks 2, 3, 4, 6 and 7, then connects the sheets'
  /// change events, the forms' events and the formula cells. Returns SetThisWorkbook's
  /// answer (1 initialised).
  int32_t Bind();
  /// Raises Workbook_Open when the library exports it; false when it does not.
  bool RaiseOpen();
  /// The host's close: BeforeCloseRelay with the flag clear; true when the workbook may close
  /// (the flag stayed 0).
  bool RequestClose();
  /// TearDown; the events stop reaching the library. Returns TearDown's answer (0 once the
  /// library's references are gone; a second call also answers 0).
  int32_t TearDown();
  /// The end of a session: RequestClose(), then TearDown(), when bound.
  void Close();
  bool Bound() const { return bound_; }

  /// Calls the export `name` with `args` (updated in place for by-reference parameters).
  /// UnknownProcedure when the manifest has no such export, BadArgumentCount when `args` does
  /// not match its argument count (nothing is called then).
  CallStatus Call(std::string_view name, std::span<krv::Value> args, krv::Value* result);
  /// Raises an event export `name` when it exists, with as many of `args` as it takes; false
  /// when there is no such export.
  bool RaiseEvent(const std::string& name, std::span<krv::Value> args);

  /// What callback 6 does for registry number `number`: a form through the forms package
  /// (its Initialize reaches `<Form>_Initialize`), the provider's catalogue (8) or table (9),
  /// or a class object whose creation runs `<Class>_Initialize` and whose end runs
  /// `<Class>_Terminate`. 429 for a number the host cannot create.
  krv::ObjectRef NewInstance(int32_t number);

  Application& App() const { return *app_; }
  const std::shared_ptr<Application>& AppRef() const { return app_; }
  Forms& FormsPackage() const { return *forms_; }
  ScriptedDialogs& Dialogs() const { return *dialogs_; }
  const Library& Lib() const { return *library_; }
  /// Every Debug.Print line, in order.
  const std::vector<std::string>& DebugLines() const { return debug_lines_; }

 private:
  void RegisterCallback(int32_t number, host::CallbackRef callback);
  void ConnectEvents();
  void DisconnectEvents();

  /// Ends last, after every member that may hold the library: unloads what was released.
  struct UnloadAtEnd {
    UnloadAtEnd() = default;
    UnloadAtEnd(const UnloadAtEnd&) = delete;
    UnloadAtEnd& operator=(const UnloadAtEnd&) = delete;
    ~UnloadAtEnd() { UnloadReleasedLibraries(); }
  } unload_at_end_;
  std::shared_ptr<Application> app_;
  HostOptions options_;
  std::shared_ptr<Library> library_;
  std::shared_ptr<Forms> forms_;
  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::vector<std::string> debug_lines_;
  bool bound_ = false;
};

}  // namespace krv::workbench
