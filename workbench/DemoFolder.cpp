#include "workbench/DemoFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "workbench/FileReplacement.h"

namespace krv::workbench {

namespace {

// Why a walk by the rule reached no folder: the rule's refusal, or the system's error.
std::string Why(const HeldFolder& held) {
  if (held.refused) return RefusedLinkText(*held.refused, LinkUse::Write);
  return std::strerror(held.error);
}

// Why a replacement failed, as the program's messages say it.
std::string Why(const ReplaceFailure& f) {
  if (const std::string obstacle = ObstacleText(f); !obstacle.empty()) return obstacle;
  if (f.step == ReplaceStep::NotAFile) return NotARegularFile(f.mode);
  if (f.step == ReplaceStep::ReadOnly) return "読み取り専用のファイルです";
  if (f.step == ReplaceStep::Busy) return "another run is writing it";
  return std::strerror(f.error);
}

bool WriteAll(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The name `fd` was made under in `folder` still names it.
bool StillNamed(int folder, const std::string& name, int fd) {
  struct stat made {}, named {};
  return ::fstat(fd, &made) == 0 &&
         ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         made.st_dev == named.st_dev && made.st_ino == named.st_ino;
}

}  // namespace

DemoFolder DemoFolder::Open(const std::string& path) {
  try {
    DemoFolder folder = Reach(path);
    folder.CheckWritable();
    return folder;
  } catch (const DemoFolderError& e) {
    throw DemoFolderError("the folder " + path + " cannot be used: " + e.what());
  }
}

DemoFolder DemoFolder::Reach(const std::string& path) {
  HeldFolder held = OpenFolderByRule(path);
  if (held.fd) return DemoFolder(std::move(held.fd), std::move(held.path));
  if (held.refused || held.error != ENOENT) throw DemoFolderError(Why(held));
  // Missing: made in the folder above it, which is reached (or made) the same way.
  std::filesystem::path p(path);
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();  // "d/" is "d"
  const std::string name = p.filename().string();
  if (!p.has_parent_path() || p.parent_path() == p || name.empty() || name == "." || name == "..")
    throw DemoFolderError(std::strerror(ENOENT));
  return Reach(p.parent_path().string()).Enter(name);
}

DemoFolder DemoFolder::Subfolder(const std::string& name) const {
  try {
    DemoFolder folder = Enter(name);
    folder.CheckWritable();
    return folder;
  } catch (const DemoFolderError& e) {
    throw DemoFolderError("the folder " + PathOf(name) + " cannot be used: " + e.what());
  }
}

DemoFolder DemoFolder::Enter(const std::string& name) const {
  if (::mkdirat(fd_.get(), name.c_str(), 0777) != 0 && errno != EEXIST)
    throw DemoFolderError("cannot make " + name + " in " + path_ + ": " + std::strerror(errno));
  FileDescriptor made(
      ::openat(fd_.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (made) return DemoFolder(std::move(made), PathOf(name));
  // A link at the name, or no folder: the rule decides on the link, from this folder's path.
  HeldFolder held = OpenFolderByRule(PathOf(name));
  if (!held.fd) throw DemoFolderError(Why(held));
  return DemoFolder(std::move(held.fd), std::move(held.path));
}

void DemoFolder::CheckWritable() const {
  // Asked of the folder held, with the user's own rights: a folder of mode 0555, one of
  // another user, one on a file system mounted read-only.
  if (::faccessat(fd_.get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
    throw DemoFolderError(std::strerror(errno));
}

std::string DemoFolder::PathOf(const std::string& name) const {
  return path_ == "/" ? "/" + name : path_ + "/" + name;
}

void DemoFolder::WriteFile(const std::string& name, std::string_view bytes) const {
  const std::string path = PathOf(name);
  const FileDescriptor fd(::openat(fd_.get(), name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                                   0666));
  if (fd) {
    if (WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0) return;
    const int error = errno;
    if (StillNamed(fd_.get(), name, fd.get())) ::unlinkat(fd_.get(), name.c_str(), 0);
    throw DemoFolderError("cannot write " + path + ": " + std::strerror(error));
  }
  if (errno != EEXIST) throw DemoFolderError("cannot write " + path + ": " + std::strerror(errno));
  // Something stands at the name (a file, a link, a folder): replaced as the program replaces
  // its files, or refused saying why.
  try {
    FileReplacement out(path);
    out.Write(bytes);
    out.Sync();
    out.Rename();
  } catch (const ReplaceFailure& f) {
    throw DemoFolderError("cannot write " + path + ": " + Why(f));
  }
}

FileTimes DemoFolder::Files() const {
  FileTimes files;
  const int listed = ::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return files;
  DIR* dir = ::fdopendir(listed);
  if (dir == nullptr) {
    ::close(listed);
    return files;
  }
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    if (::fstatat(fd_.get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      files.emplace(entry->d_name, st.st_mtim);
  }
  ::closedir(dir);
  return files;
}

std::string DemoFolder::ReadFile(const std::string& name) const {
  const FileDescriptor fd(
      ::openat(fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  std::string bytes;
  char block[65536];
  for (ssize_t n; (n = ::read(fd.get(), block, sizeof block)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    bytes.append(block, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace krv::workbench
