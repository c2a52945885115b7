// workbench/demo/JobArchiveDemo.h: the job header, the job save and the job lists in the
// demonstration.
#pragma once

#include <string>

namespace krv::workbench {

class Host;

/// Step 3 of the demo job: the job header typed into wsJobList C5:C9 (production number,
/// customer, part name, part number, comment), as a user types it. Returns the report line.
std::string TypeJobHeader(Host& host);

/// Step 8 of the demo job, on the machining database of the database step (menu K27, its job
/// table made by the set-up form): the open job saved (JobSaveModule.SaveJobToDatabase) as
/// ID 1 and the own list shown; then the sibling product's table ALL_DATA made by the demo
/// itself with one job (id 7, the sample gear, the saved job's own hob list), the list
/// switched to the sibling list with wsJobList's CommandButton1 and back with a second
/// click. Reports the ID, the list rows, the banner and the saved row read back from the
/// database (ID, header, Machine). Loads nothing back: a load clears the generated tables
/// that the saved demo workbook keeps. The save's notice goes to the application's answerer.
/// One line saying why when the library lacks the archive.
std::string PlayJobArchive(Host& host);

}  // namespace krv::workbench
