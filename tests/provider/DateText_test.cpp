/*
 * Checks the conversion between day serials counted from 1899-12-30 and stored text of the form
 * "YYYY-MM-DD HH:MM:SS": known pairs both ways, rounding to the whole second, text that must be
 * refused, and dates beyond 0100-01-01 to 9999-12-31 raising a runtime error.
 */
#include "provider/DateText.h"

#include <gtest/gtest.h>

#include "tests/support/Assertions.h"

namespace {

using krv::provider::DateToStoredText;
using krv::provider::StoredTextToDate;

// Serials by day count from 1899-12-30 (date arithmetic done independently): 1900-01-01 is 2,
// 1970-01-01 is 25569, 2024-05-01 is 45413, 0100-01-01 is -657434, 9999-12-31 is 2958465.
struct DateCase { double serial; const char* text; };
// Fractions are seconds over 86400: 37230 s is 10 h 20 min 30 s.
constexpr DateCase kDates[] = {
    {0.0, "1899-12-30 00:00:00"},
    {2.0, "1900-01-01 00:00:00"},
    {25569.0, "1970-01-01 00:00:00"},
    {45413.5, "2024-05-01 12:00:00"},
    {45413.0 + 37230.0 / 86400.0, "2024-05-01 10:20:30"},
    {-1.25, "1899-12-29 06:00:00"},  // before serial 0 the time counts forward from midnight
    {-657434.0, "0100-01-01 00:00:00"},
    {2958465.0 + 86399.0 / 86400.0, "9999-12-31 23:59:59"},
};

TEST(DateText, StoresKnownDates) {
  for (const auto& c : kDates) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DateToStoredText(c.serial), c.text);
    const auto back = StoredTextToDate(c.text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.serial);  // exact: whole seconds read back to the same double
  }
}

TEST(DateText, RoundsToTheSecond) {
  EXPECT_EQ(DateToStoredText(45413.0 + 30.4 / 86400.0), "2024-05-01 00:00:30");
  // 86399.6 s rounds up to 86400 s, which carries into the next day.
  EXPECT_EQ(DateToStoredText(45413.0 + 86399.6 / 86400.0), "2024-05-02 00:00:00");
}

// Refused: impossible days, a non-leap February 29, hour 24, wrong separators, missing time, a
// leading space, unpadded fields, year 99, a non-digit and empty text.
TEST(DateText, RefusesWhatIsNoStoredDate) {
  for (const char* text : {"2024-02-30 00:00:00", "2023-02-29 00:00:00", "2024-05-01 24:00:00",
                           "2024-05-01T10:00:00", "2024/05/01 10:00:00", "2024-05-01",
                           " 2024-05-01 10:00:00", "2024-5-1 10:00:00", "0099-12-31 00:00:00",
                           "2024-05-01 10:00:0x", ""})
    EXPECT_FALSE(StoredTextToDate(text).has_value()) << text;
  EXPECT_TRUE(StoredTextToDate("2024-02-29 00:00:00").has_value());  // a leap year
}

TEST(DateText, OutsideTheYearsOfTheDatabaseOverflows) {
  // One day past either end of the range raises the error.
  EXPECT_RUNTIME_ERROR(DateToStoredText(-657435.0), 6);  // 0099-12-31
  EXPECT_RUNTIME_ERROR(DateToStoredText(2958466.0), 6);  // 10000-01-01
}

}  // namespace
