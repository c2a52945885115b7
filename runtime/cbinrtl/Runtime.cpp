// runtime/cbinrtl/Runtime.cpp: the macro runtime library cbinrtl.
//
// One state object for the bound workbook: the workbook and its Application, the before-close
// handler, the error state, the procedure-frame depth and the instance records. The library
// reaches every entry through the table DummyFunc05 fills (runtime/cbinrtl/Entries.h).
//
// Test builds of the same source select a misbehaving runtime with KRV_CBINRTL_VARIANT:
//   1 refuses to bind, 2 answers SetThisWorkbook with a non-zero value, 3 offers none of the
//   optional entries (shutdown A and B, before-close runner, workbook-closing entry).
#include "runtime/cbinrtl/Entries.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/Application.h"
#include "host/MessageBox.h"
#include "host/Workbook.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

#ifndef KRV_CBINRTL_VARIANT
#define KRV_CBINRTL_VARIANT 0
#endif

namespace krv::rt {
namespace {

constexpr int kRefusesToBind = 1, kAnswersNonZero = 2, kNoOptionalEntries = 3;
constexpr int kVariant = KRV_CBINRTL_VARIANT;
// What the non-zero variant answers to SetThisWorkbook.
constexpr int32_t kNonZeroAnswer = 7;

// The live marker of every record points here: non-null while alive.
constexpr char kLive = 1;

struct State {
  krv::ObjectRef workbook;
  host::ApplicationRef application;
  ExportFn before_close = nullptr;
  krv::ErrorState error;
  int32_t frame_depth = 0;
  // Records by the address of their host object. The host object is not kept alive here: the
  // host owns it and ends the record through the library's release export.
  std::unordered_map<const krv::Object*, std::unique_ptr<InstanceRecord>> records;
  RuntimeStats stats;
};

// The runtime's one state, from load to dlclose. Shutdown A and B leave it holding nothing of
// the library (no record fields, no handler), so the library may be unloaded first.
State& S() {
  static State state;
  return state;
}

int32_t SetThisWorkbook(const krv::ObjectRef* workbook) {
  State& s = S();
  if (!workbook || !*workbook) {
    s.workbook.reset();
    s.application.reset();
    return 0;
  }
  auto book = std::dynamic_pointer_cast<host::Workbook>(*workbook);
  if (!book) return krv::err::kTypeMismatch;  // not a workbook: the library stays uninitialised
  s.workbook = *workbook;
  s.application = book->Application();
  if constexpr (kVariant == kAnswersNonZero) return kNonZeroAnswer;
  return 0;
}

void RegisterBeforeClose(ExportFn handler) {
  S().before_close = handler;
  ++S().stats.before_close_registrations;
}

void RegisterLiterals(const char* const* sources, std::string* texts, int32_t count) {
  for (int32_t i = 0; i < count; ++i) texts[i].assign(sources[i]);
  ++S().stats.literal_registrations;
}

void GetApplication(krv::ObjectRef* application) { *application = S().application; }

void ConstantsSet(int32_t /*flags*/) { ++S().stats.constants_set; }

void EndRecord(InstanceRecord* record) {
  if (!record || record->ending) return;
  record->ending = true;
  if (record->destructor) record->destructor(record);
  State& s = S();
  auto it = s.records.find(record->key);
  if (it != s.records.end() && it->second.get() == record) {
    --s.stats.live_records;
    s.records.erase(it);  // frees the record
  }
}

// The optional entries: the variant without them (kNoOptionalEntries) leaves these unused.
[[maybe_unused]] void ShutdownA() {
  State& s = S();
  ++s.stats.shutdown_a;
  // A destructor may release host objects whose release ends further records, so take the
  // keys first and look each up again before ending it.
  std::vector<const krv::Object*> keys;
  keys.reserve(s.records.size());
  for (const auto& entry : s.records) keys.push_back(entry.first);
  for (const krv::Object* key : keys) {
    auto it = s.records.find(key);
    if (it != s.records.end()) EndRecord(it->second.get());
  }
}

[[maybe_unused]] void ShutdownB() {
  State& s = S();
  ++s.stats.shutdown_b;
  s.before_close = nullptr;
  s.application.reset();
  s.error.Clear();
}

[[maybe_unused]] void RunBeforeClose(int16_t* cancel) {
  State& s = S();
  ++s.stats.before_close_runs;
  if (!s.before_close) return;
  krv::Value flag(*cancel);
  krv::Value result;
  s.before_close(&flag, 1, &result);
  try {
    *cancel = krv::CInt(flag);
  } catch (const krv::RuntimeError&) {
    *cancel = -1;  // a flag that no longer reads as a number keeps the workbook open
  }
}

[[maybe_unused]] void WorkbookClosing() {
  ++S().stats.workbook_closings;
  S().workbook.reset();
}

int32_t Relay(void* /*pointer*/, const krv::Value* /*v1*/, const krv::Value* /*v2*/,
              const krv::Value* /*v3*/, int32_t /*number*/) {
  ++S().stats.relays;
  return 0;
}

void EnterFrame() { ++S().frame_depth; }
void LeaveFrame() {
  if (S().frame_depth > 0) --S().frame_depth;
}
void SetError(int32_t number, const std::string* description) {
  if (description)
    S().error.Set(krv::RuntimeError(number, *description));
  else
    S().error.Set(krv::RuntimeError(number));
}
int32_t ErrorNumber() { return S().error.Number(); }
void ErrorDescriptionText(std::string* description) { *description = S().error.Description(); }
void ClearError() { S().error.Clear(); }

void EndProgram(void (*reset)()) {
  if (reset) reset();
  throw krv::ProgramEnd{};
}

InstanceRecord* AllocateRecord(const krv::ObjectRef* object, RecordDestructor destructor,
                               int32_t registry_number) {
  if (!object || !*object) throw krv::RuntimeError(krv::err::kObjectNotSet);
  State& s = S();
  const krv::Object* key = object->get();
  auto it = s.records.find(key);
  if (it != s.records.end()) {
    InstanceRecord* old = it->second.get();
    // A record whose object is gone belongs to an earlier object at the same address (its
    // host never released it): end it and attach the new one.
    if (old->live && !old->object.expired()) throw krv::RuntimeError(krv::err::kInvalidArgument);
    EndRecord(old);
  }
  auto record = std::make_unique<InstanceRecord>();
  record->live = &kLive;
  record->destructor = destructor;
  record->registry_number = registry_number;
  record->object = *object;
  record->key = key;
  InstanceRecord* raw = record.get();
  s.records.emplace(key, std::move(record));
  ++s.stats.live_records;
  return raw;
}

InstanceRecord* FindRecord(const krv::Object* object) {
  if (!object) return nullptr;
  auto it = S().records.find(object);
  return it == S().records.end() ? nullptr : it->second.get();
}

void ObjectOfRecord(const InstanceRecord* record, krv::ObjectRef* object) {
  *object = record ? record->object.lock() : nullptr;
}

void CompleteObject(const krv::Value* created) {
  if (!created || !created->IsObject() || created->IsNothing())
    throw krv::RuntimeError(krv::err::kCannotCreateObject);
}

int32_t UnloadCheck(const krv::ObjectRef* form) {
  // A form without a live record was unloaded already (or never loaded): nothing to ask the
  // host for. A live one is the host's to unload.
  const InstanceRecord* record = form ? FindRecord(form->get()) : nullptr;
  return record && record->live ? 0 : 1;
}

void ToObjectArray(const krv::Value* returned, krv::Value* array) {
  if (!returned || returned->IsEmpty()) {
    *array = krv::Value(krv::Array());
    return;
  }
  if (!returned->IsArray()) throw krv::RuntimeError(krv::err::kTypeMismatch);
  *array = *returned;
}

void DebugText(const krv::Value* value, std::string* text) {
  if (value->IsNull()) {
    *text = "Null";
  } else if (value->IsError()) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Error %d", static_cast<int>(value->AsError()));
    *text = buffer;
  } else {
    *text = krv::ToText(*value);  // objects and arrays raise 13, as Debug.Print does
  }
}

int32_t MessageBox(const std::string* prompt, int32_t style, const std::string* title) {
  auto responder = std::dynamic_pointer_cast<host::MessageBoxResponder>(S().application);
  if (!responder) throw krv::RuntimeError(krv::err::kObjectNotSet);
  std::optional<std::string> t;
  if (title) t = *title;
  return responder->MsgBox(*prompt, style, t);
}

const RuntimeStats* Stats() { return &S().stats; }

}  // namespace
}  // namespace krv::rt

extern "C" __attribute__((visibility("default"))) int32_t DummyFunc05(
    void* library_handle, krv::rt::RuntimeEntries* e, const krv::ObjectRef* /*workbook*/) {
  using namespace krv::rt;
  if (!library_handle || !e || e->size != sizeof(RuntimeEntries)) return 0;
  if constexpr (kVariant == kRefusesToBind) return 0;
  e->set_this_workbook = SetThisWorkbook;
  e->register_before_close = RegisterBeforeClose;
  e->register_literals = RegisterLiterals;
  e->get_application = GetApplication;
  e->constants_set = ConstantsSet;
  if constexpr (kVariant != kNoOptionalEntries) {
    e->shutdown_a = ShutdownA;
    e->shutdown_b = ShutdownB;
    e->run_before_close = RunBeforeClose;
    e->workbook_closing = WorkbookClosing;
  }
  e->relay = Relay;
  e->enter_frame = EnterFrame;
  e->leave_frame = LeaveFrame;
  e->set_error = SetError;
  e->error_number = ErrorNumber;
  e->error_description = ErrorDescriptionText;
  e->clear_error = ClearError;
  e->end_program = EndProgram;
  e->allocate_record = AllocateRecord;
  e->find_record = FindRecord;
  e->object_of_record = ObjectOfRecord;
  e->end_record = EndRecord;
  e->complete_object = CompleteObject;
  e->unload_check = UnloadCheck;
  e->to_object_array = ToObjectArray;
  e->debug_text = DebugText;
  e->message_box = MessageBox;
  e->stats = Stats;
  ++S().stats.binds;
  return 1;
}
