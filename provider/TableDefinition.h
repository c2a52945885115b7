// provider/TableDefinition.h: the program's CREATE TABLE statements in SQLite's terms.
//
// The program declares its columns with the desktop database's types. Each becomes a SQLite
// column that keeps the declared type name (so reads can tell a DATETIME from a TEXT) and
// checks its values as the original database does:
//
//   ID COUNTER PRIMARY KEY  ->  ID INTEGER PRIMARY KEY AUTOINCREMENT   (ids never reused)
//   x TEXT(254)             ->  x TEXT(254) CHECK (length(x) <= 254)
//   x TEXT                  ->  x TEXT
//   x DOUBLE                ->  x DOUBLE CHECK (a finite number or Null)
//   x BIT                   ->  x BIT DEFAULT 0 CHECK (an integer or Null)
//   x DATETIME              ->  x DATETIME CHECK ('YYYY-MM-DD HH:MM:SS', a real date, or Null)
//
// DOUBLE has real affinity, so a numeric text such as '20' is stored as 20.0, while 'abc'
// and '' stay texts and fail the check. Each check is named after its column and cause, so
// the provider's message reads "CHECK constraint failed: Z: data type mismatch". A yes/no
// column that a row leaves out reads False, as in the original.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace krv::provider {

/// The SQLite text of a "CREATE TABLE name(column type, ...)" statement of the program, or
/// nullopt when `sql` is no CREATE TABLE statement (it then runs as written). Raises kProvider
/// for a CREATE TABLE whose form or column type is not one of those above.
/// Example: "CREATE TABLE T(ID COUNTER PRIMARY KEY, Z DOUBLE);" gives
/// "CREATE TABLE T(ID INTEGER PRIMARY KEY AUTOINCREMENT, Z DOUBLE CONSTRAINT
/// \"Z: data type mismatch\" CHECK (...))".
std::optional<std::string> TranslateCreateTable(std::string_view sql);

}  // namespace krv::provider
