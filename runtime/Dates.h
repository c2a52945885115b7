// runtime/Dates.h: dates as the host keeps them, serial days since 1899-12-30 (serial 0),
// the fraction being the time of day. Now has 1-second resolution and reads an injectable
// clock, so tests can fix the time. A negative serial has its day part toward zero and the
// time as the absolute fraction (-1.25 is 1899-12-29 06:00), as the host reads it. Parts of a
// serial are taken after rounding the time to the nearest second. Serials beyond ±3,000,000
// days (and non-finite ones) raise 6.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace krv {

/// DateSerial(y, m, d) with the host's carrying of out-of-range months and days (month 13 is
/// January of the next year, day 0 the last day of the month before); years 0-29 are
/// 2000-2029 and 30-99 are 1930-1999. 5 when the date falls outside the years 100-9999.
/// Example: DateSerial(2024, 3, 0) = 45351 (2024-02-29).
double DateSerial(int32_t year, int32_t month, int32_t day);
double TimeSerial(int32_t hour, int32_t minute, int32_t second);
int32_t Year(double serial);
int32_t Month(double serial);
int32_t Day(double serial);
int32_t Hour(double serial);
int32_t Minute(double serial);
int32_t Second(double serial);
/// Weekday(d, vbSunday): Sunday 1 .. Saturday 7.
int32_t Weekday(double serial);
/// DateAdd("m", n, d): n months later, the day clamped to the month's last day, the time
/// of day kept; 5 outside the years 100-9999.
double DateAddMonths(int32_t months, double serial);

/// Now (whole seconds) and Date (today at midnight), from the clock below.
double Now();
double Today();
/// The clock: seconds since the Unix epoch in local time. Tests install a fixed one;
/// an empty function restores the system clock.
void SetClock(std::function<int64_t()> clock);

/// The one locale-independent text of a date: "yyyy/m/d" at midnight, "h:mm:ss" on date 0
/// (serial 0 itself is "0:00:00"), "yyyy/m/d h:mm:ss" otherwise; seconds rounded to the
/// nearest. Example: DateToText(45292.5) = "2024/1/1 12:00:00".
std::string DateToText(double serial);
/// Parses "y/m/d" or "y/m/d h:mm[:ss]" (also "h:mm[:ss]" alone), blanks around allowed; years of
/// one or two digits follow DateSerial's window. False when the text is not a valid date
/// ("2024/2/30", "24:00:00"); *serial is then unchanged.
bool ParseDate(std::string_view s, double* serial);

}  // namespace krv
