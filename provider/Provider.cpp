/*
 * Creates the provider's objects for the host's factory calls: connections, recordsets, empty
 * table objects, and a catalogue that lists a file's tables through a connection it opens itself.
 * CreateEmptyDatabase walks to the folder by the link rule and passes the held folder to
 * CreateEmptyDatabaseIn. That function makes the file with an exclusive create and records its
 * device, inode and folder on a FileGuard. SQLite then writes the header through the file layer
 * while a GuardedCalls points the layer at that guard. On failure it removes the file it made, but
 * only if the name still leads to it.
 */
#include "provider/Provider.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/LinkRule.h"
#include "runtime/Text.h"
#include "provider/FileChecks.h"
#include "provider/FileLayer.h"
#include "provider/SqliteConnection.h"
#include "provider/SqliteRecordset.h"
#include "runtime/Errors.h"

namespace krv::provider {
namespace {

// A name and a type as the catalogue read them; default-constructed, both are empty.
class SqliteTable final : public host::Table {
 public:
  SqliteTable() = default;
  SqliteTable(std::string name, std::string type) : name_(std::move(name)), type_(std::move(type)) {}
  std::string Name() const override { return name_; }
  std::string Type() const override { return type_; }

 private:
  std::string name_;
  std::string type_;
};

class SqliteCatalog final : public host::Catalog {
 public:
  explicit SqliteCatalog(const OpenOptions& options) : options_(options) {}

  // The new connection is fully opened before it replaces the old one, so an Open that throws
  // leaves the previous connection in place.
  void SetActiveConnection(std::string_view connection_text) override {
    auto connection = std::make_shared<SqliteConnection>(options_);
    connection->Open(connection_text);
    connection_ = std::move(connection);  // a previous connection closes here
  }

  std::vector<host::TableRef> Tables() override {
    if (!connection_)
      throw RuntimeError(host::dberr::kObjectClosed, "the catalogue has no connection");
    // The schema table lists tables and views in the order they were created.
    const auto rs = connection_->Execute(
        "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY rowid");
    std::vector<host::TableRef> tables;
    for (; !rs->Eof(); rs->MoveNext()) {
      std::string name = rs->Fields(0)->Value().AsString();
      // The view test comes first: a view named "sqlite_x" is "VIEW", while the table
      // "sqlite_sequence" is "SYSTEM TABLE".
      std::string type = rs->Fields(1)->Value().AsString() == "view" ? "VIEW"
                         : name.starts_with("sqlite_")                 ? "SYSTEM TABLE"
                                                                       : "TABLE";
      tables.push_back(std::make_shared<SqliteTable>(std::move(name), std::move(type)));
    }
    return tables;
  }

 private:
  OpenOptions options_;
  host::ConnectionRef connection_;
};

}  // namespace

host::ConnectionRef NewConnection(const OpenOptions& options) {
  return std::make_shared<SqliteConnection>(options);
}

host::RecordsetRef NewRecordset() { return std::make_shared<SqliteRecordset>(); }

host::CatalogRef NewCatalog(const OpenOptions& options) {
  return std::make_shared<SqliteCatalog>(options);
}

host::TableRef NewTable() { return std::make_shared<SqliteTable>(); }

krv::ObjectRef CreateAutomationObject(std::string_view prog_id, const OpenOptions& options) {
  if (krv::EqualsIgnoringAsciiCase(prog_id, "ADODB.Connection")) return NewConnection(options);
  if (krv::EqualsIgnoringAsciiCase(prog_id, "ADODB.Recordset")) return NewRecordset();
  return nullptr;
}

void CreateEmptyDatabase(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // A path ending in "/" has an empty file name, and "." or ".." name a folder rather than a new
  // file.
  if (name.empty() || name == "." || name == "..")
    throw RuntimeError(host::dberr::kProvider, "no file name: " + path.string());
  // A bare name such as "a.db" has no parent path, so the file is made in the current folder.
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  const HeldFolder held = OpenFolderByRule(folder);
  if (held.refused)
    throw RuntimeError(host::dberr::kProvider, RefusedLinkText(*held.refused, LinkUse::Write));
  if (!held.fd)
    throw RuntimeError(host::dberr::kProvider,
                       std::string(std::strerror(held.error)) + ": " + folder);
  CreateEmptyDatabaseIn(held.fd.get(), held.path, name);
}

void CreateEmptyDatabaseIn(int folder, const std::string& folder_path, const std::string& name) {
  // For the root folder "/" and "x.db" this gives "/x.db" rather than "//x.db".
  const std::string path = (folder_path == "/" ? "/" : folder_path + "/") + name;
  // Checked before anything is created, so this refusal leaves no file behind.
  if (const std::string why = PathTooLong(path); !why.empty())
    throw RuntimeError(host::dberr::kProvider, why + ": " + path);
  // The file is made here, new (a file or a link at the name, even one to nothing, fails the
  // creation), and SQLite opens it through the file layer, which checks that SQLite's file is
  // this one; an empty file is the empty database SQLite takes it for.
  const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW |
                                                    O_CLOEXEC | O_NOCTTY | O_LARGEFILE,
                          0644);
  if (fd < 0) {
    const int error = errno;
    // EEXIST alone cannot tell a link from a file, so the name is examined without following it to
    // choose the message.
    struct stat64 st {};
    if (error == EEXIST && ::fstatat64(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
      throw RuntimeError(host::dberr::kProvider,
                         "the name is a symbolic link, and a new database is never made through "
                         "one: " + path);
    if (error == EEXIST)
      throw RuntimeError(host::dberr::kProvider, "the file exists already: " + path);
    throw RuntimeError(host::dberr::kProvider, std::string(std::strerror(error)) + ": " + path);
  }
  const FileDescriptor made_fd(fd);  // open until SQLite opened the file: its inode stays this one
  FileGuard guard;
  // The device and inode read here from the created descriptor are what the file layer requires
  // SQLite's open to match.
  const FileCheck made = ExamineDatabase(fd);
  guard.device = made.device;
  guard.inode = made.inode;
  // The guard owns its own duplicate of the folder descriptor; the caller keeps `folder`, which is
  // still needed below for the unlink.
  guard.folder = FileDescriptor(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!guard.folder)
    throw RuntimeError(host::dberr::kProvider, std::string(std::strerror(errno)) + ": " + path);
  guard.path = path;
  guard.names = {"database " + path, path};
  // Must exist before the open and outlive every SQLite call on this handle, including the closes,
  // so that the layer acts in this folder and records its refusals on this guard.
  const GuardedCalls calls(&guard);
  sqlite3* db = nullptr;
  // READWRITE without CREATE: SQLite opens only the existing file, the one just made.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                           FileLayer());
  // An SQLite file is written on its first change; this one writes the header page.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // The layer's refusal names the real cause, so it wins; otherwise SQLite's message on the
    // handle, or the code's text when no handle was made.
    std::string text = !guard.refusal.empty() ? guard.refusal
                       : db != nullptr        ? sqlite3_errmsg(db)
                                              : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    // The file made here goes again, unless another has been put at its name meanwhile.
    struct stat64 made_st {}, named {};
    // The descriptor kept open pins the inode, so a matching device and inode at the name means
    // the file is still the one made here.
    if (::fstat64(fd, &made_st) == 0 &&
        ::fstatat64(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        made_st.st_dev == named.st_dev && made_st.st_ino == named.st_ino)
      ::unlinkat(folder, name.c_str(), 0);
    // A refusal already carries its own place, so only SQLite's text gets the path and the code
    // appended.
    if (!guard.refusal.empty()) throw RuntimeError(host::dberr::kProvider, std::move(text));
    throw RuntimeError(host::dberr::kProvider,
                       text + ": " + path + " (SQLite error " + std::to_string(rc) + ")");
  }
  sqlite3_close_v2(db);
}

}  // namespace krv::provider
