#include "generation/ToolKindGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/ErrorReporting.h"
#include "tests/gear/GearReference.h"
#include "tests/generation/BoundGeneration.h"
#include "tests/generation/ToolSamples.h"
#include "tests/support/Assertions.h"

// Expected positions come from the geometry of a tool side tangent to the involute: a tool side
// at distance ρ' from the gear centre touches the involute at roll length ρ', and the work turns
// by the roll angle ρ/rb plus half the base space width, less the offset and the width term as
// angles on the base circle. Gear quantities from tests/gear/GearReference.h (true π); the
// library's PI is 3.2e-15 from π.

namespace krv::generation {
namespace {

namespace ref = krv::test::gear_ref;
using test::MakeGear;
using test::MakeSettings;
using test::MakeTool;

constexpr double kSix = 5e-7;  // the values are given to 6 decimals

ToolKindGeometryModule& State() { return tool_kind_geometry; }

struct SampleRun {
  gear::GearGeometry gear;
  ToolShape tool;
  DiskToolSpec settings;
  ToolPositionResult result;
  void Generate() { GenerateToolPath(gear, tool, settings, result); }
};

/// The spur sample: z 30, mn 2, αn 20°, β 0, xn 0; square R 0.5, W 2; N 5 from db + 1 to 62.
SampleRun SpurSample() {
  const double db = 60 * std::cos(ref::Rad(20));
  return {MakeGear(30, 2, 20, 0, 0), MakeTool(0.5, 2),
          MakeSettings("スクエア", 5, db + 1, 62, 0.5, 1.0, 0.6), {}};
}

TEST(ToolKindGeometry, SpurPositionsMatchTheWorkedValues) {
  SampleRun run = SpurSample();
  run.Generate();
  EXPECT_NEAR(run.gear.BaseSpaceAngleDeg(), 4.292083, kSix);
  EXPECT_NEAR(run.result.OffsetAngle, 1.016215, kSix);
  const PointTable& p = State().positions;
  ASSERT_EQ(p.LBound(1), 0);
  ASSERT_EQ(p.UBound(1), 4);
  ASSERT_EQ(p.UBound(2), 4);
  const double rows[3][6] = {{0, 57.381557, 5.332990, 11.968754, 6.332990, 28.190779},
                             {1, 58.203048, 7.223482, 15.811048, 8.223482, 28.190779},
                             {4, 62.0, 12.894960, 27.337929, 13.894960, 28.190779}};
  for (const auto& row : rows) {
    const int32_t i = static_cast<int32_t>(row[0]);
    for (int32_t c = 0; c <= 4; ++c) EXPECT_NEAR(p(i, c), row[c + 1], kSix) << i << "," << c;
  }
  const PointTable& f = State().flanks;
  ASSERT_EQ(f.UBound(1), 4);
  ASSERT_EQ(f.UBound(2), 5);
  EXPECT_NEAR(f(0, 2), 27.190779, kSix);
  EXPECT_NEAR(f(1, 2), 27.290779, kSix);
  EXPECT_NEAR(f(4, 2), 28.190779 - 0.6, kSix);
  for (int32_t i = 0; i <= 4; ++i) {
    EXPECT_EQ(f(i, 0), p(i, 2));
    EXPECT_EQ(f(i, 1), p(i, 3));
    EXPECT_EQ(f(i, 3), -f(i, 0));
    EXPECT_EQ(f(i, 4), -f(i, 1));
    EXPECT_EQ(f(i, 5), f(i, 2));
  }
  // N = 2 reaches the start and end diameters.
  run.settings.PositionCount = 2;
  run.Generate();
  EXPECT_NEAR(State().positions(0, 0), run.settings.StartDiameter, 1e-12);
  EXPECT_NEAR(State().positions(1, 0), 62, 1e-12);
}

TEST(ToolKindGeometry, HelicalPositionsFromTheGeometry) {
  struct HelicalCase {
    double z, mn, an, b, xn, R, W, offset;
    const char* kind;
  };
  for (const HelicalCase& c : {HelicalCase{30, 2, 20, 15, 0.2, 0.5, 2, 0.3, "スクエア"},
                               HelicalCase{41, 3, 17.5, 28, -0.1, 1, 3, 0, "ラジアス"},
                               HelicalCase{25, 1.5, 20, 20, 0.1, 0.75, 0, -0.2, "ボール"}}) {
    SCOPED_TRACE(c.kind);
    const ref::Gear g{c.z, c.mn, c.an, c.b, c.xn};
    const double rb = g.db() / 2, bb = g.bb();
    const double start = g.db() + 0.4, end = g.d() + 2 * c.mn;
    SampleRun run{MakeGear(c.z, c.mn, c.an, c.b, c.xn), MakeTool(c.R, c.W),
            MakeSettings(c.kind, 7, start, end, c.offset, 0.8, 0.8), {}};
    run.Generate();
    const double half = std::string(c.kind) == "ボール" ? c.R : (c.W == 0 ? 2 * c.R : c.W) / 2;
    // The tool side facing the flank lies half its width, seen in the transverse plane
    // (half/cos βb), from the tool axis, and the axis half/cos βb·cos²βb... so the side is
    // WidthTerm = half/cos βb − half·cos βb nearer the centre than ρ.
    const double width_term = half / std::cos(bb) - half * std::cos(bb);
    for (int32_t i = 0; i < 7; ++i) {
      const double r0 = start / 2, r1 = end / 2;
      const double rho0 = std::sqrt(r0 * r0 - rb * rb), rho1 = std::sqrt(r1 * r1 - rb * rb);
      const double rho = rho0 + i * (rho1 - rho0) / 6;
      const double angle = ref::Deg((rho - width_term - c.offset / std::cos(bb)) / rb +
                                    g.psi_b() / 2);
      const PointTable& p = State().positions;
      EXPECT_NEAR(p(i, 0), 2 * std::hypot(rho, rb), 1e-9) << i;
      EXPECT_NEAR(p(i, 1), rho, 1e-9) << i;
      EXPECT_NEAR(p(i, 2), angle, 1e-9) << i;
      EXPECT_NEAR(p(i, 3), rho + half * std::cos(bb), 1e-9) << i;
      EXPECT_NEAR(p(i, 4), rb, 1e-12) << i;
      EXPECT_NEAR(State().flanks(i, 2), rb - 0.8, 1e-12) << i;  // RampStart = RampEnd
    }
    EXPECT_NEAR(run.result.HalfWidth, half, 1e-12);
    EXPECT_NEAR(run.result.WidthTerm, width_term, 1e-12);
  }
}

TEST(ToolKindGeometry, OutlineTablesHaveTheirBlocks) {
  SampleRun run = SpurSample();
  run.gear = MakeGear(30, 2, 20, 20, 0);
  const double db = run.gear.BaseDiameter();
  run.settings.StartDiameter = db + 1;
  run.Generate();
  const double cos_bb = std::cos(run.gear.BaseHelixAngle());
  const PointTable& o = State().outline;
  const PointTable& t = State().transverse;
  ASSERT_EQ(o.UBound(1), 76);
  for (int32_t i = 1; i <= 76; ++i) {
    EXPECT_NEAR(t(i, 1), o(i, 1) / cos_bb, 1e-12);
    EXPECT_EQ(t(i, 2), o(i, 2));
  }
  const PointTable& placed = State().placed;
  const PointTable& rotated = State().rotated;
  ASSERT_EQ(placed.UBound(1), 76 + 78 * 4);
  ASSERT_EQ(placed.UBound(2), 5);
  ASSERT_EQ(rotated.UBound(1), 76 + 78 * 4);
  ASSERT_EQ(rotated.UBound(2), 4);
  EXPECT_TRUE(placed.IsBlank(77));
  EXPECT_TRUE(placed.IsBlank(78));
  EXPECT_FALSE(placed.IsBlank(79));
  const PointTable& f = State().flanks;
  for (int32_t j = 0; j <= 4; ++j) {
    const int32_t row = j * 78 + 10;
    EXPECT_EQ(placed(row, 1), f(j, 0));
    EXPECT_EQ(placed(row, 2), o(10, 1) + f(j, 1));
    EXPECT_EQ(placed(row, 3), o(10, 2) + f(j, 2));
    EXPECT_EQ(placed(row, 4), -placed(row, 2));
    // The gear frame: the transverse point turned by the angle about the centre keeps its
    // distance from the centre and turns its polar angle by the row's angle.
    const double X = t(10, 1) + f(j, 1), Y = t(10, 2) + f(j, 2);
    EXPECT_NEAR(std::hypot(rotated(row, 1), rotated(row, 2)), std::hypot(X, Y), 1e-9);
    EXPECT_NEAR(std::atan2(rotated(row, 2), rotated(row, 1)) - std::atan2(Y, X),
                test::Rad(f(j, 0)), 1e-12);
    EXPECT_EQ(rotated(row, 3), -rotated(row, 1));
    EXPECT_EQ(rotated(row, 4), rotated(row, 2));
  }
  const krv::Array a = placed.ToArray();
  EXPECT_TRUE(a(77, 1).IsEmpty());
  EXPECT_TRUE(a(78, 5).IsEmpty());
  EXPECT_EQ(a(79, 1).AsDouble(), f(1, 0));
  EXPECT_FALSE(State().shape.IsAllocated());  // not asked for
}

// ---- Road A's input checks and the tool kind ----------------------------------------------------------

TEST(ToolKindGeometry, RoadAInputChecks) {
  const double db = 60 * std::cos(ref::Rad(20));
  struct BadInput {
    double n, start, end;
    const char* kind;
    const char* text;
  };
  const BadInput cases[] = {
      {5, db - 1e-9, 62, "スクエア", "加工径には基礎円より大きな値を入力してください。"},
      {5, 62, db - 0.5, "スクエア", "加工径には基礎円より大きな値を入力してください。"},
      {1, db + 1, 62, "スクエア", "創成位置数には2以上の整数を入力してください。"},
      {2.5, db + 1, 62, "スクエア", "創成位置数には2以上の整数を入力してください。"},
      {0, db + 1, 62, "スクエア", "創成位置数には2以上の整数を入力してください。"},
      {-3, db + 1, 62, "スクエア", "創成位置数には2以上の整数を入力してください。"},
      {5, db + 1, 62, "ドリル", "工具種別は、ボール、スクエア、ラジアスのいづれかを選択してください。"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.text);
    SampleRun run = SpurSample();
    run.settings = MakeSettings(c.kind, c.n, c.start, c.end, 0.5, 1, 0.6);
    frame::error_reporting.errMsg.clear();
    EXPECT_RUNTIME_ERROR(run.Generate(), 9999);
    EXPECT_EQ(frame::error_reporting.errMsg, c.text);
  }
  // The base diameter itself is accepted.
  SampleRun run = SpurSample();
  run.settings.StartDiameter = run.gear.BaseDiameter();
  run.Generate();
  EXPECT_EQ(State().positions(0, 1), 0);
}

TEST(ToolKindGeometry, TheRowCounterOverflowsPastRow32767) {
  // The builders count rows 0 To N − 1 with a 16-bit counter: after row 32767 the host's step
  // to 32768 raises 6, so 32768 positions fail as surely as 32769 (last row 32768).
  for (const double n : {32768.0, 32769.0}) {
    SCOPED_TRACE(n);
    SampleRun run = SpurSample();
    run.settings.PositionCount = n;
    EXPECT_RUNTIME_ERROR(run.Generate(), krv::err::kOverflow);
  }
}

// ---- Road B ----------------------------------------------------------------------------------------------

TEST(ToolKindGeometry, RoadBThreeDiameters) {
  SampleRun run = SpurSample();
  run.settings = MakeSettings("スクエア", 2, 0, 0, 0.5, 1.0, 0);
  const double d[] = {66, 60, 63};
  GenerateAtDiameters(run.gear, run.tool, run.settings, d, run.result);
  const PointTable& p = State().positions;
  ASSERT_EQ(p.UBound(1), 2);
  const double expect0[] = {66, 0, 0, 0, 33};
  for (int32_t c = 0; c <= 4; ++c) EXPECT_EQ(p(0, c), expect0[c]);
  const double rb = 30 * std::cos(ref::Rad(20));
  const ref::Gear g{30, 2, 20, 0, 0};
  for (int32_t i = 1; i <= 2; ++i) {
    const double rho = std::sqrt(d[i] * d[i] / 4 - rb * rb);
    EXPECT_NEAR(p(i, 0), d[i], 1e-12);
    EXPECT_NEAR(p(i, 1), rho, 1e-9);
    EXPECT_NEAR(p(i, 2), ref::Deg((rho - 0.5) / rb + g.psi_b() / 2), 1e-9);
    EXPECT_NEAR(p(i, 3), rho + 1, 1e-9);
  }
  const PointTable& f = State().flanks;
  ASSERT_EQ(f.UBound(1), 2);
  EXPECT_EQ(f(0, 0), 0);
  EXPECT_EQ(f(0, 1), 0);
  EXPECT_EQ(f(0, 2), 33);
  EXPECT_NEAR(f(1, 2), rb - 1.0, 1e-12);
  EXPECT_NEAR(f(2, 5), rb - 1.0, 1e-12);
  EXPECT_EQ(State().placed.UBound(1), 76 + 78 * 2);
  EXPECT_EQ(run.result.StartAngle, 0);
  EXPECT_EQ(run.result.HalfWidth, 1);

  run.settings.ToolKind = "ボール";
  frame::error_reporting.errMsg.clear();
  EXPECT_RUNTIME_ERROR(GenerateAtDiameters(run.gear, run.tool, run.settings, d, run.result), 9999);
  EXPECT_EQ(frame::error_reporting.errMsg,
            "工具種別は、ボール、スクエア、ラジアスのいづれかを選択してください。");
}

// ---- Shape generation ----------------------------------------------------------------------------------

/// The sections of the shape table, as row ranges between the Empty rows.
std::vector<std::pair<int32_t, int32_t>> Sections(const PointTable& s) {
  std::vector<std::pair<int32_t, int32_t>> out;
  int32_t r = s.LBound(1);
  while (r <= s.UBound(1)) {
    const int32_t first = r;
    while (r <= s.UBound(1) && !s.IsBlank(r)) ++r;
    out.push_back({first, r - 1});
    ++r;
  }
  return out;
}

TEST(ToolKindGeometry, DrawShapeGenerationCountsOnlyTrueOrMinusOne) {
  const krv::Value draws[] = {krv::Value(true), krv::Value(-1.0), krv::Value(int16_t{-1})};
  const krv::Value skips[] = {krv::Value(false), krv::Value(1.0), krv::Value(), krv::Value("True")};
  for (const krv::Value& v : draws) {
    SampleRun run = SpurSample();
    run.settings.DrawShapeGeneration = v;
    run.Generate();
    EXPECT_TRUE(State().shape.IsAllocated());
  }
  for (const krv::Value& v : skips) {
    SampleRun run = SpurSample();
    run.settings.DrawShapeGeneration = v;
    run.Generate();
    EXPECT_FALSE(State().shape.IsAllocated());
  }
}

TEST(ToolKindGeometry, ShapeSectionsTurnOnlyForAHelicalGear) {
  for (const double beta : {0.0, 20.0}) {
    SCOPED_TRACE(beta);
    SampleRun run = SpurSample();
    run.gear = MakeGear(30, 2, 20, beta, 0);
    run.tool = MakeTool(0.5, 2, 2);
    run.settings.StartDiameter = run.gear.BaseDiameter() + 1;
    run.settings.PositionCount = 3;
    run.settings.DrawShapeGeneration = krv::Value(true);
    run.Generate();
    const PointTable& s = State().shape;
    ASSERT_EQ(s.LBound(1), 0);
    ASSERT_EQ(s.UBound(2), 3);
    EXPECT_FALSE(s.IsBlank(s.UBound(1)));  // trailing Empty rows cut
    const auto sections = Sections(s);
    const size_t per_position = sections.size() / 3;
    ASSERT_EQ(sections.size(), per_position * 3);
    EXPECT_TRUE(per_position == 50 || per_position == 51) << per_position;
    const double lead = run.gear.Lead();
    const double H = run.tool.HalfWidthAtCutLength();
    const double du = 2 * 0.9 * H / 50;
    const PointTable& f = State().flanks;
    for (int32_t i = 0; i < 3; ++i) {
      // The first point of each section (x at the cutting length): undo the turn of the
      // position and of the helix and compare with the section in the tool frame.
      for (size_t k = 0; k < per_position; ++k) {
        const double u = 0.9 * H - static_cast<double>(k) * du;
        const int32_t row = sections[i * per_position + k].first;
        const double turn = test::Rad(f(i, 0)) - (lead == 0 ? 0 : u / lead * 2 * test::kPi);
        const double x = s(row, 0) * std::cos(turn) + s(row, 1) * std::sin(turn);
        const double y = -s(row, 0) * std::sin(turn) + s(row, 1) * std::cos(turn);
        const double r_top = H;  // the half width at the cutting length
        EXPECT_NEAR(x - f(i, 1), std::sqrt(r_top * r_top - u * u), 1e-9) << i << " " << k;
        EXPECT_NEAR(y - f(i, 2), 10, 1e-9);
      }
    }
  }
}

TEST(ToolKindGeometry, LargeTaperedRunsAreNotLimitedByAFixedTableSize) {
  SampleRun run = SpurSample();
  run.tool = MakeTool(0.5, 2, 3);
  run.settings.PositionCount = 700;  // about 1.15 million rows: beyond a table of 1,000,001
  run.settings.DrawShapeGeneration = krv::Value(true);
  run.Generate();
  const PointTable& s = State().shape;
  EXPECT_GT(s.Rows(), 1000001);
  EXPECT_EQ(Sections(s).size() % 700, 0u);
}

// ---- The export with its eleven in/out arguments -----------------------------------------------------

using test::CallExport;
using test::ExportCall;
using BoundToolKindGeometry = test::BoundGeneration;

/// Gives an instance's fields the values of `v`, keeping its record.
template <class T>
void Assign(const krv::ObjectRef& object, const T& v) {
  T& fields = frame::Fields<T>(object);
  krv::rt::InstanceRecord* record = fields.record;
  fields = v;
  fields.record = record;
}

TEST_F(BoundToolKindGeometry, GenerateToolPathExportHandsOutEveryTable) {
  const krv::ObjectRef gear = test::NewClassObject(frame::kGearGeometry);
  const krv::ObjectRef tool = test::NewClassObject(frame::kToolShape);
  const krv::ObjectRef settings = test::NewClassObject(frame::kDiskToolSpec);
  Assign(gear, MakeGear(30, 2, 20, 0, 0));
  Assign(tool, MakeTool(0.5, 2));
  auto& s = frame::Fields<DiskToolSpec>(settings);
  // Through the property exports, as the driver's sheet reading would.
  const auto let = [&](const char* name, krv::Value v) {
    EXPECT_EQ(CallExport(test::Export(name), settings, std::move(v)).status, frame::kOk) << name;
  };
  let("DiskToolSpec_Let_ToolKind", "スクエア");
  let("DiskToolSpec_Let_PositionCount", 5.0);
  let("DiskToolSpec_Let_StartDiameter", 60 * std::cos(ref::Rad(20)) + 1);
  let("DiskToolSpec_Let_EndDiameter", 62.0);
  let("DiskToolSpec_Let_OffsetLength", 0.5);
  let("DiskToolSpec_Let_RampStart", 1.0);
  let("DiskToolSpec_Let_RampEnd", 0.6);
  EXPECT_EQ(s.ToolKind, "スクエア");
  EXPECT_EQ(s.RampEnd, 0.6);

  ExportCall call = CallExport(test::Export("ToolKindGeometry_GenerateToolPath"), gear, tool,
                               settings, krv::Value(), krv::Value(), krv::Value(), krv::Value(),
                               krv::Value(), krv::Value(), krv::Value(), krv::Value());
  ASSERT_EQ(call.status, frame::kOk);
  ASSERT_TRUE(call.args[3].IsObject());
  const ExportCall offset =
      CallExport(test::Export("ToolPositionResult_Get_OffsetAngle"), call.args[3]);
  EXPECT_NEAR(offset.result.AsDouble(), 1.016215, kSix);
  const krv::Array& positions = call.args[4].AsArray();
  EXPECT_EQ(positions.UBound(1), 4);
  EXPECT_NEAR(positions(4, 2).AsDouble(), 27.337929, kSix);
  EXPECT_EQ(call.args[5].AsArray().UBound(2), 5);
  EXPECT_EQ(call.args[6].AsArray().UBound(1), 76);
  EXPECT_EQ(call.args[7].AsArray().UBound(1), 76);
  EXPECT_EQ(call.args[8].AsArray().UBound(1), 76 + 78 * 4);
  EXPECT_TRUE(call.args[8].AsArray()(77, 2).IsEmpty());
  EXPECT_EQ(call.args[9].AsArray().UBound(2), 4);
  EXPECT_TRUE(call.args[10].IsEmpty());

  // The builders work on the run's state afterwards.
  const ExportCall table = CallExport(test::Export("ToolKindGeometry_BuildFlankTable"));
  EXPECT_NEAR(table.result.AsArray()(1, 2).AsDouble(), 27.290779, kSix);
}

TEST_F(BoundToolKindGeometry, GenerateAtDiametersExportTakesTheDiameterArray) {
  const krv::ObjectRef gear = test::NewClassObject(frame::kGearGeometry);
  const krv::ObjectRef tool = test::NewClassObject(frame::kToolShape);
  const krv::ObjectRef settings = test::NewClassObject(frame::kDiskToolSpec);
  Assign(gear, MakeGear(30, 2, 20, 0, 0));
  Assign(tool, MakeTool(0.5, 2));
  Assign(settings, MakeSettings("ラジアス", 2, 0, 0, 0.5, 1.0, 0));
  krv::Array d = krv::Array::Vector(0, 2);
  d(0) = krv::Value(66.0);
  d(1) = krv::Value(60.0);
  d(2) = krv::Value(63.0);
  ExportCall call = CallExport(test::Export("ToolKindGeometry_GenerateAtDiameters"), gear, tool,
                               settings, krv::Value(d), krv::Value(), krv::Value(), krv::Value(),
                               krv::Value(), krv::Value(), krv::Value(), krv::Value());
  ASSERT_EQ(call.status, frame::kOk);
  const krv::Array& positions = call.args[5].AsArray();
  ASSERT_EQ(positions.UBound(1), 2);
  EXPECT_EQ(positions(0, 0).AsDouble(), 66);
  EXPECT_EQ(positions(0, 4).AsDouble(), 33);
  EXPECT_EQ(call.args[6].AsArray()(0, 2).AsDouble(), 33);
  EXPECT_EQ(call.args[10].AsArray().UBound(1), 76 + 78 * 2);
  // A list without element 0 is refused; the export ends quietly.
  krv::Array from_one = krv::Array::Vector(1, 3);
  ExportCall bad = CallExport(test::Export("ToolKindGeometry_GenerateAtDiameters"), gear, tool,
                              settings, krv::Value(from_one), krv::Value(), krv::Value(),
                              krv::Value(), krv::Value(), krv::Value(), krv::Value(),
                              krv::Value());
  EXPECT_EQ(bad.status, frame::kOk);
  EXPECT_TRUE(bad.args[5].IsEmpty());
}

}  // namespace
}  // namespace krv::generation
