// Exports of the flank-modification subsystem: the chart axis tools and chart windows (commands;
// GetXYExtents a function giving the extents record or #VALUE!), the chart zoom form (form 1)
// and the axis-alignment form (form 6): their operations with the form object as first
// argument, their initialisation and termination, and their buttons' click events.
#include "frame/ErrorReporting.h"
#include "frame/Export.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "modification/AxisAlignForm.h"
#include "modification/ChartAxisTools.h"
#include "modification/ChartWindows.h"
#include "modification/ChartZoomForm.h"

// GetXYExtents is the only worksheet function in this group, so it is the only one that hands back
// a value (the extents record). The other chart axis tools are commands with no result. The Chart1
// and Chart2 exports come in pairs, one per chart, in the same order for scaling and zooming.
KRV_EXPORT(WorksheetFunction, ChartAxisTools_GetXYExtents, krv::modification::GetXYExtents)
KRV_EXPORT(Command, ChartAxisTools_ScaleChart1Axes, krv::modification::ScaleChart1Axes)
KRV_EXPORT(Command, ChartAxisTools_ScaleChart2Axes, krv::modification::ScaleChart2Axes)
KRV_EXPORT(Command, ChartAxisTools_ShowChart1Zoom, krv::modification::ShowChart1Zoom)
KRV_EXPORT(Command, ChartAxisTools_ShowChart2Zoom, krv::modification::ShowChart2Zoom)

KRV_EXPORT(Command, ChartWindows_ScaleSheetChartAxes, krv::modification::ScaleSheetChartAxes)
KRV_EXPORT(Command, ChartWindows_FitToothWindow, krv::modification::FitToothWindow)
KRV_EXPORT(Command, ChartWindows_FitHobDrawingWindow, krv::modification::FitHobDrawingWindow)
KRV_EXPORT(Command, ChartWindows_ShowFirstChartZoom, krv::modification::ShowFirstChartZoom)
KRV_EXPORT(Command, ChartWindows_FitDeepToothWindow, krv::modification::FitDeepToothWindow)
KRV_EXPORT(Command, ChartWindows_FitDeepToothWindow2, krv::modification::FitDeepToothWindow2)
KRV_EXPORT(Command, ChartWindows_FitModificationCharts, krv::modification::FitModificationCharts)

// ChartZoomForm, registry form 1.
KRV_EXPORT(FormInit, ChartZoomForm_Initialize, krv::modification::ChartZoomFormInitialize)
KRV_EXPORT(DocumentEvent, ChartZoomForm_Terminate, krv::modification::ChartZoomFormTerminate)
KRV_EXPORT(Command, ChartZoomForm_ShowForChart, krv::modification::ShowForChart)
KRV_EXPORT(Command, ChartZoomForm_ScrollUp, krv::modification::ScrollUp)
KRV_EXPORT(Command, ChartZoomForm_ScrollDown, krv::modification::ScrollDown)
KRV_EXPORT(Command, ChartZoomForm_ScrollRight, krv::modification::ScrollRight)
KRV_EXPORT(Command, ChartZoomForm_ScrollLeft, krv::modification::ScrollLeft)
KRV_EXPORT(Command, ChartZoomForm_ZoomIn, krv::modification::ZoomIn)
KRV_EXPORT(Command, ChartZoomForm_ZoomOut, krv::modification::ZoomOut)
KRV_EXPORT(DocumentEvent, ChartZoomForm_CommandButton1_Click, krv::modification::OnScrollUpClick)
KRV_EXPORT(DocumentEvent, ChartZoomForm_CommandButton2_Click, krv::modification::OnScrollDownClick)
KRV_EXPORT(DocumentEvent, ChartZoomForm_CommandButton3_Click, krv::modification::OnScrollRightClick)
KRV_EXPORT(DocumentEvent, ChartZoomForm_CommandButton4_Click, krv::modification::OnScrollLeftClick)
KRV_EXPORT(DocumentEvent, ChartZoomForm_CommandButton5_Click, krv::modification::OnZoomInClick)
KRV_EXPORT(DocumentEvent, ChartZoomForm_CommandButton6_Click, krv::modification::OnZoomOutClick)
KRV_EXPORT(Property, ChartZoomForm_Get_ChartNumber, krv::frame::PropertyGet<&krv::modification::ChartZoomForm::ChartNumber>)
KRV_EXPORT(Property, ChartZoomForm_Let_ChartNumber, krv::frame::PropertyLet<&krv::modification::ChartZoomForm::ChartNumber>)

// AxisAlignForm, registry form 6: CommandButton1 applies, CommandButton2 takes over the other
// family's horizontal range.
KRV_EXPORT(FormInit, AxisAlignForm_Initialize, krv::modification::AxisAlignFormInitialize)
KRV_EXPORT(DocumentEvent, AxisAlignForm_Terminate, krv::modification::AxisAlignFormTerminate)
KRV_EXPORT(Command, AxisAlignForm_ShowForChartFamily, krv::modification::ShowForChartFamily)
KRV_EXPORT(Command, AxisAlignForm_ApplyAxisRanges, krv::modification::ApplyAxisRanges)
KRV_EXPORT(Command, AxisAlignForm_CopyOtherAxisRange, krv::modification::CopyOtherAxisRange)
KRV_EXPORT(DocumentEvent, AxisAlignForm_CommandButton1_Click, krv::modification::ApplyAxisRanges)
KRV_EXPORT(DocumentEvent, AxisAlignForm_CommandButton2_Click, krv::modification::CopyOtherAxisRange)
// Exports of the flank-modification subsystem: CrowningArc (registry class 17), the profile
// point check (ProfileCheckModule), FlankModification (registry class 16) and AngleData.
#include "frame/Export.h"
#include "runtime/Convert.h"
#include "modification/CrowningArc.h"
#include "modification/FlankModification.h"
#include "modification/ProfileCheckModule.h"
#include "modification/AdjustNcOutputSheet.h"
#include "modification/LeadModificationSheet.h"
#include "modification/MeasurementInputSheet.h"
#include "modification/ProfileModificationSheet.h"
#include "modification/FinishingPositions.h"
#include "generation/GenerationDrawing.h"

namespace {
using krv::frame::MemberCall;
using krv::frame::PropertyGet;
using krv::frame::PropertyLet;
using krv::modification::CrowningArc;
}  // namespace

// CrowningArc: factory, release, the eight fields and the eight methods (#VALUE! on an error).
KRV_EXPORT(Factory, CrowningArc_Initialize, krv::frame::NoStep<CrowningArc>)
KRV_EXPORT(Release, CrowningArc_Terminate, krv::frame::NoStep<CrowningArc>)
KRV_EXPORT(Property, CrowningArc_Let_X1, PropertyLet<&CrowningArc::X1>)
KRV_EXPORT(Property, CrowningArc_Let_Y1, PropertyLet<&CrowningArc::Y1>)
KRV_EXPORT(Property, CrowningArc_Let_X2, PropertyLet<&CrowningArc::X2>)
KRV_EXPORT(Property, CrowningArc_Let_Y2, PropertyLet<&CrowningArc::Y2>)
KRV_EXPORT(Property, CrowningArc_Let_X3, PropertyLet<&CrowningArc::X3>)
KRV_EXPORT(Property, CrowningArc_Let_Y3, PropertyLet<&CrowningArc::Y3>)
KRV_EXPORT(Property, CrowningArc_Let_Crowning, PropertyLet<&CrowningArc::Crowning>)
KRV_EXPORT(Property, CrowningArc_Let_TipArcRadius, PropertyLet<&CrowningArc::TipArcRadius>)
KRV_EXPORT(Property, CrowningArc_Get_X1, PropertyGet<&CrowningArc::X1>)
KRV_EXPORT(Property, CrowningArc_Get_Y1, PropertyGet<&CrowningArc::Y1>)
KRV_EXPORT(Property, CrowningArc_Get_X2, PropertyGet<&CrowningArc::X2>)
KRV_EXPORT(Property, CrowningArc_Get_Y2, PropertyGet<&CrowningArc::Y2>)
KRV_EXPORT(Property, CrowningArc_Get_X3, PropertyGet<&CrowningArc::X3>)
KRV_EXPORT(Property, CrowningArc_Get_Y3, PropertyGet<&CrowningArc::Y3>)
KRV_EXPORT(Property, CrowningArc_Get_Crowning, PropertyGet<&CrowningArc::Crowning>)
KRV_EXPORT(Property, CrowningArc_Get_TipArcRadius, PropertyGet<&CrowningArc::TipArcRadius>)
KRV_EXPORT(ClassMember, CrowningArc_CrowningRadius, MemberCall<&CrowningArc::CrowningRadius>::Call)
KRV_EXPORT(ClassMember, CrowningArc_CrowningCenter, MemberCall<&CrowningArc::CrowningCenter>::Call)
KRV_EXPORT(ClassMember, CrowningArc_MaxTipArcRadius, MemberCall<&CrowningArc::MaxTipArcRadius>::Call)
KRV_EXPORT(ClassMember, CrowningArc_TipArcSide, MemberCall<&CrowningArc::TipArcSide>::Call)
KRV_EXPORT(ClassMember, CrowningArc_TipArcCenter, MemberCall<&CrowningArc::TipArcCenter>::Call)
KRV_EXPORT(ClassMember, CrowningArc_TipArcEndPoint, MemberCall<&CrowningArc::TipArcEndPoint>::Call)
KRV_EXPORT(ClassMember, CrowningArc_ThreePointArcCenter, MemberCall<&CrowningArc::ThreePointArcCenter>::Call)
KRV_EXPORT(ClassMember, CrowningArc_ThreePointArcCrowning, MemberCall<&CrowningArc::ThreePointArcCrowning>::Call)

// ProfileCheckModule: the three functions give #VALUE! on an error, CheckTipArc ends quietly.
KRV_EXPORT(WorksheetFunction, ProfileCheckModule_CheckedProfilePoints, krv::modification::CheckedProfilePoints)
KRV_EXPORT(Command, ProfileCheckModule_CheckTipArc, krv::modification::CheckTipArc)
KRV_EXPORT(WorksheetFunction, ProfileCheckModule_ShapeProfilePoints, krv::modification::ShapeProfilePoints)
KRV_EXPORT(WorksheetFunction, ProfileCheckModule_ProfileXAtRollLength, krv::modification::ProfileXAtRollLength)

// FlankModification (registry class 16) and AngleData (no registry number). HelixAngleRad,
// CorrectedLead and AngleData's two conversions pass an error on to their caller instead of
// returning #VALUE!: the export ends with kErrorPassedOn, the result untouched and the error
// in the runtime's error state (Err), for the calling stub to raise.
namespace krv::modification::exports {

// This is the return code the passing-error exports use when the trapped call fails. It is
// returned only from RunMemberPassingError, after RunTrapped reports a failure. The calling stub
// tells a passed-on error from the frame's other codes (kOk, kBadArgumentCount) by this value
// alone. Changing it therefore changes what the stubs must test for.
inline constexpr int32_t kErrorPassedOn = 3;

// Fn is the address of a MemberCall<...>::Call instantiation, and its signature supplies the
// argument count that is checked first. The work has three steps. First the arity is checked. Then
// the call and the conversion of its return value run inside the frame's trap. Finally the value
// is stored. Unlike the ordinary ClassMember path, a failure is not turned into #VALUE! here. The
// error state is left set, and only the return code reports it.
template <auto Fn>
int32_t RunMemberPassingError(krv::Value* args, int32_t count, krv::Value* result) {
  using Sig = krv::frame::detail::Signature<decltype(Fn)>;
  // A wrong count returns before args is read at all. This means detail::Call<Fn> never indexes
  // past the values the caller actually passed.
  if (count != Sig::argc) return krv::frame::kBadArgumentCount;
  // The result is built in a local first. That way a failure partway through the call or the
  // conversion leaves the caller's result exactly as it was, which the passed-on error contract
  // relies on.
  krv::Value out;
  // Both the argument conversion inside detail::Call and the wrapping of the return value by
  // ToResult happen inside the trapped lambda. So a bad argument type or an unconvertible return
  // also ends as kErrorPassedOn rather than escaping. The lambda captures by reference, so out and
  // args must outlive the RunTrapped call, which they do because both are locals or parameters of
  // this frame.
  if (!krv::frame::RunTrapped(
          [&] { out = krv::frame::detail::ToResult(krv::frame::detail::Call<Fn>(args)); }))
    return kErrorPassedOn;
  // A null result pointer is accepted. The member still runs for its effects and the computed
  // value is simply dropped. The move avoids copying a value that may hold an array or a record.
  if (result) *result = std::move(out);
  return krv::frame::kOk;
}

// HelixHand is the one FlankModification field whose Let is not a plain PropertyLet. The incoming
// value goes through krv::ToText before it is stored, so the field receives text whatever kind of
// value the caller passed. The Get side stays an ordinary PropertyGet on the same field. If ToText
// fails on the value, the failure surfaces through the Property export wrapper like any other Let
// error.
void SetHelixHand(FlankModification& self, const krv::Value& hand) {
  // The assignment replaces the whole stored text. Passing the same hand twice just stores it
  // again, with no other effect.
  self.HelixHand = krv::ToText(hand);
}

}  // namespace krv::modification::exports

/// KRV_EXPORT_PASSING_ERROR(Name, fn): a class member whose error goes on to the caller.
#define KRV_EXPORT_PASSING_ERROR(Name, ...)                                                \
  extern "C" __attribute__((visibility("default"))) int32_t Name(                          \
      ::krv::Value* args, int32_t count, ::krv::Value* result) {                           \
    return ::krv::modification::exports::RunMemberPassingError<&__VA_ARGS__>(args, count,  \
                                                                             result);      \
  }                                                                                        \
  static const ::krv::frame::ExportRegistrar krv_export_registrar_##Name{                  \
      ::krv::frame::ManifestEntry{                                                         \
          #Name, ::krv::frame::ExportKind::ClassMember,                                    \
          ::krv::frame::detail::Signature<decltype(&__VA_ARGS__)>::argc,                   \
          ::krv::frame::detail::Signature<decltype(&__VA_ARGS__)>::kinds, true, &Name}};

namespace {
using krv::modification::AngleData;
using krv::modification::FlankModification;
}  // namespace

// Each use expands to two exports, FlankModification_Get_<field> and
// FlankModification_Let_<field>, by token pasting. The field must be a data member of
// FlankModification, because its address is taken for PropertyGet and PropertyLet. HelixHand is
// written out by hand below instead of through this macro, because its Let needs SetHelixHand.
#define KRV_FLANK_FIELD(field)                                                                   \
  KRV_EXPORT(Property, FlankModification_Get_##field, PropertyGet<&FlankModification::field>) \
  KRV_EXPORT(Property, FlankModification_Let_##field, PropertyLet<&FlankModification::field>)
// Everything from here to CorrectedLead belongs to registry class 16. The fields keep the member
// order of the source rather than a numbered order: L2, R2 and L3, R3 come before L1, R1, and the
// diameters and section positions are listed 2, 3, 1. HelixAngleRad and CorrectedLead are the only
// FlankModification members that use KRV_EXPORT_PASSING_ERROR. Their errors reach the stub through
// Err. The other members use the ordinary ClassMember export and give #VALUE! on failure.
KRV_EXPORT(Factory, FlankModification_Initialize, krv::frame::NoStep<FlankModification>)
KRV_EXPORT(Release, FlankModification_Terminate, krv::frame::NoStep<FlankModification>)
KRV_FLANK_FIELD(NormalPressureAngle)
KRV_FLANK_FIELD(HelixAngle)
KRV_FLANK_FIELD(HelixSlopeL2)
KRV_FLANK_FIELD(HelixSlopeR2)
KRV_FLANK_FIELD(HelixSlopeL3)
KRV_FLANK_FIELD(HelixSlopeR3)
KRV_FLANK_FIELD(HelixSlopeL1)
KRV_FLANK_FIELD(HelixSlopeR1)
KRV_FLANK_FIELD(LeadCrowningL)
KRV_FLANK_FIELD(LeadCrowningR)
KRV_EXPORT(Property, FlankModification_Get_HelixHand, PropertyGet<&FlankModification::HelixHand>)
KRV_EXPORT(Property, FlankModification_Let_HelixHand, krv::modification::exports::SetHelixHand)
KRV_FLANK_FIELD(EvalWidth)
KRV_FLANK_FIELD(JudgeLow)
KRV_FLANK_FIELD(JudgeHigh)
KRV_FLANK_FIELD(LeadMeasDia2)
KRV_FLANK_FIELD(LeadMeasDia3)
KRV_FLANK_FIELD(LeadMeasDia1)
KRV_FLANK_FIELD(NormalModule)
KRV_FLANK_FIELD(ProfileEvalDia2)
KRV_FLANK_FIELD(ProfileEvalDia1)
KRV_FLANK_FIELD(SectionPos2)
KRV_FLANK_FIELD(SectionPos3)
KRV_FLANK_FIELD(SectionPos1)
KRV_FLANK_FIELD(FaceWidth)
KRV_FLANK_FIELD(CrowningEnd2)
KRV_FLANK_FIELD(CrowningEnd1)
KRV_FLANK_FIELD(Teeth)
KRV_EXPORT_PASSING_ERROR(FlankModification_HelixAngleRad, MemberCall<&FlankModification::HelixAngleRad>::Call)
KRV_EXPORT(ClassMember, FlankModification_LeadTable, MemberCall<&FlankModification::LeadTable>::Call)
KRV_EXPORT(ClassMember, FlankModification_LeadCurves, MemberCall<&FlankModification::LeadCurves>::Call)
KRV_EXPORT(ClassMember, FlankModification_JudgeLines, MemberCall<&FlankModification::JudgeLines>::Call)
KRV_EXPORT(ClassMember, FlankModification_TipRootLeads, MemberCall<&FlankModification::TipRootLeads>::Call)
KRV_EXPORT(ClassMember, FlankModification_ProfileWithLead, MemberCall<&FlankModification::ProfileWithLead>::Call)
KRV_EXPORT(ClassMember, FlankModification_ProfileSlopes, MemberCall<&FlankModification::ProfileSlopes>::Call)
KRV_EXPORT(ClassMember, FlankModification_BiasTable, MemberCall<&FlankModification::BiasTable>::Call)
KRV_EXPORT(ClassMember, FlankModification_PhaseAngle, MemberCall<&FlankModification::PhaseAngle>::Call)
KRV_EXPORT(ClassMember, FlankModification_LeadDeviationAt, MemberCall<&FlankModification::LeadDeviationAt>::Call)
KRV_EXPORT(ClassMember, FlankModification_CrowningRadius, MemberCall<&FlankModification::CrowningRadius>::Call)
KRV_EXPORT(ClassMember, FlankModification_SlopeAt, MemberCall<&FlankModification::SlopeAt>::Call)
KRV_EXPORT_PASSING_ERROR(FlankModification_CorrectedLead, MemberCall<&FlankModification::CorrectedLead>::Call)

#define KRV_ANGLE_FIELD(field)                                                   \
  KRV_EXPORT(Property, AngleData_Get_##field, PropertyGet<&AngleData::field>) \
  KRV_EXPORT(Property, AngleData_Let_##field, PropertyLet<&AngleData::field>)
KRV_ANGLE_FIELD(FirstAngle)
KRV_ANGLE_FIELD(Integer1)
KRV_ANGLE_FIELD(Integer2)
KRV_ANGLE_FIELD(Double1)
KRV_ANGLE_FIELD(Double2)
KRV_ANGLE_FIELD(Integer3)
KRV_ANGLE_FIELD(Integer4)
KRV_ANGLE_FIELD(Double3)
KRV_ANGLE_FIELD(Double4)
KRV_ANGLE_FIELD(Double5)
KRV_ANGLE_FIELD(Double6)
KRV_ANGLE_FIELD(LastAngle)
KRV_EXPORT_PASSING_ERROR(AngleData_LastAngleRad, MemberCall<&AngleData::LastAngleRad>::Call)
KRV_EXPORT_PASSING_ERROR(AngleData_FirstAngleRad, MemberCall<&AngleData::FirstAngleRad>::Call)

// ProfileModificationSheet, the module of wsProfileModification: its commands end quietly on
// an error (a flank's failure has shown its own box).
KRV_EXPORT(Command, ProfileModificationSheet_CalculateProfileShape, krv::modification::CalculateProfileShape)
KRV_EXPORT(Command, ProfileModificationSheet_RunProfileShapeCalculation, krv::modification::RunProfileShapeCalculation)
KRV_EXPORT(Command, ProfileModificationSheet_CalcFlankShape, krv::modification::CalcFlankShape)
KRV_EXPORT(Command, ProfileModificationSheet_LayoutProfileTable, krv::modification::LayoutProfileTable)
KRV_EXPORT(Command, ProfileModificationSheet_WriteFlankPoints, krv::modification::WriteFlankPoints)
KRV_EXPORT(Command, ProfileModificationSheet_ScaleProfileLRCharts, krv::modification::ScaleProfileLRCharts)
KRV_EXPORT(Command, ProfileModificationSheet_OpenProfileAxisForm, krv::modification::OpenProfileAxisForm)
KRV_EXPORT(Command, ProfileModificationSheet_ClearProfileResultTable, krv::modification::ClearProfileResultTable)

// The module of wsLeadModification: its commands end quietly on an error.
KRV_EXPORT(Command, wsLeadModification_ReflectMeasurement, krv::modification::ReflectMeasurement)
KRV_EXPORT(Command, wsLeadModification_CheckLeadRange, krv::modification::CheckLeadRange)
KRV_EXPORT(Command, wsLeadModification_CheckProfileDataCount, krv::modification::CheckProfileDataCount)
KRV_EXPORT(Command, wsLeadModification_ScaleProfileCharts, krv::modification::ScaleProfileCharts)
KRV_EXPORT(Command, wsLeadModification_ScaleLeadCharts, krv::modification::ScaleLeadCharts)
KRV_EXPORT(Command, wsLeadModification_OpenLeadProfAxisForm, krv::modification::OpenLeadProfAxisForm)
KRV_EXPORT(Command, wsLeadModification_OpenLeadLeadAxisForm, krv::modification::OpenLeadLeadAxisForm)
KRV_EXPORT(Command, wsLeadModification_ClearMeasurementData, krv::modification::ClearMeasurementData)

// The module of wsMeasurementInput: the three derive commands.
KRV_EXPORT(Command, wsMeasurementInput_DeriveTwoPointValues, krv::modification::DeriveTwoPointValues)
KRV_EXPORT(Command, wsMeasurementInput_DeriveThreePointValues, krv::modification::DeriveThreePointValues)
KRV_EXPORT(Command, wsMeasurementInput_DeriveLeadMeasDiameters, krv::modification::DeriveLeadMeasDiameters)

// The module of wsAdjustNcOutput: the change event of the sheet, IsIntersect (#VALUE! on an
// error), the copy from the hob sheet, the deviation sheet, the events switch and the sign of
// the hand that the lead formula O15 takes (#VALUE! for a text that is no hand).
KRV_EXPORT(DocumentEvent, wsAdjustNcOutput_Worksheet_Change, krv::modification::OnThicknessKindChange)
KRV_EXPORT(Command, wsAdjustNcOutput_OnThicknessKindChange, krv::modification::OnThicknessKindChange)
KRV_EXPORT(WorksheetFunction, wsAdjustNcOutput_IsIntersect, krv::modification::IsIntersect)
KRV_EXPORT(Command, wsAdjustNcOutput_CopyFromHobSheet, krv::modification::CopyFromHobSheet)
KRV_EXPORT(Command, wsAdjustNcOutput_ShowDeviationCalcSheet, krv::modification::ShowDeviationCalcSheet)
KRV_EXPORT(Command, wsAdjustNcOutput_EnableEventsOn, krv::frame::EnableEventsOn)
KRV_EXPORT(WorksheetFunction, wsAdjustNcOutput_HelixHandSign, krv::modification::HelixHandSign)

namespace {

// The modification sheets take the finishing positions from the generation driver; the
// library joins the two from its load on.
struct CalcGenerationInstaller {
  // The constructor runs during the library's static initialisation, before the host can call any
  // export, so the modification code finds CalcGeneration installed from its first call. The
  // lambda captures nothing and calls krv::generation::CalcGeneration afresh on every use,
  // returning its result. Nothing is computed or cached at install time.
  CalcGenerationInstaller() {
    krv::modification::InstallCalcGeneration([] { return krv::generation::CalcGeneration(); });
  }
  // Installing nullptr when static objects are destroyed at unload unhooks the modification code
  // from the generation driver. That way it is not left holding the driver past the library's
  // lifetime.
  ~CalcGenerationInstaller() { krv::modification::InstallCalcGeneration(nullptr); }
};
// The object is never read. It exists only for the install done by its constructor and the removal
// done by its destructor. Being in the unnamed namespace, it has internal linkage and is not
// exported. Deleting it would leave InstallCalcGeneration uncalled, so the modification sheets
// would have no finishing-position source.
const CalcGenerationInstaller calc_generation_installer;

}  // namespace
