// Writes of another program on a database file: plain SQLite, without the provider's table
// definitions and their checks, as a program that does not know them writes.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace krv::test {

/// Runs `sql` (one or more statements) on `file` with CHECK constraints ignored.
inline void WriteAsAnotherProgram(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, ("PRAGMA ignore_check_constraints = 1; " + sql).c_str(), nullptr,
                              nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error != nullptr ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

}  // namespace krv::test
