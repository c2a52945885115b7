// workbench/Demo.h: the demonstration the krv-workbench command runs on a bound host: the
// template's sample gear entered on the hob generation sheet, and what the library computes
// for it so far.
#pragma once

#include <string>
#include <vector>

#include "runtime/Value.h"

namespace krv::workbench {

class Host;

/// One computed quantity: what it is and the value the library returned for it.
struct DemoLine {
  std::string label;
  krv::Value value;
};

/// Types the sample gear into the hob generation sheet (z 30 in C5, mn 2 in C6, αn 20° in C7,
/// β 15° in C8, thickness kind "OBD" in C9, over-ball distance 67.7794 in C10, ball diameter
/// 3.5 in C12), reads it back, and asks the library about it: a GearGeometry instance made
/// through registry number 10 (callback 6) for the transverse module and pressure angle, the
/// pitch and base diameters, the lead, the profile shift from the over-ball distance, the
/// over-ball distance back from it and the span over 4 teeth; the gear-math worksheet
/// functions for the normal arc tooth thickness and the base diameter. A quantity whose
/// export is missing is left out.
std::vector<DemoLine> RunDemo(Host& host);

/// The report: a heading, the gear as entered and one line per quantity ("label  value",
/// values in the host's general number form, #VALUE! for an error).
std::string DemoReport(const Host& host, const std::vector<DemoLine>& lines);

}  // namespace krv::workbench
