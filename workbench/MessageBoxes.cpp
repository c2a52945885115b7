/*
 * Shows message boxes and collects their answers in two ways: from a queue of scripted answers, or
 * by printing the box to a terminal and reading typed answers. AnswersOfStyle is the one source of
 * a box's buttons. CanAnswer checks answers against it, ClosingAnswer picks its answer for end of
 * input, and ParseAnswer matches typed initials against the names ButtonName gives. The scripted
 * answerer records each box before it looks for an answer, so a box that throws stays in Boxes()
 * with answer 0. The console answerer records a box only after it has a valid answer.
 */
#include "workbench/MessageBoxes.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string_view>

#include "host/Constants.h"
#include "runtime/Text.h"
#include "workbench/Script.h"

namespace krv::workbench {

namespace {

bool CanAnswer(int32_t style, int32_t answer) {
  const auto answers = AnswersOfStyle(style);
  return std::find(answers.begin(), answers.end(), answer) != answers.end();
}

// The initials of these names are what ParseAnswer matches. Within any one style the initials
// differ (O/C, A/R/I, Y/N/C, R/C), so a letter picks at most one button.
const char* ButtonName(int32_t answer) {
  switch (answer) {
    case host::vbOK:
      return "OK";
    case host::vbCancel:
      return "Cancel";
    case host::vbAbort:
      return "Abort";
    case host::vbRetry:
      return "Retry";
    case host::vbIgnore:
      return "Ignore";
    case host::vbYes:
      return "Yes";
    case host::vbNo:
      return "No";
  }
  return "?";
}

const char* IconName(int32_t style) {
  // The mask keeps only the icon bits, so the button bits of the style do not change the icon
  // name.
  switch (style & 0x70) {
    case host::vbCritical:
      return "critical";
    case host::vbQuestion:
      return "question";
    case host::vbExclamation:
      return "exclamation";
    case host::vbInformation:
      return "information";
  }
  return "no icon";
}

// What closing the box answers: Cancel where the box has it, else its last button (No of
// Yes/No, OK of OK alone).
int32_t ClosingAnswer(int32_t style) {
  const auto answers = AnswersOfStyle(style);
  if (std::find(answers.begin(), answers.end(), host::vbCancel) != answers.end()) {
    return host::vbCancel;
  }
  // Never empty: AnswersOfStyle's default case still gives {vbOK}, so back() always has an
  // element.
  return answers.back();
}

// A typed answer: its number, or the initial of its button.
int32_t ParseAnswer(const std::string& line, int32_t style) {
  std::string word;
  for (const char c : line) {
    if (c != ' ' && c != '\t' && c != '\r') word += c;
  }
  // A lone digit 1..7 is returned even if the box lacks that button; the caller rejects it with
  // CanAnswer, so "6" on an OK box asks again. "10" is longer than one character and falls through
  // to the initial match, where '1' matches no button, giving 0.
  if (word.size() == 1 && word[0] >= '1' && word[0] <= '7') return word[0] - '0';
  // A line of only blanks gives 0, which makes the console loop ask again.
  if (word.empty()) return 0;
  char initial = word[0];
  // Only ASCII letters are lowered; button names start with an upper-case letter and are lowered
  // the same way below.
  if (initial >= 'A' && initial <= 'Z') initial = static_cast<char>(initial - 'A' + 'a');
  for (const int32_t answer : AnswersOfStyle(style)) {
    char b = ButtonName(answer)[0];
    b = static_cast<char>(b - 'A' + 'a');
    if (b == initial) return answer;
  }
  return 0;
}

}  // namespace

// Only the low three bits choose the buttons; 6 and 7 fall to the default OK box.
std::vector<int32_t> AnswersOfStyle(int32_t style) {
  switch (style & 7) {
    case host::vbOKCancel:
      return {host::vbOK, host::vbCancel};
    case 2:
      return {host::vbAbort, host::vbRetry, host::vbIgnore};
    case host::vbYesNoCancel:
      return {host::vbYes, host::vbNo, host::vbCancel};
    case host::vbYesNo:
      return {host::vbYes, host::vbNo};
    case 5:
      return {host::vbRetry, host::vbCancel};
    default:
      return {host::vbOK};
  }
}

int32_t ScriptedMessageBoxes::MsgBox(const std::string& prompt, int32_t style,
                                     const std::optional<std::string>& title) {
  // Recorded before the answer is known, so a ScriptError below leaves the box in Boxes() with
  // answer 0.
  boxes_.push_back({prompt, style, title, 0});
  int32_t answer = 0;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else {
    // Counted as unanswered even when the default answer then answers it.
    ++unanswered_;
    if (!default_answer_) {
      throw ScriptError("message box with no answer queued: \"" + prompt + "\" (style " +
                        std::to_string(style) + ")");
    }
    // kFirstButton is 0, never a real answer, so it stands for the first button of whichever style
    // is shown (OK, Abort, Yes or Retry).
    answer = *default_answer_ == kFirstButton ? AnswersOfStyle(style).front() : *default_answer_;
  }
  // Both queued and default answers are checked; a queued answer that fails has already been taken
  // off the queue.
  if (!CanAnswer(style, answer)) {
    throw ScriptError("answer " + std::to_string(answer) + " is no button of the box \"" + prompt +
                      "\" (style " + std::to_string(style) + ")");
  }
  boxes_.back().answer = answer;
  return answer;
}

int32_t ConsoleMessageBoxes::MsgBox(const std::string& prompt, int32_t style,
                                    const std::optional<std::string>& title) {
  // An absent title prints "(default title)", while an empty title prints "[]", so the two stay
  // distinct.
  out_ << "---- " << (title ? "[" + krv::EscapedText(*title) + "]" : std::string("(default title)"))
       << " (" << IconName(style) << ", style " << style << ")\n";
  // Prompts break lines with CR LF (or LF); the terminal gets LF, and each line escaped.
  std::size_t start = 0;
  // The loop runs up to i == size so the text after the last LF is printed too; "a\n" prints "a"
  // and then an empty line. A CR is dropped only when it directly precedes an LF, so "a\r\nb"
  // prints "a" and "b".
  for (std::size_t i = 0; i <= prompt.size(); ++i) {
    if (i < prompt.size() && prompt[i] != '\n') continue;
    const std::size_t end = i > start && prompt[i - 1] == '\r' && i < prompt.size() ? i - 1 : i;
    out_ << krv::EscapedText(std::string_view(prompt).substr(start, end - start)) << "\n";
    start = i + 1;
  }
  const auto answers = AnswersOfStyle(style);
  int32_t answer = 0;
  // Repeats the prompt until ParseAnswer gives an answer the box can give; 0 means no valid answer
  // yet.
  while (answer == 0) {
    out_ << "  ";
    for (const int32_t a : answers) out_ << "[" << a << " " << ButtonName(a) << "] ";
    out_ << "> " << std::flush;
    std::string line;
    if (!std::getline(in_, line)) {
      answer = ClosingAnswer(style);
      out_ << ButtonName(answer) << " (end of input)\n";
      break;
    }
    answer = ParseAnswer(line, style);
    if (!CanAnswer(style, answer)) answer = 0;
  }
  boxes_.push_back({prompt, style, title, answer});
  return answer;
}

}  // namespace krv::workbench
