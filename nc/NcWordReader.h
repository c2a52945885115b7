// nc/NcWordReader.h: reading the word of one address letter out of one NC block (one program
// line). Comments in parentheses are skipped; parentheses do not nest (the first ")" after any
// number of "(" ends the comment). The letter is compared with single characters of the block,
// exactly and case-sensitive; a letter of more than one character never matches.
//
// Modes of GetNcWord:
//   "value", "string"  the word of the last occurrence of the letter, as text (both modes);
//   "G0123"            the positioning G code: every occurrence counts, the last one decides
//                      (a number 0..3, or "" when the last G word is another code); more than
//                      one positioning code shows kDuplicatePositioningMessage;
//   any other text     only the first occurrence followed by a number is compared with
//                      Val(mode): equal gives "skip", otherwise Empty.
// A block without the letter (or an empty block) gives the empty text.
#pragma once

#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace krv::nc {

inline constexpr std::string_view kDuplicatePositioningMessage =
    "位置決めのGコードが重複しています";

krv::Value GetNcWord(const std::string& block, const std::string& letter, const std::string& mode);
/// GetNcWord(block, letter, "value").
krv::Value NcWordValue(const std::string& block, const std::string& letter);
/// GetNcWord(block, letter, "string").
krv::Value NcWordString(const std::string& block, const std::string& letter);
/// Evaluates NcWordValue("P891", "P") and discards it.
void TestNcWordValue();

}  // namespace krv::nc
