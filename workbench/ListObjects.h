// workbench/ListObjects.h: the stand-in's tables (list objects) and their sort.
//
// A table is a one-row header and the body below it. The body grows to the rows written
// below the header: it runs from the row under the header to the last non-blank row of the
// table's columns, and is one (blank) row when nothing is written, as a fresh table of the
// host keeps one body row. Structured references ("保管データ[作成日]") are resolved by
// Worksheet::Range through HeaderRowRange and DataBodyRange.
//
// Sort.Apply is a stable sort of the body rows by the keys, first key first, moving values
// and formats. The order is the host's: ascending numbers (dates included), then texts (ASCII
// case ignored unless MatchCase), then False before True, then errors; descending reverses
// that; blank keys go last either way.
//
//   auto list = workbench::AddListObject(*sheet, "保管データ", "B13:N13");
//   list->Sort()->SortFields()->Add(sheet->Range("保管データ[更新日時]"), 0, host::xlDescending, 0);
//   list->Sort()->Apply();
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Constants.h"
#include "host/ListObject.h"
#include "workbench/Address.h"

namespace krv::workbench {

class Worksheet;
class ListObject;

/// A table as the workbook file keeps it.
struct ListObjectDefinition {
  std::string name;
  std::string header;  // one row, "B13:N13"
};

/// One sort key: a sheet column of the table and its order.
struct SortKey {
  int32_t column = 0;
  int32_t order = host::xlAscending;
  friend bool operator==(const SortKey&, const SortKey&) = default;
};

class SortFields final : public host::SortFields {
 public:
  explicit SortFields(std::weak_ptr<ListObject> list) : list_(std::move(list)) {}
  void Clear() override { keys_.clear(); }
  /// The key must be one column of the table on its sheet; sort_on must be xlSortOnValues,
  /// order xlAscending or xlDescending, data_option xlSortNormal; otherwise 1004.
  void Add(const host::RangeRef& key, int32_t sort_on, int32_t order,
           int32_t data_option) override;
  int32_t Count() override { return static_cast<int32_t>(keys_.size()); }
  const std::vector<SortKey>& Keys() const { return keys_; }

 private:
  std::weak_ptr<ListObject> list_;
  std::vector<SortKey> keys_;
};

class Sort final : public host::Sort {
 public:
  explicit Sort(std::weak_ptr<ListObject> list)
      : list_(list), fields_(std::make_shared<workbench::SortFields>(list)) {}
  host::SortFieldsRef SortFields() override { return fields_; }
  /// xlYes, xlNo or xlGuess; the table's header row never moves.
  void SetHeader(int32_t header) override;
  void SetMatchCase(bool match_case) override { match_case_ = match_case; }
  /// xlSortRows (top to bottom) or xlSortColumns; only rows can be applied.
  void SetOrientation(int32_t orientation) override;
  /// xlPinYin or xlStroke (they order the keys the program uses alike).
  void SetSortMethod(int32_t method) override;
  /// Sorts the body rows. 1004 without keys, for columns orientation, with a merged area or a
  /// formula in the body, and on a protected sheet unless sorting is allowed and the body is
  /// unlocked. Raises the sheet's change event for the body.
  void Apply() override;

 private:
  std::weak_ptr<ListObject> list_;
  std::shared_ptr<workbench::SortFields> fields_;
  bool match_case_ = false;
  int32_t orientation_ = host::xlSortRows;
};

class ListObject final : public host::ListObject,
                         public std::enable_shared_from_this<ListObject> {
 public:
  /// Use AddListObject.
  ListObject(std::weak_ptr<Worksheet> sheet, std::string name, const Rect& header)
      : sheet_(std::move(sheet)), name_(std::move(name)), header_(header) {}

  std::string Name() override { return name_; }
  host::RangeRef Range() override;
  host::RangeRef HeaderRowRange() override;
  /// Nothing only when the header is the sheet's last row.
  host::RangeRef DataBodyRange() override;
  host::SortRef Sort() override { return sort_; }
  host::WorksheetRef Parent() override;

  const Rect& Header() const { return header_; }
  /// The body rows now (see the top of this file); nothing when there is no row for them.
  std::optional<Rect> Body() const;
  std::shared_ptr<Worksheet> TheSheet() const;

 private:
  friend std::shared_ptr<ListObject> AddListObject(Worksheet&, std::string, std::string_view);
  friend void AddListObjects(Worksheet&, const std::vector<ListObjectDefinition>&, size_t&);
  // Makes the table and appends it to the sheet, without checks.
  static std::shared_ptr<ListObject> Place(Worksheet& sheet, std::string name, const Rect& header);
  std::weak_ptr<Worksheet> sheet_;
  std::string name_;
  Rect header_;
  std::shared_ptr<workbench::Sort> sort_;
};

/// Places a table with its header at `header_address` (one row, "B13:N13") on `sheet`. A
/// name the sheet has already, an empty name, a name with "[" or "]", or a header that is not
/// one row of the sheet overlapping no other table → 1004. The name is found through the
/// sheet's index; the header is compared with the area of every table of the sheet now.
std::shared_ptr<ListObject> AddListObject(Worksheet& sheet, std::string name,
                                          std::string_view header_address);

/// Places `lists` on `sheet` in order, each accepted or refused exactly as AddListObject
/// would after the ones before it, in time n log n for n tables: the areas of the tables are
/// found once (placing a table writes no cell) and swept by row. `position` follows the
/// table being placed; on a refusal it names the refused one (the ones before it stay).
void AddListObjects(Worksheet& sheet, const std::vector<ListObjectDefinition>& lists,
                    size_t& position);

}  // namespace krv::workbench
