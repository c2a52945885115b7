/*
 * Reads the word that follows one address letter in an NC block. Characters splits the UTF-8 text
 * into whole characters, so multibyte letters compare as units. GetNcWord walks those characters,
 * skips text in parentheses, and takes from each matching letter a digit, sign or point followed
 * by digits and points. The mode picks what comes back: the last word as text, a counted
 * positioning code, or a check of the first word against a value.
 */
#include "nc/NcWordReader.h"

#include <cstddef>
#include <vector>

#include "frame/Host.h"
#include "runtime/Convert.h"

namespace krv::nc {

namespace {

/// The characters of a UTF-8 text, each as its own byte sequence.
std::vector<std::string_view> Characters(std::string_view s) {
  std::vector<std::string_view> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    // An invalid lead byte or a stray continuation byte counts as a one-byte character.
    std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                  : (lead >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off at the end of the text is clipped to the bytes that remain.
    if (i + n > s.size()) n = s.size() - i;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

bool IsDigit(std::string_view ch) { return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9'; }

}  // namespace

krv::Value GetNcWord(const std::string& block, const std::string& letter, const std::string& mode) {
  const std::vector<std::string_view> chars = Characters(block);
  const bool plain = mode == "value" || mode == "string";
  const bool positioning = mode == "G0123";
  std::string word;
  int32_t count = 0;
  bool in_comment = false;
  krv::Value result;  // not yet set
  const std::size_t len = chars.size();
  for (std::size_t i = 0; i < len; ++i) {
    const std::string_view ch = chars[i];
    if (ch == "(") {
      in_comment = true;
      continue;
    }
    if (ch == ")") {
      in_comment = false;
    } else if (in_comment) {
      continue;
    }
    if (ch != letter) continue;
    if (i + 1 >= len) continue;  // a letter at the very end
    const std::string_view c = chars[i + 1];
    // A sign is only taken straight after the letter, because the loop below accepts only digits
    // and points: in "X-1.5Y2", X gives "-1.5".
    if (!IsDigit(c) && c != "." && c != "-" && c != "+") continue;
    std::size_t length = 1;
    for (std::size_t j = i + 2; j < len; ++j) {
      if (IsDigit(chars[j]) || chars[j] == ".") {
        ++length;
      } else {
        break;
      }
    }
    word.clear();
    for (std::size_t k = i + 1; k < i + 1 + length; ++k) word += chars[k];
    if (positioning) {
      const double v = krv::Val(word);
      if (v >= 0 && v <= 3) {
        ++count;
        result = krv::Value(v);
      } else {
        result = krv::Value(std::string());
      }
    } else if (!plain) {
      // "skip" marks an equal value; otherwise result stays unset and the call returns Empty.
      if (krv::Val(word) == krv::Val(mode)) word = "skip";
      break;
    }
  }
  if (word.empty()) return krv::Value(std::string());
  if (plain) return krv::Value(word);
  if (positioning) {
    // Any two codes from 0 to 3 show the message: "G0 G1" warns and still returns 1.
    if (count > 1) frame::MsgBox(std::string(kDuplicatePositioningMessage), 0);
    return result;
  }
  if (word == "skip") return krv::Value(std::string("skip"));
  return result;
}

krv::Value NcWordValue(const std::string& block, const std::string& letter) {
  return GetNcWord(block, letter, "value");
}

krv::Value NcWordString(const std::string& block, const std::string& letter) {
  return GetNcWord(block, letter, "string");
}

void TestNcWordValue() { (void)NcWordValue("P891", "P"); }

}  // namespace krv::nc
