/*
 * Implements a forward-only recordset over rows that SqliteConnection::Query read in full when the
 * recordset opened, and field objects that read one column of whatever row the recordset stands
 * on. Open hands the statement to the connection and Attach stores the QueryResult it returns;
 * Bof, Eof, MoveNext, Fields and Cell then work only on that stored result. A field holds a shared
 * pointer to its recordset, so it follows later moves and raises kObjectClosed once the recordset
 * is closed or detached.
 */
#include "provider/SqliteRecordset.h"

#include <algorithm>

#include "runtime/Text.h"
#include "runtime/Errors.h"

namespace krv::provider {
namespace {

// A column of a recordset; it reads whatever row the recordset stands on.
class SqliteField final : public host::Field {
 public:
  SqliteField(std::shared_ptr<const SqliteRecordset> rs, int32_t index, std::string name)
      : rs_(std::move(rs)), index_(index), name_(std::move(name)) {}
  std::string Name() const override { return name_; }
  krv::Value Value() const override { return rs_->Cell(index_); }

 private:
  std::shared_ptr<const SqliteRecordset> rs_;
  int32_t index_;
  std::string name_;
};

}  // namespace

void SqliteRecordset::RequireOpen() const {
  if (!open_) throw RuntimeError(host::dberr::kObjectClosed, "the recordset is closed");
}

void SqliteRecordset::Open(const host::Statement& statement,
                           const host::ConnectionRef& connection) {
  if (open_) throw RuntimeError(host::dberr::kObjectOpen, "the recordset is open");
  if (!connection) throw RuntimeError(err::kObjectNotSet);
  const auto conn = std::dynamic_pointer_cast<SqliteConnection>(connection);
  if (!conn) throw RuntimeError(err::kTypeMismatch, "not a connection of this provider");
  // shared_from_this requires that the recordset itself be owned by a shared_ptr; if Query raises,
  // Attach never runs and the recordset stays closed.
  Attach(conn->Query(statement, shared_from_this()));
}

void SqliteRecordset::Attach(QueryResult rows) {
  result_ = std::move(rows);
  row_ = 0;
  open_ = true;
}

void SqliteRecordset::Detach() noexcept {
  open_ = false;
  result_ = {};
  row_ = 0;
}

void SqliteRecordset::Close() {
  RequireOpen();
  Detach();
}

bool SqliteRecordset::Bof() const {
  RequireOpen();
  return RowCount() == 0;  // forward-only: never before the first row of a non-empty result
}

bool SqliteRecordset::Eof() const {
  RequireOpen();
  // An empty result is at Eof at once, since row_ 0 is not below 0; with 2 rows, row_ goes 0, 1, 2
  // and Eof turns true at 2.
  return row_ >= RowCount();
}

void SqliteRecordset::MoveNext() {
  // Eof checks that the recordset is open first, so a closed recordset raises kObjectClosed here
  // rather than kNoCurrentRecord.
  if (Eof()) throw RuntimeError(host::dberr::kNoCurrentRecord, "no current record");
  ++row_;
}

int32_t SqliteRecordset::FieldCount() const {
  RequireOpen();
  return static_cast<int32_t>(result_.names.size());
}

host::FieldRef SqliteRecordset::Fields(std::string_view name) {
  RequireOpen();
  const auto& names = result_.names;
  // Names match ignoring ASCII case; when two columns share a name, the first one wins.
  const auto it = std::find_if(names.begin(), names.end(), [name](const std::string& n) {
    return krv::EqualsIgnoringAsciiCase(n, name);
  });
  if (it == names.end())
    throw RuntimeError(host::dberr::kItemNotFound, "no field named " + std::string(name));
  // The field gets the column's own spelling of the name, not the spelling the caller asked for.
  return std::make_shared<SqliteField>(shared_from_this(), static_cast<int32_t>(it - names.begin()),
                                       *it);
}

host::FieldRef SqliteRecordset::Fields(int32_t index) {
  RequireOpen();
  if (index < 0 || static_cast<std::size_t>(index) >= result_.names.size())
    throw RuntimeError(host::dberr::kItemNotFound, "no field " + std::to_string(index));
  return std::make_shared<SqliteField>(shared_from_this(), index,
                                       result_.names[static_cast<std::size_t>(index)]);
}

krv::Value SqliteRecordset::Cell(int32_t index) const {
  RequireOpen();
  const std::size_t columns = result_.names.size();
  if (index < 0 || static_cast<std::size_t>(index) >= columns)
    throw RuntimeError(host::dberr::kItemNotFound, "no field " + std::to_string(index));
  if (row_ >= RowCount())
    throw RuntimeError(host::dberr::kNoCurrentRecord, "no current record");
  // Cells are stored row after row: with 3 columns, row 2 column 1 is cell 7.
  const std::size_t cell = row_ * columns + static_cast<std::size_t>(index);
  if (!result_.refused.empty()) {
    const auto& refused = result_.refused;
    // refused is ordered by cell index, so a binary search finds it; a refused cell raises its
    // stored message instead of returning a value.
    const auto it = std::lower_bound(refused.begin(), refused.end(), cell,
                                     [](const auto& r, std::size_t c) { return r.first < c; });
    if (it != refused.end() && it->first == cell)
      throw RuntimeError(host::dberr::kProvider, it->second);
  }
  return result_.cells[cell];
}

}  // namespace krv::provider
