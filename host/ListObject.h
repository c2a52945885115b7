// host/ListObject.h: a table (list object) on a worksheet and its sort.
//
// The job list is one such table ("保管データ", header row 13, columns B..N, body from row 14).
// Its body grows to the rows written below the header; its columns are reached by structured
// references through Worksheet::Range ("保管データ[作成日]").
#pragma once

#include <cstdint>
#include <string>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

class ListObject : public krv::Object {
 public:
  virtual std::string Name() = 0;
  /// Header and body together.
  virtual RangeRef Range() = 0;
  virtual RangeRef HeaderRowRange() = 0;
  /// The body rows; nullptr (Nothing) when the table has no body row.
  virtual RangeRef DataBodyRange() = 0;
  virtual SortRef Sort() = 0;
  virtual WorksheetRef Parent() = 0;
};

/// ListObject.Sort: the keys, the options and Apply.
class Sort : public krv::Object {
 public:
  virtual SortFieldsRef SortFields() = 0;
  virtual void SetHeader(int32_t header) = 0;  // xlYes, xlNo, xlGuess
  virtual void SetMatchCase(bool match_case) = 0;
  virtual void SetOrientation(int32_t orientation) = 0;  // xlSortRows
  virtual void SetSortMethod(int32_t method) = 0;  // xlPinYin
  /// A stable sort of the body rows by the keys, first key first.
  virtual void Apply() = 0;
};

class SortFields : public krv::Object {
 public:
  virtual void Clear() = 0;
  /// SortFields.Add(Key, SortOn, Order, DataOption): key is a column range of the table.
  virtual void Add(const RangeRef& key, int32_t sort_on, int32_t order, int32_t data_option) = 0;
  virtual int32_t Count() = 0;
};

}  // namespace krv::host
