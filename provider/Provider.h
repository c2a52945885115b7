// provider/Provider.h: the database provider on SQLite, behind host/Database.h.
//
// The host stand-in creates the program's database objects here: the automation objects
// "ADODB.Connection" and "ADODB.Recordset", the catalogue (registry number 8) and the table
// object (registry number 9). Connections open existing SQLite files only; the provider
// never creates a database file (CreateEmptyDatabase is for tests and the workbench).
//
// Hostile input: a file without SQLite's 16-byte header (an empty file included) is refused
// on open; ATTACH and DETACH are denied by the connection's authorizer and VACUUM (whose INTO
// form writes a new file, and which SQLite runs without asking the authorizer) is refused
// before it is prepared. A text holding a NUL character is refused when it is bound (SQLite's
// length() stops at the NUL, so a TEXT(n) check would see only its start); every other text
// is measured whole, in characters. A NaN or infinite Double is refused when it is bound
// (SQLite would store NaN as NULL). Only a regular file is opened: a FIFO (which would keep
// the open waiting for a writer), a device or a directory is refused with what it is. A file
// whose mode lets nobody write it opens read-only, for root too. A text read from a file that
// is not valid UTF-8 or holds a NUL character is refused where it is read, with the table,
// the column and the row in the message; so is a number that is not finite (SQLite keeps
// infinities, which no column of the program holds).
//
// Files of unknown origin: every connection runs SQLite in its defensive mode, trusts no
// function in the file's schema (views, triggers, checks use only SQLite's harmless
// functions), takes no attached file, caps the length of one value (kValueLimitBytes), the
// time of one statement (kStatementTimeLimit, through a progress handler) and the memory of
// one query's rows (kResultLimitBytes); SQLite's own memory in the process is capped at
// kSqliteHeapLimitBytes. A statement stopped by a limit ends with kProvider and a text that
// ends with the line "処理を中止します。"; inside a transaction, SQLite rolls the transaction back.
//
// Every failure of an open connection names the database file as the connection text named
// it and the table the statement names, where it names one ("database <file>, table <name>:
// <what> (SQLite error <code>)"); a file another program holds locked adds a line saying so
// and to try again, a read-only file one saying it cannot be written.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "host/Database.h"
#include "runtime/Value.h"

namespace krv::provider {

/// How long one statement may run (its rows read, for a query) before the provider stops
/// it: far beyond any statement of the program (milliseconds on a job table of thousands of
/// rows), well within the time a user waits for a button.
inline constexpr std::chrono::milliseconds kStatementTimeLimit{10000};
/// How much memory the rows of one query may take in the provider (the cells as allocated
/// and their texts), and how much SQLite may allocate in the whole process: far beyond any
/// table of the program, so that a view without end stops well before the machine runs short.
inline constexpr std::size_t kResultLimitBytes = std::size_t{128} << 20;
inline constexpr int64_t kSqliteHeapLimitBytes = int64_t{64} << 20;
/// The longest text or blob a statement may read or build (SQLite's SQLITE_LIMIT_LENGTH).
inline constexpr int kValueLimitBytes = 16 << 20;

/// How connections open their files.
struct OpenOptions {
  /// Opens every file read-only: it opens, reads, and fails at the first write as a
  /// write-protected file does (a file whose mode lets nobody write it is opened so anyway).
  bool read_only = false;
  /// How long a statement waits for a file that another connection has locked before it
  /// fails with the provider's "database is locked".
  std::chrono::milliseconds busy_timeout{2000};
  /// How long one statement may run; see kStatementTimeLimit.
  std::chrono::milliseconds statement_time_limit = kStatementTimeLimit;
  /// How much memory the rows of one query may take; see kResultLimitBytes.
  std::size_t result_limit_bytes = kResultLimitBytes;
};

host::ConnectionRef NewConnection(const OpenOptions& options = {});
host::RecordsetRef NewRecordset();
/// The catalogue's connection opens with `options`.
host::CatalogRef NewCatalog(const OpenOptions& options = {});
/// A table object that names nothing yet ("" and ""), as the program creates one before it
/// walks a catalogue's tables.
host::TableRef NewTable();

/// The object of a program identifier: "ADODB.Connection" or "ADODB.Recordset" (compared
/// without regard to ASCII case); nullptr for any other, for which the caller raises 429.
krv::ObjectRef CreateAutomationObject(std::string_view prog_id, const OpenOptions& options = {});

/// Creates an empty database file at `path`. Raises kProvider when the file exists already or
/// cannot be created.
void CreateEmptyDatabase(const std::filesystem::path& path);

}  // namespace krv::provider
