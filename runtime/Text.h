// runtime/Text.h: text built-ins on UTF-8 texts. Every position and length counts
// characters (code points), never bytes; for the texts the program handles this is the
// host's count of UTF-16 code units (a character beyond U+FFFF would count 1 here, 2 there).
// A byte that is not part of well-formed UTF-8 counts as one character: malformed text never
// makes a built-in fail or read past the end. Comparison is binary: case- and width-sensitive
// ("OBD" != "obd" != "ＯＢＤ").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Value.h"

namespace krv {

int32_t Len(std::string_view s);
/// The first n characters (all of s when n >= Len); 5 for n < 0.
std::string Left(std::string_view s, int32_t n);
std::string Right(std::string_view s, int32_t n);
/// Mid(s, start[, length]): start is 1-based; 5 for start < 1 or length < 0.
std::string Mid(std::string_view s, int32_t start);
std::string Mid(std::string_view s, int32_t start, int32_t length);
/// InStr([start,] s, find): 1-based position of find in s at or after start, 0 when absent;
/// start defaults to 1; an empty find gives start (when start <= Len(s) + 1).
int32_t InStr(std::string_view s, std::string_view find);
int32_t InStr(int32_t start, std::string_view s, std::string_view find);
/// Replace every occurrence of find (binary); an empty find returns s unchanged.
std::string Replace(std::string_view s, std::string_view find, std::string_view with);
/// Split(s, delimiter): a 0-based 1-D array of texts; Split("") has no elements (UBound -1);
/// an empty delimiter gives s as the one element.
Array Split(std::string_view s, std::string_view delimiter = " ");
/// Join of a 1-D array, each element as CStr writes it; "" for an unallocated array, 5 for a
/// two-dimensional one.
std::string Join(const Array& parts, std::string_view delimiter = " ");
/// Trim/LTrim/RTrim remove ASCII spaces only, as the host does.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
/// True when s is empty or holds only blanks (spaces, tabs, the full-width space U+3000): a
/// cell a user sees as empty.
bool IsBlankText(std::string_view s);
/// UCase/LCase change ASCII letters only.
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
/// StrComp binary: -1, 0 or 1, code point by code point.
int StrComp(std::string_view a, std::string_view b);
/// One character's ASCII case: letters A..Z and a..z change, every other byte stays.
constexpr char AsciiUpper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
/// Equality that ignores the case of ASCII letters only (program identifiers, control names,
/// database keywords and column names); every other character compares exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept;
/// The longest name of a project component (module, class, form), in characters.
inline constexpr std::size_t kMaxComponentNameLength = 31;
/// A name of a project component as the macro language allows it: an ASCII letter, then ASCII
/// letters, digits or "_", at most kMaxComponentNameLength characters. Such a name never leaves
/// the folder a component is exported to, and reads the same in every script direction.
bool IsComponentName(std::string_view name) noexcept;
/// A name for a message, whatever its bytes: printable ASCII as it is, every other character
/// as <U+XXXX> (a byte outside well-formed UTF-8 as <XX>); past `max_chars` characters of `s`
/// the rest is left out and "..." ends the text.
std::string ShownName(std::string_view s, std::size_t max_chars);
/// A text for a message or the terminal, whatever its bytes: no text shown through it can move
/// the cursor, change the terminal's state or reorder the line around it. Every printable
/// character of well-formed UTF-8 stays as it is; escaped are
///  - the C0 controls U+0000..U+001F and DEL as \xNN (a tab is \x09, a line feed \x0A),
///    and so is every byte outside well-formed UTF-8;
///  - every other character of the general categories Cc and Cf and the line and paragraph
///    separators (Zl, Zp) of Unicode 15.1 as \uXXXX (\UXXXXXXXX beyond U+FFFF): the C1
///    controls U+0080..U+009F (U+0085 next line), the bidirectional marks, embeddings,
///    overrides and isolates (U+200E, U+200F, U+202A..U+202E, U+2066..U+2069, U+061C), the
///    zero-width characters U+200B..U+200D and U+2060, the soft hyphen U+00AD, the byte-order
///    mark U+FEFF, the tag characters U+E0001 and U+E0020..U+E007F, U+2028 and U+2029.
/// A backslash stays as it is. The result is at most `max_bytes` bytes: when the whole does
/// not fit, the longest run of whole characters and escapes that fits with "..." after it
/// ("..." alone for a limit under 3).
/// Example: EscapedText("ab\xE2\x80\xAEc\x1B[2J") is "ab\u202Ec\x1B[2J";
/// EscapedText("歯車歯車", 9) is "歯車..." (each character 3 bytes).
std::string EscapedText(std::string_view s, std::size_t max_bytes = std::string_view::npos);
/// Chr for the code points the program uses (0, 8 to 13, and any code point as UTF-8);
/// 5 for a negative code, a surrogate or one beyond U+10FFFF.
std::string Chr(int32_t code);

/// The fixed strings of the frame: backspace, carriage return, line feed, the CR LF pair
/// (kept under two names), form feed, null character, tab, vertical tab.
inline constexpr std::string_view kBackspace{"\b", 1};
inline constexpr std::string_view kCr{"\r", 1};
inline constexpr std::string_view kLf{"\n", 1};
inline constexpr std::string_view kCrLf{"\r\n", 2};
inline constexpr std::string_view kNewLine{"\r\n", 2};
inline constexpr std::string_view kFormFeed{"\f", 1};
inline constexpr std::string_view kNullChar{"\0", 1};
inline constexpr std::string_view kTab{"\t", 1};
inline constexpr std::string_view kVerticalTab{"\v", 1};
/// The null string: no text at all (data() is nullptr), as opposed to an allocated "". It
/// equals "" in every comparison and concatenation; IsNullString tells the two apart.
inline constexpr std::string_view kNullString{};
constexpr bool IsNullString(std::string_view s) noexcept { return s.data() == nullptr; }

}  // namespace krv
