// workbench/demo/JobConditions.h: the conditions of the demo job on the zero-E generation
// sheet and on the adjustment sheet, and the generation of its three processes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/Value.h"
#include "workbench/Demo.h"

namespace krv::workbench {

class Host;

/// Cells of one tool column by address, with their values.
using ToolCells = std::vector<std::pair<std::string, krv::Value>>;

/// The finishing column's tool as the end-mill form would replace it: C4:C7 and C30:C35 of
/// wsZeroEGeneration (kind, model, rotation, feed; nose radius, top land, taper, cutting
/// length, shoulder angle, shank diameter).
ToolCells ReadFinishingTool(Host& host);

/// Step 5 of the demo job, the conditions typed into wsZeroEGeneration: first
/// `finishing_tool` typed back into column C (the job keeps the template's sample end mill,
/// R 0.5, W 2, in all three columns, with its positions: 50 for C, 20 for D and E, from 66.9
/// down to 59.6); then start value C13 0.5; for E (rough 2), D (rough 1) and C (finishing)
/// the final values 0.3, 0.1, 0 (row 14), the directions "往復", "ダウンカット",
/// "アップカット" (row 21), stages "なし", "あり", "なし" (row 22), cuts 0.1, 0.1, 0.05
/// (row 23), D26 0.05, starts and switches (rows 24, 25) empty, feeds 300, 250, 200 (row 7).
/// Cells are typed as a user types them, into the protected sheet. Returns the report block:
/// the conditions as the sheet holds them.
std::string EnterZeroEConditions(Host& host, const ToolCells& finishing_tool);

/// Step 6 of the demo job, on wsAdjustNcOutput: its gear cells O5:O8, the outside diameter O10
/// (the tip diameter 66.9) and the lead O15 (right hand: negative, −π·z·mn / sin β) are
/// formulas; typed are C7 15, C8 −15, G25 0.005, G26 −0.003, G15:G22 0. Returns the report
/// block.
std::string EnterAdjustments(Host& host);

/// The three processes generated as their buttons do, rough 2 (E) and rough 1 (D) through
/// ToolSpecCheckModule.RunGenerationCalcE / D, then the generation sheets' step (the
/// finishing column C and its report lines, workbench/demo/GenerationSheetsDemo.h). Reports
/// the generation sheets' lines, then the rows and the first row of each coordinate table of
/// wsZeroECoords; the wall time of each run goes to `timings`.
std::string GenerateProcesses(Host& host, DemoTimings& timings);

}  // namespace krv::workbench
