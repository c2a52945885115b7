/*
 * Implements a runtime array of Values with one or more dimensions, each with its own lower and
 * upper bound, held in one vector in row-major order so the last subscript varies fastest. The
 * bounds of the first two dimensions are kept in lb_ and ub_, those of any further dimension in
 * more_. Every resize computes and checks its element count before data_ changes, so a bounds or
 * size error leaves the array as it was. Each subscript is checked against its dimension, and rank
 * 0 means no dimensions, on which every subscript raises.
 */
#include "runtime/Array.h"

#include "runtime/Errors.h"

namespace krv {
namespace {
[[noreturn]] void Subscript() { throw RuntimeError(err::kSubscript); }

int64_t ExtentOf(int32_t lb, int32_t ub) {
  // An upper bound one below the lower gives an empty dimension: (1, 0) has extent 0, while (1,
  // -1) raises; the 64-bit arithmetic keeps lb - 1 and ub - lb + 1 from overflowing, so
  // (INT32_MIN, INT32_MAX) gives 2^32.
  if (ub < lb - int64_t{1}) Subscript();
  return int64_t{ub} - lb + 1;
}

// The number of elements of arrays with these extents: 7 beyond what an array can hold.
std::size_t CountOf(int64_t outer, int64_t inner) {
  // Dividing instead of multiplying keeps the test itself from overflowing; an inner extent of 0
  // always gives 0.
  if (inner != 0 && outer > Array::kMaxElements / inner) throw RuntimeError(err::kOutOfMemory);
  return static_cast<std::size_t>(outer * inner);
}

// The element count of these bounds, each checked: 5 for no dimension or too many, 9 for an
// upper bound below lower − 1, 7 beyond kMaxElements.
std::size_t CountOf(std::span<const Array::Bounds> dims) {
  if (dims.empty() || dims.size() > static_cast<std::size_t>(Array::kMaxRank))
    throw RuntimeError(err::kInvalidArgument);
  int64_t extents[Array::kMaxRank];
  bool none = false;
  for (std::size_t d = 0; d < dims.size(); ++d) {
    extents[d] = ExtentOf(dims[d].lower, dims[d].upper);
    none = none || extents[d] == 0;
  }
  // The zero test comes before any product, so one empty dimension gives 0 elements even when the
  // other extents together would exceed kMaxElements.
  if (none) return 0;
  int64_t n = 1;
  // The running product is checked at each step, so the error is raised at the first dimension
  // that pushes it past kMaxElements.
  for (std::size_t d = 0; d < dims.size(); ++d) n = static_cast<int64_t>(CountOf(n, extents[d]));
  return static_cast<std::size_t>(n);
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

Array Array::Shaped(std::span<const Bounds> dims) {
  Array a;
  a.ReDim(dims);
  return a;
}

int32_t Array::LBound(int dim) const {
  if (dim < 1 || dim > rank_) Subscript();
  return Dim(dim - 1).lower;
}

int32_t Array::UBound(int dim) const {
  if (dim < 1 || dim > rank_) Subscript();
  return Dim(dim - 1).upper;
}

int32_t Array::Extent(int dim) const { return UBound(dim) - LBound(dim) + 1; }

std::size_t Array::Offset(int32_t i) const {
  // The number of subscripts must equal the rank: a two-dimensional array indexed with one
  // subscript raises.
  if (rank_ != 1 || i < lb_[0] || i > ub_[0]) Subscript();
  return static_cast<std::size_t>(static_cast<int64_t>(i) - lb_[0]);
}

std::size_t Array::Offset(int32_t r, int32_t c) const {
  if (rank_ != 2 || r < lb_[0] || r > ub_[0] || c < lb_[1] || c > ub_[1]) Subscript();
  // With bounds (1..3, 0..4), cols is 5 and element (2, 3) lies at offset 1 * 5 + 3 = 8.
  const auto cols = static_cast<std::size_t>(static_cast<int64_t>(ub_[1]) - lb_[1] + 1);
  return static_cast<std::size_t>(static_cast<int64_t>(r) - lb_[0]) * cols +
         static_cast<std::size_t>(static_cast<int64_t>(c) - lb_[1]);
}

std::size_t Array::Offset(std::span<const int32_t> subscripts) const {
  if (rank_ == 0 || subscripts.size() != static_cast<std::size_t>(rank_)) Subscript();
  std::size_t offset = 0;
  for (int d = 0; d < rank_; ++d) {
    const Bounds b = Dim(d);
    const int32_t s = subscripts[static_cast<std::size_t>(d)];
    if (s < b.lower || s > b.upper) Subscript();
    // Each dimension multiplies the offset so far by its extent: with bounds (0..1, 0..2, 0..3),
    // element (1, 2, 3) lies at (1 * 3 + 2) * 4 + 3 = 23.
    offset = offset * static_cast<std::size_t>(int64_t{b.upper} - b.lower + 1) +
             static_cast<std::size_t>(int64_t{s} - b.lower);
  }
  return offset;
}

Value& Array::operator()(int32_t i) { return data_[Offset(i)]; }
const Value& Array::operator()(int32_t i) const { return data_[Offset(i)]; }
Value& Array::operator()(int32_t r, int32_t c) { return data_[Offset(r, c)]; }
const Value& Array::operator()(int32_t r, int32_t c) const { return data_[Offset(r, c)]; }
Value& Array::operator()(int32_t i, int32_t j, int32_t k) {
  const int32_t s[] = {i, j, k};
  return data_[Offset(s)];
}
const Value& Array::operator()(int32_t i, int32_t j, int32_t k) const {
  const int32_t s[] = {i, j, k};
  return data_[Offset(s)];
}
Value& Array::At(std::span<const int32_t> subscripts) { return data_[Offset(subscripts)]; }
const Value& Array::At(std::span<const int32_t> subscripts) const {
  return data_[Offset(subscripts)];
}

void Array::ReDim(int32_t lb, int32_t ub) {
  const std::size_t n = CountOf(1, ExtentOf(lb, ub));
  // Every element is replaced by an empty Value; nothing of the old contents is kept.
  data_.assign(n, Value());
  rank_ = 1;
  lb_[0] = lb;
  ub_[0] = ub;
  // The unused second dimension gets the empty bounds 0..-1.
  lb_[1] = 0;
  ub_[1] = -1;
  more_.clear();
}

void Array::ReDim(int32_t lb1, int32_t ub1, int32_t lb2, int32_t ub2) {
  const int64_t rows = ExtentOf(lb1, ub1), cols = ExtentOf(lb2, ub2);
  const std::size_t n = rows == 0 ? 0 : CountOf(rows, cols);
  data_.assign(n, Value());
  rank_ = 2;
  lb_[0] = lb1;
  ub_[0] = ub1;
  lb_[1] = lb2;
  ub_[1] = ub2;
  more_.clear();
}

void Array::ReDim(std::span<const Bounds> dims) {
  // One or two dimensions go to the fixed overloads, which also clear more_; an empty span reaches
  // CountOf and raises kInvalidArgument.
  if (dims.size() == 1) return ReDim(dims[0].lower, dims[0].upper);
  if (dims.size() == 2) return ReDim(dims[0].lower, dims[0].upper, dims[1].lower, dims[1].upper);
  const std::size_t n = CountOf(dims);
  // The extra bounds are copied before data_ is replaced, so nothing has changed if this
  // allocation fails.
  std::vector<Bounds> more(dims.begin() + 2, dims.end());
  data_.assign(n, Value());
  rank_ = static_cast<int>(dims.size());
  lb_[0] = dims[0].lower;
  ub_[0] = dims[0].upper;
  lb_[1] = dims[1].lower;
  ub_[1] = dims[1].upper;
  more_ = std::move(more);
}

void Array::ReDimPreserve(int32_t ub_last) {
  if (rank_ == 0) Subscript();
  if (rank_ == 1) {
    // With one dimension the elements stay in place: resize keeps those up to the new extent and
    // appends empty Values; the lower bound never changes.
    data_.resize(CountOf(1, ExtentOf(lb_[0], ub_last)));
    ub_[0] = ub_last;
    return;
  }
  // Row-major: each run of the last dimension is copied, as much of it as both sizes hold.
  const int last = rank_ - 1;
  const Bounds b = Dim(last);
  // The runs: the product of the leading extents, held at kMaxElements + 1 once beyond it (an
  // empty last dimension lets them be more than an array holds).
  int64_t outer = 1;
  for (int d = 0; d < last; ++d) {
    const int64_t e = ExtentOf(Dim(d).lower, Dim(d).upper);
    if (e == 0) {
      outer = 0;
      break;
    }
    // Once the product passes kMaxElements it is held at kMaxElements + 1 instead of growing, so
    // the loop cannot overflow; CountOf below then raises 7 unless the new last extent is 0.
    outer = outer > kMaxElements / e ? kMaxElements + 1 : outer * e;
  }
  const auto old_inner = static_cast<std::size_t>(ExtentOf(b.lower, b.upper));
  const int64_t new_inner = ExtentOf(b.lower, ub_last);
  // Example: bounds (0..1, 0..2) preserved to ub_last 4 give outer 2, old_inner 3, inner 5 and
  // keep 3; element (1, 2) moves from offset 5 to offset 7.
  std::vector<Value> next(outer == 0 ? 0 : CountOf(outer, new_inner));
  const auto inner = static_cast<std::size_t>(new_inner);
  const std::size_t keep = old_inner < inner ? old_inner : inner;
  if (keep > 0) {  // then every run holds elements, and there are at most kMaxElements
    for (std::size_t r = 0; r < static_cast<std::size_t>(outer); ++r)
      for (std::size_t c = 0; c < keep; ++c) next[r * inner + c] = std::move(data_[r * old_inner + c]);
  }
  data_ = std::move(next);
  SetUpper(last, ub_last);
}

void Array::Clear() {
  // The shape is kept and every element becomes an empty Value, unlike Destroy, which drops shape
  // and storage.
  for (Value& v : data_) v = Value();
}

void Array::Destroy() {
  data_.clear();
  // shrink_to_fit asks the vector to release its capacity, not only its elements.
  data_.shrink_to_fit();
  more_.clear();
  more_.shrink_to_fit();
  rank_ = 0;
  lb_[0] = lb_[1] = 0;
  ub_[0] = ub_[1] = -1;
}

}  // namespace krv
