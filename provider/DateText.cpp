/*
 * Converts a date serial to the stored "YYYY-MM-DD HH:MM:SS" text, refusing years outside 100 to
 * 9999 with kOverflow. It reads a stored text back by delegating to ParseSqliteDateText in its
 * Stored form.
 */
#include "provider/DateText.h"

#include <cstdio>

#include "runtime/Dates.h"
#include "runtime/Errors.h"
#include "runtime/SqliteDateText.h"

namespace krv::provider {
namespace {

constexpr int32_t kFirstYear = 100, kLastYear = 9999;

}  // namespace

std::string DateToStoredText(double serial) {
  const int32_t y = Year(serial);  // raises 6 for a serial that is no date at all
  if (y < kFirstYear || y > kLastYear)
    throw RuntimeError(err::kOverflow, "date outside the years 100 to 9999");
  char buf[24];
  // The year check keeps %04d at exactly four digits, so the output is always 19 characters and
  // fits the 24-byte buffer.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(y),
                static_cast<int>(Month(serial)), static_cast<int>(Day(serial)),
                static_cast<int>(Hour(serial)), static_cast<int>(Minute(serial)),
                static_cast<int>(Second(serial)));
  return buf;
}

std::optional<double> StoredTextToDate(std::string_view text) {
  return ParseSqliteDateText(text, SqliteDateForms::Stored);
}

}  // namespace krv::provider
