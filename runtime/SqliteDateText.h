// runtime/SqliteDateText.h: the date texts of SQLite files as serials (runtime/Dates.h). The
// one reader of them: the database provider reads its stored form, the job archive every form
// another program writes. Defined in runtime/Dates.cpp, beside the calendar it uses.
#pragma once

#include <optional>
#include <string_view>

namespace krv {

/// Which of SQLite's date texts ParseSqliteDateText reads.
enum class SqliteDateForms {
  Stored,  // only "YYYY-MM-DD HH:MM:SS", the form the database provider writes
  Any,     // every form below
};
/// A date text as SQLite keeps it: "YYYY-MM-DD", optionally followed by a blank or "T" and
/// "HH:MM", "HH:MM:SS" or "HH:MM:SS.fff" (any number of decimals), years 0100 to 9999;
/// nullopt for any other text or a day or time that does not exist. Whole seconds read
/// exactly as DateSerial + TimeSerial give them.
/// Example: ParseSqliteDateText("2024-03-09T08:00:00.500", SqliteDateForms::Any) is
/// DateSerial(2024, 3, 9) + 8 h 0.5 s.
std::optional<double> ParseSqliteDateText(std::string_view s, SqliteDateForms forms);

}  // namespace krv
