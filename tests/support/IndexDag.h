// tests/support/IndexDag.h: a database from elsewhere whose index b-tree is a DAG: every
// interior page points all its children at the same page of the next level, so a walk of the
// index visits the one leaf page about 372^depth times (4096-byte pages). The file is small
// (one page per level); a count of the index's entries with SQLite's own count, which walks the
// whole b-tree in one step, took 17 s and more at depth 3 and hours at depth 4.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace krv::test {

namespace index_dag {

/// One page of an index b-tree: `interior` (type 2, every child `child`) or a leaf (type 10);
/// cells of the record (NULL, k) for k = 1, 2, …, packed from the page's end.
inline std::string Page(int64_t page_size, bool interior, uint32_t child) {
  std::string page(static_cast<std::size_t>(page_size), '\0');
  const std::size_t header = interior ? 12 : 8;
  // A cell: [child page, 4 bytes] payload length 4, the record: header length 3, NULL, an
  // integer of one byte, the byte.
  const std::size_t cell = interior ? 9 : 5;
  const std::size_t cells = (page.size() - header) / (cell + 2);
  std::size_t top = page.size();
  for (std::size_t i = 0; i < cells; ++i) {
    top -= cell;
    std::size_t at = top;
    if (interior) {
      for (int b = 3; b >= 0; --b) page[at++] = static_cast<char>((child >> (8 * b)) & 0xFF);
    }
    const char record[] = {4, 3, 0, 1, static_cast<char>(1 + i % 120)};
    for (const char c : record) page[at++] = c;
    page[header + 2 * i] = static_cast<char>(top >> 8);
    page[header + 2 * i + 1] = static_cast<char>(top & 0xFF);
  }
  page[0] = interior ? 0x02 : 0x0A;
  page[3] = static_cast<char>(cells >> 8);
  page[4] = static_cast<char>(cells & 0xFF);
  page[5] = static_cast<char>(top >> 8);
  page[6] = static_cast<char>(top & 0xFF);
  if (interior)
    for (int b = 0; b < 4; ++b) page[8 + b] = static_cast<char>((child >> (8 * (3 - b))) & 0xFF);
  return page;
}

inline int64_t Number(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  int64_t n = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    n = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return n;
}

}  // namespace index_dag

/// Adds to `file` (written as another program, through SQLite itself) the index "krv_dag" on
/// `table`(`column`) and rewrites it into a DAG of `depth` interior levels (1 or more) above
/// one leaf page: its root page and `depth` new pages at the file's end. Reads that use the
/// table's own b-tree are unchanged; a walk of the index meets the same entries again and
/// again.
inline void MakeIndexDag(const std::filesystem::path& file, const std::string& table,
                         const std::string& column, int depth) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, ("CREATE INDEX krv_dag ON " + table + "(" + column + ")").c_str(), nullptr,
                   nullptr, nullptr) != SQLITE_OK) {
    const std::string error = db != nullptr ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    throw std::runtime_error("the index cannot be made: " + error);
  }
  const int64_t page_size = index_dag::Number(db, "PRAGMA page_size");
  const int64_t pages = index_dag::Number(db, "PRAGMA page_count");
  const int64_t root =
      index_dag::Number(db, "SELECT rootpage FROM sqlite_master WHERE name = 'krv_dag'");
  sqlite3_close(db);
  if (page_size <= 0 || pages <= 0 || root <= 1 || depth < 1)
    throw std::runtime_error("the index cannot be made into a DAG");
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  const auto write_page = [&](int64_t number, const std::string& bytes) {
    f.seekp((number - 1) * page_size);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  // Level 1 is the root; level k + 1 is page pages + k; the leaf follows the last level.
  for (int level = 1; level <= depth; ++level) {
    const int64_t page = level == 1 ? root : pages + level - 1;
    write_page(page, index_dag::Page(page_size, true, static_cast<uint32_t>(pages + level)));
  }
  write_page(pages + depth, index_dag::Page(page_size, false, 0));
  // The header's count of pages (offset 28, big-endian), valid beside its change counter.
  const uint32_t total = static_cast<uint32_t>(pages + depth);
  const char count[] = {static_cast<char>(total >> 24), static_cast<char>((total >> 16) & 0xFF),
                        static_cast<char>((total >> 8) & 0xFF), static_cast<char>(total & 0xFF)};
  f.seekp(28);
  f.write(count, sizeof count);
  if (!f) throw std::runtime_error("the DAG cannot be written");
}

}  // namespace krv::test
