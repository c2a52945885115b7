#include "generation/ContourTrace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "frame/Export.h"
#include "frame/Modules.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "tests/support/BoundEnvironment.h"
#include "tests/support/Assertions.h"

// Small synthetic point lists whose traces follow by hand; each case notes the walk.

extern "C" {
int32_t ContourTraceModule_TraceContour(krv::Value*, int32_t, krv::Value*);
int32_t ContourTraceModule_SplitCurves(krv::Value*, int32_t, krv::Value*);
int32_t ContourTraceModule_WalkContour(krv::Value*, int32_t, krv::Value*);
int32_t ContourTraceModule_RemoveRepeatedPoints(krv::Value*, int32_t, krv::Value*);
}

namespace krv::generation {
namespace {

using Row = std::optional<Point>;  // nullopt: a separator row
constexpr Row kBreak = std::nullopt;

// A point list as the sheets hand it over: rows from 0, separators with an Empty x (or "").
krv::Value PointList(const std::vector<Row>& rows, bool text_separator = false) {
  krv::Array a = krv::Array::Matrix(0, static_cast<int32_t>(rows.size()) - 1, 0, 1);
  for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i) {
    if (rows[i]) {
      a(i, 0) = rows[i]->x;
      a(i, 1) = rows[i]->y;
    } else if (text_separator) {
      a(i, 0) = "";
    }
  }
  return krv::Value(std::move(a));
}

std::vector<Point> Points(const krv::Value& rows) {
  const krv::Array& a = rows.AsArray();
  EXPECT_EQ(a.LBound(1), 1);
  EXPECT_EQ(a.LBound(2), 1);
  EXPECT_EQ(a.UBound(2), 2);
  std::vector<Point> points;
  for (int32_t r = 1; r <= a.UBound(1); ++r)
    points.push_back({krv::ToDouble(a(r, 1)), krv::ToDouble(a(r, 2))});
  return points;
}

std::vector<Point> TraceThroughExport(const krv::Value& input) {
  std::vector<krv::Value> args{input, krv::Value()};
  krv::Value unused;
  EXPECT_EQ(ContourTraceModule_TraceContour(args.data(), 2, &unused), frame::kOk);
  EXPECT_TRUE(args[1].IsArray());
  if (!args[1].IsArray()) return {};
  return Points(args[1]);
}

class ContourTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ClearBoxes();
    contour_trace.reset();
  }
};

struct TraceCase {
  std::vector<Row> rows;
  std::vector<Point> expected;
  const char* why;
};

TEST_F(ContourTrace, TracesSmallListsAsWalkedByHand) {
  const double t_near = 3e-6;  // crossing at (t, t), t·√2 from the start: below 1e-5
  const double t_far = 1e-4;   // the same crossing 1.4e-4 away: taken
  const std::vector<TraceCase> cases = {
      {{Point{0, 0}, Point{1, 1}, Point{2, 2}, kBreak, Point{10, 5}, Point{11, 6}},
       {{0, 0}, {1, 1}, {2, 2}},
       "curves that never cross: the start curve to its end"},
      // Walking A (0,0)→(4,4), B from (0,3) to (4,1) crosses at (2,2): switch to B, and the
      // touch of A at the switch point (distance 0) is ignored on the next step.
      {{Point{0, 0}, Point{4, 4}, kBreak, Point{0, 3}, Point{4, 1}},
       {{0, 0}, {2, 2}, {4, 1}},
       "a switch at a crossing"},
      // The lowest point (0,0) is point 1: backward (0,0)→(−2,2) reversed, then forward
      // (0,0)→(2,2); the doubled start point goes.
      {{Point{-2, 2}, Point{0, 0}, Point{2, 2}}, {{-2, 2}, {0, 0}, {2, 2}},
       "start inside its curve"},
      {{Point{0, 0}, Point{4, 4}, kBreak, kBreak, Point{0, 3}, Point{4, 1}},
       {{0, 0}, {2, 2}, {4, 1}},
       "two blank rows make an empty curve that takes part in nothing"},
      {{Point{0, 0}, Point{4, 4}, kBreak, Point{-1, 1 + 2 * t_near}, Point{2 * t_near, 0}},
       {{0, 0}, {4, 4}},
       "a crossing within 1e-5 of the current point is ignored"},
      {{Point{0, 0}, Point{4, 4}, kBreak, Point{-1, 1 + 2 * t_far}, Point{2 * t_far, 0}},
       {{0, 0}, {t_far, t_far}, {2 * t_far, 0}},
       "the same crossing farther away is taken"},
      // Equal lowest y: the first in curve order wins, so A is walked.
      {{Point{0, 0}, Point{0, 4}, kBreak, Point{5, 0}, Point{5, 4}}, {{0, 0}, {0, 4}},
       "ties go to the first point"},
      {{Point{3, 1}}, {{3, 1}}, "a single point"},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.why);
    const std::vector<Point> traced = TraceThroughExport(PointList(c.rows));
    ASSERT_EQ(traced.size(), c.expected.size());
    for (std::size_t i = 0; i < traced.size(); ++i) {
      EXPECT_NEAR(traced[i].x, c.expected[i].x, 1e-12) << i;
      EXPECT_NEAR(traced[i].y, c.expected[i].y, 1e-12) << i;
    }
  }
  EXPECT_TRUE(test::Boxes().empty());
}

TEST_F(ContourTrace, SplitCurvesShapesAndModuleState) {
  std::vector<krv::Value> args{
      PointList({Point{0, 0}, Point{4, 4}, Point{5, 5}, kBreak, kBreak, Point{0, 3}, Point{4, 1}},
                /*text_separator=*/true),
      krv::Value(), krv::Value()};
  krv::Value unused;
  ASSERT_EQ(ContourTraceModule_SplitCurves(args.data(), 3, &unused), frame::kOk);
  // Curves (0 To c, 0 To m, 0 To 1): curve, point, coordinate (0 the x, 1 the y).
  const krv::Array& curves = args[1].AsArray();
  const krv::Array& counts = args[2].AsArray();
  ASSERT_EQ(curves.Rank(), 3);
  const int32_t bounds[3][2] = {{0, 2}, {0, 2}, {0, 1}};  // m = the largest last-point index
  for (int d = 1; d <= 3; ++d) {
    EXPECT_EQ(curves.LBound(d), bounds[d - 1][0]) << d;
    EXPECT_EQ(curves.UBound(d), bounds[d - 1][1]) << d;
  }
  ASSERT_EQ(counts.Rank(), 1);
  ASSERT_EQ(counts.LBound(), 0);
  ASSERT_EQ(counts.UBound(), 2);
  EXPECT_EQ(krv::CInt(counts(0)), 2);
  EXPECT_EQ(krv::CInt(counts(1)), -1);
  EXPECT_EQ(krv::CInt(counts(2)), 1);
  // Every slot a Double; beyond a curve's last point 0.
  const double expected[3][3][2] = {{{0, 0}, {4, 4}, {5, 5}},
                                    {{0, 0}, {0, 0}, {0, 0}},
                                    {{0, 3}, {4, 1}, {0, 0}}};
  for (int32_t k = 0; k <= 2; ++k)
    for (int32_t i = 0; i <= 2; ++i)
      for (int32_t xy = 0; xy <= 1; ++xy) {
        ASSERT_EQ(curves(k, i, xy).kind(), krv::Kind::Double) << k << i << xy;
        EXPECT_EQ(curves(k, i, xy).AsDouble(), expected[k][i][xy]) << k << i << xy;
      }
  EXPECT_EQ(contour_trace.curve_count, 2);

  // WalkContour from the module's start over SplitCurves' output.
  contour_trace.start_curve = 0;
  contour_trace.start_point = 0;
  std::vector<krv::Value> walk_args{args[1], args[2], "+", int16_t{1}};
  krv::Value walk;
  ASSERT_EQ(ContourTraceModule_WalkContour(walk_args.data(), 4, &walk), frame::kOk);
  const std::vector<Point> walked = Points(walk);
  ASSERT_EQ(walked.size(), 3u);
  EXPECT_EQ(walked[1], (Point{2, 2}));

  // The frame's reset of module 39 empties the state.
  contour_trace.start_curve = 7;
  for (const frame::ModuleEntry& entry : frame::ModuleOrder())
    if (entry.ordinal == 39) entry.reset();
  EXPECT_EQ(contour_trace.curve_count, 0);
  EXPECT_EQ(contour_trace.start_curve, 0);
}

// The walk over SplitCurves' curves from the start TraceContour finds gives TraceContour's own
// walk: the same points before the repeated ones go, for each hand-walked case.
TEST_F(ContourTrace, WalkContourOverSplitCurvesRetracesTheContour) {
  const std::vector<std::vector<Row>> lists = {
      {Point{0, 0}, Point{4, 4}, kBreak, Point{0, 3}, Point{4, 1}},
      {Point{0, 0}, Point{4, 4}, kBreak, kBreak, Point{0, 3}, Point{4, 1}},
      {Point{0, 0}, Point{1, 1}, Point{-1, 2}, kBreak, Point{-2, 1}, Point{3, 1.5}},
      {Point{4, 4}, Point{0, 0}, kBreak, Point{0, 3}, Point{4, 1}},  // walked backward
      {Point{5, 0}, Point{0, 4}, kBreak, Point{0, 1}, Point{6, 2}, kBreak, Point{3, 0}, Point{3, 5}},
  };
  for (std::size_t n = 0; n < lists.size(); ++n) {
    SCOPED_TRACE(n);
    const krv::Value input = PointList(lists[n]);
    const std::vector<Point> traced = TraceThroughExport(input);  // sets the start
    const std::vector<Curve> split = SplitPointList(input.AsArray());
    const CurvePoint start{contour_trace.start_curve, contour_trace.start_point};
    const int32_t last = static_cast<int32_t>(split[start.curve].size()) - 1;
    ASSERT_TRUE(start.point == 0 || start.point == last) << "a case walked one way";
    const int16_t step = start.point == 0 ? 1 : -1;

    std::vector<krv::Value> args{input, krv::Value(), krv::Value()};
    krv::Value unused;
    ASSERT_EQ(ContourTraceModule_SplitCurves(args.data(), 3, &unused), frame::kOk);
    std::vector<krv::Value> walk_args{args[1], args[2], step == 1 ? "+" : "-", step};
    krv::Value walk;
    ASSERT_EQ(ContourTraceModule_WalkContour(walk_args.data(), 4, &walk), frame::kOk);
    ASSERT_TRUE(walk.IsArray());
    const std::vector<Point> walked = RemoveRepeated(Points(walk));
    const std::vector<Point> direct = RemoveRepeated(Walk(split, start, step));
    ASSERT_EQ(walked.size(), traced.size());
    ASSERT_EQ(direct.size(), traced.size());
    for (std::size_t i = 0; i < traced.size(); ++i) {
      EXPECT_EQ(walked[i], traced[i]) << i;
      EXPECT_EQ(direct[i], traced[i]) << i;
    }
  }
}

// WalkContour reads the curves in SplitCurves' shape only: the former array of per-curve
// matrices, a matrix, or a count beyond the curves' points end the function with #VALUE!.
TEST_F(ContourTrace, WalkContourRefusesOtherShapes) {
  krv::Array counts = krv::Array::Vector(0, 0);
  counts(0) = int16_t{1};
  krv::Array nested = krv::Array::Vector(0, 0);
  krv::Array points = krv::Array::Matrix(0, 1, 0, 1);
  for (krv::Value& e : points.elements()) e = 1.0;
  nested(0) = krv::Value(points);
  krv::Array short_cube = krv::Array::Shaped({{0, 0}, {0, 0}, {0, 1}});  // one point, count 1
  for (krv::Value& e : short_cube.elements()) e = 1.0;
  const krv::Value shapes[] = {krv::Value(nested), krv::Value(points), krv::Value(short_cube),
                               krv::Value(2.0)};
  for (const krv::Value& curves : shapes) {
    std::vector<krv::Value> walk_args{curves, krv::Value(counts), "+", int16_t{1}};
    krv::Value walk;
    ASSERT_EQ(ContourTraceModule_WalkContour(walk_args.data(), 4, &walk), frame::kOk);
    ASSERT_TRUE(walk.IsError());
    EXPECT_EQ(walk.AsError(), krv::kErrValue);
  }
}

TEST_F(ContourTrace, TraceStoresTheStartInTheModule) {
  TraceThroughExport(PointList({Point{5, 5}, Point{6, 6}, kBreak, Point{-2, 2}, Point{0, 0},
                                Point{2, 2}}));
  EXPECT_EQ(contour_trace.curve_count, 1);
  EXPECT_EQ(contour_trace.start_curve, 1);
  EXPECT_EQ(contour_trace.start_point, 1);
}

TEST_F(ContourTrace, RemoveRepeatedPointsComparesWithTheInputPredecessor) {
  krv::Array rows = krv::Array::Matrix(1, 6, 1, 2);
  const double xs[] = {0, 5e-8, 1e-7, 1.5e-7, 3.5e-7, 3.5e-7};
  const double ys[] = {0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 6; ++i) {
    rows(i + 1, 1) = xs[i];
    rows(i + 1, 2) = ys[i];
  }
  std::vector<krv::Value> args{krv::Value(std::move(rows))};
  krv::Value result;
  ASSERT_EQ(ContourTraceModule_RemoveRepeatedPoints(args.data(), 1, &result), frame::kOk);
  // 5e-8, 1e-7 and 1.5e-7 are each within 1e-7 of their predecessor (though 1.5e-7 is not of
  // the kept 0); 3.5e-7 is 2e-7 from 1.5e-7; the last differs in y.
  const std::vector<Point> kept = Points(result);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].x, 0);
  EXPECT_EQ(kept[1].x, 3.5e-7);
  EXPECT_EQ(kept[2].y, 1);
}

TEST_F(ContourTrace, AWalkCutOffAtItsBoundSaysSoAndKeepsWhatItTraced) {
  std::vector<Curve> curves(1);
  for (int i = 0; i < 50; ++i) curves[0].push_back({double(i), double(i % 3)});
  const std::vector<Point> walked = Walk(curves, {0, 0}, 1, /*max_steps=*/10);
  ASSERT_EQ(walked.size(), 10u);
  EXPECT_EQ(walked[9], curves[0][9]);
  ASSERT_EQ(test::Boxes().size(), 1u);
  EXPECT_EQ(test::Boxes()[0].prompt, "輪郭の追跡を打ち切りました。");
  EXPECT_EQ(test::Boxes()[0].style, 0);
  EXPECT_FALSE(test::Boxes()[0].title.has_value());
  // The default bound is far beyond this walk: the whole curve, no box.
  test::ClearBoxes();
  EXPECT_EQ(Walk(curves, {0, 0}, 1).size(), 50u);
  EXPECT_EQ(WalkStepBound(curves), kWalkStepsPerSegment * 49 + kWalkStepsSpare);
  EXPECT_TRUE(test::Boxes().empty());
}

TEST_F(ContourTrace, BadInputRaises) {
  EXPECT_RUNTIME_ERROR(Trace(krv::Array::Matrix(0, -1, 0, 1)), 9);  // no point at all
  EXPECT_RUNTIME_ERROR(Walk(std::vector<Curve>{Curve{{0, 0}, {1, 1}}}, {0, 0}, 2), 5);
  krv::Array text = krv::Array::Matrix(0, 0, 0, 1);
  text(0, 0) = "x";
  EXPECT_RUNTIME_ERROR(Trace(text), 13);
}

}  // namespace
}  // namespace krv::generation
