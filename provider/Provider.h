// provider/Provider.h: the database provider on SQLite, behind host/Database.h.
//
// The host stand-in creates the program's database objects here: the automation objects
// "ADODB.Connection" and "ADODB.Recordset", the catalogue (registry number 8) and the table
// object (registry number 9). Connections open existing SQLite files only; the provider
// never creates a database file (CreateEmptyDatabase is for tests and the workbench; it makes
// a new file, never through a link).
//
// Hostile input: a file without SQLite's 16-byte header is refused on open (an empty file is the
// empty database SQLite takes it for); ATTACH and DETACH are denied by the connection's authorizer
// and VACUUM (whose INTO form writes a new file, and which SQLite runs without asking the
// authorizer) is refused before it is prepared. A text holding a NUL character is refused when it
// is bound (SQLite's length() stops at the NUL, so a TEXT(n) check would see only its start); every
// other text is measured whole, in characters. A NaN or infinite Double is refused when it is bound
// (SQLite would store NaN as NULL). Only a regular file is opened: a FIFO (which would keep the
// open waiting for a writer), a device or a directory is refused with what it is. A file whose mode
// lets nobody write it opens read-only, for root too. A text read from a file that is not valid
// UTF-8 or holds a NUL character is refused where it is read, with the table, the column and the
// row in the message; so is a number that is not finite (SQLite keeps infinities, which no column
// of the program holds).
//
// Files of unknown origin: every connection runs SQLite in its defensive mode, trusts no
// function in the file's schema, takes no attached file, and lets a statement call only the
// SQL functions the program's own statements and table definitions use (kProgramFunctions).
// The authorizer refuses any other by name where a statement, a view or a trigger calls it
// ("not authorized to use function: instr"). A CHECK, a generated column or an index of the
// file SQLite reads with the schema, where no authorizer is asked: so every other function
// SQLite has is replaced on the connection by a stand-in, marked innocuous so that the file's
// schema stays readable, which refuses where it is called, naming itself ("the SQL function
// instr() is not allowed: the program does not use it"). The table-valued JSON functions
// json_each and json_tree, which no authorizer is asked about, are replaced by stand-ins that
// refuse so where a statement reads them. COUNT is replaced by a count of the same results
// that SQLite runs row by row: its own count of a whole table is one step over a whole b-tree,
// which nothing stopped (an index whose pages form a DAG made it run for hours). No step of a
// statement can then take longer than a pass over one value, whose length is capped
// (kValueLimitBytes), or a sort in memory under the heap cap. Temporary storage (sorts,
// DISTINCT, temporary tables) stays in memory, under SQLite's heap cap
// (kSqliteHeapLimitBytes, set once for the process by LimitSqliteHeap where the host starts);
// a connection may grow its file by at most kFileGrowthLimitBytes; the rows of one query may
// take kResultLimitBytes in the provider.
//
// The budget of work: all statements of one user action (UserAction) on a thread share one
// budget, counted in processor time of the thread, not by the clock (kActionWorkLimit): a
// file stops at about the same point on an idle and on a busy machine. A statement run on a
// thread outside any action has a budget of its own. The budget is spent where the open
// reads the schema, where a statement is prepared (SQLite reads the schema again when another
// program changed it) and where it runs. A statement stopped by a limit ends with kProvider
// and a text that names the limit and ends with the line "処理を中止します。"; inside a
// transaction, SQLite rolls the transaction back.
//
// Links: the provider follows the symbolic links of a database path itself, every one on the
// way (the path's name, each link of a chain through several folders, a link that stands for a
// folder of the path), by the rule of runtime/LinkRule.h whether or not the kernel's own
// (fs.protected_symlinks) is on: another user's link in a folder with the sticky bit that every
// user may write is refused (kProvider), naming the link, its owner and where it points, and
// nothing of the file it points to is read or written. The walk opens the file in the folder it
// reached, and the connection holds that folder until it closes: SQLite works there.
//
// Files beside the database: SQLite keeps its journal, its log and its shared index beside the
// file the path finally names, every symbolic link followed; the provider opens that file and
// checks the files beside it in the folder held, before SQLite opens the database, each refused
// by name: a
// -journal, -wal or -shm that is a symbolic link (SQLite does not follow one there and fails
// without a cause), or no regular file (a FIFO would keep SQLite's hot-journal check waiting
// for ever). Nothing ties a journal or a log to its database but its name. A -journal whose
// first byte is not zero is a hot journal to SQLite, rolled back into the file at the first
// read; it is rolled back only when it can be the file's own. Refused are one that is no journal
// (SQLite would delete it), one whose page size differs from the file's (another database's,
// whose tables would replace this one's), one that names a super-journal (a write across
// attached databases, which this program never makes: SQLite deletes the named file after the
// rollback), one whose page size is 0 (written by SQLite before 3.5.8) or no page size of
// SQLite, and one whose rollback would grow the file by more than kFileGrowthLimitBytes (its
// "pages before" give the file's size after it: 2^30 pages made a file of 4 TB). Beside an empty
// database file SQLite deletes any journal that is not empty, unread: every such journal is
// refused, and the file is not opened, but for the one a crash inside the first write into an
// empty file leaves (a header alone, 0 pages before), which holds nothing for any database.
// Each refusal names the journal and says what it is; where it may be the file's own, a second
// line gives the sqlite3 command with which its owner rolls it back, or says what that command
// would do besides (delete the super-journal, make the file that long). A -wal beside a database
// that is not in WAL mode, one of another page size, or one holding changes beside a database
// that is, is refused: SQLite would copy its pages into the file. The program's own files use
// the rollback journal, so a read of them writes neither the file nor a file beside it.
//
// The file layer (provider/FileLayer.h): the checks above and SQLite's own opens are two opens,
// and another program may put a file in the folder between them, or swap a folder of the path
// for a link. So SQLite opens every file of every connection (and of CreateEmptyDatabase)
// through the provider's own VFS, which guarantees, whatever lands in the folders meanwhile:
// SQLite's calls on the database file and the files beside it (their opens, existence checks,
// deletions, the folder's sync) act in the folder the connection holds, and follow no link at
// their names; the database file SQLite reads is the one checked (its device and inode); the
// -journal and -wal SQLite reads pass the same checks, run on the descriptor SQLite opened, so
// what SQLite reads of their headers is what was checked; a link, FIFO, device or directory at
// the database's names (the -shm's too) is refused without waiting; SQLite deletes no file but
// the -journal, -wal and -shm of its connection's database (not even those where the checks
// refuse them beside an empty file) and opens no super-journal; no write or truncation makes a
// database file more than kFileGrowthLimitBytes longer than at its open. The action ends with
// the layer's refusal as its message, never as a success, on the connection whose call met it.
// What no check can tell: a hot journal of another database with this file's page size and none
// of the marks above (its page count within the growth limit) is taken for the file's own and
// rolled back into it; a -wal that holds changes beside a database in WAL mode cannot be told
// from the file's own, and is refused for that (another program using the database included).
// A program that owns a journal or a log may still write into it after the check, through its
// own descriptor (the layer's limits on deletions, super-journals and growth hold then too); the
// -shm's content is not checked (SQLite rebuilds a shared index no other connection holds).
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
#include <functional>
#include <string>
#include <string_view>

#include "host/Database.h"
#include "runtime/Value.h"

namespace krv::provider {

/// The processor time that the statements of one user action may take together (a form's
/// open with all its lists, a list refresh, a job load or save): far beyond any action of the
/// program (the demo's whole job takes milliseconds; the job list over 2,000,000 stored jobs
/// refreshes in about 4.5 s), well within the time a user waits for a button.
inline constexpr std::chrono::milliseconds kActionWorkLimit{10000};
/// How much memory the rows of one query may take in the provider (the cells as allocated
/// and their texts), and how much SQLite may allocate in the whole process: far beyond any
/// table of the program, so that a view without end stops well before the machine runs short.
inline constexpr std::size_t kResultLimitBytes = std::size_t{128} << 20;
inline constexpr int64_t kSqliteHeapLimitBytes = int64_t{64} << 20;
/// How much a connection may grow its database file: a saved job adds about 2 kB, the
/// program's tables start empty.
inline constexpr int64_t kFileGrowthLimitBytes = int64_t{64} << 20;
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
  /// The work budget of a user action; see kActionWorkLimit. The first connection used in an
  /// action sets the action's budget; a statement run outside any action has one of its own.
  std::chrono::milliseconds action_work_limit = kActionWorkLimit;
  /// When not 0, the work budget counted in steps of SQLite's virtual machine instead of
  /// processor time: a statement then stops at the same step on any machine, however fast or
  /// busy it is (for tests of the budget).
  int64_t action_work_steps = 0;
  /// How much memory the rows of one query may take; see kResultLimitBytes.
  std::size_t result_limit_bytes = kResultLimitBytes;
  /// For tests: called where an open has checked the file and the files beside it by name and
  /// SQLite has not yet opened them, where another program may change the folder.
  std::function<void()> after_checks;
};

/// The SQL functions a statement may call: those of the program's statements (COUNT, length,
/// last_insert_rowid) and of its table definitions' checks (typeof, abs, datetime). COUNT is
/// the provider's own, run row by row.
inline constexpr std::string_view kProgramFunctions[] = {"count", "length", "typeof", "abs",
                                                         "datetime", "last_insert_rowid"};

/// Caps SQLite's heap for the whole process at kSqliteHeapLimitBytes, once: the host calls
/// it where it starts the library. Later calls change nothing.
void LimitSqliteHeap();

/// One user action of the host (a click, an event, a macro run, with everything the library
/// does until it returns): every statement run on its thread while it lasts, on any
/// connection, spends one budget of work (OpenOptions::action_work_limit, or
/// action_work_steps, of the first connection used in it). An action begun inside another on
/// the same thread joins it; a statement on another thread is outside it.
class UserAction {
 public:
  UserAction();
  ~UserAction();
  UserAction(const UserAction&) = delete;
  UserAction& operator=(const UserAction&) = delete;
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

/// Creates an empty database file at `path`: a new file, never one that was there, and never
/// through a symbolic link at the name. The folders of the path are walked by the rule for links
/// (runtime/LinkRule.h): the user's own links are followed, another user's link in a shared
/// folder is refused in the rule's words; the file is made in the folder the walk holds, and
/// SQLite writes it there. Raises kProvider when the name is taken (by a file or a link), the
/// folder cannot be reached or the file cannot be created.
void CreateEmptyDatabase(const std::filesystem::path& path);

/// The same in a folder the caller holds: `folder` a descriptor of it (O_PATH will do),
/// `folder_path` where it is (absolute, without links, as the walk that opened it says), `name`
/// the new file's name in it (no slash).
void CreateEmptyDatabaseIn(int folder, const std::string& folder_path, const std::string& name);

}  // namespace krv::provider
