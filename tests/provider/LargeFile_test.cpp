// A database file beyond 2 GB. The provider looks at the file itself before SQLite opens it: it
// walks the path name by name from a descriptor of each folder (runtime/LinkRule.h: each name
// opened with O_PATH | O_NOFOLLOW and examined by fstat on that descriptor, each link read
// there) and checks the file. On the 32-bit build fstat takes the file's size and inode number
// in 64 bits only with large-file support (-D_FILE_OFFSET_BITS=64, on for the whole tree);
// without it fstat of such a file fails with EOVERFLOW, the walk stops there, the link is not
// resolved and SQLite, which follows no link, cannot open the path. SQLite itself reads files
// of any size on both builds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "database/Statements.h"
#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "tests/provider/TempDatabase.h"

namespace {

namespace fs = std::filesystem;
namespace provider = krv::provider;

class LargeFile : public krv::test::TempDatabase {};

// A small database (two rows) at the start of a sparse file of 3 GB, beyond both 2^31 and the
// 32-bit range of off_t. SQLite takes the page count from the file's header (valid while its
// change counter matches the version-valid-for number, as SQLite writes them) and reads no page
// beyond it, so the bytes after the last page, all zero, are no part of the database. The file
// is opened by its own name and through the user's own link in a plain folder, which the link
// rule follows; each read gives the rows, and the file keeps its size and stays sparse.
TEST_F(LargeFile, ADatabaseBeyond2GBOpensByItsNameAndThroughTheUsersOwnLink) {
  constexpr std::uintmax_t kSize = std::uintmax_t{3} << 30;
  // The disk the file may take: its few pages, whatever the file system's block size.
  constexpr std::uintmax_t kMostOnDisk = std::uintmax_t{1} << 20;
  const fs::path db = dir_ / "machining.db";
  provider::CreateEmptyDatabase(db);
  {
    auto c = provider::NewConnection();
    c->Open(krv::database::ConnectionText(db.string()));
    c->Execute(krv::test::kCreateAllDataKrvE);
    c->Execute("INSERT INTO ALL_DATA_KRV_E(Z) VALUES(20)");
    c->Execute("INSERT INTO ALL_DATA_KRV_E(Z) VALUES(37)");
  }
  fs::resize_file(db, kSize);
  const fs::path plain = dir_ / "plain";
  fs::create_directory(plain);
  fs::permissions(plain, fs::perms(0755));
  fs::create_symlink("../machining.db", plain / "link.db");

  for (const fs::path& path : {db, plain / "link.db"}) {
    SCOPED_TRACE(path.string());
    try {
      auto c = provider::NewConnection();
      c->Open(krv::database::ConnectionText(path.string()));
      EXPECT_EQ(krv::ToDouble(Scalar(*c, "SELECT count(*) FROM ALL_DATA_KRV_E")), 2);
      EXPECT_EQ(krv::ToDouble(Scalar(*c, "SELECT Z FROM ALL_DATA_KRV_E WHERE ID = 2")), 37);
    } catch (const krv::RuntimeError& e) {
      ADD_FAILURE() << e.description();
    }
    // The plain stat of this program, as every other file call of the tree.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      ADD_FAILURE() << "stat: " << std::strerror(errno);
      continue;
    }
    EXPECT_EQ(static_cast<std::uintmax_t>(st.st_size), kSize);
    EXPECT_LE(static_cast<std::uintmax_t>(st.st_blocks) * 512, kMostOnDisk);
  }
}

}  // namespace
