// provider/SqliteRecordset.h: the recordset and field objects. Internal to the provider.
//
// A recordset holds the rows its query returned, read when it opened: it never holds a
// statement or a lock of the file, and reading it needs no connection.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/Database.h"
#include "provider/SqliteConnection.h"

namespace krv::provider {

class SqliteRecordset final : public host::Recordset,
                              public std::enable_shared_from_this<SqliteRecordset> {
 public:
  void Open(const host::Statement& statement, const host::ConnectionRef& connection) override;
  bool IsOpen() const override { return open_; }
  bool Bof() const override;
  bool Eof() const override;
  void MoveNext() override;
  int32_t FieldCount() const override;
  host::FieldRef Fields(std::string_view name) override;
  host::FieldRef Fields(int32_t index) override;
  void Close() override;

  /// Opens on rows already read (the result of Connection::Execute).
  void Attach(QueryResult rows);
  /// Closes without error: the connection closes.
  void Detach() noexcept;
  /// The value of column `index` in the current row (the errors of Field::Value).
  krv::Value Cell(int32_t index) const;

 private:
  void RequireOpen() const;
  std::size_t RowCount() const {
    return result_.names.empty() ? 0 : result_.cells.size() / result_.names.size();
  }

  bool open_ = false;
  QueryResult result_;
  std::size_t row_ = 0;
};

}  // namespace krv::provider
