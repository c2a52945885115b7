// runtime/Dates.h: dates as the host keeps them, serial days since 1899-12-30 (serial 0),
// the fraction being the time of day. Now has 1-second resolution and reads an injectable
// clock, so tests can fix the time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace krv {

/// DateSerial(y, m, d) with the host's carrying of out-of-range months and days.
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
/// DateAdd("m", n, d): n months later, the day clamped to the month's last day.
double DateAddMonths(int32_t months, double serial);

/// Now (whole seconds) and Date (today at midnight), from the clock below.
double Now();
double Today();
/// The clock: seconds since the Unix epoch in local time. Tests install a fixed one;
/// an empty function restores the system clock.
void SetClock(std::function<int64_t()> clock);

/// The one locale-independent text of a date: "yyyy/m/d" at midnight, "h:mm:ss" for a time on
/// date 0, "yyyy/m/d h:mm:ss" otherwise.
std::string DateToText(double serial);
/// Parses "y/m/d" or "y/m/d h:mm:ss" (also "h:mm:ss" alone); false when the text is not a date.
bool ParseDate(std::string_view s, double* serial);

}  // namespace krv
