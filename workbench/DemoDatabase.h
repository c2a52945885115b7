// workbench/DemoDatabase.h: the database part of the demonstration.
#pragma once

#include <string>

namespace krv::workbench {

class DemoFolder;
class Host;

/// Steps 1 and 2 of the demo job: settings.db and machining.db made fresh (empty SQLite
/// files, through the provider: FreshDatabaseFileIn) in the demo's folder and chosen, by its
/// path, into the menu's K24 and
/// K27 through the path choosers (the file dialog answered by script), then the set-up form
/// (registry form 5) shown modally and its four buttons pressed in order, each box answered
/// OK by script; last the sample end-mill table ENDMIL (workbench/DatabaseFiles.h) created in
/// the settings database. Returns the report block: the boxes shown, the two tables found
/// (DbSetup_TableExists), the two master rows read back from the settings database (name,
/// tool and offset words, extensions, controller text) and the ENDMIL line. Empty when the
/// library has no set-up form. The application's message-box answerer is put back at the end.
std::string RunDatabaseDemo(Host& host, const DemoFolder& folder);
/// The same in the workbook's folder, opened by DemoFolder::Open.
std::string RunDatabaseDemo(Host& host);

}  // namespace krv::workbench
