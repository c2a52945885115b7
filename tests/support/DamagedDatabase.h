// tests/support/DamagedDatabase.h: a SQLite file damaged as a failing disk or a copy broken off
// half way leaves it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace krv::test {

/// Overwrites the pages after the first, which hold the tables, with junk: the file still
/// opens, and a statement on a table reports a malformed database.
inline void DamageTablePages(const std::filesystem::path& file) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(4096);
  const std::string junk(8192, '\x5a');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

}  // namespace krv::test
