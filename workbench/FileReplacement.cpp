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

// How often a writer takes the lock again when the lock file it locked was removed in between
// (by a writer that finished): each time another writer has come and gone.
constexpr int kLockTries = 16;

}  // namespace

std::string NotARegularFile(mode_t mode) {
  if (S_ISDIR(mode)) return "フォルダーです (ファイルではありません)";
  if (S_ISFIFO(mode)) return "FIFO (名前付きパイプ) です (ファイルではありません)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "デバイスです (ファイルではありません)";
  if (S_ISSOCK(mode)) return "ソケットです (ファイルではありません)";
  return "通常のファイルではありません";
}

FileReplacement::FileReplacement(const std::string& file, int injected) {
  const auto resolved = ReplaceTarget(file);
  if (!resolved) throw ReplaceFailure(ReplaceStep::Target, ELOOP);
  if (!resolved->has_filename()) throw ReplaceFailure(ReplaceStep::Target, EISDIR);
  target_ = resolved->string();
  struct stat st {};
  const bool replacing = ::stat(target_.c_str(), &st) == 0;
  if (replacing) {
    if (!S_ISREG(st.st_mode)) throw ReplaceFailure(ReplaceStep::NotAFile, 0, st.st_mode);
    if ((st.st_mode & 0222) == 0) throw ReplaceFailure(ReplaceStep::ReadOnly, EACCES);
  }

  // The folder, for its sync after the rename; opened first, so that a missing folder fails
  // before anything is made. Without read permission it cannot be opened (see Rename).
  const std::filesystem::path folder = resolved->has_parent_path() ? resolved->parent_path() : ".";
  folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0 && errno != EACCES) Fail(ReplaceStep::Create, errno);
  if (injected != 0) Fail(ReplaceStep::Create, injected);

  Lock(target_ + std::string(kLockSuffix));
  // Holding the lock, any temporary file of this target is a killed writer's: it goes. In a
  // sticky folder another user's stays (EPERM), and this writer uses a name of its own.
  std::string temp = target_ + std::string(kTemporarySuffix);
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
    if (errno != EPERM) Fail(ReplaceStep::Create, errno);
    temp += "-" + std::to_string(::geteuid());
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) Fail(ReplaceStep::Create, errno);
  }
  // Same folder as the target: the rename stays on one device. A new file gets the usual
  // mode (0666 less the umask) from the system; a replaced one its own, set before any byte.
  fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               replacing ? 0600 : 0666);
  if (fd_ < 0) Fail(ReplaceStep::Create, errno);
  temporary_ = temp;
  if (replacing && ::fchmod(fd_, st.st_mode & 07777) != 0) Fail(ReplaceStep::Mode, errno);
}

void FileReplacement::Lock(const std::string& lock) {
  const char* name = lock.c_str();
  for (int tries = 0; tries < kLockTries; ++tries) {
    // flock needs no write access, except where a network file system emulates it.
    constexpr int kExisting = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(name, O_RDWR | kExisting);
    if (fd < 0 && errno == EACCES) fd = ::open(name, O_RDONLY | kExisting);
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;  // another writer made it first: try its lock
      // Every user who may write the folder may ask for the lock, whatever this umask.
      if (fd >= 0 && ::fchmod(fd, 0666) != 0) {
        lock_fd_ = fd;
        lock_ = lock;
        Fail(ReplaceStep::Mode, errno);
      }
    }
    if (fd < 0 && errno == ELOOP) {  // a link at its name: removed, never followed
      if (::unlink(name) != 0 && errno != ENOENT) Fail(ReplaceStep::Create, errno);
      continue;
    }
    if (fd < 0) Fail(ReplaceStep::Create, errno);
    lock_fd_ = fd;
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) Fail(ReplaceStep::Create, EEXIST);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      Fail(errno == EWOULDBLOCK ? ReplaceStep::Busy : ReplaceStep::Lock, errno);
    }
    // The lock counts while the name leads to the file locked. A writer that finished removed
    // its lock file holding the lock, maybe after this one opened it: then again.
    struct stat named {};
    if (::lstat(name, &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
      lock_ = lock;
      return;
    }
    ::close(std::exchange(lock_fd_, -1));
  }
  Fail(ReplaceStep::Busy, EWOULDBLOCK);
}

FileReplacement::~FileReplacement() { Abandon(); }

void FileReplacement::Abandon() {
  if (!renamed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  // Removed while locked, so that no writer takes a lock on a file that is going. In a sticky
  // folder another user's lock file stays; its lock is free.
  if (!lock_.empty()) ::unlink(lock_.c_str());
  lock_.clear();
  if (lock_fd_ >= 0) ::close(std::exchange(lock_fd_, -1));
  if (folder_fd_ >= 0) ::close(std::exchange(folder_fd_, -1));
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
  // The rename on disk: the folder synced, or its whole file system where the folder could not
  // be opened (the renamed file is on it).
  if ((folder_fd_ >= 0 ? ::fsync(folder_fd_) : ::syncfs(fd_)) != 0) Fail(ReplaceStep::Sync, errno);
  Abandon();  // the data was synced; the lock file goes, the lock with its descriptor
}

}  // namespace krv::workbench
