// workbench/HostScript.h: what the krv-workbench command does with a bound host: reading
// arguments, printing values and message boxes, and running a script of user actions.
//
// A script is one action per line; blank lines and lines starting with '#' are skipped:
//   set Sheet!A1 value          typed input into a cell (raises the sheet's change event);
//                               a value in double quotes keeps its blanks; set Sheet!A1 ""
//                               clears the cell (a set without a value is refused)
//   macro Module.Procedure ...  runs an export (arguments as on the command line)
//   click Sheet.Control         clicks a sheet control (sheet by tab or code name)
//   click Form.Control          clicks a control of a loaded form (a form that is not open
//                               fails the line, naming the macro that opens it)
//   answer ok|yes|no|cancel     the answer of the next message box
//   choose PATH|cancel          the answer of the next file or folder dialog
//   expect-box TEXT             a box with this prompt (as printed) came since the last
//                               expect-box
//   print Sheet!A1:B2           prints the cells, one line per row, tab-separated
//   activate Sheet[!A1]         makes the sheet active (and selects the cell)
//   type Form.Control TEXT      the user types into a text or combo box of a loaded form
//   pick Form.Control ITEM      the user chooses a list item by text, or #n by index
//   close Form                  the user closes a loaded form with its close box
//   print Form.Control          its text (label, button: caption); a combo box also its
//                               items on a second line, tab-separated; escaped as the terminal's
//                               other texts (krv::EscapedText), unlike the cells
//   axes Sheet CHART            axis 1 and axis 2 of the chart (index or name), one line each:
//                               axisN min=.. max=.. unit=.. auto=True|False
//   save                        saves the workbook file
// A macro argument @Sheet is that worksheet (tab or code name); @ alone is Nothing.
// A sheet name with blanks is written in single quotes: 'My sheet'!A1. The answer lines at the
// script's head, before its first other line, also answer the boxes the workbook shows as it
// opens (krv-workbench run queues them before the open). While a form is shown modally, the
// following lines play the user until the form is hidden or unloaded. Every box is printed as
// one line:
//   msgbox style=35 title="確認" prompt="データベースにも…" answer=yes
// A box that comes with no answer queued, a dialog with no choice queued, a click no user
// could make or a modal form left open fails the script (ScriptError naming the line).
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/MessageBox.h"
#include "runtime/Value.h"
#include "workbench/MessageBoxes.h"

namespace krv::workbench {

class Host;
class Form;

/// A command-line or script argument: text that reads wholly as a finite decimal number
/// ("20", "-1.5", "2e-3") is a Double; text in double quotes is the text inside ("\"20\"" is
/// the text 20); anything else is the text itself.
krv::Value ParseArgument(std::string_view text);
/// A value as the command prints it: numbers in the host's general form (CStr: at most 15
/// significant digits, "." as decimal point), error values as the cell shows them ("#VALUE!"),
/// Empty as nothing, Booleans True/False; an array row by row (tab-separated, one line per
/// row); an object as "(object)".
std::string DisplayText(const krv::Value& value);
/// "Module.Procedure" → "Module_Procedure"; a name without a dot stays as it is.
std::string ExportNameOf(std::string_view procedure);
/// The prompt as one printable line: CR LF and LF as \n, a lone CR as \r, " and \ escaped,
/// every other control or format character as krv::EscapedText writes it (ESC as \x1B,
/// U+202E as \u202E), so that no box text can drive the terminal or reorder the line.
std::string EscapePrompt(std::string_view prompt);
/// "ok", "cancel", "abort", "retry", "ignore", "yes", "no" for 1..7; "none" otherwise.
std::string_view AnswerName(int32_t answer);

/// The answerer of a script: prints every box (see above) and answers from the queue. A box
/// with no answer queued, or an answer the box cannot give, is printed with answer=none,
/// counted as a failure and raises ScriptError.
class ScriptMessageBoxes final : public host::MessageBoxResponder {
 public:
  explicit ScriptMessageBoxes(std::ostream& out) : out_(out) {}
  int32_t MsgBox(const std::string& prompt, int32_t style,
                 const std::optional<std::string>& title) override;
  /// Queues the answer of the next box; `line` is the script's line that gave it
  /// ("\"answer ok\" (line 3)"), named when the box has no such button.
  void Queue(int32_t answer, std::string line = {}) {
    boxes_.Queue(answer);
    lines_.push_back(std::move(line));
  }
  std::size_t PendingAnswers() const { return boxes_.PendingAnswers(); }
  const std::vector<ShownBox>& Boxes() const { return boxes_.Boxes(); }
  const std::vector<std::string>& Failures() const { return failures_; }
  /// For each failure, the script lines that would have answered it (`"answer yes", "answer
  /// no", "answer cancel"`: the box's buttons); empty when an answer was queued but wrong (the
  /// failure itself then names the queued line and the lines to write in its place).
  const std::vector<std::string>& AnswerLines() const { return answer_lines_; }

 private:
  std::ostream& out_;
  ScriptedMessageBoxes boxes_;
  std::deque<std::string> lines_;  // the script line of each queued answer
  std::vector<std::string> failures_;
  std::vector<std::string> answer_lines_;
};

/// Runs scripts against a bound host whose Application answers boxes through `boxes`.
class ScriptRunner {
 public:
  /// `book_file` is where `save` writes the workbook.
  ScriptRunner(Host& host, ScriptMessageBoxes& boxes, std::ostream& out, std::string book_file);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  /// Runs every line of `script`; the first failure raises ScriptError("line N: ...").
  void Run(std::istream& script) {
    Read(script);
    Play();
  }
  /// Reads the lines of `script`; none runs yet.
  void Read(std::istream& script);
  /// Queues the answers of the `answer` lines at the script's head (blank and comment lines
  /// between them skipped), up to its first other line: the answers of the boxes the workbook
  /// shows as it opens, before the script's first line, in order. An answer the opening does
  /// not use stays queued for the next box, as any answer line's.
  void AnswerOpening();
  /// Runs the lines read and not run yet; the first failure raises ScriptError("line N: ...").
  void Play();
  /// Raises ScriptError when a box, dialog or modal form failed since the last check, or the
  /// folder browser refused a choice (`where` names the step: "line 4", "opening", "closing").
  /// A box with no answer queued names the script lines that answer it and where they go.
  void CheckFailures(const std::string& where);
  /// Whether a `save` line has written the workbook file.
  bool Saved() const { return saved_; }

 private:
  void RunLine(std::size_t index);
  void Step(std::string_view line);
  void DriveModal(Form& form);

  Host& host_;
  ScriptMessageBoxes& boxes_;
  std::ostream& out_;
  std::string book_file_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::size_t opening_answers_ = 0;    // answer lines at the head, queued by AnswerOpening
  std::size_t last_opening_answer_ = 0;  // the index of the last of them
  std::size_t line_ = 0;               // the index of the line running (of the innermost)
  std::size_t boxes_checked_ = 0;      // boxes printed before the last expect-box match
  std::size_t box_failures_seen_ = 0;  // failures already reported
  int32_t dialog_failures_seen_ = 0;
  std::size_t refusals_seen_ = 0;      // refused folder choices already reported
  std::size_t form_failures_seen_ = 0;
  std::optional<std::string> nested_failure_;  // a line that failed inside a modal form
  bool saved_ = false;
  bool playing_ = false;  // in Play: a modal form shown now is driven by the next lines
};

}  // namespace krv::workbench
