#include "runtime/LinkRule.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/OtherUser.h"

namespace krv {
namespace {

namespace fs = std::filesystem;

// The kernel's rule for links in shared folders (fs.protected_symlinks), as a table: a link in
// a folder with the sticky bit that every user may write is followed only by its owner, or when
// its owner owns the folder; any other folder's links are followed whoever owns them.
TEST(LinkRule, ALinkInASharedFolderIsFollowedOnlyWhenItsOwnerIsTheUserOrTheFolders) {
  constexpr uid_t kRoot = 0, kAnn = 1000, kBob = 1001;
  const struct {
    uid_t link_owner;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t user;
    bool followed;
  } cases[] = {
      {kAnn, S_IFDIR | 01777, kRoot, kRoot, false},  // root follows no user's link in /tmp
      {kAnn, S_IFDIR | 01777, kRoot, kBob, false},   // nor does another user
      {kAnn, S_IFDIR | 01777, kRoot, kAnn, true},    // the user's own link
      {kRoot, S_IFDIR | 01777, kRoot, kBob, true},   // the folder's owner's link
      {kAnn, S_IFDIR | 01777, kAnn, kRoot, true},    // in a shared folder of the link's owner
      {kAnn, S_IFDIR | 0777, kRoot, kRoot, true},    // no sticky bit
      {kAnn, S_IFDIR | 01775, kRoot, kRoot, true},   // not every user may write there
      {kAnn, S_IFDIR | 01757, kRoot, kRoot, false},  // every user may, its group not
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "link of " << c.link_owner << " in " << std::oct
                                    << c.folder_mode << std::dec << " of " << c.folder_owner
                                    << ", user " << c.user);
    EXPECT_EQ(MayFollowLink(c.link_owner, c.folder_mode, c.folder_owner, c.user), c.followed);
  }
}

// Where no link is refused, a path resolves as realpath(3) resolves it: every link followed
// (relative and absolute, chains, links to folders, ".." after a link taken from where the
// link led), and a path that ends nowhere fails with realpath's error.
TEST(LinkRule, APathResolvesAsRealpathResolvesIt) {
  const fs::path dir = fs::temp_directory_path() / ("krv-rt-links-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "a" / "b");
  std::ofstream(dir / "a" / "b" / "f.db") << "x";
  fs::create_symlink("b/f.db", dir / "a" / "rel");
  fs::create_symlink(dir / "a" / "rel", dir / "abs");
  fs::create_symlink("a/b", dir / "folder");
  fs::create_symlink("gone", dir / "dangling");
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
  const std::string d = dir.string();
  const char* paths[] = {
      "/a/b/f.db", "/a/rel", "/abs", "/folder/f.db", "/folder/../b/f.db", "/folder/../rel",
      "/./a//b/./f.db", "/a/../abs", "/folder/", "/folder", "/dangling", "/loop1",
      "/a/b/f.db/", "/a/b/f.db/x", "/a/missing/f.db",
  };
  for (const char* tail : paths) {
    const std::string path = d + tail;
    SCOPED_TRACE(path);
    errno = 0;
    char* expected = ::realpath(path.c_str(), nullptr);
    const int expected_error = expected == nullptr ? errno : 0;
    const WalkedPath got = WalkLinks(path);
    EXPECT_FALSE(got.refused.has_value());
    EXPECT_EQ(got.error != 0 ? got.error : got.exists ? 0 : ENOENT, expected_error);
    if (expected != nullptr) {
      EXPECT_EQ(got.path, expected);
    }
    std::free(expected);
  }
  // A relative path from the working folder.
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const WalkedPath relative = WalkLinks("abs");
  fs::current_path(here);
  EXPECT_EQ(relative.path, (dir / "a" / "b" / "f.db").string());
  fs::remove_all(dir);
}

// A folder under the system's temporary folder that every user may search, removed with all
// in it.
struct Folder {
  fs::path path;
  explicit Folder(const std::string& name)
      : path(fs::temp_directory_path() / ("krv-rt-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
    ::chmod(path.c_str(), 0755);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A link at `link` whose text is `to`, owned by `owner`.
void MakeLink(const fs::path& to, const fs::path& link, uid_t owner) {
  fs::create_symlink(to, link);
  ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0) << link;
}

// The rule's two clauses apart, as users meet them in root's shared folder (as /tmp): a user
// follows their own link there, and the link of the folder's owner, and no third user's. Run by
// nobody, nobody's own link passes only by the first clause and root's only by the second;
// root follows nobody's link by neither.
TEST(LinkRule, InRootsSharedFolderAUserFollowsTheirOwnLinkAndRootsAndNoOthers) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links owned by other users";
  using workbench::test::kNobody;
  using workbench::test::kOtherUser;
  const Folder top("clauses");
  const fs::path shared = top.path / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  std::ofstream(shared / "f.db") << "x";
  const struct {
    const char* link;
    uid_t link_owner;
    uid_t user;
    bool followed;
  } cases[] = {
      {"own", kNobody, kNobody, true},       // the user's own link
      {"roots", 0, kNobody, true},           // the folder's owner's link
      {"others", kOtherUser, kNobody, false},  // a third user's link
      {"own", kNobody, 0, false},            // root, the folder's owner, and nobody's link
      {"roots", 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.link << ", user " << c.user);
    const fs::path link = shared / c.link;
    if (!fs::is_symlink(link)) MakeLink("f.db", link, c.link_owner);
    const std::string outcome = workbench::test::InChildAs(c.user, [&]() -> std::string {
      const OpenedFile got = OpenFileByRule(link.string(), O_RDONLY);
      if (got.refused)
        return "refused " + got.refused->link + " of " + UserName(got.refused->owner);
      return got.fd ? got.path : "error " + std::to_string(got.error);
    });
    EXPECT_EQ(outcome, c.followed ? (shared / "f.db").string()
                                  : "refused " + link.string() + " of " + UserName(c.link_owner));
  }
}

}  // namespace
}  // namespace krv
