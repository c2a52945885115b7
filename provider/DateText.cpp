#include "provider/DateText.h"

#include <cstdio>

#include "runtime/Dates.h"
#include "runtime/Errors.h"

namespace krv::provider {
namespace {

constexpr int32_t kFirstYear = 100, kLastYear = 9999;

bool IsLeap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int32_t y, int32_t m) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The digits text[pos, pos + n) as a number, or -1 when one of them is no digit.
int32_t Digits(std::string_view text, std::size_t pos, std::size_t n) {
  int32_t v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

}  // namespace

std::string DateToStoredText(double serial) {
  const int32_t y = Year(serial);  // raises 6 for a serial that is no date at all
  if (y < kFirstYear || y > kLastYear)
    throw RuntimeError(err::kOverflow, "date outside the years 100 to 9999");
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(y),
                static_cast<int>(Month(serial)), static_cast<int>(Day(serial)),
                static_cast<int>(Hour(serial)), static_cast<int>(Minute(serial)),
                static_cast<int>(Second(serial)));
  return buf;
}

std::optional<double> StoredTextToDate(std::string_view text) {
  // "YYYY-MM-DD HH:MM:SS"
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':')
    return std::nullopt;
  const int32_t y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
  const int32_t h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2);
  if (y < kFirstYear || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 ||
      h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
    return std::nullopt;
  const double day = DateSerial(y, mo, d);
  const double time = TimeSerial(h, mi, s);
  // Before 1899-12-30 the time still counts forward from midnight, away from serial 0.
  return day < 0 ? day - time : day + time;
}

}  // namespace krv::provider
