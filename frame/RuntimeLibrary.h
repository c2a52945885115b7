// frame/RuntimeLibrary.h: loading and binding the macro runtime cbinrtl.
//
// The runtime is loaded by absolute path from the folder of the object that holds this code
// (libkrv_e_<arch>.so; a test program when the frame is linked in-process), never through a
// search path, the current folder or the workbook's folder. The library takes exactly one
// reference per successful load and gives back exactly that one.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Value.h"
#include "runtime/cbinrtl/Entries.h"

namespace krv::frame {

/// The runtime's table of entry points while it is loaded and bound, else nullptr.
const rt::RuntimeEntries* Runtime() noexcept;
/// The bound runtime's entries; 91 (object not set) while no runtime is bound.
const rt::RuntimeEntries& BoundRuntime();

/// Loads and binds the runtime unless it is already bound. False when it cannot be loaded
/// (file missing, bind entry missing) or refuses to bind; then nothing stays loaded.
bool LoadRuntime(const krv::ObjectRef& workbook);

/// Gives back our one reference to the runtime and forgets its table. Returns 0 when our
/// reference is gone (or there was none), non-zero when the loader reported a failure.
int32_t ReleaseRuntime() noexcept;

/// The absolute path the runtime is loaded from.
std::string RuntimePath();

namespace testing {
/// Test seam: the folder (absolute) and file name the runtime is loaded from; empty strings
/// restore the defaults (this object's folder, libcbinrtl.so). A file name with a "/" is
/// refused (returns false). Not exported from the shared library.
bool SetRuntimeLocation(const std::string& folder, const std::string& file_name);
}  // namespace testing

}  // namespace krv::frame
