// Typed input: the host's reading of what a user types.
#include "workbench/TypedInput.h"

#include <gtest/gtest.h>

#include "runtime/Dates.h"
#include "tests/workbench/Fixture.h"

namespace krv::workbench::test {
namespace {

// Each case must read as a Double equal to its listed value. Leading zeros, surrounding spaces, a
// sign, an exponent and a missing leading digit are all accepted: "0012" gives 12, "2.5E3" gives
// 2500 and ".5" gives 0.5.
TEST(TypedInput, NumbersBecomeDoubles) {
  struct Case { const char* text; double value; };
  const Case cases[] = {{"12", 12}, {"0012", 12}, {" -1.5 ", -1.5}, {"2.5E3", 2500},
                        {"+7", 7}, {".5", 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const krv::Value v = ParseTypedInput(c.text);
    ASSERT_EQ(v.kind(), Kind::Double);
    EXPECT_EQ(v.AsDouble(), c.value);
  }
}

TEST(TypedInput, DatesBecomeDates) {
  // 2024/1/31: 45292 is 2024/1/1 (the host's serial), plus 30 days.
  krv::Value v = ParseTypedInput("2024/1/31");
  ASSERT_EQ(v.kind(), Kind::Date);
  EXPECT_EQ(v.AsDate(), 45322.0);
  // A time of day adds its fraction of a day to the date's serial, so noon turns 45322 into
  // 45322.5.
  v = ParseTypedInput("2024/1/31 12:00:00");
  ASSERT_EQ(v.kind(), Kind::Date);
  EXPECT_EQ(v.AsDate(), 45322.5);
}

TEST(TypedInput, LogicalValuesInAnyCase) {
  // Case is ignored for logical words, so every one of these spellings reads as True.
  for (const char* t : {"TRUE", "true", "True"}) EXPECT_TRUE(ParseTypedInput(t).AsBoolean());
  for (const char* t : {"FALSE", "false"}) EXPECT_FALSE(ParseTypedInput(t).AsBoolean());
}

TEST(TypedInput, EmptyClearsEverythingElseStaysText) {
  EXPECT_TRUE(ParseTypedInput("").IsEmpty());
  // None of these reads whole as a number, a date or a logical, so each stays text, byte for byte.
  // The cases are a thousands separator, trailing letters, month 13 and day 45, a logical followed
  // by a digit, and a bare sign.
  for (const char* t : {"1,000", "12abc", "あり", "O6014(ROUGH2)", "2024/13/45", "TRUE1", "-"}) {
    SCOPED_TRACE(t);
    const krv::Value v = ParseTypedInput(t);
    ASSERT_TRUE(v.IsString());
    EXPECT_EQ(v.AsString(), t);
  }
}

using TypedWriteTest = BookTest;

// A block write through SetValueTyped parses each element on its own, so one row can end up
// holding a number, a text, a logical and an empty cell.
TEST_F(TypedWriteTest, BlockWriteParsesEachTextElement) {
  krv::Array a = krv::Array::Block(1, 4);
  a(1, 1) = krv::Value("20");
  a(1, 2) = krv::Value("OBD");
  a(1, 3) = krv::Value("true");
  a(1, 4) = krv::Value("");
  At("C5:F5")->SetValueTyped(krv::Value(a));
  EXPECT_EQ(At("C5")->GetValue().AsDouble(), 20.0);
  EXPECT_EQ(At("D5")->GetValue().AsString(), "OBD");
  EXPECT_TRUE(At("E5")->GetValue().AsBoolean());
  // The empty text clears the cell instead of storing an empty string.
  EXPECT_TRUE(At("F5")->GetValue().IsEmpty());
  // The program's own write keeps the text.
  At("C5")->SetValue(krv::Value("20"));
  EXPECT_EQ(At("C5")->GetValue().AsString(), "20");
}

}  // namespace
}  // namespace krv::workbench::test
