#include "generation/ToolShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/generation/BoundGeneration.h"
#include "tests/generation/ToolSamples.h"
#include "tests/support/Assertions.h"

// Expected values come from the geometry of the tool: the full tip width 2R·(1 − sin θ)/cos θ
// of two corner arcs tangent to the taper lines and meeting on the axis, the taper line
// r = W/2 + y·tan θ, the corner arc r = f/2 + √(R² − (R − y)²). The class uses the workbook's PI
// (3.2e-15 from π), so 1e-12 is ample.

namespace krv::generation {
namespace {

using test::MakeTool;
using test::Rad;

constexpr double kTol = 1e-12;

struct TipCase {
  double R, taper_deg, stored, W, f;
  const char* why;
};
// f = W − 2R·(1 − sin θ)/cos θ.
const TipCase kTipCases[] = {
    {2, 0, 0, 4, 0, "stored 0 with R 2: the full tip width 2R·tan 45°"},
    {0.5, 0, 2, 2, 1, "a square end mill 2 wide: a flat of 1"},
    {1, 0, 3, 3, 1, "radius end mill R 1, W 3"},
    {0, 0, 2, 2, 2, "no corner radius: all flat"},
    {1, 10, 0, 2 * (1 - std::sin(Rad(10))) / std::cos(Rad(10)), 0, "tapered, full radius"},
};

TEST(ToolShape, TipQuantities) {
  for (const TipCase& c : kTipCases) {
    SCOPED_TRACE(c.why);
    const ToolShape t = MakeTool(c.R, c.stored, c.taper_deg);
    const double theta = Rad(c.taper_deg);
    EXPECT_NEAR(t.TaperAngleRad(), theta, kTol);
    EXPECT_NEAR(t.FullTipWidth(), 2 * c.R * (1 - std::sin(theta)) / std::cos(theta), kTol);
    EXPECT_NEAR(t.TipWidth(), c.W, kTol);
    EXPECT_NEAR(t.TipFlatWidth(), c.f, kTol);
    EXPECT_NEAR(t.TipArcHeight(), c.R - c.R * std::sin(theta), kTol);
    // The radius whose full tip width is W: W/2 = R'·(1 − sin θ)/cos θ.
    EXPECT_NEAR(t.RadiusForTipWidth(), c.W / 2 * std::cos(theta) / (1 - std::sin(theta)), kTol);
    EXPECT_NEAR(t.HalfWidthAtCutLength(), c.W / 2 + std::tan(theta) * 10, kTol);
  }
}

TEST(ToolShape, TipArcHeightAtTheExtremeTapers) {
  ToolShape t = MakeTool(1.5, 0);
  EXPECT_EQ(t.TipArcHeight(), 1.5);
  t.SetTaperAngle(90);
  EXPECT_NEAR(t.TipArcHeight(), 0, 1e-15);
}

TEST(ToolShape, StoredWidthEqualToTheFullWidthIsAccepted) {
  ToolShape t = MakeTool(1, 0, 7);
  t.SetTipWidth(t.FullTipWidth());
  EXPECT_EQ(t.TipWidth(), t.FullTipWidth());
  EXPECT_EQ(t.TipFlatWidth(), 0);
}

TEST(ToolShape, PropertiesReadBackAsStored) {
  ToolShape t;
  using Set = void (ToolShape::*)(double) noexcept;
  using Get = double (ToolShape::*)() const noexcept;
  struct Prop {
    Set set;
    Get get;
  };
  const Prop props[] = {
      {&ToolShape::SetTaperAngle, &ToolShape::TaperAngle},
      {&ToolShape::SetNoseRadius, &ToolShape::NoseRadius},
      {&ToolShape::SetDiskWidth, &ToolShape::DiskWidth},
      {&ToolShape::SetShankDiameter, &ToolShape::ShankDiameter},
      {&ToolShape::SetCutLength, &ToolShape::CutLength},
      {&ToolShape::SetShankStartLength, &ToolShape::ShankStartLength},
      {&ToolShape::SetHolderLength1, &ToolShape::HolderLength1},
      {&ToolShape::SetHolderLength2, &ToolShape::HolderLength2},
      {&ToolShape::SetHolderRightX1, &ToolShape::HolderRightX1},
      {&ToolShape::SetHolderRightX2, &ToolShape::HolderRightX2},
      {&ToolShape::SetHolderRightX3, &ToolShape::HolderRightX3},
      {&ToolShape::SetHolderLeftX1, &ToolShape::HolderLeftX1},
      {&ToolShape::SetHolderLeftX2, &ToolShape::HolderLeftX2},
      {&ToolShape::SetHolderLeftX3, &ToolShape::HolderLeftX3},
  };
  double v = 1.25;
  for (const Prop& p : props) {
    (t.*p.set)(v);
    EXPECT_EQ((t.*p.get)(), v);
    v += 1;
  }
  t.SetKind("disk");
  EXPECT_EQ(t.Kind(), "disk");
  t.SetNoseRadius(0.5);
  t.SetTaperAngle(0);
  t.SetTipWidth(3);
  EXPECT_EQ(t.TipWidth(), 3);
}

TEST(ToolShape, ChamferPointAtExactlyTheCuttingLength) {
  const ToolShape t = MakeTool(0.5, 2, 3);
  EXPECT_NEAR(t.ChamferPoint(10), 10 * std::tan(Rad(3)) + 1, kTol);
  EXPECT_NEAR(t.ChamferPoint(4), 4 * std::tan(Rad(3)) + 1, kTol);
}

// ---- OutlinePoints -------------------------------------------------------------------------------

TEST(ToolShape, OutlineOfThirtySegmentsHasSeventySixRows) {
  const ToolShape t = MakeTool(0.5, 2, 3);
  const PointTable o = t.OutlinePoints(30);
  ASSERT_EQ(o.LBound(1), 1);
  ASSERT_EQ(o.UBound(1), 76);
  ASSERT_EQ(o.LBound(2), 1);
  ASSERT_EQ(o.UBound(2), 2);
  const double f = t.TipFlatWidth();
  EXPECT_NEAR(o(37, 1), f / 2, 1e-15);  // the last point of the right arc, within rounding
  EXPECT_NEAR(o(37, 2), 0, 1e-15);
  EXPECT_EQ(o(38, 1), f / 2);
  EXPECT_EQ(o(38, 2), 0);
  EXPECT_EQ(o(39, 1), 0);
  EXPECT_EQ(o(39, 2), 0);
  EXPECT_EQ(o(40, 1), -f / 2);  // the left end of the tip flat, rewritten by the left arc
  EXPECT_EQ(o(1, 1), 10);
  EXPECT_EQ(o(1, 2), 40);
  EXPECT_EQ(o(4, 1), 3);
  EXPECT_EQ(o(5, 2), t.ShankStartLength());
  EXPECT_NEAR(o(6, 1), 1 + 10 * std::tan(Rad(3)), kTol);
  EXPECT_EQ(o(6, 2), 10);
  EXPECT_EQ(o(76, 1), -10);
  EXPECT_EQ(o(76, 2), 40);
  // Every arc point lies on its corner circle, centre (±f/2, R).
  for (int32_t row = 7; row <= 37; ++row)
    EXPECT_NEAR(std::hypot(o(row, 1) - f / 2, o(row, 2) - 0.5), 0.5, kTol) << row;
  for (int32_t row = 40; row <= 70; ++row)
    EXPECT_NEAR(std::hypot(o(row, 1) + f / 2, o(row, 2) - 0.5), 0.5, kTol) << row;
  // The right arc starts at the tangent point of the taper line: angle θ from the x axis.
  EXPECT_NEAR(o(7, 1), f / 2 + 0.5 * std::cos(Rad(3)), kTol);
}

TEST(ToolShape, FullRadiusTipMeetsAtTheCentre) {
  const ToolShape t = MakeTool(1, 0);
  const PointTable o = t.OutlinePoints(30);
  for (int32_t row : {38, 39, 40}) {
    EXPECT_EQ(o(row, 1), 0) << row;
    EXPECT_EQ(o(row, 2), 0) << row;
  }
  // Untapered with a flat: the right arc runs from (f/2 + R, R) down to the tip.
  const PointTable sq = MakeTool(0.5, 2).OutlinePoints(30);
  EXPECT_NEAR(sq(7, 1), 1.0, kTol);
  EXPECT_NEAR(sq(7, 2), 0.5, kTol);
}

TEST(ToolShape, OnlyKindDiskMovesTheLeftHolderPoints) {
  ToolShape t = MakeTool(0.5, 2);
  t.SetDiskWidth(7);
  struct KindCase {
    const char* kind;
    double y74, y75, y76;
  };
  for (const KindCase& c : {KindCase{"disk", 7, 7, 7}, KindCase{"Disk", 40, 40, 40},
                            KindCase{"endmil", 40, 40, 40}}) {
    SCOPED_TRACE(c.kind);
    t.SetKind(c.kind);
    const PointTable o = t.OutlinePoints(30);
    EXPECT_EQ(o(74, 2), c.y74);
    EXPECT_EQ(o(75, 2), c.y75);
    EXPECT_EQ(o(76, 2), c.y76);
  }
}

TEST(ToolShape, OutlineWithMoreThanNinetyTwoSegmentsIsASubscriptError) {
  const ToolShape t = MakeTool(0.5, 2);
  EXPECT_EQ(t.OutlinePoints(92).Rows(), 200);
  EXPECT_RUNTIME_ERROR(t.OutlinePoints(93), 9);
}

TEST(ToolShape, ProjectedAndPlacedOutlinesKeepTheirShape) {
  const ToolShape t = MakeTool(0.5, 2, 3);
  const PointTable o = t.OutlinePoints(30);
  // A projection by 0° and a turn by 90°: (x, y) → (−y, x).
  const PointTable p = t.ProjectedOutline(30, 90, 0);
  for (int32_t row = 1; row <= 76; ++row) {
    EXPECT_NEAR(p(row, 1), -o(row, 2), 1e-12);
    EXPECT_NEAR(p(row, 2), o(row, 1), 1e-12);
  }
  // Without tilt, stretch or turn, the placed outline is the outline moved by
  // R·tan((90° − θ)/2) − (−f/2 ... ): the left arc centre lands where the full-width tool has it.
  const PointTable q = t.PlacedOutline(30, 0, 0, 0);
  const double shift = t.TipFlatWidth() / 2 + 0.5 * std::tan((Rad(90) - Rad(3)) / 2);
  for (int32_t row = 1; row <= 76; ++row) {
    EXPECT_NEAR(q(row, 1), o(row, 1) + shift, 1e-12);
    EXPECT_NEAR(q(row, 2), o(row, 2), 1e-12);
  }
  const auto tip = t.PlacedTipPoint(0, 0);
  EXPECT_NEAR(tip[0], shift, 1e-12);
  EXPECT_NEAR(tip[1], 0, 1e-12);
}

// ---- SectionOutline --------------------------------------------------------------------------------

/// The tool's half width at height y: the taper line above the tangent height, the corner arc
/// below it.
double HalfWidthAt(const ToolShape& t, double y) {
  const double R = t.NoseRadius(), theta = Rad(t.TaperAngle());
  const double W = t.TipWidth();
  const double f = W - 2 * R * (1 - std::sin(theta)) / std::cos(theta);
  const double h = R - R * std::sin(theta);
  if (y >= h - 1e-12) return W / 2 + y * std::tan(theta);
  const double dy = R - y;
  return f / 2 + std::sqrt(std::max(0.0, R * R - dy * dy));
}

TEST(ToolShape, SectionPointsLieOnTheToolSurface) {
  struct SectionTool {
    double R, W, taper;
    const char* why;
  };
  for (const SectionTool& c : {SectionTool{0.5, 2, 3, "tapered square"},
                               SectionTool{1, 3, 5, "tapered radius"},
                               SectionTool{1, 0, 4, "tapered ball"},
                               SectionTool{0.5, 2, 0, "untapered square"},
                               SectionTool{1, 0, 0, "untapered ball"}}) {
    const ToolShape t = MakeTool(c.R, c.W, c.taper);
    const double H = t.HalfWidthAtCutLength();
    for (const double p : {0.0, 0.3, -0.45, 0.9 * H, -0.9 * H, 0.55 * H}) {
      SCOPED_TRACE(std::string(c.why) + " p " + std::to_string(p));
      const PointTable s = t.SectionOutline(p);
      ASSERT_LE(s.Rows(), 42);
      ASSERT_EQ(s.Rows() % 2, 0);
      const int32_t k = s.Rows() / 2;
      for (int32_t row = 1; row <= s.Rows(); ++row) {
        ASSERT_FALSE(s.IsBlank(row));
        const double r = HalfWidthAt(t, s(row, 2));
        EXPECT_NEAR(s(row, 1) * s(row, 1) + p * p, r * r, 1e-12) << row;
        // The right side runs down, the left side is its mirror image back up.
        const int32_t mirror = s.Rows() + 1 - row;
        EXPECT_EQ(s(mirror, 1), -s(row, 1));
        EXPECT_EQ(s(mirror, 2), s(row, 2));
        EXPECT_EQ(s(row, 1) >= 0, row <= k) << row;
      }
      EXPECT_EQ(s(1, 2), 10);  // from the end of the cutting length
    }
  }
}

TEST(ToolShape, TaperLineAndCornerArcMeetTangentially) {
  for (const double taper : {1.0, 3.0, 10.0, 30.0}) {
    const ToolShape t = MakeTool(0.8, 0, taper, 10);
    const double theta = Rad(taper), R = 0.8;
    const double h = t.TipArcHeight();
    const double W = t.TipWidth(), f = t.TipFlatWidth();
    // Same half width at the tangent height...
    EXPECT_NEAR(W / 2 + h * std::tan(theta), f / 2 + R * std::cos(theta), kTol);
    // ... and the same slope dr/dy: tan θ for the line, (R − y)/√(R² − (R − y)²) for the arc.
    EXPECT_NEAR((R - h) / std::sqrt(R * R - (R - h) * (R - h)), std::tan(theta), 1e-9);
  }
}

TEST(ToolShape, SectionRowCounts) {
  EXPECT_EQ(MakeTool(0.5, 2, 3).SectionOutline(0).Rows(), 42);
  EXPECT_EQ(MakeTool(1, 0, 3).SectionOutline(0).Rows(), 42);
  // Just below the tip flat's half width every point is cut; between f/2 and H the upper ones.
  const ToolShape t = MakeTool(0.5, 2, 3);
  EXPECT_EQ(t.SectionOutline(0.999 * t.TipFlatWidth() / 2).Rows(), 42);
  const PointTable upper = t.SectionOutline(1.2);
  EXPECT_LT(upper.Rows(), 42);
  EXPECT_GE(upper.Rows(), 2);
  // Untapered without a corner radius: a rectangle 2·√(H² − p²) wide from y 0 to L.
  const ToolShape flat = MakeTool(0, 2);
  const PointTable r = flat.SectionOutline(0.6);
  ASSERT_EQ(r.Rows(), 4);
  const double x = std::sqrt(1 - 0.36);
  const double expected[4][2] = {{x, 10}, {x, 0}, {-x, 0}, {-x, 10}};
  for (int32_t row = 1; row <= 4; ++row) {
    EXPECT_NEAR(r(row, 1), expected[row - 1][0], kTol);
    EXPECT_EQ(r(row, 2), expected[row - 1][1]);
  }
}

TEST(ToolShape, SectionFailures) {
  EXPECT_RUNTIME_ERROR(MakeTool(0.5, 2).SectionOutline(1.5), 5);  // beyond an untapered tool
  EXPECT_RUNTIME_ERROR(MakeTool(0, 0, 3, 0).SectionOutline(0), 11);  // H = 0: 0/0
}

// ---- Checks that show a box and end the program ----------------------------------------------------

using test::CallExport;
using test::ExportCall;
using BoundToolShape = test::BoundGeneration;

TEST_F(BoundToolShape, TipWidthBelowTheFullWidthEndsTheProgram) {
  for (const double less : {1e-12, 0.1}) {
    ToolShape t = MakeTool(1, 0, 7);
    t.SetTipWidth(t.FullTipWidth() - less);
    generation::tool_kind_geometry.positions = PointTable(0, 1, 0, 4);
    frame::error_reporting.errMsg = "left over";
    msgbox->boxes.clear();
    msgbox->answers = {host::vbOK};
    const int resets = test::probe_module.resets;
    EXPECT_THROW((void)t.TipWidth(), krv::ProgramEnd);
    ASSERT_EQ(msgbox->boxes.size(), 1u);
    EXPECT_EQ(msgbox->boxes[0].prompt, "仮想刃先幅が刃先フル時より小さいです。\r\n描画を中止します。");
    EXPECT_EQ(msgbox->boxes[0].style, 0);
    EXPECT_FALSE(msgbox->boxes[0].title.has_value());
    // Every module was reset: the probe, the generation's tables, the error text.
    EXPECT_EQ(test::probe_module.resets, resets + 1);
    EXPECT_FALSE(generation::tool_kind_geometry.positions.IsAllocated());
    EXPECT_EQ(frame::error_reporting.errMsg, "");
  }
}

TEST_F(BoundToolShape, ChamferPointBeyondTheCuttingLengthEndsTheProgram) {
  const ToolShape t = MakeTool(0.5, 2);
  msgbox->answers = {host::vbOK};
  EXPECT_THROW((void)t.ChamferPoint(10.000001), krv::ProgramEnd);
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_EQ(msgbox->boxes[0].prompt, "工具の使用長さが長すぎます\r\n歯先面取の描画を中止します。");
  EXPECT_EQ(test::probe_module.resets, 1);
}

struct CheckCase {
  const char* why;
  void (*spoil)(ToolShape&);
  const char* reason;
  bool always_ends;
};
const CheckCase kChecks[] = {
    {"check 1: the arc higher than the cutting length",
     [](ToolShape& t) { t.SetCutLength(0.4); t.SetShankStartLength(0.4); },
     "工具の刃丈に不整合が有ります", true},
    {"check 2: the shank starting above the holder",
     [](ToolShape& t) { t.SetShankStartLength(41); }, "工具の刃丈方向に形状不整合の可能性が有ります",
     false},
    {"check 2: the cutting part longer than the shank start",
     [](ToolShape& t) { t.SetCutLength(13); }, "工具の刃丈方向に形状不整合の可能性が有ります", false},
    {"check 3: inner right holder point outside the outer one",
     [](ToolShape& t) { t.SetHolderRightX2(11); }, "工具の歯幅・軸方向に形状不整合の可能性が有ります",
     false},
    {"check 3: the shank wider than the holder",
     [](ToolShape& t) { t.SetShankDiameter(21); }, "工具の歯幅・軸方向に形状不整合の可能性が有ります",
     false},
};

TEST_F(BoundToolShape, OutlineChecksWarnOrEnd) {
  for (const CheckCase& c : kChecks) {
    SCOPED_TRACE(c.why);
    ToolShape t = MakeTool(0.5, 2);
    c.spoil(t);
    msgbox->boxes.clear();
    msgbox->answers = {host::vbOK};
    const int resets = test::probe_module.resets;
    if (c.always_ends) {
      EXPECT_THROW((void)t.OutlinePoints(30), krv::ProgramEnd);
      ASSERT_EQ(msgbox->boxes.size(), 1u);
      EXPECT_EQ(msgbox->boxes[0].prompt, std::string(c.reason) + "\r\n描画を中止します。");
      EXPECT_EQ(test::probe_module.resets, resets + 1);
    } else {
      EXPECT_EQ(t.OutlinePoints(30).Rows(), 76);  // the drawing goes on
      ASSERT_EQ(msgbox->boxes.size(), 1u);
      EXPECT_EQ(msgbox->boxes[0].prompt,
                std::string(c.reason) +
                    "\r\n描画は継続しますが、工具形状に問題が有れば、工具入力値を訂正してください。");
      EXPECT_EQ(test::probe_module.resets, resets);
    }
    EXPECT_EQ(msgbox->boxes[0].style, 0);
  }
}

TEST_F(BoundToolShape, SectionChecksAlwaysEnd) {
  for (const CheckCase& c : kChecks) {
    SCOPED_TRACE(c.why);
    ToolShape t = MakeTool(0.5, 2, 3);
    c.spoil(t);
    msgbox->boxes.clear();
    msgbox->answers = {host::vbOK};
    const int resets = test::probe_module.resets;
    EXPECT_THROW((void)t.SectionOutline(0), krv::ProgramEnd);
    ASSERT_EQ(msgbox->boxes.size(), 1u);
    EXPECT_EQ(msgbox->boxes[0].prompt,
              std::string(c.reason) + (c.always_ends ? "\r\n描画を中止します。"
                                                     : "\r\n工具入力値を訂正してください。"));
    EXPECT_EQ(test::probe_module.resets, resets + 1);
  }
}

TEST_F(BoundToolShape, EdgeValuesOfTheChecksPass) {
  ToolShape t = MakeTool(0.5, 2);
  t.SetCutLength(0.5);           // TipArcHeight equal to L
  t.SetShankStartLength(40);     // equal to HolderLength1
  t.SetCutLength(0.5);
  ToolShape u = MakeTool(0.5, 2);
  u.SetShankStartLength(10);     // L equal to ShankStartLength
  EXPECT_EQ(t.OutlinePoints(30).Rows(), 76);
  EXPECT_EQ(u.OutlinePoints(30).Rows(), 76);
  EXPECT_TRUE(msgbox->boxes.empty());
}

TEST_F(BoundToolShape, ExportsOfTheClass) {
  const krv::ObjectRef tool = test::NewClassObject(frame::kToolShape);
  auto let = [&](const char* name, krv::Value v) {
    ExportCall c = CallExport(test::Export(name), tool, std::move(v));
    EXPECT_EQ(c.status, frame::kOk) << name;
  };
  let("ToolShape_Let_NoseRadius", 2.0);
  let("ToolShape_Let_TipWidth", 0.0);
  let("ToolShape_Let_Kind", "endmil");
  EXPECT_NEAR(CallExport(test::Export("ToolShape_Get_TipWidth"), tool).result.AsDouble(), 4.0,
              kTol);
  EXPECT_EQ(CallExport(test::Export("ToolShape_Get_Kind"), tool).result.AsString(), "endmil");
  // A stored width below the full width: the box, the program ends, the export gives #VALUE!.
  let("ToolShape_Let_TipWidth", 3.0);
  msgbox->answers = {host::vbOK};
  const ExportCall c = CallExport(test::Export("ToolShape_Get_TipWidth"), tool);
  EXPECT_EQ(c.status, frame::kOk);
  EXPECT_TRUE(c.result.IsError());
  EXPECT_EQ(test::probe_module.resets, 1);
  // In/out arguments are read and handed back unchanged.
  let("ToolShape_Let_NoseRadius", 1.5);
  let("ToolShape_Let_TipWidth", 4.0);
  let("ToolShape_Let_CutLength", 10.0);
  const ExportCall chamfer = CallExport(test::Export("ToolShape_ChamferPoint"), tool, 5.0);
  EXPECT_NEAR(chamfer.result.AsDouble(), 2.0, kTol);
  EXPECT_EQ(chamfer.args[1].AsDouble(), 5.0);
  const ExportCall hw = CallExport(test::Export("ToolShape_HalfWidthAtCutLength"), tool);
  EXPECT_EQ(hw.result.AsDouble(), 2.0);
}

}  // namespace
}  // namespace krv::generation
