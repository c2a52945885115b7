// Exports of the generation subsystem: the end mill (ToolShape, registry class 14), the tool
// records (DiskToolSpec 13, ToolPositionResult 15) and the generating positions (module
// ToolKindGeometry). ToolShape's properties are class members with the export frame (reading
// TipWidth can end the program); the records' public fields are plain property exports.
#include <array>
#include <cstdint>
#include <utility>

#include "frame/Export.h"
#include "generation/PointTable.h"
#include "generation/ToolKindGeometry.h"
#include "generation/ToolRecords.h"
#include "generation/ToolShape.h"
#include "runtime/Array.h"
#include "runtime/Value.h"

namespace {

using krv::generation::ToolShape;

// Operations whose results cross as the macro language's arrays; the by-reference arguments
// are only read.
krv::Value OutlinePoints(ToolShape& self, double& n) { return self.OutlinePoints(n).ToValue(); }
// Adapts ToolShape::PlacedOutline for the host. The count, rotation, tilt and stretch are handed
// on in the same order, and the point set it returns goes through ToValue so the host gets a
// single Value holding the macro language's array. Rotation is a 16-bit integer, the host's
// Integer, while the other three are doubles.
krv::Value PlacedOutline(ToolShape& self, double& n, int16_t& rotation, double& tilt,
                         double& stretch) {
  // ToValue is the only conversion step: whatever PlacedOutline computes reaches the host as the
  // Value built here, with nothing added or trimmed.
  return self.PlacedOutline(n, rotation, tilt, stretch).ToValue();
}
// Unlike the by-reference operations above, tilt and stretch come in by value. Changes to them
// inside the shape cannot reach the host's variables.
krv::Value PlacedTipPoint(ToolShape& self, double tilt, double stretch) {
  // PlacedTipPoint yields a fixed pair: p[0] is the first coordinate and p[1] the second.
  const std::array<double, 2> p = self.PlacedTipPoint(tilt, stretch);
  // Asks for bounds 1 to 2, the same lower-then-upper form DiameterArray uses with 0 and size
  // minus one. The host therefore sees a one-based two-element array, not the zero-based
  // std::array.
  krv::Array a = krv::Array::Vector(1, 2);
  // The zero-based pair is shifted up by one index: p[0] lands at a(1). For example, p = {3.5,
  // -1.2} gives a(1) = 3.5 and a(2) = -1.2.
  a(1) = krv::Value(p[0]);
  a(2) = krv::Value(p[1]);
  // The filled array is moved into the returned Value, and that Value is what crosses to the host
  // as the point.
  return krv::Value(std::move(a));
}
// Count, rotation and angle are taken by value, so the caller's variables are never written
// through this export.
krv::Value ProjectedOutline(ToolShape& self, double n, int16_t rotation, double angle) {
  // The outline from ProjectedOutline is converted with ToValue in the same way as the placed and
  // section outlines.
  return self.ProjectedOutline(n, rotation, angle).ToValue();
}
// The section position p is passed by reference to match the host's calling form, and only its
// value is handed to SectionOutline.
krv::Value SectionOutline(ToolShape& self, double& p) { return self.SectionOutline(p).ToValue(); }
// ChamferPoint returns a plain double, so this is the only operation here that needs no wrapping
// in a Value. The host's length variable is passed straight through by reference.
double ChamferPoint(ToolShape& self, double& length) { return self.ChamferPoint(length); }
// Takes no argument besides the shape. The result is wrapped in a Value explicitly rather than
// through ToValue, so the host receives whatever type HalfWidthAtCutLength returns, boxed as a
// Value.
krv::Value HalfWidthAtCutLength(ToolShape& self) {
  // krv::Value's constructor does the conversion here. Changing the return type of
  // HalfWidthAtCutLength changes what the host sees without any edit to this line.
  return krv::Value(self.HalfWidthAtCutLength());
}

namespace g = krv::generation;
// The builders take no arguments and read the generation module's state from the current run.
// Their results therefore reflect whatever the set-up commands last left there, and each is turned
// into an array Value with ToValue.
krv::Value BuildPositionTable() { return g::BuildPositionTable().ToValue(); }
// Same pattern as the position table: the flank table comes from module state alone and crosses as
// an array Value.
krv::Value BuildFlankTable() { return g::BuildFlankTable().ToValue(); }
// The placed outlines are built from module state with no per-call input. Calling it twice without
// a new set-up gives tables from the same state.
krv::Value PlaceOutlines() { return g::PlaceOutlines().ToValue(); }
// The rotated counterpart of PlaceOutlines, converted the same way.
krv::Value RotateOutlines() { return g::RotateOutlines().ToValue(); }
// The only builder with an argument. The host's diameters Value is first turned into the
// generation's MachiningDiameters, and the table is built from that, not from the raw Value.
krv::Value BuildDiameterPositionTable(krv::Value& diameters) {
  // The same MachiningDiameters conversion is used by DrawMachiningCircles, so both read the
  // host's diameters the same way.
  return g::BuildDiameterPositionTable(g::MachiningDiameters(diameters)).ToValue();
}
// The diameter flank table takes no diameters of its own; it reads the module state like the other
// builders.
krv::Value BuildDiameterFlankTable() { return g::BuildDiameterFlankTable().ToValue(); }
// The shape-generation points are also a pure read of module state, returned as an array Value.
krv::Value ShapeGenerationPoints() { return g::ShapeGenerationPoints().ToValue(); }

// The two roads with their eleven in/out arguments, in the workbook's order.
void GenerateToolPath(krv::Value& gear, krv::Value& tool, krv::Value& settings, krv::Value& result,
                      krv::Value& positions, krv::Value& flanks, krv::Value& outline,
                      krv::Value& transverse, krv::Value& placed, krv::Value& rotated,
                      krv::Value& shape) {
  // All eleven Values are forwarded by reference in exactly the order of the export's parameters.
  // Swapping two here would silently swap the host's arguments, since the host binds them by
  // position and every one is in/out.
  g::GenerateToolPath(gear, tool, settings, result, positions, flanks, outline, transverse, placed,
                      rotated, shape);
}
// Also eleven arguments: the diameters take fourth place and the shape argument of
// GenerateToolPath is dropped. Result through rotated keep their relative order.
void GenerateAtDiameters(krv::Value& gear, krv::Value& tool, krv::Value& settings,
                         krv::Value& diameters, krv::Value& result, krv::Value& positions,
                         krv::Value& flanks, krv::Value& outline, krv::Value& transverse,
                         krv::Value& placed, krv::Value& rotated) {
  // The forwarding order must stay identical to the parameter list above for the same positional
  // reason as GenerateToolPath.
  g::GenerateAtDiameters(gear, tool, settings, diameters, result, positions, flanks, outline,
                         transverse, placed, rotated);
}

}  // namespace

// ToolShape, registry class 14: factory, release, the sixteen properties and the operations.
KRV_EXPORT(Factory, ToolShape_Initialize, krv::frame::NoStep<krv::generation::ToolShape>)
KRV_EXPORT(Release, ToolShape_Terminate, krv::frame::NoStep<krv::generation::ToolShape>)
KRV_EXPORT(ClassMember, ToolShape_Let_Kind, krv::frame::MemberCall<&krv::generation::ToolShape::SetKind>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_TaperAngle, krv::frame::MemberCall<&krv::generation::ToolShape::SetTaperAngle>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_NoseRadius, krv::frame::MemberCall<&krv::generation::ToolShape::SetNoseRadius>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_DiskWidth, krv::frame::MemberCall<&krv::generation::ToolShape::SetDiskWidth>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_TipWidth, krv::frame::MemberCall<&krv::generation::ToolShape::SetTipWidth>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_ShankDiameter, krv::frame::MemberCall<&krv::generation::ToolShape::SetShankDiameter>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_CutLength, krv::frame::MemberCall<&krv::generation::ToolShape::SetCutLength>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_ShankStartLength, krv::frame::MemberCall<&krv::generation::ToolShape::SetShankStartLength>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_HolderLength1, krv::frame::MemberCall<&krv::generation::ToolShape::SetHolderLength1>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_HolderLength2, krv::frame::MemberCall<&krv::generation::ToolShape::SetHolderLength2>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_HolderRightX1, krv::frame::MemberCall<&krv::generation::ToolShape::SetHolderRightX1>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_HolderRightX2, krv::frame::MemberCall<&krv::generation::ToolShape::SetHolderRightX2>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_HolderRightX3, krv::frame::MemberCall<&krv::generation::ToolShape::SetHolderRightX3>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_HolderLeftX1, krv::frame::MemberCall<&krv::generation::ToolShape::SetHolderLeftX1>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_HolderLeftX2, krv::frame::MemberCall<&krv::generation::ToolShape::SetHolderLeftX2>::Call)
KRV_EXPORT(ClassMember, ToolShape_Let_HolderLeftX3, krv::frame::MemberCall<&krv::generation::ToolShape::SetHolderLeftX3>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_Kind, krv::frame::MemberCall<&krv::generation::ToolShape::Kind>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_TaperAngle, krv::frame::MemberCall<&krv::generation::ToolShape::TaperAngle>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_NoseRadius, krv::frame::MemberCall<&krv::generation::ToolShape::NoseRadius>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_DiskWidth, krv::frame::MemberCall<&krv::generation::ToolShape::DiskWidth>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_TipWidth, krv::frame::MemberCall<&krv::generation::ToolShape::TipWidth>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_ShankDiameter, krv::frame::MemberCall<&krv::generation::ToolShape::ShankDiameter>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_CutLength, krv::frame::MemberCall<&krv::generation::ToolShape::CutLength>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_ShankStartLength, krv::frame::MemberCall<&krv::generation::ToolShape::ShankStartLength>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_HolderLength1, krv::frame::MemberCall<&krv::generation::ToolShape::HolderLength1>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_HolderLength2, krv::frame::MemberCall<&krv::generation::ToolShape::HolderLength2>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_HolderRightX1, krv::frame::MemberCall<&krv::generation::ToolShape::HolderRightX1>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_HolderRightX2, krv::frame::MemberCall<&krv::generation::ToolShape::HolderRightX2>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_HolderRightX3, krv::frame::MemberCall<&krv::generation::ToolShape::HolderRightX3>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_HolderLeftX1, krv::frame::MemberCall<&krv::generation::ToolShape::HolderLeftX1>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_HolderLeftX2, krv::frame::MemberCall<&krv::generation::ToolShape::HolderLeftX2>::Call)
KRV_EXPORT(ClassMember, ToolShape_Get_HolderLeftX3, krv::frame::MemberCall<&krv::generation::ToolShape::HolderLeftX3>::Call)
KRV_EXPORT(ClassMember, ToolShape_TaperAngleRad, krv::frame::MemberCall<&krv::generation::ToolShape::TaperAngleRad>::Call)
KRV_EXPORT(ClassMember, ToolShape_RadiusForTipWidth, krv::frame::MemberCall<&krv::generation::ToolShape::RadiusForTipWidth>::Call)
KRV_EXPORT(ClassMember, ToolShape_TipArcHeight, krv::frame::MemberCall<&krv::generation::ToolShape::TipArcHeight>::Call)
KRV_EXPORT(ClassMember, ToolShape_FullTipWidth, krv::frame::MemberCall<&krv::generation::ToolShape::FullTipWidth>::Call)
KRV_EXPORT(ClassMember, ToolShape_TipFlatWidth, krv::frame::MemberCall<&krv::generation::ToolShape::TipFlatWidth>::Call)
KRV_EXPORT(ClassMember, ToolShape_ChamferPoint, ChamferPoint)
KRV_EXPORT(ClassMember, ToolShape_OutlinePoints, OutlinePoints)
KRV_EXPORT(ClassMember, ToolShape_PlacedOutline, PlacedOutline)
KRV_EXPORT(ClassMember, ToolShape_PlacedTipPoint, PlacedTipPoint)
KRV_EXPORT(ClassMember, ToolShape_ProjectedOutline, ProjectedOutline)
KRV_EXPORT(ClassMember, ToolShape_HalfWidthAtCutLength, HalfWidthAtCutLength)
KRV_EXPORT(ClassMember, ToolShape_SectionOutline, SectionOutline)

// DiskToolSpec, registry class 13: factory, release, a read and a write export per field.
KRV_EXPORT(Factory, DiskToolSpec_Initialize, krv::frame::NoStep<krv::generation::DiskToolSpec>)
KRV_EXPORT(Release, DiskToolSpec_Terminate, krv::frame::NoStep<krv::generation::DiskToolSpec>)
KRV_EXPORT(Property, DiskToolSpec_Let_DrawShapeGeneration, krv::frame::PropertyLet<&krv::generation::DiskToolSpec::DrawShapeGeneration>)
KRV_EXPORT(Property, DiskToolSpec_Get_DrawShapeGeneration, krv::frame::PropertyGet<&krv::generation::DiskToolSpec::DrawShapeGeneration>)
KRV_EXPORT(Property, DiskToolSpec_Let_PositionCount, krv::frame::PropertyLet<&krv::generation::DiskToolSpec::PositionCount>)
KRV_EXPORT(Property, DiskToolSpec_Get_PositionCount, krv::frame::PropertyGet<&krv::generation::DiskToolSpec::PositionCount>)
KRV_EXPORT(Property, DiskToolSpec_Let_StartDiameter, krv::frame::PropertyLet<&krv::generation::DiskToolSpec::StartDiameter>)
KRV_EXPORT(Property, DiskToolSpec_Get_StartDiameter, krv::frame::PropertyGet<&krv::generation::DiskToolSpec::StartDiameter>)
KRV_EXPORT(Property, DiskToolSpec_Let_EndDiameter, krv::frame::PropertyLet<&krv::generation::DiskToolSpec::EndDiameter>)
KRV_EXPORT(Property, DiskToolSpec_Get_EndDiameter, krv::frame::PropertyGet<&krv::generation::DiskToolSpec::EndDiameter>)
KRV_EXPORT(Property, DiskToolSpec_Let_OffsetLength, krv::frame::PropertyLet<&krv::generation::DiskToolSpec::OffsetLength>)
KRV_EXPORT(Property, DiskToolSpec_Get_OffsetLength, krv::frame::PropertyGet<&krv::generation::DiskToolSpec::OffsetLength>)
KRV_EXPORT(Property, DiskToolSpec_Let_RampStart, krv::frame::PropertyLet<&krv::generation::DiskToolSpec::RampStart>)
KRV_EXPORT(Property, DiskToolSpec_Get_RampStart, krv::frame::PropertyGet<&krv::generation::DiskToolSpec::RampStart>)
KRV_EXPORT(Property, DiskToolSpec_Let_RampEnd, krv::frame::PropertyLet<&krv::generation::DiskToolSpec::RampEnd>)
KRV_EXPORT(Property, DiskToolSpec_Get_RampEnd, krv::frame::PropertyGet<&krv::generation::DiskToolSpec::RampEnd>)
KRV_EXPORT(Property, DiskToolSpec_Let_ToolKind, krv::frame::PropertyLet<&krv::generation::DiskToolSpec::ToolKind>)
KRV_EXPORT(Property, DiskToolSpec_Get_ToolKind, krv::frame::PropertyGet<&krv::generation::DiskToolSpec::ToolKind>)

// ToolPositionResult, registry class 15: factory, release, a read and a write export per field.
KRV_EXPORT(Factory, ToolPositionResult_Initialize, krv::frame::NoStep<krv::generation::ToolPositionResult>)
KRV_EXPORT(Release, ToolPositionResult_Terminate, krv::frame::NoStep<krv::generation::ToolPositionResult>)
KRV_EXPORT(Property, ToolPositionResult_Let_StartAngle, krv::frame::PropertyLet<&krv::generation::ToolPositionResult::StartAngle>)
KRV_EXPORT(Property, ToolPositionResult_Get_StartAngle, krv::frame::PropertyGet<&krv::generation::ToolPositionResult::StartAngle>)
KRV_EXPORT(Property, ToolPositionResult_Let_WidthAngle, krv::frame::PropertyLet<&krv::generation::ToolPositionResult::WidthAngle>)
KRV_EXPORT(Property, ToolPositionResult_Get_WidthAngle, krv::frame::PropertyGet<&krv::generation::ToolPositionResult::WidthAngle>)
KRV_EXPORT(Property, ToolPositionResult_Let_EndAngle, krv::frame::PropertyLet<&krv::generation::ToolPositionResult::EndAngle>)
KRV_EXPORT(Property, ToolPositionResult_Get_EndAngle, krv::frame::PropertyGet<&krv::generation::ToolPositionResult::EndAngle>)
KRV_EXPORT(Property, ToolPositionResult_Let_StartRoll, krv::frame::PropertyLet<&krv::generation::ToolPositionResult::StartRoll>)
KRV_EXPORT(Property, ToolPositionResult_Get_StartRoll, krv::frame::PropertyGet<&krv::generation::ToolPositionResult::StartRoll>)
KRV_EXPORT(Property, ToolPositionResult_Let_WidthTerm, krv::frame::PropertyLet<&krv::generation::ToolPositionResult::WidthTerm>)
KRV_EXPORT(Property, ToolPositionResult_Get_WidthTerm, krv::frame::PropertyGet<&krv::generation::ToolPositionResult::WidthTerm>)
KRV_EXPORT(Property, ToolPositionResult_Let_EndRoll, krv::frame::PropertyLet<&krv::generation::ToolPositionResult::EndRoll>)
KRV_EXPORT(Property, ToolPositionResult_Get_EndRoll, krv::frame::PropertyGet<&krv::generation::ToolPositionResult::EndRoll>)
KRV_EXPORT(Property, ToolPositionResult_Let_HalfWidth, krv::frame::PropertyLet<&krv::generation::ToolPositionResult::HalfWidth>)
KRV_EXPORT(Property, ToolPositionResult_Get_HalfWidth, krv::frame::PropertyGet<&krv::generation::ToolPositionResult::HalfWidth>)
KRV_EXPORT(Property, ToolPositionResult_Let_AngleStep, krv::frame::PropertyLet<&krv::generation::ToolPositionResult::AngleStep>)
KRV_EXPORT(Property, ToolPositionResult_Get_AngleStep, krv::frame::PropertyGet<&krv::generation::ToolPositionResult::AngleStep>)
KRV_EXPORT(Property, ToolPositionResult_Let_RollStep, krv::frame::PropertyLet<&krv::generation::ToolPositionResult::RollStep>)
KRV_EXPORT(Property, ToolPositionResult_Get_RollStep, krv::frame::PropertyGet<&krv::generation::ToolPositionResult::RollStep>)
KRV_EXPORT(Property, ToolPositionResult_Let_OffsetAngle, krv::frame::PropertyLet<&krv::generation::ToolPositionResult::OffsetAngle>)
KRV_EXPORT(Property, ToolPositionResult_Get_OffsetAngle, krv::frame::PropertyGet<&krv::generation::ToolPositionResult::OffsetAngle>)

// ToolKindGeometry: the two roads with their in/out arguments, the set-up commands and the
// builders (functions of the module state of the current run).
KRV_EXPORT(Command, ToolKindGeometry_GenerateToolPath, GenerateToolPath)
KRV_EXPORT(Command, ToolKindGeometry_SetupToolPosition, krv::generation::SetupToolPosition)
KRV_EXPORT(WorksheetFunction, ToolKindGeometry_BuildPositionTable, BuildPositionTable)
KRV_EXPORT(WorksheetFunction, ToolKindGeometry_BuildFlankTable, BuildFlankTable)
KRV_EXPORT(Command, ToolKindGeometry_PrepareOutline, krv::generation::PrepareOutline)
KRV_EXPORT(WorksheetFunction, ToolKindGeometry_PlaceOutlines, PlaceOutlines)
KRV_EXPORT(WorksheetFunction, ToolKindGeometry_RotateOutlines, RotateOutlines)
KRV_EXPORT(WorksheetFunction, ToolKindGeometry_ShapeGenerationPoints, ShapeGenerationPoints)
KRV_EXPORT(Command, ToolKindGeometry_GenerateAtDiameters, GenerateAtDiameters)
KRV_EXPORT(Command, ToolKindGeometry_SetupDiameterPosition, krv::generation::SetupDiameterPosition)
KRV_EXPORT(WorksheetFunction, ToolKindGeometry_BuildDiameterPositionTable, BuildDiameterPositionTable)
KRV_EXPORT(WorksheetFunction, ToolKindGeometry_BuildDiameterFlankTable, BuildDiameterFlankTable)
// Exports of the generation subsystem: the plane geometry (PlaneGeometryModule and the three
// geometric routines of CommonUtilModule) as worksheet functions, and the contour tracer
// (ContourTraceModule).
#include "frame/Export.h"
#include "generation/ContourTrace.h"
#include "generation/PlaneGeometry.h"

KRV_EXPORT(WorksheetFunction, PlaneGeometryModule_QuadraticRoot, krv::generation::QuadraticRoot)
KRV_EXPORT(WorksheetFunction, PlaneGeometryModule_LineThroughPoints, krv::generation::LineThroughPoints)
KRV_EXPORT(WorksheetFunction, PlaneGeometryModule_DistancePointToLine, krv::generation::DistancePointToLine)
KRV_EXPORT(WorksheetFunction, PlaneGeometryModule_PerpendicularThroughPoint, krv::generation::PerpendicularThroughPoint)
KRV_EXPORT(WorksheetFunction, PlaneGeometryModule_PerpendicularBisector, krv::generation::PerpendicularBisector)
KRV_EXPORT(WorksheetFunction, PlaneGeometryModule_PointsAtDistanceOnLine, krv::generation::PointsAtDistanceOnLine)
KRV_EXPORT(Command, PlaneGeometryModule_TestPointsAtDistanceOnLine, krv::generation::TestPointsAtDistanceOnLine)
KRV_EXPORT(WorksheetFunction, PlaneGeometryModule_LineIntersection, krv::generation::LineIntersection)
KRV_EXPORT(WorksheetFunction, PlaneGeometryModule_LineCircleIntersection, krv::generation::LineCircleIntersection)
KRV_EXPORT(Command, PlaneGeometryModule_TestLineCircleIntersection, krv::generation::TestLineCircleIntersection)
KRV_EXPORT(WorksheetFunction, PlaneGeometryModule_CircleCircleIntersection, krv::generation::CircleCircleIntersection)
KRV_EXPORT(Command, PlaneGeometryModule_TestCircleCircleIntersection, krv::generation::TestCircleCircleIntersection)
KRV_EXPORT(WorksheetFunction, PlaneGeometryModule_CircleThroughThreePoints, krv::generation::CircleThroughThreePoints)

KRV_EXPORT(WorksheetFunction, CommonUtilModule_LineIntersectionBase1, krv::generation::LineIntersectionBase1)
KRV_EXPORT(WorksheetFunction, CommonUtilModule_SegmentIntersection, krv::generation::SegmentIntersection)
KRV_EXPORT(WorksheetFunction, CommonUtilModule_CircleCrossingAngle, krv::generation::CircleCrossingAngle)

KRV_EXPORT(Command, ContourTraceModule_TraceContour, krv::generation::TraceContour)
KRV_EXPORT(Command, ContourTraceModule_SplitCurves, krv::generation::SplitCurves)
KRV_EXPORT(WorksheetFunction, ContourTraceModule_WalkContour, krv::generation::WalkContour)
KRV_EXPORT(WorksheetFunction, ContourTraceModule_RemoveRepeatedPoints, krv::generation::RemoveRepeatedPoints)

// The generation driver (module GenerationDrawing) and the generation charts and clears
// (GenerationPlotModule). c, r and t are the macro language's in/out Integers, only read.
#include <cstdint>
#include <string>
#include <vector>

#include "generation/GenerationDrawing.h"
#include "generation/GenerationPlot.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"

namespace {

namespace gd = krv::generation;

// c, r and t arrive as 16-bit references, the host's Integer. The wrapper only forwards them
// unchanged to the generation driver.
void CalcAndDrawGeneration(int16_t& c, int16_t& r, int16_t& t) {
  // Same argument order as received; the driver decides what c, r and t select.
  gd::CalcAndDrawGeneration(c, r, t);
}
// The input reader needs only c and no r or t.
void ReadGenerationInputs(int16_t& c) { gd::ReadGenerationInputs(c); }
// Takes the same three Integers as CalcAndDrawGeneration and forwards them in the same order.
void WriteGenerationResults(int16_t& c, int16_t& r, int16_t& t) {
  // Writes the results using only the selectors passed in. The result values come from the driver,
  // not from arguments here.
  gd::WriteGenerationResults(c, r, t);
}
// The diameter road's driver with the same c, r, t form as the plain calculation.
void CalcAndDrawAtDiameters(int16_t& c, int16_t& r, int16_t& t) {
  // Forwarded unchanged; no diameters cross here, unlike DrawMachiningCircles.
  gd::CalcAndDrawAtDiameters(c, r, t);
}
// Builds a zero-based array with one element per diameter; bounds are 0 and the count minus one.
// For example, {40, 52.5, 61} gives bounds 0 to 2 with a(0) = 40, a(1) = 52.5, a(2) = 61.
krv::Value DiameterArray(const std::vector<double>& d) {
  // The size is cast to int32_t before one is subtracted, so an empty vector asks for bounds 0 to
  // -1 rather than wrapping an unsigned size.
  krv::Array a = krv::Array::Vector(0, static_cast<int32_t>(d.size()) - 1);
  // Index i of the vector maps to index i of the array: no shift here, unlike the one-based tip
  // point.
  for (std::size_t i = 0; i < d.size(); ++i) a(static_cast<int32_t>(i)) = krv::Value(d[i]);
  // The finished array is moved into a Value for the caller to assign.
  return krv::Value(std::move(a));
}
// c comes as a Value by value and is converted with CInt, unlike the int16_t& selectors of the
// other drivers. The generation fills d, and the host's diameters variable receives the result.
void ReadMachiningDiameters(krv::Value c, krv::Value& diameters) {
  // Starts empty so the array holds only what ReadMachiningDiameters appends or assigns.
  std::vector<double> d;
  // CInt turns the host Value into the integer selector the reader expects.
  gd::ReadMachiningDiameters(krv::CInt(c), d);
  // Overwrites whatever the host's diameters variable held before with the new zero-based array.
  diameters = DiameterArray(d);
}
// The host's diameters Value goes through MachiningDiameters, the same conversion as
// BuildDiameterPositionTable, before the circles are drawn.
void DrawMachiningCircles(int16_t& c, krv::Value& diameters) {
  // c stays a 16-bit reference and is forwarded as is.
  gd::DrawMachiningCircles(c, gd::MachiningDiameters(diameters));
}
// Eight doubles passed by reference in the host's order: R, W, taper, L, H, a, D, B.
void SetupEndmillShape(double& R, double& W, double& taper, double& L, double& H, double& a,
                       double& D, double& B) {
  // Forwarded in the same order. Reordering would hand one dimension to another's parameter
  // without any type error, since all eight are double.
  gd::SetupEndmillShape(R, W, taper, L, H, a, D, B);
}
// s and col are 16-bit, while last_row is 32-bit so row numbers beyond the Integer range can be
// passed. flank is a std::string reference.
void BindChartSeries(int16_t& s, int16_t& col, int32_t& last_row, std::string& flank) {
  // Forwards the series binding unchanged.
  gd::BindChartSeries(s, col, last_row, flank);
}
// The shape series takes no column argument, only s, last_row and flank.
void BindShapeSeries(int16_t& s, int32_t& last_row, std::string& flank) {
  // Same forwarding as BindChartSeries minus the column.
  gd::BindShapeSeries(s, last_row, flank);
}
// Same four-argument form as BindChartSeries, bound to the centering chart's series.
void BindCenteringChartSeries(int16_t& s, int16_t& col, int32_t& last_row, std::string& flank) {
  // Forwarded unchanged.
  gd::BindCenteringChartSeries(s, col, last_row, flank);
}

}  // namespace

// Exports whose host form needs the Integer references or Value conversions use the wrappers
// above. The others bind the generation functions directly.
KRV_EXPORT(Command, GenerationDrawing_CalcAndDrawGeneration, CalcAndDrawGeneration)
KRV_EXPORT(WorksheetFunction, GenerationDrawing_CalcGeneration, krv::generation::CalcGeneration)
KRV_EXPORT(Command, GenerationDrawing_ReadGenerationInputs, ReadGenerationInputs)
KRV_EXPORT(Command, GenerationDrawing_WriteGenerationResults, WriteGenerationResults)
KRV_EXPORT(Command, GenerationDrawing_EmptyGenerationCommand, krv::generation::EmptyGenerationCommand)
KRV_EXPORT(Command, GenerationDrawing_CalcAndDrawAtDiameters, CalcAndDrawAtDiameters)
KRV_EXPORT(Command, GenerationDrawing_ReadMachiningDiameters, ReadMachiningDiameters)
KRV_EXPORT(Command, GenerationDrawing_DrawMachiningCircles, DrawMachiningCircles)
KRV_EXPORT(Command, GenerationDrawing_BeginSheetUpdate, krv::generation::BeginSheetUpdate)
KRV_EXPORT(Command, GenerationDrawing_EndSheetUpdate, krv::generation::EndSheetUpdate)
KRV_EXPORT(Command, GenerationDrawing_SetupEndmillShape, SetupEndmillShape)

KRV_EXPORT(Command, GenerationPlotModule_ClearZeroEFlankRC, krv::generation::ClearZeroEFlankRC)
KRV_EXPORT(Command, GenerationPlotModule_ClearZeroEFlankLC, krv::generation::ClearZeroEFlankLC)
KRV_EXPORT(Command, GenerationPlotModule_ClearZeroEFlankRD, krv::generation::ClearZeroEFlankRD)
KRV_EXPORT(Command, GenerationPlotModule_ClearZeroEFlankLD, krv::generation::ClearZeroEFlankLD)
KRV_EXPORT(Command, GenerationPlotModule_ClearZeroEFlankRE, krv::generation::ClearZeroEFlankRE)
KRV_EXPORT(Command, GenerationPlotModule_ClearZeroEFlankLE, krv::generation::ClearZeroEFlankLE)
KRV_EXPORT(Command, GenerationPlotModule_ClearShapeFlankL, krv::generation::ClearShapeFlankL)
KRV_EXPORT(Command, GenerationPlotModule_ClearShapeFlankR, krv::generation::ClearShapeFlankR)
KRV_EXPORT(Command, GenerationPlotModule_ClearAllGenerationData, krv::generation::ClearAllGenerationData)
KRV_EXPORT(Command, GenerationPlotModule_ClearCenteringC, krv::generation::ClearCenteringC)
KRV_EXPORT(Command, GenerationPlotModule_ClearCirclesC, krv::generation::ClearCirclesC)
KRV_EXPORT(Command, GenerationPlotModule_ClearCenteringD, krv::generation::ClearCenteringD)
KRV_EXPORT(Command, GenerationPlotModule_ClearCirclesD, krv::generation::ClearCirclesD)
KRV_EXPORT(Command, GenerationPlotModule_ClearCenteringE, krv::generation::ClearCenteringE)
KRV_EXPORT(Command, GenerationPlotModule_ClearCirclesE, krv::generation::ClearCirclesE)
KRV_EXPORT(Command, GenerationPlotModule_ClearAllCenteringData, krv::generation::ClearAllCenteringData)
KRV_EXPORT(Command, GenerationPlotModule_BindChartSeries, BindChartSeries)
KRV_EXPORT(Command, GenerationPlotModule_BindShapeSeries, BindShapeSeries)
KRV_EXPORT(Command, GenerationPlotModule_BindCenteringChartSeries, BindCenteringChartSeries)

// The generation sheets' launchers (ToolSpecCheckModule) and the end-mill preset
// (EndmillPickModule).
#include "generation/ToolSpecCheck.h"

namespace {
// The export stays a command; the library's own caller (the trajectory command) reads the result.
void RunFinishingCalcForTrajectory() { krv::generation::RunFinishingCalcForTrajectory(); }
}  // namespace

// The launchers are exported directly except RunFinishingCalcForTrajectory, which goes through the
// no-argument wrapper so that this export stays a command.
KRV_EXPORT(Command, ToolSpecCheckModule_CheckToolSpecs, krv::generation::CheckToolSpecs)
KRV_EXPORT(Command, ToolSpecCheckModule_RunGenerationCalcC, krv::generation::RunGenerationCalcC)
KRV_EXPORT(Command, ToolSpecCheckModule_RunGenerationCalcD, krv::generation::RunGenerationCalcD)
KRV_EXPORT(Command, ToolSpecCheckModule_RunGenerationCalcE, krv::generation::RunGenerationCalcE)
KRV_EXPORT(Command, ToolSpecCheckModule_RunFinishingCalcForTrajectory, RunFinishingCalcForTrajectory)
KRV_EXPORT(Command, ToolSpecCheckModule_RunDiameterCalcC, krv::generation::RunDiameterCalcC)
KRV_EXPORT(Command, ToolSpecCheckModule_RunDiameterCalcD, krv::generation::RunDiameterCalcD)
KRV_EXPORT(Command, ToolSpecCheckModule_RunDiameterCalcE, krv::generation::RunDiameterCalcE)
KRV_EXPORT(Command, EndmillPickModule_OpenEndmillFormForActiveColumn, krv::generation::OpenEndmillFormForActiveColumn)

// The zero-E drawing's chart windows (GenerationChartFit) and the sheet wsZeroEGeneration.
#include "generation/ZeroESheet.h"
#include "host/Range.h"

KRV_EXPORT(Command, GenerationChartFit_FitGenerationChart1, krv::generation::FitGenerationChart1)
KRV_EXPORT(Command, GenerationChartFit_FitGenerationChart2, krv::generation::FitGenerationChart2)
KRV_EXPORT(WorksheetFunction, GenerationChartFit_GetRangeStats, krv::generation::GetRangeStats)
KRV_EXPORT(Command, GenerationChartFit_ZoomChart1, krv::generation::ZoomChart1)
KRV_EXPORT(Command, GenerationChartFit_ZoomChart2, krv::generation::ZoomChart2)
KRV_EXPORT(Command, wsZeroEGeneration_ClearZeroEAll, krv::generation::ClearZeroEAll)
KRV_EXPORT(Command, wsZeroEGeneration_ToggleSeries18, krv::generation::ToggleSeries18)
KRV_EXPORT(Command, wsZeroEGeneration_FitZeroEToothWindow, krv::generation::FitZeroEToothWindow)
KRV_EXPORT(Command, wsZeroEGeneration_ZoomZeroEChart, krv::generation::ZoomZeroEChart)
KRV_EXPORT(DocumentEvent, wsZeroEGeneration_HandleDiskSwitchChange, krv::generation::HandleDiskSwitchChange)
KRV_EXPORT(DocumentEvent, wsZeroEGeneration_Worksheet_Change, krv::generation::HandleDiskSwitchChange)
KRV_EXPORT(WorksheetFunction, wsZeroEGeneration_IsIntersecting, krv::generation::IsIntersecting)
KRV_EXPORT(Command, wsZeroEGeneration_ShowTrajectorySheet, krv::generation::ShowTrajectorySheet)
KRV_EXPORT(Command, wsZeroEGeneration_ListTrajectoryOleObjects, krv::generation::ListTrajectoryOleObjects)

// The mating-gear trajectory sheet wsTrajectoryOfMatingGear.
#include "frame/Registry.h"
#include "generation/HobSheetInputs.h"
#include "generation/TrajectorySheet.h"
#include "hob/HobProfile.h"
#include "hob/HobProfileSheet.h"

namespace {

// The trajectory sheet reads the gear and the rack as the hob drawing does, through the
// generation's declared readers; the hob drawing is their implementation from the library's
// load on.
class HobDrawingReaders final : public krv::generation::HobSheetInputs {
 public:
  // Routes the trajectory sheet's gear reader to the hob drawing's reader, returning its object
  // reference as is.
  krv::ObjectRef ReadGearInputs() override { return krv::hob::ReadGearInputs(); }
  // Likewise for the hob inputs.
  krv::ObjectRef ReadHobInputs() override { return krv::hob::ReadHobInputs(); }
  // The hob object reference is viewed as a HobProfile through Fields, and RackPositions is called
  // on it with the six numbers in the same order.
  krv::Array RackPositions(const krv::ObjectRef& hob, double step, double z, double beta_deg,
                           double x, double pitches, double divisions) override {
    // Fields<HobProfile> interprets the hob reference as that profile. Its result is returned to
    // the generation directly as an Array.
    return krv::frame::Fields<krv::hob::HobProfile>(hob).RackPositions(step, z, beta_deg, x,
                                                                      pitches, divisions);
  }
};
// The one reader instance, defined before its installer in this file. Namespace-scope objects in
// one translation unit are constructed in definition order and destroyed in reverse, so it exists
// for the whole time it is installed.
HobDrawingReaders hob_drawing_readers;
// Installs the readers when the library's static objects are constructed and removes them at
// destruction.
struct HobSheetInputsInstaller {
  // Hands the generation a pointer to the namespace-scope instance, so the pointer stays valid
  // until the destructor below runs.
  HobSheetInputsInstaller() { krv::generation::InstallHobSheetInputs(&hob_drawing_readers); }
  // Installing nullptr at unload leaves the generation without a pointer to the reader instance
  // once the reader is destroyed.
  ~HobSheetInputsInstaller() { krv::generation::InstallHobSheetInputs(nullptr); }
};
// Exists only for its constructor and destructor. Moving it above hob_drawing_readers would
// install the pointer before that object is constructed.
const HobSheetInputsInstaller hob_sheet_inputs_installer;

// points and angle are forwarded by reference, so any rotation the generation writes into points
// reaches the host's variable.
void RotatePoints(krv::Value& points, double& angle) { krv::generation::RotatePoints(points, angle); }
// Same argument form as RotatePoints; the filtering is done by the generation function.
void FilterAndRotatePoints(krv::Value& points, double& angle) {
  // Forwarded unchanged.
  krv::generation::FilterAndRotatePoints(points, angle);
}
}  // namespace

// The drawing, refit, zoom and copy commands are bound directly. Only the two point transforms go
// through the by-reference wrappers.
KRV_EXPORT(Command, wsTrajectoryOfMatingGear_DrawTipTrajectory, krv::generation::DrawTipTrajectory)
KRV_EXPORT(Command, wsTrajectoryOfMatingGear_FilterAndRotatePoints, FilterAndRotatePoints)
KRV_EXPORT(Command, wsTrajectoryOfMatingGear_RotatePoints, RotatePoints)
KRV_EXPORT(Command, wsTrajectoryOfMatingGear_RefitTrajectoryChart, krv::generation::RefitTrajectoryChart)
KRV_EXPORT(Command, wsTrajectoryOfMatingGear_ShowTrajectoryZoom, krv::generation::ShowTrajectoryZoom)
KRV_EXPORT(Command, wsTrajectoryOfMatingGear_FitTrajectoryChart, krv::generation::FitTrajectoryChart)
KRV_EXPORT(Command, wsTrajectoryOfMatingGear_CopyReferenceDiameters, krv::generation::CopyReferenceDiameters)
