/*
 * Specifies the date functions on serials, which count days from 1899-12-30 and hold the time of
 * day as the fraction. DateSerial carries out-of-range months and days into neighbouring months
 * and years and maps two-digit years. The part functions and DateToText round to the nearest
 * second, and DateAddMonths clamps to the month end. ParseDate accepts only the year/month/day
 * form with an optional time. Now and Today read a clock that SetClock can replace, and an empty
 * function passed to SetClock restores the system clock.
 */
#include "runtime/Dates.h"

#include <gtest/gtest.h>

#include "runtime/Convert.h"
#include "tests/support/Assertions.h"

namespace krv {
namespace {

// Reference serials (days since 1899-12-30): 2024-01-01 = 45292 (a Monday), so
// 2024-02-29 = 45292 + 31 + 28 = 45351, 2025-01-01 = 45292 + 366 = 45658.

TEST(Dates, DateSerialCarriesMonthsAndDays) {
  struct Case { int32_t y, m, d; double serial; const char* why; };
  static const Case kCases[] = {
      {2024, 1, 1, 45292, ""},
      {1899, 12, 30, 0, "the zero date"},
      {1900, 3, 1, 61, ""},
      {2024, 2, 29, 45351, "leap day"},
      {2024, 3, 0, 45351, "day 0 is the last day of the month before"},
      {2024, 13, 1, 45658, "month 13 is January of the next year"},
      {2025, 0, 1, 45627, "month 0 is December of the year before"},
      {2024, 1, 367, 45658, "days carry across the year"},
      {24, 1, 1, 45292, "two-digit year 24 is 2024"},
      {99, 12, 31, 36525, "two-digit year 99 is 1999"},
      {1800, 1, 1, -36522, "before the zero date"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(DateSerial(c.y, c.m, c.d), c.serial);
  }
  // A year past 9999 raises 5.
  EXPECT_RUNTIME_ERROR(DateSerial(10000, 1, 1), 5);
  EXPECT_EQ(TimeSerial(18, 30, 0), 0.7708333333333334);  // 66600 / 86400
}

TEST(Dates, PartsOfASerial) {
  const double t = 45351.75;  // 2024-02-29 18:00
  EXPECT_EQ(Year(t), 2024);
  EXPECT_EQ(Month(t), 2);
  EXPECT_EQ(Day(t), 29);
  EXPECT_EQ(Hour(t), 18);
  // 3725 s is 1 h 2 min 5 s.
  EXPECT_EQ(Minute(45351 + 3725.0 / 86400), 2);
  EXPECT_EQ(Second(45351 + 3725.0 / 86400), 5);
  // Weekday counts Sunday as 1, so Monday 45292 is 2 and Saturday, serial 0, is 7.
  EXPECT_EQ(Weekday(45292), 2);  // Monday
  EXPECT_EQ(Weekday(45298), 1);  // Sunday
  EXPECT_EQ(Weekday(0), 7);      // 1899-12-30 was a Saturday
  EXPECT_EQ(Weekday(-1), 6);
  // A negative serial: day part toward zero, time the absolute fraction.
  EXPECT_EQ(Day(-1.25), 29);
  EXPECT_EQ(Month(-1.25), 12);
  EXPECT_EQ(Year(-1.25), 1899);
  EXPECT_EQ(Hour(-1.25), 6);
  // 0.4 s before midnight rounds to the next day.
  EXPECT_EQ(Day(45292 + 86399.6 / 86400), 2);
}

TEST(Dates, DateAddMonthsClampsToTheMonthEnd) {
  EXPECT_EQ(DateAddMonths(1, 45322), 45351);    // 2024-01-31 -> 2024-02-29
  EXPECT_EQ(DateAddMonths(-1, 45382), 45351);   // 2024-03-31 -> 2024-02-29
  // 2025 is not a leap year, so the 29th clamps to the 28th.
  EXPECT_EQ(DateAddMonths(12, 45351), 45716);   // -> 2025-02-28 = 45658 + 31 + 27
  EXPECT_EQ(DateAddMonths(-13, 45658), 45261);  // 2025-01-01 -> 2023-12-01 = 45292 - 31
  EXPECT_EQ(DateAddMonths(1, 45292.25), 45323.25);  // the time of day is kept
}

TEST(Dates, TextRoundTrip) {
  struct Case { double serial; const char* text; };
  static const Case kCases[] = {
      {45292, "2024/1/1"},         {45300.75, "2024/1/9 18:00:00"},
      {0.5, "12:00:00"},           {0, "0:00:00"},
      {-1.25, "1899/12/29 6:00:00"}, {45292 + 3725.0 / 86400, "2024/1/1 1:02:05"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DateToText(c.serial), c.text);
    double back = -99;
    // Reads DateToText's output back, including a time-only text and the text of a negative
    // serial.
    ASSERT_TRUE(ParseDate(c.text, &back)) << c.text;
    EXPECT_NEAR(back, c.serial, 0.5 / 86400) << c.text;  // whole seconds
  }
  // DateToText rounds the same way and then drops the midnight time, printing only the date.
  EXPECT_EQ(DateToText(45292 + 86399.6 / 86400), "2024/1/2");
}

TEST(Dates, ParseDateAcceptsTheTwoFormsOnly) {
  double s = 0;
  // Accepts surrounding blanks, a zero-padded month and day, and a time without seconds; 6:05 is
  // 365 minutes, hence 365/1440 of a day.
  EXPECT_TRUE(ParseDate(" 2024/01/09 6:05 ", &s));
  EXPECT_EQ(s, 45300 + 365.0 / 1440);
  // Impossible days, months, hours and minutes are refused rather than carried as in DateSerial,
  // and so are other separators, a five-digit year and a missing day.
  for (const char* bad : {"2024/2/30", "2024/13/1", "2024/1/9 24:00:00", "2024/1/9 1:60",
                          "abc", "", "2024-01-09", "2024/1/9T1:00", "12345/1/1", "2024/1"})
    EXPECT_FALSE(ParseDate(bad, &s)) << bad;
}

TEST(Dates, NowReadsTheInjectedClockToTheSecond) {
  // 2024-01-09 18:30:15 local: (45300 - 25569) days after 1970-01-01 plus 66615 s.
  SetClock([] { return int64_t{19731} * 86400 + 66615; });
  EXPECT_EQ(DateToText(Now()), "2024/1/9 18:30:15");
  EXPECT_EQ(Now(), 45300 + 66615.0 / 86400);
  // Today drops the time of day.
  EXPECT_EQ(Today(), 45300);
  // Restores the system clock, so that later tests are not pinned to this instant.
  SetClock({});
  EXPECT_GT(Now(), 45000);  // the system clock again
}

}  // namespace
}  // namespace krv
