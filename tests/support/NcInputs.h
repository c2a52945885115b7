// tests/support/NcInputs.h: the cells of the adjustment sheet (wsAdjustNcOutput) that the NC
// programs read, with the values the NC tests and the NC benchmark type into them.
#pragma once

#include <utility>

namespace krv::test {

/// A 40-tooth gear (O5 teeth, O6 module 2.5, O7 20°, O8 15°, O10 outside diameter, O15 lead),
/// the Z positions C7 and C8, the lead adjustments G15:G22 and the profile adjustments G25 and
/// G26. The adjustments have no default: the NC programs are refused while one is empty.
inline constexpr std::pair<const char*, double> kAdjustNcOutputCells[] = {
    {"O5", 40.0}, {"O6", 2.5}, {"O7", 20.0}, {"O8", 15.0}, {"O10", 106.25}, {"O15", 0},
    {"C7", 12.5}, {"C8", -12.5}, {"G15", 1}, {"G16", 2}, {"G17", 3}, {"G18", 4},
    {"G19", 5}, {"G20", 6}, {"G21", 7}, {"G22", 8}, {"G25", 0.01}, {"G26", -0.02}};

}  // namespace krv::test
