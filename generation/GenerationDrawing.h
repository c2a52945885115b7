// generation/GenerationDrawing.h: the generation driver (module GenerationDrawing). It reads the
// gear from the hob sheet and the tool and process settings of one process column of the zero-E
// sheet, runs the generating positions (generation/ToolKindGeometry.h) and writes the tables into
// the point and coordinate-table sheets of the active sheet family, binding the column's chart
// series (generation/GenerationPlot.h).
//
//   Process column   c   point-sheet column r   table-sheet column t   series (L, R)
//   C (finishing)    3   2  (B)                 2 (B)                   3, 4
//   D (roughing 1)   4   15 (O)                 8 (H)                   5, 6
//   E (roughing 2)   5   28 (AB)                14 (N)                  7, 8
//
// Families by the code name of the active sheet: "wsZeroEGeneration" (points wsZeroEPoints,
// tables wsZeroECoords) and "wsCenteringGeneration" (wsCenteringPoints, wsCenteringCoords);
// road A maps "wsTrajectoryOfMatingGear" to the zero-E family.
//
// Sheet writes run inside one SheetUpdate scope: events and screen updating off, the family's
// three sheets unprotected; on every exit path (a failure included) the switches and the
// protection come back before the failure box shows; on success the three sheets are protected
// and the generation sheet selected.
//
// Road B (machining diameters) writes no shape table and leaves AP:AU of the point sheet alone:
// on wsCenteringPoints these columns hold the machining-diameter circles of C, D and E.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/PointTable.h"
#include "runtime/Value.h"

namespace krv::generation {

inline constexpr std::string_view kShoulderAngleMessage =
    "肩角（ash）が 0 のため形状が成立しません。";
inline constexpr std::string_view kTipWidthBelowFullMessage =
    "仮想刃先幅が刃先フル時より小さいです。";
inline constexpr std::string_view kDrawingStopped = "描画を中止します。";
inline constexpr std::string_view kDiameterMissingMessage =
    "加工径を上から順に1つ以上入力してください。";

inline constexpr std::string_view kZeroEMode = "wsZeroEGeneration";
inline constexpr std::string_view kCenteringMode = "wsCenteringGeneration";
inline constexpr std::string_view kTrajectoryMode = "wsTrajectoryOfMatingGear";

/// The module's state, kept from one run to the next.
struct GenerationDrawingModule {
  std::string sheetMode;
  krv::ObjectRef gear, tool, settings, result;
  PointTable positions, flanks, outline, transverse, placed, rotated, shape;
  bool shapeRejected = false;

  void init() {}
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
extern GenerationDrawingModule generation_drawing;

/// Road A for one process column, with its own failure report; true when the column was drawn
/// (false after a rejected end mill or a reported failure).
bool CalcAndDrawGeneration(int16_t c, int16_t r, int16_t t);
/// The ToolPositionTable of column C (rows 0 To N − 1, columns diameter, roll length, work
/// angle in degrees, tool-centre offset, base radius) as a value holding a double array; Empty
/// when the shape check rejects the tool. Writes no sheet; errors reach the caller.
krv::Value CalcGeneration();
/// Gear, tool and process settings of column c into the module state.
void ReadGenerationInputs(int16_t c);
/// The tables of the last run into the sheets of sheetMode, and the chart series of column c.
void WriteGenerationResults(int16_t c, int16_t r, int16_t t);
void EmptyGenerationCommand();
/// Road B for one process column, with its own failure report.
void CalcAndDrawAtDiameters(int16_t c, int16_t r, int16_t t);
/// The machining diameters of column c of wsCenteringGeneration (rows 19 to 28, up to the first
/// empty cell) into `diameters` (0-based), and the road-B process settings into the run's DiskToolSpec.
void ReadMachiningDiameters(int16_t c, std::vector<double>& diameters);
/// The sheet-update pair for the macros that write a mode's sheets themselves (the driver's
/// own runs use the SheetUpdate scope instead, which puts everything back on a failure).
/// BeginSheetUpdate: the three sheets of sheetMode unprotected (another mode: none), then
/// screen updating and events off. EndSheetUpdate: screen updating and events on, then for
/// the two modes the three sheets protected and the generation sheet selected.
void BeginSheetUpdate();
void EndSheetUpdate();
/// Circles of diameters 1 to n − 1 into columns 2c + 36, 2c + 37 of wsCenteringPoints.
void DrawMachiningCircles(int16_t c, const std::vector<double>& diameters);
/// The end mill of the column; shows a box and sets shapeRejected when it cannot be built.
void SetupEndmillShape(double nose_radius, double tip_width, double taper_angle,
                       double cut_length, double holder_length, double shoulder_angle,
                       double shank_diameter, double holder_width);

}  // namespace krv::generation
