#include "workbench/FileReplacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <utility>

namespace krv::workbench {

namespace {

// The file a write replaces: `file` itself, or where its chain of symbolic links ends (the
// links stay links). Nothing when the chain does not end (a loop).
std::optional<std::filesystem::path> ReplaceTarget(const std::string& file) {
  std::filesystem::path p = file;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(p, ec)) return p;
    const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
    if (ec) return std::nullopt;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return std::nullopt;
}

}  // namespace

FileReplacement::FileReplacement(const std::string& file, Naming naming, int injected) {
  const auto resolved = ReplaceTarget(file);
  if (!resolved) throw ReplaceFailure(ReplaceStep::Target, ELOOP);
  if (!resolved->has_filename()) throw ReplaceFailure(ReplaceStep::Target, EISDIR);
  target_ = resolved->string();
  mode_t mode = 0;
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw ReplaceFailure(ReplaceStep::Target, EISDIR);
    if ((st.st_mode & 0222) == 0) throw ReplaceFailure(ReplaceStep::ReadOnly, EACCES);
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  // Same folder as the target: the rename stays on one device.
  const std::string temp =
      naming == Naming::BesideTarget
          ? target_ + std::string(kSuffix)
          : (resolved->parent_path() / std::string(kSuffix)).string();
  int e = injected;
  if (e == 0) {
    // A stale temporary file of a killed writer goes; one that another writer holds stays.
    const int stale = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (stale >= 0) {
      if (::flock(stale, LOCK_EX | LOCK_NB) != 0) e = errno == EWOULDBLOCK ? EBUSY : errno;
      else if (::unlink(temp.c_str()) != 0 && errno != ENOENT) e = errno;
      ::close(stale);
    } else if (errno == ELOOP) {  // a link in its place: removed, never followed
      if (::unlink(temp.c_str()) != 0 && errno != ENOENT) e = errno;
    }
  }
  if (e == 0) {
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) e = errno;
  }
  if (e != 0) Fail(ReplaceStep::Create, e);
  temporary_ = temp;
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) Fail(ReplaceStep::Lock, errno);
  if (::fchmod(fd_, mode) != 0) Fail(ReplaceStep::Mode, errno);
}

FileReplacement::~FileReplacement() { Abandon(); }

void FileReplacement::Abandon() {
  if (!renamed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void FileReplacement::Fail(ReplaceStep step, int error) {
  Abandon();
  throw ReplaceFailure(step, error);
}

void FileReplacement::Write(std::string_view bytes, int injected) {
  if (fd_ < 0 || renamed_) throw ReplaceFailure(ReplaceStep::Write, EBADF);
  if (injected != 0) Fail(ReplaceStep::Write, injected);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno != EINTR) Fail(ReplaceStep::Write, errno);
      continue;
    }
    done += static_cast<size_t>(n);
  }
}

void FileReplacement::Sync(int injected) {
  if (fd_ < 0 || renamed_) throw ReplaceFailure(ReplaceStep::Sync, EBADF);
  if (injected != 0) Fail(ReplaceStep::Sync, injected);
  if (::fsync(fd_) != 0) Fail(ReplaceStep::Sync, errno);
}

void FileReplacement::Rename(int injected) {
  if (fd_ < 0 || renamed_) throw ReplaceFailure(ReplaceStep::Rename, EBADF);
  // The name must still be ours: the file renamed is the one written.
  struct stat mine {}, named {};
  if (::fstat(fd_, &mine) != 0 || ::lstat(temporary_.c_str(), &named) != 0 ||
      mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
    temporary_.clear();  // not ours to remove
    Fail(ReplaceStep::Rename, EBUSY);
  }
  if (injected != 0) Fail(ReplaceStep::Rename, injected);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(ReplaceStep::Rename, errno);
  renamed_ = true;
  temporary_.clear();
  ::close(std::exchange(fd_, -1));  // the data was synced; the lock goes with the descriptor
}

}  // namespace krv::workbench
