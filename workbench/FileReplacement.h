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
// lock held and fails (Busy) instead of taking the temporary file away. The lock file appears
// whole: it is made under a name of this writer, "<target>.krv-saving.<pid>.<random>", given
// its mode 0666 and locked there, and then linked to the lock's name; when a lock file is
// already there the link fails and the writer asks for that one's lock. A writer removes only a
// lock file it holds the lock of.
//
// A file system without hard links (FAT and exFAT media, some network and FUSE mounts: link
// fails EPERM, EOPNOTSUPP or ENOSYS) gets the lock file by an exclusive create at the lock's
// name instead, locked at once: the lock is as good as that file system's exclusive create, and
// for the moment between the create and the lock another writer may take it first (and this
// one is Busy). A mode such a file system cannot keep (the change refused with EPERM,
// EOPNOTSUPP or ENOSYS) is no failure: the files have the modes the file system gives.
//
// A writer that was killed leaves the lock file and the temporary file without a lock; the next
// writer of the same file, of any user who may write the folder, takes the lock file over and
// removes the stale temporary file, however restricted its mode, and both are gone after that
// write. In a folder with the sticky bit (such as /tmp) only their owner or the folder's owner
// may remove them: another user writes through "<target>.krv-new-<uid>" instead and leaves
// them. Every failure the process survives removes the temporary file and the lock file.
//
// A name that the suffixes would take past the folder's limit of kMaxName bytes is shortened
// (SiblingPath): every writer of the target derives the same names, so leftovers of long names
// are cleaned as those of short ones.
//
// What stands at the lock's or the temporary file's name and cannot be used (a folder, a FIFO,
// a lock file an old version left that this user may not open) fails as InTheWay with its path
// and which of the two it is; a folder in which this user may not create files as Folder with
// the folder's path.
//
// A symbolic link is followed: its target is replaced, the link stays. In a folder with the
// sticky bit that every user may write, a link is followed only when its owner is the writer or
// the folder's owner, the kernel's rule where fs.protected_symlinks is on; the writer resolves
// the links itself and keeps that rule (runtime/LinkRule.h, which the database provider keeps
// too) whether or not that setting is on, for every link on the way: each link of a chain and a
// link that stands for a folder of the path. Another user's link there fails as ForeignLink,
// naming it, its owner and where it points.
//
// What the rule checked is where the writer writes. The rule's walk holds the target's folder
// open, and the lock file, the temporary file and the rename are made in that folder by its
// descriptor (openat with O_CREAT | O_EXCL | O_NOFOLLOW, linkat, renameat, unlinkat): a folder of
// the path swapped for a link after the check moves nothing, and no file is created through a
// link. The rename replaces what stands at the target's name then, never following it: a link
// put there after the check is itself replaced. What stays open: the target's kind and
// permissions are read at the check, and a file put at its name afterwards is replaced all the
// same, the new file taking the permissions read then.
//
// A replaced file keeps its permissions, a new one gets the usual ones (0666 less the umask); a
// file nobody may write is read-only, as the host treats it (root included), and is refused; so
// is anything at the name that is not a regular file (NotAFile, with its kind). In a folder with
// the sticky bit another user's file cannot be replaced (Sticky).
//
//   FileReplacement out("/jobs/O6014.txt");
//   out.Write(bytes);
//   out.Sync();
//   out.Rename();   // and the folder synced
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/LinkRule.h"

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
  InTheWay,  // the lock file or the temporary file at `path` cannot be used (see `mode`)
  Folder,    // no file can be made in the folder `path` (EACCES, EPERM, EROFS)
  ForeignLink,  // `path` is a link of `owner` in a shared folder, not followed (to `points_to`)
  Sticky,    // the sticky bit of the folder `path` keeps the file of `owner` from being replaced
};

/// Which of a writer's own files a failure is about.
enum class WriterFile : uint8_t { None, Lock, Temporary };

/// A failed step and the system's error number; the caller turns it into its own error.
struct ReplaceFailure : std::exception {
  ReplaceFailure(ReplaceStep s, int e) : step(s), error(e) {}
  const char* what() const noexcept override { return "file replacement failed"; }
  ReplaceStep step;
  int error;
  WriterFile file = WriterFile::None;  // InTheWay: the lock file or the temporary file
  mode_t mode = 0;        // NotAFile, InTheWay: what stands at the name (its whole st_mode)
  std::string path;       // InTheWay: the file in the way; Folder, Sticky: the folder;
                          // ForeignLink: the link
  uid_t owner = 0;        // InTheWay, ForeignLink, Sticky: the owner of that file or link
  bool removable = true;  // InTheWay: this user may remove what stands there (not another
                          // user's file in a folder with the sticky bit)
  std::string points_to;  // ForeignLink: where the link points
};

/// What a path that is not a regular file is, for the message that refuses it:
/// "FIFO (名前付きパイプ) です (ファイルではありません)".
std::string NotARegularFile(mode_t mode);

/// The reason of an InTheWay, Folder, ForeignLink or Sticky failure with what to do, for the
/// message that refuses the write:
///   "ロックファイル <path> を使えません: フォルダーです (ファイルではありません)。別の場所へ移すか削除して下さい"
///   "ロックファイル <path> を使えません: 開く権限がありません (所有者 nobody、モード 0600)。書き込み中の実行が無いことを確かめてから、このファイルを削除して下さい"
///   "一時ファイル <path> を使えません: …"
///   "フォルダー <path> にファイルを作れません: Permission denied。ファイルを置き換えるには、このフォルダーへの書き込み権限が要ります"
///   "シンボリックリンク <path> (所有者 nobody) は <points_to> を指しています。だれでも書き込めるスティッキービット付きのフォルダーでは、…"
///   "フォルダー <path> はスティッキービット付きのため、他のユーザー (nobody) のファイルを置き換えられません。…"
/// What this user cannot remove (another user's file in a folder with the sticky bit) is left
/// to its owner or an administrator: "…このファイルの削除を所有者 nobody か管理者に頼んで下さい (…)".
/// Empty for any other step.
std::string ObstacleText(const ReplaceFailure& f);

/// The longest name of a folder entry, in bytes.
inline constexpr std::size_t kMaxName = 255;

/// The path beside `target` named "<its name><suffix>"; when that passes kMaxName bytes, its
/// name cut on a character boundary, "~", the 16 hexadecimal digits of a hash of the whole name
/// (FNV-1a, 64 bits) and the suffix, kMaxName bytes in all. The same for every writer.
std::string SiblingPath(const std::string& target, std::string_view suffix);

class FileReplacement {
 public:
  static constexpr std::string_view kLockSuffix = ".krv-saving";
  static constexpr std::string_view kTemporarySuffix = ".krv-new";

  /// Resolves the target of `file`, takes its mode, locks "<target>.krv-saving", removes a
  /// stale temporary file and creates the new one. `injected` (an errno, 0 for none) makes the
  /// creation fail as a test asks; `checked` (tests) is called with the target once the rule has
  /// checked the way to it, before anything is made. Raises ReplaceFailure.
  explicit FileReplacement(const std::string& file, int injected = 0,
                           const CheckedPathHook& checked = {});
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
  // A lock file of mode 0666 made under this writer's own name, locked and linked to the
  // lock's name; where the file system has no hard links, CreateAtName. -1 when another lock
  // file got there first.
  int Publish(const std::string& lock);
  // A lock file made at the lock's name by an exclusive create, locked, then given mode 0666;
  // -1 when another lock file got there first.
  int CreateAtName(const std::string& lock);
  [[noreturn]] void Fail(ReplaceStep step, int error);
  // Fails Folder when `error` says this user may not make files in the folder, InTheWay for
  // what stands at the name `name` in it (`file`), or else Fail(step, error).
  [[noreturn]] void FailAt(const std::string& name, WriterFile file, ReplaceStep step, int error);
  // The path of `name` in the folder, for messages.
  std::string InFolder(const std::string& name) const;

  std::string target_;     // where the links led: absolute, without links
  std::string folder_;     // its folder's path
  std::string name_;       // its name in the folder
  FileDescriptor dir_;     // the folder, as the walk reached it (O_PATH): every name below is
                           // made, locked, renamed and removed in it
  std::string lock_;       // the lock file's name; empty when there is no lock to release
  std::string temporary_name_;  // empty when it is not ours to remove
  std::string temporary_;  // its path
  int lock_fd_ = -1;
  int folder_fd_ = -1;     // the folder opened to be synced; -1 when it cannot be opened
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace krv::workbench
