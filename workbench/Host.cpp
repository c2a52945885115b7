#include "workbench/Host.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

#include "host/Callbacks.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"
#include "workbench/Application.h"
#include "workbench/Automation.h"
#include "workbench/Dialogs.h"
#include "workbench/Range.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

// Frames of libraries entered by the hosts of this thread and not yet left.
thread_local int32_t library_frames = 0;

/// One call from the host into a library, for as long as it runs: no library is unloaded
/// meanwhile. The outermost call is one user action: every database statement it runs,
/// nested events included, spends the one work budget of the action.
class LibraryFrame {
 public:
  LibraryFrame() { ++library_frames; }
  ~LibraryFrame() { --library_frames; }
  LibraryFrame(const LibraryFrame&) = delete;
  LibraryFrame& operator=(const LibraryFrame&) = delete;

 private:
  provider::UserAction action_;
};

// Handles of libraries whose last holder let go. Never destroyed: a holder may let go while the
// process ends, after the destructors of this program's statics.
std::vector<void*>& ReleasedHandles() {
  static auto* const handles = new std::vector<void*>;
  return *handles;
}

/// A host callback that runs a function of the host.
class FunctionCallback final : public host::Callback {
 public:
  explicit FunctionCallback(std::function<krv::Value(std::span<krv::Value>)> fn)
      : fn_(std::move(fn)) {}
  krv::Value Call(std::span<krv::Value> args) override { return fn_(args); }

 private:
  std::function<krv::Value(std::span<krv::Value>)> fn_;
};

/// The host's object of a project class instance: its identity, to which the library attaches
/// the instance record.
class ClassInstance final : public krv::Object {
 public:
  explicit ClassInstance(int32_t number) : number_(number) {}
  int32_t Number() const { return number_; }

 private:
  int32_t number_;
};

// A reference that does not keep the object alive: what the host passes to the release export
// while the object is being destroyed.
krv::ObjectRef NonOwning(krv::Object* object) { return krv::ObjectRef(krv::ObjectRef(), object); }

// The manifest rows that a formula name matches: the export name itself, or its procedure
// part after the module prefix.
bool MatchesFunctionName(const frame::ManifestEntry& row, std::string_view name) {
  const std::string_view export_name = row.name;
  if (EqualsIgnoringAsciiCase(export_name, name)) return true;
  const std::size_t underscore = export_name.find('_');
  return underscore != std::string_view::npos &&
         EqualsIgnoringAsciiCase(export_name.substr(underscore + 1), name);
}

}  // namespace

// ---- Library ---------------------------------------------------------------------------------

std::shared_ptr<Library> Library::Load(const std::string& path) {
  // A library released earlier goes first: loading the same path again then starts it afresh.
  UnloadReleasedLibraries();
  // RTLD_LOCAL: the library's symbols stay its own; it binds its runtime by absolute path.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    throw LibraryError("cannot load " + path + ": " + (why ? why : "unknown error"));
  }
  std::shared_ptr<Library> lib(new Library(handle, path));
  auto symbol = [&](const char* name) {
    void* p = dlsym(handle, name);
    if (!p) throw LibraryError(path + " has no export " + name);
    return p;
  };
  lib->set_this_workbook =
      reinterpret_cast<frame::abi::SetThisWorkbookFn>(symbol(frame::abi::kSetThisWorkbook));
  lib->tear_down = reinterpret_cast<frame::abi::TearDownFn>(symbol(frame::abi::kTearDown));
  lib->set_host_object =
      reinterpret_cast<frame::abi::SetHostObjectFn>(symbol(frame::abi::kSetHostObject));
  lib->set_host_callback =
      reinterpret_cast<frame::abi::SetHostCallbackFn>(symbol(frame::abi::kSetHostCallback));
  lib->before_close_relay =
      reinterpret_cast<frame::abi::BeforeCloseRelayFn>(symbol(frame::abi::kBeforeCloseRelay));
  auto manifest = reinterpret_cast<frame::abi::ManifestFn>(symbol(frame::abi::kManifest));
  int32_t count = 0;
  const frame::ManifestEntry* rows = manifest(&count);
  if (rows && count > 0) lib->manifest_ = {rows, static_cast<std::size_t>(count)};
  return lib;
}

Library::~Library() {
  // The last holder may be a frame or a destructor of this very library: unloaded later.
  ReleasedHandles().push_back(handle_);
}

void UnloadReleasedLibraries() {
  if (library_frames > 0) return;
  std::vector<void*>& handles = ReleasedHandles();
  while (!handles.empty()) {
    void* const handle = handles.back();
    handles.pop_back();
    dlclose(handle);
  }
}

bool LibraryUnloadPending() { return !ReleasedHandles().empty(); }

const frame::ManifestEntry* Library::Find(std::string_view name) const {
  for (const frame::ManifestEntry& row : manifest_)
    if (name == row.name) return &row;
  return nullptr;
}

std::string DefaultLibraryPath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path bin = ec ? std::filesystem::current_path() : exe.parent_path();
  constexpr const char* kArch = sizeof(void*) == 8 ? "x64" : "x86";
  return (bin.parent_path() / "lib" / (std::string("libkrv_e_") + kArch + ".so")).string();
}

const frame::ManifestEntry* ResolveWorksheetFunction(std::span<const frame::ManifestEntry> rows,
                                                     std::string_view name) {
  const frame::ManifestEntry* found = nullptr;
  for (const frame::ManifestEntry& row : rows) {
    if (row.kind != frame::ExportKind::WorksheetFunction) continue;
    if (EqualsIgnoringAsciiCase(row.name, name)) return &row;  // the full name wins
    if (!MatchesFunctionName(row, name)) continue;
    if (found) return nullptr;  // several modules have it: the module prefix is needed
    found = &row;
  }
  return found;
}

// ---- Host --------------------------------------------------------------------------------

Host::Host(std::shared_ptr<Application> app, HostOptions options)
    : app_(std::move(app)), options_(std::move(options)) {
  // The cap of SQLite's heap holds for the process, from the first host on.
  provider::LimitSqliteHeap();
  library_ = Library::Load(options_.library.empty() ? DefaultLibraryPath() : options_.library);
  forms_ = Forms::Create(options_.forms);
  forms_->KeepValuesIn(app_->Book());
  dialogs_ = ScriptedDialogs::Create();
  app_->SetFileDialogFactory(dialogs_->FileDialogFactory());
  dialogs_->ShowBoxesThrough(app_);
}

Host::~Host() {
  try {
    Close();
  } catch (const std::exception&) {
    // A failing recalculation after the close: the library is torn down all the same.
  }
  if (bound_) TearDown();
  DisconnectEvents();
}

void Host::RegisterCallback(int32_t number, host::CallbackRef callback) {
  const LibraryFrame in_library;
  const krv::ObjectRef object = std::move(callback);
  library_->set_host_callback(number, &object);
}

int32_t Host::Bind() {
  const LibraryFrame in_library;
  const krv::ObjectRef book = app_->Book();
  const int32_t answer = library_->set_this_workbook(&book);
  bound_ = true;  // the library may hold the runtime now: TearDown is due whatever it answered
  for (const host::Document& document : app_->Book()->Documents())
    library_->set_host_object(document.number, &document.object);

  RegisterCallback(host::kCallbackCreateObject,
                   Automation(dialogs_->Shell(), options_.database).CreateObjectCallback());
  RegisterCallback(host::kCallbackUnloadForm, forms_->UnloadCallback());
  // An unallocated dynamic array (Empty): the library ReDims it to the charts it keeps.
  RegisterCallback(host::kCallbackNewHostArray,
                   std::make_shared<FunctionCallback>([](std::span<krv::Value>) {
                     return krv::Value();
                   }));
  RegisterCallback(host::kCallbackNewInstance,
                   std::make_shared<FunctionCallback>([this](std::span<krv::Value> args) {
                     if (args.empty()) throw krv::RuntimeError(krv::err::kInvalidArgument);
                     return krv::Value(NewInstance(krv::CLng(args[0])));
                   }));
  RegisterCallback(host::kCallbackDebugPrint,
                   std::make_shared<FunctionCallback>([this](std::span<krv::Value> args) {
                     std::string line = args.empty() ? std::string() : krv::ToText(args[0]);
                     if (options_.debug_sink) options_.debug_sink(line);
                     debug_lines_.push_back(std::move(line));
                     return krv::Value();
                   }));
  ConnectEvents();
  return answer;
}

bool Host::RaiseOpen() { return RaiseEvent("Workbook_Open", {}); }

bool Host::RequestClose() {
  if (!bound_) return true;
  int16_t cancel = 0;
  {
    const LibraryFrame in_library;
    library_->before_close_relay(&cancel);
  }
  app_->AfterCommand();
  return cancel == 0;
}

int32_t Host::TearDown() {
  DisconnectEvents();
  bound_ = false;
  const LibraryFrame in_library;
  return library_->tear_down();
}

void Host::Close() {
  if (!bound_) return;
  RequestClose();
  TearDown();
}

CallStatus Host::Call(std::string_view name, std::span<krv::Value> args, krv::Value* result) {
  const frame::ManifestEntry* row = library_->Find(name);
  if (!row) return CallStatus::UnknownProcedure;
  if (static_cast<std::size_t>(row->argc) != args.size()) return CallStatus::BadArgumentCount;
  krv::Value ignored;
  int32_t status = 0;
  {
    const LibraryFrame in_library;
    status = row->fn(args.data(), row->argc, result ? result : &ignored);
  }
  if (status == frame::kBadArgumentCount) return CallStatus::BadArgumentCount;
  if (status == frame::kBadArgument) return CallStatus::BadArgument;
  app_->AfterCommand();
  return CallStatus::Ok;
}

bool Host::RaiseEvent(const std::string& name, std::span<krv::Value> args) {
  const frame::ManifestEntry* row = library_->Find(name);
  if (!row) return false;
  // A handler takes a leading part of what the event offers (a Change handler may ignore
  // its Target); one that wants more than the event has is not this event's handler.
  if (static_cast<std::size_t>(row->argc) > args.size()) return false;
  krv::Value ignored;
  const LibraryFrame in_library;
  row->fn(args.data(), row->argc, &ignored);
  return true;
}

krv::ObjectRef Host::NewInstance(int32_t number) {
  if (frame::IsForm(number)) return forms_->New(number);
  if (number == frame::kProviderCatalog) return provider::NewCatalog(options_.database);
  if (number == frame::kProviderTable) return provider::NewTable();
  if (!frame::IsClass(number)) throw krv::RuntimeError(krv::err::kCannotCreateObject);
  const std::string name(frame::ClassName(number));
  const frame::ManifestEntry* initialize = library_->Find(name + "_Initialize");
  if (!initialize) throw krv::RuntimeError(krv::err::kCannotCreateObject);
  const frame::ManifestEntry* terminate = library_->Find(name + "_Terminate");
  // The object's end runs the release export with a reference that does not own it; the
  // deleter keeps the library loaded until then (and its end only marks the library released:
  // the object may end inside one of the library's frames or destructors).
  krv::ObjectRef object(
      new ClassInstance(number),
      [library = library_, release = terminate ? terminate->fn : nullptr](ClassInstance* p) {
        if (release) {
          const LibraryFrame in_library;
          krv::Value self(NonOwning(p));
          krv::Value ignored;
          release(&self, 1, &ignored);
        }
        delete p;
      });
  krv::Value self(object);
  krv::Value ignored;
  const LibraryFrame in_library;
  initialize->fn(&self, 1, &ignored);
  return object;
}

void Host::ConnectEvents() {
  Workbook& book = *app_->Book();
  for (const auto& sheet : book.Sheets()) {
    const std::string code_name = sheet->CodeName();
    // The workbook's stubs: an event without an export of its own name calls the procedure
    // that the workbook binds it to (setting "stub:<code name>.<event>", Template.h).
    std::string handler = code_name + "_Worksheet_Change";
    if (!library_->Find(handler)) handler = book.Setting(StubSetting(code_name, "Worksheet_Change"));
    if (!handler.empty() && library_->Find(handler)) {
      sheet->SetChangeHandler([this, handler](const host::RangeRef& target) {
        std::array<krv::Value, 1> args{krv::Value(krv::ObjectRef(target))};
        RaiseEvent(handler, args);
      });
    }
    sheet->SetControlHandler([this, code_name](const std::string& control,
                                               const std::string& event) {
      if (RaiseEvent(code_name + "_" + control + "_" + event, {})) return;
      const std::string stub =
          app_->Book()->Setting(StubSetting(code_name, control + "_" + event));
      if (!stub.empty()) RaiseEvent(stub, {});
    });
  }

  FormHandlers handlers;
  handlers.initialize = [this](const host::FormRef& form) {
    std::array<krv::Value, 1> args{krv::Value(krv::ObjectRef(form))};
    RaiseEvent(form->Name() + "_Initialize", args);
  };
  handlers.query_close = [this](const host::FormRef& form, int16_t& cancel, int16_t close_mode) {
    std::array<krv::Value, 3> args{krv::Value(krv::ObjectRef(form)), krv::Value(cancel),
                                   krv::Value(close_mode)};
    if (RaiseEvent(form->Name() + "_QueryClose", args)) cancel = krv::CInt(args[1]);
  };
  handlers.terminate = [this](const host::FormRef& form) {
    std::array<krv::Value, 1> args{krv::Value(krv::ObjectRef(form))};
    RaiseEvent(form->Name() + "_Terminate", args);
  };
  handlers.control = [this](const host::FormRef& form, const std::string& control,
                            FormEvent event) {
    std::array<krv::Value, 1> args{krv::Value(krv::ObjectRef(form))};
    RaiseEvent(form->Name() + "_" + control + "_" + std::string(EventName(event)), args);
  };
  forms_->SetHandlers(std::move(handlers));

  book.SetFunctionResolver([library = library_](std::string_view name) -> ExternalFunction {
    const frame::ManifestEntry* row = ResolveWorksheetFunction(library->Manifest(), name);
    if (!row) return {};
    return [library, fn = row->fn, argc = row->argc](std::vector<krv::Value>& args) {
      if (static_cast<int32_t>(args.size()) != argc) return krv::Value::Error(krv::kErrValue);
      krv::Value result;
      const LibraryFrame in_library;
      if (fn(args.data(), argc, &result) != frame::kOk) return krv::Value::Error(krv::kErrValue);
      return result;
    };
  });
}

void Host::DisconnectEvents() {
  if (!app_ || !app_->Book()) return;
  Workbook& book = *app_->Book();
  for (const auto& sheet : book.Sheets()) {
    sheet->SetChangeHandler(nullptr);
    sheet->SetControlHandler(nullptr);
  }
  if (forms_) forms_->SetHandlers({});
  book.SetFunctionResolver(nullptr);
}

}  // namespace krv::workbench
