/*
 * Parses a connection text of ';'-separated key=value pieces into ConnectionSettings, accepting
 * only Provider and Data Source, each at most once. Parse errors raise dberr::kProvider through
 * Malformed. Only after the whole text is parsed is the provider compared with host::kProviderName
 * (kProviderNotFound) and the data source checked for emptiness. A malformed text therefore
 * reports kProvider even when its provider is also wrong.
 */
#include "provider/ConnectionText.h"

#include "runtime/Text.h"
#include "host/Database.h"
#include "runtime/Errors.h"

namespace krv::provider {
namespace {

[[noreturn]] void Malformed(std::string_view why) {
  throw RuntimeError(host::dberr::kProvider, "invalid connection text: " + std::string(why));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

ConnectionSettings ParseConnectionText(std::string_view text) {
  ConnectionSettings settings;
  // Flags, not empty values, detect repeats, so "Provider=;Provider=x" is still refused as a
  // repeated key.
  bool have_provider = false, have_source = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t eq = text.find('=', i);
    const std::size_t semi = text.find(';', i);
    // A ';' before the next '=' means the current piece has no '='; in "a;b=c", semi is 1 and eq
    // is 3, so the piece "a" is refused.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      // A piece without "=": only blanks may stand there (";;" or a final ";").
      const std::size_t end = semi == std::string_view::npos ? text.size() : semi;
      if (!TrimBlanks(text.substr(i, end - i)).empty()) Malformed("a part without \"=\"");
      // With no ';' left, end is the text size and i moves past it, ending the loop.
      i = end + 1;
      continue;
    }
    // The key may come out empty, as in "=x", which then fails as an unknown key.
    const std::string_view key = TrimBlanks(text.substr(i, eq - i));
    std::size_t j = eq + 1;
    while (j < text.size() && IsBlank(text[j])) ++j;
    std::string value;
    // A value is quoted only when the quote is its first non-blank character.
    if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
      const char quote = text[j++];
      for (;; ++j) {
        if (j >= text.size()) Malformed("a quoted value is not closed");
        if (text[j] == quote) {
          // A doubled quote stands for one quote character: 'a''b' yields a'b.
          if (j + 1 < text.size() && text[j + 1] == quote) {
            value += quote;
            ++j;
            continue;
          }
          ++j;
          break;
        }
        value += text[j];
      }
      while (j < text.size() && IsBlank(text[j])) ++j;
      // After the closing quote only blanks, then ';' or the end, may follow.
      if (j < text.size() && text[j] != ';') Malformed("text after a quoted value");
    } else {
      const std::size_t end = text.find(';', j);
      // An unquoted value runs to the next ';', so any quote characters inside it are kept as they
      // stand.
      value = TrimBlanks(text.substr(j, (end == std::string_view::npos ? text.size() : end) - j));
      j = end == std::string_view::npos ? text.size() : end;
    }
    // This skips the ';'; at the end of the text, j equals the size and the loop stops.
    i = j + 1;

    if (krv::EqualsIgnoringAsciiCase(key, "Provider")) {
      if (have_provider) Malformed("Provider is given twice");
      have_provider = true;
      settings.provider = std::move(value);
    } else if (krv::EqualsIgnoringAsciiCase(key, "Data Source")) {
      if (have_source) Malformed("Data Source is given twice");
      have_source = true;
      settings.data_source = std::move(value);
    } else {
      Malformed("unknown key \"" + std::string(key) + "\"");
    }
  }
  // A text without Provider leaves provider empty and is judged here, not as malformed.
  if (!krv::EqualsIgnoringAsciiCase(settings.provider, host::kProviderName))
    throw RuntimeError(host::dberr::kProviderNotFound,
                       "provider not found: \"" + settings.provider + "\"");
  if (settings.data_source.empty()) Malformed("Data Source is empty");
  return settings;
}

}  // namespace krv::provider
