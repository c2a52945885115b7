// Text files through host::FileSystem: CR LF lines, the code page, and the old file kept
// whole whenever a write fails.
#include "workbench/TextFiles.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <iconv.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/Assertions.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempFolder.h"

namespace krv::workbench {
namespace {

namespace fs = std::filesystem;

// The program's Japanese texts: half-width katakana (a sheet's tab name), a stop message with
// the half-width full stop, full-width letters.
const std::vector<std::string> kJapanese = {"ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ", "処理を中止します｡", "ＯＢＤ"};

// Their CP932 bytes from the code tables: half-width katakana are single bytes (JIS X 0201,
// U+FF61..U+FF9F at A1..DF: ﾒ D2, ｲ B2, ﾝ DD, ﾌ CC, ﾟ DF, ﾛ DB, ｸ B8, ﾞ DE, ﾗ D7, ﾑ D1, ｡ A1);
// kanji and kana are JIS X 0208 in Shift_JIS (処 8F88, 理 979D, を 82F0, 中 9286, 止 8E7E,
// し 82B5, ま 82DC, す 82B7); full-width Ａ is 8260, so Ｂ 8261, Ｄ 8263, Ｏ 826E.
const std::string kJapaneseCp932 =
    "\xD2\xB2\xDD"
    "NC"
    "\xCC\xDF\xDB\xB8\xDE\xD7\xD1"
    "\r\n"
    "\x8F\x88\x97\x9D\x82\xF0\x92\x86\x8E\x7E\x82\xB5\x82\xDC\x82\xB7\xA1"
    "\r\n"
    "\x82\x6E\x82\x61\x82\x63"
    "\r\n";

std::string Decode(const std::string& bytes, const char* code_page) {
  iconv_t cd = iconv_open("UTF-8", code_page);
  std::string out(bytes.size() * 3 + 8, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size(), out_left = out.size();
  char* dst = out.data();
  const std::size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return "(not decodable)";
  out.resize(out.size() - out_left);
  return out;
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  return names;
}

struct TextFiles : ::testing::Test {
  test::TempFolder tmp;
  workbench::FileSystem stand_in;
  host::FileSystem& files = stand_in;
  std::string target = tmp / "O6014.txt";

  void Write(const std::vector<std::string>& lines) {
    const host::TextFileRef out = files.CreateTextFile(target);
    for (const auto& line : lines) out->PrintLine(line);
    out->Commit();
  }
};

TEST_F(TextFiles, EveryLineEndsWithCrLfAndTheTargetAppearsOnCommit) {
  const host::TextFileRef out = files.CreateTextFile(target);
  out->PrintLine("%");
  out->PrintLine("O6014(ROUGH2)");
  out->PrintLine("");
  out->PrintLine("M30");
  EXPECT_FALSE(files.FileExists(target));
  out->Commit();
  EXPECT_TRUE(files.FileExists(target));
  EXPECT_EQ(test::ReadBytes(target), "%\r\nO6014(ROUGH2)\r\n\r\nM30\r\n");
  EXPECT_EQ(FolderEntries(tmp.path), std::vector<std::string>{"O6014.txt"});
  EXPECT_RUNTIME_ERROR(out->PrintLine("G0"), 52);  // closed
  EXPECT_RUNTIME_ERROR(out->Commit(), 52);
}

TEST_F(TextFiles, CreateTruncatesAnExistingFile) {
  test::WriteBytes(target, "a much longer old program\r\nwith two lines\r\n");
  Write({"G90"});
  EXPECT_EQ(test::ReadBytes(target), "G90\r\n");
}

TEST_F(TextFiles, JapaneseTextsRoundTripThroughCp932) {
  EXPECT_EQ(stand_in.GetCodePage(), CodePage::Cp932);
  Write(kJapanese);
  const std::string bytes = test::ReadBytes(target);
  EXPECT_EQ(bytes, kJapaneseCp932);
  std::string utf8;
  for (const auto& line : kJapanese) utf8 += line + "\r\n";
  EXPECT_EQ(Decode(bytes, "CP932"), utf8);
}

TEST_F(TextFiles, Utf8IsSelectable) {
  stand_in.SetCodePage(CodePage::Utf8);
  Write(kJapanese);
  EXPECT_EQ(test::ReadBytes(target),
            kJapanese[0] + "\r\n" + kJapanese[1] + "\r\n" + kJapanese[2] + "\r\n");
}

TEST_F(TextFiles, AnUnencodableCharacterOnLineThreeLeavesTheOldFileIntact) {
  const std::string old_program = "O1000\r\nM30\r\n";
  test::WriteBytes(target, old_program);
  const host::TextFileRef out = files.CreateTextFile(target);
  out->PrintLine("O6014");
  out->PrintLine("G90");
  // Hangul is not in CP932.
  EXPECT_RUNTIME_ERROR_DESCRIPTION(out->PrintLine("(한)"), 5,
                                   "3 行目の文字「한」(U+D55C) は CP932 で書けません。");
  EXPECT_EQ(test::ReadBytes(target), old_program);
  EXPECT_EQ(FolderEntries(tmp.path), std::vector<std::string>{"O6014.txt"});  // no temporary
  EXPECT_RUNTIME_ERROR(out->PrintLine("M30"), 52);
  EXPECT_RUNTIME_ERROR(out->Commit(), 52);
  EXPECT_EQ(test::ReadBytes(target), old_program);
}

TEST_F(TextFiles, BytesThatAreNotUtf8AreRefused) {
  EXPECT_RUNTIME_ERROR(EncodeLine("G\xFF", CodePage::Cp932, 1), 5);
  EXPECT_RUNTIME_ERROR(EncodeLine("G\xE3\x81", CodePage::Utf8, 1), 5);  // cut short
}

TEST_F(TextFiles, EveryFailedStepLeavesTheOldFileIntact) {
  struct Case {
    FileStep step;
    int32_t nth;
    int error;
    int32_t number;
  };
  const Case cases[] = {
      {FileStep::Create, 1, EACCES, 70}, {FileStep::Write, 1, EIO, 57},
      {FileStep::Write, 2, ENOSPC, 61},  {FileStep::Write, 3, EIO, 57},
      {FileStep::Flush, 1, EIO, 57},     {FileStep::Rename, 1, EIO, 75},
  };
  const std::string old_program = "O1000\r\nM30\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step) * 10 + c.nth);
    test::WriteBytes(target, old_program);
    stand_in.SetFaultHook(
        [&c](FileStep step, int32_t nth) { return step == c.step && nth == c.nth ? c.error : 0; });
    EXPECT_RUNTIME_ERROR(Write({"O6014", "G90", "M30"}), c.number);
    EXPECT_EQ(test::ReadBytes(target), old_program);
    EXPECT_EQ(FolderEntries(tmp.path), std::vector<std::string>{"O6014.txt"});
  }
}

TEST_F(TextFiles, DiscardedOrDroppedFilesLeaveNothingBehind) {
  test::WriteBytes(target, "old\r\n");
  {
    const host::TextFileRef out = files.CreateTextFile(target);
    out->PrintLine("new");
    out->Discard();
    EXPECT_RUNTIME_ERROR(out->Commit(), 52);
  }
  files.CreateTextFile(target)->PrintLine("dropped without Commit");
  EXPECT_EQ(test::ReadBytes(target), "old\r\n");
  EXPECT_EQ(FolderEntries(tmp.path), std::vector<std::string>{"O6014.txt"});
}

TEST_F(TextFiles, MissingFolderAndExistenceTests) {
  EXPECT_RUNTIME_ERROR(files.CreateTextFile(tmp / "missing/O1.txt"), 76);
  EXPECT_RUNTIME_ERROR(files.CreateTextFile(tmp.path.string()), 75);  // a folder
  EXPECT_FALSE(files.FileExists(tmp / "O1.txt"));
  EXPECT_FALSE(files.FileExists(tmp.path.string()));  // a folder is no file
  EXPECT_TRUE(files.FolderExists(tmp.path.string()));
  EXPECT_FALSE(files.FolderExists(tmp / "missing"));
}


mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A replaced file keeps its permissions; a new one gets 0666 less the umask.
TEST_F(TextFiles, AReplacedFileKeepsItsMode) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}}) {
    SCOPED_TRACE(mode);
    test::WriteBytes(target, "old\r\n");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    Write({"G90"});
    EXPECT_EQ(test::ReadBytes(target), "G90\r\n");
    EXPECT_EQ(ModeOf(target), mode);
  }
  const mode_t mask = ::umask(027);
  const std::string fresh = tmp / "O6013.txt";
  const host::TextFileRef out = files.CreateTextFile(fresh);
  out->Commit();
  ::umask(mask);
  EXPECT_EQ(ModeOf(fresh), mode_t{0640});
}

// A file nobody may write is read-only: refused (70) and left as it was, also for root.
TEST_F(TextFiles, AReadOnlyFileIsRefused) {
  test::WriteBytes(target, "old\r\n");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  EXPECT_RUNTIME_ERROR(files.CreateTextFile(target), 70);
  EXPECT_EQ(test::ReadBytes(target), "old\r\n");
  EXPECT_EQ(FolderEntries(tmp.path), std::vector<std::string>{"O6014.txt"});
}

// Writes `lines` to `path` through a file system of its own; "ok" when committed.
std::string WriteFile(const std::string& path, const std::vector<std::string>& lines) {
  workbench::FileSystem own;
  const host::TextFileRef out = own.CreateTextFile(path);
  for (const auto& line : lines) out->PrintLine(line);
  out->Commit();
  return "ok";
}

// In a child process: a run killed while it writes `path`, its files readable by nobody else
// (umask 077). Returns only when it was not killed.
std::string KilledWhileWriting(const std::string& path) {
  ::umask(077);
  workbench::FileSystem own;
  const host::TextFileRef out = own.CreateTextFile(path);
  out->PrintLine("O0001");
  ::raise(SIGKILL);
  return "not killed";
}

std::vector<std::string> SortedEntries(const fs::path& folder) {
  auto names = FolderEntries(folder);
  std::sort(names.begin(), names.end());
  return names;
}

// Runs that share a folder, each as another user (so that root's privilege to open any file
// hides nothing): writing different files into one folder, both succeed.
TEST_F(TextFiles, TwoRunsWriteDifferentFilesIntoOneFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as other users";
  ASSERT_EQ(::chmod(tmp.path.c_str(), 0777), 0);
  const host::TextFileRef out = files.CreateTextFile(target);
  out->PrintLine("O6014");
  EXPECT_EQ(
      test::InChildAs(test::kNobody, [&] { return WriteFile(tmp / "O6013.txt", {"O6013"}); }),
      "ok");
  out->Commit();
  EXPECT_EQ(test::ReadBytes(target), "O6014\r\n");
  EXPECT_EQ(test::ReadBytes(tmp / "O6013.txt"), "O6013\r\n");
  EXPECT_EQ(SortedEntries(tmp.path), (std::vector<std::string>{"O6013.txt", "O6014.txt"}));
}

// Writing the same file: the second run is told that another run is writing it, the first
// commits, and afterwards the file is free for the next run. The first run's umask would keep
// every other user from its files; it does not decide who may ask.
TEST_F(TextFiles, ASecondRunOfTheSameFileIsToldAnotherRunWritesIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as other users";
  ASSERT_EQ(::chmod(tmp.path.c_str(), 0777), 0);
  test::WriteBytes(target, "old\r\n");
  ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
  const mode_t mask = ::umask(077);
  const host::TextFileRef out = files.CreateTextFile(target);
  ::umask(mask);
  out->PrintLine("O6014");
  EXPECT_EQ(test::InChildAs(test::kNobody, [&] { return WriteFile(target, {"O9999"}); }),
            "raised 70: 書き込みできません。 (" + target + ": 別の実行が書き込み中です)");
  EXPECT_EQ(test::ReadBytes(target), "old\r\n");
  out->Commit();
  EXPECT_EQ(test::ReadBytes(target), "O6014\r\n");
  EXPECT_EQ(SortedEntries(tmp.path), std::vector<std::string>{"O6014.txt"});
  EXPECT_EQ(test::InChildAs(test::kNobody, [&] { return WriteFile(target, {"O6013"}); }), "ok");
  EXPECT_EQ(test::ReadBytes(target), "O6013\r\n");
}

// A run killed while writing leaves its temporary files, readable by nobody else (umask 077).
// They block no later writer of any user who may write the folder, and the next write of that
// file removes them. In a folder with the sticky bit a user may remove only his own files: the
// later writer of another user writes beside them and leaves them; the next write by the
// folder's owner removes them.
TEST_F(TextFiles, AKilledRunOfAnotherUserBlocksNoLaterWriter) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as other users";
  for (const mode_t folder_mode : {mode_t{0777}, mode_t{01777}}) {
    SCOPED_TRACE(folder_mode);
    fs::remove(target);
    ASSERT_EQ(::chmod(tmp.path.c_str(), folder_mode), 0);
    ASSERT_EQ(test::InChildAs(test::kNobody, [&] { return KilledWhileWriting(target); }), "");
    ASSERT_GT(FolderEntries(tmp.path).size(), 0u);
    EXPECT_FALSE(fs::exists(target));

    EXPECT_EQ(test::InChildAs(test::kOtherUser, [&] { return WriteFile(target, {"O6014"}); }),
              "ok");
    EXPECT_EQ(test::ReadBytes(target), "O6014\r\n");
    if (folder_mode == 0777) {
      EXPECT_EQ(SortedEntries(tmp.path), std::vector<std::string>{"O6014.txt"});
    } else {
      EXPECT_EQ(SortedEntries(tmp.path), (std::vector<std::string>{"O6014.txt", "O6014.txt.krv-new",
                                                                   "O6014.txt.krv-saving"}));
      Write({"O6015"});
      EXPECT_EQ(test::ReadBytes(target), "O6015\r\n");
      EXPECT_EQ(SortedEntries(tmp.path), std::vector<std::string>{"O6014.txt"});
    }
  }
}

// A FIFO, a device or a socket at the file's name is refused as what it is (75), and stays.
TEST_F(TextFiles, WhatIsNoRegularFileIsRefusedAsWhatItIs) {
  ASSERT_EQ(::mkfifo((tmp / "fifo.txt").c_str(), 0666), 0);
  fs::create_symlink("/dev/null", tmp / "device.txt");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = tmp / "socket.txt";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(tmp / "folder.txt");
  const struct {
    const char* name;
    const char* what;
  } cases[] = {
      {"fifo.txt", "FIFO (名前付きパイプ) です (ファイルではありません)"},
      {"device.txt", "デバイスです (ファイルではありません)"},
      {"socket.txt", "ソケットです (ファイルではありません)"},
      {"folder.txt", "フォルダーです (ファイルではありません)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp / c.name;
    EXPECT_RUNTIME_ERROR_DESCRIPTION(files.CreateTextFile(path), 75,
                                     "パス名が無効です。 (" + path + ": " + c.what + ")");
  }
  ::close(sock);
  EXPECT_TRUE(fs::is_fifo(tmp / "fifo.txt"));
  EXPECT_TRUE(fs::is_socket(tmp / "socket.txt"));
  EXPECT_EQ(SortedEntries(tmp.path),
            (std::vector<std::string>{"device.txt", "fifo.txt", "folder.txt", "socket.txt"}));
}

// A folder without write permission, for a user without the privilege to override it (as
// root the test drops its privileges in a child process: nobody, 65534): the refusal names
// the folder, not the file, which anyone may write.
TEST_F(TextFiles, AFolderWithoutWritePermissionIsRefusedNamingTheFolder) {
  const std::string locked = tmp / "locked";
  fs::create_directory(locked);
  const std::string file = locked + "/O6014.txt";
  test::WriteBytes(file, "old\r\n");
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const uid_t writer = ::geteuid() == 0 ? test::kNobody : ::geteuid();
  EXPECT_EQ(test::InChildAs(writer,
                            [&]() -> std::string {
                              if (::access(locked.c_str(), W_OK) == 0) return "privileged";
                              return WriteFile(file, {"O6014"});
                            }),
            "raised 70: 書き込みできません。 (" + file + ": フォルダー " + locked +
                " にファイルを作れません: Permission denied。ファイルを置き換えるには、"
                "このフォルダーへの書き込み権限が要ります)");
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(test::ReadBytes(file), "old\r\n");
  EXPECT_EQ(FolderEntries(locked), std::vector<std::string>{"O6014.txt"});
}

// Names at the folder's limit of 255 bytes: 82 kanji and ".txt" (250 bytes), and 255 bytes.
// The lock's and the temporary file's names would pass the limit with their suffixes; they
// are written, and a killed writer's leftovers of such a name go with the next write.
TEST_F(TextFiles, NamesAtTheFoldersLimitAreWrittenAndTheirLeftoversCleaned) {
  std::string kanji;
  for (int i = 0; i < 82; ++i) kanji += "歯";
  for (const std::string& name : {kanji + ".txt", std::string(251, 'O') + ".txt"}) {
    SCOPED_TRACE(name.size());
    const std::string path = tmp / name;
    EXPECT_EQ(WriteFile(path, {"O6014"}), "ok");
    EXPECT_EQ(test::ReadBytes(path), "O6014\r\n");
    EXPECT_EQ(SortedEntries(tmp.path), std::vector<std::string>{name});
    ASSERT_EQ(test::InChild([&] { return KilledWhileWriting(path); }), "");
    EXPECT_GT(FolderEntries(tmp.path).size(), 1u);
    EXPECT_EQ(WriteFile(path, {"O6015"}), "ok");
    EXPECT_EQ(test::ReadBytes(path), "O6015\r\n");
    EXPECT_EQ(SortedEntries(tmp.path), std::vector<std::string>{name});
    fs::remove(path);
  }
}

// What stands at the lock file's or the temporary file's name and cannot be used is named in
// the refusal as the file in the way, with what to do; it stays where it is, and the target
// is left as it was.
TEST_F(TextFiles, WhatStandsAtTheLockOrTheTemporaryNameIsNamedAsTheFileInTheWay) {
  const std::string lock = target + ".krv-saving";
  const std::string temporary = target + ".krv-new";
  const struct {
    std::string path;
    bool fifo;
    std::string what;
  } cases[] = {
      {lock, false, "ロックファイル " + lock + " を使えません: フォルダーです (ファイルではありません)"},
      {lock, true, "ロックファイル " + lock + " を使えません: FIFO (名前付きパイプ) です (ファイルではありません)"},
      {temporary, false, "一時ファイル " + temporary + " を使えません: フォルダーです (ファイルではありません)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteBytes(target, "old\r\n");
    if (c.fifo)
      ASSERT_EQ(::mkfifo(c.path.c_str(), 0666), 0);
    else
      fs::create_directory(c.path);
    EXPECT_RUNTIME_ERROR_DESCRIPTION(
        Write({"O6014"}), 75,
        "パス名が無効です。 (" + target + ": " + c.what + "。別の場所へ移すか削除して下さい)");
    EXPECT_EQ(test::ReadBytes(target), "old\r\n");
    EXPECT_EQ(SortedEntries(tmp.path),
              (std::vector<std::string>{"O6014.txt", fs::path(c.path).filename().string()}));
    fs::remove(c.path);
  }
}

// A lock file an old version's killed run of another user left, readable by nobody else
// (0600): it blocks the save of that file, and the refusal names it, its owner and what to do;
// it is not removed, as a run of that version may still hold it. In a folder with the sticky
// bit the writer cannot remove it either: the refusal says who can.
TEST_F(TextFiles, AnotherUsersUnusableLockIsNamedAndKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as other users";
  const passwd* owner = ::getpwuid(test::kNobody);
  ASSERT_NE(owner, nullptr);
  const std::string lock = target + ".krv-saving";
  const std::string refused = "raised 70: 書き込みできません。 (" + target + ": ロックファイル " +
                              lock + " を使えません: 開く権限がありません (所有者 " +
                              owner->pw_name + "、モード 0600)。書き込み中の実行が無いことを確かめて"
                              "から、";
  const struct {
    mode_t folder;
    std::string advice;
  } cases[] = {
      {0777, "このファイルを削除して下さい)"},
      {01777, "このファイルの削除を所有者 " + std::string(owner->pw_name) +
                  " か管理者に頼んで下さい (スティッキービット付きのフォルダーでは、他のユーザーの"
                  "ファイルを削除できません))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    ASSERT_EQ(::chmod(tmp.path.c_str(), c.folder), 0);
    test::WriteBytes(target, "old\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    test::WriteBytes(lock, "");
    ASSERT_EQ(::chown(lock.c_str(), test::kNobody, test::kNobody), 0);
    ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
    EXPECT_EQ(test::InChildAs(test::kOtherUser, [&] { return WriteFile(target, {"O6014"}); }),
              refused + c.advice);
    EXPECT_EQ(test::ReadBytes(target), "old\r\n");
    EXPECT_EQ(SortedEntries(tmp.path),
              (std::vector<std::string>{"O6014.txt", "O6014.txt.krv-saving"}));
    fs::remove(lock);
  }
  // A folder in the way, which another user made there: moved or removed by that user.
  ASSERT_EQ(::chmod(tmp.path.c_str(), 01777), 0);
  fs::create_directory(lock);
  ASSERT_EQ(::chown(lock.c_str(), test::kNobody, test::kNobody), 0);
  EXPECT_EQ(test::InChildAs(test::kOtherUser, [&] { return WriteFile(target, {"O6014"}); }),
            "raised 75: パス名が無効です。 (" + target + ": ロックファイル " + lock +
                " を使えません: フォルダーです (ファイルではありません)。別の場所へ移すか削除する"
                "よう、所有者 " + owner->pw_name + " か管理者に頼んで下さい (スティッキービット付き"
                "のフォルダーでは、他のユーザーのファイルを移したり削除したりできません))");
  EXPECT_TRUE(fs::is_directory(lock));
  EXPECT_EQ(test::ReadBytes(target), "old\r\n");
}

// Two runs of one user, each in a process of its own (every user's run of the tests has
// them): different files into one folder, the same file, and a killed run's leftovers.
TEST_F(TextFiles, TwoRunsOfOneUserShareAFolder) {
  const host::TextFileRef out = files.CreateTextFile(target);
  out->PrintLine("O6014");
  EXPECT_EQ(test::InChild([&] { return WriteFile(tmp / "O6013.txt", {"O6013"}); }), "ok");
  EXPECT_EQ(test::InChild([&] { return WriteFile(target, {"O9999"}); }),
            "raised 70: 書き込みできません。 (" + target + ": 別の実行が書き込み中です)");
  out->Commit();
  EXPECT_EQ(test::ReadBytes(target), "O6014\r\n");
  EXPECT_EQ(test::ReadBytes(tmp / "O6013.txt"), "O6013\r\n");
  EXPECT_EQ(SortedEntries(tmp.path), (std::vector<std::string>{"O6013.txt", "O6014.txt"}));

  ASSERT_EQ(test::InChild([&] { return KilledWhileWriting(target); }), "");
  EXPECT_EQ(SortedEntries(tmp.path), (std::vector<std::string>{"O6013.txt", "O6014.txt",
                                                               "O6014.txt.krv-new",
                                                               "O6014.txt.krv-saving"}));
  EXPECT_EQ(test::InChild([&] { return WriteFile(target, {"O6015"}); }), "ok");
  EXPECT_EQ(test::ReadBytes(target), "O6015\r\n");
  EXPECT_EQ(SortedEntries(tmp.path), (std::vector<std::string>{"O6013.txt", "O6014.txt"}));
}

}  // namespace
}  // namespace krv::workbench
