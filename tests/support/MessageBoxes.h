// tests/support/MessageBoxes.h: the one message-box recorder of the tests. Every box is
// recorded (prompt, style, title or its absence) and answered from a queue; a box nobody
// queued an answer for fails the test, unless the test set a default answer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/Constants.h"
#include "host/MessageBox.h"

namespace krv::test {

/// One message box as it was shown.
struct Box {
  std::string prompt;
  int32_t style = 0;
  std::optional<std::string> title;  // nullopt: the host's default title
};

class AnsweringBoxes : public host::MessageBoxResponder {
 public:
  int32_t MsgBox(const std::string& prompt, int32_t style,
                 const std::optional<std::string>& title) override {
    boxes.push_back({prompt, style, title});
    if (on_box) on_box();
    if (answers.empty()) {
      if (default_answer) return *default_answer;
      ADD_FAILURE() << "a message box nobody expected: " << prompt;
      return host::vbCancel;
    }
    const int32_t answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<int32_t> answers;
  std::vector<Box> boxes;
  std::function<void()> on_box;  // runs while a box is shown
  /// The answer of a box when the queue is empty; none: such a box fails the test.
  std::optional<int32_t> default_answer;
};

}  // namespace krv::test
