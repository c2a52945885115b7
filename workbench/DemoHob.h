// workbench/DemoHob.h: the hob step of the demonstration: the sample rack on the sample gear,
// asked of the library through HobProfile's exports.
#pragma once

#include <vector>

#include "workbench/Demo.h"

namespace krv::workbench {

class Host;
class Worksheet;

/// Reads the sample gear from the hob generation sheet (z C5, mn C6, αn C7, β C8, the over-ball
/// distance at cutting C10 over balls of C12), takes its normal profile shift from a
/// GearGeometry ("OBD"), and asks a HobProfile (registry class 11) holding the sample rack
/// (ha 2.5, s = PI, h 4.5, r 0.6, chamfer "あり" at 3.9 and 35°, no protuberance) for its tip
/// width, largest tip radius, root half width, the root and form diameters, the undercut
/// verdict, the chamfer start diameter, the chamfered thickness at the tip diameter 66.9 and
/// the number of rack positions for 1 pitch in 20 divisions. Appends one line each to `lines`;
/// nothing when C10 holds no number (the allowance form did not run) or the library has no
/// HobProfile.
void AppendHobLines(Host& host, Worksheet& hob, std::vector<DemoLine>& lines);

}  // namespace krv::workbench
