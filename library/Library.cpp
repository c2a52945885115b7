// library/Library.cpp: the library's load and unload notifications. Load installs the project's
// module order; unload runs TearDown (which does nothing when the host already called it) and
// frees the frame's state.
#include "frame/BridgeState.h"
#include "frame/HostBridge.h"
#include "frame/Modules.h"

namespace {

__attribute__((constructor)) void LibraryLoaded() {
  krv::frame::InstallModuleOrder(krv::frame::ModuleOrder());
}

__attribute__((destructor)) void LibraryUnloaded() {
  try {
    krv::frame::TearDown();
  } catch (...) {
    // Unloading cannot report anything; the process is letting the library go.
  }
  krv::frame::detail::DestroyBridge();
}

}  // namespace
