// Exports of the hob design: HobProfile, registry class 11: factory and release, the thirteen
// properties (Let ends quietly on an error, Get returns #VALUE!, as class members without and
// with a result do) and every member in source order.
#include "frame/Export.h"
#include "hob/HobProfile.h"

// HobProfile's thirteen properties are wired to a pair of member functions each (Module and
// SetModule, and so on), both routed through MemberCall<...>::Call as ClassMember exports.
// CrowningArc and FlankModification instead bind their fields directly with PropertyGet and
// PropertyLet. Exports whose name has no Get_ or Let_ part are plain members that compute or build
// results. Factory and Release both take NoStep<HobProfile>, so only the export kind tells
// creation from release. Each member pointer must match a member of that exact name on HobProfile,
// so renaming a member breaks this list at compile time.
KRV_EXPORT(Factory, HobProfile_Initialize, krv::frame::NoStep<krv::hob::HobProfile>)
KRV_EXPORT(Release, HobProfile_Terminate, krv::frame::NoStep<krv::hob::HobProfile>)
KRV_EXPORT(ClassMember, HobProfile_Get_Module, krv::frame::MemberCall<&krv::hob::HobProfile::Module>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_Module, krv::frame::MemberCall<&krv::hob::HobProfile::SetModule>::Call)
KRV_EXPORT(ClassMember, HobProfile_Get_PressureAngle, krv::frame::MemberCall<&krv::hob::HobProfile::PressureAngle>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_PressureAngle, krv::frame::MemberCall<&krv::hob::HobProfile::SetPressureAngle>::Call)
KRV_EXPORT(ClassMember, HobProfile_Get_ToolAddendum, krv::frame::MemberCall<&krv::hob::HobProfile::ToolAddendum>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_ToolAddendum, krv::frame::MemberCall<&krv::hob::HobProfile::SetToolAddendum>::Call)
KRV_EXPORT(ClassMember, HobProfile_Get_ToolThickness, krv::frame::MemberCall<&krv::hob::HobProfile::ToolThickness>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_ToolThickness, krv::frame::MemberCall<&krv::hob::HobProfile::SetToolThickness>::Call)
KRV_EXPORT(ClassMember, HobProfile_Get_WholeDepth, krv::frame::MemberCall<&krv::hob::HobProfile::WholeDepth>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_WholeDepth, krv::frame::MemberCall<&krv::hob::HobProfile::SetWholeDepth>::Call)
KRV_EXPORT(ClassMember, HobProfile_Get_TipRadius, krv::frame::MemberCall<&krv::hob::HobProfile::TipRadius>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_TipRadius, krv::frame::MemberCall<&krv::hob::HobProfile::SetTipRadius>::Call)
KRV_EXPORT(ClassMember, HobProfile_Get_TipChamfer, krv::frame::MemberCall<&krv::hob::HobProfile::TipChamfer>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_TipChamfer, krv::frame::MemberCall<&krv::hob::HobProfile::SetTipChamfer>::Call)
KRV_EXPORT(ClassMember, HobProfile_Get_ChamferHeight, krv::frame::MemberCall<&krv::hob::HobProfile::ChamferHeight>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_ChamferHeight, krv::frame::MemberCall<&krv::hob::HobProfile::SetChamferHeight>::Call)
KRV_EXPORT(ClassMember, HobProfile_Get_ChamferAngle, krv::frame::MemberCall<&krv::hob::HobProfile::ChamferAngle>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_ChamferAngle, krv::frame::MemberCall<&krv::hob::HobProfile::SetChamferAngle>::Call)
KRV_EXPORT(ClassMember, HobProfile_Get_Protuberance, krv::frame::MemberCall<&krv::hob::HobProfile::Protuberance>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_Protuberance, krv::frame::MemberCall<&krv::hob::HobProfile::SetProtuberance>::Call)
KRV_EXPORT(ClassMember, HobProfile_Get_ProtuberanceAmount, krv::frame::MemberCall<&krv::hob::HobProfile::ProtuberanceAmount>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_ProtuberanceAmount, krv::frame::MemberCall<&krv::hob::HobProfile::SetProtuberanceAmount>::Call)
KRV_EXPORT(ClassMember, HobProfile_Get_ProtuberanceAngle, krv::frame::MemberCall<&krv::hob::HobProfile::ProtuberanceAngle>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_ProtuberanceAngle, krv::frame::MemberCall<&krv::hob::HobProfile::SetProtuberanceAngle>::Call)
KRV_EXPORT(ClassMember, HobProfile_Get_ProtuberanceHeight, krv::frame::MemberCall<&krv::hob::HobProfile::ProtuberanceHeight>::Call)
KRV_EXPORT(ClassMember, HobProfile_Let_ProtuberanceHeight, krv::frame::MemberCall<&krv::hob::HobProfile::SetProtuberanceHeight>::Call)
KRV_EXPORT(ClassMember, HobProfile_PressureAngleRad, krv::frame::MemberCall<&krv::hob::HobProfile::PressureAngleRad>::Call)
KRV_EXPORT(ClassMember, HobProfile_ChamferAngleRad, krv::frame::MemberCall<&krv::hob::HobProfile::ChamferAngleRad>::Call)
KRV_EXPORT(ClassMember, HobProfile_ProtuberanceAngleRad, krv::frame::MemberCall<&krv::hob::HobProfile::ProtuberanceAngleRad>::Call)
KRV_EXPORT(ClassMember, HobProfile_HalfPitch, krv::frame::MemberCall<&krv::hob::HobProfile::HalfPitch>::Call)
KRV_EXPORT(ClassMember, HobProfile_DatumAddendum, krv::frame::MemberCall<&krv::hob::HobProfile::DatumAddendum>::Call)
KRV_EXPORT(ClassMember, HobProfile_TipWidth, krv::frame::MemberCall<&krv::hob::HobProfile::TipWidth>::Call)
KRV_EXPORT(ClassMember, HobProfile_TipFlatWidth, krv::frame::MemberCall<&krv::hob::HobProfile::TipFlatWidth>::Call)
KRV_EXPORT(ClassMember, HobProfile_MaxTipRadius, krv::frame::MemberCall<&krv::hob::HobProfile::MaxTipRadius>::Call)
KRV_EXPORT(ClassMember, HobProfile_RootHalfWidth, krv::frame::MemberCall<&krv::hob::HobProfile::RootHalfWidth>::Call)
KRV_EXPORT(ClassMember, HobProfile_TipRadiusHeight, krv::frame::MemberCall<&krv::hob::HobProfile::TipRadiusHeight>::Call)
KRV_EXPORT(ClassMember, HobProfile_ProtuberanceRise, krv::frame::MemberCall<&krv::hob::HobProfile::ProtuberanceRise>::Call)
KRV_EXPORT(ClassMember, HobProfile_RootDiameter, krv::frame::MemberCall<&krv::hob::HobProfile::RootDiameter>::Call)
KRV_EXPORT(ClassMember, HobProfile_FormDiameter, krv::frame::MemberCall<&krv::hob::HobProfile::FormDiameter>::Call)
KRV_EXPORT(ClassMember, HobProfile_ChamferStartDiameter, krv::frame::MemberCall<&krv::hob::HobProfile::ChamferStartDiameter>::Call)
KRV_EXPORT(ClassMember, HobProfile_FlankPointAt, krv::frame::MemberCall<&krv::hob::HobProfile::FlankPointAt>::Call)
KRV_EXPORT(ClassMember, HobProfile_ChamferThicknessAt, krv::frame::MemberCall<&krv::hob::HobProfile::ChamferThicknessAt>::Call)
KRV_EXPORT(ClassMember, HobProfile_ChamferHeightFor, krv::frame::MemberCall<&krv::hob::HobProfile::ChamferHeightFor>::Call)
KRV_EXPORT(ClassMember, HobProfile_Undercut, krv::frame::MemberCall<&krv::hob::HobProfile::Undercut>::Call)
KRV_EXPORT(ClassMember, HobProfile_IsInvalid, krv::frame::MemberCall<&krv::hob::HobProfile::IsInvalid>::Call)
KRV_EXPORT(ClassMember, HobProfile_ProfilePoints, krv::frame::MemberCall<&krv::hob::HobProfile::ProfilePoints>::Call)
KRV_EXPORT(ClassMember, HobProfile_TransverseProfile, krv::frame::MemberCall<&krv::hob::HobProfile::TransverseProfile>::Call)
KRV_EXPORT(ClassMember, HobProfile_RackPositions, krv::frame::MemberCall<&krv::hob::HobProfile::RackPositions>::Call)
KRV_EXPORT(ClassMember, HobProfile_GeneratedProfile, krv::frame::MemberCall<&krv::hob::HobProfile::GeneratedProfile>::Call)

// HobProfileSheet: the hob generation drawing. The two readers return the new object, with the
// worksheet-function wrapper (#VALUE! on an error); the commands end quietly on one.
#include "hob/HobProfileSheet.h"

KRV_EXPORT(Command, HobProfileSheet_RunHobProfile, krv::hob::RunHobProfile)
KRV_EXPORT(WorksheetFunction, HobProfileSheet_ReadGearInputs, krv::hob::ReadGearInputs)
KRV_EXPORT(WorksheetFunction, HobProfileSheet_ReadHobInputs, krv::hob::ReadHobInputs)
KRV_EXPORT(Command, HobProfileSheet_FillProfileTable, krv::hob::FillProfileTable)
KRV_EXPORT(Command, HobProfileSheet_ClearProfileTable, krv::hob::ClearProfileTable)
KRV_EXPORT(Command, HobProfileSheet_RefreshGearOnly, krv::hob::RefreshGearOnly)
KRV_EXPORT(Command, HobProfileSheet_UpdateProfileChart, krv::hob::UpdateProfileChart)
KRV_EXPORT(Command, HobProfileSheet_UpdateThicknessLabels, krv::hob::UpdateThicknessLabels)

// The sheet modules of the hob sheet and the rack design sheet: commands behind the buttons
// (the workbook's stubs call them), the hob sheet's change handler and IsIntersect.
#include "hob/HobSheets.h"
#include "host/Range.h"

KRV_EXPORT(Command, wsHobGeneration_UnprotectProfileTable, krv::hob::UnprotectProfileTable)
KRV_EXPORT(DocumentEvent, wsHobGeneration_OnHobThicknessKindChange, krv::hob::OnHobThicknessKindChange)
KRV_EXPORT(WorksheetFunction, wsHobGeneration_IsIntersect, krv::hob::IsIntersect)
KRV_EXPORT(Command, wsHobGeneration_ScaleHobChart, krv::hob::ScaleHobChart)
KRV_EXPORT(Command, wsHobGeneration_ShowHobChartZoom, krv::hob::ShowHobChartZoom)
KRV_EXPORT(Command, wsHobGeneration_ToggleInvoluteSeries, krv::hob::ToggleInvoluteSeries)
KRV_EXPORT(Command, wsHobGeneration_ToggleRackContourSeries, krv::hob::ToggleRackContourSeries)
KRV_EXPORT(Command, wsHobGeneration_ToggleBallSeries, krv::hob::ToggleBallSeries)
KRV_EXPORT(Command, wsHobGeneration_RefreshGear, krv::hob::RefreshGear)
KRV_EXPORT(Command, wsHobGeneration_OpenRackProfileForm, krv::hob::OpenRackProfileForm)
KRV_EXPORT(Command, wsHobGeneration_OpenStockAllowanceForm, krv::hob::OpenStockAllowanceForm)
KRV_EXPORT(Command, wsHobGeneration_SetStandardTipValues, krv::hob::SetStandardTipValues)
KRV_EXPORT(Command, wsHobGeneration_OpenThicknessConversion, krv::hob::OpenThicknessConversion)
KRV_EXPORT(Command, wsHobGeneration_OpenGearDataConversion, krv::hob::OpenGearDataConversion)
KRV_EXPORT(Command, wsHobGeneration_CopyToRackDesign, krv::hob::CopyToRackDesign)

KRV_EXPORT(Command, wsHobRackDesign_DrawHobRack, krv::hob::DrawHobRack)
KRV_EXPORT(Command, wsHobRackDesign_ReadRackDesignInputs, krv::hob::ReadRackDesignInputs)
KRV_EXPORT(Command, wsHobRackDesign_WriteRackPoints, krv::hob::WriteRackPoints)
KRV_EXPORT(Command, wsHobRackDesign_ClearRackPoints, krv::hob::ClearRackPoints)
KRV_EXPORT(Command, wsHobRackDesign_ScaleRackChart, krv::hob::ScaleRackChart)
KRV_EXPORT(Command, wsHobRackDesign_CloseRackDesignSheet, krv::hob::CloseRackDesignSheet)
KRV_EXPORT(Command, wsHobRackDesign_ReflectToHobSheet, krv::hob::ReflectToHobSheet)
KRV_EXPORT(Command, wsHobRackDesign_ChamferHeightForDiameter, krv::hob::ChamferHeightForDiameter)

// RackProfileForm, registry form 4: the form object is the first argument of each.
#include "hob/RackProfileForm.h"

KRV_EXPORT(FormInit, RackProfileForm_Initialize, krv::hob::RackProfileFormInitialize)
KRV_EXPORT(DocumentEvent, RackProfileForm_Terminate, krv::hob::RackProfileFormTerminate)
KRV_EXPORT(Command, RackProfileForm_ShowProfileForm, krv::hob::ShowProfileForm)
KRV_EXPORT(DocumentEvent, RackProfileForm_ComboBox1_Change, krv::hob::FillStandardList)
KRV_EXPORT(DocumentEvent, RackProfileForm_ComboBox2_Change, krv::hob::ApplyStandard)
KRV_EXPORT(DocumentEvent, RackProfileForm_CommandButton1_Click, krv::hob::WriteRackToSheet)
KRV_EXPORT(DocumentEvent, RackProfileForm_CheckBox1_Change, krv::hob::ToggleChamfer)
KRV_EXPORT(DocumentEvent, RackProfileForm_CheckBox2_Change, krv::hob::ToggleProtuberance)
KRV_EXPORT(WorksheetFunction, RackProfileForm_PreShavingAllowance, krv::hob::PreShavingAllowance)
KRV_EXPORT(WorksheetFunction, RackProfileForm_PreGrindingAllowance, krv::hob::PreGrindingAllowance)

// The conversion sheets' modules.
#include "hob/ConversionSheets.h"

KRV_EXPORT(Command, wsGearDataConversion_ReflectGearData, krv::hob::ReflectGearData)
KRV_EXPORT(Command, wsGearDataConversion_CloseGearDataSheet, krv::hob::CloseGearDataSheet)
KRV_EXPORT(Command, wsThicknessConversion_EnableSheetEvents, krv::hob::EnableSheetEvents)
KRV_EXPORT(DocumentEvent, wsThicknessConversion_OnConversionKindChange, krv::hob::OnConversionKindChange)
KRV_EXPORT(WorksheetFunction, wsThicknessConversion_IsIntersect, krv::hob::ConversionIsIntersect)
KRV_EXPORT(Command, wsThicknessConversion_ReflectThicknessToHobSheet, krv::hob::ReflectThicknessToHobSheet)
KRV_EXPORT(Command, wsThicknessConversion_CloseThicknessConversion, krv::hob::CloseThicknessConversion)
