// workbench/demo/HobDrawing.h: the demo's hob drawing step: the drawing button of the hob
// sheet on the sample gear (its C10 from the stock-allowance form run before) and the sample
// rack of the template, and what the drawing reports.
#pragma once

#include <vector>

#include "workbench/Demo.h"

namespace krv::workbench {

class Host;

/// Clicks the hob sheet's drawing button and appends the form diameter (S10), the undercut
/// verdict (S9), the chamfer start diameter (S5), the tip thickness and chamfer sizes (S6 to
/// S8) and the point count of the traced contour (V:W of the point table). Where the drawing
/// export is missing, nothing is appended.
void AppendHobDrawingDemo(Host& host, std::vector<DemoLine>& lines);

}  // namespace krv::workbench
