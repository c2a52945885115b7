// The NC block word reader in-process (frame unbound): every case that shows no message.
#include <gtest/gtest.h>

#include <string>

#include "nc/NcOutputForm.h"
#include "nc/NcWordReader.h"
#include "runtime/Errors.h"
#include "runtime/Convert.h"
#include "runtime/Value.h"

namespace krv::nc {
namespace {

// The kind of Value GetNcWord must return for a case: a string checked against `text`, a number
// checked against `number`, or the empty value with neither field read.
enum class Expect { Text, Number, Empty };
// One call of GetNcWord(block, letter, mode) with its expected result; `why` labels the case in
// the failure trace.
struct WordCase {
  const char* block;
  const char* letter;
  // In these cases "value" and "string" give the last matching word's text, "G0123" gives a
  // positioning code, and "100" compares only the first P word, giving "skip" when equal and the
  // empty value otherwise.
  const char* mode;
  Expect kind;
  const char* text;  // Text: the text
  double number;     // Number: the number
  const char* why;
};
// For example, "X10(X20)X30" read for X gives "30": the X20 inside parentheses is skipped and the
// last X word outside comments wins.
constexpr WordCase kCases[] = {
    {"P891", "P", "value", Expect::Text, "891", 0, "the test procedure's block"},
    {"P891", "P", "string", Expect::Text, "891", 0, "string mode gives the same text"},
    {"X10(X20)X30", "X", "value", Expect::Text, "30", 0, "the last word outside comments"},
    {"X10(X20)", "X", "value", Expect::Text, "10", 0, "a word inside a comment is skipped"},
    {"(P100)", "P", "value", Expect::Text, "", 0, "only a comment: the empty text"},
    {"X-1.5Y2", "X", "value", Expect::Text, "-1.5", 0, "a sign right after the letter"},
    {"X1-5", "X", "value", Expect::Text, "1", 0, "a sign inside ends the word"},
    {"X+", "X", "value", Expect::Text, "+", 0, "a lone sign is a word"},
    {"XA1", "X", "value", Expect::Text, "", 0, "a letter not followed by a number"},
    {"Y1X", "X", "value", Expect::Text, "", 0, "a letter at the very end is ignored"},
    {"X10", "x", "value", Expect::Text, "", 0, "letters are case-sensitive"},
    {"X10", "X1", "value", Expect::Text, "", 0, "a two-character letter never matches"},
    {"", "X", "value", Expect::Text, "", 0, "an empty block"},
    {"((X1)X2", "X", "value", Expect::Text, "2", 0, "parentheses do not nest"},
    {"(歯)X.5", "X", "value", Expect::Text, ".5", 0, "non-ASCII comment, a leading point"},
    {"G90G01X10.", "G", "G0123", Expect::Number, "", 1, "one positioning code"},
    {"G01G90X10.", "G", "G0123", Expect::Text, "", 0, "a later G90 resets the result"},
    {"G-X", "G", "G0123", Expect::Number, "", 0, "the word - counts as code 0"},
    {"X10", "G", "G0123", Expect::Text, "", 0, "no G word"},
    {"M98P100", "P", "100", Expect::Text, "skip", 0, "the first P word equals the mode"},
    {"M98P200", "P", "100", Expect::Empty, "", 0, "the first P word differs"},
    {"M98P100P200", "P", "100", Expect::Text, "skip", 0, "only the first word is compared"},
    {"M98P200P100", "P", "100", Expect::Empty, "", 0, "a later equal word is not looked at"},
    {"M98", "P", "100", Expect::Text, "", 0, "no word at all: the empty text"},
};

// Each case is traced with its reason and block, so a failing case can be named in the output.
TEST(NcWordReader, EdgeCases) {
  for (const WordCase& c : kCases) {
    SCOPED_TRACE(std::string(c.why) + ": " + c.block);
    const Value v = GetNcWord(c.block, c.letter, c.mode);
    switch (c.kind) {
      case Expect::Text:
        // ASSERT returns from the whole test, so a value of the wrong kind stops the remaining
        // cases and is never read as text.
        ASSERT_TRUE(v.IsString());
        EXPECT_EQ(v.AsString(), c.text);
        break;
      case Expect::Number:
        ASSERT_TRUE(v.IsNumber());
        // Exact comparison of doubles holds here because the expected codes are whole numbers (1
        // and 0).
        EXPECT_EQ(krv::ToDouble(v), c.number);
        break;
      case Expect::Empty:
        EXPECT_TRUE(v.IsEmpty());
        break;
    }
  }
}

// The two plain readers match the "value" and "string" modes: a trailing comment is ignored, and a
// block holding only a comment gives "".
TEST(NcWordReader, PlainReadersAreTheTwoModes) {
  EXPECT_EQ(NcWordValue("O6014(ROUGH2)", "O").AsString(), "6014");
  EXPECT_EQ(NcWordString("M98P6044(X1)", "P").AsString(), "6044");
  EXPECT_EQ(NcWordValue("(O1)", "O").AsString(), "");
}

// The create button while no create action is installed (this test does not load the
// library's exports): 91 with its text, before the form is touched.
TEST(NcCreateUnavailable, ButtonRaises91WithoutWriters) {
  // The previous action is returned so it can be reinstalled after the check; installing nullptr
  // leaves the create button without a writer.
  const CreateAction before = InstallCreateNcPrograms(nullptr);
  NcOutputForm fields;
  try {
    OnCreateClick(fields);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 91);
    EXPECT_EQ(e.description(), kCreateUnavailable);
  }
  InstallCreateNcPrograms(before);
}

}  // namespace
}  // namespace krv::nc
