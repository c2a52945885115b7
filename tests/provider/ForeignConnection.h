// Another program's connection to a database file: plain SQLite, without the provider and its
// checks, for the tests that show what SQLite itself does with a file the provider refuses.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace krv::test {

/// Runs `sql` on `file` through a connection of another program.
inline void RunForeign(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << sql << ": " << (error != nullptr ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

/// Writes at `log` the -wal of another database in WAL mode (`other`, removed again) whose pages
/// are 8192 bytes: its log, copied while it still holds the database's one row.
inline void WriteLogOf8192BytePages(const std::filesystem::path& other,
                                    const std::filesystem::path& log) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA page_size = 8192; PRAGMA journal_mode = WAL; CREATE TABLE q(a); "
                         "INSERT INTO q VALUES(1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::filesystem::copy_file(other.string() + "-wal", log);
  sqlite3_close(db);
  std::filesystem::remove(other);
}

}  // namespace krv::test
