// generation/NoSolution.h: the one name of the number 9999999.
//
// The plane geometry, the tracer and the solvers built on them use 9999999 as an ordinary
// double with three meanings: the slope of a vertical line, a coordinate of an intersection
// that does not exist, and "no result" of a solver. It is compared by equality and, where the
// formulas do so, computed with like any other number (a vertical line's intercept is
// y1 − x1·9999999). Header only, without dependencies, so any layer can name it.
#pragma once

namespace krv {

/// Vertical slope, missing intersection, no solution.
inline constexpr double kNoSolution = 9999999;

}  // namespace krv
