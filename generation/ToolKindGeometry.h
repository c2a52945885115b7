// generation/ToolKindGeometry.h: how an end mill generates the tooth flanks of a helical gear
// on a five-axis machine (module ToolKindGeometry). From the gear, the tool and the process
// settings it computes the generating positions of one process and places the tool outline at
// each of them, in the tool frame and turned into the gear frame.
//
// Two roads, both run by the generation driver:
//   GenerateToolPath     road A: N positions evenly spaced in roll length between a start and
//                        an end diameter; ball, square and radius tools; optionally the
//                        helical shape generation from section outlines.
//   GenerateAtDiameters  road B: one position at each machining diameter after the first,
//                        which is the reference row; square and radius tools.
// Each run replaces the module state (the run's objects and every table); the builders work on
// that state and are called in the order of the two roads.
//
// Symbols: db base diameter, βb base helix angle, ηb base-circle space-width angle (degrees),
// ρ = √((d/2)² − (db/2)²) the roll length of a diameter d, N = PositionCount. Angles are in
// degrees, turned into radians with the workbook's PI = 3.14159265358979.
//
// ToolPositionTable (rows 0 To N − 1; road B 0 To N, row 0 the reference row (d0, 0, 0, 0,
// d0/2)): 0 diameter of the position 2·√(ρ² + (db/2)²), 1 roll length ρ, 2 work rotation angle,
// 3 tool-centre offset ρ + HalfWidth·cos βb, 4 base radius db/2.
// Example: spur gear z 30, mn 2, αn 20°, xn 0; square end mill W 2; N 5 from 57.381557 (db + 1)
// to 62, offset length 0.5: row 0 = (57.381557, 5.332990, 11.968754, 6.332990, 28.190779).
//
// Kept as the workbook computes them, and worth knowing:
// - The positions ignore the taper angle: a tapered tool is placed as if its flanks were
//   parallel (a 3° taper gouges the flank by about 0.06 mm).
// - A ball whose RampStart lies below its radius R leaves material near the base.
// - Column 0 is the diameter of the position, 2·√(ρ² + rb²), not the diameter where the tool
//   touches the flank, 2·√((ρ − WidthTerm)² + rb²).
// - The driver's end-mill set-up compares the diameter at the cutting length with the shank
//   diameter (Dc ≠ D) and the tip width with the full tip width exactly, without tolerance.
//
// Failures: a tool kind other than "ボール", "スクエア", "ラジアス" (on road B a ball too) sets
// errMsg kToolKindMessage and raises 9999 (frame::FailCalculation). Road A checks its input
// before computing anything: a start or end diameter below db gives kDiameterBelowBaseMessage,
// a PositionCount that is not a whole number ≥ 2 gives kPositionCountMessage (db itself is
// accepted). The tool's own checks may end the program (generation/ToolShape.h). The builders
// count rows with the host's 16-bit Integer: N − 1 ≥ 32767 (32768 positions or more) raises 6
// when the table is built, before anything is placed.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "generation/PointTable.h"
#include "generation/ToolRecords.h"
#include "generation/ToolShape.h"
#include "gear/GearGeometry.h"
#include "runtime/Value.h"

namespace krv::generation {

inline constexpr std::string_view kToolKindMessage =
    "工具種別は、ボール、スクエア、ラジアスのいづれかを選択してください。";
inline constexpr std::string_view kDiameterBelowBaseMessage =
    "加工径には基礎円より大きな値を入力してください。";
inline constexpr std::string_view kPositionCountMessage =
    "創成位置数には2以上の整数を入力してください。";

/// Segments of each corner arc of the outline the generation places.
inline constexpr double kOutlineArcSegments = 30;

/// The module's state: the objects of the current run and its tables.
struct ToolKindGeometryModule {
  // The run's host objects (held until the next run) and their fields.
  krv::ObjectRef gear_object, tool_object, settings_object, result_object;
  const gear::GearGeometry* gear = nullptr;
  const ToolShape* tool = nullptr;
  const DiskToolSpec* settings = nullptr;
  ToolPositionResult* result = nullptr;

  PointTable positions;   // ToolPositionTable, (0 To N − 1, 0 To 4)
  PointTable flanks;      // FlankPathTable, (0 To N − 1, 0 To 5): angle, offset, tip height
                          // of flank L, then −angle, −offset, the same height for flank R
  PointTable outline;     // ToolOutline, (1 To 76, 1 To 2)
  PointTable transverse;  // TransverseOutline: ToolOutline with x / cos βb
  PointTable placed;      // PlacedOutlineTable, (1 To b + (b + 2)·a, 1 To 5)
  PointTable rotated;     // RotatedOutlineTable, (1 To b + (b + 2)·a, 1 To 4)
  PointTable shape;       // ShapeGenerationTable, (0 To last, 0 To 3); unallocated when not drawn

  void init() {}
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
extern ToolKindGeometryModule tool_kind_geometry;

// ---- The two roads on the library's own objects -------------------------------------------------

/// Road A: fills `result` and every table of the module state (shape only when
/// settings.DrawsShape()). The module refers to the objects only while the call runs.
void GenerateToolPath(const gear::GearGeometry& gear, const ToolShape& tool,
                      const DiskToolSpec& settings, ToolPositionResult& result);
/// Road B with the machining diameters d(0 To N), N = settings.PositionCount; no shape table.
void GenerateAtDiameters(const gear::GearGeometry& gear, const ToolShape& tool,
                         const DiskToolSpec& settings, std::span<const double> diameters,
                         ToolPositionResult& result);

// ---- The two roads as the workbook calls them ---------------------------------------------------
//
// gear, tool and settings are host objects of registry classes 10, 14 and 13; result becomes a new
// ToolPositionResult (registry class 15); the tables are handed out as the macro language's
// arrays (placed, rotated and shape as values; shape Empty when not drawn).

void GenerateToolPath(krv::Value& gear, krv::Value& tool, krv::Value& settings, krv::Value& result,
                      krv::Value& positions, krv::Value& flanks, krv::Value& outline,
                      krv::Value& transverse, krv::Value& placed, krv::Value& rotated,
                      krv::Value& shape);
void GenerateAtDiameters(krv::Value& gear, krv::Value& tool, krv::Value& settings,
                         krv::Value& diameters, krv::Value& result, krv::Value& positions,
                         krv::Value& flanks, krv::Value& outline, krv::Value& transverse,
                         krv::Value& placed, krv::Value& rotated);

/// The macro language's array of machining diameters as d(0), d(1), ...: 13 for a value that is
/// not an array, 9 for an array that has no element 0 or is not one-dimensional.
std::vector<double> MachiningDiameters(const krv::Value& diameters);

// ---- Steps of the roads, on the module state ----------------------------------------------------

/// Road A's constants into the run's result (after the input checks above).
void SetupToolPosition();
/// Road B's constants: OffsetAngle, HalfWidth = TipWidth / 2 whatever the kind, WidthTerm,
/// WidthAngle; the other fields stay 0.
void SetupDiameterPosition();
PointTable BuildPositionTable();
/// Tip heights from db/2 − RampStart at the first position to db/2 − RampEnd at the last.
PointTable BuildFlankTable();
/// ToolOutline = tool.OutlinePoints(30) and TransverseOutline.
void PrepareOutline();
/// The outline at every flank row, in the tool frame; flank R the mirror image of flank L.
PointTable PlaceOutlines();
/// The transverse outline at every flank row, turned about the gear centre by the row's angle.
PointTable RotateOutlines();
PointTable BuildDiameterPositionTable(std::span<const double> diameters);
/// Row 0 places the tool on the y axis with its tip at the first machining diameter; rows 1 to
/// N at the generating positions with the tip at db/2 − RampStart.
PointTable BuildDiameterFlankTable();
/// Section outlines of the tool at about 51 planes u = 0.9·H down to −0.9·H (H the half width
/// at the cutting length), each placed at every flank row and turned by the row's angle less
/// the helix turn 2π·u/lead over the axial distance u (no turn for a spur gear, lead 0); an
/// Empty row after each section, trailing Empty rows cut.
PointTable ShapeGenerationPoints();

}  // namespace krv::generation
