// tests/support/HotJournal.h: a rollback journal of SQLite written byte by byte, with the header
// fields a test chooses, as another program leaves one beside a database (or someone puts one
// there). The layout is SQLite's: a header of 28 bytes padded to the sector size (the magic, the
// count of page records, the checksum nonce, the database's size in pages when the write began,
// the sector size, the page size; big-endian), the page records (page number, the page, a
// checksum), and, for a write across several databases, the super-journal record at the end (the
// page number of the lock byte, the name, its length, the sum of its bytes, the magic again).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace krv::test {

/// What a journal holds.
struct JournalShape {
  /// The database's size in pages when the write began: the size the rollback gives the file.
  uint32_t pages_before = 1;
  /// 0, as SQLite before 3.5.8 wrote it, stands for the database's own page size.
  uint32_t page_size = 4096;
  uint32_t sector_size = 512;
  uint32_t nonce = 0x5eed;
  /// Page records: the page number and the byte that fills the page.
  std::vector<std::pair<uint32_t, char>> pages;
  /// The super-journal the journal names ("" for none).
  std::string super_journal;
  /// Where its record begins: 0 for the sector after the page records; WriteJournal leaves a
  /// hole before a record further on (a journal of gigabytes that takes no room on the disk).
  uint64_t super_journal_at = 0;
};

namespace hot_journal {

inline void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

inline constexpr char kMagic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";

/// Zeros up to the next multiple of `sector` bytes.
inline void PadToSector(std::string& out, uint32_t sector) {
  out.resize((out.size() + sector - 1) / sector * sector, '\0');
}

}  // namespace hot_journal

/// The journal's header and page records, padded to the sector after them when a super-journal
/// record follows.
inline std::string JournalRecords(const JournalShape& shape) {
  using hot_journal::Put32;
  std::string out(hot_journal::kMagic, 8);
  Put32(out, static_cast<uint32_t>(shape.pages.size()));
  Put32(out, shape.nonce);
  Put32(out, shape.pages_before);
  Put32(out, shape.sector_size);
  Put32(out, shape.page_size);
  hot_journal::PadToSector(out, shape.sector_size);
  if (!shape.pages.empty() && shape.page_size == 0)
    throw std::invalid_argument("page records need the journal's page size");
  for (const auto& [number, fill] : shape.pages) {
    Put32(out, number);
    out.append(shape.page_size, fill);
    // The nonce plus every 200th byte of the page, counted from its end.
    uint32_t sum = shape.nonce;
    for (int64_t i = int64_t{shape.page_size} - 200; i > 0; i -= 200)
      sum += static_cast<unsigned char>(fill);
    Put32(out, sum);
  }
  if (!shape.super_journal.empty()) hot_journal::PadToSector(out, shape.sector_size);
  return out;
}

/// The super-journal record at a journal's end ("" when the journal names none).
inline std::string SuperJournalRecord(const JournalShape& shape) {
  using hot_journal::Put32;
  std::string out;
  if (shape.super_journal.empty()) return out;
  // The page of the lock byte at 1 GiB, which holds no data (SQLite does not read it back).
  const uint32_t page_size = shape.page_size == 0 ? 4096 : shape.page_size;
  Put32(out, (uint32_t{1} << 30) / page_size + 1);
  out += shape.super_journal;
  Put32(out, static_cast<uint32_t>(shape.super_journal.size()));
  uint32_t sum = 0;  // SQLite adds the name's bytes as its (signed) chars
  for (const char c : shape.super_journal) sum += static_cast<uint32_t>(static_cast<int>(c));
  Put32(out, sum);
  out.append(hot_journal::kMagic, 8);
  return out;
}

/// Writes the journal `shape` describes at `at` (a database's path followed by "-journal"); it
/// is hot (its first byte is not zero).
inline void WriteJournal(const std::filesystem::path& at, const JournalShape& shape) {
  const std::string records = JournalRecords(shape);
  const std::string super = SuperJournalRecord(shape);
  std::ofstream out(at, std::ios::binary | std::ios::trunc);
  out.write(records.data(), static_cast<std::streamsize>(records.size()));
  if (shape.super_journal_at != 0) out.seekp(static_cast<std::streamoff>(shape.super_journal_at));
  out.write(super.data(), static_cast<std::streamsize>(super.size()));
  if (!out) throw std::runtime_error("the journal cannot be written: " + at.string());
}

/// Every regular file under `folder`, by its name there: its size and a hash of its bytes, or of a
/// file larger than 1 MB (a rollback may make one of terabytes, sparse on the disk) its size and
/// time of last write. A test failure shows which file changed, and how its size did.
inline std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string& kept = out[std::filesystem::relative(entry.path(), folder).string()];
    kept = std::to_string(entry.file_size()) + " bytes, ";
    if (entry.file_size() > (1u << 20)) {
      kept += "written at " + std::to_string(entry.last_write_time().time_since_epoch().count());
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      kept += "hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
  }
  return out;
}

}  // namespace krv::test
