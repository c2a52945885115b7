// frame/Documents.h: the numbers under which the workbook side registers its documents with
// SetHostObject, named by the documents' code names. frame::Document(number) gives the sheet.
//
//   frame::Document(doc::wsHobGeneration)->Range("C5")
#pragma once

#include <cstdint>

namespace krv::frame::doc {

// Each number names one document for frame::Document; the list skips some numbers, so these
// constants are not a contiguous range.
inline constexpr int32_t ThisWorkbook = 2;
inline constexpr int32_t wsPassPlan = 3;
inline constexpr int32_t wsMainNcProgram = 5;
inline constexpr int32_t wsCoordNcProgram = 6;
inline constexpr int32_t wsDbLink = 7;
inline constexpr int32_t wsCuttingCheck = 9;
inline constexpr int32_t wsMenuPage = 10;
inline constexpr int32_t wsHiddenPage = 11;
// Example: frame::Document(doc::wsHobGeneration) gives the hob generation sheet, number 12.
inline constexpr int32_t wsHobGeneration = 12;
inline constexpr int32_t wsHobProfileTable = 13;
inline constexpr int32_t wsHobRackDesign = 14;
inline constexpr int32_t wsGearDataConversion = 15;
inline constexpr int32_t wsThicknessConversion = 16;
// wsMenu (22) and wsMenuPage (10) are separate documents with separate numbers.
inline constexpr int32_t wsMenu = 22;
inline constexpr int32_t wsJobList = 23;
inline constexpr int32_t wsAdjustNcOutput = 24;
inline constexpr int32_t wsProfileModification = 25;
inline constexpr int32_t wsCenteringGeneration = 26;
inline constexpr int32_t wsCenteringPoints = 27;
inline constexpr int32_t wsCenteringCoords = 28;
inline constexpr int32_t wsLeadModification = 29;
inline constexpr int32_t wsMeasurementData = 30;
inline constexpr int32_t wsMeasurementInput = 31;
// The zero-E generation, points and coordinates sheets take consecutive numbers, 35 to 37.
inline constexpr int32_t wsZeroEGeneration = 35;
inline constexpr int32_t wsZeroEPoints = 36;
inline constexpr int32_t wsZeroECoords = 37;
inline constexpr int32_t wsTrajectoryOfMatingGear = 38;
inline constexpr int32_t wsTrajectoryData = 39;

}  // namespace krv::frame::doc
