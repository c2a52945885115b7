#include "provider/SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "runtime/Convert.h"
#include "runtime/LinkRule.h"
#include "runtime/Text.h"
#include "runtime/Utf8.h"
#include "provider/ConnectionText.h"
#include "provider/DateText.h"
#include "provider/FileChecks.h"
#include "provider/FileLayer.h"
#include "provider/SqliteRecordset.h"
#include "provider/TableDefinition.h"
#include "runtime/Errors.h"

namespace krv::provider {
namespace {

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct DatabaseDeleter {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};

// What a result code of SQLite means to the user, as a line after the message; empty when
// the message says it all.
std::string_view Advice(int code) {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kFileInUse;
    case SQLITE_READONLY:
      if (code == SQLITE_READONLY_DIRECTORY)
        return "このファイルのあるフォルダーに書き込めないため、ファイルを書き換えられません。";
      return "このファイルは読み取り専用のため、書き込めません。";
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
      return kStopped;
    default:
      return {};
  }
}

// How often the progress handler runs (virtual-machine steps), how often it looks at the
// processor time spent (a look is a system call; one step may take a millisecond, a pass over
// a long value), and the depth of triggers that fire triggers.
constexpr int kProgressSteps = 100;
constexpr std::chrono::milliseconds kLookEvery{1};
constexpr int kTriggerDepth = 10;

// The provider's error: `place` (the database file, the table), SQLite's message and
// extended result code, and the advice of that code.
[[noreturn]] void RaiseSqlite(sqlite3* db, int rc, std::string_view place) {
  const std::string text(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  const int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
  std::string message =
      std::string(place) + ": " + text + " (SQLite error " + std::to_string(code) + ")";
  if (const std::string_view advice = Advice(code); !advice.empty())
    message += "\r\n" + std::string(advice);
  throw RuntimeError(host::dberr::kProvider, std::move(message));
}

[[noreturn]] void RaiseProvider(std::string text) {
  throw RuntimeError(host::dberr::kProvider, std::move(text));
}

// A statement of a connection on its way: where it runs, for the messages, and its limits.
struct Pass {
  sqlite3* db;
  std::string_view file;                 // the database file as the connection text named it
  const std::string* table;              // the table the statement names ("" for none)
  const bool* ran_out;                   // set once the statement spent what it may
  std::string work_limit;                // the limit of the budget it spends, as said
  std::size_t result_limit;              // bytes
  bool annotates;                        // gives no row when its work runs out
  const std::string* refused;            // the file layer's refusal ("" for none)
};

// "database <file>" and ", table <name>" when the statement names one.
std::string Place(const Pass& pass) {
  std::string place = "database " + std::string(pass.file);
  if (!pass.table->empty()) place += ", table " + *pass.table;
  return place;
}

// A refusal of the provider's own at the statement's place.
[[noreturn]] void Refuse(const Pass& pass, std::string_view what, std::string_view advice = {}) {
  std::string text = Place(pass) + ": " + std::string(what);
  if (!advice.empty()) text += "\r\n" + std::string(advice);
  RaiseProvider(std::move(text));
}

std::string Duration(std::chrono::milliseconds ms) {
  const auto n = ms.count();
  return n % 1000 == 0 ? std::to_string(n / 1000) + " s" : std::to_string(n) + " ms";
}

// The limit of a budget as a message says it: "10 s of processor time", or "2000000 steps of
// SQLite's virtual machine".
std::string LimitText(const WorkBudget& budget) {
  if (budget.steps) return std::to_string(budget.limit) + " steps of SQLite's virtual machine";
  return Duration(std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::nanoseconds(budget.limit))) +
         " of processor time";
}

// Whether a step failed because the statement spent the work it may.
bool RanOut(const Pass& pass, int rc) { return (rc & 0xFF) == SQLITE_INTERRUPT && *pass.ran_out; }

// The failure of a step, of a prepare or of the open's first read (SQLite reads the schema
// there): the work budget's when the progress handler stopped it, the heap cap's when memory
// ran short, the growth limit's when the file is full, SQLite's otherwise.
[[noreturn]] void RaiseStep(const Pass& pass, int rc) {
  // What the file layer refused made SQLite's call fail: its refusal names the cause.
  if (pass.refused != nullptr && !pass.refused->empty()) RaiseProvider(*pass.refused);
  if (RanOut(pass, rc))
    Refuse(pass, "the work of this action took more than its limit of " + pass.work_limit,
           kStopped);
  if ((rc & 0xFF) == SQLITE_NOMEM)
    Refuse(pass,
           "the statement needs more than the " + std::to_string(kSqliteHeapLimitBytes >> 20) +
               " MB of memory that SQLite may take, its sorts and temporary tables included "
               "(SQLite error " + std::to_string(rc) + ")",
           kStopped);
  if ((rc & 0xFF) == SQLITE_FULL)
    Refuse(pass,
           "the file would grow by more than " + std::to_string(kFileGrowthLimitBytes >> 20) +
               " MB, or the disk is full (SQLite error " + std::to_string(rc) + ")",
           kStopped);
  RaiseSqlite(pass.db, rc, Place(pass));
}

[[noreturn]] void RaiseTooLarge(const Pass& pass) {
  Refuse(pass,
         "the rows of the statement take more than " +
             std::to_string(pass.result_limit >> 20) + " MB of memory",
         kStopped);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "SELECT @@IDENTITY", blanks and a final ";" allowed, keywords in any case.
bool IsIdentityQuery(std::string_view sql) {
  while (!sql.empty() && (IsSpace(sql.back()) || sql.back() == ';')) sql.remove_suffix(1);
  while (!sql.empty() && IsSpace(sql.front())) sql.remove_prefix(1);
  constexpr std::string_view kSelect = "SELECT";
  if (sql.size() < kSelect.size() ||
      !krv::EqualsIgnoringAsciiCase(sql.substr(0, kSelect.size()), kSelect))
    return false;
  sql.remove_prefix(kSelect.size());
  if (sql.empty() || !IsSpace(sql.front())) return false;
  while (!sql.empty() && IsSpace(sql.front())) sql.remove_prefix(1);
  return krv::EqualsIgnoringAsciiCase(sql, "@@IDENTITY");
}

void Bind(const Pass& pass, sqlite3_stmt* stmt, const std::vector<krv::Value>& params) {
  const int count = sqlite3_bind_parameter_count(stmt);
  if (static_cast<std::size_t>(count) != params.size())
    throw RuntimeError(err::kInvalidArgument,
                       "the statement has " + std::to_string(count) + " placeholders for " +
                           std::to_string(params.size()) + " values");
  for (int i = 1; i <= count; ++i) {
    const krv::Value& v = params[static_cast<std::size_t>(i - 1)];
    int rc = SQLITE_OK;
    switch (v.kind()) {
      case Kind::Null: rc = sqlite3_bind_null(stmt, i); break;
      case Kind::Boolean: rc = sqlite3_bind_int(stmt, i, v.AsBoolean() ? 1 : 0); break;
      case Kind::Integer: rc = sqlite3_bind_int(stmt, i, v.AsInteger()); break;
      case Kind::Long: rc = sqlite3_bind_int(stmt, i, v.AsLong()); break;
      case Kind::Double:
        // SQLite stores a bound NaN as NULL and infinities as real values: neither is a number
        // the database holds.
        if (!std::isfinite(v.AsDouble()))
          Refuse(pass, "value " + std::to_string(i) +
                           " of the statement: data type mismatch (not a finite number)");
        rc = sqlite3_bind_double(stmt, i, v.AsDouble());
        break;
      case Kind::Date: {
        const std::string text = DateToStoredText(v.AsDate());
        rc = sqlite3_bind_text(stmt, i, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
        break;
      }
      case Kind::String: {
        const std::string& s = v.AsString();
        if (s.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
          throw RuntimeError(err::kOverflow, "text too long for the database");
        // SQLite's length() stops at a NUL, so a TEXT(n) check would count only the part
        // before it: a text holding a NUL character is refused, and every stored text is
        // measured whole.
        if (s.find('\0') != std::string::npos)
          Refuse(pass, "value " + std::to_string(i) +
                           " of the statement: a text holding a NUL character cannot be stored");
        // The Statement outlives the step: SQLite may use the text where it lies.
        rc = sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        break;
      }
      default:
        throw RuntimeError(err::kTypeMismatch,
                           "value " + std::to_string(i) + " of the statement cannot be stored");
    }
    if (rc != SQLITE_OK) RaiseSqlite(pass.db, rc, Place(pass));
  }
}

// How a column's values read, by the type its table declares.
enum class ColumnType { Stored, Text, Double, Boolean, Date, Long };

ColumnType TypeOf(const char* declared) {
  if (declared == nullptr) return ColumnType::Stored;  // an expression: read as stored
  std::string_view t(declared);
  t = t.substr(0, t.find('('));
  while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
  if (krv::EqualsIgnoringAsciiCase(t, "TEXT")) return ColumnType::Text;
  if (krv::EqualsIgnoringAsciiCase(t, "DOUBLE")) return ColumnType::Double;
  if (krv::EqualsIgnoringAsciiCase(t, "BIT")) return ColumnType::Boolean;
  if (krv::EqualsIgnoringAsciiCase(t, "DATETIME")) return ColumnType::Date;
  if (krv::EqualsIgnoringAsciiCase(t, "INTEGER") || krv::EqualsIgnoringAsciiCase(t, "COUNTER"))
    return ColumnType::Long;
  return ColumnType::Stored;
}

krv::Value IntegerValue(sqlite3_int64 n) {
  if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
    return krv::Value(static_cast<int32_t>(n));
  return krv::Value(static_cast<double>(n));
}

krv::Value TextValue(sqlite3_stmt* stmt, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return krv::Value(std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col))));
}

// The value as its storage class gives it: what any column holds that its declared type
// does not describe (a file written by another program, an expression).
krv::Value StoredValue(sqlite3_stmt* stmt, int col) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: return IntegerValue(sqlite3_column_int64(stmt, col));
    case SQLITE_FLOAT: return krv::Value(sqlite3_column_double(stmt, col));
    case SQLITE_NULL: return krv::Value::Null();
    default: return TextValue(stmt, col);  // text; a blob as its bytes
  }
}

krv::Value ReadCell(sqlite3_stmt* stmt, int col, ColumnType type) {
  const int stored = sqlite3_column_type(stmt, col);
  if (stored == SQLITE_NULL) return krv::Value::Null();
  const bool number = stored == SQLITE_INTEGER || stored == SQLITE_FLOAT;
  switch (type) {
    case ColumnType::Text:
      if (stored == SQLITE_TEXT) return TextValue(stmt, col);
      break;
    case ColumnType::Double:
      if (number) return krv::Value(sqlite3_column_double(stmt, col));
      break;
    case ColumnType::Boolean:
      if (number) return krv::Value(sqlite3_column_double(stmt, col) != 0);
      break;
    case ColumnType::Date:
      if (stored == SQLITE_TEXT) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        const std::string_view text(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
        if (const auto serial = StoredTextToDate(text)) return krv::Value::Date(*serial);
      }
      break;
    case ColumnType::Long:
      if (stored == SQLITE_INTEGER) return IntegerValue(sqlite3_column_int64(stmt, col));
      break;
    case ColumnType::Stored: break;
  }
  return StoredValue(stmt, col);
}

// Whether `name` is one of the SQL functions the program's statements call (SQLite names
// functions without regard to ASCII case).
bool IsProgramFunction(const char* name) {
  return name != nullptr &&
         std::any_of(std::begin(kProgramFunctions), std::end(kProgramFunctions),
                     [&](std::string_view f) { return krv::EqualsIgnoringAsciiCase(f, name); });
}

// The stand-in of an SQL function the program does not use, its name as user data: it only
// refuses, naming itself. A view or a trigger of the file that calls it is refused by the
// authorizer; a CHECK, a generated column or an index, which SQLite reads with the schema
// where no authorizer is asked, calls the stand-in where the statement runs. Marked
// deterministic and innocuous (it is), it keeps such a schema readable for the file's other
// tables.
void RefusedFunction(sqlite3_context* context, int, sqlite3_value**) {
  const auto* name = static_cast<const char*>(sqlite3_user_data(context));
  const std::string text =
      "the SQL function " + std::string(name) + "() is not allowed: the program does not use it";
  sqlite3_result_error(context, text.c_str(), static_cast<int>(text.size()));
}

// The count of rows, or of values not Null, that replaces SQLite's own on every connection.
// SQLite counts the rows of a whole table (COUNT(*) of one table, also where the list's count
// wraps a query) with its own count in one step over the smallest b-tree of the table, which
// polls neither the progress handler nor the budget; a file whose index pages all point to the
// next page (a DAG) made that step run for hours. This count is an ordinary aggregate, which
// SQLite runs row by row in steps the progress handler sees. It serves as a window function
// too, as SQLite's does.
void CountStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
  auto* n = static_cast<sqlite3_int64*>(sqlite3_aggregate_context(context, sizeof(sqlite3_int64)));
  if (n == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  if (argc == 0 || sqlite3_value_type(argv[0]) != SQLITE_NULL) ++*n;
}
void CountInverse(sqlite3_context* context, int argc, sqlite3_value** argv) {
  auto* n = static_cast<sqlite3_int64*>(sqlite3_aggregate_context(context, sizeof(sqlite3_int64)));
  if (n != nullptr && (argc == 0 || sqlite3_value_type(argv[0]) != SQLITE_NULL)) --*n;
}
void CountValue(sqlite3_context* context) {
  const auto* n = static_cast<sqlite3_int64*>(sqlite3_aggregate_context(context, 0));
  sqlite3_result_int64(context, n != nullptr ? *n : 0);
}

int ReplaceCount(sqlite3* db) {
  for (const int args : {0, 1}) {
    const int rc = sqlite3_create_window_function(
        db, "count", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
        CountStep, CountValue, CountValue, CountInverse, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// The table-valued functions of SQLite that a file's view or trigger may call (the JSON
// functions json_each and json_tree; SQLite refuses its other virtual tables there itself,
// "unsafe use of virtual table"), replaced on every connection by a stand-in that refuses
// where a statement would read it, naming itself as the stand-ins of the other functions do.
// The stand-in declares the columns of the JSON functions, so that a statement naming them
// reaches the refusal.
constexpr const char* kTableFunctions[] = {"json_each", "json_tree"};

struct RefusedTable {
  sqlite3_vtab base;  // first: SQLite sees this
  const char* name;
};

int RefusedTableConnect(sqlite3* db, void* name, int, const char* const*, sqlite3_vtab** table,
                        char**) {
  const int rc = sqlite3_declare_vtab(
      db, "CREATE TABLE x(key, value, type, atom, id, parent, fullkey, path, json HIDDEN, "
          "root HIDDEN)");
  if (rc != SQLITE_OK) return rc;
  sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
  auto* refused = static_cast<RefusedTable*>(sqlite3_malloc(sizeof(RefusedTable)));
  if (refused == nullptr) return SQLITE_NOMEM;
  *refused = RefusedTable{{}, static_cast<const char*>(name)};
  *table = &refused->base;
  return SQLITE_OK;
}

int RefusedTablePlan(sqlite3_vtab* table, sqlite3_index_info*) {
  const char* name = reinterpret_cast<RefusedTable*>(table)->name;
  sqlite3_free(table->zErrMsg);
  table->zErrMsg =
      sqlite3_mprintf("the SQL function %s() is not allowed: the program does not use it", name);
  return SQLITE_ERROR;
}

int RefusedTableDisconnect(sqlite3_vtab* table) {
  sqlite3_free(table);
  return SQLITE_OK;
}

// Never reached: no statement gets past the plan.
int RefusedTableOpen(sqlite3_vtab*, sqlite3_vtab_cursor**) { return SQLITE_ERROR; }
int RefusedTableClose(sqlite3_vtab_cursor*) { return SQLITE_OK; }
int RefusedTableFilter(sqlite3_vtab_cursor*, int, const char*, int, sqlite3_value**) {
  return SQLITE_ERROR;
}
int RefusedTableNext(sqlite3_vtab_cursor*) { return SQLITE_ERROR; }
int RefusedTableEof(sqlite3_vtab_cursor*) { return 1; }
int RefusedTableColumn(sqlite3_vtab_cursor*, sqlite3_context*, int) { return SQLITE_ERROR; }
int RefusedTableRowid(sqlite3_vtab_cursor*, sqlite3_int64*) { return SQLITE_ERROR; }

// Eponymous only (no xCreate): no file can declare a table of it.
const sqlite3_module kRefusedTableModule = {
    /* iVersion */ 0,
    /* xCreate */ nullptr,
    /* xConnect */ RefusedTableConnect,
    /* xBestIndex */ RefusedTablePlan,
    /* xDisconnect */ RefusedTableDisconnect,
    /* xDestroy */ nullptr,
    /* xOpen */ RefusedTableOpen,
    /* xClose */ RefusedTableClose,
    /* xFilter */ RefusedTableFilter,
    /* xNext */ RefusedTableNext,
    /* xEof */ RefusedTableEof,
    /* xColumn */ RefusedTableColumn,
    /* xRowid */ RefusedTableRowid,
    /* xUpdate … xShadowName */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr};

// Replaces on `db` every SQL function SQLite has, but the program's, by RefusedFunction.
int ReplaceOtherFunctions(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA function_list", -1, &raw, nullptr);
  const StatementPtr stmt(raw);
  if (rc != SQLITE_OK) return rc;
  std::set<std::string> names;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
    if (const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)))
      if (!IsProgramFunction(name)) names.insert(name);
  if (rc != SQLITE_DONE) return rc;
  for (const std::string& name : names) {
    char* user_data = ::strdup(name.c_str());
    if (user_data == nullptr) return SQLITE_NOMEM;
    rc = sqlite3_create_function_v2(db, name.c_str(), -1,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                    user_data, RefusedFunction, nullptr, nullptr, ::free);
    if (rc != SQLITE_OK) return rc;
  }
  for (const char* name : kTableFunctions) {
    rc = sqlite3_create_module_v2(db, name, &kRefusedTableModule, const_cast<char*>(name),
                                  nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return ReplaceCount(db);
}

// The number a pragma answers, in `value`.
int PragmaValue(sqlite3* db, const char* pragma, sqlite3_int64* value) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, pragma, -1, &raw, nullptr);
  const StatementPtr stmt(raw);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
  *value = sqlite3_column_int64(stmt.get(), 0);
  return SQLITE_OK;
}

// The first keyword of a statement, past blanks and comments.
std::string_view FirstKeyword(std::string_view sql) {
  for (std::size_t i = 0; i < sql.size();) {
    if (IsSpace(sql[i])) {
      ++i;
    } else if (sql.substr(i, 2) == "--") {
      const std::size_t end = sql.find('\n', i);
      i = end == std::string_view::npos ? sql.size() : end + 1;
    } else if (sql.substr(i, 2) == "/*") {
      const std::size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? sql.size() : end + 2;
    } else {
      std::size_t end = i;
      while (end < sql.size() && ((sql[end] >= 'A' && sql[end] <= 'Z') ||
                                  (sql[end] >= 'a' && sql[end] <= 'z')))
        ++end;
      return sql.substr(i, end - i);
    }
  }
  return {};
}

// The authorizer of every connection: no statement may attach (and so create) another
// database file, and no statement, view or trigger may call an SQL function other than the
// program's (SQLite then says "not authorized to use function: instr"). VACUUM, which SQLite
// runs without asking the authorizer and whose INTO form writes a new file, is refused before
// it is prepared. It also notes, in `table` (the
// connection's, emptied before each statement), the first table the statement itself names:
// the table it creates, writes or reads, or the view it reads; not the tables inside a view
// or a trigger, nor SQLite's own.
int Authorize(void* table, int action, const char* name, const char* function, const char*,
              const char* inside) {
  if (action == SQLITE_ATTACH || action == SQLITE_DETACH) return SQLITE_DENY;
  if (action == SQLITE_FUNCTION) return IsProgramFunction(function) ? SQLITE_OK : SQLITE_DENY;
  auto& noted = *static_cast<std::string*>(table);
  const bool names_table = action == SQLITE_READ || action == SQLITE_INSERT ||
                           action == SQLITE_UPDATE || action == SQLITE_DELETE ||
                           action == SQLITE_CREATE_TABLE;
  if (names_table && noted.empty() && inside == nullptr && name != nullptr && *name != 0 &&
      !std::string_view(name).starts_with("sqlite_"))
    noted = name;
  return SQLITE_OK;
}

// The database file a connection is about to open, found by the rule of runtime/LinkRule.h
// (SQLite keeps its journal, log and shared index beside the file the path finally names), opened
// in the folder the walk holds and checked on that descriptor. Only a regular file is a
// database: a FIFO would keep the reader waiting for a writer for ever, a device or a directory
// is no file of data; each is refused with what the path is. An empty file is the empty
// database SQLite takes it for (as `touch` makes one): it holds no schema to distrust, reading
// it writes nothing, and SQLite writes its header with the first table. Any other file without
// SQLite's header is not a database. A file whose mode lets nobody write it is opened
// read-only, also by root, who may write any file. A path that ends nowhere (a missing file, a
// link to nothing) is said to be missing; one whose links loop, so.
struct CheckedFile {
  OpenedFile file;     // the file, its folder held, and where the path leads
  FileCheck check;
  bool linked = false;  // a link was followed on the way
};

CheckedFile OpenAndCheck(const std::string& path, const std::string& shown) {
  CheckedFile out;
  // Opened non-blocking: a FIFO put in place of the file examined does not keep the open waiting.
  out.file = OpenFileByRule(path, O_RDONLY);
  const OpenedFile& file = out.file;
  if (file.refused)
    RaiseProvider("database " + shown + ": " + RefusedLinkText(*file.refused, LinkUse::Open));
  if (file.error == ENOENT || file.error == ENOTDIR)
    RaiseProvider("database " + shown + ": the file does not exist");
  if (file.error == ELOOP)
    RaiseProvider("database " + shown + ": its symbolic links lead round in a loop");
  if (file.error != 0)
    RaiseProvider("database " + shown + ": the file cannot be opened to be checked: " +
                  std::strerror(file.error));
  if (const char* what = NotAFile(file.st.st_mode))
    RaiseProvider("the database path is " + std::string(what) + ", not a file: " + shown);
  out.check = ExamineDatabase(file.fd.get());
  std::error_code ec;
  const std::filesystem::path plain = std::filesystem::absolute(path, ec).lexically_normal();
  out.linked = ec || plain.string() != file.path;
  return out;
}

// How the messages name the database and the files beside it: the database as the connection
// text named it, and the files beside it where they lie (beside the link's target for a linked
// database).
SideNames NamesOf(const CheckedFile& checked, const std::string& shown) {
  const std::string& path = checked.file.path;
  return {"database " + shown + (checked.linked ? " (linked to " + path + ")" : ""),
          checked.linked ? path : shown};
}

// Checks the files SQLite keeps beside the database under its name, in the folder the walk
// holds, before SQLite looks at them, where a refusal can name what it finds. One that is a
// symbolic link is refused: SQLite does not follow a link there and fails without a cause,
// after it made a log beside the file. One that is no regular file is refused (SQLite's check
// for a hot journal would wait for ever on a FIFO, and fail without a cause on a directory). A
// journal and a log are checked as the file layer checks them on the descriptor SQLite reads
// (JournalRefusal, WalRefusal).
void CheckSideFiles(const OpenedFile& file, const SideNames& names, const FileCheck& check) {
  for (const std::string_view suffix : {"-journal", "-wal", "-shm"}) {
    const std::string side = file.name + std::string(suffix);
    struct stat64 st {};
    if (::fstatat64(file.folder.get(), side.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode)) RaiseProvider(SideFileRefusal(names, suffix, st.st_mode));
    if (suffix == "-shm") continue;
    const FileDescriptor fd(::openat(file.folder.get(), side.c_str(),
                                     O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!fd) continue;  // SQLite says why it cannot read it
    const std::optional<std::string> refusal = suffix == "-journal"
                                                   ? JournalRefusal(fd.get(), check, names)
                                                   : WalRefusal(fd.get(), check, names);
    if (refusal) RaiseProvider(*refusal);
  }
}

// ---- Text read from the file ----------------------------------------------------------------

// Why a text cannot be read: nullptr when it is well-formed UTF-8 without a NUL character.
const char* TextFault(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  bool nul = false;
  for (std::size_t i = 0; i < n;) {
    // Eight ASCII characters without a NUL at a time: no byte with its high bit, none zero.
    constexpr uint64_t kHigh = 0x8080808080808080ULL, kOnes = 0x0101010101010101ULL;
    uint64_t w = 0;
    if (i + 8 <= n && (std::memcpy(&w, p + i, 8), ((w | (w - kOnes)) & kHigh) == 0)) {
      i += 8;
      continue;
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      nul = nul || c == 0;
      ++i;
      continue;
    }
    // The runtime's rule: a byte at or above 0x80 that starts no well-formed character (a
    // stray continuation byte, a truncated, overlong or surrogate sequence, anything beyond
    // U+10FFFF) has the size 1.
    const std::size_t len = krv::detail::CharSize(s, i);
    if (len == 1) return "the text is not valid UTF-8";
    i += len;
  }
  return nul ? "the text holds a NUL character" : nullptr;
}

// A value as a message shows it: a text quoted (a quote or backslash in it behind a
// backslash), every byte that is no printable character of well-formed UTF-8 as \xNN, at
// most about 60 bytes of it.
std::string Shown(const krv::Value& v) {
  if (v.IsNull()) return "Null";
  if (!v.IsString()) return krv::ToText(v);
  return QuotedText(v.AsString(), 59);
}

std::string Quoted(std::string_view identifier) {
  std::string out = "\"";
  for (const char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Where a column of a result comes from: its table and the table's column; empty for an
// expression.
struct ColumnSource {
  std::string database, table, column;
};

ColumnSource SourceOf(sqlite3_stmt* stmt, int col) {
  const char* database = sqlite3_column_database_name(stmt, col);
  const char* table = sqlite3_column_table_name(stmt, col);
  const char* column = sqlite3_column_origin_name(stmt, col);
  if (database == nullptr || table == nullptr || column == nullptr) return {};
  return {database, table, column};
}

// The first column of a table: the column that names its rows (ID of the job table, model of
// the end-mill table, POST_NAME of the post-processor table).
std::string FirstColumn(sqlite3* db, const ColumnSource& source) {
  const std::string sql =
      "SELECT * FROM " + Quoted(source.database) + "." + Quoted(source.table) + " LIMIT 0";
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return {};
  }
  const StatementPtr stmt(raw);
  if (sqlite3_column_count(stmt.get()) == 0) return {};
  return sqlite3_column_name(stmt.get(), 0);
}

// The first column's value of a row of `source`'s table whose column holds `value`: the same
// bytes for a text, the same number otherwise; nullopt when there is none.
std::optional<krv::Value> LookUpRow(sqlite3* db, const ColumnSource& source,
                                    const std::string& first, const krv::Value& value) {
  const bool text = value.IsString();
  const std::string column = Quoted(source.column);
  const std::string sql = "SELECT " + Quoted(first) + " FROM " + Quoted(source.database) + "." +
                          Quoted(source.table) + " WHERE " +
                          (text ? "CAST(" + column + " AS BLOB)" : column) + " = ?1 LIMIT 1";
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return std::nullopt;
  }
  const StatementPtr stmt(raw);
  const int bound =
      text ? sqlite3_bind_blob(stmt.get(), 1, value.AsString().data(),
                               static_cast<int>(value.AsString().size()), SQLITE_TRANSIENT)
           : sqlite3_bind_double(stmt.get(), 1, value.AsDouble());
  if (bound != SQLITE_OK || sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
  return ReadCell(stmt.get(), 0, TypeOf(sqlite3_column_decltype(stmt.get(), 0)));
}

// The refusal of cell `col` of the row just read (`row`, its values in `cells`): the
// database file, the table, the column and the row, named by the value of the table's first
// column.
std::string Refusal(const Pass& pass, const std::vector<ColumnSource>& sources,
                    const std::vector<std::string>& names, std::span<const krv::Value> cells,
                    std::size_t row, int col, const char* fault) {
  sqlite3* db = pass.db;
  const ColumnSource& source = sources[static_cast<std::size_t>(col)];
  const std::string nth = "row " + std::to_string(row + 1) + " of the result";
  if (source.table.empty())
    return Place(pass) + ", column " + names[static_cast<std::size_t>(col)] + ", " + nth + ": " +
           fault;
  std::string place = "database " + std::string(pass.file) + ", table " + source.table +
                      ", column " + source.column + ", row ";
  const std::string first = FirstColumn(db, source);
  std::optional<krv::Value> key;
  for (std::size_t k = 0; k < sources.size() && !key && !first.empty(); ++k)
    if (sources[k].table == source.table && sources[k].database == source.database &&
        krv::EqualsIgnoringAsciiCase(sources[k].column, first))
      key = cells[k];
  if (!key && !first.empty())
    key = LookUpRow(db, source, first, cells[static_cast<std::size_t>(col)]);
  place += key ? first + " = " + Shown(*key) : nth;
  return place + ": " + fault;
}

// The statement ready to step: the identity query and the program's table definitions
// translated, every value bound. Only one statement may be given.
StatementPtr Prepare(const Pass& pass, const host::Statement& statement) {
  sqlite3* db = pass.db;
  std::string translated;
  std::string_view sql = statement.text;
  if (IsIdentityQuery(sql)) {
    sql = "SELECT last_insert_rowid() AS \"@@IDENTITY\"";
  } else if (auto create = TranslateCreateTable(sql)) {
    translated = std::move(*create);
    sql = translated;
  }
  if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    Refuse(pass, "the statement is too long");
  if (krv::EqualsIgnoringAsciiCase(FirstKeyword(sql), "VACUUM"))
    Refuse(pass, "VACUUM is not allowed: the provider never writes another database file");
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  // A prepare reads the schema when the connection has not read it yet or another program
  // changed it: the budget may run out there too.
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
  StatementPtr stmt(raw);
  if (rc != SQLITE_OK) RaiseStep(pass, rc);
  if (!stmt) Refuse(pass, "the statement is empty");
  // Nothing but blanks and ";" may follow: a text cannot smuggle in a second statement.
  if (!std::all_of(tail, sql.data() + sql.size(), [](char c) { return IsSpace(c) || c == ';'; }))
    Refuse(pass, "only one statement can be run at a time");
  Bind(pass, stmt.get(), statement.params);
  return stmt;
}

// Why a cell read from the file cannot be given to the program: nullptr when it can.
const char* CellFault(const krv::Value& v) {
  if (v.IsString()) return TextFault(v.AsString());
  if (v.kind() == Kind::Double && !std::isfinite(v.AsDouble())) return "the number is not finite";
  return nullptr;
}

// What a text cell holds besides its bytes (the shared text's block, the allocator's
// bookkeeping), for the memory limit of a result.
constexpr std::size_t kTextOverhead = 64;

QueryResult ReadRows(const Pass& pass, sqlite3_stmt* stmt) {
  QueryResult result;
  const int columns = sqlite3_column_count(stmt);
  const auto width = static_cast<std::size_t>(columns);
  std::vector<ColumnType> types;
  for (int c = 0; c < columns; ++c) {
    result.names.emplace_back(sqlite3_column_name(stmt, c));
    types.push_back(TypeOf(sqlite3_column_decltype(stmt, c)));
  }
  std::vector<ColumnSource> sources;  // read when a cell is refused
  std::size_t text_bytes = 0;         // held by the texts read so far
  for (std::size_t row = 0;; ++row) {
    const int step = sqlite3_step(stmt);
    if (step == SQLITE_DONE) break;
    if (pass.annotates && RanOut(pass, step)) {
      // What only annotates gives nothing when its share of the work runs out.
      result.cells.clear();
      result.refused.clear();
      break;
    }
    if (step != SQLITE_ROW) RaiseStep(pass, step);
    const std::size_t start = result.cells.size();
    if (start + width > result.cells.capacity()) {
      // The cells grow by doubling; while they move, the old and the new array both count.
      const std::size_t capacity = result.cells.capacity();
      const std::size_t next = std::max(2 * capacity, start + width);
      if ((capacity + next) * sizeof(krv::Value) + text_bytes > pass.result_limit)
        RaiseTooLarge(pass);
      result.cells.reserve(next);
    }
    for (int c = 0; c < columns; ++c) {
      result.cells.push_back(ReadCell(stmt, c, types[static_cast<std::size_t>(c)]));
      if (result.cells.back().IsString())
        text_bytes += result.cells.back().AsString().size() + kTextOverhead;
    }
    if (result.cells.capacity() * sizeof(krv::Value) + text_bytes > pass.result_limit)
      RaiseTooLarge(pass);
    // Every cell is checked once, here; a refused one raises where it is read.
    for (int c = 0; c < columns; ++c) {
      const krv::Value& v = result.cells[start + static_cast<std::size_t>(c)];
      const char* fault = CellFault(v);
      if (fault == nullptr) continue;
      if (sources.empty())
        for (int k = 0; k < columns; ++k) sources.push_back(SourceOf(stmt, k));
      const std::span<const krv::Value> cells(result.cells.data() + start, width);
      result.refused.emplace_back(start + static_cast<std::size_t>(c),
                                  Refusal(pass, sources, result.names, cells, row, c, fault));
    }
  }
  return result;
}

}  // namespace

namespace {

// The processor time this thread has taken.
std::chrono::nanoseconds ThreadTime() noexcept {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The user action running on this thread: its depth of nesting, and the budget its first
// statement set. A connection used on another thread meanwhile is outside it.
struct RunningAction {
  int depth = 0;
  std::shared_ptr<WorkBudget> budget;
};
thread_local RunningAction running_action;

}  // namespace

// Charges the work of one statement from its start to its end, whichever way it ends.
class SqliteConnection::Clock {
 public:
  Clock(SqliteConnection& c, bool annotates) : c_(c), calls_(c.guard_.get()) {
    c_.StartClock(annotates);
  }
  ~Clock() { c_.StopClock(); }
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

 private:
  SqliteConnection& c_;
  GuardedCalls calls_;  // the file layer's refusals of the statement go to the connection
};

SqliteConnection::~SqliteConnection() {
  if (db_ != nullptr) CloseNow();
}

void SqliteConnection::RequireOpen() const {
  if (db_ == nullptr) throw RuntimeError(host::dberr::kObjectClosed, "the connection is closed");
}

void SqliteConnection::Open(std::string_view connection_text) {
  if (db_ != nullptr) throw RuntimeError(host::dberr::kObjectOpen, "the connection is open");
  const ConnectionSettings settings = ParseConnectionText(connection_text);
  std::string path = settings.data_source;
  if (path.find('\0') != std::string::npos)
    RaiseProvider("the database path contains a null character");
  // The path names a file and nothing else: a relative "file:..." would be read as a URI
  // (this SQLite reads URIs) and ":memory:" as a database in memory.
  if (path.front() != '/') path.insert(0, "./");
  CheckedFile checked = OpenAndCheck(path, settings.data_source);
  if (!checked.check.header) RaiseProvider("file is not a database: " + settings.data_source);
  auto guard = std::make_unique<FileGuard>();
  guard->device = checked.check.device;
  guard->inode = checked.check.inode;
  guard->names = NamesOf(checked, settings.data_source);
  if (const std::string why = PathTooLong(checked.file.path); !why.empty())
    RaiseProvider(guard->names.place + ": " + why);
  CheckSideFiles(checked.file, guard->names, checked.check);
  if (options_.after_checks) options_.after_checks();
  // SQLite opens the file and the files beside it through the provider's file layer, in the
  // folder the walk holds (provider/FileLayer.h), for the connection's life; the layer checks
  // what SQLite then reads.
  guard->folder = std::move(checked.file.folder);
  guard->path = checked.file.path;
  const GuardedCalls calls(guard.get());
  const int flags = (options_.read_only || !checked.check.writable ? SQLITE_OPEN_READONLY
                                                                   : SQLITE_OPEN_READWRITE) |
                    SQLITE_OPEN_NOFOLLOW;
  const std::string place = "database " + settings.data_source;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(guard->path.c_str(), &raw, flags, FileLayer());
  std::unique_ptr<sqlite3, DatabaseDeleter> db(raw);
  checked.file.fd.Close();  // held until SQLite opened the file: its inode could not be reused
  if (rc != SQLITE_OK && !guard->refusal.empty()) RaiseProvider(guard->refusal);
  if (rc != SQLITE_OK) RaiseSqlite(db.get(), rc, place);
  // The layer's files point to the guard until the handle closes (CloseNow, or `db` here); an
  // open that fails from here on lets the folder go after `db` closed.
  guard_ = std::move(guard);
  struct LetGoOnFailure {
    std::unique_ptr<FileGuard>& guard;
    std::unique_ptr<sqlite3, DatabaseDeleter>& db;
    bool opened = false;
    ~LetGoOnFailure() {
      if (opened) return;
      db.reset();
      guard.reset();
    }
  } let_go{guard_, db};
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), static_cast<int>(options_.busy_timeout.count()));
  table_.clear();
  sqlite3_set_authorizer(db.get(), Authorize, &table_);
  // A file from elsewhere, as SQLite advises for files of unknown origin: the defensive mode
  // (no writes to the schema or SQLite's own pages), no function with side effects in the
  // file's views, triggers and checks and none but the program's anywhere, no attached file,
  // and limits on one value and on recursive triggers.
  for (const auto& [option, on] : {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1},
                                  std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}}) {
    const int set = sqlite3_db_config(db.get(), option, on, static_cast<int*>(nullptr));
    if (set != SQLITE_OK) RaiseSqlite(db.get(), set, place);
  }
  sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, kValueLimitBytes);
  sqlite3_limit(db.get(), SQLITE_LIMIT_TRIGGER_DEPTH, kTriggerDepth);
  // The same work on every file (SQLite's list of functions), before the budget counts.
  if (const int replaced = ReplaceOtherFunctions(db.get()); replaced != SQLITE_OK)
    RaiseSqlite(db.get(), replaced, place);
  // Every kProgressSteps virtual-machine steps the handler looks at the work spent.
  sqlite3_progress_handler(db.get(), kProgressSteps, &SqliteConnection::OnProgress, this);
  file_ = settings.data_source;
  int probe = SQLITE_OK;
  std::string limit;
  {
    const Clock clock(*this, false);
    limit = BudgetLimit();
    // Opening reads nothing; the first read (of the schema, where the budget may run out)
    // tells a database from any other file. Temporary storage stays in memory, under SQLite's
    // heap cap; the file may grow by kFileGrowthLimitBytes from its size now.
    sqlite3_int64 pages = 0, page_size = 0;
    probe = sqlite3_exec(db.get(), "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    if (probe == SQLITE_OK) probe = PragmaValue(db.get(), "PRAGMA page_count", &pages);
    if (probe == SQLITE_OK) probe = PragmaValue(db.get(), "PRAGMA page_size", &page_size);
    if (probe == SQLITE_OK && page_size > 0) {
      const std::string growth = "PRAGMA max_page_count = " +
                                 std::to_string(pages + kFileGrowthLimitBytes / page_size);
      probe = sqlite3_exec(db.get(), growth.c_str(), nullptr, nullptr, nullptr);
    }
  }
  if (probe != SQLITE_OK) {
    const Pass pass{db.get(), file_, &table_, &ran_out_, limit, options_.result_limit_bytes,
                    false, &guard_->refusal};
    RaiseStep(pass, probe);
  }
  RaiseLayerRefusal();
  db_ = db.release();
  let_go.opened = true;
}

void SqliteConnection::RaiseLayerRefusal() const {
  if (guard_ && !guard_->refusal.empty()) RaiseProvider(guard_->refusal);
}

void SqliteConnection::StartClock(bool annotates) {
  const auto fresh = [this] {
    const bool steps = options_.action_work_steps > 0;
    return std::make_shared<WorkBudget>(WorkBudget{
        steps, steps ? options_.action_work_steps
                     : std::chrono::nanoseconds(options_.action_work_limit).count()});
  };
  if (running_action.depth > 0) {
    if (!running_action.budget) running_action.budget = fresh();
    budget_ = running_action.budget;
  } else {
    budget_ = fresh();  // outside any action, every statement has a budget of its own
  }
  ran_out_ = false;
  if (guard_) guard_->refusal.clear();
  next_look_ = {};
  started_ = WorkNow();
  const int64_t left = std::max<int64_t>(budget_->limit - budget_->spent, 0);
  stop_at_ = started_ + (annotates ? left / 2 : left);
}

int64_t SqliteConnection::WorkNow() const noexcept {
  return budget_ && budget_->steps ? steps_ : ThreadTime().count();
}

std::string SqliteConnection::BudgetLimit() const { return LimitText(*budget_); }

void SqliteConnection::StopClock() noexcept {
  if (budget_) budget_->spent += WorkNow() - started_;
}

int SqliteConnection::OnProgress(void* connection) {
  auto& self = *static_cast<SqliteConnection*>(connection);
  if (!self.budget_) return 0;
  if (self.budget_->steps) {
    self.steps_ += kProgressSteps;
    if (self.steps_ < self.stop_at_) return 0;
  } else {
    const auto now = std::chrono::steady_clock::now();
    if (now < self.next_look_) return 0;
    self.next_look_ = now + kLookEvery;
    if (ThreadTime().count() < self.stop_at_) return 0;
  }
  self.ran_out_ = true;
  return 1;
}

UserAction::UserAction() {
  if (running_action.depth++ == 0) running_action.budget.reset();
}

UserAction::~UserAction() {
  if (--running_action.depth == 0) running_action.budget.reset();
}

void LimitSqliteHeap() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_hard_heap_limit64(kSqliteHeapLimitBytes); });
}

host::RecordsetRef SqliteConnection::Execute(const host::Statement& statement,
                                             int32_t* records_affected) {
  RequireOpen();
  const Clock clock(*this, statement.annotates);
  table_.clear();
  const Pass pass{db_, file_, &table_, &ran_out_, BudgetLimit(),
                  options_.result_limit_bytes, statement.annotates, &guard_->refusal};
  const StatementPtr stmt = Prepare(pass, statement);
  if (sqlite3_column_count(stmt.get()) > 0) {
    auto rs = std::make_shared<SqliteRecordset>();
    rs->Attach(ReadRows(pass, stmt.get()));
    RaiseLayerRefusal();
    Register(rs);
    if (records_affected != nullptr) *records_affected = -1;
    return rs;
  }
  const sqlite3_int64 changed_before = sqlite3_total_changes64(db_);
  for (;;) {
    const int step = sqlite3_step(stmt.get());
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) RaiseStep(pass, step);
  }
  RaiseLayerRefusal();
  // The rows of this statement alone: not those its triggers wrote. SQLite keeps the count of
  // the last INSERT, UPDATE or DELETE through any other statement, which changed no row.
  if (records_affected != nullptr)
    *records_affected = sqlite3_total_changes64(db_) == changed_before
                            ? 0
                            : static_cast<int32_t>(sqlite3_changes64(db_));
  return nullptr;
}

QueryResult SqliteConnection::Query(const host::Statement& statement,
                                    const std::shared_ptr<SqliteRecordset>& rs) {
  RequireOpen();
  const Clock clock(*this, statement.annotates);
  table_.clear();
  const Pass pass{db_, file_, &table_, &ran_out_, BudgetLimit(),
                  options_.result_limit_bytes, statement.annotates, &guard_->refusal};
  const StatementPtr stmt = Prepare(pass, statement);
  if (sqlite3_column_count(stmt.get()) == 0) Refuse(pass, "the statement returns no rows");
  QueryResult result = ReadRows(pass, stmt.get());
  RaiseLayerRefusal();
  Register(rs);
  return result;
}

void SqliteConnection::Register(const std::shared_ptr<SqliteRecordset>& rs) {
  std::erase_if(recordsets_, [](const auto& w) { return w.expired(); });
  recordsets_.push_back(rs);
}

void SqliteConnection::Run(const char* sql) {
  RequireOpen();
  const Clock clock(*this, false);
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  const Pass pass{db_, file_, &table_, &ran_out_, BudgetLimit(),
                  options_.result_limit_bytes, false, &guard_->refusal};
  if (rc != SQLITE_OK) RaiseStep(pass, rc);
  RaiseLayerRefusal();
}

void SqliteConnection::BeginTrans() {
  RequireOpen();
  table_.clear();
  // A read-only file cannot take the write lock: its transaction begins deferred, so that the
  // first write fails and the rollback of the caller's error handler still finds it open.
  Run(sqlite3_db_readonly(db_, "main") == 1 ? "BEGIN" : "BEGIN IMMEDIATE");
}

void SqliteConnection::CommitTrans() { Run("COMMIT"); }

void SqliteConnection::RollbackTrans() { Run("ROLLBACK"); }

bool SqliteConnection::InTransaction() const {
  return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

void SqliteConnection::Close() {
  RequireOpen();
  CloseNow();
}

void SqliteConnection::CloseNow() noexcept {
  for (const auto& w : recordsets_)
    if (const auto rs = w.lock()) rs->Detach();
  recordsets_.clear();
  // Every statement is finalised where it ran, so the file closes here; an open transaction
  // rolls back, and a log is checkpointed and deleted, in the connection's folder.
  const GuardedCalls calls(guard_.get());
  sqlite3_close_v2(db_);
  db_ = nullptr;
  // The folder is let go with the file (a statement left unfinalised would keep it open).
  if (!FilesOpenFor(guard_.get())) guard_.reset();
}

int64_t SqliteConnection::LastInsertId() const {
  RequireOpen();
  return sqlite3_last_insert_rowid(db_);
}

}  // namespace krv::provider
