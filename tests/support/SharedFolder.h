// Folders as users share them, for the tests of the rule by which the program follows a
// symbolic link (runtime/LinkRule.h): a folder with the sticky bit that every user may write,
// as /tmp is, a private folder only its owner may enter, and links of another user. Making a
// link owned by another user needs root: the tests that use these skip without it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/OtherUser.h"

namespace krv::test {

/// nobody, the user whose links the tests plant.
inline constexpr uid_t kLinkOwner = workbench::test::kNobody;

/// Makes the folder `path` of mode `mode`, owned by `owner`.
inline void MakeFolder(const std::filesystem::path& path, mode_t mode, uid_t owner = 0) {
  std::filesystem::create_directories(path);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
}

/// Makes a symbolic link at `link` whose text is `to`, owned by `owner`.
inline void MakeLink(const std::filesystem::path& to, const std::filesystem::path& link,
                     uid_t owner) {
  std::filesystem::create_symlink(to, link);
  ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0) << link;
}

/// What the program says when it does not follow `link`, owned by the user named `owner` and
/// pointing to `to`, to open a file the user chose (a workbook, a database).
inline std::string RefusedOpenText(const std::string& link, const std::string& owner,
                                   const std::string& to) {
  return "シンボリックリンク " + link + " (所有者 " + owner + ") は " + to +
         " を指しています。だれでも書き込めるスティッキービット付きのフォルダーでは、開く本人か"
         "フォルダーの所有者のリンクしかたどりません。別のファイルを選ぶか、このリンクの削除を"
         "所有者 " + owner + " か管理者に頼んで下さい";
}

/// What the program says when it does not follow `link`, owned by the user named `owner` and
/// pointing to `to`, to write a file (a workbook, an NC file).
inline std::string RefusedWriteText(const std::string& link, const std::string& owner,
                                    const std::string& to) {
  return "シンボリックリンク " + link + " (所有者 " + owner + ") は " + to +
         " を指しています。だれでも書き込めるスティッキービット付きのフォルダーでは、書き込む本人"
         "かフォルダーの所有者のリンクしかたどりません。別の場所へ保存するか、このリンクの削除を"
         "所有者 " + owner + " か管理者に頼んで下さい";
}

}  // namespace krv::test
