// workbench/DemoDatabase.h: the database part of the demonstration.
#pragma once

#include <string>

namespace krv::workbench {

class Host;

/// The database set-up as a user does it on a new pair of files: settings.db and machining.db
/// made fresh in the workbook's folder, chosen into the menu's K24 and K27 through the path
/// buttons' procedure (DbConnection_ChooseDbFile, the file dialog answered by script), then
/// the set-up form (registry form 5) shown modally and its four buttons pressed in order, each
/// box answered OK by script. Returns the report block: the boxes shown, the two tables found
/// (DbSetup_TableExists) and the two master rows read back from the settings database (name,
/// tool and offset words, extensions, controller text). Then the end-mill editor: ENDMIL made
/// with the sample rows (workbench/DatabaseFiles.h), the form's lists filled through
/// EndmillTable_InitEndmillForm, the form shown modeless, "SQ-8" typed into ComboBox1 and
/// loaded with the load button; the lists and the loaded values are reported. Empty when the
/// library has no set-up form. The application's message-box answerer is put back at the end.
std::string RunDatabaseDemo(Host& host);

}  // namespace krv::workbench
