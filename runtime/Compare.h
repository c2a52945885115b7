// runtime/Compare.h: the macro language's comparison of Values.
//
// Texts compare binary (code point by code point). A value against a text compares as text
// (a number is simply not equal to "N/A"); ordering a number against a non-numeric text
// raises 13. Empty equals 0 and "". Null compared with anything is not equal (94 when
// ordered). Booleans compare as -1/0. Error values raise 13.
#pragma once

#include "runtime/Value.h"

namespace krv {

/// a = b.
bool Equals(const Value& a, const Value& b);
/// -1, 0, 1 for a < b, a = b, a > b.
int Compare(const Value& a, const Value& b);

}  // namespace krv
