// Message boxes through host::MessageBoxResponder: the scripted queue and the terminal.
#include "workbench/MessageBoxes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "host/Constants.h"
#include "workbench/Script.h"

namespace krv::workbench {
namespace {

// Answers are taken from the queue in order, one per box. Each box is recorded with its prompt,
// style, title and the answer it got, so Boxes() can be compared whole with the expected list.
TEST(ScriptedMessageBoxes, RecordsEveryBoxAndAnswersFromTheQueue) {
  ScriptedMessageBoxes boxes;
  boxes.Queue(host::vbNo);
  boxes.Queue(host::vbYes);
  boxes.Queue(host::vbOK);
  // The calls go through the host::MessageBoxResponder reference, so the queue answers code that
  // knows only the interface.
  host::MessageBoxResponder& r = boxes;
  EXPECT_EQ(r.MsgBox("O6014.txt は既に存在します。\r\n上書きしますか？", 36, ""), host::vbNo);
  EXPECT_EQ(r.MsgBox("データベースにも現在のデータを保存しますか？", 35, "確認"), host::vbYes);
  EXPECT_EQ(r.MsgBox("処理を中止します｡", 16, std::nullopt), host::vbOK);
  const std::vector<ShownBox> expected = {
      {"O6014.txt は既に存在します。\r\n上書きしますか？", 36, "", host::vbNo},
      {"データベースにも現在のデータを保存しますか？", 35, "確認", host::vbYes},
      {"処理を中止します｡", 16, std::nullopt, host::vbOK},
  };
  EXPECT_EQ(boxes.Boxes(), expected);
  // The record keeps a title of "" apart from no title at all (std::nullopt).
  EXPECT_NE(boxes.Boxes()[0].title, boxes.Boxes()[2].title);  // "" is not the default title
  EXPECT_EQ(boxes.Unanswered(), 0);
}

// With an empty queue the box is still recorded before ScriptError is thrown. Its answer is 0 and
// Unanswered counts it, so a failed run still shows which box had no answer.
TEST(ScriptedMessageBoxes, ABoxWithNoAnswerQueuedIsRecordedAndFails) {
  ScriptedMessageBoxes boxes;
  EXPECT_THROW(boxes.MsgBox("予期しない", 64, std::nullopt), ScriptError);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].prompt, "予期しない");
  EXPECT_EQ(boxes.Boxes()[0].answer, 0);
  EXPECT_EQ(boxes.Unanswered(), 1);
}

// A default answer lets boxes pass without a queue. kFirstButton gives the first button of each
// style (Yes for 36, OK for 16), while a fixed answer such as vbCancel is returned as it is. Each
// box answered this way still adds to Unanswered.
TEST(ScriptedMessageBoxes, DefaultAnswerStillCountsAsUnanswered) {
  ScriptedMessageBoxes boxes;
  boxes.SetDefaultAnswer(ScriptedMessageBoxes::kFirstButton);
  EXPECT_EQ(boxes.MsgBox("a", 36, "確認"), host::vbYes);
  EXPECT_EQ(boxes.MsgBox("b", 16, std::nullopt), host::vbOK);
  boxes.SetDefaultAnswer(host::vbCancel);
  EXPECT_EQ(boxes.MsgBox("c", 35, "確認"), host::vbCancel);
  EXPECT_EQ(boxes.Unanswered(), 3);
}

// A queued answer is checked against the buttons of the box's style. Style 64 offers only OK, so a
// queued vbYes throws instead of being returned.
TEST(ScriptedMessageBoxes, AnAnswerTheBoxCannotGiveFails) {
  ScriptedMessageBoxes boxes;
  boxes.Queue(host::vbYes);
  EXPECT_THROW(boxes.MsgBox("作成しました。", 64, std::nullopt), ScriptError);  // OK only
}

// AnswersOfStyle lists a style's answers in button order. The first entry agrees with what
// kFirstButton returned above: Yes for 36, OK for 16.
TEST(MessageBoxStyles, ButtonsOfTheProgramsStyles) {
  struct Case {
    int32_t style;
    std::vector<int32_t> answers;
  };
  const Case cases[] = {
      {0, {host::vbOK}},
      {16, {host::vbOK}},
      {35, {host::vbYes, host::vbNo, host::vbCancel}},
      {36, {host::vbYes, host::vbNo}},
      {64, {host::vbOK}},
      {1, {host::vbOK, host::vbCancel}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(AnswersOfStyle(c.style), c.answers);
  }
}

// The three input lines are used in order. "x" is no answer, so the first box asks again and "6"
// answers it with vbYes; "n" answers the second box with vbNo. The output shows each title in
// brackets and turns the prompt's CR LF into a line break.
TEST(ConsoleMessageBoxes, ShowsTheBoxAndReadsAnAnswerItCanGive) {
  std::istringstream in("x\n6\nn\n");
  std::ostringstream out;
  ConsoleMessageBoxes boxes(in, out);
  EXPECT_EQ(boxes.MsgBox("上書きしますか？\r\n(O6014.txt)", 36, ""),
            host::vbYes);  // "x" asked again
  EXPECT_EQ(boxes.MsgBox("保存しますか？", 35, "確認"), host::vbNo);
  const std::string shown = out.str();
  EXPECT_NE(shown.find("[]"), std::string::npos);  // the explicit empty title
  EXPECT_NE(shown.find("[確認]"), std::string::npos);
  EXPECT_NE(shown.find("上書きしますか？\n(O6014.txt)"), std::string::npos);
  EXPECT_NE(shown.find("question"), std::string::npos);
  EXPECT_EQ(boxes.Boxes().size(), 2u);
}

// A box's title and prompt on the terminal: ESC, the right-to-left override U+202E and the
// next-line control U+0085 from a customer name escaped in both; the prompt's own line breaks
// stay line breaks.
TEST(ConsoleMessageBoxes, TitleAndPromptReachTheTerminalEscaped) {
  const std::string name = "ACME\x1B[2J\xE2\x80\xAE\xC2\x85X";
  const std::string shown_name = "ACME\\x1B[2J\\u202E\\u0085X";
  std::istringstream in("1\n");
  std::ostringstream out;
  ConsoleMessageBoxes boxes(in, out);
  EXPECT_EQ(boxes.MsgBox("得意先 " + name + "\r\nID 1", 0, "得意先 " + name), host::vbOK);
  // The whole output is checked: a header with the escaped title, the icon and the style, then the
  // escaped prompt with its CR LF as a line break, then style 0's only choice "1 OK" and the input
  // marker.
  EXPECT_EQ(out.str(), "---- [得意先 " + shown_name + "] (no icon, style 0)\n得意先 " + shown_name +
                           "\nID 1\n  [1 OK] > ");
  // Escaping is only for the terminal; the recorded prompt keeps the raw bytes and the CR LF.
  EXPECT_EQ(boxes.Boxes().back().prompt, "得意先 " + name + "\r\nID 1");  // kept as given
}

// With no input at all each box returns the answer that closes it: Cancel where the style has one
// (35), No for Yes and No (36), and OK for a box with OK only (64).
TEST(ConsoleMessageBoxes, EndOfInputClosesTheBox) {
  struct Case {
    int32_t style;
    int32_t answer;
  };
  for (const Case c : {Case{35, host::vbCancel}, Case{36, host::vbNo}, Case{64, host::vbOK}}) {
    SCOPED_TRACE(c.style);
    std::istringstream in("");
    std::ostringstream out;
    ConsoleMessageBoxes boxes(in, out);
    EXPECT_EQ(boxes.MsgBox("?", c.style, std::nullopt), c.answer);
  }
}

}  // namespace
}  // namespace krv::workbench
