// workbench/demo/ModificationSheets.h: the modification sheets' flow on the template's data set.
#pragma once

#include <vector>

#include "workbench/Demo.h"

namespace krv::workbench {

class Host;

/// The three derive commands of the measurement input sheet, the profile calculation, the
/// reflect command of the lead sheet and the scaling of both sheets' charts; appends the
/// derived cells, C12:D12, rows 20 to 28 of both flanks, the number of profile points,
/// AM6:AN12 of the measurement data, E16:F17 and E25:F27, and every message box the flow
/// showed (answered OK). Message boxes are answered OK from here on.
void AppendModificationSheetsDemo(Host& host, std::vector<DemoLine>& lines);

}  // namespace krv::workbench
