// The generated flank is the involute: the tool polygons placed at 200 generating positions and
// turned into the gear frame (RotatedOutlineTable) reach, at each radius between the contact
// diameters, exactly the involute of the gear (moved by the offset), never beyond it. The
// involute comes from the textbook (tests/gear/GearReference.h), the extent of the tool from
// the polygons alone (tests/generation/ToolSamples.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "generation/ToolKindGeometry.h"
#include "tests/gear/GearReference.h"
#include "tests/generation/ToolSamples.h"

namespace krv::generation {
namespace {

namespace ref = krv::test::gear_ref;

struct EnvelopeCase {
  const char* why;
  double beta;
  const char* kind;
  double R, W, taper, ramp_start, ramp_end;
};

struct Deviation {
  double most = -1e9;   // largest material left
  double least = 1e9;   // most negative: the tool beyond the involute
};

/// Runs road A with 200 positions on z 30, mn 2, αn 20°, xn 0 from db + 1 to the tip diameter
/// and measures flank L between the contact diameters 2·√((ρ − WidthTerm)² + rb²).
Deviation Measure(const EnvelopeCase& c, double offset = 0.5, double* offset_angle = nullptr) {
  const ref::Gear g{30, 2, 20, c.beta, 0};
  const double rb = g.db() / 2, bb = g.bb();
  gear::GearGeometry gear = test::MakeGear(30, 2, 20, c.beta, 0);
  const ToolShape tool = test::MakeTool(c.R, c.W, c.taper);
  const DiskToolSpec settings = test::MakeSettings(c.kind, 200, g.db() + 1, g.d() + 4, offset,
                                                   c.ramp_start, c.ramp_end);
  ToolPositionResult result;
  GenerateToolPath(gear, tool, settings, result);
  if (offset_angle) *offset_angle = result.OffsetAngle;
  const double rho_first = result.StartRoll - result.WidthTerm;
  const double rho_last = result.EndRoll - result.WidthTerm;
  const double offset_rad = ref::Rad(result.OffsetAngle);
  Deviation d;
  constexpr int kRadii = 400;
  for (int k = 0; k <= kRadii; ++k) {
    const double rho = rho_first + (rho_last - rho_first) * k / kRadii;
    const double r = std::hypot(rho, rb);
    const double dev = test::FlankDeviation(tool_kind_geometry.rotated, r, rb, g.psi_b(),
                                            offset_rad, bb);
    d.most = std::max(d.most, dev);
    d.least = std::min(d.least, dev);
  }
  return d;
}

const EnvelopeCase kEnvelopes[] = {
    {"square, spur", 0, "スクエア", 0.5, 2, 0, 1.0, 0.6},
    {"square, β 20°", 20, "スクエア", 0.5, 2, 0, 1.0, 0.6},
    {"square, β 30°", 30, "スクエア", 0.5, 2, 0, 1.0, 0.6},
    {"radius R 1 W 3, β 20°", 20, "ラジアス", 1, 3, 0, 1.2, 1.1},
    {"ball R 1, β 20°", 20, "ボール", 1, 0, 0, 1.5, 1.5},
    {"ball R 1, spur", 0, "ボール", 1, 0, 0, 1.5, 1.5},
};

TEST(Envelope, GeneratedFlankIsTheInvolute) {
  for (const EnvelopeCase& c : kEnvelopes) {
    SCOPED_TRACE(c.why);
    const Deviation d = Measure(c);
    EXPECT_LE(d.most, 1e-5);     // the scallops between 200 positions
    EXPECT_GE(d.least, -1e-9);   // never beyond the involute
  }
}

TEST(Envelope, BallWithShallowRampsLeavesMaterialNearTheBase) {
  const Deviation d = Measure({"ball R 1, ramps 0.5", 20, "ボール", 1, 0, 0, 0.5, 0.5});
  EXPECT_GT(d.most, 0.01);
  EXPECT_GE(d.least, -1e-9);
}

TEST(Envelope, ThreeDegreeTaperGougesTheFlank) {
  const Deviation d = Measure({"square, taper 3°", 20, "スクエア", 0.5, 2, 3, 1.0, 0.6});
  EXPECT_LT(d.least, -0.05);
}

TEST(Envelope, OffsetNarrowsTheSpaceAlongTheNormal) {
  struct OffsetCase {
    double beta, delta;
  };
  for (const OffsetCase& c : {OffsetCase{0, 0.3}, OffsetCase{20, 0.3}, OffsetCase{20, -0.2}}) {
    SCOPED_TRACE(std::to_string(c.beta) + " " + std::to_string(c.delta));
    const EnvelopeCase e{"square", c.beta, "スクエア", 0.5, 2, 0, 1.0, 0.6};
    const ref::Gear g{30, 2, 20, c.beta, 0};
    const double rb = g.db() / 2;
    // The flank of each run against the involute without any offset: the difference of the
    // two offsets' flanks along the normal is δ.
    double angle0 = 0, angle1 = 0;
    (void)Measure(e, 0.5, &angle0);
    const PointTable first = tool_kind_geometry.rotated;
    (void)Measure(e, 0.5 + c.delta, &angle1);
    const PointTable& second = tool_kind_geometry.rotated;
    for (const double rho : {6.0, 8.5, 11.0, 13.5}) {
      const double r = std::hypot(rho, rb);
      const double moved = (test::SmallestPolarAngle(second, r) -
                            test::SmallestPolarAngle(first, r)) * rb * std::cos(g.bb());
      EXPECT_NEAR(moved, c.delta, 1e-5) << rho;
    }
  }
}

}  // namespace
}  // namespace krv::generation
