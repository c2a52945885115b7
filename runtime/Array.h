// runtime/Array.h: arrays of Values with one to 60 dimensions (the macro language's limit) and
// any bounds.
//
// An Array is either unallocated (a dynamic array before its first ReDim or after Erase;
// Rank() == 0, bounds raise 9) or allocated with its bounds, the empty 0 To -1 included.
// Elements are stored row-major, the last subscript varying fastest: (r, c) and (r, c + 1)
// are neighbours, as are (i, j, k) and (i, j, k + 1). Index outside the bounds raises error
// 9, indexing with the wrong number of subscripts raises 9 as well.
//
// The one- and two-dimensional arrays (cell blocks, point tables) keep their bounds inline and
// index without a loop; only dimensions 3 and on live beside them on the heap.
//
// Sizes: more than kMaxRank dimensions (or none) raise 5; more than kMaxElements elements in
// all raise 7, before anything is allocated.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "runtime/Value.h"

namespace krv {

class Value;

class Array {
 public:
  /// The most dimensions an array can have.
  static constexpr int kMaxRank = 60;
  /// The most elements an array can hold (the host's arrays count them in 31 bits).
  static constexpr int64_t kMaxElements = INT32_MAX;

  /// One dimension's bounds, lower To upper (upper = lower - 1: no element).
  struct Bounds {
    int32_t lower, upper;
  };

  /// An unallocated dynamic array.
  Array() = default;
  /// One dimension, lb To ub (ub = lb - 1 gives an empty array).
  static Array Vector(int32_t lb, int32_t ub);
  /// Two dimensions, (lb1 To ub1, lb2 To ub2).
  static Array Matrix(int32_t lb1, int32_t ub1, int32_t lb2, int32_t ub2);
  /// A 1-based rows x cols matrix, the shape a multi-cell range reads as.
  static Array Block(int32_t rows, int32_t cols) { return Matrix(1, rows, 1, cols); }
  /// Any rank from 1 to kMaxRank: the bounds of each dimension, the first dimension first.
  static Array Shaped(std::span<const Bounds> dims);
  static Array Shaped(std::initializer_list<Bounds> dims) {
    return Shaped(std::span<const Bounds>(dims.begin(), dims.size()));
  }

  int Rank() const noexcept { return rank_; }
  bool IsAllocated() const noexcept { return rank_ != 0; }
  /// LBound/UBound of dimension dim (1-based); 9 when unallocated or dim is out of range.
  int32_t LBound(int dim = 1) const;
  int32_t UBound(int dim = 1) const;
  /// Number of elements along dim (0 for 0 To -1).
  int32_t Extent(int dim = 1) const;
  /// Total number of elements.
  std::size_t size() const noexcept { return data_.size(); }

  Value& operator()(int32_t i);
  const Value& operator()(int32_t i) const;
  Value& operator()(int32_t r, int32_t c);
  const Value& operator()(int32_t r, int32_t c) const;
  Value& operator()(int32_t i, int32_t j, int32_t k);
  const Value& operator()(int32_t i, int32_t j, int32_t k) const;
  /// The element at one subscript per dimension, any rank.
  Value& At(std::span<const int32_t> subscripts);
  const Value& At(std::span<const int32_t> subscripts) const;

  /// ReDim: new bounds, every element Empty.
  void ReDim(int32_t lb, int32_t ub);
  void ReDim(int32_t lb1, int32_t ub1, int32_t lb2, int32_t ub2);
  void ReDim(std::span<const Bounds> dims);
  /// ReDim Preserve: changes the upper bound of the last dimension only, keeping elements.
  /// Raises 9 on an unallocated array.
  void ReDimPreserve(int32_t ub_last);
  /// Erase of a fixed-size array: every element back to Empty, bounds kept.
  void Clear();
  /// Erase of a dynamic array: unallocated again.
  void Destroy();

  /// Elements in storage order (row-major), for bulk copies.
  std::vector<Value>& elements() noexcept { return data_; }
  const std::vector<Value>& elements() const noexcept { return data_; }

 private:
  std::size_t Offset(int32_t i) const;
  std::size_t Offset(int32_t r, int32_t c) const;
  std::size_t Offset(std::span<const int32_t> subscripts) const;
  // Bounds of dimension d, 0-based.
  Bounds Dim(int d) const noexcept {
    return d < 2 ? Bounds{lb_[d], ub_[d]} : more_[static_cast<std::size_t>(d - 2)];
  }
  void SetUpper(int d, int32_t ub) noexcept {
    if (d < 2) {
      ub_[d] = ub;
    } else {
      more_[static_cast<std::size_t>(d - 2)].upper = ub;
    }
  }

  int rank_ = 0;
  int32_t lb_[2] = {0, 0};  // dimensions 1 and 2
  int32_t ub_[2] = {-1, -1};
  std::vector<Bounds> more_;  // dimensions 3 to rank_
  std::vector<Value> data_;
};

}  // namespace krv
