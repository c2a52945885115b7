#include "runtime/Array.h"

#include "runtime/Errors.h"

namespace krv {
namespace {
[[noreturn]] void Subscript() { throw RuntimeError(err::kSubscript); }

std::size_t ExtentOf(int32_t lb, int32_t ub) {
  if (ub < lb - 1) Subscript();
  return static_cast<std::size_t>(static_cast<int64_t>(ub) - lb + 1);
}
}  // namespace

Array Array::Vector(int32_t lb, int32_t ub) {
  Array a;
  a.ReDim(lb, ub);
  return a;
}

Array Array::Matrix(int32_t lb1, int32_t ub1, int32_t lb2, int32_t ub2) {
  Array a;
  a.ReDim(lb1, ub1, lb2, ub2);
  return a;
}

int32_t Array::LBound(int dim) const {
  if (dim < 1 || dim > rank_) Subscript();
  return lb_[dim - 1];
}

int32_t Array::UBound(int dim) const {
  if (dim < 1 || dim > rank_) Subscript();
  return ub_[dim - 1];
}

int32_t Array::Extent(int dim) const { return UBound(dim) - LBound(dim) + 1; }

std::size_t Array::Offset(int32_t i) const {
  if (rank_ != 1 || i < lb_[0] || i > ub_[0]) Subscript();
  return static_cast<std::size_t>(static_cast<int64_t>(i) - lb_[0]);
}

std::size_t Array::Offset(int32_t r, int32_t c) const {
  if (rank_ != 2 || r < lb_[0] || r > ub_[0] || c < lb_[1] || c > ub_[1]) Subscript();
  const auto cols = static_cast<std::size_t>(static_cast<int64_t>(ub_[1]) - lb_[1] + 1);
  return static_cast<std::size_t>(static_cast<int64_t>(r) - lb_[0]) * cols +
         static_cast<std::size_t>(static_cast<int64_t>(c) - lb_[1]);
}

Value& Array::operator()(int32_t i) { return data_[Offset(i)]; }
const Value& Array::operator()(int32_t i) const { return data_[Offset(i)]; }
Value& Array::operator()(int32_t r, int32_t c) { return data_[Offset(r, c)]; }
const Value& Array::operator()(int32_t r, int32_t c) const { return data_[Offset(r, c)]; }

void Array::ReDim(int32_t lb, int32_t ub) {
  const std::size_t n = ExtentOf(lb, ub);
  data_.assign(n, Value());
  rank_ = 1;
  lb_[0] = lb;
  ub_[0] = ub;
  lb_[1] = 0;
  ub_[1] = -1;
}

void Array::ReDim(int32_t lb1, int32_t ub1, int32_t lb2, int32_t ub2) {
  const std::size_t n = ExtentOf(lb1, ub1) * ExtentOf(lb2, ub2);
  data_.assign(n, Value());
  rank_ = 2;
  lb_[0] = lb1;
  ub_[0] = ub1;
  lb_[1] = lb2;
  ub_[1] = ub2;
}

void Array::ReDimPreserve(int32_t ub_last) {
  if (rank_ == 0) Subscript();
  if (rank_ == 1) {
    data_.resize(ExtentOf(lb_[0], ub_last));
    ub_[0] = ub_last;
    return;
  }
  const std::size_t rows = ExtentOf(lb_[0], ub_[0]);
  const std::size_t old_cols = ExtentOf(lb_[1], ub_[1]);
  const std::size_t new_cols = ExtentOf(lb_[1], ub_last);
  std::vector<Value> next(rows * new_cols);
  const std::size_t keep = old_cols < new_cols ? old_cols : new_cols;
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < keep; ++c) next[r * new_cols + c] = std::move(data_[r * old_cols + c]);
  data_ = std::move(next);
  ub_[1] = ub_last;
}

void Array::Clear() {
  for (Value& v : data_) v = Value();
}

void Array::Destroy() {
  data_.clear();
  data_.shrink_to_fit();
  rank_ = 0;
  lb_[0] = lb_[1] = 0;
  ub_[0] = ub_[1] = -1;
}

}  // namespace krv
