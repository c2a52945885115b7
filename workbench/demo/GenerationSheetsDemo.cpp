#include "workbench/demo/GenerationSheetsDemo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "host/Constants.h"
#include "host/Range.h"
#include "runtime/Convert.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {
namespace {

// The workbook's PI, as the library computes with it.
constexpr double kPI = 3.14159265358979;

int32_t LastRow(Worksheet& ws, int32_t column) {
  return ws.Cells(ws.RowsCount(), column)->End(host::xlUp)->Row();
}

double Number(Worksheet& ws, const char* address) {
  return krv::ToDouble(ws.Range(address)->GetValue());
}

double Inv(double a) { return std::tan(a) - a; }

/// The smallest polar angle (from +y, clockwise positive) at which the closed polygons of the
/// block reach radius r: the blocks are separated by blank rows, columns 1 and 2 of `a` hold
/// x and y (1-based rows). +inf when no polygon reaches r.
double SmallestPolarAngle(const krv::Array& a, double r) {
  const int32_t lb = a.LBound(1), ub = a.UBound(1), cx = a.LBound(2), cy = cx + 1;
  const auto blank = [&](int32_t row) { return a(row, cx).IsEmpty(); };
  double best = std::numeric_limits<double>::infinity();
  int32_t first = lb;
  while (first <= ub) {
    while (first <= ub && blank(first)) ++first;
    if (first > ub) break;
    int32_t last = first;
    while (last + 1 <= ub && !blank(last + 1)) ++last;
    for (int32_t k = first; k <= last; ++k) {
      const int32_t next = k == last ? first : k + 1;
      const double x0 = krv::ToDouble(a(k, cx)), y0 = krv::ToDouble(a(k, cy));
      const double dx = krv::ToDouble(a(next, cx)) - x0, dy = krv::ToDouble(a(next, cy)) - y0;
      // |p0 + t·d| = r for t in [0, 1].
      const double qa = dx * dx + dy * dy;
      if (qa == 0) continue;
      const double qb = x0 * dx + y0 * dy, qc = x0 * x0 + y0 * y0 - r * r;
      const double disc = qb * qb - qa * qc;
      if (disc < 0) continue;
      for (const double t : {(-qb - std::sqrt(disc)) / qa, (-qb + std::sqrt(disc)) / qa}) {
        if (t < 0 || t > 1) continue;
        best = std::min(best, std::atan2(x0 + t * dx, y0 + t * dy));
      }
    }
    first = last + 1;
  }
  return best;
}

/// How far the generated flank L of column C (the outlines turned into the gear frame, K:L of
/// the point sheet from row 7) stands off the finished involute at most, along the flank
/// normal, over the radii the positions generate (the middle 90 % of the roll lengths between
/// the start and end diameters). The involute of flank L lies at the polar angle
/// −(ηb/2 + inv α) + offset angle, cos α = rb/r, with the gear of the hob sheet.
double LargestFlankDistance(Worksheet& hob, Worksheet& zero_e, Worksheet& points) {
  const double z = Number(hob, "C5"), mn = Number(hob, "C6");
  const double an = Number(hob, "C7") * kPI / 180, b = Number(hob, "C8") * kPI / 180;
  const double xn = Number(hob, "F11");
  const double at = std::atan(std::tan(an) / std::cos(b));
  const double rb = 0.5 * z * mn / std::cos(b) * std::cos(at);
  const double bb = std::asin(std::sin(b) * std::cos(an));
  const double eta_b = kPI / z - 2 * Inv(at) - 4 * xn * std::tan(an) / z;
  const double offset_angle = Number(zero_e, "C14") / std::cos(bb) / rb;
  const double d_start = Number(zero_e, "C16"), d_end = Number(zero_e, "C17");
  const auto roll = [&](double d) { return std::sqrt(std::max(0.0, d * d / 4 - rb * rb)); };
  const double r0 = std::min(roll(d_start), roll(d_end));
  const double r1 = std::max(roll(d_start), roll(d_end));
  const int32_t last = LastRow(points, 11);
  if (last < 7) return 0;
  const krv::Value block = points.Range(points.Cells(7, 11), points.Cells(last, 12))->GetValue();
  double most = 0;
  constexpr int kRadii = 200;
  for (int i = 0; i <= kRadii; ++i) {
    const double rho = r0 + (r1 - r0) * (0.05 + 0.9 * i / kRadii);
    const double r = std::hypot(rho, rb);
    const double involute = -(eta_b / 2 + Inv(std::acos(rb / r))) + offset_angle;
    const double reached = SmallestPolarAngle(block.AsArray(), r);
    if (!std::isfinite(reached)) continue;
    most = std::max(most, std::abs(reached - involute) * rb * std::cos(bb));
  }
  return most;
}

}  // namespace

void AppendGenerationSheetsDemo(Host& host, std::vector<DemoLine>& lines) {
  if (!host.Lib().Find("ToolSpecCheckModule_RunGenerationCalcC")) return;
  Workbook& book = *host.App().Book();
  const auto sheet = [&](const char* code_name) {
    return std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName(code_name));
  };
  const auto zero_e = sheet("wsZeroEGeneration");
  const auto coords = sheet("wsZeroECoords");
  const auto points = sheet("wsZeroEPoints");
  if (!zero_e || !coords || !points) return;
  zero_e->SetVisible(host::xlSheetVisible);
  zero_e->Select();
  krv::Value ignored;
  host.Call("ToolSpecCheckModule_RunGenerationCalcC", {}, &ignored);
  // The sample square end mill, 50 positions from 66.9 down to 59.6 on the hob sheet's gear.
  lines.push_back({"zero-E column C: coordinate rows", krv::Value(LastRow(*coords, 2) - 7)});
  lines.push_back({"zero-E column C: placed outline rows", krv::Value(LastRow(*points, 6) - 6)});
  lines.push_back({"zero-E column C: rotated outline rows", krv::Value(LastRow(*points, 11) - 6)});
  if (const auto hob = sheet("wsHobGeneration")) {
    lines.push_back({"zero-E column C: largest flank distance from the involute (mm)",
                     krv::Value(LargestFlankDistance(*hob, *zero_e, *points))});
  }

  // The mating gear's tip trajectory: the sheet shown from the zero-E sheet, then drawn (the
  // finishing column again, with the shape generation).
  const auto data = sheet("wsTrajectoryData");
  if (!data || !host.Lib().Find("wsTrajectoryOfMatingGear_DrawTipTrajectory")) return;
  host.Call("wsZeroEGeneration_ShowTrajectorySheet", {}, &ignored);
  host.Call("wsTrajectoryOfMatingGear_DrawTipTrajectory", {}, &ignored);
  struct List {
    const char* label;
    int32_t column;
  };
  const List lists[] = {{"trajectory: hob-generated flank points (B:C)", 2},
                        {"trajectory: finished involute points (D:E)", 4},
                        {"trajectory: circle C13 points (F:G)", 6},
                        {"trajectory: end-mill flank rows (H:I)", 8},
                        {"trajectory: mating tip path points (J:K)", 10},
                        {"trajectory: circle C14 points (L:M)", 12},
                        {"trajectory: circle C18 points (N:O)", 14},
                        {"trajectory: circle C19 points (P:Q)", 16}};
  for (const List& l : lists) {
    const int32_t last = std::max(LastRow(*data, l.column), LastRow(*data, l.column + 1));
    lines.push_back({l.label, krv::Value(std::max(0, last - 2))});
  }
}

}  // namespace krv::workbench
