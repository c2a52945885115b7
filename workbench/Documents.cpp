/*
 * Keeps the workbook's sheet table in one constant array and hands it out as a read-only span, so
 * callers walk the sheets in the listed order without copying them.
 */
#include "workbench/Documents.h"

namespace krv::workbench {

namespace {

// Each row is {number, code name, tab name}, and the row order is the order callers see, so a new
// sheet goes where its tab stands. Each number appears once; the only 0, wsDeviationCalculation,
// is the sheet found by tab name alone.
constexpr SheetDocument kSheets[] = {
    {22, "wsMenu", tab::kMenu},
    {23, "wsJobList", "wsJobList"},
    {12, "wsHobGeneration", tab::kHobGeneration},
    {13, "wsHobProfileTable", "wsHobProfileTable"},
    {14, "wsHobRackDesign", "wsHobRackDesign"},
    {15, "wsGearDataConversion", "wsGearDataConversion"},
    {16, "wsThicknessConversion", "wsThicknessConversion"},
    {35, "wsZeroEGeneration", tab::kZeroEGeneration},
    {36, "wsZeroEPoints", "wsZeroEPoints"},
    {37, "wsZeroECoords", tab::kZeroECoords},
    {26, "wsCenteringGeneration", tab::kCenteringGeneration},
    {27, "wsCenteringPoints", "wsCenteringPoints"},
    {28, "wsCenteringCoords", tab::kCenteringCoords},
    {38, "wsTrajectoryOfMatingGear", tab::kTrajectoryOfMatingGear},
    {39, "wsTrajectoryData", "wsTrajectoryData"},
    {3, "wsPassPlan", "wsPassPlan"},
    {9, "wsCuttingCheck", tab::kCuttingCheck},
    {24, "wsAdjustNcOutput", tab::kAdjustNcOutput},
    {0, "wsDeviationCalculation", tab::kDeviationCalculation},
    {25, "wsProfileModification", "wsProfileModification"},
    {29, "wsLeadModification", "wsLeadModification"},
    {30, "wsMeasurementData", "wsMeasurementData"},
    {31, "wsMeasurementInput", tab::kMeasurementInput},
    {5, "wsMainNcProgram", tab::kMainNcProgram},
    {6, "wsCoordNcProgram", tab::kCoordNcProgram},
    {7, "wsDbLink", tab::kDbLink},
    {10, "wsMenuPage", "wsMenuPage"},
    {11, "wsHiddenPage", "wsHiddenPage"},
};

}  // namespace

// The span views a static array that lives for the whole program, so it never dangles; its size
// follows the table, now 28 entries.
std::span<const SheetDocument> WorkbookSheets() { return kSheets; }

}  // namespace krv::workbench
