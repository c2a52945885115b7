// runtime/NoSolution.h: the number a solver returns when the quantity asked for does not
// exist (two flanks that do not cross, a bisection that cannot reach its target, a line
// without an intersection). Sheets show it as it is, so a wrong but plausible value never
// appears in its place. Compare results with kNoSolution, never with its digits.
#pragma once

namespace krv {

/// "No solution": 9999999, far outside every diameter, height or coordinate of a gear.
inline constexpr double kNoSolution = 9999999;

}  // namespace krv
