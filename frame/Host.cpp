/*
 * Looks up the documents, callbacks and Application that the bridge state holds, and forwards the
 * user-facing services to a host callback or to a runtime entry. Document lookups check the number
 * against the fixed set, then the registered flag, then lock the weakly held object, and only then
 * cast to the wanted host type. Host calls pass through CallHost, which calls BoundRuntime and
 * checks the callback number and slot before forwarding. The two registration functions ignore
 * numbers outside their range and always return the number they were given.
 */
#include "frame/Host.h"

#include <array>
#include <span>
#include <utility>

#include "frame/BridgeState.h"
#include "frame/HostBridge.h"
#include "frame/Registry.h"
#include "frame/RuntimeLibrary.h"
#include "host/Callbacks.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"

namespace krv::frame {
namespace {

using detail::Bridge;
using detail::CallHost;

// The accepted numbers are 2, 3, 5..16, 21..31 and 35..kLastDocument, so for example 4, 17 and 32
// are rejected; every caller checks this before indexing the registered and documents arrays.
bool IsDocumentNumber(int32_t n) {
  return n == 2 || n == 3 || (n >= 5 && n <= 16) || (n >= 21 && n <= 31) ||
         (n >= 35 && n <= detail::kLastDocument);
}

// The registered flag separates "never registered, or registered as null" (91) from "registered,
// but the weak reference has expired" (the host error).
krv::ObjectRef DocumentObject(int32_t number) {
  auto& b = Bridge();
  if (!IsDocumentNumber(number) || !b.registered[number])
    throw krv::RuntimeError(krv::err::kObjectNotSet);
  krv::ObjectRef object = b.documents[number].lock();
  if (!object) throw krv::RuntimeError(krv::err::kHost, "the registered sheet no longer exists");
  return object;
}

}  // namespace

// The range check comes before the slot is read, so an out-of-range number never indexes the
// table. An empty slot also raises 91, and an exception thrown by the callback reaches the caller
// unchanged.
krv::Value detail::CallHost(int32_t number, std::span<krv::Value> args) {
  BoundRuntime();
  const auto& b = Bridge();
  if (number < host::kFirstCallback || number > host::kLastCallback || !b.callbacks[number])
    throw krv::RuntimeError(krv::err::kObjectNotSet);
  return b.callbacks[number]->Call(args);
}

// Registering null clears the flag, so a later lookup raises 91 rather than the host error. The
// object is only locked when it is looked up.
int32_t SetHostObject(int32_t number, const krv::ObjectRef& object) {
  if (IsDocumentNumber(number)) {
    auto& b = Bridge();
    b.documents[number] = object;
    b.registered[number] = object != nullptr;
  }
  return number;
}

// An object that is not a host::Callback casts to null and empties the slot, so a later CallHost
// with that number raises 91.
int32_t SetHostCallback(int32_t number, const krv::ObjectRef& callback) {
  if (number >= host::kFirstCallback && number <= host::kLastCallback)
    Bridge().callbacks[number] = std::dynamic_pointer_cast<host::Callback>(callback);
  return number;
}

// The closing entry runs only when the before-close handler left `cancel` at 0.
void BeforeCloseRelay(int16_t& cancel) {
  if (cancel != 0) return;
  const rt::RuntimeEntries* rt = Runtime();
  if (!rt) return;
  if (rt->run_before_close) rt->run_before_close(&cancel);
  if (cancel == 0 && rt->workbook_closing) rt->workbook_closing();
}

int32_t RelayToRuntime(void* pointer, const krv::Value& v1, const krv::Value& v2,
                       const krv::Value& v3, int32_t number) {
  if (!pointer) return 0;
  if (const rt::RuntimeEntries* rt = Runtime()) rt->relay(pointer, &v1, &v2, &v3, number);
  return 0;
}

// Null when the runtime handed InitAllModules an object that is not a host::Application.
host::Application& App() {
  BoundRuntime();
  const auto& app = Bridge().application;
  if (!app) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return *app;
}

// A workbook registered under a sheet's number passes DocumentObject, but the cast fails and
// raises 13.
host::WorksheetRef Document(int32_t number) {
  auto sheet = std::dynamic_pointer_cast<host::Worksheet>(DocumentObject(number));
  if (!sheet) throw krv::RuntimeError(krv::err::kTypeMismatch);
  return sheet;
}

host::WorkbookRef ThisWorkbook() {
  auto book = std::dynamic_pointer_cast<host::Workbook>(DocumentObject(2));
  if (!book) throw krv::RuntimeError(krv::err::kTypeMismatch);
  return book;
}

// A missing title passes nullptr; an explicit "" passes a pointer to an empty string.
int32_t MsgBox(const std::string& prompt, int32_t style, const std::optional<std::string>& title) {
  const auto& rt = BoundRuntime();
  return rt.message_box(&prompt, style, title ? &*title : nullptr);
}

void DebugPrint(const std::string& line) {
  std::array<krv::Value, 1> args{krv::Value(line)};
  CallHost(host::kCallbackDebugPrint, args);
}

void DebugPrint(const krv::Value& value) {
  std::string text;
  BoundRuntime().debug_text(&value, &text);
  DebugPrint(text);
}

krv::ObjectRef CreateObjectViaHost(std::string_view prog_id, std::string_view server) {
  std::array<krv::Value, 2> args{krv::Value(prog_id), krv::Value(server)};
  krv::Value created = CallHost(host::kCallbackCreateObject, args);
  BoundRuntime().complete_object(&created);
  return created.AsObject();
}

// Runtime() is fetched again after the callback rather than reusing `rt`. The record is ended only
// when a runtime is present and it finds a record for this form.
void UnloadForm(const krv::ObjectRef& form) {
  const auto& rt = BoundRuntime();
  if (rt.unload_check(&form) != 0) return;
  std::array<krv::Value, 1> args{krv::Value(form)};
  CallHost(host::kCallbackUnloadForm, args);
  if (const rt::RuntimeEntries* still = Runtime())
    if (InstanceRecord* record = still->find_record(form.get())) still->end_record(record);
}

// The callback's value is converted by the runtime into the returned object array.
krv::Value NewHostArray(int32_t type) {
  std::array<krv::Value, 1> args{krv::Value(type)};
  krv::Value returned = CallHost(host::kCallbackNewHostArray, args);
  krv::Value array;
  BoundRuntime().to_object_array(&returned, &array);
  return array;
}

}  // namespace krv::frame
