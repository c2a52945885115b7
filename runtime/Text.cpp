/*
 * Implements the text built-ins over UTF-8. Every character position is turned into a byte offset
 * by walking from the start of the text with the runtime/Utf8.h helpers, where a malformed byte
 * counts as one character. Bad arguments throw RuntimeError(err::kInvalidArgument). Next to the
 * host's built-ins, ShownName and EscapedText turn any bytes into text fit for a message within a
 * limit. The functions share no state and need no order of calls.
 */
#include "runtime/Text.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Utf8.h"

namespace krv {
namespace {

[[noreturn]] void InvalidArgument() { throw RuntimeError(err::kInvalidArgument); }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

int32_t Len(std::string_view s) { return static_cast<int32_t>(detail::CharCount(s)); }

std::string Left(std::string_view s, int32_t n) {
  if (n < 0) InvalidArgument();
  // ByteOffset gives s.size() for an n past the last character, so Left("abc", 10) is "abc" and
  // substr never throws.
  return std::string(s.substr(0, detail::ByteOffset(s, static_cast<std::size_t>(n))));
}

std::string Right(std::string_view s, int32_t n) {
  if (n < 0) InvalidArgument();
  const int32_t len = Len(s);
  if (n >= len) return std::string(s);
  // The cut starts at character len − n. For example, Right("歯車ab", 2): len 4, offset of character
  // 2 is byte 6, giving "ab".
  return std::string(s.substr(detail::ByteOffset(s, static_cast<std::size_t>(len - n))));
}

std::string Mid(std::string_view s, int32_t start) {
  if (start < 1) InvalidArgument();
  // A start past the end gives offset s.size(), so the result is "" rather than an error.
  return std::string(s.substr(detail::ByteOffset(s, static_cast<std::size_t>(start - 1))));
}

std::string Mid(std::string_view s, int32_t start, int32_t length) {
  if (start < 1 || length < 0) InvalidArgument();
  const std::string_view rest = s.substr(detail::ByteOffset(s, static_cast<std::size_t>(start - 1)));
  // The length is counted in `rest`, not in s. For example, Mid("abcdef", 2, 3): rest is "bcdef",
  // and 3 characters give "bcd".
  return std::string(rest.substr(0, detail::ByteOffset(rest, static_cast<std::size_t>(length))));
}

int32_t InStr(std::string_view s, std::string_view find) { return InStr(1, s, find); }

int32_t InStr(int32_t start, std::string_view s, std::string_view find) {
  if (start < 1) InvalidArgument();
  const std::size_t from = detail::ByteOffset(s, static_cast<std::size_t>(start - 1));
  // For example, InStr(4, "abc", "") is 4 and InStr(5, "abc", "") is 0.
  if (find.empty()) return start <= Len(s) + 1 ? start : 0;
  // Search byte-wise from a character boundary; a match found at a byte that does not start
  // a character of s (possible only in malformed text) is skipped.
  std::size_t at = s.find(find, from);
  while (at != std::string_view::npos) {
    // Each candidate is checked by stepping through characters from `from`; landing exactly on
    // `at` proves a boundary.
    std::size_t i = from;
    while (i < at) i += detail::CharSize(s, i);
    if (i == at) return static_cast<int32_t>(detail::CharCount(s, at)) + 1;
    // at + 1 also tries candidates that overlap the rejected one.
    at = s.find(find, at + 1);
  }
  return 0;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with) {
  if (find.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  // The search resumes after each replaced match, so matches never overlap and `with` is never
  // searched again: Replace("aaa", "aa", "b") is "ba".
  for (std::size_t at = s.find(find); at != std::string_view::npos; at = s.find(find, i)) {
    out.append(s.substr(i, at - i));
    out.append(with);
    i = at + find.size();
  }
  out.append(s.substr(i));
  return out;
}

Array Split(std::string_view s, std::string_view delimiter) {
  // This comes before any splitting, so Split("", ",") has no element rather than one empty one.
  if (s.empty()) return Array::Vector(0, -1);
  std::vector<std::string_view> parts;
  if (delimiter.empty()) {
    parts.push_back(s);
  } else {
    std::size_t i = 0;
    for (std::size_t at = s.find(delimiter); at != std::string_view::npos;
         at = s.find(delimiter, i)) {
      parts.push_back(s.substr(i, at - i));
      i = at + delimiter.size();
    }
    // The piece after the last delimiter is always kept: Split("a,", ",") is {"a", ""}.
    parts.push_back(s.substr(i));
  }
  Array a = Array::Vector(0, static_cast<int32_t>(parts.size()) - 1);
  for (std::size_t k = 0; k < parts.size(); ++k) a.elements()[k] = Value(parts[k]);
  return a;
}

std::string Join(const Array& parts, std::string_view delimiter) {
  // Checked before the rank, so an unallocated array never throws.
  if (!parts.IsAllocated()) return std::string();
  if (parts.Rank() != 1) InvalidArgument();
  std::string out;
  bool first = true;
  for (const Value& v : parts.elements()) {
    if (!first) out.append(delimiter);
    first = false;
    out += ToText(v);
  }
  return out;
}

std::string Trim(std::string_view s) { return std::string(TrimRight(TrimLeft(s))); }
std::string LTrim(std::string_view s) { return std::string(TrimLeft(s)); }
std::string RTrim(std::string_view s) { return std::string(TrimRight(s)); }

bool IsBlankText(std::string_view s) {
  constexpr std::string_view kWideSpace = "\xE3\x80\x80";
  while (!s.empty()) {
    // Tabs count as blank here, unlike in Trim.
    if (s.front() == ' ' || s.front() == '\t') {
      s.remove_prefix(1);
    } else if (s.starts_with(kWideSpace)) {
      s.remove_prefix(kWideSpace.size());
    } else {
      return false;
    }
  }
  return true;
}

std::string UCase(std::string_view s) {
  std::string out(s);
  // Only bytes a..z change, and every byte of a multi-byte character is at least 0x80, so UTF-8
  // stays well-formed.
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string LCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool IsComponentName(std::string_view name) noexcept {
  // Sizes are bytes, but every allowed character is ASCII, so bytes equal characters here.
  if (name.empty() || name.size() > kMaxComponentNameLength) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string ShownName(std::string_view s, std::size_t max_chars) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++chars) {
    // This is tested before a character is consumed, so "..." appears only when characters remain;
    // a text of exactly max_chars characters is shown whole.
    if (chars == max_chars) {
      out += "...";
      break;
    }
    const auto byte = static_cast<unsigned char>(s[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += s[i++];
      continue;
    }
    std::size_t size = 1;
    const uint32_t cp = detail::CodePointAt(s, i, &size);
    // A malformed byte is the only size-1 case at or above 0x80. Controls and DEL fall to the U+
    // form, so 0x1B shows as <U+001B>.
    if (size == 1 && byte >= 0x80) {
      out += {'<', kHex[byte >> 4], kHex[byte & 15], '>'};
    } else {
      std::string hex;
      // Digits are added until the value is spent and at least four are written: 0x1B gives 001B,
      // and 0x1F600 gives 1F600.
      for (uint32_t rest = cp; rest != 0 || hex.size() < 4; rest >>= 4)
        hex.insert(hex.begin(), kHex[rest & 15]);
      out += "<U+" + hex + ">";
    }
    i += size;
  }
  return out;
}

namespace {

// The format characters (general category Cf) of Unicode 15.1, as closed ranges in order.
constexpr std::pair<uint32_t, uint32_t> kFormatCharacters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

// Controls (Cc), format characters (Cf) and the line and paragraph separators (Zl, Zp).
bool IsControlOrFormat(uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) return true;
  // upper_bound finds the first range starting after cp, so only the range before it can hold cp.
  // For example, 0x200D lands before {0x202A, 0x202E}, and {0x200B, 0x200F} holds it.
  const auto* range = std::upper_bound(
      std::begin(kFormatCharacters), std::end(kFormatCharacters), cp,
      [](uint32_t c, const std::pair<uint32_t, uint32_t>& r) { return c < r.first; });
  return range != std::begin(kFormatCharacters) && cp <= std::prev(range)->second;
}

// The escape of one character: \xNN for a byte, \uXXXX or \UXXXXXXXX for a code point.
std::string Escape(const char* prefix, uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(prefix);
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 15];
  return out;
}

}  // namespace

std::string EscapedText(std::string_view s, std::size_t max_bytes) {
  static constexpr std::string_view kCut = "...";
  std::string out;
  // The length of the longest run of whole pieces that leaves room for "..." within the limit.
  std::size_t fit = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t size = 1;
    const uint32_t cp = detail::CodePointAt(s, i, &size);
    // For a malformed byte, cp is the byte itself (0x80..0xFF), so it is escaped as \xNN here.
    if (size == 1 && (cp < 0x20 || cp >= 0x7F)) {  // C0 controls, DEL, a stray byte
      out += Escape("\\x", cp, 2);
    } else if (size > 1 && IsControlOrFormat(cp)) {
      out += cp <= 0xFFFF ? Escape("\\u", cp, 4) : Escape("\\U", cp, 8);
    } else {
      out.append(s.substr(i, size));
    }
    i += size;
    // For "歯車歯車" with a limit of 9, `fit` becomes 3 and then 6. Output 9 still fits, but 9 + 3
    // does not raise `fit`. Output 12 overflows, so the result is "歯車...". A text that fits whole
    // returns without "...", and under a limit of 3, `fit` stays 0.
    if (out.size() > max_bytes) {
      out.resize(fit);
      return out + std::string(kCut);
    }
    if (out.size() + kCut.size() <= max_bytes) fit = out.size();
  }
  return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

int StrComp(std::string_view a, std::string_view b) {
  // Byte order of UTF-8 is code point order.
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string Chr(int32_t code) {
  // These are exactly the code points AppendUtf8 cannot encode.
  if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) InvalidArgument();
  std::string out;
  detail::AppendUtf8(out, static_cast<uint32_t>(code));
  return out;
}

}  // namespace krv
