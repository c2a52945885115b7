/*
 * Keeps a table of doubles with sheet-style lower bounds in one row-major vector, plus one flag
 * per row that marks the row blank. Element access and the blank-flag calls go through Offset,
 * which maps the bounded indices to a vector position and raises 9 outside the bounds. CutAfter
 * shrinks the rows in place, and ToArray copies the doubles into a host array, leaving blank rows
 * Empty.
 */
#include "generation/PointTable.h"

#include <cstddef>

#include "runtime/Errors.h"

namespace krv::generation {

PointTable::PointTable(int32_t lb1, int32_t ub1, int32_t lb2, int32_t ub2)
    : allocated_(true), lb1_(lb1), lb2_(lb2), rows_(ub1 - lb1 + 1), cols_(ub2 - lb2 + 1) {
  // A count of 0, as in (0, −1, …), is allowed and gives an empty table; only a negative count
  // raises 9.
  if (rows_ < 0 || cols_ < 0) throw krv::RuntimeError(krv::err::kSubscript);
  data_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_), 0.0);
  blank_.assign(static_cast<std::size_t>(rows_), 0);
}

int32_t PointTable::LBound(int dim) const {
  if (!allocated_ || (dim != 1 && dim != 2)) throw krv::RuntimeError(krv::err::kSubscript);
  return dim == 1 ? lb1_ : lb2_;
}

int32_t PointTable::UBound(int dim) const {
  if (!allocated_ || (dim != 1 && dim != 2)) throw krv::RuntimeError(krv::err::kSubscript);
  return dim == 1 ? lb1_ + rows_ - 1 : lb2_ + cols_ - 1;
}

std::size_t PointTable::Offset(int32_t r, int32_t c) const {
  // Widened to 64 bits so r − lb1 cannot overflow. Example with lb1 1, lb2 1 and 2 columns: (3, 2)
  // gives i 2, j 1, offset 5. An unallocated table has 0 rows, so every index raises here.
  const int64_t i = static_cast<int64_t>(r) - lb1_;
  const int64_t j = static_cast<int64_t>(c) - lb2_;
  if (i < 0 || i >= rows_ || j < 0 || j >= cols_) throw krv::RuntimeError(krv::err::kSubscript);
  return static_cast<std::size_t>(i) * static_cast<std::size_t>(cols_) +
         static_cast<std::size_t>(j);
}

void PointTable::SetBlank(int32_t r) {
  (void)Offset(r, lb2_);
  blank_[static_cast<std::size_t>(r - lb1_)] = 1;
}

bool PointTable::IsBlank(int32_t r) const {
  (void)Offset(r, lb2_);
  return blank_[static_cast<std::size_t>(r - lb1_)] != 0;
}

void PointTable::CutAfter(int32_t ub) {
  const int32_t rows = ub - lb1_ + 1;
  if (!allocated_ || rows < 0 || rows > rows_) throw krv::RuntimeError(krv::err::kSubscript);
  rows_ = rows;
  // Rows are stored one after another, so shrinking the vector keeps the leading rows intact.
  data_.resize(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_));
  blank_.resize(static_cast<std::size_t>(rows_));
}

krv::Array PointTable::ToArray() const {
  if (!allocated_) return krv::Array();
  krv::Array a = krv::Array::Matrix(lb1_, lb1_ + rows_ - 1, lb2_, lb2_ + cols_ - 1);
  auto& out = a.elements();
  std::size_t k = 0;
  for (int32_t i = 0; i < rows_; ++i) {
    if (blank_[static_cast<std::size_t>(i)]) {
      k += static_cast<std::size_t>(cols_);  // the Array's elements start Empty
      continue;
    }
    for (int32_t j = 0; j < cols_; ++j, ++k) out[k] = krv::Value(data_[k]);
  }
  return a;
}

krv::Value PointTable::ToValue() const {
  if (!allocated_) return krv::Value();
  return krv::Value(ToArray());
}

}  // namespace krv::generation
