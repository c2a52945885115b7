// workbench/demo/JobArchiveDemo.h: the job archive in the demonstration.
#pragma once

#include <string>

namespace krv::workbench {

class Host;

/// Gives the demo a machining-data database (machining.db beside the workbook, named in the
/// menu's K27) with its job table made by DbSetup.CreateAllDataTable, types a job header into
/// wsJobList C5:C9 and saves the open job (JobSaveModule.SaveJobToDatabase) as ID 1; reports
/// the ID and the job list's first row. Loads nothing back: a load clears the generated
/// tables that the saved demo workbook keeps. One line saying why when the library lacks the
/// archive.
std::string PlayJobArchive(Host& host);

}  // namespace krv::workbench
