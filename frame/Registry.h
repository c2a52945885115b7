// frame/Registry.h: the object registry: the project's forms (0..7), the database provider's
// catalogue and table objects (8, 9) and the project's classes (10..17), numbered by name in
// frame/RegistryNumbers.h, created by the host through callback 6 and known to the library by
// their instance records.
//
// A form or class is a C++ struct derived from krv::rt::InstanceFields holding the module-level
// variables of its module, with `static constexpr int32_t kRegistryNumber`. The host object is
// the instance's identity; its record (allocated by the form-initialisation or factory export)
// holds the fields:
//
//   krv::ObjectRef g = frame::NewInstance(frame::kGearGeometry);   // callback 6 → factory export
//   frame::Fields<gear::GearGeometry>(g).SetTeeth(20);
//   frame::DefaultInstance(frame::kStockAllowanceForm);           // created once, then reused
//
// One set of names across the project: NewInstance, AutoInstance (the as-new accessor) and
// ReleaseInstanceRecord (the destructor).
#pragma once

#include <cstdint>

#include "frame/RegistryNumbers.h"
#include "runtime/Errors.h"
#include "runtime/Value.h"
#include "runtime/cbinrtl/Entries.h"

namespace krv::frame {

using rt::InstanceFields;
using rt::InstanceRecord;

/// A new instance of registry number n through callback 6: the host object, whose record the
/// host's creation set up (forms and classes). 5 for a number outside 0..17; 91 when unbound
/// or callback 6 is not registered; 429 when the host created nothing, or no record.
krv::ObjectRef NewInstance(int32_t number);
/// The as-new accessor: fills an empty `reference` with NewInstance(number); returns it.
const krv::ObjectRef& AutoInstance(krv::ObjectRef& reference, int32_t number);
/// A form's default instance, created on first use and stored in one place.
krv::ObjectRef DefaultInstance(int32_t form);
/// The default instance without creating one (Nothing when there is none).
krv::ObjectRef CurrentDefaultInstance(int32_t form);
/// The destructor of every record: frees the texts and the fields, clears the form's default
/// instance when it is this record, marks the record dead. Null or dead records: nothing.
void ReleaseInstanceRecord(InstanceRecord* record) noexcept;

/// The record of a host object, or nullptr (unbound, no record).
InstanceRecord* RecordOf(const krv::Object* object) noexcept;
/// The host object of fields (Nothing when the host let it go).
krv::ObjectRef HostObjectOf(const InstanceFields& fields);

/// The live fields of an instance as T: 91 for Nothing, an object without a live record, or
/// while unbound; 13 for fields of another class.
template <class T>
T& Fields(const krv::Object* object) {
  InstanceRecord* record = RecordOf(object);
  if (!record || !record->live || !record->fields) throw krv::RuntimeError(krv::err::kObjectNotSet);
  T* fields = dynamic_cast<T*>(record->fields.get());
  if (!fields) throw krv::RuntimeError(krv::err::kTypeMismatch);
  return *fields;
}
template <class T>
T& Fields(const krv::ObjectRef& object) {
  return Fields<T>(object.get());
}

namespace detail {
/// Allocates the record of a new host object with the fields of T: the form-initialisation
/// and factory exports use it. Forms get the controls-name text "Controls".
template <class T>
T& AllocateInstance(const krv::ObjectRef& object);
InstanceRecord* AllocateRecord(const krv::ObjectRef& object, int32_t registry_number);
void EndRecord(InstanceRecord* record);
}  // namespace detail

template <class T>
T& detail::AllocateInstance(const krv::ObjectRef& object) {
  InstanceRecord* record = AllocateRecord(object, T::kRegistryNumber);
  auto fields = std::make_unique<T>();
  T& ref = *fields;
  fields->record = record;
  record->fields = std::move(fields);
  return ref;
}

}  // namespace krv::frame
