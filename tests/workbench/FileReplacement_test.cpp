// The replacement of a file reaches the disk: the new contents are synced before the rename
// and the folder after it. This test program replaces fsync and syncfs by recorders that pass
// every call on to the kernel, so the test sees which file or folder each sync was for and
// what the target's name led to at that moment. It replaces fchmod likewise, to see the lock
// file's name at every change of a mode, and to make one fail.
#include "workbench/FileReplacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Errors.h"
#include "tests/support/Assertions.h"
#include "tests/workbench/OtherUser.h"
#include "tests/workbench/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/TextFiles.h"
#include "workbench/Workbook.h"
#include "workbench/WorkbookFile.h"

namespace {

// One sync: what it was for (a regular file, a folder, or the whole file system through
// syncfs), that file's identity, and the inode the watched name led to then (0: none).
struct SyncCall {
  bool folder = false;
  bool file_system = false;
  dev_t dev = 0;
  ino_t ino = 0;
  ino_t watched = 0;
};

bool recording = false;
std::vector<SyncCall> calls;
std::string watched;

void Record(int fd, bool file_system) {
  if (!recording) return;
  SyncCall call;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    call.folder = S_ISDIR(st.st_mode);
    call.dev = st.st_dev;
    call.ino = st.st_ino;
  }
  call.file_system = file_system;
  struct stat w {};
  if (::lstat(watched.c_str(), &w) == 0) call.watched = w.st_ino;
  calls.push_back(call);
}

// The fchmod calls: what the watched lock file's name led to at each, and an error to give
// instead of changing the mode (0: none). When it fails a call and a lock file stands at the
// watched name, a second writer takes that lock (as another run would, between the lock's
// creation and its widening), on `taken`.
struct ModeCall {
  bool lock_named = false;
  mode_t lock_mode = 0;
};
bool recording_modes = false;
std::vector<ModeCall> mode_calls;
std::string watched_lock;
int fchmod_error = 0;
int taken = -1;

}  // namespace

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  if (recording_modes) {
    ModeCall call;
    struct stat st {};
    if (::lstat(watched_lock.c_str(), &st) == 0) {
      call.lock_named = true;
      call.lock_mode = st.st_mode & 07777;
    }
    mode_calls.push_back(call);
    if (fchmod_error != 0) {
      if (call.lock_named && taken < 0) {
        taken = ::open(watched_lock.c_str(), O_RDONLY | O_CLOEXEC);
        if (taken >= 0) ::flock(taken, LOCK_EX | LOCK_NB);
      }
      errno = fchmod_error;
      return -1;
    }
  }
  return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}

extern "C" int fsync(int fd) {
  Record(fd, false);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int syncfs(int fd) noexcept {
  Record(fd, true);
  return static_cast<int>(::syscall(SYS_syncfs, fd));
}

namespace krv::workbench {
namespace {

namespace fs = std::filesystem;

struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
};

Identity IdentityOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_dev, st.st_ino};
}

// Records the syncs of `write`, which replaces `target`.
std::vector<SyncCall> SyncsOf(const std::string& target, const std::function<void()>& write) {
  calls.clear();
  watched = target;
  recording = true;
  write();
  recording = false;
  return calls;
}

// Expects the new file synced while the name still led to the old one, then the folder (or,
// when `whole_file_system`, the file system) synced once the name leads to the new file.
void ExpectSyncedInOrder(const std::vector<SyncCall>& syncs, const std::string& target,
                         bool whole_file_system) {
  const Identity file = IdentityOf(target);
  const Identity folder = IdentityOf(fs::path(target).parent_path().string());
  size_t i = 0;
  while (i < syncs.size() && !(syncs[i].ino == file.ino && syncs[i].dev == file.dev)) ++i;
  ASSERT_LT(i, syncs.size()) << "the new file was never synced";
  EXPECT_NE(syncs[i].watched, file.ino) << "the new file was synced after the rename";
  for (++i; i < syncs.size(); ++i) {
    const SyncCall& s = syncs[i];
    if (s.watched != file.ino) continue;
    if (whole_file_system ? s.file_system && s.dev == folder.dev
                          : s.folder && s.dev == folder.dev && s.ino == folder.ino) {
      return;
    }
  }
  ADD_FAILURE() << (whole_file_system ? "the file system" : "the folder")
                << " was not synced after the rename";
}

TEST(FileReplacementSync, TheFolderIsSyncedAfterTheRename) {
  test::TempFolder tmp;
  const std::string program = tmp / "O6014.txt";
  test::WriteBytes(program, "old\r\n");
  FileSystem files;
  const auto syncs = SyncsOf(program, [&] {
    const host::TextFileRef out = files.CreateTextFile(program);
    out->PrintLine("O6014");
    out->Commit();
  });
  EXPECT_EQ(test::ReadBytes(program), "O6014\r\n");
  ExpectSyncedInOrder(syncs, program, false);

  const std::string book_file = tmp / "book.krvbook";
  const auto app = Application::CreateEmpty(tmp.path.string(), "book.krvbook");
  app->Book()->AddWorksheet("wsA", "A", 0);
  SaveWorkbook(*app->Book(), book_file);
  ExpectSyncedInOrder(SyncsOf(book_file, [&] { SaveWorkbook(*app->Book(), book_file); }),
                      book_file, false);
}

// The workbook save and the text files share the replacement: a save of a file that another
// run is writing, or of a FIFO, is refused saying so, and changes nothing.
TEST(FileReplacementWorkbook, ASaveSaysWhatStandsInItsWay) {
  test::TempFolder tmp;
  const std::string book_file = tmp / "book.krvbook";
  const auto app = Application::CreateEmpty(tmp.path.string(), "book.krvbook");
  app->Book()->AddWorksheet("wsA", "A", 0);
  SaveWorkbook(*app->Book(), book_file);
  const std::string saved = test::ReadBytes(book_file);
  {
    FileSystem files;
    const host::TextFileRef other = files.CreateTextFile(book_file);
    other->PrintLine("another run's text");
    EXPECT_RUNTIME_ERROR_DESCRIPTION(SaveWorkbook(*app->Book(), book_file), 1004,
                                     "ブック " + book_file + " を保存できません: 別の実行が保存中です");
  }
  EXPECT_EQ(test::ReadBytes(book_file), saved);
  const std::string fifo = tmp / "fifo.krvbook";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  EXPECT_RUNTIME_ERROR_DESCRIPTION(
      SaveWorkbook(*app->Book(), fifo), 1004,
      "ブック " + fifo + " を保存できません: FIFO (名前付きパイプ) です (ファイルではありません)");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(tmp.path)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"book.krvbook", "fifo.krvbook"}));
}

// The lock file is published whole: whenever a mode changes, a lock file at its name already
// lets every user ask for the lock, whatever the writer's umask. When giving the lock its mode
// fails, the writer removes nothing it did not hold: a lock another writer holds stays.
TEST(FileReplacementLock, TheLockIsSharedBeforeItIsPublished) {
  test::TempFolder tmp;
  const std::string program = tmp / "O6014.txt";
  test::WriteBytes(program, "old\r\n");
  ASSERT_EQ(::chmod(program.c_str(), 0640), 0);
  watched_lock = program + std::string(FileReplacement::kLockSuffix);
  const mode_t mask = ::umask(077);
  mode_calls.clear();
  recording_modes = true;
  {
    FileReplacement out(program);
    out.Write("O6014\r\n");
    out.Sync();
    out.Rename();
  }
  recording_modes = false;
  ASSERT_FALSE(mode_calls.empty());
  for (const ModeCall& call : mode_calls) {
    if (call.lock_named) {
      EXPECT_EQ(call.lock_mode, mode_t{0666});
    }
  }
  EXPECT_EQ(test::ReadBytes(program), "O6014\r\n");

  mode_calls.clear();
  watched_lock = tmp / "O6013.txt.krv-saving";
  fchmod_error = EPERM;
  recording_modes = true;
  bool failed = false;
  try {
    FileReplacement out(tmp / "O6013.txt");
  } catch (const ReplaceFailure&) {
    failed = true;
  }
  recording_modes = false;
  fchmod_error = 0;
  ::umask(mask);
  EXPECT_TRUE(failed);
  if (taken >= 0) {
    // The second writer's lock stays, at its name.
    struct stat held {}, named {};
    ASSERT_EQ(::fstat(taken, &held), 0);
    EXPECT_EQ(::lstat((tmp / "O6013.txt.krv-saving").c_str(), &named), 0)
        << "the lock another writer holds was removed";
    EXPECT_EQ(named.st_ino, held.st_ino);
    ::close(std::exchange(taken, -1));
    fs::remove(tmp / "O6013.txt.krv-saving");
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(tmp.path)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"O6014.txt"});
}

// A workbook name at the folder's limit (82 kanji and ".json", 251 bytes) is saved; a folder
// at its lock file's name is named in the refusal.
TEST(FileReplacementWorkbook, ALongNameIsSavedAndAFolderAtTheLockNameIsNamed) {
  test::TempFolder tmp;
  std::string name;
  for (int i = 0; i < 82; ++i) name += "歯";
  name += ".json";
  const std::string book_file = tmp / name;
  const auto app = Application::CreateEmpty(tmp.path.string(), name);
  app->Book()->AddWorksheet("wsA", "A", 0);
  SaveWorkbook(*app->Book(), book_file);
  SaveWorkbook(*app->Book(), book_file);
  EXPECT_TRUE(fs::is_regular_file(book_file));
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), fs::directory_iterator()), 1);

  const std::string short_file = tmp / "book.json";
  const std::string lock = short_file + ".krv-saving";
  fs::create_directory(lock);
  EXPECT_RUNTIME_ERROR_DESCRIPTION(
      SaveWorkbook(*app->Book(), short_file), 1004,
      "ブック " + short_file + " を保存できません: ロックファイル " + lock +
          " を使えません: フォルダーです (ファイルではありません)。別の場所へ移すか削除して下さい");
  EXPECT_TRUE(fs::is_directory(lock));
  EXPECT_FALSE(fs::exists(short_file));
}

// A folder the writer may write and search but not read cannot be opened to be synced: its
// file system is synced instead. The writer is nobody, in a child process.
TEST(FileReplacementSync, AFolderThatCannotBeOpenedHasItsFileSystemSynced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  test::TempFolder tmp;
  const std::string program = tmp / "O6014.txt";
  ASSERT_EQ(::chmod(tmp.path.c_str(), 0333), 0);
  const std::string result = test::InChildAs(test::kNobody, [&]() -> std::string {
    FileSystem files;
    const auto syncs = SyncsOf(program, [&] {
      const host::TextFileRef out = files.CreateTextFile(program);
      out->PrintLine("O6014");
      out->Commit();
    });
    ExpectSyncedInOrder(syncs, program, true);
    return ::testing::Test::HasFailure() ? "not synced" : "ok";
  });
  EXPECT_EQ(result, "ok");
  ::chmod(tmp.path.c_str(), 0755);
  EXPECT_EQ(test::ReadBytes(program), "O6014\r\n");
}

}  // namespace
}  // namespace krv::workbench
