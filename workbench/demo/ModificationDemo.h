// workbench/demo/ModificationDemo.h: the flank-modification block of the demonstration.
#pragma once

#include <vector>

#include "workbench/Demo.h"

namespace krv::workbench {

class Host;

/// Asks the library, through its exports, about a crowning arc of the sample flank (P1 (0.002,
/// 7.5), P2 (0, 14.5), P3 (−0.015, 15.6), crowning 0.004, tip-arc radius 1.5: crowning radius
/// and centre, maximum tip-arc radius, tip-arc centre and end point, the three-point arc and
/// its crowning) and a FlankModification of the sample gear (z 30, mn 2, αn 20°, β 15°, "RH",
/// evaluation width 16, lead crowning 0.006 on both flanks between face positions −2 and −18,
/// reference section −10: the lead-crowning radius, the nominal lead, the lead corrected for a
/// helix-slope deviation of 0.007 and its phase angle). Appends one line per quantity; a
/// class or export the library lacks leaves its quantities out.
void AskFlankModification(Host& host, std::vector<DemoLine>& lines);

}  // namespace krv::workbench
