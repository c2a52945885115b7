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
