// provider/DateText.h: dates as the database stores them.
//
// A DATETIME column holds the text "YYYY-MM-DD HH:MM:SS" (the form SQLite's own date
// functions read and write); the program sees a Date, serial days since 1899-12-30. The
// conversion is exact at whole seconds: a serial taken from Now, stored and read back is the
// same double. Times are rounded to the nearest second.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace krv::provider {

/// Example: DateToStoredText(45413.5) is "2024-05-01 12:00:00". Raises 6 for a date outside
/// the years 100 to 9999.
std::string DateToStoredText(double serial);

/// The serial of a stored date text, or nullopt when the text is not exactly of the stored
/// form or names no real date and time.
std::optional<double> StoredTextToDate(std::string_view text);

}  // namespace krv::provider
