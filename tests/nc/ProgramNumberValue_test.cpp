// The number a controller reads in a program number, in-process (frame unbound).
#include <gtest/gtest.h>

#include "nc/MainNcProgram.h"

namespace krv::nc {
namespace {

// One row of the table: text is read for the given letter, and value is the expected result as
// text, with the empty string meaning that no program number was found.
struct NumberCase {
  const char* text;
  char letter;
  const char* value;  // "": no program number
  const char* why;
};
// Rows that yield a number come first, then rows that yield none. The last two rows hold multibyte
// UTF-8 sequences, and the controller neither takes them as digits nor skips them as blanks.
constexpr NumberCase kNumberCases[] = {
    {"O6011", 'O', "6011", "the letter and its digits"},
    {"O06011", 'O', "6011", "a leading zero does not count"},
    {"O0006011", 'O', "6011", "nor do several"},
    {"O 60 11 ", 'O', "6011", "blanks are skipped, as in a block"},
    {" P\t06011", 'P', "6011", "a tab too, before the letter as well"},
    {"P6011", 'P', "6011", "a call's letter"},
    {"O0000", 'O', "0", "zeros only are the number 0"},
    {"O6011", 'P', "", "the other letter"},
    {"o6011", 'O', "", "letters are compared exactly"},
    {"O", 'O', "", "no digit"},
    {"", 'O', "", "nothing"},
    {"6011", 'O', "", "no letter"},
    {"OO6011", 'O', "", "the letter twice"},
    {"O6011A", 'O', "", "a letter after the digits"},
    {"O60.11", 'O', "", "a decimal point"},
    {"O-6011", 'O', "", "a sign"},
    {"O6011(X)", 'O', "", "a comment"},
    {"O\xEF\xBC\x96\xEF\xBC\x90\xEF\xBC\x91\xEF\xBC\x91", 'O', "", "full-width digits"},
    {"O\xE3\x80\x80" "6011", 'O', "", "a full-width blank, which a controller does not skip"},
};

TEST(ProgramNumberValue, ReadsTheLetterAndDigitsAsTheControllerDoes) {
  for (const NumberCase& c : kNumberCases) {
    // One test body covers every row, so the row's reason is traced and its text streamed to tell
    // a failing row apart.
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ProgramNumberValue(c.text, c.letter), c.value) << c.text;
  }
}

}  // namespace
}  // namespace krv::nc
