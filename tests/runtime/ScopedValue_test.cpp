/*
 * Checks that ScopedValue sets a variable for its scope and restores the earlier value on leaving,
 * whether the scope ends normally, through nested guards or by an exception.
 */
#include "runtime/ScopedValue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace krv {
namespace {

TEST(ScopedValue, GivesBackTheValueItFound) {
  // Both starting values, so restoring a fixed false would fail the true case.
  for (const bool found : {false, true}) {
    bool flag = found;
    {
      const ScopedValue set(flag, true);
      EXPECT_TRUE(flag);
    }
    EXPECT_EQ(flag, found) << "found " << found;
  }
}

TEST(ScopedValue, NestedGuardsUnwindInOrder) {
  std::string mode = "idle";
  {
    const ScopedValue outer(mode, std::string("outer"));
    {
      const ScopedValue inner(mode, std::string("inner"));
      EXPECT_EQ(mode, "inner");
    }
    EXPECT_EQ(mode, "outer");
  }
  EXPECT_EQ(mode, "idle");
}

TEST(ScopedValue, GivesBackOnAnError) {
  bool flag = false;
  try {
    const ScopedValue set(flag, true);
    throw std::runtime_error("fails inside");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(flag);
}

}  // namespace
}  // namespace krv
