#include "frame/RuntimeLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "runtime/Errors.h"

namespace krv::frame {
namespace {

struct Loaded {
  void* handle = nullptr;
  rt::RuntimeEntries entries;
  bool bound = false;
  std::string folder_override;
  std::string name_override;
};

// The binding of the library: lives from load to unload of the library; not module state.
Loaded& L() {
  static Loaded loaded;
  return loaded;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// The absolute path of the object (shared library or program) that contains `address`:
// dladdr's name when absolute, else the mapping of that address in /proc/self/maps (a library
// the host opened with a relative path reports that relative path through dladdr).
std::string ObjectPathOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) != 0 && info.dli_fname && info.dli_fname[0] == '/')
    return info.dli_fname;
  std::ifstream maps("/proc/self/maps");
  const auto target = reinterpret_cast<uintptr_t>(address);
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    std::string range, perms, offset, device, inode, path;
    in >> range >> perms >> offset >> device >> inode >> path;
    const auto dash = range.find('-');
    if (dash == std::string::npos || !IsAbsolute(path)) continue;
    const uintptr_t lo = std::stoull(range.substr(0, dash), nullptr, 16);
    const uintptr_t hi = std::stoull(range.substr(dash + 1), nullptr, 16);
    if (lo <= target && target < hi) return path;
  }
  return {};
}

std::string OwnFolder() {
  const std::string path = ObjectPathOf(reinterpret_cast<const void*>(&ObjectPathOf));
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

const rt::RuntimeEntries* Runtime() noexcept { return L().bound ? &L().entries : nullptr; }

std::string RuntimePath() {
  const Loaded& l = L();
  const std::string folder = l.folder_override.empty() ? OwnFolder() : l.folder_override;
  if (!IsAbsolute(folder)) return {};
  const std::string name = l.name_override.empty() ? rt::kRuntimeLibraryName : l.name_override;
  return folder == "/" ? "/" + name : folder + "/" + name;
}

const rt::RuntimeEntries& BoundRuntime() {
  const rt::RuntimeEntries* rt = Runtime();
  if (!rt) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return *rt;
}

bool LoadRuntime(const krv::ObjectRef& workbook) {
  Loaded& l = L();
  if (l.bound) return true;
  const std::string path = RuntimePath();
  if (path.empty()) return false;  // no absolute folder: never fall back to a search path
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  auto bind = reinterpret_cast<rt::BindEntry>(dlsym(handle, rt::kBindEntryName));
  rt::RuntimeEntries entries;
  entries.size = sizeof(rt::RuntimeEntries);
  // The bind entry receives our own handle (the object that holds this code).
  void* own_handle = handle;
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&LoadRuntime), &info) != 0 && info.dli_fbase)
    own_handle = info.dli_fbase;
  if (!bind || bind(own_handle, &entries, &workbook) == 0 || !entries.set_this_workbook) {
    dlclose(handle);
    return false;
  }
  l.handle = handle;
  l.entries = entries;
  l.bound = true;
  return true;
}

int32_t ReleaseRuntime() noexcept {
  Loaded& l = L();
  if (!l.handle) return 0;
  const int result = dlclose(l.handle);
  l.handle = nullptr;
  l.entries = rt::RuntimeEntries{};
  l.bound = false;
  return result == 0 ? 0 : 1;
}

namespace testing {
bool SetRuntimeLocation(const std::string& folder, const std::string& file_name) {
  if (file_name.find('/') != std::string::npos) return false;
  if (!folder.empty() && !IsAbsolute(folder)) return false;
  L().folder_override = folder;
  L().name_override = file_name;
  return true;
}
}  // namespace testing

}  // namespace krv::frame
