// workbench/demo/NcOutputDemo.h: the NC output form in the demonstration.
#pragma once

#include <string>

namespace krv::workbench {

class Host;

/// Gives the demo a settings database (settings.db beside the workbook, named in the menu's
/// K24) with the table and both master configurations, made by clicking the database set-up
/// form's buttons; opens the NC output form (NcOutputSettings.ShowNcOutputForm) on the kept
/// configuration, reports what it loaded and the pass plan it shows, and closes it. Report
/// lines, each ended by "\n"; one line saying why when the library lacks the forms.
std::string PlayNcOutputForm(Host& host);

}  // namespace krv::workbench
