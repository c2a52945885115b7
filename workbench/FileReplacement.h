// workbench/FileReplacement.h: a file replaced whole, never truncated in place. The stand-in
// writes its workbook and its text files this way.
//
// The new contents go into a temporary file beside the target, "<target>.krv-new", which is
// synced and renamed over it, and then the folder is synced; until the rename the old file
// stays whole, after the folder's sync the new one survives a power loss. Each target has its
// own temporary names, so runs that write different files into one folder never meet.
//
// A writer holds a lock on "<target>.krv-saving", an empty file every user may open, for the
// whole replacement, and removes it at the end: a second writer of the same file finds the
// lock held and fails (Busy) instead of taking the temporary file away. A writer that was
// killed leaves both files without a lock; the next writer of the same file, of any user who
// may write the folder, takes the lock file over and removes the stale temporary file, however
// restricted its mode, and both are gone after that write. In a folder with the sticky bit
// (such as /tmp) only their owner or the folder's owner may remove them: another user writes
// through "<target>.krv-new-<uid>" instead and leaves them. Every failure the process survives
// removes the temporary file and the lock file.
//
// A symbolic link is followed: its target is replaced, the link stays. A replaced file keeps
// its permissions, a new one gets the usual ones (0666 less the umask); a file nobody may write
// is read-only, as the host treats it (root included), and is refused; so is anything at the
// name that is not a regular file (NotAFile, with its kind).
//
//   FileReplacement out("/jobs/O6014.txt");
//   out.Write(bytes);
//   out.Sync();
//   out.Rename();   // and the folder synced
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace krv::workbench {

/// The steps of a replacement, as failures report them.
enum class ReplaceStep : uint8_t {
  Target,    // the chain of links does not end (ELOOP) or the name ends in a slash (EISDIR)
  ReadOnly,  // the file replaced has no write permission for anyone (EACCES)
  Create,    // the lock file or the temporary file could not be made, a stale one not removed
  Lock,
  Mode,
  Write,
  Sync,      // the file's sync, or the folder's after the rename
  Rename,
  NotAFile,  // a folder, FIFO, device or socket stands at the name (its st_mode in `mode`)
  Busy,      // another writer holds the lock of this file (EWOULDBLOCK)
};

/// A failed step and the system's error number; the caller turns it into its own error.
struct ReplaceFailure : std::exception {
  ReplaceFailure(ReplaceStep s, int e, mode_t m = 0) : step(s), error(e), mode(m) {}
  const char* what() const noexcept override { return "file replacement failed"; }
  ReplaceStep step;
  int error;
  mode_t mode;  // NotAFile: what stands at the name
};

/// What a path that is not a regular file is, for the message that refuses it:
/// "FIFO (名前付きパイプ) です (ファイルではありません)".
std::string NotARegularFile(mode_t mode);

class FileReplacement {
 public:
  static constexpr std::string_view kLockSuffix = ".krv-saving";
  static constexpr std::string_view kTemporarySuffix = ".krv-new";

  /// Resolves the target of `file`, takes its mode, locks "<target>.krv-saving", removes a
  /// stale temporary file and creates the new one. `injected` (an errno, 0 for none) makes the
  /// creation fail as a test asks. Raises ReplaceFailure.
  explicit FileReplacement(const std::string& file, int injected = 0);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  /// Removes the temporary file unless it was renamed, and the lock file.
  ~FileReplacement();

  void Write(std::string_view bytes, int injected = 0);
  /// The written bytes on disk.
  void Sync(int injected = 0);
  /// Renames the temporary file over the target and syncs the folder (the folder's file
  /// system when the folder cannot be opened: write and search permission without read);
  /// afterwards nothing is left to remove. A failing sync of the folder raises Sync after the
  /// target was replaced.
  void Rename(int injected = 0);
  /// Closes and removes the temporary file now (also after a failure; idempotent).
  void Abandon();

  const std::string& Target() const { return target_; }
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  void Lock(const std::string& lock);
  [[noreturn]] void Fail(ReplaceStep step, int error);

  std::string target_;
  std::string lock_;       // empty when there is no lock to release
  std::string temporary_;  // empty when it is not ours to remove
  int lock_fd_ = -1;
  int folder_fd_ = -1;     // -1 when the folder cannot be opened
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace krv::workbench
