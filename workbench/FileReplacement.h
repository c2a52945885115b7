// workbench/FileReplacement.h: a file replaced whole, never truncated in place. The stand-in
// writes its workbook and its text files this way.
//
// The new contents go into a temporary file in the folder of the file replaced, which is synced
// and renamed over it; until the rename the old file stays whole. The temporary file has one
// fixed name (per target beside it, or one per folder), so a writer that was killed leaves at
// most that one, which the next writer of the same name removes; a writer still at work holds a
// lock on it, and a second writer of the same name fails (EBUSY) instead of taking it away.
// Every failure the process survives removes the temporary file. A symbolic link is followed:
// its target is replaced, the link stays. A replaced file keeps its permissions, a new one gets
// the usual ones (0666 less the umask); a file nobody may write is read-only, as the host
// treats it (root included), and is refused.
//
//   FileReplacement out("/jobs/O6014.txt", FileReplacement::Naming::OnePerFolder);
//   out.Write(bytes);
//   out.Sync();
//   out.Rename();
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace krv::workbench {

/// The steps of a replacement, as failures report them.
enum class ReplaceStep : uint8_t {
  Target,    // the chain of links does not end (ELOOP) or a folder stands at the name (EISDIR)
  ReadOnly,  // the file replaced has no write permission for anyone (EACCES)
  Create,    // the stale temporary file could not go, or the new one could not be made
  Lock,
  Mode,
  Write,
  Sync,
  Rename,
};

/// A failed step and the system's error number; the caller turns it into its own error.
struct ReplaceFailure : std::exception {
  ReplaceFailure(ReplaceStep s, int e) : step(s), error(e) {}
  const char* what() const noexcept override { return "file replacement failed"; }
  ReplaceStep step;
  int error;
};

class FileReplacement {
 public:
  /// Where the temporary file lies: "<target>.krv-saving" beside the target, or one
  /// ".krv-saving" per folder for every file written into it.
  enum class Naming : uint8_t { BesideTarget, OnePerFolder };
  static constexpr std::string_view kSuffix = ".krv-saving";

  /// Resolves the target of `file`, takes its mode, removes a stale temporary file and
  /// creates, locks and sets the mode of the new one. `injected` (an errno, 0 for none) makes
  /// the creation fail as a test asks. Raises ReplaceFailure.
  FileReplacement(const std::string& file, Naming naming, int injected = 0);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  /// Removes the temporary file unless it was renamed.
  ~FileReplacement();

  void Write(std::string_view bytes, int injected = 0);
  /// The written bytes on disk.
  void Sync(int injected = 0);
  /// Renames the temporary file over the target; afterwards nothing is left to remove.
  void Rename(int injected = 0);
  /// Closes and removes the temporary file now (also after a failure; idempotent).
  void Abandon();

  const std::string& Target() const { return target_; }
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  [[noreturn]] void Fail(ReplaceStep step, int error);

  std::string target_;
  std::string temporary_;  // empty when it is not ours to remove
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace krv::workbench
