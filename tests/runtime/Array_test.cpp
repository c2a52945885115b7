#include "runtime/Array.h"

#include <gtest/gtest.h>

#include "tests/support/Assertions.h"

namespace krv {
namespace {

TEST(Array, KeepsOddBounds) {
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
  EXPECT_RUNTIME_ERROR(a(1, 1), 9);
  EXPECT_RUNTIME_ERROR(a.UBound(2), 9);
  const Array unallocated;
  EXPECT_RUNTIME_ERROR(unallocated.LBound(), 9);
}

TEST(Array, ReDimPreserveKeepsElementsOfTheLastDimension) {
  Array a = Array::Matrix(1, 2, 0, 1);
  a(1, 0) = 10.0;
  a(2, 1) = 21.0;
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
  Value copy = v;
  copy.AsArray()(1) = 2.0;
  EXPECT_EQ(v.AsArray()(1).AsDouble(), 1.0);
  EXPECT_EQ(copy.AsArray()(1).AsDouble(), 2.0);
}

}  // namespace
}  // namespace krv
