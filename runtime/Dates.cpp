/*
 * Converts between the host's date serials (whole days from 1899-12-30, with the fraction as the
 * time of day) and calendar fields, texts and the clock. SplitSerial turns a serial into a day and
 * a rounded second of day, and Compose builds one back, with the fraction following the sign of
 * the day. Days become civil dates and back through DaysFromCivil and CivilFromDays, shifted by
 * kSerialZeroFromEpoch. Now and Today read a clock that SetClock can replace; the replacement is
 * copied under a mutex and called outside it. ParseDate reads the slash forms, ParseSqliteDateText
 * the dash forms.
 */
#include "runtime/Dates.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <utility>

#include "runtime/Errors.h"
#include "runtime/SqliteDateText.h"

namespace krv {
namespace {

// Serial 0 is 1899-12-30; the Unix epoch 1970-01-01 is serial 25569.
constexpr int64_t kUnixEpochSerial = 25569;
constexpr int64_t kSecondsPerDay = 86400;
// 1899-12-30 counted in days from 1970-01-01.
constexpr int64_t kSerialZeroFromEpoch = -kUnixEpochSerial;

// Rounds toward negative infinity: FloorDiv(-1, 12) is -1 where -1 / 12 is 0, by subtracting 1
// when there is a remainder and the signs differ.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of the proleptic Gregorian date y-m-d (m 1..12, d 1..31), and back:
// the civil-calendar algorithms on 400-year eras of 146097 days.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March so that the leap day falls last; January and February belong to
  // the year before. Trace 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097
  // + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;                                     // [0, 399]
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;             // [0, 146096]
  return era * 146097 + doe - 719468;
}

struct Civil { int64_t y; int m; int d; };

Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;                                   // [0, 146096]
  // Subtracts the leap days already passed in the era before dividing by 365, so the last day of a
  // leap year stays in that year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);           // [0, 365]
  const int64_t mp = (5 * doy + 2) / 153;                                 // [0, 11]
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted in the March-based year before, hence the +1.
  return {yoe + era * 400 + (m <= 2), m, d};
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// A serial split as the host reads it: the day is the integer part (toward zero) and the
// time of day the absolute fraction, so -1.25 is 1899-12-29 06:00. The time is rounded to
// the nearest second; a time that rounds up to 24:00 carries into the next day (away from
// serial 0 for negative serials, whose days run backwards).
struct Split { int64_t day; int32_t second_of_day; };

Split SplitSerial(double serial) {
  // Error 6 for NaN, infinity or more than 3e6 days, which keeps trunc, the int64 cast and llround
  // in range.
  if (!std::isfinite(serial) || std::fabs(serial) > 3e6) throw RuntimeError(err::kOverflow);
  const double day = std::trunc(serial);
  // The fraction is taken as an absolute value: -1.25 gives day -1 and 0.25 * 86400 = 21600
  // seconds, 06:00.
  int64_t seconds = std::llround(std::fabs(serial - day) * kSecondsPerDay);
  auto d = static_cast<int64_t>(day);
  // A time that rounds to 86400 seconds becomes 0 on the next day away from zero: 0.999999999 is
  // day 1 at 00:00:00.
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    d += serial < 0 ? -1 : 1;
  }
  return {d, static_cast<int32_t>(seconds)};
}

// The serial of a day and a time of day (fraction in [0, 1)), the inverse of SplitSerial.
double Compose(int64_t day, double time_fraction) {
  const auto d = static_cast<double>(day);
  // For a negative day the fraction is subtracted, so day -1 and 0.25 give -1.25, the same serial
  // SplitSerial split.
  return day < 0 ? d - time_fraction : d + time_fraction;
}

Civil CivilOf(double serial) { return CivilFromDays(SplitSerial(serial).day + kSerialZeroFromEpoch); }

int64_t DefaultClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Adding tm_gmtoff turns the Unix time into local seconds, so Now and Today give local time.
  localtime_r(&now, &local);
  return static_cast<int64_t>(now) + local.tm_gmtoff;
}

std::mutex clock_mutex;
std::function<int64_t()> clock_source;  // empty: the system clock

int64_t ClockSeconds() {
  std::function<int64_t()> source;
  {
    const std::lock_guard<std::mutex> lock(clock_mutex);
    // Only the copy is made under the lock, so a replaced clock may itself call SetClock without
    // deadlock.
    source = clock_source;
  }
  return source ? source() : DefaultClock();
}

void AppendNumber(std::string& out, int64_t n, int width) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  // Pads with leading zeros up to width; a longer number is written whole.
  for (auto len = r.ptr - buf; len < width; ++len) out += '0';
  out.append(buf, r.ptr);
}

// Reads an unsigned decimal of 1..max_digits digits at s[i]; false when there is none.
bool ReadNumber(std::string_view s, std::size_t& i, int max_digits, int32_t* n) {
  const std::size_t start = i;
  int32_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && static_cast<int>(i - start) < max_digits)
    v = v * 10 + (s[i++] - '0');
  // Fails as well when another digit follows max_digits, so "12345" is not read as the year 1234.
  if (i == start || (i < s.size() && s[i] >= '0' && s[i] <= '9')) return false;
  *n = v;
  return true;
}

// "h:mm[:ss]" at s[i..]; false when malformed or out of range.
bool ReadTime(std::string_view s, std::size_t& i, double* fraction) {
  int32_t h = 0, m = 0, sec = 0;
  if (!ReadNumber(s, i, 2, &h) || i >= s.size() || s[i] != ':') return false;
  ++i;
  if (!ReadNumber(s, i, 2, &m)) return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!ReadNumber(s, i, 2, &sec)) return false;
  }
  // Seconds are optional and 0 when absent; all three fields are range-checked only after reading.
  if (h > 23 || m > 59 || sec > 59) return false;
  *fraction = static_cast<double>(h * 3600 + m * 60 + sec) / kSecondsPerDay;
  return true;
}

}  // namespace

double DateSerial(int32_t year, int32_t month, int32_t day) {
  // Two-digit years as the host reads them: 0-29 are 2000-2029, 30-99 are 1930-1999.
  int64_t y = year;
  // Negative years and years from 100 on are not windowed.
  if (y >= 0 && y <= 29) y += 2000;
  else if (y >= 30 && y <= 99) y += 1900;
  // Months and days outside their range carry: month 13 is January of the next year,
  // day 0 the last day of the month before.
  const int64_t m0 = static_cast<int64_t>(month) - 1;
  // Carries months in both directions: month -1 gives m0 = -2, one year back and month 11,
  // November.
  y += FloorDiv(m0, 12);
  const int m = static_cast<int>(m0 - FloorDiv(m0, 12) * 12) + 1;
  // Checks the year after the month carry; the check on c.y catches a day count that pushes the
  // date out of 100..9999.
  if (y < 100 || y > 9999) throw RuntimeError(err::kInvalidArgument);
  const int64_t days = DaysFromCivil(y, m, 1) + (static_cast<int64_t>(day) - 1);
  const int64_t serial = days - kSerialZeroFromEpoch;
  const Civil c = CivilFromDays(days);
  if (c.y < 100 || c.y > 9999) throw RuntimeError(err::kInvalidArgument);
  return static_cast<double>(serial);
}

double TimeSerial(int32_t hour, int32_t minute, int32_t second) {
  // Not reduced to one day: 25 hours gives a fraction above 1, and negative parts give a negative
  // serial.
  const int64_t s = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
  return static_cast<double>(s) / kSecondsPerDay;
}

int32_t Year(double serial) { return static_cast<int32_t>(CivilOf(serial).y); }
int32_t Month(double serial) { return CivilOf(serial).m; }
int32_t Day(double serial) { return CivilOf(serial).d; }
int32_t Hour(double serial) { return SplitSerial(serial).second_of_day / 3600; }
int32_t Minute(double serial) { return SplitSerial(serial).second_of_day / 60 % 60; }
int32_t Second(double serial) { return SplitSerial(serial).second_of_day % 60; }

int32_t Weekday(double serial) {
  // Serial 0, 1899-12-30, was a Saturday (7).
  const int64_t day = SplitSerial(serial).day;
  // The added 7 keeps a negative remainder positive. Serial 0 gives (0 + 13) % 7 + 1 = 7 and
  // serial 1 gives 1, Sunday.
  return static_cast<int32_t>((day % 7 + 7 + 6) % 7) + 1;
}

double DateAddMonths(int32_t months, double serial) {
  const Split s = SplitSerial(serial);
  const Civil c = CivilFromDays(s.day + kSerialZeroFromEpoch);
  const int64_t m0 = static_cast<int64_t>(c.m) - 1 + months;
  const int64_t y = c.y + FloorDiv(m0, 12);
  const int m = static_cast<int>(m0 - FloorDiv(m0, 12) * 12) + 1;
  if (y < 100 || y > 9999) throw RuntimeError(err::kInvalidArgument);
  // Clamps to the month's length: January 31 plus one month is February 28, or 29 in a leap year.
  const int d = std::min(c.d, DaysInMonth(y, m));
  const int64_t day = DaysFromCivil(y, m, d) - kSerialZeroFromEpoch;
  // The time of day of the original serial is kept.
  return Compose(day, static_cast<double>(s.second_of_day) / kSecondsPerDay);
}

double Now() {
  const int64_t t = ClockSeconds();
  // Floor division keeps the second of day in 0..86399 for clock values before 1970 as well.
  const int64_t day = FloorDiv(t, kSecondsPerDay);
  const int64_t second = t - day * kSecondsPerDay;
  return Compose(day + kUnixEpochSerial, static_cast<double>(second) / kSecondsPerDay);
}

double Today() {
  return static_cast<double>(FloorDiv(ClockSeconds(), kSecondsPerDay) + kUnixEpochSerial);
}

void SetClock(std::function<int64_t()> clock) {
  const std::lock_guard<std::mutex> lock(clock_mutex);
  clock_source = std::move(clock);
}

std::string DateToText(double serial) {
  const Split s = SplitSerial(serial);
  std::string out;
  // Day 0 writes the time alone (serial 0.5 is "12:00:00"); a date at midnight writes the date
  // alone.
  if (s.day != 0) {
    const Civil c = CivilFromDays(s.day + kSerialZeroFromEpoch);
    AppendNumber(out, c.y, 4);
    out += '/';
    AppendNumber(out, c.m, 1);
    out += '/';
    AppendNumber(out, c.d, 1);
    if (s.second_of_day == 0) return out;
    out += ' ';
  }
  AppendNumber(out, s.second_of_day / 3600, 1);
  out += ':';
  AppendNumber(out, s.second_of_day / 60 % 60, 2);
  out += ':';
  AppendNumber(out, s.second_of_day % 60, 2);
  return out;
}

bool ParseDate(std::string_view s, double* serial) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::size_t i = 0;
  double fraction = 0;
  // With no slash the text must be a time alone, which reads as a fraction below 1.
  if (s.find('/') == std::string_view::npos) {  // "h:mm:ss" alone
    if (!ReadTime(s, i, &fraction) || i != s.size()) return false;
    *serial = fraction;
    return true;
  }
  int32_t y = 0, m = 0, d = 0;
  if (!ReadNumber(s, i, 4, &y) || i >= s.size() || s[i++] != '/') return false;
  if (!ReadNumber(s, i, 2, &m) || i >= s.size() || s[i++] != '/') return false;
  if (!ReadNumber(s, i, 2, &d)) return false;
  if (i < s.size()) {
    if (s[i] != ' ') return false;
    while (i < s.size() && s[i] == ' ') ++i;
    if (!ReadTime(s, i, &fraction) || i != s.size()) return false;
  }
  // The day is checked against the month's length only after the two-digit year window, so
  // "2023/2/29" fails.
  if (m < 1 || m > 12 || d < 1) return false;
  int64_t full_year = y;  // two-digit years follow DateSerial's window
  if (full_year <= 29) full_year += 2000;
  else if (full_year <= 99) full_year += 1900;
  if (full_year < 100 || d > DaysInMonth(full_year, m)) return false;
  const int64_t day = DaysFromCivil(full_year, m, d) - kSerialZeroFromEpoch;
  *serial = Compose(day, fraction);
  return true;
}

namespace {

// The digits s[i, i + count) as a number; -1 when the text is shorter or one is no digit.
int32_t FixedDigits(std::string_view s, std::size_t i, std::size_t count) {
  if (i + count > s.size()) return -1;
  int32_t n = 0;
  for (std::size_t k = i; k < i + count; ++k) {
    if (s[k] < '0' || s[k] > '9') return -1;
    n = n * 10 + (s[k] - '0');
  }
  return n;
}

}  // namespace

std::optional<double> ParseSqliteDateText(std::string_view s, SqliteDateForms forms) {
  // The stored form is exactly "YYYY-MM-DD HH:MM:SS"; the other form also allows a date alone, a
  // 'T', no seconds or decimals of a second.
  if (forms == SqliteDateForms::Stored && (s.size() != 19 || s[10] != ' ')) return std::nullopt;
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  const int32_t y = FixedDigits(s, 0, 4), m = FixedDigits(s, 5, 2), d = FixedDigits(s, 8, 2);
  if (y < 100 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
  int32_t hh = 0, mm = 0, ss = 0;
  double decimals = 0;  // of the second
  if (s.size() > 10) {
    // A time needs hours and minutes; a failed FixedDigits gives -1, which the range check below
    // rejects.
    if ((s[10] != ' ' && s[10] != 'T') || s.size() < 16 || s[13] != ':') return std::nullopt;
    hh = FixedDigits(s, 11, 2);
    mm = FixedDigits(s, 14, 2);
    if (s.size() > 16) {
      if (s[16] != ':' || (ss = FixedDigits(s, 17, 2)) < 0) return std::nullopt;
      if (s.size() > 19) {
        // A point must be followed by at least one digit; each added digit weighs a tenth of the
        // one before.
        if (s[19] != '.' || s.size() == 20) return std::nullopt;
        double scale = 0.1;
        for (std::size_t k = 20; k < s.size(); ++k, scale /= 10) {
          if (s[k] < '0' || s[k] > '9') return std::nullopt;
          decimals += (s[k] - '0') * scale;
        }
      }
    }
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss > 59) return std::nullopt;
  }
  const int64_t day = DaysFromCivil(y, m, d) - kSerialZeroFromEpoch;
  const double time = static_cast<double>(hh * 3600 + mm * 60 + ss) / kSecondsPerDay;
  // Decimals of a second are added as a part of the day: "…:00.5" adds 0.5 / 86400.
  return Compose(day, decimals == 0 ? time : time + decimals / kSecondsPerDay);
}

}  // namespace krv
