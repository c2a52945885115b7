// Assertions shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/Errors.h"

// Runs `expr`, expects krv::RuntimeError `num`, then the further checks on the error krv_e_.
#define KRV_EXPECT_RAISES_(expr, num, ...)                                               \
  do {                                                                                   \
    try {                                                                                \
      (void)(expr);                                                                      \
      ADD_FAILURE() << #expr " raised nothing; expected error " << (num);                \
    } catch (const krv::RuntimeError& krv_e_) {                                          \
      EXPECT_EQ(krv_e_.number(), (num)) << #expr ": " << krv_e_.description();           \
      __VA_ARGS__;                                                                       \
    }                                                                                    \
  } while (0)

/// Expects `expr` to raise krv::RuntimeError with the given error number.
#define EXPECT_RUNTIME_ERROR(expr, num) KRV_EXPECT_RAISES_(expr, num, (void)krv_e_)

/// Expects `expr` to raise krv::RuntimeError with the given number and exactly the given
/// description.
#define EXPECT_RUNTIME_ERROR_DESCRIPTION(expr, num, desc) \
  KRV_EXPECT_RAISES_(expr, num, EXPECT_EQ(krv_e_.description(), (desc)) << #expr)

/// Expects `expr` to raise krv::RuntimeError with the given number and a description that
/// contains `part` (a provider's message quoted inside the description).
#define EXPECT_RUNTIME_ERROR_CONTAINING(expr, num, part)                           \
  KRV_EXPECT_RAISES_(expr, num,                                                    \
                     EXPECT_NE(krv_e_.description().find(part), std::string::npos) \
                         << #expr ": " << krv_e_.description())

/// Expects `actual` within `rel` of `expected`, relative to |expected|: |a − e| <= rel·|e|.
/// An expected 0 has to be met to within the smallest normal double's order (1e-300).
#define EXPECT_REL(actual, expected, rel) \
  EXPECT_NEAR((actual), (expected), (rel) * std::abs(expected) + 1e-300)
