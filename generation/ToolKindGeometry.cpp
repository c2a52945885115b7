/*
 * Computes the generating positions of an end mill on a helical gear for one process and places
 * the tool outline at each position. Every result is kept in the single module-level state
 * tool_kind_geometry. Both roads run the same chain: clear the tables, write the road's constants
 * into the run's result, build the positions, check the tool kind, derive the flank rows, prepare
 * the outline, then place it in the tool frame and turn it into the gear frame. The C++ overloads
 * lend their objects only for the call through BorrowedRun; the Value overloads keep host objects
 * until the next run and hand the tables back as Values. Each builder reads tables that earlier
 * steps left in the state, so the steps must run in that order.
 */
#include "generation/ToolKindGeometry.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "frame/ErrorReporting.h"
#include "frame/Registry.h"
#include "gear/Constants.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

// Symbols as in the header; bb is βb in radians, eta_b the space-width angle ηb in degrees.
// The formulas keep the workbook's grouping and order.

namespace krv::generation {

ToolKindGeometryModule tool_kind_geometry;

namespace {

using std::cos;
using std::sin;

ToolKindGeometryModule& M() { return tool_kind_geometry; }

// The run's objects; 91 when no run has set them.
template <class T>
T& Need(T* p) {
  // A builder called outside a run, or after BorrowedRun has forgotten the objects, lands here.
  if (!p) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return *p;
}
const gear::GearGeometry& Gear() { return Need(M().gear); }
const ToolShape& Tool() { return Need(M().tool); }
const DiskToolSpec& Settings() { return Need(M().settings); }
ToolPositionResult& Result() { return Need(M().result); }

bool IsRangeKind(const std::string& kind) {
  return kind == kToolSquare || kind == kToolRadius || kind == kToolBall;
}
bool IsDiameterKind(const std::string& kind) {
  return kind == kToolSquare || kind == kToolRadius;
}

[[noreturn]] void Fail(std::string_view text) { frame::FailCalculation(std::string(text)); }

/// The last row of a builder's loop. The builders count rows with a 16-bit counter, which the
/// host's For steps once past the last row: a last row of 32767 or more overflows.
int32_t LastRow(double n_minus_1) {
  // The value of Int16 is discarded; the call only raises overflow when last + 1 leaves the 16-bit
  // range. For example, n_minus_1 32766 passes and 32767 raises.
  const int32_t last = krv::CLng(n_minus_1);
  krv::Int16(int64_t{last} + 1);  // the counter's final step
  return last;
}

/// Points the module at the run's objects for the length of one C++ call, and forgets them
/// afterwards (the objects belong to the caller).
class BorrowedRun {
 public:
  BorrowedRun(const gear::GearGeometry& gear, const ToolShape& tool, const DiskToolSpec& settings,
              ToolPositionResult& result) {
    ToolKindGeometryModule& m = M();
    // The host refs are dropped first, so the state names no object from an earlier host-called
    // run while the borrowed pointers are in use.
    m.gear_object = m.tool_object = m.settings_object = m.result_object = krv::ObjectRef();
    m.gear = &gear;
    m.tool = &tool;
    m.settings = &settings;
    m.result = &result;
  }
  // Runs on a throw as well, so a failed road leaves no pointer behind; the tables the road built
  // stay in the state.
  ~BorrowedRun() {
    ToolKindGeometryModule& m = M();
    m.gear = nullptr;
    m.tool = nullptr;
    m.settings = nullptr;
    m.result = nullptr;
  }
  BorrowedRun(const BorrowedRun&) = delete;
  BorrowedRun& operator=(const BorrowedRun&) = delete;
};

/// A new run replaces every table.
void ClearTables() {
  ToolKindGeometryModule& m = M();
  // Chained assignment resets all seven tables to unallocated, so a shape table from an earlier
  // drawing run cannot survive a run that draws none.
  m.positions = m.flanks = m.outline = m.transverse = m.placed = m.rotated = m.shape =
      PointTable();
}

void RunRangeRoad() {
  // Order matters: the flank table reads the positions, and PlaceOutlines and RotateOutlines read
  // the flank table and the outline that PrepareOutline has just set.
  ToolKindGeometryModule& m = M();
  ClearTables();
  SetupToolPosition();
  m.positions = BuildPositionTable();
  if (!IsRangeKind(Settings().ToolKind)) Fail(kToolKindMessage);
  m.flanks = BuildFlankTable();
  if (Settings().DrawsShape()) m.shape = ShapeGenerationPoints();
  PrepareOutline();
  m.placed = PlaceOutlines();
  m.rotated = RotateOutlines();
}

void RunDiameterRoad(std::span<const double> diameters) {
  ToolKindGeometryModule& m = M();
  ClearTables();
  SetupDiameterPosition();
  m.positions = BuildDiameterPositionTable(diameters);
  // SetupDiameterPosition checks no tool kind, so a ball is rejected here, after the positions are
  // already built.
  if (!IsDiameterKind(Settings().ToolKind)) Fail(kToolKindMessage);
  m.flanks = BuildDiameterFlankTable();
  PrepareOutline();
  m.placed = PlaceOutlines();
  m.rotated = RotateOutlines();
}

/// Takes the host objects of a run into the module state.
void TakeObjects(const krv::Value& gear, const krv::Value& tool, const krv::Value& settings) {
  const auto object = [](const krv::Value& v) {
    if (!v.IsObject()) throw krv::RuntimeError(krv::err::kTypeMismatch);
    return v.AsObject();
  };
  ToolKindGeometryModule& m = M();
  krv::ObjectRef g = object(gear), t = object(tool), s = object(settings);
  m.gear = &frame::Fields<gear::GearGeometry>(g);
  m.tool = &frame::Fields<ToolShape>(t);
  m.settings = &frame::Fields<DiskToolSpec>(s);
  // The refs are moved into the state after the field pointers were taken; they keep the objects
  // those pointers point into held until the next run.
  m.gear_object = std::move(g);
  m.tool_object = std::move(t);
  m.settings_object = std::move(s);
  // Cleared first, so if creating the new result instance fails, no pointer into the previous
  // run's result remains.
  m.result = nullptr;
  m.result_object = frame::NewInstance(frame::kToolPositionResult);
  m.result = &frame::Fields<ToolPositionResult>(m.result_object);
}

/// Cuts the table after its last row that holds a value: the rows are walked from the top and
/// the walk stops at the second of two consecutive blank rows (as the frame's TrimBlankRows
/// does for the macro language's arrays).
void TrimBlankRows(PointTable& t) {
  // Example: rows 0 to 5 are filled, blank, filled, blank, blank, filled. The walk stops at row 4
  // and the table is cut after row 2, dropping row 5.
  const int32_t lb = t.LBound(1), ub = t.UBound(1);
  bool found = false;
  int32_t last_filled = lb;
  int empty_run = 0;
  for (int32_t r = lb; r <= ub; ++r) {
    if (!t.IsBlank(r)) {
      found = true;
      last_filled = r;
      empty_run = 0;
    } else if (++empty_run == 2) {
      break;
    }
  }
  if (!found) {
    // With no filled row, the table becomes an allocated one with no rows and no columns, not an
    // unallocated one.
    t = PointTable(0, -1, 0, -1);
    return;
  }
  t.CutAfter(last_filled);
}

}  // namespace

// ---- The two roads --------------------------------------------------------------------------------

void GenerateToolPath(const gear::GearGeometry& gear, const ToolShape& tool,
                      const DiskToolSpec& settings, ToolPositionResult& result) {
  // The guard's destructor forgets the borrowed pointers when the road returns or throws.
  const BorrowedRun run(gear, tool, settings, result);
  RunRangeRoad();
}

void GenerateAtDiameters(const gear::GearGeometry& gear, const ToolShape& tool,
                         const DiskToolSpec& settings, std::span<const double> diameters,
                         ToolPositionResult& result) {
  const BorrowedRun run(gear, tool, settings, result);
  RunDiameterRoad(diameters);
}

void GenerateToolPath(krv::Value& gear, krv::Value& tool, krv::Value& settings, krv::Value& result,
                      krv::Value& positions, krv::Value& flanks, krv::Value& outline,
                      krv::Value& transverse, krv::Value& placed, krv::Value& rotated,
                      krv::Value& shape) {
  // No guard here: the host objects stay referenced by the state after the call. The out arguments
  // are written only once the road has finished, so a failure leaves them as they were.
  TakeObjects(gear, tool, settings);
  RunRangeRoad();
  const ToolKindGeometryModule& m = M();
  result = krv::Value(m.result_object);
  positions = m.positions.ToValue();
  flanks = m.flanks.ToValue();
  outline = m.outline.ToValue();
  transverse = m.transverse.ToValue();
  placed = m.placed.ToValue();
  rotated = m.rotated.ToValue();
  shape = m.shape.ToValue();
}

void GenerateAtDiameters(krv::Value& gear, krv::Value& tool, krv::Value& settings,
                         krv::Value& diameters, krv::Value& result, krv::Value& positions,
                         krv::Value& flanks, krv::Value& outline, krv::Value& transverse,
                         krv::Value& placed, krv::Value& rotated) {
  // Converted before TakeObjects, so a malformed diameter array raises without touching the module
  // state.
  const std::vector<double> d = MachiningDiameters(diameters);
  TakeObjects(gear, tool, settings);
  RunDiameterRoad(d);
  const ToolKindGeometryModule& m = M();
  result = krv::Value(m.result_object);
  positions = m.positions.ToValue();
  flanks = m.flanks.ToValue();
  outline = m.outline.ToValue();
  transverse = m.transverse.ToValue();
  placed = m.placed.ToValue();
  rotated = m.rotated.ToValue();
}

std::vector<double> MachiningDiameters(const krv::Value& v) {
  if (!v.IsArray()) throw krv::RuntimeError(krv::err::kTypeMismatch);
  const krv::Array& a = v.AsArray();
  // A negative lower bound passes and its elements below 0 are skipped: an array (−1 To 3) gives
  // d(0) to d(3).
  if (a.Rank() != 1 || a.LBound(1) > 0) throw krv::RuntimeError(krv::err::kSubscript);
  std::vector<double> d;
  for (int32_t i = 0; i <= a.UBound(1); ++i) d.push_back(krv::ToDouble(a(i)));
  return d;
}

// ---- Set-up ---------------------------------------------------------------------------------------

void SetupToolPosition() {
  const gear::GearGeometry& g = Gear();
  const DiskToolSpec& s = Settings();
  ToolPositionResult& r = Result();
  const double db = g.BaseDiameter();
  // Input checks before anything is computed from the settings.
  if (s.StartDiameter < db || s.EndDiameter < db) Fail(kDiameterBelowBaseMessage);
  const double N = s.PositionCount;
  // Written as !(N >= 2) so that a NaN count fails too; 2.5 fails the whole-number test.
  if (!(N >= 2) || N != std::floor(N)) Fail(kPositionCountMessage);

  const double bb = g.BaseHelixAngle();
  const double eta_b = g.BaseSpaceAngleDeg();
  const double cos_bb = cos(bb);
  const double rb = db * 0.5;
  // OffsetAngle: the offset length along the base tangent in the transverse plane, as an angle.
  r.OffsetAngle = Div(Div(s.OffsetLength, cos_bb) * 360, db * kPI);
  const double half_start = 0.5 * s.StartDiameter;
  const double half_end = 0.5 * s.EndDiameter;
  // Header example: start 57.381557 and db 56.381557 give 28.690779² − 28.190779² = 0.5·56.881557
  // = 28.440779, whose root 5.332990 is row 0's roll length.
  r.StartRoll = Sqrt(half_start * half_start - rb * rb);
  r.EndRoll = Sqrt(half_end * half_end - rb * rb);
  // The roll length as a base-circle angle in degrees (ρ·360 / (db·π)), moved by half the space
  // width and back by the offset angle.
  const double theta_s = Div(360 * r.StartRoll, db * kPI) + 0.5 * eta_b - r.OffsetAngle;
  const double theta_e = Div(360 * r.EndRoll, db * kPI) + 0.5 * eta_b - r.OffsetAngle;
  if (s.ToolKind == kToolBall) {
    r.HalfWidth = Tool().NoseRadius();
  } else if (s.ToolKind == kToolSquare || s.ToolKind == kToolRadius) {
    r.HalfWidth = Tool().TipWidth() / 2;
  } else {
    Fail(kToolKindMessage);
  }
  // h/cos βb − h·cos βb vanishes for a spur gear (cos βb = 1); with cos βb = 0.8 and h = 1 it is
  // 1.25 − 0.8 = 0.45. Finite raises 6 on a non-finite result.
  r.WidthTerm = Finite(Div(r.HalfWidth, cos_bb) - r.HalfWidth * cos_bb);
  r.WidthAngle = Div(360 * r.WidthTerm, db * kPI);
  r.StartAngle = theta_s - r.WidthAngle;
  r.EndAngle = theta_e - r.WidthAngle;
  // N − 1 is at least 1 after the checks above. The steps are positive when the start diameter
  // exceeds the end one, and the rows walk from start to end.
  r.RollStep = Div(r.StartRoll - r.EndRoll, N - 1);
  r.AngleStep = Div(r.StartAngle - r.EndAngle, N - 1);
}

void SetupDiameterPosition() {
  const gear::GearGeometry& g = Gear();
  const DiskToolSpec& s = Settings();
  ToolPositionResult& r = Result();
  const double db = g.BaseDiameter();
  const double cos_bb = cos(g.BaseHelixAngle());
  r.OffsetAngle = Div(Div(s.OffsetLength, cos_bb) * 360, db * kPI);
  r.HalfWidth = Tool().TipWidth() / 2;
  r.WidthTerm = Finite(Div(r.HalfWidth, cos_bb) - r.HalfWidth * cos_bb);
  r.WidthAngle = Div(360 * r.WidthTerm, db * kPI);
}

// ---- Builders -------------------------------------------------------------------------------------

PointTable BuildPositionTable() {
  const gear::GearGeometry& g = Gear();
  const ToolPositionResult& r = Result();
  const double db = g.BaseDiameter();
  const double cos_bb = cos(g.BaseHelixAngle());
  const int32_t last = LastRow(Settings().PositionCount - 1);
  const double rb = db * 0.5;
  PointTable t(0, last, 0, 4);
  for (int32_t i = 0; i <= last; ++i) {
    // At i = N − 1 this gives StartRoll − (StartRoll − EndRoll) = EndRoll, up to rounding.
    const double rho = r.StartRoll - i * r.RollStep;
    t(i, 0) = 2 * Sqrt(rho * rho + rb * rb);
    t(i, 1) = rho;
    t(i, 2) = r.StartAngle - i * r.AngleStep;
    t(i, 3) = r.HalfWidth * cos_bb + rho;
    t(i, 4) = rb;
  }
  return t;
}

// The flank-path rows 0..last: the position's work angle and tool-centre offset with the tool
// height of row i for flank L (columns 0 to 2), and mirrored for flank R (columns 3 to 5).
template <class HeightOf>
PointTable MirroredFlankRows(const PointTable& p, int32_t last, HeightOf height_of) {
  PointTable t(0, last, 0, 5);
  for (int32_t i = 0; i <= last; ++i) {
    const double angle = p(i, 2);
    const double offset = p(i, 3);
    const double height = height_of(i);
    t(i, 0) = angle;
    t(i, 1) = offset;
    t(i, 2) = height;
    t(i, 3) = -angle;
    t(i, 4) = -offset;
    t(i, 5) = height;
  }
  return t;
}

PointTable BuildFlankTable() {
  const DiskToolSpec& s = Settings();
  const PointTable& p = M().positions;
  const int32_t last = LastRow(s.PositionCount - 1);
  // Row i's height is rb − RampStart + i·step, which reaches rb − RampEnd at i = N − 1. Example:
  // rb 28.19, RampStart 2, RampEnd 1 and N 5 give step 0.25 and heights 26.19, 26.44, … 27.19.
  const double step = Div(s.RampStart - s.RampEnd, s.PositionCount - 1);
  return MirroredFlankRows(p, last, [&](int32_t i) { return p(i, 4) - s.RampStart + i * step; });
}

void PrepareOutline() {
  ToolKindGeometryModule& m = M();
  const double cos_bb = cos(Gear().BaseHelixAngle());
  m.outline = Tool().OutlinePoints(kOutlineArcSegments);
  m.transverse = m.outline;
  // Only column 1 (x) is divided, so for a spur gear the transverse outline equals the outline.
  for (int32_t i = m.transverse.LBound(1); i <= m.transverse.UBound(1); ++i)
    m.transverse(i, 1) = Div(m.transverse(i, 1), cos_bb);
}

namespace {

/// Rows of the placed tables: b outline rows per flank row and two blank rows between blocks.
PointTable PlacedShape(const PointTable& outline, const PointTable& flanks, int32_t columns) {
  const int32_t b = outline.Rows();
  const int32_t a = flanks.UBound(1);
  // a is the flank table's upper bound, so there are a + 1 blocks of b rows, with two blank rows
  // after every block but the last. Example: b 76 and flank rows 0 To 4 give 76 + 78·4 = 388 rows,
  // with blanks at 77, 78, 155, 156, …
  const int64_t rows = static_cast<int64_t>(b) + static_cast<int64_t>(b + 2) * a;
  if (rows > INT32_MAX) throw krv::RuntimeError(krv::err::kOverflow);
  PointTable t(1, static_cast<int32_t>(rows), 1, columns);
  for (int32_t j = 0; j < a; ++j) {
    t.SetBlank(j * (b + 2) + b + 1);
    t.SetBlank(j * (b + 2) + b + 2);
  }
  return t;
}

}  // namespace

PointTable PlaceOutlines() {
  const ToolKindGeometryModule& m = M();
  const PointTable& o = m.outline;
  const PointTable& f = m.flanks;
  PointTable t = PlacedShape(o, f, 5);
  const int32_t b = o.Rows();
  for (int32_t j = 0; j <= f.UBound(1); ++j) {
    const double angle = f(j, 0), offset = f(j, 1), height = f(j, 2);
    for (int32_t i = 1; i <= b; ++i) {
      // Block j starts after j blocks of b rows and their two blanks. The outline is read from row
      // 1, so it must start there.
      const int32_t row = j * (b + 2) + i;
      const double X = o(i, 1) + offset;
      const double Y = o(i, 2) + height;
      t(row, 1) = angle;
      t(row, 2) = X;
      t(row, 3) = Y;
      // Flank R is the mirror of flank L about the y axis; the row keeps only flank L's angle.
      t(row, 4) = -X;
      t(row, 5) = Y;
    }
  }
  return t;
}

PointTable RotateOutlines() {
  const ToolKindGeometryModule& m = M();
  const PointTable& o = m.transverse;
  const PointTable& f = m.flanks;
  PointTable t = PlacedShape(o, f, 4);
  const int32_t b = o.Rows();
  for (int32_t j = 0; j <= f.UBound(1); ++j) {
    const double c = f(j, 0) * kPI / 180;
    const double cos_c = cos(c), sin_c = sin(c);
    const double offset = f(j, 1), height = f(j, 2);
    for (int32_t i = 1; i <= b; ++i) {
      const int32_t row = j * (b + 2) + i;
      const double X = o(i, 1) + offset;
      const double Y = o(i, 2) + height;
      // Turned about the origin by c. Columns 3 and 4 mirror the turned point, which equals
      // turning the mirrored point by −c, the angle in the flank table's column 3.
      const double rx = X * cos_c - Y * sin_c;
      const double ry = X * sin_c + Y * cos_c;
      t(row, 1) = rx;
      t(row, 2) = ry;
      t(row, 3) = -rx;
      t(row, 4) = ry;
    }
  }
  return t;
}

PointTable BuildDiameterPositionTable(std::span<const double> d) {
  const gear::GearGeometry& g = Gear();
  const ToolPositionResult& r = Result();
  const double db = g.BaseDiameter();
  const double cos_bb = cos(g.BaseHelixAngle());
  const double eta_b = g.BaseSpaceAngleDeg();
  // Road B counts to N, not N − 1, so rows 0 To N need N + 1 diameters. With N 3, d must hold d(0)
  // to d(3), else 9 is raised.
  const int32_t last = LastRow(Settings().PositionCount);
  if (last < 0 || static_cast<std::size_t>(last) >= d.size())
    throw krv::RuntimeError(krv::err::kSubscript);
  PointTable t(0, last, 0, 4);
  // Row 0 sets only columns 0 and 4 (d0/2, not db/2); its roll, angle and offset stay 0 from the
  // constructor.
  t(0, 0) = d[0];
  t(0, 4) = 0.5 * d[0];
  const double half_db = 0.5 * db;
  for (int32_t i = 1; i <= last; ++i) {
    const double half_d = 0.5 * d[static_cast<std::size_t>(i)];
    // Road B has no diameter check: a diameter below db makes Sqrt raise 5.
    const double rho = Sqrt(half_d * half_d - half_db * half_db);
    t(i, 0) = d[static_cast<std::size_t>(i)];
    t(i, 1) = rho;
    // Road A's start-angle formula applied to each diameter's own roll length, less the width
    // angle.
    t(i, 2) = Div(rho, db * kPI) * 360 + 0.5 * eta_b - r.OffsetAngle - r.WidthAngle;
    t(i, 3) = r.HalfWidth * cos_bb + rho;
    t(i, 4) = half_db;
  }
  return t;
}

PointTable BuildDiameterFlankTable() {
  const gear::GearGeometry& g = Gear();
  const DiskToolSpec& s = Settings();
  const PointTable& p = M().positions;
  const int32_t last = LastRow(s.PositionCount);
  // Every row after 0 has its tip at db/2 − RampStart; row 0 keeps the first machining radius from
  // column 4.
  const double tip = g.BaseDiameter() / 2 - s.RampStart;
  return MirroredFlankRows(p, last, [&](int32_t i) { return i == 0 ? p(0, 4) : tip; });
}

PointTable ShapeGenerationPoints() {
  const ToolShape& tool = Tool();
  const PointTable& f = M().flanks;
  const double r_max = 0.9 * tool.HalfWidthAtCutLength();
  const double du = 2 * r_max / 50;
  const double lead = Gear().Lead();

  // The section planes, u accumulated from r_max by repeated addition of −du while u is not
  // below −r_max (50 or 51 planes, as rounding falls). The sections do not depend on the
  // position, so each is cut once.
  struct Section {
    double u;
    PointTable points;
  };
  std::vector<Section> sections;
  std::size_t rows_per_position = 0;
  for (double u = r_max; u >= -r_max; u += -du) {
    sections.push_back({u, tool.SectionOutline(u)});
    // Counts each section's rows plus the blank row that follows it, so the table below is sized
    // exactly.
    rows_per_position += static_cast<std::size_t>(sections.back().points.Rows()) + 1;
  }

  // Sized from the sections: rows of every section and one Empty row after each.
  const int32_t last = f.UBound(1);
  const std::size_t total = rows_per_position * static_cast<std::size_t>(last + 1);
  if (total > static_cast<std::size_t>(INT32_MAX)) throw krv::RuntimeError(krv::err::kOverflow);
  PointTable t(0, static_cast<int32_t>(total) - 1, 0, 3);
  int32_t m = 0;
  for (int32_t i = 0; i <= last; ++i) {
    for (const Section& sec : sections) {
      double aL = f(i, 0) * kPI / 180;
      double aR = f(i, 3) * kPI / 180;
      if (lead != 0) {
        // Both flanks are turned back by the helix angle over the axial distance u; for example, u
        // 1 and lead 100 give 2π/100 ≈ 0.0628 rad.
        const double twist = Div(sec.u, lead) * 2 * kPI;
        aL -= twist;
        aR -= twist;
      }
      const double cL = cos(aL), sL = sin(aL), cR = cos(aR), sR = sin(aR);
      const PointTable& p = sec.points;
      for (int32_t j = p.LBound(1); j <= p.UBound(1); ++j, ++m) {
        // A section's own blank rows stay blank, and m still advances, so the count matches the
        // sizing.
        if (p.IsBlank(j)) {
          t.SetBlank(m);
          continue;
        }
        const double xL = p(j, 1) + f(i, 1), yL = p(j, 2) + f(i, 2);
        // Flank R adds the negated offset to the section point as it is and turns by −angle,
        // instead of mirroring the point as PlaceOutlines does.
        const double xR = p(j, 1) + f(i, 4), yR = p(j, 2) + f(i, 5);
        t(m, 0) = xL * cL - yL * sL;
        t(m, 1) = xL * sL + yL * cL;
        t(m, 2) = xR * cR - yR * sR;
        t(m, 3) = xR * sR + yR * cR;
      }
      t.SetBlank(m);  // the Empty row after each section
      ++m;
    }
  }
  TrimBlankRows(t);
  return t;
}

}  // namespace krv::generation
