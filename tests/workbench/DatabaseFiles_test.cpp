// The database files of the demo and the tests: a fresh empty file in place of what stood at
// its name, in a folder walked by the rule for links.
#include "workbench/DatabaseFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runtime/Errors.h"
#include "runtime/LinkRule.h"
#include "tests/support/SharedFolder.h"
#include "tests/support/TempFolder.h"

namespace krv::workbench {
namespace {

namespace fs = std::filesystem;

// The first 16 bytes of every SQLite database file.
const std::string kSqliteHeader("SQLite format 3\0", 16);

bool IsFreshDatabase(const std::string& path) {
  return !fs::is_symlink(path) && test::ReadBytes(path).substr(0, 16) == kSqliteHeader;
}

// What stood at the name goes, never what it points to: a file, the user's own link to a file
// elsewhere (which stays as it was), nothing; the folder reached by its name or through the
// user's own link to it.
TEST(FreshDatabaseFile, ReplacesWhatStandsAtTheNameAndNothingBehindALink) {
  test::TempFolder tmp;
  fs::create_directories(tmp.path / "real");
  fs::create_directories(tmp.path / "elsewhere");
  fs::create_directory_symlink(tmp.path / "real", tmp.path / "via");
  test::WriteBytes(tmp / "elsewhere/kept.db", "old data");
  const struct {
    const char* why;
    const char* name;
    const char* planted;  // a file's bytes, "->" for a link to elsewhere/kept.db, "" for none
  } cases[] = {
      {"an old file at the name", "real/a.db", "old data"},
      {"the user's own link at the name", "real/b.db", "->"},
      {"nothing at the name", "real/c.db", ""},
      {"the folder through the user's own link", "via/d.db", "old data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string at = tmp / c.name;
    if (std::string(c.planted) == "->")
      fs::create_symlink(tmp.path / "elsewhere/kept.db", at);
    else if (*c.planted != '\0')
      test::WriteBytes(at, c.planted);
    FreshDatabaseFile(at);
    EXPECT_TRUE(IsFreshDatabase(at));
    EXPECT_EQ(test::ReadBytes(tmp / "elsewhere/kept.db"), "old data");
  }
}

// Another user's link to a private folder, in a shared folder with the sticky bit, is refused
// in the rule's words before anything is removed: the file behind it keeps its data.
TEST(FreshDatabaseFile, AnotherUsersFolderLinkInASharedFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links owned by another user";
  test::TempFolder tmp;
  const fs::path shared = tmp.path / "shared", hidden = tmp.path / "private";
  krv::test::MakeFolder(shared, 01777);
  krv::test::MakeFolder(hidden, 0700);
  test::WriteBytes((hidden / "settings.db").string(), "root's data");
  krv::test::MakeLink(hidden, shared / "job", krv::test::kLinkOwner);
  const std::string at = (shared / "job" / "settings.db").string();
  try {
    FreshDatabaseFile(at);
    ADD_FAILURE() << "made through another user's link";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(),
              at + ": " + krv::test::RefusedWriteText((shared / "job").string(),
                                                      UserName(krv::test::kLinkOwner),
                                                      hidden.string()));
  }
  EXPECT_EQ(test::ReadBytes((hidden / "settings.db").string()), "root's data");
}

}  // namespace
}  // namespace krv::workbench
