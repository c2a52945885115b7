// fuzz/Entries.h: the entry points the fuzzers drive, shared with the regression test that
// feeds every input a fuzzer found through them again. Each takes any bytes and returns; a
// crash, a hang, an exhausted memory or an abort() (a broken invariant, checked here) is a
// finding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace krv::fuzz {

/// The bytes as a formula written into a cell: parsed and evaluated against cells of every
/// kind and a library function. A result is never Empty, a number is finite, a text holds at
/// most 32,767 characters.
void Formula(const uint8_t* data, size_t size);
/// The bytes as a workbook file: opened; a file that opens saves, reopens, and saves again to
/// the same bytes.
void Workbook(const uint8_t* data, size_t size);
/// The bytes as a value of any kind (the first byte picks it) through every conversion entry:
/// no entry returns inf or NaN.
void Conversions(const uint8_t* data, size_t size);

}  // namespace krv::fuzz
