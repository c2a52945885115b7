// nc/MachiningTimeModule.h: the machining-time estimate on the pass-plan sheet wsPassPlan.
// For rough 2, rough 1 and finishing (columns E, D, C) that take part (their first coordinate
// row on wsZeroECoords holds six numbers) and are planned, the cuts per pass, passes, cuts and
// time of one cut (C12:E15), the cutting and pass times (C20:E21) and the stage-weighted times
// C25, C26, from the factors N11..N15 and the cut length O16 of the sheet.
//
// The result cells are emptied before anything is computed, so a failed estimate (a feed of 0,
// a cell that is no number, a plan that cannot be counted, the passes of a process's two
// stages beyond 32767, the host's 16-bit Integer: 6) never shows old figures.
#pragma once

#include "runtime/Value.h"

namespace krv::nc {

/// Module state of MachiningTimeModule, from binding to release.
struct MachiningTimeModule {
  krv::ObjectRef planInstance;
  void init() {}
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
extern MachiningTimeModule machining_time_module;

/// planInstance := a new ProcessConditions with every input filled (not calculated).
void ReadProcessConditions();
void EstimateMachiningTime();

}  // namespace krv::nc
