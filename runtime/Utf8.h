// runtime/Utf8.h: stepping through UTF-8 texts by character. Internal to the runtime, the
// database provider, which checks the texts it reads from a file by the same rule, and the host
// stand-in, which refuses by it a text that its workbook file could not hold.
//
// A character is one well-formed UTF-8 sequence (one code point). A byte that does not start
// a well-formed sequence (a stray continuation byte, a truncated, overlong or surrogate
// sequence) counts as one character of its own, so every text has a length and no input
// can make a text built-in read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace krv::detail {

/// The length in bytes of the character starting at s[i] (1 for a malformed byte).
inline std::size_t CharSize(std::string_view s, std::size_t i) noexcept {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  std::size_t n;
  uint32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) { n = 2; min = 0x80; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { n = 3; min = 0x800; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { n = 4; min = 0x10000; }
  else return 1;
  if (i + n > s.size()) return 1;
  uint32_t cp = b0 & (0xFF >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 1;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
  return n;
}

/// The code point of the character at s[i]; a malformed byte reads as itself (0x80..0xFF).
inline uint32_t CodePointAt(std::string_view s, std::size_t i, std::size_t* size) noexcept {
  const std::size_t n = CharSize(s, i);
  *size = n;
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (n == 1) return b0;
  uint32_t cp = b0 & (0xFF >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

/// Byte offset of the character with 0-based index `index` (s.size() when beyond the end).
inline std::size_t ByteOffset(std::string_view s, std::size_t index) noexcept {
  std::size_t i = 0;
  for (; i < s.size() && index > 0; --index) i += CharSize(s, i);
  return i;
}

/// Number of characters in s[0, end).
inline std::size_t CharCount(std::string_view s, std::size_t end = std::string_view::npos) noexcept {
  if (end > s.size()) end = s.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < end; i += CharSize(s, i)) ++count;
  return count;
}

/// The offset of the first byte of `s` that starts no well-formed character (a byte at or above
/// 0x80 of size 1 by CharSize); s.size() when all of `s` is well-formed UTF-8.
inline std::size_t MalformedAt(std::string_view s) noexcept {
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = CharSize(s, i);
    if (n == 1) return i;
    i += n;
  }
  return i;
}

/// Appends code point cp (<= 0x10FFFF, not a surrogate) as UTF-8.
inline void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace krv::detail
