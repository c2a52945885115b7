// Assertions shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include "runtime/Errors.h"

/// Expects `expr` to raise krv::RuntimeError with the given error number.
#define EXPECT_RUNTIME_ERROR(expr, num)                                                  \
  do {                                                                                   \
    try {                                                                                \
      (void)(expr);                                                                      \
      ADD_FAILURE() << #expr " raised nothing; expected error " << (num);                \
    } catch (const krv::RuntimeError& krv_e_) {                                          \
      EXPECT_EQ(krv_e_.number(), (num)) << #expr ": " << krv_e_.description();           \
    }                                                                                    \
  } while (0)
