#include "workbench/FileReplacement.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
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

uint64_t Fnv1a64(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

// The user's name, or "uid <number>" for a user without one.
std::string UserName(uid_t uid) {
  passwd entry {};
  passwd* found = nullptr;
  char buffer[1024];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
    return found->pw_name;
  return "uid " + std::to_string(uid);
}

}  // namespace

std::string SiblingPath(const std::string& target, std::string_view suffix) {
  const std::filesystem::path path(target);
  const std::string name = path.filename().string();
  if (name.size() + suffix.size() <= kMaxName) return target + std::string(suffix);
  char hash[20];
  std::snprintf(hash, sizeof hash, "~%016" PRIx64, Fnv1a64(name));
  std::size_t keep = kMaxName - suffix.size() - std::strlen(hash);
  // Not inside a character: a continuation byte of UTF-8 goes with the character it ends.
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return (path.parent_path() / (name.substr(0, keep) + hash + std::string(suffix))).string();
}

std::string ObstacleText(const ReplaceFailure& f) {
  if (f.step == ReplaceStep::Folder) {
    std::string text = "フォルダー " + f.path + " にファイルを作れません: " + std::strerror(f.error);
    if (f.error != EROFS) text += "。ファイルを置き換えるには、このフォルダーへの書き込み権限が要ります";
    return text;
  }
  if (f.step != ReplaceStep::InTheWay) return {};
  // The lock's name, or the name it is made under ("<lock>.<pid>").
  const bool lock = std::filesystem::path(f.path).filename().string().find(
                        FileReplacement::kLockSuffix) != std::string::npos;
  const std::string text =
      std::string(lock ? "ロックファイル " : "一時ファイル ") + f.path + " を使えません: ";
  if (!S_ISREG(f.mode)) return text + NotARegularFile(f.mode) + "。別の場所へ移すか削除して下さい";
  if (f.error != EACCES && f.error != EPERM)
    return text + std::strerror(f.error) + "。別の場所へ移すか削除して下さい";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(f.mode & 07777));
  return text + "開く権限がありません (所有者 " + UserName(f.owner) + "、モード " + mode +
         ")。書き込み中の実行が無いことを確かめてから、このファイルを削除して下さい";
}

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
  folder_ = folder.string();
  folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0 && errno != EACCES) Fail(ReplaceStep::Create, errno);
  if (injected != 0) Fail(ReplaceStep::Create, injected);

  Lock(SiblingPath(target_, kLockSuffix));
  // Holding the lock, any temporary file of this target is a killed writer's: it goes. In a
  // sticky folder another user's stays (EPERM), and this writer uses a name of its own.
  std::string temp = SiblingPath(target_, kTemporarySuffix);
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
    if (errno != EPERM) FailAt(temp, ReplaceStep::Create, errno);
    temp = SiblingPath(target_, std::string(kTemporarySuffix) + "-" + std::to_string(::geteuid()));
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) FailAt(temp, ReplaceStep::Create, errno);
  }
  // Same folder as the target: the rename stays on one device. A new file gets the usual
  // mode (0666 less the umask) from the system; a replaced one its own, set before any byte.
  fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               replacing ? 0600 : 0666);
  if (fd_ < 0) FailAt(temp, ReplaceStep::Create, errno);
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
      fd = Publish(lock);
      if (fd < 0) continue;  // another writer's lock file came first: ask for its lock
    }
    if (fd < 0 && errno == ELOOP) {  // a link at its name: removed, never followed
      if (::unlink(name) != 0 && errno != ENOENT) FailAt(lock, ReplaceStep::Create, errno);
      continue;
    }
    if (fd < 0) FailAt(lock, ReplaceStep::Create, errno);
    lock_fd_ = fd;
    struct stat held {};
    if (::fstat(fd, &held) != 0) Fail(ReplaceStep::Create, errno);
    if (!S_ISREG(held.st_mode)) FailAt(lock, ReplaceStep::Create, EEXIST);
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

int FileReplacement::Publish(const std::string& lock) {
  const std::string own =
      SiblingPath(target_, std::string(kLockSuffix) + "." + std::to_string(::getpid()));
  ::unlink(own.c_str());  // an earlier process's of the same number, killed before its link
  const int fd = ::open(own.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) FailAt(own, ReplaceStep::Create, errno);
  // Every user who may write the folder may ask for the lock, whatever this umask; the file is
  // locked before anyone can name it.
  ReplaceStep failed = ReplaceStep::Mode;
  int error = ::fchmod(fd, 0666) == 0 ? 0 : errno;
  if (error == 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    failed = ReplaceStep::Lock;
    error = errno;
  }
  if (error == 0 && ::link(own.c_str(), lock.c_str()) != 0) {
    failed = ReplaceStep::Create;
    error = errno;
  }
  ::unlink(own.c_str());
  if (error == 0) return fd;
  ::close(fd);
  if (error == EEXIST && failed == ReplaceStep::Create) {
    errno = EEXIST;
    return -1;
  }
  if (failed == ReplaceStep::Create) FailAt(lock, failed, error);
  Fail(failed, error);
}

void FileReplacement::FailAt(const std::string& path, ReplaceStep step, int error) {
  const bool refused = error == EACCES || error == EPERM || error == EROFS;
  if (refused && (error == EROFS || ::access(folder_.c_str(), W_OK | X_OK) != 0)) {
    Abandon();
    throw ReplaceFailure(ReplaceStep::Folder, error, 0, folder_);
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    Abandon();
    throw ReplaceFailure(ReplaceStep::InTheWay, error, st.st_mode, path, st.st_uid);
  }
  Fail(step, error);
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
