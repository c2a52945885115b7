#include "frame/Export.h"

#include <vector>

#include "frame/HostBridge.h"
#include "frame/RuntimeLibrary.h"

namespace krv::frame {
namespace {

// The manifest is constant data of the build, filled by static registrars before main and
// read-only afterwards; it is not module state.
std::vector<ManifestEntry>& Rows() {
  static std::vector<ManifestEntry> rows;
  return rows;
}

int export_depth = 0;  // single host thread

}  // namespace

void RegisterExport(const ManifestEntry& entry) { Rows().push_back(entry); }

const ManifestEntry* Manifest(int32_t* count) {
  *count = static_cast<int32_t>(Rows().size());
  return Rows().data();
}

ExportScope::ExportScope() noexcept : outermost_(export_depth == 0) {
  ++export_depth;
  if (const rt::RuntimeEntries* rt = Runtime()) rt->enter_frame();
}

ExportScope::~ExportScope() {
  if (const rt::RuntimeEntries* rt = Runtime()) rt->leave_frame();
  --export_depth;
}

void ExportScope::Trapped(const RuntimeError& e) noexcept {
  if (const rt::RuntimeEntries* rt = Runtime()) rt->set_error(e.number(), &e.description());
}

bool RuntimeBound() noexcept { return Runtime() != nullptr && Initialised(); }

namespace detail {
ObjectRef InstanceObject(const Value* args, int32_t count) {
  if (count < 1 || !args[0].IsObject()) throw RuntimeError(err::kTypeMismatch);
  if (args[0].IsNothing()) throw RuntimeError(err::kObjectNotSet);
  return args[0].AsObject();
}
}  // namespace detail

}  // namespace krv::frame
