// workbench/Script.h: the error of a scripted interaction that went wrong.
//
// The stand-in answers message boxes, dialogs and modal forms from a script. When the program
// asks for something the script did not provide (a box with no answer queued, a modal form
// without an interaction, an interaction that leaves the form open, a click on a hidden
// button), the service records the failure and throws ScriptError. It is deliberately not a
// krv::RuntimeError: no handler of the program can take it for one of its own errors. The
// export frame may swallow it, so every service also keeps its failures for the test to read.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/Utf8.h"

namespace krv::workbench {

class ScriptError : public std::logic_error {
 public:
  explicit ScriptError(const std::string& what) : std::logic_error(what) {}
};

/// Why `text` cannot enter the workbook, which keeps only UTF-8 texts (the rule of
/// runtime/Utf8.h): "<what> is not UTF-8 (byte 3 is 0xFF)", the first byte that starts no
/// character, counted from 1; empty when `text` is well-formed UTF-8.
inline std::string NotUtf8(std::string_view text, std::string_view what) {
  const std::size_t at = krv::detail::MalformedAt(text);
  if (at == text.size()) return {};
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02X",
                static_cast<unsigned>(static_cast<unsigned char>(text[at])));
  return std::string(what) + " is not UTF-8 (byte " + std::to_string(at + 1) + " is " + byte + ")";
}

}  // namespace krv::workbench
