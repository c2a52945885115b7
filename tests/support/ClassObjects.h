// Class objects made in-process as a host makes them (callback 6): the host's object, its
// record made by the class's `<Class>_Initialize` export and ended by `<Class>_Terminate` when
// the last reference goes. For tests that link the library's exports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "frame/Manifest.h"
#include "frame/RegistryNumbers.h"
#include "runtime/Errors.h"
#include "runtime/Value.h"

extern "C" const krv::frame::ManifestEntry* KrvManifest(int32_t* count);

namespace krv::test {

/// The export of that name, or nullptr.
inline frame::ExportFn FindExport(const std::string& name) {
  int32_t count = 0;
  const frame::ManifestEntry* rows = KrvManifest(&count);
  for (int32_t i = 0; i < count; ++i)
    if (name == rows[i].name) return rows[i].fn;
  return nullptr;
}

/// A new object of class `number`; `released` (if any) runs after its terminate step. A number
/// that is no class, or a class without its exports, raises 429 as the host does.
inline krv::ObjectRef NewClassObject(int32_t number, std::function<void()> released = {}) {
  if (!frame::IsClass(number)) throw krv::RuntimeError(krv::err::kCannotCreateObject);
  const std::string name(frame::ClassName(number));
  const frame::ExportFn initialize = FindExport(name + "_Initialize");
  const frame::ExportFn terminate = FindExport(name + "_Terminate");
  if (!initialize) throw krv::RuntimeError(krv::err::kCannotCreateObject);
  struct ClassObject final : krv::Object {};
  krv::ObjectRef object(new ClassObject, [terminate, released](ClassObject* p) {
    if (terminate) {
      krv::Value self(krv::ObjectRef(krv::ObjectRef(), p));
      krv::Value ignored;
      terminate(&self, 1, &ignored);
    }
    if (released) released();
    delete p;
  });
  krv::Value self(object);
  krv::Value ignored;
  initialize(&self, 1, &ignored);
  return object;
}

}  // namespace krv::test
