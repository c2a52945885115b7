// modification/FinishingPositions.h: the generating positions of the finishing process, as the
// generation driver (CalcGeneration) gives them to the modification sheets.
//
// The generation subsystem installs its driver; until then CalcGeneration raises 91 with
// kFinishingPositionsUnavailable, which it also leaves in errMsg for the failure report. Tests install a function that returns fixed positions.
//
//   modification::InstallCalcGeneration([] { return krv::Value(table); });
//   ...
//   modification::InstallCalcGeneration(nullptr);   // back to the stand-in
#pragma once

#include <functional>
#include <string_view>

#include "runtime/Value.h"

namespace krv::modification {

/// The driver: no arguments; the ToolPositionTable (rows 0..N−1; column 0 the diameter,
/// 1 the roll length, 2 the work angle, 3 the tool-centre offset, 4 the base radius). Its
/// errors reach the caller (a set-up check that showed its own message raises an announced
/// error).
using CalcGenerationFn = std::function<krv::Value()>;

/// Installs `fn` and returns the one installed before (empty for the stand-in). An empty
/// function restores the stand-in.
CalcGenerationFn InstallCalcGeneration(CalcGenerationFn fn);

/// The finishing positions from the installed driver; 91 while none is installed.
krv::Value CalcGeneration();

/// The description of the 91 raised while no driver is installed.
inline constexpr std::string_view kFinishingPositionsUnavailable =
    "創成位置の計算機能は利用できません。";

}  // namespace krv::modification
