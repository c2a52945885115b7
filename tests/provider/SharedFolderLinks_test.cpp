// The provider resolves the links of a database path itself and follows a symbolic link it
// meets in a folder with the sticky bit that every user may write (such as /tmp) only when its
// owner is the user or the folder's owner, at every step of the way, whatever the kernel's own
// setting (fs.protected_symlinks): another user's link there is refused, naming it, its owner
// and where it points, and the file it leads to stays as it was.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/Database.h"
#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "tests/provider/TempDatabase.h"
#include "tests/support/SharedFolder.h"

namespace {

namespace fs = std::filesystem;
namespace provider = krv::provider;
using krv::test::kLinkOwner;

class SharedFolderLinks : public krv::test::TempDatabase {
 protected:
  static std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }
  // "rows N" after a read of the job table through `path`, or the provider's refusal.
  static std::string Outcome(const fs::path& path) {
    try {
      auto c = provider::NewConnection();
      c->Open(krv::database::ConnectionText(path.string()));
      return "rows " + krv::ToText(Scalar(*c, "SELECT count(*) FROM ALL_DATA_KRV_E"));
    } catch (const krv::RuntimeError& e) {
      return e.description();
    }
  }
};

// One folder of each kind, every link nobody's unless said: `sticky` (mode 1777, root's, as
// /tmp), `private` (0700, root's) with the database, `plain` (0755) and `nobodys` (1777,
// nobody's). A link on the way to the database, at the path's end, inside a chain or as a
// folder of the path, is refused where the rule refuses it; the others lead to the database.
TEST_F(SharedFolderLinks, AnotherUsersLinkInASharedFolderIsRefusedAtEveryStepOfTheWay) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links owned by another user";
  const passwd* nobody = ::getpwuid(kLinkOwner);
  ASSERT_NE(nobody, nullptr);
  const std::string owner = nobody->pw_name;
  const fs::path sticky = dir_ / "sticky", priv = dir_ / "private", plain = dir_ / "plain",
                 nobodys = dir_ / "nobodys";
  krv::test::MakeFolder(sticky, 01777);
  krv::test::MakeFolder(priv, 0700);
  krv::test::MakeFolder(plain, 0755);
  krv::test::MakeFolder(nobodys, 01777, kLinkOwner);
  const fs::path victim = priv / "victim.db";
  provider::CreateEmptyDatabase(victim);
  {
    auto c = provider::NewConnection();
    c->Open(krv::database::ConnectionText(victim.string()));
    c->Execute(krv::test::kCreateAllDataKrvE);
    c->Execute("INSERT INTO ALL_DATA_KRV_E(Z) VALUES(20)");
  }
  const std::string before = Bytes(victim);

  using krv::test::MakeLink;
  MakeLink(victim, sticky / "machining.db", kLinkOwner);
  MakeLink("../private/victim.db", sticky / "relative.db", kLinkOwner);
  MakeLink("../sticky/hop.db", plain / "first.db", 0);  // root's link in a plain folder
  MakeLink(victim, sticky / "hop.db", kLinkOwner);
  MakeLink("hop.db", sticky / "own.db", 0);  // the user's own link, then nobody's
  MakeLink(priv, sticky / "folder", kLinkOwner);
  MakeLink(victim, sticky / "roots.db", 0);
  MakeLink(victim, nobodys / "machining.db", kLinkOwner);
  MakeLink(victim, plain / "nobodys.db", kLinkOwner);
  struct Case {
    const char* why;
    fs::path path;
    fs::path link;       // the link refused; empty when the database is read
    std::string points;  // where it points
  };
  const Case cases[] = {
      {"a link at the path's end", sticky / "machining.db", sticky / "machining.db",
       victim.string()},
      {"a relative link", sticky / "relative.db", sticky / "relative.db",
       (sticky / "../private/victim.db").string()},
      {"the second link of a chain through two folders", plain / "first.db", sticky / "hop.db",
       victim.string()},
      {"after the user's own link in the same folder", sticky / "own.db", sticky / "hop.db",
       victim.string()},
      {"a folder of the path", sticky / "folder" / "victim.db", sticky / "folder",
       priv.string()},
      {"the user's own link", sticky / "roots.db", {}, {}},
      {"a link of the folder's owner", nobodys / "machining.db", {}, {}},
      {"no sticky bit", plain / "nobodys.db", {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    if (k.link.empty()) {
      EXPECT_EQ(Outcome(k.path), "rows 1");
    } else {
      EXPECT_EQ(Outcome(k.path),
                "database " + k.path.string() + ": " +
                    krv::test::RefusedOpenText(k.link.string(), owner, k.points));
    }
    EXPECT_TRUE(Bytes(victim) == before);
    EXPECT_EQ(Names(priv), std::set<std::string>{"victim.db"});
  }
}

// A new database is made in the folder the rule reaches: through the user's own link for a
// folder of the path it is made in the folder the link leads to, and opens as an empty database;
// through nobody's link in a shared folder it is refused in the rule's words for a write, and
// nothing is made in the folder behind the link.
TEST_F(SharedFolderLinks, AnEmptyDatabaseIsMadeInTheFolderTheRuleReaches) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links owned by another user";
  const passwd* nobody = ::getpwuid(kLinkOwner);
  ASSERT_NE(nobody, nullptr);
  const fs::path sticky = dir_ / "sticky", priv = dir_ / "private", real = dir_ / "real";
  krv::test::MakeFolder(sticky, 01777);
  krv::test::MakeFolder(priv, 0700);
  krv::test::MakeFolder(real, 0755);
  krv::test::MakeLink(real, dir_ / "via", 0);
  krv::test::MakeLink(priv, sticky / "folder", kLinkOwner);

  provider::CreateEmptyDatabase(dir_ / "via" / "new.db");
  EXPECT_EQ(Names(real), std::set<std::string>{"new.db"});
  EXPECT_EQ(fs::file_size(real / "new.db"), 4096u);  // the header page SQLite wrote
  auto c = provider::NewConnection();
  c->Open(krv::database::ConnectionText((dir_ / "via" / "new.db").string()));
  EXPECT_EQ(krv::ToText(Scalar(*c, "SELECT count(*) FROM sqlite_master")), "0");

  EXPECT_EQ(Refusal([&] { provider::CreateEmptyDatabase(sticky / "folder" / "new.db"); }),
            krv::test::RefusedWriteText((sticky / "folder").string(), nobody->pw_name,
                                        priv.string()));
  EXPECT_TRUE(fs::is_empty(priv));
}

}  // namespace
