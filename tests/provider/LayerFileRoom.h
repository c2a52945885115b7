// Room for one file of the provider's file layer, opened by the layer's xOpen as SQLite opens its
// files, for the tests that drive the layer directly. The name is kept while the file is open, as
// SQLite keeps it; a file left open is closed with the room, so that the layer never keeps a file
// object that is gone.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace krv::test {

class LayerFileRoom {
 public:
  explicit LayerFileRoom(sqlite3_vfs* vfs)
      : vfs_(vfs), room_(static_cast<std::size_t>(vfs->szOsFile) / 8 + 1) {}
  ~LayerFileRoom() { Close(); }
  LayerFileRoom(const LayerFileRoom&) = delete;
  LayerFileRoom& operator=(const LayerFileRoom&) = delete;

  sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(room_.data()); }

  /// The file `name`, opened with `flags`: the layer's result code.
  int Open(const std::string& name, int flags) {
    name_ = name;
    return OpenNamed(name_->c_str(), flags);
  }
  /// A temporary file, which SQLite opens without a name.
  int OpenTemporary(int flags) {
    name_.reset();
    return OpenNamed(nullptr, flags);
  }
  /// Closes the file when it is open (SQLITE_OK when it was not).
  int Close() {
    if (!open_) return SQLITE_OK;
    open_ = false;
    return file()->pMethods->xClose(file());
  }

 private:
  int OpenNamed(const char* name, int flags) {
    Close();
    int out = 0;
    const int rc = vfs_->xOpen(vfs_, name, file(), flags, &out);
    open_ = rc == SQLITE_OK && file()->pMethods != nullptr;
    return rc;
  }

  sqlite3_vfs* vfs_;
  std::vector<sqlite3_int64> room_;
  std::optional<std::string> name_;
  bool open_ = false;
};

}  // namespace krv::test
