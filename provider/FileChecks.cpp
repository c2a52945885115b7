#include "provider/FileChecks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "provider/Provider.h"
#include "runtime/Text.h"

namespace krv::provider {
namespace {

// The checks read the database and the files beside it with the 64-bit calls (a 32-bit
// program's read of a file beyond 2 GB fails otherwise), at a given offset, so that a
// descriptor SQLite reads too keeps its position.

// Reads up to `size` bytes at `offset` of `fd`; how many it read.
std::size_t ReadAt(int fd, unsigned char* buffer, std::size_t size, int64_t offset) {
  std::size_t n = 0;
  while (n < size) {
    const ssize_t got = ::pread64(fd, buffer + n, size - n, offset + static_cast<int64_t>(n));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    n += static_cast<std::size_t>(got);
  }
  return n;
}

// The number at `p`, big-endian, as a journal's and a log's header give it.
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Whether SQLite takes `n` bytes for the size of a page: a power of two from 512 to 65536.
bool IsPageSize(uint32_t n) { return n >= 512 && n <= 65536 && (n & (n - 1)) == 0; }

// A path as a POSIX shell reads it back: in single quotes, each single quote as '\''.
std::string ShellQuoted(std::string_view path) {
  std::string out = "'";
  for (const char c : path) {
    if (c == '\'') out += "'\\'";
    out += c;
  }
  return out + "'";
}

// The magic that begins a journal's header and ends its super-journal record.
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// The longest super-journal name SQLite reads: its longest path on Unix.
constexpr uint32_t kLongestSuperJournalName = 512;

// The super-journal record at the end of a journal, as SQLite reads it at the rollback: the
// last 16 bytes are the name's length, the sum of its bytes and the magic, the name lies before
// them; one that begins with a NUL is none.
struct SuperJournal {
  std::string name;         // "" when the journal names none
  bool sum_right = false;   // SQLite acts on the record only then
};

SuperJournal SuperJournalOf(int fd, int64_t size) {
  unsigned char tail[16] = {};
  const auto tail_at = size - static_cast<int64_t>(sizeof tail);
  if (size < static_cast<int64_t>(sizeof tail) ||
      ReadAt(fd, tail, sizeof tail, tail_at) != sizeof tail ||
      std::memcmp(tail + 8, kJournalMagic, sizeof kJournalMagic) != 0)
    return {};
  const uint32_t length = BigEndian32(tail);
  if (length == 0 || length > kLongestSuperJournalName || length > static_cast<uint64_t>(tail_at))
    return {};
  std::string name(length, '\0');
  if (ReadAt(fd, reinterpret_cast<unsigned char*>(name.data()), length, tail_at - length) !=
      length)
    return {};
  // SQLite subtracts every byte of the name, as its (signed) char, from the sum.
  uint32_t sum = BigEndian32(tail + 4);
  for (const char c : name) sum -= static_cast<uint32_t>(static_cast<int>(c));
  return {name.substr(0, name.find('\0')), sum == 0};
}

// The line after a refusal of a hot journal that may be this database's own: what the command
// with which its owner would roll it back does. That command rolls it back as SQLite does at any
// read, so the line gives it only where it rolls back and does nothing else; where it would also
// delete the super-journal the journal names, or make the file longer than the program lets a
// file grow, the line says so instead. `after`: the file's size after the rollback.
std::string RollbackLine(const std::string& shown_file, bool deletes_super, int64_t after,
                         int64_t size) {
  const std::string command = "sqlite3 " + ShellQuoted(shown_file) + " 'PRAGMA quick_check'";
  const bool grows = size >= 0 && after - size > kFileGrowthLimitBytes;
  if (!deletes_super && !grows)
    return "\r\nIf it is this database's journal, its owner can roll it back with: " + command;
  std::string line = "\r\nIf it is this database's journal, the command that rolls it back (" +
                     command + ") would ";
  if (deletes_super)
    line += "also delete the super-journal it names, when no journal listed there points back to "
            "it";
  if (deletes_super && grows) line += ", and ";
  if (grows) line += "make this file " + std::to_string(after) + " bytes long";
  return line;
}

}  // namespace

FileCheck ExamineDatabase(int fd, const struct stat64& st) {
  static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with its NUL
  // Bytes 16 and 17 of the header: the page size (1 for 65536); bytes 18 and 19: the versions
  // that write and read the file, 2 in WAL mode.
  constexpr std::size_t kPageSize = 16;
  constexpr std::size_t kReadVersion = 19;
  FileCheck check;
  check.writable = (st.st_mode & 0222) != 0;
  check.size = st.st_size;
  check.device = st.st_dev;
  check.inode = st.st_ino;
  unsigned char head[kReadVersion + 1] = {};
  const std::size_t n = ReadAt(fd, head, sizeof head, 0);
  const bool sqlite = n == sizeof head && std::memcmp(head, kHeader, sizeof kHeader) == 0;
  check.header = n == 0 || sqlite;
  check.wal = sqlite && head[kReadVersion] == 2;
  if (sqlite) {
    const int64_t size = (head[kPageSize] << 8) | head[kPageSize + 1];
    check.page_size = size == 1 ? 65536 : size;
  }
  return check;
}

FileCheck ExamineDatabase(int fd) {
  struct stat64 st {};
  if (::fstat64(fd, &st) != 0) return {};
  return ExamineDatabase(fd, st);
}

const char* NotAFile(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

std::string SideFileRefusal(const SideNames& names, std::string_view suffix, mode_t mode) {
  const char* kept = suffix == "-journal" ? "journal" : suffix == "-wal" ? "log" : "shared index";
  const std::string side = names.place + ": the file beside it " + names.shown_file +
                           std::string(suffix);
  if (S_ISLNK(mode))
    return side + " is a symbolic link: SQLite keeps the database's " + kept +
           " under that name and does not follow a link there; remove it";
  return side + " is " + NotAFile(mode) + ", not a file: SQLite keeps the database's " + kept +
         " under that name; remove or rename it";
}

std::string LinkAtDatabaseRefusal(const SideNames& names, const std::string& path) {
  return names.place + ": a symbolic link was put at " + path +
         " after the program followed the links of the path; it is not followed";
}

// SQLite takes a journal whose first byte is not zero for the journal of a write that was
// broken off (a hot journal) and, at the first read, writes the pages it holds back into the
// file, in the journal's page size, and gives the file the size in pages the journal's header
// says it had before the write; a journal with another header it deletes. Nothing ties a
// journal to its database but its name. A hot journal is rolled back only when it can be the
// file's own: one that is no journal is another file, which would be lost; one of another page
// size than the file's belongs to another database, whose pages would replace this one's
// tables; one that names a super-journal is of a write across several attached databases, which
// this program never makes, and SQLite deletes that file after the rollback when no journal
// listed in it points back (a record whose checksum is wrong SQLite ignores, and rolls the
// journal back as one of a single database; the program refuses it all the same: a journal
// that names a super-journal at all is none of its writes); one with the page size 0 was written
// by SQLite before 3.5.8 (for "the database's own"), and this program's SQLite writes the page
// size into every journal; one whose page size SQLite does not take (a power of two from 512 to
// 65536) SQLite takes for a torn one and deletes unread, whatever it holds; one whose rollback
// would grow the file by more than kFileGrowthLimitBytes would do what the growth limit stops a
// write doing (a header's "pages before" of 2^30 makes a file of 4 TB). Beside an empty
// database file SQLite deletes any journal that is not empty, hot or not, unread: every one there
// is refused, but for the one that holds nothing for any database (a header alone, 0 pages
// before, no super-journal), which a crash inside the first write into an empty file leaves. (A hot journal of another database
// with the file's page size and none of these marks cannot be told from the file's own.)
std::optional<std::string> JournalRefusal(int fd, const FileCheck& file, const SideNames& names) {
  // The journal's header: 8 bytes of magic, the record count, a nonce, the pages of the
  // database before the write, the sector size and the page size (big-endian).
  constexpr std::size_t kHeaderBytes = 28;
  constexpr std::size_t kPagesBefore = 16;
  constexpr std::size_t kSectorSize = 20;
  constexpr std::size_t kPageSize = 24;
  struct stat64 st {};
  if (::fstat64(fd, &st) != 0) return std::nullopt;  // SQLite says why it cannot read it
  unsigned char head[kHeaderBytes] = {};
  const std::size_t n = ReadAt(fd, head, sizeof head, 0);
  const std::string beside = names.place + ": the file beside it " + names.shown_file +
                             "-journal";
  constexpr std::string_view kStale =
      ", and this database is empty (0 bytes): SQLite takes any journal beside an empty "
      "database for a stale one and deletes it at the first read; remove or rename it";
  if (n == 0 || head[0] == 0) {
    // Not hot: SQLite leaves it alone, except beside an empty file, where it deletes any
    // journal that is not empty (an empty one it takes for none).
    if (file.size == 0 && n > 0)
      return beside + " holds no change to roll back" + std::string(kStale);
    return std::nullopt;
  }
  if (n < kHeaderBytes || std::memcmp(head, kJournalMagic, sizeof kJournalMagic) != 0)
    return beside +
           " is not a journal of SQLite (its header is not a journal's), and SQLite would delete "
           "it at the first read; remove or rename it";
  const uint32_t pages_before = BigEndian32(head + kPagesBefore);
  const uint32_t sector_size = BigEndian32(head + kSectorSize);
  const uint32_t page_size = BigEndian32(head + kPageSize);
  const SuperJournal super = SuperJournalOf(fd, st.st_size);
  const std::string had = "the hot journal of a database that had " +
                          std::to_string(pages_before) + " pages" +
                          (page_size != 0 ? " of " + std::to_string(page_size) + " bytes" : "") +
                          " when its write began";
  if (file.size == 0) {
    // A header alone (no room for a page record after it) of a database of 0 pages: what a
    // crash inside the first write into an empty file leaves, nothing any database could get
    // back; SQLite deletes it.
    const bool sector = sector_size >= 32 && sector_size <= 65536 &&
                        (sector_size & (sector_size - 1)) == 0;
    if (pages_before == 0 && sector && st.st_size <= int64_t{sector_size} && super.name.empty())
      return std::nullopt;
    return beside + " is " + had + std::string(kStale) +
           "\r\nIf it is the journal of another database, its owner can roll it back beside that "
           "database, named as it with -journal added, with: sqlite3 <that database> 'PRAGMA "
           "quick_check'";
  }
  // The file's size after the rollback, in the journal's page size, or in the file's for a
  // journal that gives 0 (both at most 65536 bytes here: the product stays below 2^48).
  const uint32_t rolled_page = page_size != 0 ? page_size : static_cast<uint32_t>(file.page_size);
  const int64_t after = IsPageSize(rolled_page) ? int64_t{pages_before} * rolled_page : 0;
  if (!super.name.empty()) {
    if (super.sum_right)
      return beside +
             " is the hot journal of a write across several databases and names the "
             "super-journal " + QuotedText(super.name) +
             ", which SQLite reads at the rollback and deletes when no journal it lists points "
             "back to it: this program never attaches a database, so the journal is not of its "
             "writes; remove or rename it" +
             RollbackLine(names.shown_file, true, after, file.size);
    return beside +
           " is the hot journal of a write across several databases and names the super-journal " +
           QuotedText(super.name) +
           " in a record whose checksum is wrong, which SQLite ignores: this program never "
           "attaches a database, so a journal that names a super-journal is not of its writes; "
           "remove or rename it" +
           RollbackLine(names.shown_file, false, after, file.size);
  }
  if (page_size == 0)
    return beside +
           " is the hot journal of a version of SQLite before 3.5.8, whose header gives the page "
           "size as 0 for the database's own: this program's SQLite writes the page size into "
           "every journal, so the journal is not of its writes; remove or rename it" +
           RollbackLine(names.shown_file, false, after, file.size);
  if (!IsPageSize(page_size))
    return beside + " gives its pages as " + std::to_string(page_size) +
           " bytes, which is no page size of SQLite (a power of two from 512 to 65536): SQLite "
           "would take its header for a torn one, delete the journal unread and read this "
           "database as it is; remove or rename it";
  if (file.page_size != 0 && page_size != file.page_size)
    return beside + " is the journal of a database whose pages are " +
           std::to_string(page_size) + " bytes, and this database's are " +
           std::to_string(file.page_size) +
           " bytes: it belongs to another database, whose pages SQLite would write into this "
           "one; remove or rename it";
  if (file.size >= 0 && after - file.size > kFileGrowthLimitBytes)
    return beside + " is " + had + ": its rollback would make this file of " +
           std::to_string(file.size) + " bytes " + std::to_string(after) +
           " bytes long, more than the " + std::to_string(kFileGrowthLimitBytes >> 20) +
           " MB by which the program lets a file grow; remove or rename it" +
           RollbackLine(names.shown_file, false, after, file.size);
  return std::nullopt;
}

// A -wal is the log of whichever database bears its name: SQLite copies its pages into the
// file. One beside a database that is not in WAL mode, which never has one, is another file's;
// so is one whose header gives another page size than the file's; one that holds changes beside
// a database in WAL mode cannot be told from another file's (or is in use by another program).
// Each is refused: the file's tables are never replaced by a log's.
std::optional<std::string> WalRefusal(int fd, const FileCheck& file, const SideNames& names) {
  // The log's header: its magic (0x377f0682 or 0x377f0683), the format version and the page
  // size (big-endian), then the checkpoint sequence, the salts and the checksum.
  constexpr std::size_t kHeaderBytes = 32;
  constexpr std::size_t kPageSize = 8;
  struct stat64 st {};
  if (::fstat64(fd, &st) != 0) return std::nullopt;  // SQLite says why it cannot read it
  const std::string beside = names.place + ": the file beside it " + names.shown_file + "-wal";
  if (!file.wal)
    return beside +
           " is the log of a database in WAL mode, which this database is not: it belongs to "
           "another database, whose pages SQLite would take for this one's; remove or rename it";
  unsigned char head[kHeaderBytes] = {};
  if (ReadAt(fd, head, sizeof head, 0) == sizeof head && (BigEndian32(head) & ~1u) == 0x377f0682) {
    // 65536 is written as 1, as in the database's header.
    const uint32_t given = BigEndian32(head + kPageSize);
    const uint32_t page_size = given == 1 ? 65536 : given;
    if (file.page_size != 0 && page_size != file.page_size)
      return beside + " is the log of a database whose pages are " + std::to_string(page_size) +
             " bytes, and this database's are " + std::to_string(file.page_size) +
             " bytes: it belongs to another database, whose pages SQLite would take for this "
             "one's; remove or rename it";
  }
  if (st.st_size > static_cast<off64_t>(kHeaderBytes))
    return beside +
           " holds changes that are not in the database, and whether they belong to it cannot "
           "be told: another program may be using the database, or the log belongs to another "
           "database; it is not read\r\n" + std::string(kFileInUse);
  return std::nullopt;
}

std::string QuotedText(std::string_view text, std::size_t max_bytes) {
  std::string quoted;
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return "\"" + krv::EscapedText(quoted, max_bytes) + "\"";
}

}  // namespace krv::provider
