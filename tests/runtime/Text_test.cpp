#include "runtime/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "runtime/Array.h"
#include "runtime/Compare.h"
#include "tests/support/Assertions.h"

namespace krv {
namespace {

const std::string kGear = "歯車abc";  // 5 characters, 9 bytes

TEST(Text, CountsCharactersNotBytes) {
  EXPECT_EQ(Len(kGear), 5);
  EXPECT_EQ(Len(""), 0);
  EXPECT_EQ(Len("ﾏﾀｷﾞ"), 4);  // half-width kana: one character each
  EXPECT_EQ(Left(kGear, 2), "歯車");
  EXPECT_EQ(Left(kGear, 99), kGear);
  EXPECT_EQ(Left(kGear, 0), "");
  EXPECT_EQ(Right(kGear, 4), "車abc");
  EXPECT_EQ(Right(kGear, 9), kGear);
  EXPECT_EQ(Mid(kGear, 2, 2), "車a");
  EXPECT_EQ(Mid(kGear, 3), "abc");
  EXPECT_EQ(Mid(kGear, 6), "");
  EXPECT_EQ(Mid(kGear, 5, 10), "c");
}

TEST(Text, MalformedUtf8CountsEachBadByteAsOneCharacter) {
  const std::string bad = "a\xff\xe6\xad" "b";  // stray byte, truncated 3-byte sequence
  EXPECT_EQ(Len(bad), 5);
  EXPECT_EQ(Mid(bad, 2, 1), "\xff");
  EXPECT_EQ(Right(bad, 1), "b");
  EXPECT_EQ(InStr(bad, "b"), 5);
  EXPECT_EQ(Len("\xe6\xad"), 2);  // sequence cut at the end of the text
}

TEST(Text, InStrFindsCharacterPositions) {
  EXPECT_EQ(InStr(kGear, "a"), 3);
  EXPECT_EQ(InStr(kGear, "車"), 2);
  EXPECT_EQ(InStr(4, "abcabc", "bc"), 5);
  EXPECT_EQ(InStr("abc", "x"), 0);
  EXPECT_EQ(InStr("abc", "B"), 0);  // binary comparison
  EXPECT_EQ(InStr("abc", ""), 1);
  EXPECT_EQ(InStr(4, "abc", ""), 4);
  EXPECT_EQ(InStr(5, "abc", ""), 0);
  EXPECT_EQ(InStr(9, "abc", "a"), 0);
}

TEST(Text, ReplaceSplitJoin) {
  EXPECT_EQ(Replace("O6014(ROUGH2)", "O", "P"), "P6014(RPUGH2)");
  EXPECT_EQ(Replace("aaa", "aa", "b"), "ba");  // left to right, no overlap
  EXPECT_EQ(Replace("歯車歯", "歯", "X"), "X車X");
  EXPECT_EQ(Replace("abc", "", "x"), "abc");

  const Array parts = Split("type,,name", ",");
  ASSERT_EQ(parts.LBound(), 0);
  ASSERT_EQ(parts.UBound(), 2);
  EXPECT_EQ(parts(0).AsString(), "type");
  EXPECT_EQ(parts(1).AsString(), "");
  EXPECT_EQ(parts(2).AsString(), "name");
  EXPECT_EQ(Join(parts, "/"), "type//name");

  const Array none = Split("", ",");
  EXPECT_EQ(none.UBound(), -1);
  EXPECT_EQ(none.Extent(), 0);
  EXPECT_EQ(Split("abc", "").UBound(), 0);
  EXPECT_EQ(Split("a,", ",").UBound(), 1);

  Array mixed = Array::Vector(1, 3);
  mixed(1) = 1.5;
  mixed(2) = true;
  EXPECT_EQ(Join(mixed, ","), "1.5,True,");
  EXPECT_EQ(Join(Array(), ","), "");
  EXPECT_RUNTIME_ERROR(Join(Array::Block(1, 2), ","), 5);
}

TEST(Text, TrimAndCaseTouchAsciiOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(LTrim("  a "), "a ");
  EXPECT_EQ(RTrim("  a "), "  a");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(Trim("　a　"), "　a　");  // ideographic spaces stay
  EXPECT_EQ(UCase("abcｘ歯"), "ABCｘ歯");
  EXPECT_EQ(LCase("ABCＸ"), "abcＸ");
}

TEST(Text, StrCompIsBinary) {
  EXPECT_EQ(StrComp("a", "b"), -1);
  EXPECT_EQ(StrComp("OBD", "obd"), -1);  // 'O' (0x4F) before 'o' (0x6F)
  EXPECT_EQ(StrComp("歯", "歯"), 0);
  EXPECT_EQ(StrComp("ab", "a"), 1);
  EXPECT_EQ(StrComp("ｱ", "ア"), 1);  // U+FF71 after U+30A2
}

TEST(Text, ChrAndTheFixedStrings) {
  EXPECT_EQ(Chr(13), "\r");
  EXPECT_EQ(Chr(0), std::string(1, '\0'));
  EXPECT_EQ(Chr(0x6B6F), "歯");
  EXPECT_EQ(Chr(10) + Chr(9), "\n\t");
  EXPECT_EQ(kCrLf, Chr(13) + Chr(10));
  EXPECT_EQ(kNewLine, kCrLf);
  EXPECT_EQ(kBackspace, Chr(8));
  EXPECT_EQ(kFormFeed, Chr(12));
  EXPECT_EQ(kVerticalTab, Chr(11));
  EXPECT_EQ(kNullChar.size(), 1u);
  EXPECT_EQ(kNullChar[0], '\0');
  for (int32_t bad : {-1, 0xD800, 0x110000}) EXPECT_RUNTIME_ERROR(Chr(bad), 5);
}

TEST(Text, NullStringIsDistinctFromEmptyButEqualToIt) {
  EXPECT_TRUE(IsNullString(kNullString));
  EXPECT_FALSE(IsNullString(""));
  EXPECT_EQ(Len(kNullString), 0);
  EXPECT_EQ(kNullString, "");
  EXPECT_EQ(std::string(kNullString) + "a", "a");
  EXPECT_TRUE(Equals(Value(kNullString), Value("")));
  EXPECT_EQ(StrComp(kNullString, ""), 0);
}

// Component names: an ASCII letter, then ASCII letters, digits or "_", 31 characters at most.
TEST(Text, ComponentNamesFollowTheMacroLanguage) {
  struct Case {
    std::string name;
    bool allowed;
  };
  const std::string max(31, 'a');
  const Case cases[] = {
      {"JobList", true},
      {"wsMenu", true},
      {"x", true},
      {"Gear_2", true},
      {"Z9_", true},
      {max, true},
      {max + "b", false},          // 32 characters
      {std::string(300, 'a'), false},
      {"", false},
      {"_x", false},               // a letter first
      {"9x", false},
      {"a.b", false},
      {"../x", false},
      {"a/b", false},
      {"a b", false},
      {"a-b", false},
      {"歯車", false},             // letters, but not ASCII
      {"Ａb", false},              // full-width A
      {"ab\xE2\x80\xAE" "cod.exe", false},  // a right-to-left override inside
      {"\xE2\x80\xAE", false},
      {std::string("a\0b", 3), false},
      {"a\xFF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ShownName(c.name, 40));
    EXPECT_EQ(IsComponentName(c.name), c.allowed);
  }
}

// A name for a message: printable ASCII as it is, everything else spelled out, long names cut.
TEST(Text, ShownNameSpellsOutWhatIsNotPrintableAscii) {
  EXPECT_EQ(ShownName("JobList", 40), "JobList");
  EXPECT_EQ(ShownName("ab\xE2\x80\xAE" "exe.bas", 40), "ab<U+202E>exe.bas");
  EXPECT_EQ(ShownName("歯車", 40), "<U+6B6F><U+8ECA>");
  EXPECT_EQ(ShownName(std::string("a\0\n", 3), 40), "a<U+0000><U+000A>");
  EXPECT_EQ(ShownName("\xF0\x9F\x98\x80", 40), "<U+1F600>");
  EXPECT_EQ(ShownName("a\xFF\xE2\x80", 40), "a<FF><E2><80>");  // not UTF-8: byte by byte
  EXPECT_EQ(ShownName(std::string(300, 'a'), 31), std::string(31, 'a') + "...");
  EXPECT_EQ(ShownName(std::string(31, 'a'), 31), std::string(31, 'a'));
  EXPECT_EQ(ShownName("歯車歯車", 2), "<U+6B6F><U+8ECA>...");
  EXPECT_EQ(ShownName("", 40), "");
}

TEST(Text, EscapedTextKeepsPrintableUtf8AndEscapesEveryOtherByte) {
  struct Case {
    std::string text;
    std::size_t max_bytes;
    std::string shown;
  } const cases[] = {
      {"SQ-8 歯車", std::string::npos, "SQ-8 歯車"},
      {std::string("SQ\0x\t\x7F", 6), std::string::npos, "SQ\\x00x\\x09\\x7F"},
      {"E\x80", std::string::npos, "E\\x80"},                   // a stray continuation byte
      {"\xC0\xAF", std::string::npos, "\\xC0\\xAF"},          // overlong "/"
      {"\xED\xA0\x80", std::string::npos, "\\xED\\xA0\\x80"},  // a surrogate
      {"\xE6\xAD", std::string::npos, "\\xE6\\xAD"},          // cut short
      {"", std::string::npos, ""},
      {"a\\b", std::string::npos, "a\\b"},                     // a backslash as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(EscapedText(c.text, c.max_bytes), c.shown);
  }
}

// Every control and format character, whatever its length in UTF-8: a text cannot reorder a
// message box's line or drive the terminal. The categories are Unicode's (Cc, Cf, Zl, Zp);
// the neighbours of each range are printable and stay.
TEST(Text, EscapedTextEscapesEveryControlAndFormatCharacter) {
  struct Case {
    const char* text;
    const char* shown;
    const char* why;
  } const cases[] = {
      {"\xC2\x80", "\\u0080", "first C1 control"},
      {"\xC2\x85", "\\u0085", "NEXT LINE (Cc)"},
      {"\xC2\x9F", "\\u009F", "last C1 control"},
      {"\xC2\xA0", "\xC2\xA0", "NO-BREAK SPACE (Zs) stays"},
      {"\xC2\xAD", "\\u00AD", "SOFT HYPHEN (Cf)"},
      {"\xD8\x9C", "\\u061C", "ARABIC LETTER MARK"},
      {"\xE2\x80\x8A", "\xE2\x80\x8A", "HAIR SPACE (Zs) stays"},
      {"\xE2\x80\x8B", "\\u200B", "ZERO WIDTH SPACE"},
      {"\xE2\x80\x8E", "\\u200E", "LEFT-TO-RIGHT MARK"},
      {"\xE2\x80\x8F", "\\u200F", "RIGHT-TO-LEFT MARK"},
      {"\xE2\x80\xA7", "\xE2\x80\xA7", "HYPHENATION POINT (Po) stays"},
      {"\xE2\x80\xA8", "\\u2028", "LINE SEPARATOR (Zl)"},
      {"\xE2\x80\xA9", "\\u2029", "PARAGRAPH SEPARATOR (Zp)"},
      {"\xE2\x80\xAA", "\\u202A", "LEFT-TO-RIGHT EMBEDDING"},
      {"\xE2\x80\xAE", "\\u202E", "RIGHT-TO-LEFT OVERRIDE"},
      {"\xE2\x80\xAF", "\xE2\x80\xAF", "NARROW NO-BREAK SPACE (Zs) stays"},
      {"\xE2\x81\xA0", "\\u2060", "WORD JOINER"},
      {"\xE2\x81\xA5", "\xE2\x81\xA5", "U+2065 is not assigned: stays"},
      {"\xE2\x81\xA6", "\\u2066", "LEFT-TO-RIGHT ISOLATE"},
      {"\xE2\x81\xA9", "\\u2069", "POP DIRECTIONAL ISOLATE"},
      {"\xE2\x81\xAF", "\\u206F", "NOMINAL DIGIT SHAPES (Cf)"},
      {"\xE2\x81\xB0", "\xE2\x81\xB0", "SUPERSCRIPT ZERO (No) stays"},
      {"\xEF\xBB\xBF", "\\uFEFF", "ZERO WIDTH NO-BREAK SPACE, the byte-order mark"},
      {"\xEF\xBF\xBB", "\\uFFFB", "INTERLINEAR ANNOTATION TERMINATOR"},
      {"\xEF\xBF\xBC", "\xEF\xBF\xBC", "OBJECT REPLACEMENT CHARACTER (So) stays"},
      {"\xF0\x93\x90\xBF", "\\U0001343F", "last Egyptian hieroglyph format control"},
      {"\xF3\xA0\x80\x81", "\\U000E0001", "LANGUAGE TAG"},
      {"\xF3\xA0\x81\x81", "\\U000E0041", "TAG LATIN CAPITAL LETTER A"},
      {"\xF3\xA0\x81\xBF", "\\U000E007F", "CANCEL TAG"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "an emoji stays"},
      {"a\xE2\x80\xAEtxt.exe", "a\\u202Etxt.exe", "an override inside a name"},
      {"\x1B[31mred", "\\x1B[31mred", "a terminal's colour code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(EscapedText(c.text), c.shown);
  }
}

// The result never passes its limit: the "..." that marks the cut is counted, and neither a
// character nor an escape is cut in two.
TEST(Text, EscapedTextKeepsItsByteLimit) {
  struct Case {
    std::string text;
    std::size_t max_bytes;
    std::string shown;
  } const cases[] = {
      {std::string(10, 'a'), 4, "a..."},
      {std::string(5, 'a'), 4, "a..."},
      {std::string(4, 'a'), 4, "aaaa"},       // fits whole: nothing cut
      {std::string(10, 'a'), 3, "..."},
      {std::string(10, 'a'), 0, "..."},       // "..." alone under 3
      {"歯車歯車", 9, "歯車..."},             // 12 bytes; 3 per character
      {"歯車歯車", 8, "歯..."},               // the second character would pass 8 with "..."
      {"歯車歯車", 12, "歯車歯車"},
      {"ab\x01" "cd", 6, "ab..."},               // \x01 takes 4 bytes: not cut inside
      {"ab\x01" "cd", 7, "ab..."},
      {"ab\x01" "cd", 8, "ab\\x01cd"},
      {"a\xE2\x80\xAE", 8, "a\\u202E"},     // 7 bytes: fits whole
      {"a\xE2\x80\xAE" "b", 8, "a\\u202Eb"},  // 8 bytes: fits whole
      {"a\xE2\x80\xAE" "b", 7, "a..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string shown = EscapedText(c.text, c.max_bytes);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(shown.size(), std::max<std::size_t>(c.max_bytes, 3));
  }
}

TEST(Text, ArgumentErrors) {
  EXPECT_RUNTIME_ERROR(Left("a", -1), 5);
  EXPECT_RUNTIME_ERROR(Right("a", -1), 5);
  EXPECT_RUNTIME_ERROR(Mid("a", 0), 5);
  EXPECT_RUNTIME_ERROR(Mid("a", 1, -1), 5);
  EXPECT_RUNTIME_ERROR(InStr(0, "a", "a"), 5);
}

}  // namespace
}  // namespace krv
