// runtime/Compare.h: the macro language's comparison of Values.
//
// Texts compare binary (code point by code point; UTF-8 byte order is that order). Numbers,
// Booleans (-1/0), Dates (their serial) and Empty (0) compare as numbers among themselves.
// Equals of a value against a text compares the value's CStr text with it: 5 = "5" but
// 5 <> "5.0", a number is simply not equal to "N/A", True = "True", Empty = "". Ordering a
// value against a text compares as numbers when the text is numeric (3 < "10") and raises
// 13 otherwise; Empty against a text orders as "". Null is equal to nothing (94 when
// ordered). Error values, objects and arrays raise 13.
#pragma once

#include "runtime/Value.h"

namespace krv {

/// a = b.
bool Equals(const Value& a, const Value& b);
/// -1, 0, 1 for a < b, a = b, a > b.
int Compare(const Value& a, const Value& b);

}  // namespace krv
