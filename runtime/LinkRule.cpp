#include "runtime/LinkRule.h"

#include <fcntl.h>
#include <limits.h>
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

// The text of the link opened as `fd` (O_PATH | O_NOFOLLOW); empty (errno set) when it cannot
// be read.
std::string LinkText(int fd) {
  char text[PATH_MAX];
  const ssize_t n = ::readlinkat(fd, "", text, sizeof text);
  if (n < 0) return {};
  if (n == 0) errno = ENOENT;
  if (static_cast<std::size_t>(n) == sizeof text) {
    errno = ENAMETOOLONG;
    return {};
  }
  return std::string(text, static_cast<std::size_t>(n));
}

// The folder a walk starts from: the root for an absolute path, else the working folder.
FileDescriptor OpenStart(bool absolute) {
  return FileDescriptor(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() { Close(); }

void FileDescriptor::Close() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

WalkedPath WalkLinks(const std::string& path) {
  WalkedPath out;
  std::string resolved = "/";
  const auto fail = [&out, &resolved](int error) {
    out.folder.Close();
    out.error = error;
    out.path = resolved;
    return std::move(out);
  };
  if (path.empty()) return fail(ENOENT);
  const bool absolute = path.front() == '/';
  if (!absolute) {
    std::error_code ec;
    resolved = std::filesystem::current_path(ec).string();
    if (ec) return fail(ec.value());
  }
  FileDescriptor folder = OpenStart(absolute);
  if (!folder) return fail(errno);
  std::deque<Name> pending;
  PushNames(path, false, pending);
  int links = 0;
  while (!pending.empty()) {
    const Name next = std::move(pending.front());
    pending.pop_front();
    const bool last = pending.empty();
    if (next.name == ".") continue;
    if (next.name == "..") {
      FileDescriptor up(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!up) return fail(errno);
      folder = std::move(up);
      resolved = std::filesystem::path(resolved).parent_path().string();
      continue;
    }
    const std::string at = Child(resolved, next.name);
    // Opened as it is, a link as the link: what is examined is what is then used.
    FileDescriptor entry(::openat(folder.get(), next.name.c_str(),
                                  O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry && errno == ENOENT && last) {
      out.folder = std::move(folder);
      out.name = next.name;
      out.path = at;
      out.slash = next.folder;
      return out;
    }
    if (!entry) return fail(errno);
    struct stat st {};
    if (::fstat(entry.get(), &st) != 0) return fail(errno);
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return fail(ELOOP);
      const std::string text = LinkText(entry.get());
      if (text.empty()) return fail(errno);
      // The rule, on the folder held: the one the link was found in.
      struct stat in {};
      if (::fstat(folder.get(), &in) != 0) return fail(errno);
      if (!MayFollowLink(st.st_uid, in.st_mode, in.st_uid, ::geteuid())) {
        out.refused = Refusal(at, st.st_uid, text);
        return out;
      }
      if (text.front() == '/') {
        folder = OpenStart(true);
        if (!folder) return fail(errno);
        resolved = "/";
      }
      PushNames(text, next.folder, pending);
      continue;
    }
    if ((!last || next.folder) && !S_ISDIR(st.st_mode)) return fail(ENOTDIR);
    if (!last) {
      folder = std::move(entry);
      resolved = at;
      continue;
    }
    out.folder = std::move(folder);
    out.name = next.name;
    out.path = at;
    out.exists = true;
    out.st = st;
    out.slash = next.folder;
    return out;
  }
  // The path ends at a folder: the root, or after "." or "..".
  if (::fstat(folder.get(), &out.st) != 0) return fail(errno);
  out.folder = std::move(folder);
  out.name = ".";
  out.path = resolved;
  out.exists = true;
  return out;
}

namespace {

// The walk of `path` for an open: true when it reached something at the last name; otherwise
// `out` (an OpenedFile or a HeldFolder) says why not.
template <class Opened>
bool WalkToOpen(const std::string& path, WalkedPath& walked, Opened& out) {
  walked = WalkLinks(path);
  out.path = walked.path;
  if (walked.refused) {
    out.refused = std::move(walked.refused);
    out.path.clear();
    return false;
  }
  if (walked.error != 0 || !walked.exists) {
    out.error = walked.error != 0 ? walked.error : ENOENT;
    return false;
  }
  return true;
}

// Whether the open of the walk's last name failed because a link was put there after the walk
// (the open, without following it, fails with ELOOP or ENOTDIR): the walk then examines that
// link. Each turn meets a link, so the turns are bounded as links are (kMaxLinks).
bool LinkPutAtName(const WalkedPath& walked) {
  struct stat now {};
  return ::fstatat(walked.folder.get(), walked.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(now.st_mode);
}

}  // namespace

OpenedFile OpenFileByRule(const std::string& path, int flags, const CheckedPathHook& checked) {
  OpenedFile out;
  constexpr int kAdded = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  for (int turn = 0; turn <= kMaxLinks; ++turn) {
    WalkedPath walked;
    if (!WalkToOpen(path, walked, out)) return out;
    out.st = walked.st;
    if (!S_ISREG(walked.st.st_mode)) return out;
    if (checked) checked(walked.path);
    out.fd = FileDescriptor(::openat(walked.folder.get(), walked.name.c_str(), flags | kAdded));
    if (!out.fd) {
      const int error = errno;
      if (LinkPutAtName(walked)) continue;
      out.error = error;
      return out;
    }
    if (::fstat(out.fd.get(), &out.st) != 0) {
      out.error = errno;
      out.fd.Close();
    } else if (!S_ISREG(out.st.st_mode)) {
      out.fd.Close();  // put in place of the file examined; not read
    } else {
      out.folder = std::move(walked.folder);
      out.name = std::move(walked.name);
    }
    return out;
  }
  out.error = ELOOP;
  return out;
}

HeldFolder OpenFolderByRule(const std::string& path) {
  HeldFolder out;
  for (int turn = 0; turn <= kMaxLinks; ++turn) {
    WalkedPath walked;
    if (!WalkToOpen(path, walked, out)) return out;
    if (!S_ISDIR(walked.st.st_mode)) {
      out.error = ENOTDIR;
      return out;
    }
    if (walked.name == ".") {
      out.fd = std::move(walked.folder);
      return out;
    }
    out.fd = FileDescriptor(::openat(walked.folder.get(), walked.name.c_str(),
                                     O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (out.fd) return out;
    const int error = errno;
    if (LinkPutAtName(walked)) continue;
    out.error = error;
    return out;
  }
  out.error = ELOOP;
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
