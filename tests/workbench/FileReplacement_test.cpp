// The replacement of a file reaches the disk: the new contents are synced before the rename
// and the folder after it. This test program replaces fsync and syncfs by recorders that pass
// every call on to the kernel, so the test sees which file or folder each sync was for and
// what the target's name led to at that moment. It replaces fchmod likewise, to see the lock
// file's name at every change of a mode, and to make one fail; and linkat, to make it fail as
// on a file system without hard links.
#include "workbench/FileReplacement.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Errors.h"
#include "tests/support/Assertions.h"
#include "tests/support/SharedFolder.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/TextFiles.h"
#include "workbench/Workbook.h"
#include "workbench/WorkbookFile.h"
#include "workbench/Worksheet.h"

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

// The fchmod calls: what the watched lock file's name led to at each. An error to give instead
// of changing the mode (0: none), as a file system that keeps no modes gives EPERM.
struct ModeCall {
  bool lock_named = false;
  mode_t lock_mode = 0;
};
bool recording_modes = false;
std::vector<ModeCall> mode_calls;
std::string watched_lock;
int fchmod_error = 0;
int fchmod_calls = 0;

// An error every link gives (0: none), as on a file system without hard links; the calls.
int link_error = 0;
int link_calls = 0;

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
  }
  ++fchmod_calls;
  if (fchmod_error != 0) {
    errno = fchmod_error;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}

extern "C" int linkat(int from_folder, const char* from, int to_folder, const char* to,
                      int flags) noexcept {
  ++link_calls;
  if (link_error != 0) {
    errno = link_error;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_linkat, from_folder, from, to_folder, to, flags));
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
// lets every user ask for the lock, whatever the writer's umask. The replaced file's mode is
// given to the temporary file while the writer holds the lock: the lock is seen there.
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
  ::umask(mask);
  EXPECT_GE(std::count_if(mode_calls.begin(), mode_calls.end(),
                          [](const ModeCall& call) { return call.lock_named; }),
            1)
      << "no change of a mode saw the lock at its name";
  for (const ModeCall& call : mode_calls) {
    if (call.lock_named) {
      EXPECT_EQ(call.lock_mode, mode_t{0666});
    }
  }
  EXPECT_EQ(test::ReadBytes(program), "O6014\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(program.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t{0640});
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(tmp.path)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"O6014.txt"});
}

std::vector<std::string> SortedNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// "ok", or what `save` raised: "raised <number>: <description>", or the step of a failed
// replacement.
std::string Outcome(const std::function<void()>& save) {
  try {
    save();
    return "ok";
  } catch (const RuntimeError& e) {
    return "raised " + std::to_string(e.number()) + ": " + e.description();
  } catch (const ReplaceFailure& f) {
    return "failed at step " + std::to_string(static_cast<int>(f.step)) + ": " +
           std::strerror(f.error);
  }
}

// Writes `text` as the NC file `path` through the text files of the stand-in.
void WriteProgram(const std::string& path, const std::string& text) {
  FileSystem files;
  const host::TextFileRef out = files.CreateTextFile(path);
  out->PrintLine(text);
  out->Commit();
}

// A file system without hard links (FAT and exFAT media, some network and FUSE mounts) fails
// every link (EPERM, EOPNOTSUPP, ENOSYS), and may refuse every change of a mode as well (EPERM
// unless mounted quiet): the workbook and the NC files are saved all the same, new and
// replaced, and the lock file, made by an exclusive create, still keeps a second writer out.
// A change of a mode that fails otherwise (EIO) fails the save and leaves nothing behind.
TEST(FileReplacementMedia, SavesWorkWithoutHardLinksOrModes) {
  const struct {
    int link;
    int mode;
  } cases[] = {{EPERM, 0}, {EPERM, EPERM}, {EOPNOTSUPP, EOPNOTSUPP}, {ENOSYS, EPERM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("link: ") + std::strerror(c.link) +
                 ", fchmod: " + (c.mode ? std::strerror(c.mode) : "works"));
    test::TempFolder tmp;
    const std::string book_file = tmp / "book.json";
    const std::string program = tmp / "O6000.txt";
    const auto app = Application::CreateEmpty(tmp.path.string(), "book.json");
    app->Book()->AddWorksheet("wsA", "A", 0);
    link_calls = 0;
    fchmod_calls = 0;
    link_error = c.link;
    fchmod_error = c.mode;
    for (const std::string text : {"O6000", "O6001"}) {  // a new file, then a replaced one
      SCOPED_TRACE(text);
      app->Book()->Sheet(0)->Store().Set(1, 1, krv::Value(text));
      EXPECT_EQ(Outcome([&] { SaveWorkbook(*app->Book(), book_file); }), "ok");
      EXPECT_EQ(Outcome([&] { WriteProgram(program, text); }), "ok");
    }
    const std::string second = Outcome([&] {
      FileReplacement first(program);
      FileReplacement other(program);
    });
    link_error = 0;
    fchmod_error = 0;
    EXPECT_EQ(second, "failed at step " + std::to_string(static_cast<int>(ReplaceStep::Busy)) +
                          ": " + std::strerror(EWOULDBLOCK));
    EXPECT_GT(link_calls, 0);
    if (c.mode != 0) {
      EXPECT_GT(fchmod_calls, 0);
    }
    EXPECT_EQ(test::ReadBytes(program), "O6001\r\n");
    EXPECT_EQ(OpenWorkbook(book_file)->Book()->Sheet(0)->Store().Get(1, 1).AsString(), "O6001");
    EXPECT_EQ(SortedNames(tmp.path), (std::vector<std::string>{"O6000.txt", "book.json"}));
  }

  test::TempFolder tmp;
  const std::string book_file = tmp / "book.json";
  const auto app = Application::CreateEmpty(tmp.path.string(), "book.json");
  app->Book()->AddWorksheet("wsA", "A", 0);
  for (const int link : {0, EPERM}) {
    SCOPED_TRACE(link);
    link_error = link;
    fchmod_error = EIO;
    const std::string outcome = Outcome([&] { SaveWorkbook(*app->Book(), book_file); });
    link_error = 0;
    fchmod_error = 0;
    EXPECT_EQ(outcome, "raised 1004: ブック " + book_file +
                           " を保存できません (権限: Input/output error)");
    EXPECT_TRUE(SortedNames(tmp.path).empty());
  }
}

// In a folder with the sticky bit that every user may write (such as /tmp), the kernel follows
// a symbolic link only when its owner is the follower or the folder's owner. The writer, which
// resolves the links at the target's name itself, keeps that rule for the workbook and the NC
// files: another user's link there is refused, naming the link, its owner and where it points,
// and the file it points to stays as it was. Elsewhere a link is followed whoever owns it.
TEST(FileReplacementLinks, ALinkInASharedFolderIsFollowedAsTheKernelFollowsIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links owned by other users";
  test::TempFolder tmp;
  const std::string shared = tmp / "shared";
  const std::string real = tmp / "real";
  fs::create_directory(shared);
  fs::create_directory(real);
  ASSERT_EQ(::chmod(real.c_str(), 0777), 0);
  const uid_t root = ::geteuid();
  const passwd* nobody = ::getpwuid(test::kNobody);
  ASSERT_NE(nobody, nullptr);
  const std::string nobody_name = nobody->pw_name;
  const struct {
    mode_t folder;
    uid_t link_owner;
    uid_t writer;
    bool followed;
  } cases[] = {
      {01777, test::kNobody, root, false},              // another user's link
      {01777, test::kNobody, test::kOtherUser, false},  // a third user's link
      {01777, test::kNobody, test::kNobody, true},      // the writer's own link
      {01777, root, test::kOtherUser, true},            // the folder's owner's link
      {0777, test::kNobody, root, true},                // no sticky bit
      {01775, test::kNobody, root, true},               // not every user may write there
  };
  const auto app = Application::CreateEmpty(shared, "book.json");
  app->Book()->AddWorksheet("wsA", "A", 0);
  app->Book()->Sheet(0)->Store().Set(1, 1, krv::Value("new"));
  for (const auto& c : cases) {
    for (const bool workbook : {true, false}) {
      SCOPED_TRACE(testing::Message() << std::oct << c.folder << std::dec << ", link of "
                                      << c.link_owner << ", writer " << c.writer
                                      << (workbook ? ", workbook" : ", NC file"));
      const std::string name = workbook ? "book.json" : "O6000.txt";
      const std::string link = shared + "/" + name;
      const std::string target = real + "/" + name;
      test::WriteBytes(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
      ASSERT_EQ(::chmod(shared.c_str(), c.folder), 0);
      fs::create_symlink(target, link);
      ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
      const std::string outcome = test::InChildAs(c.writer, [&]() -> std::string {
        if (workbook) {
          SaveWorkbook(*app->Book(), link);
        } else {
          WriteProgram(link, "O6000");
        }
        return "ok";
      });
      EXPECT_TRUE(fs::is_symlink(link));
      if (c.followed) {
        EXPECT_EQ(outcome, "ok");
        EXPECT_NE(test::ReadBytes(target), "old");
      } else {
        const std::string why = "シンボリックリンク " + link + " (所有者 " + nobody_name +
                                ") は " + target +
                                " を指しています。だれでも書き込めるスティッキービット付きの"
                                "フォルダーでは、書き込む本人かフォルダーの所有者のリンクしか"
                                "たどりません。別の場所へ保存するか、このリンクの削除を所有者 " +
                                nobody_name + " か管理者に頼んで下さい";
        EXPECT_EQ(outcome, workbook ? "raised 1004: ブック " + link + " を保存できません: " + why
                                    : "raised 70: 書き込みできません。 (" + link + ": " + why + ")");
        EXPECT_EQ(test::ReadBytes(target), "old");
      }
      EXPECT_EQ(SortedNames(real), std::vector<std::string>{name});
      EXPECT_EQ(SortedNames(shared), std::vector<std::string>{name});
      fs::remove(link);
      fs::remove(target);
    }
  }
}

// The rule holds for every link on the way to the file, a folder of the path among them, and
// whatever the kernel's own setting: another user's link to a folder, in a shared folder, is
// refused when the path names a file through it and when a link elsewhere leads through it.
TEST(FileReplacementLinks, AnotherUsersLinkToAFolderInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links owned by another user";
  test::TempFolder tmp;
  const std::string shared = tmp / "shared", real = tmp / "real", plain = tmp / "plain";
  fs::create_directory(shared);
  fs::create_directory(real);
  fs::create_directory(plain);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const passwd* nobody = ::getpwuid(test::kNobody);
  ASSERT_NE(nobody, nullptr);
  const std::string owner = nobody->pw_name;
  const std::string folder_link = shared + "/folder";
  fs::create_symlink(real, folder_link);
  ASSERT_EQ(::lchown(folder_link.c_str(), test::kNobody, test::kNobody), 0);
  const auto app = Application::CreateEmpty(shared, "book.json");
  app->Book()->AddWorksheet("wsA", "A", 0);
  const std::string why = "シンボリックリンク " + folder_link + " (所有者 " + owner + ") は " +
                          real + " を指しています。だれでも書き込めるスティッキービット付きの"
                          "フォルダーでは、書き込む本人かフォルダーの所有者のリンクしかたどりま"
                          "せん。別の場所へ保存するか、このリンクの削除を所有者 " + owner +
                          " か管理者に頼んで下さい";
  for (const bool workbook : {true, false}) {
    const std::string name = workbook ? "book.json" : "O6000.txt";
    test::WriteBytes(real + "/" + name, "old");
    const std::string through = plain + "/" + name;
    fs::create_symlink("../shared/folder/" + name, through);
    for (const std::string& path : {folder_link + "/" + name, through}) {
      SCOPED_TRACE(path);
      const std::string outcome = Outcome([&] {
        if (workbook) {
          SaveWorkbook(*app->Book(), path);
        } else {
          WriteProgram(path, "O6000");
        }
      });
      EXPECT_EQ(outcome, workbook ? "raised 1004: ブック " + path + " を保存できません: " + why
                                  : "raised 70: 書き込みできません。 (" + path + ": " + why + ")");
      EXPECT_EQ(test::ReadBytes(real + "/" + name), "old");
    }
  }
  EXPECT_EQ(SortedNames(real), (std::vector<std::string>{"O6000.txt", "book.json"}));
}

// The workbook's open keeps the same rule for links: another user's link in a shared sticky
// folder, whether it names the workbook or a folder on the way, is refused before the file it
// points to is read; the user's own link there is followed.
TEST(FileReplacementLinks, AnotherUsersLinkInASharedFolderIsNotFollowedByTheOpen) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links owned by another user";
  test::TempFolder tmp;
  const std::string shared = tmp / "shared", real = tmp / "real";
  fs::create_directory(shared);
  fs::create_directory(real);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const passwd* nobody = ::getpwuid(test::kNobody);
  ASSERT_NE(nobody, nullptr);
  const std::string owner = nobody->pw_name;
  const auto app = Application::CreateEmpty(real, "book.json");
  app->Book()->AddWorksheet("wsA", "A", 0);
  app->Book()->Sheet(0)->Store().Set(1, 1, krv::Value("private"));
  SaveWorkbook(*app->Book(), real + "/book.json");
  const struct {
    std::string link, to, opened;
    uid_t owner;
    bool followed;
  } cases[] = {
      {shared + "/book.json", real + "/book.json", shared + "/book.json", test::kNobody, false},
      {shared + "/folder", real, shared + "/folder/book.json", test::kNobody, false},
      {shared + "/own.json", real + "/book.json", shared + "/own.json", ::geteuid(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    fs::create_symlink(c.to, c.link);
    ASSERT_EQ(::lchown(c.link.c_str(), c.owner, c.owner), 0);
    std::string outcome;
    try {
      outcome = OpenWorkbook(c.opened)->Book()->Sheet(0)->Store().Get(1, 1).AsString();
    } catch (const RuntimeError& e) {
      outcome = "raised " + std::to_string(e.number()) + ": " + e.description();
    }
    EXPECT_EQ(outcome, c.followed ? "private"
                                  : "raised 1004: ファイル " + c.opened + " を開けません: " +
                                        krv::test::RefusedOpenText(c.link, owner, c.to));
  }
}

// What the workbook's open checked is what it reads. A workbook of nobody's in a shared folder
// passes the rule; nobody then puts a link to a private workbook in its place, between the check
// and the open. The open meets the link, refuses it by the rule, and reads nothing.
TEST(WorkbookOpenLinks, AFileSwappedForALinkAfterTheCheckIsNotOpenedThroughIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files owned by another user";
  test::TempFolder tmp;
  const std::string shared = tmp / "shared", hidden = tmp / "private";
  krv::test::MakeFolder(shared, 01777);
  krv::test::MakeFolder(hidden, 0700);
  const auto app = Application::CreateEmpty(hidden, "book.json");
  app->Book()->AddWorksheet("wsA", "A", 0);
  app->Book()->Sheet(0)->Store().Set(1, 1, krv::Value("private"));
  SaveWorkbook(*app->Book(), hidden + "/book.json");
  const std::string opened = shared + "/book.json";
  app->Book()->Sheet(0)->Store().Set(1, 1, krv::Value("nobody's"));
  SaveWorkbook(*app->Book(), opened);
  ASSERT_EQ(::chown(opened.c_str(), test::kNobody, test::kNobody), 0);
  int swaps = 0;
  const auto swap = [&](const std::string& checked) {
    if (swaps++ > 0) return;
    EXPECT_EQ(checked, opened);
    fs::remove(opened);
    krv::test::MakeLink(hidden + "/book.json", opened, test::kNobody);
  };
  std::string outcome;
  try {
    outcome = OpenWorkbook(opened, swap)->Book()->Sheet(0)->Store().Get(1, 1).AsString();
  } catch (const RuntimeError& e) {
    outcome = "raised " + std::to_string(e.number()) + ": " + e.description();
  }
  EXPECT_EQ(swaps, 1);
  EXPECT_EQ(outcome, "raised 1004: ファイル " + opened + " を開けません: " +
                         krv::test::RefusedOpenText(opened, UserName(test::kNobody),
                                                    hidden + "/book.json"));
}

// What the writer checked is where it writes. A folder of nobody's in a shared folder passes
// the rule; nobody then moves it aside and puts a link to a private folder at its name, after
// the check. The lock file, the temporary file and the new file go into the folder checked, now
// under its new name, and nothing into the private folder.
TEST(FileReplacementLinks, AFolderSwappedForALinkAfterTheCheckIsNotWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files owned by another user";
  test::TempFolder tmp;
  const std::string shared = tmp / "shared", hidden = tmp / "private";
  krv::test::MakeFolder(shared, 01777);
  krv::test::MakeFolder(hidden, 0700);
  krv::test::MakeFolder(shared + "/sub", 0755, test::kNobody);
  int swaps = 0;
  const auto swap = [&](const std::string& checked) {
    if (swaps++ > 0) return;
    EXPECT_EQ(checked, shared + "/sub/O6000.txt");
    fs::rename(shared + "/sub", shared + "/moved");
    krv::test::MakeLink(hidden, shared + "/sub", test::kNobody);
  };
  const std::string outcome = Outcome([&] {
    FileReplacement out(shared + "/sub/O6000.txt", 0, swap);
    out.Write("O6000\r\n");
    out.Sync();
    out.Rename();
  });
  EXPECT_EQ(swaps, 1);
  EXPECT_EQ(outcome, "ok");
  EXPECT_TRUE(SortedNames(hidden).empty());
  EXPECT_EQ(SortedNames(shared + "/moved"), std::vector<std::string>{"O6000.txt"});
  EXPECT_EQ(test::ReadBytes(shared + "/moved/O6000.txt"), "O6000\r\n");
}

// In a folder with the sticky bit only a file's owner (or the folder's) may replace it: another
// user's file there, which anyone may write, is refused naming the folder, the file's owner and
// what to do, and nothing is left behind. Its owner saves it.
TEST(FileReplacementSticky, AnotherUsersFileInAStickyFolderIsRefusedSayingWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as other users";
  test::TempFolder tmp;
  ASSERT_EQ(::chmod(tmp.path.c_str(), 01777), 0);
  const passwd* nobody = ::getpwuid(test::kNobody);
  ASSERT_NE(nobody, nullptr);
  const std::string owner = nobody->pw_name;
  const std::string book_file = tmp / "book.json";
  const std::string program = tmp / "O6000.txt";
  for (const std::string& file : {book_file, program}) {
    test::WriteBytes(file, "old");
    ASSERT_EQ(::chown(file.c_str(), test::kNobody, test::kNobody), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  }
  const auto app = Application::CreateEmpty(tmp.path.string(), "book.json");
  app->Book()->AddWorksheet("wsA", "A", 0);
  const std::string why = "フォルダー " + tmp.path.string() +
                          " はスティッキービット付きのため、他のユーザー (" + owner +
                          ") のファイルを置き換えられません。別の場所へ保存するか、このファイルの"
                          "削除を所有者 " + owner + " か管理者に頼んで下さい";
  EXPECT_EQ(test::InChildAs(test::kOtherUser,
                            [&]() -> std::string {
                              SaveWorkbook(*app->Book(), book_file);
                              return "ok";
                            }),
            "raised 1004: ブック " + book_file + " を保存できません: " + why);
  EXPECT_EQ(test::InChildAs(test::kOtherUser,
                            [&]() -> std::string {
                              WriteProgram(program, "O6000");
                              return "ok";
                            }),
            "raised 70: 書き込みできません。 (" + program + ": " + why + ")");
  EXPECT_EQ(test::ReadBytes(book_file), "old");
  EXPECT_EQ(test::ReadBytes(program), "old");
  EXPECT_EQ(SortedNames(tmp.path), (std::vector<std::string>{"O6000.txt", "book.json"}));
  EXPECT_EQ(test::InChildAs(test::kNobody,
                            [&]() -> std::string {
                              WriteProgram(program, "O6000");
                              return "ok";
                            }),
            "ok");
  EXPECT_EQ(test::ReadBytes(program), "O6000\r\n");
}

// The name under which a writer makes its lock file before publishing it is its own, not only
// its process's number: another user's leftover under such a name ("<lock>.<pid>", which an
// earlier version used), which a writer with the same process id (common in containers) cannot
// remove in a folder with the sticky bit, blocks no save, and stays.
TEST(FileReplacementSticky, AnotherUsersLeftoverUnderTheSameProcessIdBlocksNoWriter) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as other users";
  test::TempFolder tmp;
  ASSERT_EQ(::chmod(tmp.path.c_str(), 01777), 0);
  const std::string program = tmp / "O6000.txt";
  // The child leaves another user's file under its own process id, and then writes as a third.
  EXPECT_EQ(test::InChild([&]() -> std::string {
              const std::string leftover = program + std::string(FileReplacement::kLockSuffix) +
                                           "." + std::to_string(::getpid());
              test::WriteBytes(leftover, "");
              if (::chown(leftover.c_str(), test::kNobody, test::kNobody) != 0 ||
                  ::chmod(leftover.c_str(), 0600) != 0) {
                return "no leftover";
              }
              if (::setgroups(0, nullptr) != 0 || ::setgid(test::kOtherUser) != 0 ||
                  ::setuid(test::kOtherUser) != 0) {
                return "could not become the user";
              }
              WriteProgram(program, "O6000");
              return "ok";
            }),
            "ok");
  EXPECT_EQ(test::ReadBytes(program), "O6000\r\n");
  const std::vector<std::string> names = SortedNames(tmp.path);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "O6000.txt");
  EXPECT_TRUE(names[1].starts_with("O6000.txt.krv-saving.")) << names[1];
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
