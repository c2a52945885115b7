// workbench/DatabaseFiles.h: database files for the demo and the tests, made through the
// provider: a fresh empty file, and the end-mill table ENDMIL with sample rows. The library
// never creates a database file or the table ENDMIL; no product code path calls these.
#pragma once

#include <string>
#include <vector>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::workbench {

/// An empty SQLite database file at `path`, replacing whatever file was there.
void FreshDatabaseFile(const std::string& path);

/// An open connection of the stand-in's own on the database file at `path`.
host::ConnectionRef ConnectDatabase(const std::string& path);

/// One row of the sample end mills: model, type, maker, then noseR, topland, taperAng,
/// cutLength, shoulderAng, shankDia, rotation, feed (Doubles or Null).
struct EndmillRow {
  krv::Value model, type, maker;
  std::vector<krv::Value> numbers;  // 8
};

/// The sample end mills in table order: square and radius end mills of three makers with
/// repeated nose radii and top lands, one ball end mill, one row with Null values, a maker
/// with an apostrophe, and two models that differ only in case ("SQ-6", "sq-6").
const std::vector<EndmillRow>& EndmillSampleRows();

/// Creates ENDMIL in the database file at `path` with the program's column types (model,
/// type, maker TEXT(254); noseR, topland, taperAng, cutLength, shoulderAng, shankDia,
/// rotation, feed DOUBLE) and inserts EndmillSampleRows() (none when `with_rows` is false).
void CreateEndmillTable(const std::string& path, bool with_rows = true);

}  // namespace krv::workbench
