#include "provider/FileLayer.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string_view>

#include "host/Database.h"
#include "provider/Provider.h"
#include "runtime/Errors.h"

namespace krv::provider {
namespace {

constexpr const char* kLayerName = "krv_e";

// The connection whose calls into SQLite run on this thread (GuardedCalls).
thread_local FileGuard* active_guard = nullptr;

// Records the layer's refusal on `guard` (the first since the provider emptied it wins: the
// later ones follow from it).
void Record(FileGuard* guard, std::string text) {
  if (guard != nullptr && guard->refusal.empty()) guard->refusal = std::move(text);
}

// ---- Where SQLite's calls by name act --------------------------------------------------------
//
// The default VFS reaches its files by name, through the system calls it keeps in a table: the
// open of the database file, of its -journal, -wal and -shm and of their folder (to sync it), the
// stat, access and unlink of those names. A name leads through every folder of the path again,
// and a folder another user swapped for a link meanwhile would lead SQLite into another folder.
// The layer puts its own calls into that table: a name of the database of the connection whose
// calls run on this thread (GuardedCalls; the layer's own methods set it for their file's
// connection) is looked up in the folder that connection holds, with no link followed at the
// name. SQLite keeps one shared index per file, named after the connection that mapped it
// first: a file reached by two names (a hard link, a bind mount) has its index deleted by the
// first name in the call of the connection that unmaps it last. A name of another database
// opened through the layer is therefore looked up in the folder of a connection that holds that
// name open for the same file, and where none does any more the call is not made (SQLite
// resets an index left behind at the next open). Any other name (a temporary file, a file of
// another program's connection in this process) goes to the system as SQLite gave it. The
// layer's VFS refuses its calls by name made outside any connection's calls.
//
// Every open of one of those names is made without waiting (a FIFO there would keep the open
// waiting for a writer for ever) and refused when the name holds no regular file (a link, a
// FIFO, a directory, ...), the refusal recorded for the calling connection. The layer's xOpen
// watches the open of the database file, its journal and its log to learn the descriptor the
// default VFS reads; the default VFS reuses the descriptor of a database file closed earlier in
// the process without an open, and its fstat of that descriptor notes it then.

using OpenCall = int (*)(const char*, int, int);
using FstatCall = int (*)(int, void*);
using StatCall = int (*)(const char*, void*);
using AccessCall = int (*)(const char*, int);
using UnlinkCall = int (*)(const char*);
OpenCall system_open = nullptr;
FstatCall system_fstat = nullptr;
StatCall system_stat = nullptr;
StatCall system_lstat = nullptr;
AccessCall system_access = nullptr;
UnlinkCall system_unlink = nullptr;

// The layer's file object: its own fields, then the default VFS's file object.
struct LayerFile {
  sqlite3_file base;     // first: SQLite sees this
  int kind = 0;          // SQLITE_OPEN_MAIN_DB, _MAIN_JOURNAL or _WAL; 0 for another file
  FileGuard* guard = nullptr;
  int fd = -1;           // the descriptor the default VFS reads (main database, journal, log)
  int64_t opened_at = 0;  // a database file's size at its open, in bytes
  int64_t limit = 0;     // the size no write or truncation may pass
  std::string_view name;  // SQLite's name of a database file (valid while it is open)
};

// The database files open through the layer, by SQLite's name of them (the guard's `path`), and
// the name of every database the layer has opened in this process.
std::mutex open_mutex;
std::multimap<std::string, LayerFile*, std::less<>> open_databases;
std::set<std::string, std::less<>> layer_databases;

constexpr std::string_view kSideSuffixes[] = {"-journal", "-wal", "-shm"};

// The suffix by which `name` names a file beside the database `path` ("" for the database file
// itself); nullopt when it names neither.
std::optional<std::string_view> SuffixOf(std::string_view name, std::string_view path) {
  if (!name.starts_with(path)) return std::nullopt;
  const std::string_view rest = name.substr(path.size());
  if (rest.empty()) return rest;
  for (const std::string_view suffix : kSideSuffixes)
    if (rest == suffix) return suffix;
  return std::nullopt;
}

// Where a name SQLite passes to a system call leads.
struct Place {
  // The calling connection's guard, when the name is one of its database's files: the refusals
  // name what stands there in its words. nullptr for another connection's database.
  FileGuard* guard = nullptr;
  int folder = -1;             // where the name is looked up; -1: the system's call by path
  FileDescriptor held;         // another connection's folder, held for the call
  const char* name = nullptr;  // the name in `folder` ("." for the folder itself)
  std::string_view suffix;     // "-journal", "-wal", "-shm"; "" for the database file
  bool gone = false;           // a database of the layer that no connection holds: no call
};

const char* FileNameOf(const char* path, std::string_view db) {
  return path + db.rfind('/') + 1;
}

Place Locate(const char* path) {
  const std::string_view name(path);
  Place at;
  FileGuard* const guard = active_guard;
  if (guard == nullptr || !guard->folder) return at;
  const std::string_view db = guard->path;
  const std::size_t slash = db.rfind('/');
  if (slash == std::string_view::npos) return at;
  const std::string_view folder = slash == 0 ? db.substr(0, 1) : db.substr(0, slash);
  if (name == folder || SuffixOf(name, db)) {
    at.guard = guard;
    at.folder = guard->folder.get();
    at.name = name == folder ? "." : FileNameOf(path, db);
    if (name != folder) at.suffix = *SuffixOf(name, db);
    return at;
  }
  // Another database of the layer's, by the name of the file or of one beside it.
  for (const std::string_view suffix : {std::string_view(), kSideSuffixes[0], kSideSuffixes[1],
                                        kSideSuffixes[2]}) {
    if (!name.ends_with(suffix)) continue;
    const std::string_view other = name.substr(0, name.size() - suffix.size());
    const std::lock_guard lock(open_mutex);
    if (!layer_databases.contains(other)) continue;
    at.suffix = suffix;
    at.name = FileNameOf(path, other);
    // SQLite passes such a name for the file the calling connection has open: a connection
    // holding that name for the same file lends its folder.
    for (auto [it, end] = open_databases.equal_range(other); it != end && !at.held; ++it) {
      const FileGuard& holder = *it->second->guard;
      if (holder.device == guard->device && holder.inode == guard->inode)
        at.held = FileDescriptor(::fcntl(holder.folder.get(), F_DUPFD_CLOEXEC, 0));
    }
    at.folder = at.held.get();
    at.gone = !at.held;
    return at;
  }
  return at;
}

// The refusal of what stands at a name of the guard's database that is no regular file
// (`mode`, as lstat gives it).
std::string NotAFileRefusal(const FileGuard& guard, std::string_view suffix, mode_t mode) {
  if (!suffix.empty()) return SideFileRefusal(guard.names, suffix, mode);
  if (S_ISLNK(mode)) return LinkAtDatabaseRefusal(guard.names, guard.path);
  return guard.names.place + ": the database path is now " + NotAFile(mode) +
         ", not a file; it is not read";
}

// Records the refusal of what stands at `at` when it is no regular file; errno is kept.
void RecordNotAFile(const Place& at) {
  if (at.guard == nullptr) return;
  const int error = errno;
  struct stat64 st {};
  if (::fstatat64(at.folder, at.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
    Record(at.guard, NotAFileRefusal(*at.guard, at.suffix, st.st_mode));
  errno = error;
}

// The call by name is not made: a database of the layer that no connection holds any more.
int NotMade() {
  errno = ENOENT;
  return -1;
}

struct Watched {
  const char* path;  // the name SQLite opens
  int fd = -1;       // the descriptor it got
};
thread_local Watched* watched = nullptr;

int LayerOpen(const char* path, int flags, int mode) {
  const Place at = Locate(path);
  if (at.gone) return NotMade();
  if (at.folder < 0) return system_open(path, flags, mode);
  if (std::strcmp(at.name, ".") == 0)
    return ::openat(at.folder, ".", flags | O_DIRECTORY | O_CLOEXEC, mode);
  const int fd = ::openat(at.folder, at.name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    RecordNotAFile(at);
    return -1;
  }
  struct stat64 st {};
  if (::fstat64(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    if (at.guard != nullptr) Record(at.guard, NotAFileRefusal(*at.guard, at.suffix, st.st_mode));
    ::close(fd);
    errno = ENXIO;
    return -1;
  }
  if ((flags & O_NONBLOCK) == 0)
    if (const int now = ::fcntl(fd, F_GETFL); now >= 0) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  if (watched != nullptr && std::strcmp(path, watched->path) == 0) watched->fd = fd;
  return fd;
}

int LayerFstat(int fd, void* st) {
  if (watched != nullptr && watched->fd < 0) watched->fd = fd;
  return system_fstat(fd, st);
}

// stat and lstat alike: no link is followed at a name of the database.
int StatIn(const char* path, void* st, StatCall system) {
  const Place at = Locate(path);
  if (at.gone) return NotMade();
  if (at.folder < 0) return system(path, st);
  return ::fstatat64(at.folder, at.name, static_cast<struct stat64*>(st), AT_SYMLINK_NOFOLLOW);
}
int LayerStat(const char* path, void* st) { return StatIn(path, st, system_stat); }
int LayerLstat(const char* path, void* st) { return StatIn(path, st, system_lstat); }

// Whether the file `fd` (O_PATH) may be used as `mode` asks, asked of the file itself.
int AccessOf(int fd, int mode) {
  const int rc = ::faccessat(fd, "", mode, AT_EMPTY_PATH);
  if (rc == 0 || (errno != EINVAL && errno != ENOSYS)) return rc;
  // A kernel without faccessat2: the same file by the process's link to its descriptor.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::access(self.c_str(), mode);
}

int LayerAccess(const char* path, int mode) {
  const Place at = Locate(path);
  if (at.gone) return NotMade();
  if (at.folder < 0) return system_access(path, mode);
  // The name is opened without following a link and the answer is asked of what was opened:
  // a link at the name is no file SQLite may use.
  const FileDescriptor fd(::openat(at.folder, at.name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat64 st {};
  if (!fd || ::fstat64(fd.get(), &st) != 0) return -1;
  if (S_ISLNK(st.st_mode)) {
    errno = EACCES;
    return -1;
  }
  return AccessOf(fd.get(), mode);
}

int LayerUnlink(const char* path) {
  const Place at = Locate(path);
  if (at.gone) return NotMade();
  if (at.folder < 0) return system_unlink(path);
  return ::unlinkat(at.folder, at.name, 0);
}

// ---- The layer's file ------------------------------------------------------------------------

constexpr std::size_t kBaseFileAt = (sizeof(LayerFile) + 7) / 8 * 8;

sqlite3_file* BaseFile(sqlite3_file* file) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kBaseFileAt);
}
LayerFile& Layer(sqlite3_file* file) { return *reinterpret_cast<LayerFile*>(file); }

sqlite3_vfs* base_vfs = nullptr;
sqlite3_vfs layer_vfs{};

// ---- I/O: passed to the default VFS's file; writes of a database file within its limit ----

int Close(sqlite3_file* file) {
  LayerFile& f = Layer(file);
  if (f.kind == SQLITE_OPEN_MAIN_DB) {
    const std::lock_guard lock(open_mutex);
    for (auto [it, end] = open_databases.equal_range(f.name); it != end; ++it)
      if (it->second == &f) {
        open_databases.erase(it);
        break;
      }
  }
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xClose(base);
}

int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xRead(base, data, amount, offset);
}

// The calls by name the default VFS makes for a file of a connection act in its folder: the sync
// opens the file's folder, a file control may look its name up, the shared index is opened and
// deleted beside the database.
FileGuard* GuardOf(const LayerFile& f) { return f.guard != nullptr ? f.guard : active_guard; }

// Refuses a size of the database file beyond its limit: SQLITE_FULL, recorded on the guard.
int RefuseGrowth(LayerFile& f, sqlite3_int64 size) {
  Record(f.guard, f.guard->names.place + ": SQLite was about to make the database file " +
                      std::to_string(size) + " bytes long, " + std::to_string(size - f.opened_at) +
                      " bytes more than at its open, more than the " +
                      std::to_string(kFileGrowthLimitBytes >> 20) +
                      " MB by which the program lets a file grow; it is not written that far\r\n" +
                      std::string(kStopped));
  return SQLITE_FULL;
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  LayerFile& f = Layer(file);
  if (f.kind == SQLITE_OPEN_MAIN_DB && offset + amount > f.limit)
    return RefuseGrowth(f, offset + amount);
  sqlite3_file* base = BaseFile(file);
  const int rc = base->pMethods->xWrite(base, data, amount, offset);
  // The default VFS answers a write the disk has no room for (ENOSPC, or a short write) with
  // SQLITE_FULL and keeps no error number: the refusal says the system's reason.
  if (FileGuard* guard = GuardOf(f); rc == SQLITE_FULL && guard != nullptr)
    Record(guard, guard->names.place + ": " + std::strerror(ENOSPC) + "\r\n" +
                      std::string(kStopped));
  return rc;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  LayerFile& f = Layer(file);
  if (f.kind == SQLITE_OPEN_MAIN_DB && size > f.limit) return RefuseGrowth(f, size);
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xTruncate(base, size);
}

int Sync(sqlite3_file* file, int flags) {
  const GuardedCalls calls(GuardOf(Layer(file)));
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xSync(base, flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xFileSize(base, size);
}

int Lock(sqlite3_file* file, int level) {
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xLock(base, level);
}

int Unlock(sqlite3_file* file, int level) {
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xUnlock(base, level);
}

int CheckReservedLock(sqlite3_file* file, int* out) {
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xCheckReservedLock(base, out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
  const LayerFile& f = Layer(file);
  // A hint of the size to come that passes the limit is not passed on (the default VFS may
  // extend the file by it); the write that would pass it is refused.
  if (f.kind == SQLITE_OPEN_MAIN_DB && op == SQLITE_FCNTL_SIZE_HINT &&
      *static_cast<const sqlite3_int64*>(arg) > f.limit)
    return SQLITE_OK;
  const GuardedCalls calls(GuardOf(f));
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xFileControl(base, op, arg);
}

int SectorSize(sqlite3_file* file) {
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xSectorSize(base);
}

int DeviceCharacteristics(sqlite3_file* file) {
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xDeviceCharacteristics(base);
}

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  const GuardedCalls calls(GuardOf(Layer(file)));
  sqlite3_file* base = BaseFile(file);
  if (base->pMethods->iVersion < 2 || base->pMethods->xShmMap == nullptr) return SQLITE_IOERR;
  return base->pMethods->xShmMap(base, region, size, extend, out);
}

int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xShmLock(base, offset, n, flags);
}

void ShmBarrier(sqlite3_file* file) {
  sqlite3_file* base = BaseFile(file);
  base->pMethods->xShmBarrier(base);
}

int ShmUnmap(sqlite3_file* file, int delete_flag) {
  const GuardedCalls calls(GuardOf(Layer(file)));
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xShmUnmap(base, delete_flag);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  sqlite3_file* base = BaseFile(file);
  if (base->pMethods->iVersion < 3 || base->pMethods->xFetch == nullptr) {
    *out = nullptr;  // read the page instead
    return SQLITE_OK;
  }
  return base->pMethods->xFetch(base, offset, amount, out);
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  sqlite3_file* base = BaseFile(file);
  if (base->pMethods->iVersion < 3 || base->pMethods->xUnfetch == nullptr) return SQLITE_OK;
  return base->pMethods->xUnfetch(base, offset, page);
}

const sqlite3_io_methods kMethods = {
    3,         Close,     Read,         Write,    Truncate,   Sync,
    FileSize,  Lock,      Unlock,       CheckReservedLock,    FileControl,
    SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap,
    Fetch,     Unfetch};

// ---- The VFS ---------------------------------------------------------------------------------

// Closes the default VFS's file of a refused open: SQLITE_CANTOPEN, the refusal recorded.
int RefuseOpen(sqlite3_file* base, FileGuard* guard, std::string text) {
  if (base->pMethods != nullptr) base->pMethods->xClose(base);
  base->pMethods = nullptr;
  Record(guard, std::move(text));
  return SQLITE_CANTOPEN;
}

// The place a refusal of a call of `guard`'s connection names ("" without a connection).
std::string PlaceOf(const FileGuard* guard) {
  return guard != nullptr ? guard->names.place + ": " : std::string();
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  LayerFile& f = *new (file) LayerFile{};
  f.base.pMethods = nullptr;
  sqlite3_file* base = BaseFile(file);
  base->pMethods = nullptr;
  FileGuard* const guard = active_guard;
  if ((flags & SQLITE_OPEN_SUPER_JOURNAL) != 0) {
    Record(guard, PlaceOf(guard) + "SQLite was about to read the super-journal " +
                      QuotedText(name) +
                      " of a write across several databases, which it deletes when no journal "
                      "it lists points back to it: this program never attaches a database; it "
                      "is not read");
    return SQLITE_CANTOPEN;
  }
  const int kind = flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL);
  if (kind == 0 || name == nullptr) {
    // A temporary file, a sort's or a statement's journal: the default VFS's, passed through.
    const int rc = base_vfs->xOpen(base_vfs, name, base, flags, out_flags);
    if (rc == SQLITE_OK && base->pMethods != nullptr) f.base.pMethods = &kMethods;
    return rc;
  }
  // No file is opened unchecked: a database file is the one the calling connection checked, in
  // the folder it holds; a journal or a log is that of the calling connection's database file.
  if (guard == nullptr || !guard->folder) return SQLITE_CANTOPEN;
  LayerFile* db = nullptr;
  if (kind == SQLITE_OPEN_MAIN_DB) {
    if (guard->path != name) return SQLITE_CANTOPEN;
  } else {
    sqlite3_file* main = sqlite3_database_file_object(name);
    if (main == nullptr || main->pMethods != &kMethods) return SQLITE_CANTOPEN;
    db = &Layer(main);
    if (db->guard != guard) return SQLITE_CANTOPEN;
  }
  f.kind = kind;
  f.guard = guard;
  const std::string_view suffix = kind == SQLITE_OPEN_MAIN_JOURNAL ? "-journal"
                                  : kind == SQLITE_OPEN_WAL        ? "-wal"
                                                                   : "";
  Watched w{name};
  watched = &w;
  const int rc = base_vfs->xOpen(base_vfs, name, base, flags, out_flags);
  watched = nullptr;
  if (rc != SQLITE_OK) return rc;  // a refusal of LayerOpen is recorded already
  const std::string& place = guard->names.place;
  struct stat64 st {};
  if (w.fd < 0 || ::fstat64(w.fd, &st) != 0)
    return RefuseOpen(base, guard,
                      place + ": the file SQLite opened as " + guard->names.shown_file +
                          std::string(suffix) + " cannot be checked; it is not read");
  f.fd = w.fd;
  if (kind == SQLITE_OPEN_MAIN_DB) {
    if (st.st_dev != guard->device || st.st_ino != guard->inode)
      return RefuseOpen(base, guard,
                        place + ": another file was put at its name after the program checked "
                                "it and before SQLite opened it; it is not read");
    f.opened_at = st.st_size;
    f.limit = st.st_size + kFileGrowthLimitBytes;
    f.name = name;
    const std::lock_guard lock(open_mutex);
    open_databases.emplace(std::string(f.name), &f);
    layer_databases.emplace(f.name);
  } else {
    const FileCheck checked = ExamineDatabase(db->fd);
    const std::optional<std::string> refusal =
        kind == SQLITE_OPEN_MAIN_JOURNAL ? JournalRefusal(w.fd, checked, guard->names)
                                         : WalRefusal(w.fd, checked, guard->names);
    if (refusal) return RefuseOpen(base, guard, *refusal);
  }
  f.base.pMethods = &kMethods;
  return SQLITE_OK;
}

// The database file of `guard`'s connection open through the layer; nullptr when none is.
const LayerFile* DatabaseOf(const FileGuard* guard) {
  if (guard == nullptr) return nullptr;
  const std::lock_guard lock(open_mutex);
  for (auto [it, end] = open_databases.equal_range(guard->path); it != end; ++it)
    if (it->second->guard == guard) return it->second;
  return nullptr;
}

// SQLite deletes the journal, the log and the shared index of its database, and a super-journal
// after the rollback of a write across several databases (which the layer never lets it open).
// The layer lets a connection delete the files beside its own database, and no other file. Beside
// an empty database SQLite deletes a journal or a log unread: the layer asks of it what the checks
// by name ask (JournalRefusal, WalRefusal), and keeps one they refuse.
int Delete(sqlite3_vfs*, const char* name, int sync_dir) {
  FileGuard* const guard = active_guard;
  const LayerFile* db = DatabaseOf(guard);
  const std::optional<std::string_view> suffix =
      db != nullptr ? SuffixOf(name, guard->path) : std::nullopt;
  if (!suffix || suffix->empty()) {
    Record(guard, PlaceOf(guard) + "SQLite was about to delete " + QuotedText(name) +
                      ", which is no file beside this database (SQLite keeps its journal, log and "
                      "shared index there): the file is kept");
    return SQLITE_IOERR_DELETE;
  }
  if (*suffix != "-shm") {
    const FileCheck checked = ExamineDatabase(db->fd);
    if (checked.size == 0) {
      const std::string side = guard->path.substr(guard->path.rfind('/') + 1) + std::string(*suffix);
      const FileDescriptor fd(::openat(guard->folder.get(), side.c_str(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
      struct stat64 st {};
      std::optional<std::string> refusal;
      if (fd && ::fstat64(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
        refusal = *suffix == "-journal" ? JournalRefusal(fd.get(), checked, guard->names)
                                        : WalRefusal(fd.get(), checked, guard->names);
      } else if (::fstatat64(guard->folder.get(), side.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                 !S_ISREG(st.st_mode)) {
        refusal = SideFileRefusal(guard->names, *suffix, st.st_mode);
      }
      if (refusal) {
        Record(guard, std::move(*refusal));
        return SQLITE_IOERR_DELETE;
      }
    }
  }
  // The default VFS's unlink and its open of the folder to sync it act in the folder held.
  return base_vfs->xDelete(base_vfs, name, sync_dir);
}

// Whether a name exists or may be read and written: asked only for a connection's calls (in its
// folder, by the calls of the table).
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  if (active_guard == nullptr) return SQLITE_IOERR_ACCESS;
  return base_vfs->xAccess(base_vfs, name, flags, out);
}

// The provider gives SQLite the path its walk resolved, absolute and without links: SQLite's own
// resolution would look each folder of it up by name again (lstat, readlink) and follow a link
// put in place of one meanwhile. Only a relative name (no connection of the provider's gives
// one) is left to the default VFS.
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  if (name[0] != '/') return base_vfs->xFullPathname(base_vfs, name, size, out);
  const std::size_t length = std::strlen(name);
  if (length >= static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
  std::memcpy(out, name, length + 1);
  return SQLITE_OK;
}

// SQLite opens a database whose path leaves room, within the longest path of its VFS, for the
// longest name it gives a file beside it ("-journal").
constexpr std::size_t kRoomForSuffix = 8;

}  // namespace

bool FilesOpenFor(const FileGuard* guard) { return DatabaseOf(guard) != nullptr; }

std::string PathTooLong(std::string_view path) {
  FileLayer();
  const std::size_t longest = static_cast<std::size_t>(layer_vfs.mxPathname) - kRoomForSuffix;
  if (path.size() <= longest) return {};
  return "the path is " + std::to_string(path.size()) +
         " bytes long, and SQLite opens a database whose path is at most " +
         std::to_string(longest) + " bytes long";
}

const char* FileLayer() {
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [] {
    sqlite3_vfs* unix_vfs = sqlite3_vfs_find(nullptr);
    if (unix_vfs == nullptr || unix_vfs->iVersion < 3 || unix_vfs->xSetSystemCall == nullptr)
      return;
    // Each call of the default VFS's table the layer replaces, the system's call kept.
    struct Replaced {
      const char* name;
      sqlite3_syscall_ptr* system;
      sqlite3_syscall_ptr layer;
    };
    const auto call = [](auto f) { return reinterpret_cast<sqlite3_syscall_ptr>(f); };
    const Replaced calls[] = {
        {"open", reinterpret_cast<sqlite3_syscall_ptr*>(&system_open), call(LayerOpen)},
        {"fstat", reinterpret_cast<sqlite3_syscall_ptr*>(&system_fstat), call(LayerFstat)},
        {"stat", reinterpret_cast<sqlite3_syscall_ptr*>(&system_stat), call(LayerStat)},
        {"lstat", reinterpret_cast<sqlite3_syscall_ptr*>(&system_lstat), call(LayerLstat)},
        {"access", reinterpret_cast<sqlite3_syscall_ptr*>(&system_access), call(LayerAccess)},
        {"unlink", reinterpret_cast<sqlite3_syscall_ptr*>(&system_unlink), call(LayerUnlink)},
    };
    for (const Replaced& r : calls)
      if ((*r.system = unix_vfs->xGetSystemCall(unix_vfs, r.name)) == nullptr) return;
    for (const Replaced& r : calls)
      if (unix_vfs->xSetSystemCall(unix_vfs, r.name, r.layer) != SQLITE_OK) return;
    base_vfs = unix_vfs;
    layer_vfs = *unix_vfs;
    layer_vfs.pNext = nullptr;
    layer_vfs.zName = kLayerName;
    layer_vfs.szOsFile = static_cast<int>(kBaseFileAt) + unix_vfs->szOsFile;
    layer_vfs.xOpen = Open;
    layer_vfs.xDelete = Delete;
    layer_vfs.xAccess = Access;
    layer_vfs.xFullPathname = FullPathname;
    registered = sqlite3_vfs_register(&layer_vfs, 0) == SQLITE_OK;
  });
  if (!registered)
    throw RuntimeError(host::dberr::kProvider,
                       "the provider's file layer cannot be set up on SQLite's default VFS");
  return kLayerName;
}

GuardedCalls::GuardedCalls(FileGuard* guard) : previous_(active_guard) { active_guard = guard; }

GuardedCalls::~GuardedCalls() { active_guard = previous_; }

}  // namespace krv::provider
