// provider/FileChecks.h: what the provider reads of a database file and of the files SQLite keeps
// beside it (its -journal and -wal) before SQLite acts on them, each check on an open descriptor:
// the checks by name before an open and the file layer's (provider/FileLayer.h), on the
// descriptor SQLite itself then reads, are the same code and say the same. Internal to the
// provider.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace krv::provider {

/// The last line of a refusal that stopped the work: a limit reached, memory short.
inline constexpr std::string_view kStopped = "処理を中止します。";

/// The line after a message on a file that another program may be using.
inline constexpr std::string_view kFileInUse =
    "別のプログラムがこのファイルを使用しています。そのプログラムの処理が終わってから、"
    "もう一度実行してください。";

/// What a database file is, read before SQLite reads it.
struct FileCheck {
  bool header = true;      // empty, or starts with SQLite's header (or cannot be read: SQLite
                           // says why)
  bool writable = true;    // someone may write it
  bool wal = false;        // its header says it is in WAL mode
  int64_t page_size = 0;   // as its header gives it; 0 when empty (or unread)
  int64_t size = -1;       // bytes; -1 when unread
  uint64_t device = 0;     // the file read, as fstat gives it
  uint64_t inode = 0;
};

/// The database file open at `fd`, a regular file whose fstat is `st`: its mode, its size and
/// what SQLite's header says.
FileCheck ExamineDatabase(int fd, const struct stat64& st);
/// The same, the descriptor's fstat taken here; a check of nothing read when it fails.
FileCheck ExamineDatabase(int fd);

/// What a mode names when it is no regular file ("a FIFO", "a directory", ...); nullptr for a
/// regular file.
const char* NotAFile(mode_t mode);

/// How the refusals name a database and the files beside it.
struct SideNames {
  /// "database <file as the connection text named it>", with " (linked to <target>)" when the
  /// path led through a symbolic link.
  std::string place;
  /// The database file beside which the side files lie, as the messages name it.
  std::string shown_file;
};

/// Why the name beside the database where SQLite keeps its journal, log or shared index
/// (`suffix`: "-journal", "-wal" or "-shm") is refused when it holds no regular file: a symbolic
/// link (`mode` its lstat), a FIFO, a directory, ...
std::string SideFileRefusal(const SideNames& names, std::string_view suffix, mode_t mode);

/// The refusal of a symbolic link found at the database file's name `path` after the program
/// followed the links of the path.
std::string LinkAtDatabaseRefusal(const SideNames& names, const std::string& path);

/// Why the -journal open at `fd` (a regular file) must not be rolled back into or deleted beside
/// the database `file`: the refusal's text, naming the journal; nullopt when SQLite may act on it.
std::optional<std::string> JournalRefusal(int fd, const FileCheck& file, const SideNames& names);

/// Why the -wal open at `fd` (a regular file) must not be read as the log of the database
/// `file`; nullopt when SQLite may read it.
std::optional<std::string> WalRefusal(int fd, const FileCheck& file, const SideNames& names);

/// A text as a message shows it: quoted (a quote or backslash in it behind a backslash), every
/// byte that is no printable character of well-formed UTF-8 as \xNN, at most `max_bytes` of it
/// (see krv::EscapedText).
std::string QuotedText(std::string_view text, std::size_t max_bytes = std::string_view::npos);

}  // namespace krv::provider
