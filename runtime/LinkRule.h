// runtime/LinkRule.h: the one rule by which the program follows a symbolic link it meets on the
// way to a file in a folder the user names, for the files it writes (the stand-in's workbook
// and NC files, workbench/FileReplacement.h), the workbook files it opens and the databases it
// opens (the provider).
//
// In a folder with the sticky bit that every user may write (such as /tmp), a link is followed
// only when its owner is the user (the effective user) or the folder's owner; elsewhere every
// link is followed. The kernel keeps the same rule where fs.protected_symlinks is 1, but only
// for the links it follows itself; the stand-in and the provider resolve links themselves, and
// apply this rule whether or not that setting is on. So another user cannot lead the program
// through a link of theirs in a shared folder to a file of the user's (or, run by root, to any
// file) that it would then write, or read and show.
//
// The rule is applied to every link on the way: the path's last name, each link of a chain
// through several folders, and a link that stands for a folder of the path.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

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

/// The link at `link`, owned by `link_owner`, whose text is `text`, as the rule decides for the
/// effective user from the folder it stands in: nullopt when it may be followed, or when its
/// folder cannot be looked at (the system then says why the path cannot be used).
std::optional<RefusedLink> CheckLink(const std::string& link, uid_t link_owner,
                                     const std::string& text);

/// A path with every symbolic link on the way followed, as realpath(3) follows them, each one
/// checked by the rule before it is followed.
struct ResolvedPath {
  std::string path;  // where the path leads: absolute, without links, "." or ".."
  int error = 0;     // why the path leads nowhere, as realpath says (ENOENT, ENOTDIR, ELOOP,
                     // EACCES, ...); `path` is then empty
  std::optional<RefusedLink> refused;  // the first link the rule refused; `path` is then empty
};
ResolvedPath ResolveLinks(const std::string& path);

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
