/*
 * Tests krv::Array, an array of Values with its own lower and upper bound in each dimension.
 * Elements are reached through operator() or At. Its size and bounds are changed through ReDim,
 * ReDimPreserve, Clear and Destroy. Bad subscripts, dimensions or bounds raise error 9; sizes it
 * cannot hold raise 7; a rank of 0 or over 60 raises 5. Every check that a call raises also looks
 * at what the array keeps afterwards. The last tests check that a Value holding an array copies it
 * deeply.
 */
#include "runtime/Array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/Assertions.h"

namespace krv {
namespace {

TEST(Array, KeepsOddBounds) {
  // Rows -2..1 (4) times columns 5..7 (3) give 12 elements. An element never assigned is Empty.
  Array a = Array::Matrix(-2, 1, 5, 7);
  EXPECT_EQ(a.Rank(), 2);
  EXPECT_EQ(a.LBound(1), -2);
  EXPECT_EQ(a.UBound(1), 1);
  EXPECT_EQ(a.LBound(2), 5);
  EXPECT_EQ(a.UBound(2), 7);
  EXPECT_EQ(a.size(), 12u);
  a(-2, 5) = 1.5;
  a(1, 7) = "last";
  EXPECT_EQ(a(-2, 5).AsDouble(), 1.5);
  EXPECT_EQ(a(1, 7).AsString(), "last");
  EXPECT_TRUE(a(0, 6).IsEmpty());
}

TEST(Array, EmptyZeroToMinusOne) {
  // 0..-1 is an allocated array with no elements, so even subscript 0 raises 9.
  const Array a = Array::Vector(0, -1);
  EXPECT_TRUE(a.IsAllocated());
  EXPECT_EQ(a.UBound(), -1);
  EXPECT_EQ(a.Extent(), 0);
  EXPECT_RUNTIME_ERROR(a(0), 9);
}

TEST(Array, OutOfBoundsAndWrongRankRaiseSubscriptError) {
  Array a = Array::Vector(1, 3);
  EXPECT_RUNTIME_ERROR(a(0), 9);
  EXPECT_RUNTIME_ERROR(a(4), 9);
  // Two subscripts on a one-dimensional array raise 9, as does asking for a second dimension's
  // bound.
  EXPECT_RUNTIME_ERROR(a(1, 1), 9);
  EXPECT_RUNTIME_ERROR(a.UBound(2), 9);
  const Array unallocated;
  EXPECT_RUNTIME_ERROR(unallocated.LBound(), 9);
}

TEST(Array, ReDimPreserveKeepsElementsOfTheLastDimension) {
  Array a = Array::Matrix(1, 2, 0, 1);
  a(1, 0) = 10.0;
  a(2, 1) = 21.0;
  // Only the last dimension's upper bound changes: 1..2 × 0..1 becomes 1..2 × 0..3. Old elements
  // keep their subscripts and new ones are Empty. Shrinking to 0 drops column 1.
  a.ReDimPreserve(3);
  EXPECT_EQ(a.UBound(2), 3);
  EXPECT_EQ(a(1, 0).AsDouble(), 10.0);
  EXPECT_EQ(a(2, 1).AsDouble(), 21.0);
  EXPECT_TRUE(a(2, 3).IsEmpty());
  a.ReDimPreserve(0);
  EXPECT_EQ(a(1, 0).AsDouble(), 10.0);
  EXPECT_RUNTIME_ERROR(a(2, 1), 9);
}

TEST(Array, ClearKeepsBoundsDestroyUnallocates) {
  Array a = Array::Vector(0, 8);
  a(8) = 1.0;
  // Clear empties every element but keeps the bounds; Destroy then drops the bounds too.
  a.Clear();
  EXPECT_EQ(a.UBound(), 8);
  EXPECT_TRUE(a(8).IsEmpty());
  a.Destroy();
  EXPECT_FALSE(a.IsAllocated());
  EXPECT_RUNTIME_ERROR(a.UBound(), 9);
}

TEST(Array, ValueCopiesDeeply) {
  Value v = Array::Vector(1, 2);
  v.AsArray()(1) = 1.0;
  // The copy has its own elements: writing through it leaves v as it was.
  Value copy = v;
  copy.AsArray()(1) = 2.0;
  EXPECT_EQ(v.AsArray()(1).AsDouble(), 1.0);
  EXPECT_EQ(copy.AsArray()(1).AsDouble(), 2.0);
}

// ---- More than two dimensions ------------------------------------------------------------

// The element's own subscripts, as a number: (i, j, k) holds 100i + 10j + k.
double Tag(int32_t i, int32_t j, int32_t k) { return 100.0 * i + 10.0 * j + k; }

// Bounds -1..1, 2..3 and 0..ub_last, with every element set to its Tag.
Array TaggedCube(int32_t ub_last) {
  Array a = Array::Shaped({{-1, 1}, {2, 3}, {0, ub_last}});
  for (int32_t i = -1; i <= 1; ++i)
    for (int32_t j = 2; j <= 3; ++j)
      for (int32_t k = 0; k <= ub_last; ++k) a(i, j, k) = Tag(i, j, k);
  return a;
}

TEST(Array, ThreeDimensionsKeepTheirBoundsAndStoreTheLastSubscriptFastest) {
  Array a = TaggedCube(4);
  EXPECT_EQ(a.Rank(), 3);
  const int32_t expected[3][2] = {{-1, 1}, {2, 3}, {0, 4}};
  for (int d = 1; d <= 3; ++d) {
    EXPECT_EQ(a.LBound(d), expected[d - 1][0]) << d;
    EXPECT_EQ(a.UBound(d), expected[d - 1][1]) << d;
    EXPECT_EQ(a.Extent(d), expected[d - 1][1] - expected[d - 1][0] + 1) << d;
  }
  EXPECT_EQ(a.size(), 3u * 2u * 5u);
  // Row-major: offset ((i + 1) · 2 + (j − 2)) · 5 + k.
  const std::vector<Value>& e = a.elements();
  // The last dimension has 5 elements, so e[5] already moves j from 2 to 3.
  EXPECT_EQ(e[0].AsDouble(), Tag(-1, 2, 0));
  EXPECT_EQ(e[1].AsDouble(), Tag(-1, 2, 1));
  EXPECT_EQ(e[5].AsDouble(), Tag(-1, 3, 0));
  // For (1, 3, 3): ((1 + 1) · 2 + 1) · 5 + 3 = 28, the element before the last of 30.
  EXPECT_EQ(e[((1 + 1) * 2 + 1) * 5 + 3].AsDouble(), Tag(1, 3, 3));
  const int32_t at[] = {0, 3, 2};
  // At takes the subscripts as a sequence, one per dimension.
  EXPECT_EQ(a.At(at).AsDouble(), Tag(0, 3, 2));
}

TEST(Array, SubscriptsOutsideTheBoundsOrOfTheWrongCountRaise9) {
  Array a = TaggedCube(4);
  // Each of the first six lies one step outside a single bound. The last three give 2, 4 and 0
  // subscripts to a three-dimensional array.
  const std::vector<std::vector<int32_t>> bad = {
      {-2, 2, 0}, {2, 2, 0}, {0, 1, 0}, {0, 4, 0}, {0, 2, -1}, {0, 2, 5},  // each bound
      {0, 2}, {0, 2, 0, 0}, {}};                                           // wrong count
  for (const std::vector<int32_t>& s : bad) {
    SCOPED_TRACE(s.size());
    EXPECT_RUNTIME_ERROR(a.At(s), 9);
  }
  EXPECT_RUNTIME_ERROR(a(0), 9);
  EXPECT_RUNTIME_ERROR(a(0, 2), 9);
  EXPECT_RUNTIME_ERROR(a.LBound(0), 9);
  EXPECT_RUNTIME_ERROR(a.UBound(4), 9);
  Array matrix = Array::Matrix(0, 1, 0, 1);
  EXPECT_RUNTIME_ERROR(matrix(0, 0, 0), 9);
}

TEST(Array, SixtyDimensionsAtMost) {
  // Every dimension is 1..1 except the first (0..1) and the last (-3..-2), so there are 2 · 2 = 4
  // elements.
  std::vector<Array::Bounds> dims(60, Array::Bounds{1, 1});
  dims[0] = {0, 1};
  dims[59] = {-3, -2};
  Array a = Array::Shaped(dims);
  EXPECT_EQ(a.Rank(), 60);
  EXPECT_EQ(a.size(), 4u);
  EXPECT_EQ(a.LBound(60), -3);
  EXPECT_EQ(a.UBound(60), -2);
  EXPECT_EQ(a.UBound(30), 1);
  EXPECT_RUNTIME_ERROR(a.UBound(61), 9);
  // The first subscript at its upper bound 1 and the last at its upper bound -2 pick the last
  // element in row-major order.
  std::vector<int32_t> s(60, 1);
  s[0] = 1;
  s[59] = -2;
  a.At(s) = "last";
  EXPECT_EQ(a.elements().back().AsString(), "last");

  // A 61st dimension, or none at all, raises 5. An upper bound of 1 under a lower bound of 3
  // raises 9; only upper = lower - 1 gives an empty dimension.
  dims.push_back({1, 1});
  EXPECT_RUNTIME_ERROR(Array::Shaped(dims), 5);
  EXPECT_RUNTIME_ERROR(Array::Shaped(std::vector<Array::Bounds>{}), 5);
  EXPECT_RUNTIME_ERROR(Array::Shaped({{0, 1}, {0, 1}, {3, 1}}), 9);  // upper below lower − 1
}

TEST(Array, MoreElementsThanAnArrayHoldsRaise7BeforeAllocating) {
  // 2^32 elements: their count wraps to 0 in a 32-bit size.
  EXPECT_RUNTIME_ERROR(Array::Vector(INT32_MIN, INT32_MAX), 7);
  EXPECT_RUNTIME_ERROR(Array::Matrix(0, 65535, 0, 65535), 7);
  // (2^20)^3 = 2^60: wraps a 64-bit product only after more factors, still refused.
  EXPECT_RUNTIME_ERROR(Array::Shaped({{1, 1 << 20}, {1, 1 << 20}, {1, 1 << 20}}), 7);
  // Sixty dimensions of two elements each give 2^60 elements.
  std::vector<Array::Bounds> halves(60, Array::Bounds{0, 1});  // 2^60
  EXPECT_RUNTIME_ERROR(Array::Shaped(halves), 7);
  // An empty dimension anywhere: no element at all, whatever the others.
  EXPECT_EQ(Array::Shaped({{1, 1 << 20}, {1, 1 << 20}, {0, -1}}).size(), 0u);
  Array a = Array::Matrix(1, 1 << 16, 1, 1);
  // Growing the last dimension from 1 to 65536 would give 2^32 elements: error 7, and the array
  // keeps its old bounds.
  EXPECT_RUNTIME_ERROR(a.ReDimPreserve(1 << 16), 7);
  EXPECT_EQ(a.UBound(2), 1);  // unchanged
  // Empty in its last dimension only: growing it would give (2^30)^3 elements.
  Array wide = Array::Shaped({{1, 1 << 30}, {1, 1 << 30}, {1, 1 << 30}, {0, -1}});
  EXPECT_EQ(wide.size(), 0u);
  // Upper bound 0 would give extent 1 and 2^90 elements. Upper bound -1 keeps the array empty and
  // is allowed.
  EXPECT_RUNTIME_ERROR(wide.ReDimPreserve(0), 7);
  wide.ReDimPreserve(-1);
  EXPECT_EQ(wide.UBound(4), -1);
}

TEST(Array, ReDimPreserveOfTheLastOfThreeDimensionsKeepsEveryElementAtItsSubscripts) {
  // 7 grows the last dimension, 4 keeps it, 1 shrinks it and -1 empties it. With -1 the size is 3
  // · 2 · 0 = 0.
  for (const int32_t ub : {7, 4, 1, -1}) {
    SCOPED_TRACE(ub);
    Array a = TaggedCube(4);
    a.ReDimPreserve(ub);
    EXPECT_EQ(a.Rank(), 3);
    EXPECT_EQ(a.UBound(3), ub);
    EXPECT_EQ(a.LBound(1), -1);
    EXPECT_EQ(a.UBound(2), 3);
    EXPECT_EQ(a.size(), static_cast<std::size_t>(3 * 2 * (ub + 1)));
    for (int32_t i = -1; i <= 1; ++i)
      for (int32_t j = 2; j <= 3; ++j)
        for (int32_t k = 0; k <= ub; ++k) {
          if (k <= 4) {
            EXPECT_EQ(a(i, j, k).AsDouble(), Tag(i, j, k)) << i << j << k;
          } else {
            EXPECT_TRUE(a(i, j, k).IsEmpty()) << i << j << k;
          }
        }
  }
  Array a = TaggedCube(4);
  // -2 lies below lower bound minus one (0 - 1), so it raises 9 and leaves the upper bound at 4.
  EXPECT_RUNTIME_ERROR(a.ReDimPreserve(-2), 9);
  EXPECT_EQ(a.UBound(3), 4);
}

TEST(Array, ReDimChangesTheRankEraseKeepsOrDropsTheBounds) {
  Array a = TaggedCube(2);
  // ReDim replaces rank and bounds: the three-dimensional array becomes 1..3, and three subscripts
  // then raise 9.
  a.ReDim(1, 3);
  EXPECT_EQ(a.Rank(), 1);
  EXPECT_RUNTIME_ERROR(a.UBound(3), 9);
  EXPECT_RUNTIME_ERROR(a(1, 2, 0), 9);
  a.ReDim(std::vector<Array::Bounds>{{0, 1}, {0, 1}, {0, 1}, {5, 6}});
  EXPECT_EQ(a.Rank(), 4);
  // 2 · 2 · 2 · 2 = 16 new elements, all Empty.
  EXPECT_EQ(a.size(), 16u);
  EXPECT_TRUE(a.elements()[15].IsEmpty());
  a.ReDim(0, 2, 0, 3);
  EXPECT_EQ(a.Rank(), 2);
  EXPECT_RUNTIME_ERROR(a.LBound(3), 9);

  Array fixed = TaggedCube(2);
  // Clear keeps all three dimensions and their bounds; only the elements become Empty.
  fixed.Clear();  // Erase of a fixed-size array
  EXPECT_EQ(fixed.Rank(), 3);
  EXPECT_EQ(fixed.UBound(3), 2);
  EXPECT_TRUE(fixed(1, 3, 2).IsEmpty());
  // After Destroy the array has no dimensions, so every bound raises 9.
  fixed.Destroy();  // Erase of a dynamic array
  EXPECT_FALSE(fixed.IsAllocated());
  EXPECT_RUNTIME_ERROR(fixed.UBound(3), 9);
  EXPECT_RUNTIME_ERROR(fixed.LBound(1), 9);
}

TEST(Array, ValueCopiesThreeDimensionsDeeplyAndStaysThreePointersWide) {
  // A Value holding even a three-dimensional array is no wider than three pointers.
  static_assert(sizeof(Value) <= 3 * sizeof(void*));
  Value v = TaggedCube(1);
  Value copy = v;
  copy.AsArray()(0, 2, 1) = "changed";
  EXPECT_EQ(v.AsArray()(0, 2, 1).AsDouble(), Tag(0, 2, 1));
  EXPECT_EQ(copy.AsArray().UBound(3), 1);
  EXPECT_EQ(copy.AsArray().LBound(1), -1);
}

}  // namespace
}  // namespace krv
