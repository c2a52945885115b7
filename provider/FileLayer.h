// provider/FileLayer.h: the provider's file layer under SQLite. Every connection the provider
// opens (the creation of an empty database included) names it at sqlite3_open_v2: SQLite's VFS
// interface, a thin wrapper over SQLite's default unix VFS, which does the reading and writing.
// The checks by name before an open (SqliteConnection.cpp) and SQLite's own opens are two
// opens by name: whatever lands in the folder between them, the layer sees what SQLite then acts
// on, on the descriptor SQLite reads:
// - the database file SQLite opens is the file the checks read (same device and inode), or the
//   open is refused;
// - a -journal or -wal SQLite opens beside it passes the same checks as by name
//   (provider/FileChecks.h), run on the descriptor SQLite just opened; a FIFO, device or directory
//   put at one of those names (or at the database's) is refused without waiting on it;
// - SQLite deletes only the -journal, -wal and -shm of a database the layer opened (a journal or
//   log that holds something beside an empty database, which SQLite would delete unread, not even
//   those), and opens no super-journal;
// - no write or truncation makes a database file more than kFileGrowthLimitBytes larger than it
//   was at its open.
// A refusal fails SQLite's call (SQLITE_CANTOPEN, SQLITE_IOERR_DELETE, SQLITE_FULL) and is
// recorded on the connection's FileGuard, whose text the provider raises for the step that
// failed. Internal to the provider.
#pragma once

#include <cstdint>
#include <string>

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

/// While it lives, the calls into SQLite on this thread act for `guard`'s connection: the layer
/// checks the database file SQLite opens against it and records there the refusals of calls
/// that name no database file of their own (a deletion, a super-journal).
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
