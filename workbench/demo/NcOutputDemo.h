// workbench/demo/NcOutputDemo.h: the NC output form, the NC files and the machining-time
// estimate in the demonstration.
#pragma once

#include <string>

namespace krv::workbench {

class DemoFolder;
class Host;

/// Step 7 of the demo job, on the settings database of the database step and the processes
/// the generation step computed: the NC output form opened (NcOutputSettings.ShowNcOutputForm)
/// on the kept configuration, what it loaded, its grid and the pass plan it shows reported;
/// "DEMO" typed into TextBox_PC, the create button clicked; the main and the coordinate
/// programs exported (NcFileExport.ExportMainNcProgram, ExportCoordNcPrograms) into
/// `nc_folder` (held: a folder below the workbook's, DemoFolder::Subfolder), the folder browser
/// answered with its path and an existing file's overwrite question with Yes; the form closed with
/// its close box; then MachiningTimeModule.EstimateMachiningTime on wsPassPlan. Report lines,
/// each ended by "\n": the form, the grid, the plan, `nc_folder` in full and every file the
/// exports wrote there (name, line count and program: "main program", "rough 2", "rough 1",
/// "finishing, left flank" or "finishing, right flank", by the program numbers of the form's
/// main program and stages; the files are listed and read in the folder held, never through a
/// link) and the estimate's cells. Any other box than the export's written
/// notice or its overwrite question raises ScriptError. One line saying why when the library
/// lacks the form.
std::string PlayNcOutputForm(Host& host, const DemoFolder& nc_folder);

}  // namespace krv::workbench
