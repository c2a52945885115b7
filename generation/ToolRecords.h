// generation/ToolRecords.h: the two plain records of a generation run: the process settings of
// one process column (DiskToolSpec) and the ten constants that the generating-position set-up
// derives from gear, tool and settings (ToolPositionResult). All fields are public; the library
// reads and writes them directly, the workbook through one read and one write export per field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Value.h"
#include "runtime/cbinrtl/Entries.h"

namespace krv::generation {

/// Tool kinds of the process columns, compared exactly.
inline constexpr std::string_view kToolBall = "ボール";
inline constexpr std::string_view kToolSquare = "スクエア";
inline constexpr std::string_view kToolRadius = "ラジアス";

/// Registry class 13: the generation settings of one process column.
class DiskToolSpec : public krv::rt::InstanceFields {
 public:
  static constexpr int32_t kRegistryNumber = 13;

  /// Draw the shape generation when this is Boolean True or the number −1 (the sheet's check
  /// box); False, 1, Empty or anything else draws nothing.
  krv::Value DrawShapeGeneration;
  /// N: generating positions between the start and end diameters; on the machining-diameter
  /// path the number of machining diameters minus 1.
  double PositionCount = 0;
  /// Diameters of the first and the last generating position (0 on the machining-diameter
  /// path).
  double StartDiameter = 0;
  double EndDiameter = 0;
  /// Offset length of the tool along the base tangent, turned into OffsetAngle.
  double OffsetLength = 0;
  /// How far the tool tip lies below the base radius at the first and the last position.
  double RampStart = 0;
  double RampEnd = 0;
  /// kToolBall, kToolSquare or kToolRadius.
  std::string ToolKind;

  /// Whether DrawShapeGeneration asks for the shape generation (True or −1 only).
  bool DrawsShape() const;
};

/// Registry class 15: the constants of the generating positions (angles in degrees).
class ToolPositionResult : public krv::rt::InstanceFields {
 public:
  static constexpr int32_t kRegistryNumber = 15;

  double StartAngle = 0;  // work rotation angle of the first position
  double WidthAngle = 0;  // WidthTerm as an angle on the base circle
  double EndAngle = 0;    // work rotation angle of the last position
  double StartRoll = 0;   // roll length at StartDiameter
  double WidthTerm = 0;   // HalfWidth / cos βb − HalfWidth·cos βb
  double EndRoll = 0;     // roll length at EndDiameter
  double HalfWidth = 0;   // NoseRadius for a ball, effective TipWidth / 2 otherwise
  double AngleStep = 0;   // (StartAngle − EndAngle) / (N − 1)
  double RollStep = 0;    // (StartRoll − EndRoll) / (N − 1)
  double OffsetAngle = 0; // OffsetLength as a work rotation angle
};

}  // namespace krv::generation
