// runtime/cbinrtl/Entries.h: the binary interface between the library and its macro runtime
// `cbinrtl` (libcbinrtl.so).
//
// The library loads the runtime with dlopen by absolute path from its own folder and calls the
// runtime's one exported bind entry, DummyFunc05, which fills a RuntimeEntries table. Every
// other service is reached through that table. Both sides are built from the same sources with
// the same compiler, so C++ types (krv::Value, krv::ObjectRef, std::string) cross the table by
// pointer. An entry may raise krv::RuntimeError (and `end_program` krv::ProgramEnd); the
// library calls them only inside its export frames or from the frame's own code.
//
// Entries marked optional may be null: the library tests for presence before calling them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/Value.h"

namespace krv::rt {

inline constexpr const char* kRuntimeLibraryName = "libcbinrtl.so";
inline constexpr const char* kBindEntryName = "DummyFunc05";

/// The procedure signature every export of the library has.
using ExportFn = int32_t (*)(krv::Value* args, int32_t count, krv::Value* result);

/// The fields of a project form or class instance: the module-level variables of the form or
/// class module, as a C++ object of the library. Destroying it frees every text, value, object
/// reference and array field.
struct InstanceRecord;

class InstanceFields {
 public:
  virtual ~InstanceFields() = default;
  /// The record holding these fields (set when the record is allocated).
  InstanceRecord* record = nullptr;
};

using RecordDestructor = void (*)(InstanceRecord* record);

/// The instance record of one form or class instance, allocated by the runtime and attached to
/// the host object the host created for it. The record outlives its destructor: the destructor
/// empties it and clears `live`; the runtime frees the memory when the record is ended.
struct InstanceRecord {
  const void* live = nullptr;            // non-null while the record is alive
  RecordDestructor destructor = nullptr;
  std::optional<std::string> controls_name;  // "Controls" for a form; absent (null) for a class
  std::optional<std::string> second_text;    // absent at creation
  std::unique_ptr<InstanceFields> fields;
  int32_t registry_number = -1;
  // The runtime's bookkeeping: the host object (not kept alive), its address as the lookup
  // key, and whether the record is being ended.
  std::weak_ptr<krv::Object> object;
  const krv::Object* key = nullptr;
  bool ending = false;
};

/// Counters of what the runtime was asked to do; tests read them to tell whether an entry ran.
struct RuntimeStats {
  int32_t binds = 0;
  int32_t before_close_registrations = 0;
  int32_t literal_registrations = 0;
  int32_t constants_set = 0;
  int32_t shutdown_a = 0;
  int32_t shutdown_b = 0;
  int32_t before_close_runs = 0;
  int32_t workbook_closings = 0;
  int32_t relays = 0;
  int32_t live_records = 0;
};

struct RuntimeEntries {
  /// Set by the library to sizeof(RuntimeEntries) before binding; a runtime built for another
  /// layout refuses to bind.
  uint32_t size = 0;

  // ---- Binding and initialisation ------------------------------------------------------
  /// Receives the workbook (null or Nothing to unbind); 0 makes the library initialise.
  int32_t (*set_this_workbook)(const krv::ObjectRef* workbook) = nullptr;
  void (*register_before_close)(ExportFn handler) = nullptr;
  /// Fills texts[i] with a text allocated by the runtime holding sources[i], i < count.
  void (*register_literals)(const char* const* sources, std::string* texts,
                            int32_t count) = nullptr;
  /// The host's Application object of the bound workbook (Nothing when unbound).
  void (*get_application)(krv::ObjectRef* application) = nullptr;
  void (*constants_set)(int32_t flags) = nullptr;
  /// Optional. A: ends every instance record still alive (runs its destructor), so that no
  /// record outlives the modules whose fields it holds. B: forgets the registrations (before-
  /// close handler, Application, error state).
  void (*shutdown_a)() = nullptr;
  void (*shutdown_b)() = nullptr;
  /// Optional. Runs the registered before-close handler with the in/out flag.
  void (*run_before_close)(int16_t* cancel) = nullptr;
  /// Optional. The workbook is closing: the runtime lets go of it.
  void (*workbook_closing)() = nullptr;
  /// The relay entry; returns 0.
  int32_t (*relay)(void* pointer, const krv::Value* v1, const krv::Value* v2,
                   const krv::Value* v3, int32_t number) = nullptr;

  // ---- Procedure and error frames ------------------------------------------------------
  void (*enter_frame)() = nullptr;
  void (*leave_frame)() = nullptr;
  /// Err: remember a trapped error; read and clear the error state.
  void (*set_error)(int32_t number, const std::string* description) = nullptr;
  int32_t (*error_number)() = nullptr;
  void (*error_description)(std::string* description) = nullptr;
  void (*clear_error)() = nullptr;
  /// The end-of-program statement: runs `reset`, then throws krv::ProgramEnd.
  void (*end_program)(void (*reset)()) = nullptr;

  // ---- Instances -----------------------------------------------------------------------
  /// Allocates a record attached to the host object (the object is not kept alive by it).
  /// An object that already has a live record → 5.
  InstanceRecord* (*allocate_record)(const krv::ObjectRef* object, RecordDestructor destructor,
                                     int32_t registry_number) = nullptr;
  /// The record attached to the object, or null.
  InstanceRecord* (*find_record)(const krv::Object* object) = nullptr;
  /// The host object of a record (Nothing once the host let it go).
  void (*object_of_record)(const InstanceRecord* record, krv::ObjectRef* object) = nullptr;
  /// Runs the record's destructor and frees the record; a second end does nothing.
  void (*end_record)(InstanceRecord* record) = nullptr;

  // ---- Around host callbacks -----------------------------------------------------------
  /// After a host call that creates an object: raises 429 when no object came back.
  void (*complete_object)(const krv::Value* created) = nullptr;
  /// Before a form is unloaded: non-zero when the runtime dealt with it (no live form record).
  int32_t (*unload_check)(const krv::ObjectRef* form) = nullptr;
  /// Callback 4's value as a dynamic array of objects: Empty → unallocated; an array stays;
  /// anything else → 13.
  void (*to_object_array)(const krv::Value* returned, krv::Value* array) = nullptr;

  // ---- Texts and message boxes ---------------------------------------------------------
  /// The text Debug.Print writes for a value.
  void (*debug_text)(const krv::Value* value, std::string* text) = nullptr;
  /// MsgBox through the host's message-box responder (the Application, cross-cast to
  /// host::MessageBoxResponder); `title` null = the host's default title. No responder → 91.
  int32_t (*message_box)(const std::string* prompt, int32_t style,
                         const std::string* title) = nullptr;

  const RuntimeStats* (*stats)() = nullptr;
};

/// The bind entry: called once per load with the library's handle, the table to fill and the
/// workbook; non-zero means bound.
using BindEntry = int32_t (*)(void* library_handle, RuntimeEntries* entries,
                              const krv::ObjectRef* workbook);

}  // namespace krv::rt
