// workbench/DatabaseFiles.h: database files for the demo and the tests, made through the
// provider: a fresh empty file, the end-mill table ENDMIL with sample rows and the sibling
// product's job table ALL_DATA with one job. The library never creates a database file or
// either table; no product code path calls these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::workbench {

/// An empty SQLite database file at `path`, made new (provider::CreateEmptyDatabaseIn) in
/// place of what stood at its name: a file, or a symbolic link itself, never the file it
/// points to. The path's folder is walked by the rule for links (runtime/LinkRule.h) and held:
/// another user's link to it in a shared sticky folder is refused in the rule's words, and
/// nothing is removed. Raises dberr::kProvider naming the path (a folder at the name: "Is a
/// directory").
void FreshDatabaseFile(const std::string& path);

/// The same in a folder the caller holds: `folder` a descriptor of it (O_PATH will do),
/// `folder_path` where it is (absolute, without links), `name` the file's name in it.
void FreshDatabaseFileIn(int folder, const std::string& folder_path, const std::string& name);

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

/// One job of the sibling product as its table ALL_DATA holds it.
struct SiblingJob {
  int32_t id;
  std::string production_num, customer, part_name, part_num, comment;
  double z, mn, pa, beta;
  std::string machine;
  double created, updated;  // date serials
  std::string hob_generation;
};

/// Creates ALL_DATA (the sibling product's job table: id COUNTER PRIMARY KEY, createdDate and
/// updateTime DATETIME, productionNum, customerName, partName, partNum, comment TEXT(254),
/// z, mn, pa, beta DOUBLE, machine TEXT(254), hobGeneration TEXT) in the database file at
/// `path` and inserts `job`, every value bound.
void CreateSiblingJobTable(const std::string& path, const SiblingJob& job);

}  // namespace krv::workbench
