// generation/PlaneGeometry.h: plane geometry on doubles (modules PlaneGeometryModule and the
// three geometric routines of CommonUtilModule): the root of a quadratic, lines through points,
// perpendiculars, distances, and the intersections of lines, segments and circles. The crowning
// arcs of the flank modification and the contour tracer stand on these numbers.
//
// Two layers:
//  - the geometry on plain aggregates (Point, Line, PointPair, Circle), which callers in C++ use;
//  - the workbook's routines, which take doubles and return Values shaped as the sheets see them
//    (lines as two-element arrays 0 slope, 1 intercept; point pairs as 2×2 arrays (0 To 1,
//    0 To 1), row k point k, column 0 x, column 1 y), exported as worksheet functions.
//
// Lines are y = slope·x + intercept. A vertical line has the slope kNoSolution (9999999,
// generation/NoSolution.h), and its intercept is computed with that number like any other
// (y1 − x1·9999999): the formulas stay as the stored results were computed. A missing
// intersection has kNoSolution in every coordinate.
//
// Errors: every division and root is checked (runtime/Checked.h): a zero divisor raises 11, the
// root of a negative number 5, a non-finite result 6. Not every degenerate case gives
// kNoSolution: QuadraticRoot and CircleCircleIntersection raise, CircleThroughThreePoints
// gives the texts "－", "－", "∞".
#pragma once

#include <optional>
#include <string>

#include "runtime/NoSolution.h"
#include "runtime/Value.h"

namespace krv::generation {

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};
/// y = slope·x + intercept; slope kNoSolution for a vertical line.
struct Line {
  double slope = 0, intercept = 0;
  friend bool operator==(const Line&, const Line&) = default;
};
/// Two points, as intersections come: both all kNoSolution when there is none.
struct PointPair {
  Point p0, p1;
  friend bool operator==(const PointPair&, const PointPair&) = default;
};
struct Circle {
  Point centre;
  double radius = 0;
  friend bool operator==(const Circle&, const Circle&) = default;
};
/// The intersection of the lines of two segments and the same point when it lies on both
/// segments: x, y (kNoSolution for parallel lines or two vertical ones), on_x, on_y
/// (kNoSolution unless each segment straddles or touches the other's line).
struct SegmentCrossing {
  double x = kNoSolution, y = kNoSolution, on_x = kNoSolution, on_y = kNoSolution;
};

inline constexpr PointPair kNoPointPair{{kNoSolution, kNoSolution}, {kNoSolution, kNoSolution}};

// ---- Geometry on aggregates ----------------------------------------------------------------

enum class RootSign { Plus, Minus };
/// (−b ± √(b² − 4ac)) / 2a. 5 for a negative discriminant, 11 for a = 0.
/// Example: QuadraticRootOf(1, -3, 2, RootSign::Plus) is 2.
double QuadraticRootOf(double a, double b, double c, RootSign sign);

/// The line through two points: slope (y1 − y2)/(x1 − x2), kNoSolution when x1 = x2;
/// intercept y1 − x1·slope (with 9999999 too). Example: (1, 2), (1, 5) gives slope 9999999.
Line LineThrough(Point p1, Point p2);
/// |a·x − y + b| / √(a² + 1).
double DistanceToLine(Point p, Line line);
/// The perpendicular through p of a line of the given slope: slope kNoSolution for 0, 0 for
/// kNoSolution, −1/slope otherwise; intercept y − x·slope.
Line PerpendicularThrough(Point p, double slope);
/// The perpendicular bisector: slope −(x1 − x2)/(y1 − y2), kNoSolution when y1 = y2, through
/// the midpoint.
Line BisectorOf(Point p1, Point p2);
/// The two points of `line` at distance d from its point at x: with y0 = a·x + b and
/// s = √(a² + 1), p0 = (x + d/s, y0 + a·d/s), p1 = (x − d/s, y0 − a·d/s). Unless
/// y = kNoSolution the point (x, y) must lie on the line (|y0 − y| ≤ 0.001); otherwise the box
/// "直線上の点から指定した距離の直線状の点を求める計算で、入力された点が直線状にありません。"
/// CR LF "計算を中止します。" is shown (OK only, no icon, the host's default title) and the
/// result is kNoPointPair. Shows the box whoever calls, a worksheet cell included.
PointPair PointsAtDistance(Line line, double d, double x, double y);
/// Where two lines meet; both coordinates kNoSolution when the slopes are equal.
Point IntersectLines(Line l1, Line l2);
/// Where a line meets a circle: the foot of the perpendicular from the centre (through the
/// sentinel slope for a horizontal or vertical line) ± half the chord along the line, p0 the
/// one with the larger x. A distance within 1e-5 of r counts as tangent (the foot twice); a
/// line that misses gives kNoPointPair.
PointPair IntersectLineCircle(Line line, Circle circle);
/// Where two circles meet: with D the centre distance, a = (D² + r1² − r2²)/2D,
/// hh = √(r1² − a²), u the unit vector from centre 1 to centre 2 and n = (−uy, ux):
/// p0 = c1 + a·u + hh·n, p1 = c1 + a·u − hh·n, for any position of the centres. D > r1 + r2
/// gives kNoPointPair; concentric circles raise 11, one circle inside the other 5.
PointPair IntersectCircles(Circle c1, Circle c2);
/// The circle through three points (the meeting point of two perpendicular bisectors); none
/// when the bisectors' slopes differ by less than 1e-6 (collinear points).
std::optional<Circle> CircleThrough(Point p1, Point p2, Point p3);
/// Whether each of the segments a1–a2 and b1–b2 straddles or touches the other's line: the
/// orientations I, J of b1, b2 against A's line and K, L of a1, a2 against B's line satisfy
/// I·J ≤ 0 and K·L ≤ 0. Symmetric in the two segments; collinear segments pass.
bool SegmentsStraddle(Point a1, Point a2, Point b1, Point b2);
/// Segment A = a1–a2 against segment B = b1–b2 (see SegmentCrossing). Touching counts as on;
/// the on-test does not depend on which segment is A.
SegmentCrossing CrossSegments(Point a1, Point a2, Point b1, Point b2);

// ---- The workbook's routines (worksheet functions) -----------------------------------------

/// mode "plus" or "minus"; any other mode gives Empty.
krv::Value QuadraticRoot(double a, double b, double c, const std::string& mode);
/// A line: array (0 To 1) of Doubles, 0 the slope, 1 the intercept.
krv::Value LineThroughPoints(double x1, double y1, double x2, double y2);
double DistancePointToLine(double x, double y, double a, double b);
krv::Value PerpendicularThroughPoint(double x, double y, double a);
krv::Value PerpendicularBisector(double x1, double y1, double x2, double y2);
/// A point pair: array (0 To 1, 0 To 1) of Doubles.
krv::Value PointsAtDistanceOnLine(double a, double b, double d, double x, double y);
/// Array (0 To 1): x, y.
krv::Value LineIntersection(double a1, double b1, double a2, double b2);
krv::Value LineCircleIntersection(double a, double b, double cx, double cy, double r);
krv::Value CircleCircleIntersection(double x1, double y1, double r1, double x2, double y2,
                                    double r2);
/// Array (0 To 2) of Values: centre x, centre y, radius, or the texts "－", "－", "∞".
krv::Value CircleThroughThreePoints(double x1, double y1, double x2, double y2, double x3,
                                    double y3);

/// CommonUtilModule. Each point is given y first. mode "X", "Y" (the lines' meeting point),
/// "onX", "onY" (the same when on both segments, else 9999999); any other mode gives Empty.
krv::Value SegmentIntersection(double y1, double x1, double y2, double x2, double y3,
                               double x3, double y4, double x4, const std::string& mode);
/// CommonUtilModule. LineIntersection in elements 1 (x) and 2 (y) of an array (1 To 2). With
/// equal slopes both elements are the empty text "" (nothing in the workbook calls it then).
krv::Value LineIntersectionBase1(double a1, double b1, double a2, double b2);
/// CommonUtilModule. The line through (x1, y1) and (x2, y2) against the circle of radius r about
/// the origin: the crossing x of the "minus" root and its polar angle atan(x/y), radians.
/// The arguments are Values read as numbers (13 for a non-numeric text).
double CircleCrossingAngle(const krv::Value& r, const krv::Value& x1, const krv::Value& y1,
                           const krv::Value& x2, const krv::Value& y2);

/// Commands that call the routine of their name with fixed samples and discard the result.
void TestPointsAtDistanceOnLine();
void TestLineCircleIntersection();
void TestCircleCircleIntersection();

}  // namespace krv::generation
