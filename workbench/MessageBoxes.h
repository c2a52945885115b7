// workbench/MessageBoxes.h: the answerers of message boxes: a scripted queue for tests and
// scripts, and the terminal for the command.
//
// Both record every box (prompt, style, title or its absence, answer) in order. The scripted
// responder answers from its queue; a box that comes when the queue is empty is recorded as
// unanswered and, unless a default answer was set, raises ScriptError, so a test can tell a
// box nobody expected from one it answered.
//
//   ScriptedMessageBoxes boxes;
//   boxes.Queue(host::vbYes);
//   boxes.MsgBox("上書きしますか？", 36, "");   // 6; Boxes()[0].title is "" (not absent)
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/MessageBox.h"

namespace krv::workbench {

/// One box as it was shown.
struct ShownBox {
  std::string prompt;
  int32_t style = 0;
  std::optional<std::string> title;  // nullopt: the host's default title
  int32_t answer = 0;                // 0 when unanswered
  friend bool operator==(const ShownBox&, const ShownBox&) = default;
};

/// The answers a box of this style can give (vbOK .. vbNo), in button order: style & 7 picks
/// the buttons (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,
/// 5 Retry/Cancel); the icon bits do not matter.
std::vector<int32_t> AnswersOfStyle(int32_t style);

class ScriptedMessageBoxes final : public host::MessageBoxResponder {
 public:
  /// Shows the box: the next queued answer. An answer the box's buttons cannot give (6 for an
  /// OK box) is a ScriptError; so is an empty queue without a default answer.
  int32_t MsgBox(const std::string& prompt, int32_t style,
                 const std::optional<std::string>& title) override;

  /// Queues the answer of the next box.
  void Queue(int32_t answer) { answers_.push_back(answer); }
  /// SetDefaultAnswer(kFirstButton): OK or Yes, whichever the box shows first.
  static constexpr int32_t kFirstButton = 0;
  /// Answers boxes that come when the queue is empty (still counted as unanswered).
  void SetDefaultAnswer(std::optional<int32_t> answer) { default_answer_ = answer; }
  std::size_t PendingAnswers() const { return answers_.size(); }

  /// Every box, in order.
  const std::vector<ShownBox>& Boxes() const { return boxes_; }
  /// The boxes that came when no answer was queued.
  int32_t Unanswered() const { return unanswered_; }
  void ClearBoxes() {
    boxes_.clear();
    unanswered_ = 0;
  }

 private:
  std::deque<int32_t> answers_;
  std::optional<int32_t> default_answer_;
  std::vector<ShownBox> boxes_;
  int32_t unanswered_ = 0;
};

/// The command's answerer: prints the box (title, prompt, style and buttons; the title and
/// each line of the prompt through krv::EscapedText, so that no text of a box can drive the
/// terminal) and reads the answer, one line: the number (1, 2, 6, 7, ...) or the button's
/// initial (o, c, y, n, a, r, i), until it is one the box can give. The end of input answers
/// Cancel when the box has it, No for a Yes/No box and OK otherwise, as closing the box would.
class ConsoleMessageBoxes final : public host::MessageBoxResponder {
 public:
  ConsoleMessageBoxes(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
  int32_t MsgBox(const std::string& prompt, int32_t style,
                 const std::optional<std::string>& title) override;
  const std::vector<ShownBox>& Boxes() const { return boxes_; }

 private:
  std::istream& in_;
  std::ostream& out_;
  std::vector<ShownBox> boxes_;
};

}  // namespace krv::workbench
