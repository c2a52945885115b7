#include "runtime/LinkRule.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <string_view>
#include <utility>

namespace krv {

namespace {

// How many links one path may lead through, as the kernel and realpath(3) count them.
constexpr int kMaxLinks = 40;

// A name of a path still to be walked, and whether a slash followed it (it must be a folder).
struct Name {
  std::string name;
  bool folder = false;
};

// The names of `path`, in order, in front of `pending`; the last of them takes `folder` too
// (what followed the link that `path` replaces).
void PushNames(std::string_view path, bool folder, std::deque<Name>& pending) {
  std::deque<Name> names;
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t end = std::min(path.find('/', i), path.size());
    if (end > i) names.push_back({std::string(path.substr(i, end - i)), end < path.size()});
    i = end + 1;
  }
  if (!names.empty()) names.back().folder = names.back().folder || folder;
  pending.insert(pending.begin(), names.begin(), names.end());
}

std::string Child(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The refusal of the link at `link`, owned by `owner`, whose text is `text`.
RefusedLink Refusal(const std::string& link, uid_t owner, const std::string& text) {
  const std::filesystem::path to = text;
  const std::filesystem::path at = link;
  return RefusedLink{link, owner, (to.is_absolute() ? to : at.parent_path() / to).string()};
}

// The text of the link at `link`; empty (errno set) when it cannot be read.
std::string LinkText(const std::string& link) {
  std::error_code ec;
  std::string text = std::filesystem::read_symlink(link, ec).string();
  if (ec) errno = ec.value();
  if (!ec && text.empty()) errno = ENOENT;
  return text;
}

}  // namespace

std::optional<RefusedLink> CheckLink(const std::string& link, uid_t link_owner,
                                     const std::string& text) {
  const std::filesystem::path at = link;
  const std::string folder = at.has_parent_path() ? at.parent_path().string() : ".";
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
  if (MayFollowLink(link_owner, st.st_mode, st.st_uid, ::geteuid())) return std::nullopt;
  return Refusal(link, link_owner, text);
}

ResolvedPath ResolveLinks(const std::string& path) {
  ResolvedPath out;
  const auto fail = [&out](int error) {
    out.error = error;
    return std::move(out);
  };
  if (path.empty()) return fail(ENOENT);
  std::string resolved = "/";
  if (path.front() != '/') {
    std::error_code ec;
    resolved = std::filesystem::current_path(ec).string();
    if (ec) return fail(ec.value());
  }
  std::deque<Name> pending;
  PushNames(path, false, pending);
  int links = 0;
  while (!pending.empty()) {
    const Name next = std::move(pending.front());
    pending.pop_front();
    if (next.name == ".") continue;
    if (next.name == "..") {
      resolved = std::filesystem::path(resolved).parent_path().string();
      continue;
    }
    const std::string at = Child(resolved, next.name);
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return fail(errno);
    if (!S_ISLNK(st.st_mode)) {
      if (next.folder && !S_ISDIR(st.st_mode)) return fail(ENOTDIR);
      resolved = at;
      continue;
    }
    if (++links > kMaxLinks) return fail(ELOOP);
    const std::string text = LinkText(at);
    if (text.empty()) return fail(errno);
    struct stat folder {};
    if (::stat(resolved.c_str(), &folder) == 0 &&
        !MayFollowLink(st.st_uid, folder.st_mode, folder.st_uid, ::geteuid())) {
      out.refused = Refusal(at, st.st_uid, text);
      return out;
    }
    if (text.front() == '/') resolved = "/";
    PushNames(text, next.folder, pending);
  }
  out.path = std::move(resolved);
  return out;
}

std::string RefusedLinkText(const RefusedLink& refused, LinkUse use) {
  const std::string owner = UserName(refused.owner);
  const bool write = use == LinkUse::Write;
  return "シンボリックリンク " + refused.link + " (所有者 " + owner + ") は " + refused.points_to +
         " を指しています。だれでも書き込めるスティッキービット付きのフォルダーでは、" +
         (write ? "書き込む" : "開く") + "本人かフォルダーの所有者のリンクしかたどりません。" +
         (write ? "別の場所へ保存する" : "別のファイルを選ぶ") + "か、このリンクの削除を所有者 " +
         owner + " か管理者に頼んで下さい";
}

std::string UserName(uid_t uid) {
  passwd entry {};
  passwd* found = nullptr;
  char buffer[1024];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
    return found->pw_name;
  return "uid " + std::to_string(uid);
}

}  // namespace krv
