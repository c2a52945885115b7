// generation/ContourTrace.h: the contour tracer (module ContourTraceModule). Many overlapping
// point curves (the successive positions of a hob tooth, the mating gear's tip) enclose one
// outline; TraceContour reduces them to it. It splits the input into curves, starts at the
// lowest point of all curves, walks along the curve and switches to another curve wherever the
// walked segment crosses it (CrossSegments, generation/PlaneGeometry.h), and removes repeated
// points.
//
// Point lists: two-column arrays of Values (x, y), rows from the array's lower bound; a row
// whose x is Empty or "" separates two curves; other cells are read as numbers (13 for a
// non-numeric text, an Empty y reads 0). Results have 1-based rows and columns 1 (x), 2 (y),
// the shape the host's Transpose gives.
//
// Sizes: the curves are sized from the input, without a cap on curves or points. Each walk is
// bounded by kWalkStepsPerSegment steps per input segment (plus kWalkStepsSpare): a proper
// contour leaves each segment once at its end or at a crossing, and enters it at most once
// more through a crossing, so two steps per segment would do; eight leave room for several
// pieces of one segment on the outline. A walk that reaches the bound shows
// "輪郭の追跡を打ち切りました。" (OK only, no icon, the host's default title) and returns
// what it traced.
#pragma once

#include <cstdint>
#include <vector>

#include "generation/PlaneGeometry.h"
#include "runtime/Array.h"
#include "runtime/Value.h"

namespace krv::generation {

/// Module state, reset by the frame: the number of the last curve of the last split, and the
/// start of the walk (TraceContour sets them, WalkContour reads them).
struct ContourTraceModule {
  int16_t curve_count = 0;  // index of the last curve
  int16_t start_curve = 0;
  int16_t start_point = 0;
  void init() {}
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
inline ContourTraceModule contour_trace;

inline constexpr int32_t kWalkStepsPerSegment = 8;
inline constexpr int32_t kWalkStepsSpare = 16;
/// A crossing closer than this to the walk's current point is not a crossing (the point where
/// the walk has just switched curves, for one).
inline constexpr double kCrossingMinDistance = 1e-5;
/// RemoveRepeatedPoints keeps a point that differs from its input predecessor by more than this
/// in x or y.
inline constexpr double kRepeatTolerance = 1e-7;

using Curve = std::vector<Point>;

// ---- On plain vectors ----------------------------------------------------------------------

/// The curves of a point list, in order; two separators in a row give an empty curve, a list
/// without rows one empty curve.
std::vector<Curve> SplitPointList(const krv::Array& input);
/// The lowest point over all curves (curve, point): the smallest y, the first in curve and
/// point order on ties. 9 when there is no point at all.
struct CurvePoint {
  int32_t curve = 0, point = 0;
};
CurvePoint LowestPoint(const std::vector<Curve>& curves);
/// How a walk step finds the nearest crossing of the walked segment. kPlain compares it with
/// every segment of every other curve (O(steps × segments)). kGrid, the default, files the
/// segments once in a uniform grid and compares only those filed in the cells the walked
/// segment's box touches; the nearest crossing, ties going to the first segment in curve and
/// walking order as in the plain search, is the same, so both walks agree point for point.
enum class CrossingSearch { kGrid, kPlain };
/// The walk from `start` with step +1 or −1. A start curve of one point walks nothing: the
/// result is that point. At most `max_steps` steps (0: WalkStepBound(curves)); reaching them
/// shows the cut-off box and returns the points walked so far.
std::vector<Point> Walk(const std::vector<Curve>& curves, CurvePoint start, int step,
                        int64_t max_steps = 0, CrossingSearch search = CrossingSearch::kGrid);
/// The walk's step bound for these curves.
int64_t WalkStepBound(const std::vector<Curve>& curves);
/// Keeps the first point and every point that differs from its input predecessor by more
/// than kRepeatTolerance in x or y.
std::vector<Point> RemoveRepeated(const std::vector<Point>& points);
/// The whole trace: split, lowest start, walk forward (start at point 0), backward (start at
/// the last point) or both (backward reversed, then forward), repeated points removed. Stores
/// the curve count and the start in the module state.
std::vector<Point> Trace(const krv::Array& input,
                         CrossingSearch search = CrossingSearch::kGrid);

/// The 1-based two-column array of points (rows 1 To n, columns 1 To 2).
krv::Array PointRows(const std::vector<Point>& points);

// ---- The workbook's procedures -------------------------------------------------------------

/// Command: `result` becomes the traced contour of the point list `input`.
void TraceContour(const krv::Value& input, krv::Value& result);
/// Command: `curves` becomes a Double array (0 To c, 0 To m, 0 To 1): curve, point, coordinate
/// (0 the x, 1 the y), m the largest last-point index of all curves, at least 0; slots beyond a
/// curve's last point hold 0. `counts` becomes an Integer array (0 To c) of last-point indices
/// (−1 for an empty curve). Sets the module's curve count.
void SplitCurves(const krv::Value& input, krv::Value& curves, krv::Value& counts);
/// Worksheet function: the walk from the module's start curve and point over `curves` and
/// `counts` in SplitCurves' shape (curves of another rank: 9), step 1 or −1 (anything else:
/// 5). `direction` ("+", "-", "+-") is passed along and not used.
krv::Value WalkContour(const krv::Value& curves, const krv::Value& counts,
                       const std::string& direction, int16_t step);
/// Worksheet function: RemoveRepeated on a point list with 1-based rows, columns 1 and 2.
krv::Value RemoveRepeatedPoints(const krv::Value& points);

}  // namespace krv::generation
