// workbench/DemoGeneration.h: the demonstration's generation step, reached through the
// library's exports only.
#pragma once

#include <vector>

#include "runtime/Value.h"
#include "workbench/Demo.h"

namespace krv::workbench {

class Host;

/// The sample gear's finishing positions through ToolKindGeometry_GenerateToolPath, before any
/// generation sheet exists: z 30, mn 2, αn 20°, β 15°, the profile shift `xn` of the finished
/// over-ball value; a square end mill R 0.5, W 2, taper 0, cutting length 10, shoulder 45°,
/// shank 6, holder 40 long and 20 wide; N 50 from 66.9 down to 59.6, offset 0, ramps 0.6.
/// Appends the first and the last position rows, the outline's row count and the largest
/// distance of the generated flank from the finished involute (along its normal, from the tool
/// polygons of RotatedOutlineTable between the contact diameters). Nothing is appended when the
/// library has no generation exports; a failed export call appends its status.
void AppendGenerationDemo(Host& host, const krv::Value& xn, std::vector<DemoLine>& lines);

}  // namespace krv::workbench
