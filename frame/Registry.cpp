/*
 * Creates, finds and releases instances of the object registry on top of the bound runtime, which
 * stores the records. NewInstance has the host create the object through the new-instance
 * callback, then checks that the creation left a live record with the requested number. Each form
 * has one default-instance slot in the bridge state, filled on first use. AllocateRecord hands
 * ReleaseInstanceRecord to the runtime as each record's destructor.
 */
#include "frame/Registry.h"

#include <array>
#include <utility>

#include "frame/BridgeState.h"
#include "frame/RuntimeLibrary.h"
#include "host/Callbacks.h"

namespace krv::frame {

namespace {

using detail::Bridge;
using detail::CallHost;

}  // namespace

krv::ObjectRef NewInstance(int32_t number) {
  // Every number outside the forms, the two provider objects and the classes is refused here,
  // before the host is called.
  if (!IsForm(number) && !IsLibraryObject(number) && !IsClass(number))
    throw krv::RuntimeError(krv::err::kInvalidArgument);
  std::array<krv::Value, 1> args{krv::Value(number)};
  krv::Value created = CallHost(host::kCallbackNewInstance, args);
  const rt::RuntimeEntries& rt = BoundRuntime();
  rt.complete_object(&created);
  krv::ObjectRef object = created.AsObject();
  // Provider objects are their own instance and have no record, so only forms and classes are
  // checked; a missing record, a dead one or one with another registry number is refused.
  if (!IsLibraryObject(number)) {
    const InstanceRecord* record = rt.find_record(object.get());
    if (!record || !record->live || record->registry_number != number)
      throw krv::RuntimeError(krv::err::kCannotCreateObject);
  }
  return object;
}

const krv::ObjectRef& AutoInstance(krv::ObjectRef& reference, int32_t number) {
  if (!reference) reference = NewInstance(number);
  return reference;
}

krv::ObjectRef DefaultInstance(int32_t form) {
  if (!IsForm(form)) throw krv::RuntimeError(krv::err::kInvalidArgument);
  // The slot is filled in place through AutoInstance, so later calls return the same object until
  // ReleaseInstanceRecord empties the slot.
  return AutoInstance(Bridge().default_instances[form], form);
}

krv::ObjectRef CurrentDefaultInstance(int32_t form) {
  if (!IsForm(form)) throw krv::RuntimeError(krv::err::kInvalidArgument);
  return Bridge().default_instances[form];
}

void ReleaseInstanceRecord(InstanceRecord* record) noexcept {
  if (!record || !record->live) return;
  record->controls_name.reset();
  record->second_text.reset();
  // Destroying the fields frees every text, value, object and array field. Releasing an
  // object field (or the default instance below) may end other records: this one is already
  // marked ending by the runtime, or dead before anything is released.
  std::unique_ptr<InstanceFields> fields = std::move(record->fields);
  krv::ObjectRef default_instance;
  if (IsForm(record->registry_number)) {
    krv::ObjectRef& slot = Bridge().default_instances[record->registry_number];
    // The slot is taken only when it holds this very record's object; a slot holding another
    // instance is left alone.
    if (slot && RecordOf(slot.get()) == record) default_instance = std::move(slot);
  }
  // The fields and the default instance are released only after the record is marked dead.
  // Anything their release ends that reaches this record again then returns at the check above.
  record->live = nullptr;
  fields.reset();
  default_instance.reset();
}

InstanceRecord* RecordOf(const krv::Object* object) noexcept {
  const rt::RuntimeEntries* rt = Runtime();
  return rt && object ? rt->find_record(object) : nullptr;
}

krv::ObjectRef HostObjectOf(const InstanceFields& fields) {
  krv::ObjectRef object;
  BoundRuntime().object_of_record(fields.record, &object);
  return object;
}

namespace detail {

InstanceRecord* AllocateRecord(const krv::ObjectRef& object, int32_t registry_number) {
  const rt::RuntimeEntries& rt = BoundRuntime();
  InstanceRecord* record = rt.allocate_record(&object, &ReleaseInstanceRecord, registry_number);
  if (IsForm(registry_number)) record->controls_name = std::string(LiteralText(Literal::Controls));
  return record;
}

void EndRecord(InstanceRecord* record) {
  // While no runtime is bound there is nothing to end, so the call does nothing.
  if (const rt::RuntimeEntries* rt = Runtime()) rt->end_record(record);
}

}  // namespace detail
}  // namespace krv::frame
