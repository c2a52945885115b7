// generation/PointTable.h: the double tables of the generation (generating positions, flank
// paths, tool outlines and the point lists placed from them), kept as plain doubles with the
// bounds the sheets see. A row can be blank: it crosses into a krv::Array as Empty values,
// the separator between two polylines of a point list.
//
//   PointTable t(1, 3, 1, 2);      // rows 1 To 3, columns 1 To 2, all 0, no blank row
//   t(1, 1) = 2.5; t.SetBlank(2);
//   krv::Array a = t.ToArray();    // (1 To 3, 1 To 2): 2.5, 0 / Empty, Empty / 0, 0
//
// An index outside the bounds raises 9, as an array of the macro language does.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Value.h"

namespace krv::generation {

class PointTable {
 public:
  /// Unallocated: no bounds; ToValue() is Empty, ToArray() an unallocated array.
  PointTable() = default;
  /// Rows lb1 To ub1, columns lb2 To ub2, every element 0 (ub1 = lb1 − 1: no rows).
  PointTable(int32_t lb1, int32_t ub1, int32_t lb2, int32_t ub2);

  bool IsAllocated() const noexcept { return allocated_; }
  int32_t LBound(int dim) const;
  int32_t UBound(int dim) const;
  int32_t Rows() const noexcept { return rows_; }
  int32_t Columns() const noexcept { return cols_; }

  double& operator()(int32_t r, int32_t c) { return data_[Offset(r, c)]; }
  double operator()(int32_t r, int32_t c) const { return data_[Offset(r, c)]; }

  /// Marks row r blank: it reads as Empty values outside (its doubles are ignored).
  void SetBlank(int32_t r);
  bool IsBlank(int32_t r) const;

  /// Keeps rows lb1 To ub (ub < UBound(1)); 9 when ub is outside.
  void CutAfter(int32_t ub);

  /// The table as the macro language's array: doubles, blank rows Empty.
  krv::Array ToArray() const;
  /// ToArray() in a Value; Empty while unallocated.
  krv::Value ToValue() const;

 private:
  std::size_t Offset(int32_t r, int32_t c) const;

  bool allocated_ = false;
  int32_t lb1_ = 0, lb2_ = 0, rows_ = 0, cols_ = 0;
  std::vector<double> data_;
  std::vector<uint8_t> blank_;
};

}  // namespace krv::generation
