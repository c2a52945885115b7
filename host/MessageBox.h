// host/MessageBox.h: the answerer of message boxes.
//
// MsgBox(prompt, style [, title]) goes to a responder: in tests a scripted queue that records
// every box, in the command a script or the terminal. Prompts break lines with CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

class MessageBoxResponder : public krv::Object {
 public:
  /// Shows one box and returns the answer: vbOK (1), vbCancel (2, also a closed style-35
  /// box), vbYes (6), vbNo (7). `style` is buttons + icon (vbYesNo + vbQuestion = 36). An
  /// absent title (the host's default title) differs from an explicit empty one.
  virtual int32_t MsgBox(const std::string& prompt, int32_t style,
                         const std::optional<std::string>& title) = 0;
};

}  // namespace krv::host
