// modification/ProfileModificationSheet.h: the profile modification sheet (module
// ProfileModificationSheet, the sheet module of wsProfileModification, module order place 29).
//
// From the three profile points of each flank (E5:E7 left, F5:F7 right, at the roll lengths
// D5:D7), the crowning amounts C10:D10 and the wanted tip-arc radii C11:D11 the calculate
// command writes each flank's geometry into the result block (C:D left, E:F right, rows 20 to
// 28, C12:D12 the maximum tip-arc radius) and builds the point table from Q6: one row per
// generating position of the finishing process (CalcGeneration), with the profile deviation of
// both flanks (U:V left, W:X right). The coordinate NC programs, the lead sheet and the chart
// fit read that table.
//
// The sheet is protected between operations and every operation gets it back protected,
// whichever way it ends. A flank that fails shows one box (flank, stage, error) and stops the
// command; an error of CalcGeneration ends in the project's failure report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace krv::modification {

inline constexpr std::string_view kTipArcCappedMessage =
    "歯先部接続円弧半径が最大半径径を超えています｡\r\n最大半径で描画します。";
inline constexpr std::string_view kFlankFailedMessage =
    "歯面の歯形形状計算でエラーが発生しました。\r\n入力値を見直して再度計算して下さい。\r\n\r\n";

/// The module's state.
struct ProfileModificationSheetModule {
  /// The CrowningArc of the flank computed last (Nothing before the first).
  krv::ObjectRef flankArc;
  /// n of the last calculation: the number of generating positions.
  int16_t profilePointCount = 0;
  /// Root-side rows of the point table: always −1 (none).
  int16_t rootSideRows = 0;

  void init() {}
  /// Also releases the flank arc: an object kept past termination would outlive the binding.
  void term() { reset(); }
  void reset() {
    flankArc = nullptr;
    profilePointCount = 0;
    rootSideRows = 0;
  }
};
extern ProfileModificationSheetModule profile_modification_sheet;

/// The calculate command: positions from CalcGeneration; left flank, its points, the table
/// layout (R:T from the left flank's points), U:V; right flank, its points, W:X. Stops at the
/// first flank or point check that fails. Neither rescales the charts nor switches events.
void CalculateProfileShape();
/// The second entry of the same command.
void RunProfileShapeCalculation();

/// One flank ("L" or "R") into the result block; on a failure the flank box and abort := true
/// (cells written before the error keep their values). The box names the place: an input
/// cell that is no number as "入力値 E6 の読み込み", a result as "クラウニング半径の計算". A
/// wanted tip-arc radius above the maximum is replaced by the maximum (C11 / D11 rewritten)
/// after a notice; "∞" is never exceeded.
void CalcFlankShape(const std::string& flank, bool& abort);

/// Clears Q6:Y1006, frames the table (rows 6 to 6 + k + n), captions the side and the three
/// diameters C5:C7 between the rows they fall between, sets the number formats and writes
/// R:T from `points` (point number, diameter, roll length). The rows are 16-bit, as the host
/// adds the counts: a table ending below row 32767 (6 + k + n > 32767) raises 6 before the
/// sheet is touched.
void LayoutProfileTable(int16_t& pointCount, int16_t& rootRows, const krv::Value& points);

/// Columns 3 and 4 of `points` into U:V ("L") or W:X ("R") from row 6.
void WriteFlankPoints(const std::string& flank, const krv::Value& points);

/// The windows of profL and profR from the table (T against U and W), on the profile sheet.
void ScaleProfileLRCharts();

/// The axis-alignment form for the family "prof".
void OpenProfileAxisForm();

/// Empties the point table area Q6:Y1006 (merges, formats, contents); the result block and the
/// inputs stay. Called by job loading.
void ClearProfileResultTable();

}  // namespace krv::modification
