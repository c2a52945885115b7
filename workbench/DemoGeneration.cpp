/*
 * Runs the library's tool-path generation once for a sample helical gear and end mill and appends
 * what it returned to the demo's quantity lines. AppendGenerationDemo fills a GearGeometry, a
 * ToolShape and a DiskToolSpec instance through their Let procedures and hands all three to
 * ToolKindGeometry_GenerateToolPath. It then reads the position, outline and rotated-outline
 * tables that the call writes back into its argument array. SmallestAngleAt cuts the rotated
 * outline with circles at sampled radii, so that the generated flank can be measured against the
 * finished involute.
 */
#include "workbench/DemoGeneration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "frame/RegistryNumbers.h"
#include "runtime/Convert.h"
#include "workbench/Host.h"

namespace krv::workbench {
namespace {

// The sample end mill and process: every length in mm, angles in degrees.
constexpr double kNoseRadius = 0.5, kTipWidth = 2, kTaper = 0, kCutLength = 10;
constexpr double kShoulderAngle = 45, kShank = 6, kHolderLength = 40, kHolderWidth = 20;
constexpr double kPositions = 50, kStartDiameter = 66.9, kEndDiameter = 59.6;
constexpr double kOffset = 0, kRamp = 0.6;

// One table row as text: each column from LBound(2) to UBound(2) in fixed six-decimal form,
// separated by two spaces.
std::string Row(const krv::Array& t, int32_t row) {
  std::string out;
  for (int32_t c = t.LBound(2); c <= t.UBound(2); ++c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%.6f", c == t.LBound(2) ? "" : "  ",
                  krv::ToDouble(t(row, c)));
    out += buf;
  }
  return out;
}

/// The smallest angle from +y (clockwise positive) at radius r over the closed tool polygons
/// of flank L (columns 1 and 2 of the rotated outline table, blocks between Empty rows).
double SmallestAngleAt(const krv::Array& t, double r) {
  // Stays infinity when no edge of any polygon reaches radius r.
  double best = std::numeric_limits<double>::infinity();
  const int32_t lb = t.LBound(1), ub = t.UBound(1);
  int32_t first = lb;
  while (first <= ub) {
    int32_t last = first;
    while (last + 1 <= ub && !t(last + 1, 1).IsEmpty()) ++last;
    for (int32_t k = first; k <= last; ++k) {
      // The last vertex joins back to the first, closing the polygon.
      const int32_t next = k == last ? first : k + 1;
      const double x0 = krv::ToDouble(t(k, 1)), y0 = krv::ToDouble(t(k, 2));
      const double dx = krv::ToDouble(t(next, 1)) - x0, dy = krv::ToDouble(t(next, 2)) - y0;
      const double a = dx * dx + dy * dy;
      if (a == 0) continue;
      // Point k plus s times the edge lies on the circle when a·s² + 2b·s + c = 0, so the roots
      // are (−b ± √(b² − a·c)) / a.
      const double b = x0 * dx + y0 * dy, c = x0 * x0 + y0 * y0 - r * r;
      const double disc = b * b - a * c;
      if (disc < 0) continue;
      // Only roots with s in [0, 1] lie on the edge itself. atan2(x, y) measures the angle from +y
      // and grows toward +x.
      for (const double s : {(-b - std::sqrt(disc)) / a, (-b + std::sqrt(disc)) / a})
        if (s >= 0 && s <= 1) best = std::min(best, std::atan2(x0 + s * dx, y0 + s * dy));
    }
    first = last + 1;
    while (first <= ub && t(first, 1).IsEmpty()) ++first;
  }
  return best;
}

}  // namespace

void AppendGenerationDemo(Host& host, const krv::Value& xn, std::vector<DemoLine>& lines) {
  // Libraries without the generator add no lines.
  if (!host.Lib().Find("ToolKindGeometry_GenerateToolPath")) return;
  // The call status is not checked here: a failed call leaves `result` as it was made.
  auto call = [&](const char* name, std::vector<krv::Value> args) {
    krv::Value result;
    host.Call(name, args, &result);
    return result;
  };
  auto let = [&](const krv::ObjectRef& object, const std::string& name, krv::Value v) {
    call(name.c_str(), {krv::Value(object), std::move(v)});
  };

  const krv::ObjectRef gear = host.NewInstance(frame::kGearGeometry);
  let(gear, "GearGeometry_Let_Teeth", krv::Value(30.0));
  let(gear, "GearGeometry_Let_NormalModule", krv::Value(2.0));
  let(gear, "GearGeometry_Let_NormalPressureAngle", krv::Value(20.0));
  let(gear, "GearGeometry_Let_HelixAngle", krv::Value(15.0));
  let(gear, "GearGeometry_Let_ThicknessKind", krv::Value("歯直転位係数"));
  // The thickness value is the profile shift `xn` given in, read as a double.
  let(gear, "GearGeometry_Let_ThicknessValue", krv::Value(krv::ToDouble(xn)));

  // The end mill as the sheet's tool rows give it: the shank starts where the 45° shoulder
  // from the cutting diameter reaches the shank diameter.
  const krv::ObjectRef tool = host.NewInstance(frame::kToolShape);
  // With the sample values: 10 + ((6 − 2) · 0.5) / tan 45° = 10 + 2 = 12 mm.
  const double shank_start = kCutLength + ((kShank - kTipWidth) * 0.5) /
                                              std::tan(kShoulderAngle * std::numbers::pi / 180);
  const std::pair<const char*, double> tool_values[] = {
      {"TaperAngle", kTaper},         {"NoseRadius", kNoseRadius},
      {"TipWidth", kTipWidth},        {"ShankDiameter", kShank},
      {"CutLength", kCutLength},      {"ShankStartLength", shank_start},
      {"HolderLength1", kHolderLength}, {"HolderLength2", kHolderLength},
      {"HolderRightX1", kHolderWidth / 2}, {"HolderRightX2", kHolderWidth / 2},
      {"HolderRightX3", kHolderWidth / 2}, {"HolderLeftX1", -kHolderWidth / 2},
      {"HolderLeftX2", -kHolderWidth / 2}, {"HolderLeftX3", -kHolderWidth / 2},
  };
  let(tool, "ToolShape_Let_Kind", krv::Value("endmil"));
  for (const auto& [name, v] : tool_values)
    let(tool, std::string("ToolShape_Let_") + name, krv::Value(v));

  const krv::ObjectRef settings = host.NewInstance(frame::kDiskToolSpec);
  let(settings, "DiskToolSpec_Let_ToolKind", krv::Value("スクエア"));
  let(settings, "DiskToolSpec_Let_PositionCount", krv::Value(kPositions));
  let(settings, "DiskToolSpec_Let_StartDiameter", krv::Value(kStartDiameter));
  let(settings, "DiskToolSpec_Let_EndDiameter", krv::Value(kEndDiameter));
  let(settings, "DiskToolSpec_Let_OffsetLength", krv::Value(kOffset));
  let(settings, "DiskToolSpec_Let_RampStart", krv::Value(kRamp));
  let(settings, "DiskToolSpec_Let_RampEnd", krv::Value(kRamp));

  // Only the first three arguments are set. The call fills later slots: 3 the position result, 4
  // the positions, 6 the tool outline, 9 the rotated outline.
  std::array<krv::Value, 11> args{krv::Value(gear), krv::Value(tool), krv::Value(settings)};
  krv::Value ignored;
  const CallStatus status = host.Call("ToolKindGeometry_GenerateToolPath", args, &ignored);
  // A failed call or missing tables yields a single "failed" line and no further quantities.
  if (status != CallStatus::Ok || !args[4].IsArray() || !args[9].IsArray()) {
    lines.push_back({"generation (GenerateToolPath)", krv::Value("failed")});
    return;
  }
  const krv::Array& positions = args[4].AsArray();
  const krv::Array& rotated = args[9].AsArray();
  lines.push_back({"first position (d, ρ, angle °, offset, rb)", krv::Value(Row(positions, 0))});
  lines.push_back({"last position (d, ρ, angle °, offset, rb)",
                   krv::Value(Row(positions, positions.UBound(1)))});
  lines.push_back({"tool outline rows", krv::Value(args[6].AsArray().Extent(1))});

  // The finished involute of flank L lies at −(ηb/2 + inv α) + OffsetAngle from +y; an angle δ
  // at radius r is rb·δ·cos βb along the flank normal.
  const double rb = krv::ToDouble(call("GearGeometry_BaseDiameter", {krv::Value(gear)})) / 2;
  const double eta_b =
      krv::ToDouble(call("GearGeometry_BaseSpaceAngleDeg", {krv::Value(gear)})) * std::numbers::pi /
      180;
  const double beta_b = krv::ToDouble(call("GearGeometry_BaseHelixAngle", {krv::Value(gear)}));
  const krv::Value result = args[3];
  auto field = [&](const char* name) {
    return krv::ToDouble(call((std::string("ToolPositionResult_Get_") + name).c_str(), {result}));
  };
  const double offset = field("OffsetAngle") * std::numbers::pi / 180;
  const double width = field("WidthTerm");
  // Both roll lengths have the width term taken off before sampling.
  const double rho_first = field("StartRoll") - width, rho_last = field("EndRoll") - width;
  double largest = 0;
  constexpr int kRadii = 400;
  // kRadii + 1 = 401 evenly spaced roll lengths, both ends included.
  for (int k = 0; k <= kRadii; ++k) {
    const double rho = rho_first + (rho_last - rho_first) * k / kRadii;
    // A roll length ρ along the base-circle tangent lies at radius √(ρ² + rb²).
    const double r = std::hypot(rho, rb);
    // inv α = tan α − α, where α = acos(rb / r) is the pressure angle at r.
    const double involute = -(eta_b / 2 + (std::tan(std::acos(rb / r)) - std::acos(rb / r))) + offset;
    const double d = (SmallestAngleAt(rotated, r) - involute) * rb * std::cos(beta_b);
    // Keeps the signed deviation of largest magnitude, so its sign shows on which side of the
    // involute it falls.
    if (std::abs(d) > std::abs(largest)) largest = d;
  }
  lines.push_back({"generated flank from the involute, largest (mm)", krv::Value(largest)});
}

}  // namespace krv::workbench
