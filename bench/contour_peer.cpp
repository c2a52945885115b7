// contour_peer [DIR] [--repeat N]: the contour tracer and the generation's tool polygons
// against a polygon union (Boost.Geometry), both measured against the involute.
//
// Hob rows: the rack positions of a hob drawing (HobProfile::RackPositions) traced by
// TraceContour, and the union of the same rack outlines, each closed along its root line.
// Generation rows: the union of the flank-L tool polygons that road A places
// (RotatedOutlineTable). The involute is the ground truth, from textbook formulas
// (tests/gear/GearReference.h), not from the library. Only the involute zone counts: the hob
// rows between FormDiameter/2 + 0.01 and ChamferStartDiameter/2 − 0.01, both flanks; the
// generation rows flank L between the contact diameters of the first and the last position
// (0.01 inside), where the fillet, the chamfer and the tool's other sides play no part.
//
// Writes DIR/contour-peer.csv and DIR/contour-peer.md (DIR defaults to bench-out/). Times are
// medians of N runs (default 5) in milliseconds. Boost stays in this program: nothing in the
// library, the workbench or the tests includes it.
// Boost 1.74 rescales the coordinates of an overlay to integers by default, which moves the
// union's vertices by up to about 1e-6 mm here; the peer computes in plain doubles.
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/PolylineDistance.h"
#include "generation/ContourTrace.h"
#include "generation/ToolKindGeometry.h"
#include "hob/HobProfile.h"
#include "host/Range.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "runtime/Value.h"
#include "workbench/Application.h"
#include "workbench/Workbook.h"
#include "workbench/template/Template.h"
#include "tests/gear/GearReference.h"
#include "tests/generation/ToolSamples.h"
#include "tests/hob/ExampleRack.h"

namespace {

namespace bg = boost::geometry;
namespace ref = krv::test::gear_ref;
using krv::bench::FlankPiece;
using krv::bench::InvoluteFlank;
using krv::bench::Polyline;

using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;  // clockwise, closed
using BMulti = bg::model::multi_polygon<BPolygon>;

constexpr const char* kColumns =
    "case,divisions_or_n,positions,contour_points,trace_ms,union_ms,speed_ratio,"
    "hausdorff_trace_union_mm,hausdorff_trace_involute_mm,hausdorff_union_involute_mm";

/// How far inside the zone's ends the comparison starts, mm.
constexpr double kZoneMargin = 0.01;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// Milliseconds of each of `repeat` runs of f; the result of the last run stays with f.
double MedianMs(int repeat, const std::function<void()>& f) {
  std::vector<double> ms;
  for (int i = 0; i < repeat; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return Median(ms);
}

// ---- The union peer ----------------------------------------------------------------------------

/// One closed polygon from the outline points, closed from the last point back to the first,
/// in Boost's orientation. Repeated points go, and so do the spikes where the ring turns back
/// on itself: the closing line runs back over the outline's ends that lie on it (the rack's
/// bottom lands on its root line, the end mill's holder line), which after the turn into the
/// gear frame are collinear only to rounding, so the test allows 1e-9 rad.
BPolygon MakePolygon(const std::vector<krv::bench::Point>& outline) {
  std::vector<krv::bench::Point> ring;
  for (const krv::bench::Point& p : outline)
    if (ring.empty() || krv::bench::Distance(ring.back(), p) > 1e-12) ring.push_back(p);
  while (ring.size() > 1 && krv::bench::Distance(ring.front(), ring.back()) <= 1e-12)
    ring.pop_back();
  for (bool removed = true; removed && ring.size() > 3;) {
    removed = false;
    for (std::size_t i = 0; i < ring.size() && ring.size() > 3; ++i) {
      const krv::bench::Point p = ring[(i + ring.size() - 1) % ring.size()], q = ring[i],
                              n = ring[(i + 1) % ring.size()];
      const double ax = q.x - p.x, ay = q.y - p.y, bx = n.x - q.x, by = n.y - q.y;
      const double cross = ax * by - ay * bx, dot = ax * bx + ay * by;
      const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
      if (la <= 1e-12 || lb <= 1e-12 ||
          (dot < 0 && std::abs(cross) <= 1e-9 * la * lb)) {
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        --i;
      }
    }
  }
  BPolygon poly;
  for (const krv::bench::Point& p : ring) poly.outer().emplace_back(p.x, p.y);
  bg::correct(poly);
  return poly;
}

/// The union of all polygons, merged pairwise in a balanced tree (each union works on two
/// results of about equal size, which keeps Boost's overlay cheap).
BMulti UnionAll(const std::vector<BPolygon>& polygons) {
  std::vector<BMulti> parts;
  parts.reserve(polygons.size());
  for (const BPolygon& p : polygons) parts.push_back(BMulti{p});
  if (parts.empty()) return {};
  while (parts.size() > 1) {
    std::vector<BMulti> next;
    next.reserve(parts.size() / 2 + 1);
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
      BMulti merged;
      bg::union_(parts[i], parts[i + 1], merged);
      next.push_back(std::move(merged));
    }
    if (parts.size() % 2) next.push_back(std::move(parts.back()));
    parts = std::move(next);
  }
  return std::move(parts.front());
}

/// Every ring of the union (outer and inner) as a closed polyline.
std::vector<Polyline> Rings(const BMulti& m) {
  std::vector<Polyline> rings;
  const auto add = [&](const auto& ring) {
    Polyline line;
    for (const BPoint& p : ring) line.push_back({bg::get<0>(p), bg::get<1>(p)});
    if (!line.empty() && !(line.front() == line.back())) line.push_back(line.front());
    rings.push_back(std::move(line));
  };
  for (const BPolygon& p : m) {
    add(p.outer());
    for (const auto& inner : p.inners()) add(inner);
  }
  return rings;
}

std::size_t PointCount(const std::vector<Polyline>& lines) {
  std::size_t n = 0;
  for (const Polyline& l : lines) n += l.size();
  return n;
}

/// The blocks of a point list whose rows are separated by blank ones; `is_blank(row)`,
/// `at(row)` read it.
std::vector<std::vector<krv::bench::Point>> Blocks(
    int32_t first, int32_t last, const std::function<bool(int32_t)>& is_blank,
    const std::function<krv::bench::Point(int32_t)>& at) {
  std::vector<std::vector<krv::bench::Point>> blocks(1);
  for (int32_t r = first; r <= last; ++r) {
    if (is_blank(r)) {
      if (!blocks.back().empty()) blocks.emplace_back();
      continue;
    }
    blocks.back().push_back(at(r));
  }
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

// ---- Rows ---------------------------------------------------------------------------------------

struct Row {
  std::string name;
  double divisions_or_n = 0;
  int64_t positions = 0;
  int64_t contour_points = 0;
  std::optional<double> trace_ms, union_ms, h_trace_union, h_trace_involute, h_union_involute;
  double zone_r0 = 0, zone_r1 = 0;  // the compared radii
  double scallop = 0;               // the textbook scallop estimate, mm
  int64_t invalid_polygons = 0;     // outlines Boost finds invalid after the clean-up
  std::string gear;                 // the gear, for the report
  int64_t far_union_pieces = 0;     // union boundary pieces in the zone left out (other sides)
};

std::string Cell(const std::optional<double>& v, const char* format) {
  if (!v) return "";
  char buf[64];
  std::snprintf(buf, sizeof buf, format, *v);
  return buf;
}

std::string CsvLine(const Row& r) {
  std::ostringstream s;
  std::optional<double> ratio;
  if (r.trace_ms && r.union_ms && *r.trace_ms > 0) ratio = *r.union_ms / *r.trace_ms;
  s << r.name << ',' << r.divisions_or_n << ',' << r.positions << ',' << r.contour_points << ','
    << Cell(r.trace_ms, "%.3f") << ',' << Cell(r.union_ms, "%.3f") << ','
    << Cell(ratio, "%.1f") << ',' << Cell(r.h_trace_union, "%.3e") << ','
    << Cell(r.h_trace_involute, "%.3e") << ',' << Cell(r.h_union_involute, "%.3e");
  return s.str();
}

/// Keeps the pieces of the union boundary that lie near the involute flanks (within `near`
/// mm everywhere); counts the others, which belong to other sides of the swept region.
std::vector<Polyline> NearFlanks(const std::vector<Polyline>& pieces,
                                 const std::vector<FlankPiece>& flanks, double near,
                                 int64_t& left_out) {
  std::vector<Polyline> kept;
  for (const Polyline& piece : pieces) {
    double far = 0;
    for (const krv::bench::Point& p : piece) {
      double d = 1e300;
      for (const FlankPiece& f : flanks) d = std::min(d, f.flank.Distance(p));
      far = std::max(far, d);
    }
    if (far <= near) {
      kept.push_back(piece);
    } else {
      ++left_out;
    }
  }
  return kept;
}

std::vector<BPolygon> Polygons(const std::vector<std::vector<krv::bench::Point>>& blocks) {
  std::vector<BPolygon> polygons;
  polygons.reserve(blocks.size());
  for (const auto& b : blocks) polygons.push_back(MakePolygon(b));
  return polygons;
}

/// The number of positions, and of outlines Boost does not take as valid polygons.
void CountPolygons(const std::vector<BPolygon>& polygons, Row& row) {
  row.positions = static_cast<int64_t>(polygons.size());
  row.invalid_polygons = std::count_if(polygons.begin(), polygons.end(),
                                       [](const BPolygon& p) { return !bg::is_valid(p); });
}

struct HobCase {
  std::string name;
  krv::hob::HobProfile rack;
  ref::Gear gear;  // z, mn, αn, β, xn of the drawing
  double divisions;
};

Row RunHob(HobCase c, int repeat) {
  Row row;
  row.name = c.name;
  row.divisions_or_n = c.divisions;
  const ref::Gear& g = c.gear;
  char gear[160];
  std::snprintf(gear, sizeof gear, "z %g, mn %g, αn %g°, β %g°, xn %.6f, rack tip radius %g",
                g.z, g.mn, g.an_deg, g.b_deg, g.xn, c.rack.TipRadius());
  row.gear = gear;
  const krv::Value list(c.rack.RackPositions(5, g.z, g.b_deg, g.xn, 1, c.divisions));
  const krv::Array& rows = list.AsArray();

  krv::Value traced;
  row.trace_ms = MedianMs(repeat, [&] { krv::generation::TraceContour(list, traced); });
  const krv::Array& contour_rows = traced.AsArray();
  Polyline contour;
  for (int32_t r = contour_rows.LBound(1); r <= contour_rows.UBound(1); ++r)
    contour.push_back({contour_rows(r, 1).AsDouble(), contour_rows(r, 2).AsDouble()});
  row.contour_points = static_cast<int64_t>(contour.size());

  const auto polygons = [&] {
    return Polygons(Blocks(
        rows.LBound(1), rows.UBound(1), [&](int32_t r) { return rows(r, 0).IsEmpty(); },
        [&](int32_t r) {
          return krv::bench::Point{rows(r, 0).AsDouble(), rows(r, 1).AsDouble()};
        }));
  };
  BMulti united;
  row.union_ms = MedianMs(repeat, [&] { united = UnionAll(polygons()); });
  CountPolygons(polygons(), row);

  // The involute zone and the two flanks of the space: textbook involute.
  const double rb = g.db() / 2, eta_b = g.psi_b();
  row.zone_r0 = c.rack.FormDiameter(g.z, g.b_deg, g.xn) / 2 + kZoneMargin;
  row.zone_r1 = c.rack.ChamferStartDiameter(g.z, g.b_deg, g.xn) / 2 - kZoneMargin;
  const std::vector<FlankPiece> flanks = {{{rb, eta_b / 2, 1}, row.zone_r0, row.zone_r1},
                                          {{rb, -eta_b / 2, -1}, row.zone_r0, row.zone_r1}};
  const std::vector<Polyline> trace_zone =
      krv::bench::CutToAnnulus({contour}, row.zone_r0, row.zone_r1);
  const std::vector<Polyline> union_zone = NearFlanks(
      krv::bench::CutToAnnulus(Rings(united), row.zone_r0, row.zone_r1), flanks, 0.1,
      row.far_union_pieces);
  row.h_trace_union = krv::bench::Hausdorff(trace_zone, union_zone);
  row.h_trace_involute = krv::bench::HausdorffToFlanks(trace_zone, flanks);
  row.h_union_involute = krv::bench::HausdorffToFlanks(union_zone, flanks);
  // Two rack flanks one step Δθ apart touch the involute at roll lengths rb·Δθ apart, an arc
  // of ρ·Δθ where the roll length is ρ; their crossing stands (ρΔθ)²/(8ρ) = ρΔθ²/8 off it
  // (the radius of curvature is ρ), largest at the largest roll length of the zone.
  const double d_theta = (2 * ref::kPi / g.z) / c.divisions;
  row.scallop = std::sqrt(row.zone_r1 * row.zone_r1 - rb * rb) * d_theta * d_theta / 8;
  return row;
}

Row RunGeneration(double beta_deg, double n, int repeat) {
  Row row;
  char name[64];
  std::snprintf(name, sizeof name, "gen-square-beta%g", beta_deg);
  row.name = name;
  row.divisions_or_n = n;
  const ref::Gear g{30, 2, 20, beta_deg, 0.2};
  row.gear = "z 30, mn 2, αn 20°, β " + std::to_string(static_cast<int>(beta_deg)) +
             "°, xn 0.2, square end mill R 0.5 W 2, from db + 1 to 62";
  krv::gear::GearGeometry gear = krv::test::MakeGear(30, 2, 20, beta_deg, 0.2);
  const krv::generation::ToolShape tool = krv::test::MakeTool(0.5, 2, 0, 10);
  const krv::generation::DiskToolSpec settings =
      krv::test::MakeSettings("スクエア", n, g.db() + 1, 62, 0.5, 1.0, 0.6);
  krv::generation::ToolPositionResult result;
  krv::generation::GenerateToolPath(gear, tool, settings, result);
  const krv::generation::PointTable& rotated = krv::generation::tool_kind_geometry.rotated;

  const auto polygons = [&] {
    return Polygons(Blocks(
        rotated.LBound(1), rotated.UBound(1), [&](int32_t r) { return rotated.IsBlank(r); },
        [&](int32_t r) { return krv::bench::Point{rotated(r, 1), rotated(r, 2)}; }));
  };
  BMulti united;
  row.union_ms = MedianMs(repeat, [&] { united = UnionAll(polygons()); });
  CountPolygons(polygons(), row);
  const std::vector<Polyline> rings = Rings(united);
  row.contour_points = static_cast<int64_t>(PointCount(rings));

  // Flank L of the space, moved by the offset: −(ηb/2 + inv α) + offset angle; the offset
  // length along the base tangent is offset/cos βb on the base circle of the transverse plane.
  const double rb = g.db() / 2, eta_b = g.psi_b();
  const double offset_angle = settings.OffsetLength / std::cos(g.bb()) / rb;
  const double half = 2.0 / 2;  // W / 2 of the square end mill
  const double width_term = half / std::cos(g.bb()) - half * std::cos(g.bb());
  const auto roll = [&](double d) { return std::sqrt(d * d / 4 - rb * rb); };
  const double rho_first = roll(settings.StartDiameter) - width_term;
  const double rho_last = roll(settings.EndDiameter) - width_term;
  row.zone_r0 = std::hypot(std::min(rho_first, rho_last), rb) + kZoneMargin;
  row.zone_r1 = std::hypot(std::max(rho_first, rho_last), rb) - kZoneMargin;
  const std::vector<FlankPiece> flank = {
      {{rb, -eta_b / 2 + offset_angle, -1}, row.zone_r0, row.zone_r1}};
  const std::vector<Polyline> union_zone =
      NearFlanks(krv::bench::CutToAnnulus(rings, row.zone_r0, row.zone_r1), flank, 0.1,
                 row.far_union_pieces);
  row.h_union_involute = krv::bench::HausdorffToFlanks(union_zone, flank);
  // Tool sides touching the involute at roll lengths Δρ apart (an arc of ρΔρ/rb) meet
  // ρ(Δρ/rb)²/8 off it in the transverse plane, largest at the largest roll length.
  const double d_rho = std::abs(rho_last - rho_first) / (n - 1);
  row.scallop = std::max(rho_first, rho_last) * (d_rho / rb) * (d_rho / rb) / 8;
  return row;
}

/// The over-ball distance's normal shift of the template's sample gear, by bisection on the
/// textbook formula.
double ShiftFromOverBall(ref::Gear g, double obd, double ball) {
  double lo = -1.5, hi = 1.5;
  for (int i = 0; i < 200; ++i) {
    g.xn = 0.5 * (lo + hi);
    (g.over_ball(ball) < obd ? lo : hi) = g.xn;
  }
  return 0.5 * (lo + hi);
}

/// The gear and rack of the template's hob sheet, drawn with its own step (C17, C18). The
/// thickness at cutting (C9, C10, C12) becomes the normal shift by the textbook formulas.
HobCase TemplateSample() {
  const auto app = krv::workbench::MakeTemplate(
      (std::filesystem::temp_directory_path() / "krv-contour-peer").string());
  const krv::host::WorksheetRef ws = app->Book()->WorksheetByCodeName("wsHobGeneration");
  const auto number = [&](const char* cell) { return krv::CDbl(ws->Range(cell)->GetValue()); };
  const auto text = [&](const char* cell) { return krv::CStr(ws->Range(cell)->GetValue()); };
  ref::Gear g{number("C5"), number("C6"), number("C7"), number("C8"), 0};
  const std::string kind = text("C9");
  if (kind == "OBD") {
    g.xn = ShiftFromOverBall(g, number("C10"), number("C12"));
  } else if (kind == "歯直転位係数") {
    g.xn = number("C10");
  } else {
    throw std::runtime_error("the template's thickness kind " + kind + " is not handled here");
  }
  krv::hob::HobProfile rack;
  rack.SetModule(g.mn);
  rack.SetPressureAngle(g.an_deg);
  rack.SetToolAddendum(number("C19"));
  rack.SetToolThickness(number("C20"));
  rack.SetWholeDepth(number("C21"));
  rack.SetTipRadius(number("C22"));
  rack.SetTipChamfer(text("C23"));
  rack.SetChamferHeight(number("C24"));
  rack.SetChamferAngle(number("C25"));
  rack.SetProtuberance(text("C26"));
  rack.SetProtuberanceAmount(number("C27"));
  rack.SetProtuberanceAngle(number("C28"));
  rack.SetProtuberanceHeight(number("C29"));
  if (number("C17") != 1) throw std::runtime_error("the template draws more than one pitch");
  return {"hob-sample", rack, g, number("C18")};
}

std::string Machine() {
  std::ifstream cpu("/proc/cpuinfo");
  std::string line, model;
  while (std::getline(cpu, line))
    if (line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  std::ostringstream s;
  s << std::thread::hardware_concurrency() << " hardware threads" << (model.empty() ? "" : ", ")
    << model;
  return s.str();
}

void WriteReport(const std::filesystem::path& file, const std::vector<Row>& rows, int repeat) {
  std::ofstream md(file);
  md << "# Contour tracer and polygon union against the involute\n\n"
     << "Machine: " << Machine() << ". Times: median of " << repeat
     << " runs, milliseconds. Distances: two-sided Hausdorff, mm, on the involute zone only "
        "(hob: FormDiameter/2 + 0.01 to ChamferStartDiameter/2 − 0.01, both flanks; "
        "generation: flank L between the contact diameters, 0.01 inside). The involute comes "
        "from textbook formulas; the union is Boost.Geometry's in plain doubles (without its "
        "integer rescaling, which moves the union's vertices by up to about 1e-6 mm), merged "
        "pairwise.\n\n"
     << "| case | divisions / N | positions | contour points | trace ms | union ms | union/trace "
        "| trace–union | trace–involute | union–involute | scallop estimate | zone radii |\n"
     << "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (const Row& r : rows) {
    std::optional<double> ratio;
    if (r.trace_ms && r.union_ms) ratio = *r.union_ms / *r.trace_ms;
    char zone[64];
    std::snprintf(zone, sizeof zone, "%.4f – %.4f", r.zone_r0, r.zone_r1);
    md << "| " << r.name << " | " << r.divisions_or_n << " | " << r.positions << " | "
       << r.contour_points << " | " << Cell(r.trace_ms, "%.3f") << " | "
       << Cell(r.union_ms, "%.3f") << " | " << Cell(ratio, "%.1f") << " | "
       << Cell(r.h_trace_union, "%.2e") << " | " << Cell(r.h_trace_involute, "%.2e") << " | "
       << Cell(r.h_union_involute, "%.2e") << " | " << Cell(r.scallop, "%.2e") << " | " << zone
       << " |\n";
  }
  md << "\nGears:\n\n";
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (i == 0 || rows[i].name != rows[i - 1].name) md << "- " << rows[i].name << ": " << rows[i].gear << "\n";
  md << "\nReading the table:\n\n"
     << "- trace–union is how far the traced contour and the union boundary lie apart on the "
        "flanks: both are the same envelope of the same rack outlines, so it shows the tracer's "
        "own error.\n"
     << "- trace–involute and union–involute include the scallops between two generating "
        "positions, a property of the positions, not of either method: the textbook estimate "
        "ρΔθ²/8 at the largest roll length ρ of the zone is in the scallop column (for the "
        "generation rows ρ(Δρ/rb)²/8, Δρ the roll step of the positions). They fall with the "
        "square of the step.\n";
  for (const Row& r : rows)
    if (r.invalid_polygons > 0)
      md << "- " << r.name << " " << r.divisions_or_n << ": " << r.invalid_polygons
         << " outlines are not valid polygons for Boost even after the clean-up.\n";
  for (const Row& r : rows)
    if (r.far_union_pieces > 0)
      md << "- " << r.name << " " << r.divisions_or_n << ": " << r.far_union_pieces
         << " union boundary pieces in the zone lie more than 0.1 mm off the flanks (the other "
            "sides of the swept region) and are not compared.\n";
}

}  // namespace

int main(int argc, char** argv) {
  // As krv-workbench does: freed blocks up to 64 MiB stay in the heap for reuse, so that the
  // repeated runs measure the code, not the kernel's first touch of fresh memory.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  std::filesystem::path dir = "bench-out";
  int repeat = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (a == "-h" || a == "--help") {
      std::cout << "usage: contour_peer [DIR] [--repeat N]\n";
      return 0;
    } else {
      dir = a;
    }
  }
  try {
    std::filesystem::create_directories(dir);
    std::vector<Row> rows;
    const ref::Gear spur{30, 2, 20, 0, 0};
    for (const double divisions : {20.0, 50.0, 100.0, 150.0}) {
      rows.push_back(RunHob({"hob-z30-spur", krv::hob::ExampleRack(), spur, divisions}, repeat));
      std::cerr << CsvLine(rows.back()) << "\n";
    }
    rows.push_back(RunHob(TemplateSample(), repeat));
    std::cerr << CsvLine(rows.back()) << "\n";
    for (const double beta : {0.0, 20.0})
      for (const double n : {50.0, 200.0}) {
        rows.push_back(RunGeneration(beta, n, repeat));
        std::cerr << CsvLine(rows.back()) << "\n";
      }

    std::ofstream csv(dir / "contour-peer.csv");
    csv << kColumns << "\n";
    for (const Row& r : rows) csv << CsvLine(r) << "\n";
    csv.close();
    WriteReport(dir / "contour-peer.md", rows, repeat);
    if (!csv) throw std::runtime_error("cannot write " + (dir / "contour-peer.csv").string());
  } catch (const std::exception& e) {
    std::cerr << "contour_peer: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
