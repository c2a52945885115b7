// runtime/LinkRule.h: the one rule by which the program follows a symbolic link it meets on the
// way to a file in a folder the user names, for the files it writes (the stand-in's workbook
// and NC files, workbench/FileReplacement.h), the workbook files it opens and the databases it
// opens (the provider).
//
// In a folder with the sticky bit that every user may write (such as /tmp), a link is followed
// only when its owner is the user (the effective user) or the folder's owner; elsewhere every
// link is followed. The kernel keeps the same rule where
// fs.protected_symlinks is 1, but only for the links it follows itself; the stand-in and the
// provider resolve links themselves, and apply this rule whether or not that setting is on. So
// another user cannot lead the program through a link of theirs in a shared folder to a file of
// the user's (or, run by root, to any file) that it would then write, or read and show.
//
// The rule is applied to every link on the way: the path's last name, each link of a chain
// through several folders, and a link that stands for a folder of the path.
//
// What was checked is what is used. WalkLinks and OpenFileByRule walk the path name by name
// from a descriptor of the folder reached so far (openat with O_PATH | O_NOFOLLOW, fstat,
// readlinkat), check each link they meet on the descriptor of its folder, and hand back the
// last folder held open, and the file opened with O_NOFOLLOW: a name swapped for a link after it
// was examined is not followed (the walk examines the new link instead), and a folder of the
// path swapped for a link after it was passed does not move what is held. What stays open: a
// regular file put at the last name in place of another between the walk and the open is the
// one opened (no link is followed for it).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace krv {

/// Whether `user` may follow a symbolic link owned by `link_owner` in a folder of `folder_mode`
/// (its st_mode) owned by `folder_owner`.
constexpr bool MayFollowLink(uid_t link_owner, mode_t folder_mode, uid_t folder_owner,
                             uid_t user) noexcept {
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  return (folder_mode & kShared) != kShared || link_owner == user || link_owner == folder_owner;
}

/// A link the rule does not follow: the link as it was met, its owner, and where it points
/// (its text; a relative one after the path of the link's folder).
struct RefusedLink {
  std::string link;
  uid_t owner = 0;
  std::string points_to;
};

/// A descriptor this process owns, closed when the object goes. Move only.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }
  /// Closes it now (idempotent).
  void Close() noexcept;

 private:
  int fd_ = -1;
};
static_assert(!std::is_copy_constructible_v<FileDescriptor>);  // owns a descriptor: move only

/// Called with the path the rule has checked, after the check and before the program uses it:
/// tests change what stands there in between, to show that what is used is what was checked.
using CheckedPathHook = std::function<void(const std::string& path)>;

/// A path walked by the rule up to its last name, every link on the way followed (those at the
/// last name too) or refused; the folder the last name stands in is held open.
struct WalkedPath {
  /// The folder of the last name (an O_PATH descriptor, for openat, fstatat, renameat, ...).
  FileDescriptor folder;
  /// The last name in `folder`, not a link; "." when the path ends at a folder ("/", "..").
  std::string name;
  /// Where the path leads, absolute and without links. After an error: the folder in which
  /// the walk stopped.
  std::string path;
  /// Something stands at `name` (its status in `st`, a link never); false for a last name
  /// that does not exist, whose folder does.
  bool exists = false;
  struct stat st {};
  /// A slash followed the last name: the path asks for a folder there.
  bool slash = false;
  /// Why the walk stopped (ENOENT or ENOTDIR for a folder of the path, ELOOP for more than 40
  /// links, EACCES, ...; the error of fstat where the folder a link stands in cannot be
  /// examined); `folder` is then closed.
  int error = 0;
  /// The first link the rule refused; `folder` is then closed, `path` empty.
  std::optional<RefusedLink> refused;
};
WalkedPath WalkLinks(const std::string& path);

/// A regular file opened by the rule.
struct OpenedFile {
  /// The open file; closed when the path leads nowhere, through a refused link, or to what is
  /// not a regular file.
  FileDescriptor fd;
  /// The folder the file was opened in (O_PATH), held while `fd` is open, and the file's name
  /// there: what stands beside the file is found in this folder, not by the path again.
  FileDescriptor folder;
  std::string name;
  /// Where the path leads (absolute, without links), for messages.
  std::string path;
  /// What stands there: the open file's status, or what was found instead of a regular file
  /// (a folder, FIFO, device or socket, which is never opened).
  struct stat st {};
  int error = 0;                       // why the path leads nowhere (see WalkedPath::error)
  std::optional<RefusedLink> refused;  // the first link the rule refused
};

/// Opens the regular file at `path` with `flags` (an access mode with options such as
/// O_APPEND; not O_CREAT or O_DIRECTORY), to which O_NOFOLLOW, O_NONBLOCK, O_NOCTTY and
/// O_CLOEXEC are added: the last name is opened in the folder the walk holds, and a link found
/// there at the open (put in place of the file examined) is examined by the rule in its turn.
/// Anything else is not opened: `st` says what it is. `checked` (tests) is called between the
/// walk and the open.
OpenedFile OpenFileByRule(const std::string& path, int flags,
                          const CheckedPathHook& checked = {});

/// A folder walked by the rule and held open.
struct HeldFolder {
  /// The folder (O_PATH | O_DIRECTORY), for openat, mkdirat, unlinkat, renameat, ...; closed
  /// when the path leads to no folder or through a refused link.
  FileDescriptor fd;
  /// Where the path leads (absolute, without links).
  std::string path;
  int error = 0;                       // why the path leads to no folder (ENOENT, ENOTDIR, ...)
  std::optional<RefusedLink> refused;  // the first link the rule refused
};

/// Opens the folder at `path` by the rule: every link on the way, one at its last name
/// included, followed or refused as WalkLinks does, and the folder opened without following a
/// link at its name. A link put there after the walk is examined by the rule in its turn.
HeldFolder OpenFolderByRule(const std::string& path);

/// What the refusal of a link says in the program's messages, the owner by name; `use` is what
/// the rule stopped, the write of a file:
///   "シンボリックリンク <link> (所有者 nobody) は <points_to> を指しています。だれでも書き込める
///    スティッキービット付きのフォルダーでは、書き込む本人かフォルダーの所有者のリンクしかたどり
///    ません。別の場所へ保存するか、このリンクの削除を所有者 nobody か管理者に頼んで下さい"
/// or the open of a file the user chose (a database), which says "開く本人" and "別のファイルを
/// 選ぶか" instead.
enum class LinkUse { Write, Open };
std::string RefusedLinkText(const RefusedLink& refused, LinkUse use);

/// The name of the user `uid`, or "uid <number>" for a user without one.
std::string UserName(uid_t uid);

}  // namespace krv
