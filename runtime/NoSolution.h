// runtime/NoSolution.h: the one name of the number 9999999.
//
// The plane geometry, the tracer and the solvers built on them use 9999999 as an ordinary
// double with three meanings: the slope of a vertical line, a coordinate of an intersection
// that does not exist, and "no result" of a solver (two flanks that do not cross, a bisection
// that cannot reach its target). It is compared by equality and, where the formulas do so,
// computed with like any other number (a vertical line's intercept is y1 − x1·9999999). Sheets
// show it as it is, so a wrong but plausible value never appears in its place. Compare results
// with kNoSolution, never with its digits.
#pragma once

namespace krv {

/// Vertical slope, missing intersection, no solution: far outside every diameter, height or
/// coordinate of a gear.
inline constexpr double kNoSolution = 9999999;

}  // namespace krv
