#include "workbench/FileReplacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "runtime/LinkRule.h"

namespace krv::workbench {

namespace {

// The folder of `path` ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// A refusal of the link rule as the failure of a replacement.
[[noreturn]] void RefuseLink(const RefusedLink& refused) {
  ReplaceFailure f(ReplaceStep::ForeignLink, EPERM);
  f.path = refused.link;
  f.owner = refused.owner;
  f.points_to = refused.points_to;
  throw f;
}

// Gives a file this writer made its mode; false (errno set) when that failed. A file system
// that keeps no modes (FAT, exFAT, some network and FUSE mounts) refuses the change unless
// mounted quiet: that is no failure, the file keeps the mode the file system gives.
bool SetMode(int fd, mode_t mode) {
  if (::fchmod(fd, mode) == 0) return true;
  return errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS;
}

// A file system without hard links (FAT, exFAT, some network and FUSE mounts).
bool NoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// The part of the private name of a writer's lock file that no other writer has: the process
// id and 64 random bits (process ids repeat across the containers that share a folder).
std::string WriterToken() {
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    bits = static_cast<uint64_t>(now.tv_sec) * 1000000007u + static_cast<uint64_t>(now.tv_nsec);
  }
  char token[40];
  std::snprintf(token, sizeof token, "%ld.%016" PRIx64, static_cast<long>(::getpid()), bits);
  return token;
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
  if (f.step != ReplaceStep::ForeignLink && f.step != ReplaceStep::Sticky &&
      f.step != ReplaceStep::InTheWay) {
    return {};
  }
  const std::string owner = UserName(f.owner);
  if (f.step == ReplaceStep::ForeignLink)
    return RefusedLinkText({f.path, f.owner, f.points_to}, LinkUse::Write);
  if (f.step == ReplaceStep::Sticky) {
    return "フォルダー " + f.path + " はスティッキービット付きのため、他のユーザー (" + owner +
           ") のファイルを置き換えられません。別の場所へ保存するか、このファイルの削除を所有者 " +
           owner + " か管理者に頼んで下さい";
  }
  // InTheWay: the lock's name, or the name it is made under, or the temporary file's.
  const std::string text =
      (f.file == WriterFile::Lock ? "ロックファイル " : "一時ファイル ") + f.path + " を使えません: ";
  const bool unreadable = S_ISREG(f.mode) && (f.error == EACCES || f.error == EPERM);
  if (!unreadable) {
    const std::string what = S_ISREG(f.mode) ? std::strerror(f.error) : NotARegularFile(f.mode);
    if (f.removable) return text + what + "。別の場所へ移すか削除して下さい";
    return text + what + "。別の場所へ移すか削除するよう、所有者 " + owner +
           " か管理者に頼んで下さい (スティッキービット付きのフォルダーでは、他のユーザーのファイル"
           "を移したり削除したりできません)";
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(f.mode & 07777));
  const std::string check = text + "開く権限がありません (所有者 " + owner + "、モード " + mode +
                            ")。書き込み中の実行が無いことを確かめてから、";
  if (f.removable) return check + "このファイルを削除して下さい";
  return check + "このファイルの削除を所有者 " + owner +
         " か管理者に頼んで下さい (スティッキービット付きのフォルダーでは、他のユーザーのファイルを"
         "削除できません)";
}

std::string NotARegularFile(mode_t mode) {
  if (S_ISDIR(mode)) return "フォルダーです (ファイルではありません)";
  if (S_ISFIFO(mode)) return "FIFO (名前付きパイプ) です (ファイルではありません)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "デバイスです (ファイルではありません)";
  if (S_ISSOCK(mode)) return "ソケットです (ファイルではありません)";
  return "通常のファイルではありません";
}

FileReplacement::FileReplacement(const std::string& file, int injected,
                                 const CheckedPathHook& checked) {
  // A name that ends in a slash names a folder, never a file to replace.
  if (!std::filesystem::path(file).has_filename())
    throw ReplaceFailure(ReplaceStep::Target, EISDIR);
  // The file a write replaces: `file` itself, or where its links lead (the links stay links),
  // each link on the way followed only as the rule of runtime/LinkRule.h allows: a link of a
  // chain at the last name, or one that stands for a folder of a path the chain passes (which
  // the kernel would follow as it looks the name up). The folder reached is held open, and
  // every file of the replacement is made, locked, renamed and removed in it by descriptor.
  WalkedPath walked = WalkLinks(file);
  if (walked.refused) RefuseLink(*walked.refused);
  if (walked.error == ELOOP) throw ReplaceFailure(ReplaceStep::Target, ELOOP);
  if (walked.error != 0) {
    ReplaceFailure f(ReplaceStep::Create, walked.error);
    if (walked.error == EACCES || walked.error == EPERM) {
      f.step = ReplaceStep::Folder;  // a folder of the path this user may not search
      f.path = walked.path;
    }
    throw f;
  }
  if (walked.slash && !walked.exists) throw ReplaceFailure(ReplaceStep::Target, EISDIR);
  if (checked) checked(walked.path);
  const struct stat& st = walked.st;
  const bool replacing = walked.exists;
  if (replacing) {
    if (!S_ISREG(st.st_mode)) {
      ReplaceFailure f(ReplaceStep::NotAFile, 0);
      f.mode = st.st_mode;
      throw f;
    }
    if ((st.st_mode & 0222) == 0) throw ReplaceFailure(ReplaceStep::ReadOnly, EACCES);
  }
  dir_ = std::move(walked.folder);
  name_ = std::move(walked.name);
  target_ = std::move(walked.path);
  folder_ = FolderOf(target_).string();

  // The folder, for its sync after the rename; opened first, so that a folder that cannot be
  // used fails before anything is made. Without read permission it cannot be opened (see
  // Rename).
  folder_fd_ = ::openat(dir_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0 && errno != EACCES) Fail(ReplaceStep::Create, errno);
  if (injected != 0) Fail(ReplaceStep::Create, injected);

  Lock(SiblingPath(name_, kLockSuffix));
  // Holding the lock, any temporary file of this target is a killed writer's: it goes. In a
  // sticky folder another user's stays (EPERM), and this writer uses a name of its own.
  std::string temp = SiblingPath(name_, kTemporarySuffix);
  if (::unlinkat(dir_.get(), temp.c_str(), 0) != 0 && errno != ENOENT) {
    if (errno != EPERM) FailAt(temp, WriterFile::Temporary, ReplaceStep::Create, errno);
    temp = SiblingPath(name_, std::string(kTemporarySuffix) + "-" + std::to_string(::geteuid()));
    if (::unlinkat(dir_.get(), temp.c_str(), 0) != 0 && errno != ENOENT)
      FailAt(temp, WriterFile::Temporary, ReplaceStep::Create, errno);
  }
  // Same folder as the target: the rename stays on one device. A new file gets the usual
  // mode (0666 less the umask) from the system; a replaced one its own, set before any byte.
  fd_ = ::openat(dir_.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 replacing ? 0600 : 0666);
  if (fd_ < 0) FailAt(temp, WriterFile::Temporary, ReplaceStep::Create, errno);
  temporary_name_ = temp;
  temporary_ = InFolder(temp);
  if (replacing && !SetMode(fd_, st.st_mode & 07777)) Fail(ReplaceStep::Mode, errno);
}

std::string FileReplacement::InFolder(const std::string& name) const {
  return folder_ == "/" ? "/" + name : folder_ + "/" + name;
}

void FileReplacement::Lock(const std::string& lock) {
  const char* name = lock.c_str();
  for (int tries = 0; tries < kLockTries; ++tries) {
    // flock needs no write access, except where a network file system emulates it.
    constexpr int kExisting = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(dir_.get(), name, O_RDWR | kExisting);
    if (fd < 0 && errno == EACCES) fd = ::openat(dir_.get(), name, O_RDONLY | kExisting);
    if (fd < 0 && errno == ENOENT) {
      fd = Publish(lock);
      if (fd < 0) continue;  // another writer's lock file came first: ask for its lock
    }
    if (fd < 0 && errno == ELOOP) {  // a link at its name: removed, never followed
      if (::unlinkat(dir_.get(), name, 0) != 0 && errno != ENOENT)
        FailAt(lock, WriterFile::Lock, ReplaceStep::Create, errno);
      continue;
    }
    if (fd < 0) FailAt(lock, WriterFile::Lock, ReplaceStep::Create, errno);
    lock_fd_ = fd;
    struct stat held {};
    if (::fstat(fd, &held) != 0) Fail(ReplaceStep::Create, errno);
    if (!S_ISREG(held.st_mode)) FailAt(lock, WriterFile::Lock, ReplaceStep::Create, EEXIST);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      Fail(errno == EWOULDBLOCK ? ReplaceStep::Busy : ReplaceStep::Lock, errno);
    }
    // The lock counts while the name leads to the file locked. A writer that finished removed
    // its lock file holding the lock, maybe after this one opened it: then again.
    struct stat named {};
    if (::fstatat(dir_.get(), name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
      lock_ = lock;
      return;
    }
    ::close(std::exchange(lock_fd_, -1));
  }
  Fail(ReplaceStep::Busy, EWOULDBLOCK);
}

int FileReplacement::Publish(const std::string& lock) {
  // Made under this writer's own name, given its mode and locked before anyone can name it:
  // every user who may write the folder may ask for the lock, whatever this umask.
  const std::string own = SiblingPath(name_, std::string(kLockSuffix) + "." + WriterToken());
  lock_fd_ = ::openat(dir_.get(), own.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
  if (lock_fd_ < 0) FailAt(own, WriterFile::Lock, ReplaceStep::Create, errno);
  const auto give_up = [&](ReplaceStep step) {
    const int error = errno;
    ::unlinkat(dir_.get(), own.c_str(), 0);
    Fail(step, error);
  };
  if (!SetMode(lock_fd_, 0666)) give_up(ReplaceStep::Mode);
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) give_up(ReplaceStep::Lock);
  const int linked =
      ::linkat(dir_.get(), own.c_str(), dir_.get(), lock.c_str(), 0) == 0 ? 0 : errno;
  ::unlinkat(dir_.get(), own.c_str(), 0);
  if (linked == 0) return std::exchange(lock_fd_, -1);
  ::close(std::exchange(lock_fd_, -1));
  if (linked == EEXIST) return -1;  // another writer's lock file is there
  if (!NoHardLinks(linked)) FailAt(lock, WriterFile::Lock, ReplaceStep::Create, linked);
  return CreateAtName(lock);
}

int FileReplacement::CreateAtName(const std::string& lock) {
  lock_fd_ = ::openat(dir_.get(), lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666);
  if (lock_fd_ < 0 && errno == EEXIST) return -1;
  if (lock_fd_ < 0) FailAt(lock, WriterFile::Lock, ReplaceStep::Create, errno);
  // Another writer may have opened it already and holds the lock: this one is Busy. Only the
  // writer holding the lock removes the file.
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0)
    Fail(errno == EWOULDBLOCK ? ReplaceStep::Busy : ReplaceStep::Lock, errno);
  if (!SetMode(lock_fd_, 0666)) {
    const int error = errno;
    ::unlinkat(dir_.get(), lock.c_str(), 0);
    Fail(ReplaceStep::Mode, error);
  }
  return std::exchange(lock_fd_, -1);
}

void FileReplacement::FailAt(const std::string& name, WriterFile file, ReplaceStep step,
                             int error) {
  ReplaceFailure f(step, error);
  struct stat in_way {}, folder {};
  const bool refused = error == EACCES || error == EPERM || error == EROFS;
  if (refused && (error == EROFS || ::faccessat(dir_.get(), ".", W_OK | X_OK, 0) != 0)) {
    f.step = ReplaceStep::Folder;
    f.path = folder_;
  } else if (::fstatat(dir_.get(), name.c_str(), &in_way, AT_SYMLINK_NOFOLLOW) == 0) {
    // In a folder with the sticky bit only the owner of a file, or of the folder, removes it.
    const uid_t me = ::geteuid();
    const bool sticky = ::fstat(dir_.get(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0;
    f.step = ReplaceStep::InTheWay;
    f.file = file;
    f.mode = in_way.st_mode;
    f.path = InFolder(name);
    f.owner = in_way.st_uid;
    f.removable = me == 0 || !sticky || in_way.st_uid == me || folder.st_uid == me;
  }
  Abandon();
  throw f;
}

FileReplacement::~FileReplacement() { Abandon(); }

void FileReplacement::Abandon() {
  if (!renamed_ && !temporary_name_.empty()) ::unlinkat(dir_.get(), temporary_name_.c_str(), 0);
  temporary_name_.clear();
  temporary_.clear();
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  // Removed while locked, so that no writer takes a lock on a file that is going. In a sticky
  // folder another user's lock file stays; its lock is free.
  if (!lock_.empty()) ::unlinkat(dir_.get(), lock_.c_str(), 0);
  lock_.clear();
  if (lock_fd_ >= 0) ::close(std::exchange(lock_fd_, -1));
  if (folder_fd_ >= 0) ::close(std::exchange(folder_fd_, -1));
  dir_.Close();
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
  if (::fstat(fd_, &mine) != 0 ||
      ::fstatat(dir_.get(), temporary_name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
    temporary_name_.clear();  // not ours to remove
    Fail(ReplaceStep::Rename, EBUSY);
  }
  if (injected != 0) Fail(ReplaceStep::Rename, injected);
  if (::renameat(dir_.get(), temporary_name_.c_str(), dir_.get(), name_.c_str()) != 0) {
    const int error = errno;
    // In a folder with the sticky bit only the owner of a file, or of the folder, replaces it.
    struct stat folder {}, replaced {};
    if (error == EPERM && ::fstat(dir_.get(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
        ::fstatat(dir_.get(), name_.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
        replaced.st_uid != ::geteuid() && folder.st_uid != ::geteuid()) {
      ReplaceFailure f(ReplaceStep::Sticky, error);
      f.path = folder_;
      f.owner = replaced.st_uid;
      Abandon();
      throw f;
    }
    Fail(ReplaceStep::Rename, error);
  }
  renamed_ = true;
  temporary_name_.clear();
  temporary_.clear();
  // The rename on disk: the folder synced, or its whole file system where the folder could not
  // be opened (the renamed file is on it).
  if ((folder_fd_ >= 0 ? ::fsync(folder_fd_) : ::syncfs(fd_)) != 0) Fail(ReplaceStep::Sync, errno);
  Abandon();  // the data was synced; the lock file goes, the lock with its descriptor
}

}  // namespace krv::workbench
