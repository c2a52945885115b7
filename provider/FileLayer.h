// provider/FileLayer.h: the provider's file layer under SQLite. Every connection the provider
// opens (the creation of an empty database included) names it at sqlite3_open_v2: SQLite's VFS
// interface, a thin wrapper over SQLite's default unix VFS, which does the reading and writing.
// The provider finds the database file by the rule for links (runtime/LinkRule.h), opens and
// checks it in the folder the walk holds, and keeps that folder for the connection's life
// (FileGuard). The layer makes SQLite work in that folder and sees what SQLite acts on:
// - every call by name SQLite makes for the database file and the files beside it (the opens of
//   the file, its -journal, -wal and -shm and of the folder to sync it, their stat, access and
//   unlink) is made relative to the folder held, with no link followed at the name: a folder of
//   the path swapped for a link after the walk leads SQLite nowhere else; a name of another
//   database the layer opened (SQLite names the shared index of a file reached by two names after
//   the first) acts in the folder of a connection that holds that database open, and where none
//   does, the call is not made;
// - the database file SQLite opens is the file the checks read (same device and inode), or the
//   open is refused;
// - a -journal or -wal SQLite opens beside it passes the same checks as by name
//   (provider/FileChecks.h), run on the descriptor SQLite just opened; a link, FIFO, device or
//   directory at one of the database's names (the -shm's too) is refused without waiting on it;
// - SQLite deletes only the -journal, -wal and -shm of its connection's own database (beside an
//   empty database, not a journal or a log the checks by name refuse, which SQLite would delete
//   unread), and opens no super-journal;
// - no write or truncation makes a database file more than kFileGrowthLimitBytes larger than it
//   was at its open;
// - a temporary file (a sort's, a statement journal) is the default VFS's, passed straight
//   through.
// A refusal fails SQLite's call (SQLITE_CANTOPEN, SQLITE_IOERR_DELETE, SQLITE_FULL) and is
// recorded on the FileGuard of the connection whose call met it, whose text the provider raises
// for the step that failed. Internal to the provider.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "provider/FileChecks.h"
#include "runtime/LinkRule.h"

namespace krv::provider {

/// What the layer knows of the database one connection opens, and the layer's refusal.
struct FileGuard {
  /// The file the checks read: SQLite must open this one.
  uint64_t device = 0;
  uint64_t inode = 0;
  /// The folder of the database file (O_PATH), held from the walk that found the file to the
  /// connection's close, and the file's path there as SQLite is given it (absolute, without
  /// links). SQLite's calls on the database file and on the files beside it act in this folder,
  /// whatever a folder of the path leads to by name meanwhile.
  FileDescriptor folder;
  std::string path;
  /// How the refusals name the database and the files beside it.
  SideNames names;
  /// The layer's first refusal since the provider last emptied it ("" for none).
  std::string refusal;
};

/// The layer's name for sqlite3_open_v2, registered with SQLite on the first call; raises
/// kProvider when it cannot be.
const char* FileLayer();

/// Whether the database file of `guard`'s connection is open through the layer: its files point
/// to the guard until SQLite closes it.
bool FilesOpenFor(const FileGuard* guard);

/// Why SQLite cannot open a database at `path` (absolute, without links): "the path is N bytes
/// long, and SQLite opens a database whose path is at most M bytes long"; "" when it can.
std::string PathTooLong(std::string_view path);

/// While it lives, the calls into SQLite on this thread act for `guard`'s connection: SQLite's
/// calls by name on its database's files act in its folder, the layer checks the database file
/// SQLite opens against it, and its refusals are recorded there. Every call into SQLite that may
/// touch a connection's files (an open, a statement, a close) is made inside one: the layer
/// refuses a journal, log or deletion, and any question whether a file exists, outside.
class GuardedCalls {
 public:
  explicit GuardedCalls(FileGuard* guard);
  ~GuardedCalls();
  GuardedCalls(const GuardedCalls&) = delete;
  GuardedCalls& operator=(const GuardedCalls&) = delete;

 private:
  FileGuard* previous_;
};

}  // namespace krv::provider
