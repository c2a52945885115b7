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

// ---- The descriptor SQLite opens -------------------------------------------------------------
//
// The default VFS opens its files by name with the system call it keeps in its table, and holds
// the descriptor inside its own file object. The layer puts its own call in that table, which
// passes every open to the system's unchanged but one the layer's xOpen is watching: that one it
// opens without waiting (a FIFO at the name would otherwise keep the open waiting for a writer
// for ever), refuses when the name holds no regular file, and notes the descriptor, on which the
// layer then checks what SQLite will read. The default VFS reuses the descriptor of a database
// file closed earlier in the process without an open; its fstat of the descriptor notes it then.

struct Watched {
  const char* path;    // the name SQLite opens
  int fd = -1;         // the descriptor it got
  mode_t refused = 0;  // what the name held when it was no regular file (not opened)
};
thread_local Watched* watched = nullptr;

using OpenCall = int (*)(const char*, int, int);
using FstatCall = int (*)(int, void*);
OpenCall system_open = nullptr;
FstatCall system_fstat = nullptr;

int WatchedOpen(const char* path, int flags, int mode) {
  Watched* const w = watched;
  if (w == nullptr || std::strcmp(path, w->path) != 0) return system_open(path, flags, mode);
  const int fd = system_open(path, flags | O_NONBLOCK, mode);
  if (fd < 0) return fd;
  struct stat64 st {};
  if (::fstat64(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    w->refused = st.st_mode;
    ::close(fd);
    errno = ENXIO;
    return -1;
  }
  if ((flags & O_NONBLOCK) == 0)
    if (const int now = ::fcntl(fd, F_GETFL); now >= 0) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  w->fd = fd;
  return fd;
}

int WatchedFstat(int fd, void* st) {
  if (watched != nullptr && watched->fd < 0) watched->fd = fd;
  return system_fstat(fd, st);
}

// ---- The layer's file ------------------------------------------------------------------------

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
constexpr std::size_t kBaseFileAt = (sizeof(LayerFile) + 7) / 8 * 8;

sqlite3_file* BaseFile(sqlite3_file* file) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kBaseFileAt);
}
LayerFile& Layer(sqlite3_file* file) { return *reinterpret_cast<LayerFile*>(file); }

sqlite3_vfs* base_vfs = nullptr;
sqlite3_vfs layer_vfs{};

// The database files open through the layer, by SQLite's name of them: SQLite may delete the
// files beside them, and those only.
std::mutex open_mutex;
std::multimap<std::string, LayerFile*, std::less<>> open_databases;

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
  return base->pMethods->xWrite(base, data, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  LayerFile& f = Layer(file);
  if (f.kind == SQLITE_OPEN_MAIN_DB && size > f.limit) return RefuseGrowth(f, size);
  sqlite3_file* base = BaseFile(file);
  return base->pMethods->xTruncate(base, size);
}

int Sync(sqlite3_file* file, int flags) {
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

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  LayerFile& f = *new (file) LayerFile{};
  f.base.pMethods = nullptr;
  sqlite3_file* base = BaseFile(file);
  base->pMethods = nullptr;
  if ((flags & SQLITE_OPEN_SUPER_JOURNAL) != 0) {
    Record(active_guard,
           (active_guard != nullptr ? active_guard->names.place + ": " : std::string()) +
               "SQLite was about to read the super-journal " + QuotedText(name) +
               " of a write across several databases, which it deletes when no journal it lists "
               "points back to it: this program never attaches a database; it is not read");
    return SQLITE_CANTOPEN;
  }
  const int kind = flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL);
  if (kind == 0 || name == nullptr) return base_vfs->xOpen(base_vfs, name, base, flags, out_flags);

  // A database file is that of the connection opening it; a journal or a log that of its
  // database file.
  LayerFile* db = nullptr;
  FileGuard* guard = active_guard;
  if (kind != SQLITE_OPEN_MAIN_DB) {
    sqlite3_file* main = sqlite3_database_file_object(name);
    if (main == nullptr || main->pMethods != &kMethods) return SQLITE_CANTOPEN;
    db = &Layer(main);
    guard = db->guard;
  }
  if (guard == nullptr) return SQLITE_CANTOPEN;  // no file is opened unchecked
  f.kind = kind;
  f.guard = guard;
  const std::string_view suffix = kind == SQLITE_OPEN_MAIN_JOURNAL ? "-journal"
                                  : kind == SQLITE_OPEN_WAL        ? "-wal"
                                                                   : "";
  Watched w{name};
  watched = &w;
  const int rc = base_vfs->xOpen(base_vfs, name, base, flags, out_flags);
  watched = nullptr;
  const std::string& place = guard->names.place;
  if (w.refused != 0) {
    const char* what = NotAFile(w.refused);
    return RefuseOpen(base, guard,
                      kind == SQLITE_OPEN_MAIN_DB
                          ? place + ": the database path is now " + std::string(what) +
                                ", not a file; it is not read"
                          : place + ": the file beside it " + guard->names.shown_file +
                                std::string(suffix) + " is " + what +
                                ", not a file: SQLite keeps the database's " +
                                (kind == SQLITE_OPEN_WAL ? "log" : "journal") +
                                " under that name; remove or rename it");
  }
  if (rc != SQLITE_OK) return rc;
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

// SQLite deletes the journal, the log and the shared index of its database, and a super-journal
// after the rollback of a write across several databases (which the layer never lets it open).
// The layer lets it delete the files beside a database open through it, and no other file.
// Beside an empty database SQLite deletes a journal or a log unread: one that holds something
// it keeps then, as the checks by name refuse it.
int Delete(sqlite3_vfs*, const char* name, int sync_dir) {
  const std::string_view path(name);
  std::string_view suffix;
  for (const std::string_view s : {"-journal", "-wal", "-shm"})
    if (path.ends_with(s)) suffix = s;
  {
    const std::lock_guard lock(open_mutex);
    const auto it = suffix.empty()
                        ? open_databases.end()
                        : open_databases.find(path.substr(0, path.size() - suffix.size()));
    if (it == open_databases.end()) {
      Record(active_guard,
             (active_guard != nullptr ? active_guard->names.place + ": " : std::string()) +
                 "SQLite was about to delete " + QuotedText(path) +
                 ", which is no file beside this database (SQLite keeps its journal, log and "
                 "shared index there): the file is kept");
      return SQLITE_IOERR_DELETE;
    }
    const LayerFile& db = *it->second;
    const FileCheck checked = ExamineDatabase(db.fd);
    if (checked.size == 0 && suffix != "-shm") {
      const int fd = ::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                                      O_LARGEFILE);
      std::optional<std::string> refusal;
      if (fd >= 0) {
        struct stat64 st {};
        unsigned char first = 0;
        if (::fstat64(fd, &st) == 0 && S_ISREG(st.st_mode)) {
          // A journal whose first byte is 0 holds nothing any database would get back.
          if (suffix == "-journal" && ::pread64(fd, &first, 1, 0) == 1 && first != 0)
            refusal = JournalRefusal(fd, checked, db.guard->names);
          if (suffix == "-wal" && st.st_size > 32)
            refusal = WalRefusal(fd, checked, db.guard->names);
        }
        ::close(fd);
      }
      if (refusal) {
        Record(db.guard, std::move(*refusal));
        return SQLITE_IOERR_DELETE;
      }
    }
  }
  return base_vfs->xDelete(base_vfs, name, sync_dir);
}

}  // namespace

const char* FileLayer() {
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [] {
    sqlite3_vfs* unix_vfs = sqlite3_vfs_find(nullptr);
    if (unix_vfs == nullptr || unix_vfs->iVersion < 3 || unix_vfs->xSetSystemCall == nullptr)
      return;
    system_open = reinterpret_cast<OpenCall>(unix_vfs->xGetSystemCall(unix_vfs, "open"));
    system_fstat = reinterpret_cast<FstatCall>(unix_vfs->xGetSystemCall(unix_vfs, "fstat"));
    if (system_open == nullptr || system_fstat == nullptr) return;
    if (unix_vfs->xSetSystemCall(unix_vfs, "open",
                                 reinterpret_cast<sqlite3_syscall_ptr>(WatchedOpen)) != SQLITE_OK ||
        unix_vfs->xSetSystemCall(unix_vfs, "fstat",
                                 reinterpret_cast<sqlite3_syscall_ptr>(WatchedFstat)) != SQLITE_OK)
      return;
    base_vfs = unix_vfs;
    layer_vfs = *unix_vfs;
    layer_vfs.pNext = nullptr;
    layer_vfs.zName = kLayerName;
    layer_vfs.szOsFile = static_cast<int>(kBaseFileAt) + unix_vfs->szOsFile;
    layer_vfs.xOpen = Open;
    layer_vfs.xDelete = Delete;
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
