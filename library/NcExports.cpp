// Exports of NC program output: ProcessConditions (registry class 12), the pass plan; the NC
// output settings store (module NcOutputSettings); the NC output form (registry form 0).
#include "frame/Export.h"
#include "nc/CoordNcProgram.h"
#include "nc/MachiningTimeModule.h"
#include "nc/MainNcProgram.h"
#include "nc/NcCreate.h"
#include "nc/NcFileExport.h"
#include "nc/NcOutputForm.h"
#include "nc/NcOutputSettings.h"
#include "nc/NcWordReader.h"
#include "nc/ProcessConditions.h"

// ProcessConditions: factory and release, the public fields, the write-only properties, the
// plan procedures and the thirty output getters.
KRV_EXPORT(Factory, ProcessConditions_Initialize, krv::frame::NoStep<krv::nc::ProcessConditions>)
KRV_EXPORT(Release, ProcessConditions_Terminate, krv::frame::NoStep<krv::nc::ProcessConditions>)
KRV_EXPORT(Property, ProcessConditions_Get_TwoStageR1, krv::frame::PropertyGet<&krv::nc::ProcessConditions::TwoStageR1>)
KRV_EXPORT(Property, ProcessConditions_Let_TwoStageR1, krv::frame::PropertyLet<&krv::nc::ProcessConditions::TwoStageR1>)
KRV_EXPORT(Property, ProcessConditions_Get_TwoStageR2, krv::frame::PropertyGet<&krv::nc::ProcessConditions::TwoStageR2>)
KRV_EXPORT(Property, ProcessConditions_Let_TwoStageR2, krv::frame::PropertyLet<&krv::nc::ProcessConditions::TwoStageR2>)
KRV_EXPORT(Property, ProcessConditions_Get_TwoStageS, krv::frame::PropertyGet<&krv::nc::ProcessConditions::TwoStageS>)
KRV_EXPORT(Property, ProcessConditions_Let_TwoStageS, krv::frame::PropertyLet<&krv::nc::ProcessConditions::TwoStageS>)
KRV_EXPORT(Property, ProcessConditions_Get_FinalValueR1, krv::frame::PropertyGet<&krv::nc::ProcessConditions::FinalValueR1>)
KRV_EXPORT(Property, ProcessConditions_Let_FinalValueR1, krv::frame::PropertyLet<&krv::nc::ProcessConditions::FinalValueR1>)
KRV_EXPORT(Property, ProcessConditions_Get_FinalValueR2, krv::frame::PropertyGet<&krv::nc::ProcessConditions::FinalValueR2>)
KRV_EXPORT(Property, ProcessConditions_Let_FinalValueR2, krv::frame::PropertyLet<&krv::nc::ProcessConditions::FinalValueR2>)
KRV_EXPORT(Property, ProcessConditions_Get_FinalValueS, krv::frame::PropertyGet<&krv::nc::ProcessConditions::FinalValueS>)
KRV_EXPORT(Property, ProcessConditions_Let_FinalValueS, krv::frame::PropertyLet<&krv::nc::ProcessConditions::FinalValueS>)
KRV_EXPORT(Property, ProcessConditions_Get_UseR1, krv::frame::PropertyGet<&krv::nc::ProcessConditions::UseR1>)
KRV_EXPORT(Property, ProcessConditions_Let_UseR1, krv::frame::PropertyLet<&krv::nc::ProcessConditions::UseR1>)
KRV_EXPORT(Property, ProcessConditions_Get_UseR2, krv::frame::PropertyGet<&krv::nc::ProcessConditions::UseR2>)
KRV_EXPORT(Property, ProcessConditions_Let_UseR2, krv::frame::PropertyLet<&krv::nc::ProcessConditions::UseR2>)
KRV_EXPORT(Property, ProcessConditions_Get_UseS, krv::frame::PropertyGet<&krv::nc::ProcessConditions::UseS>)
KRV_EXPORT(Property, ProcessConditions_Let_UseS, krv::frame::PropertyLet<&krv::nc::ProcessConditions::UseS>)
KRV_EXPORT(Property, ProcessConditions_Get_StartValue, krv::frame::PropertyGet<&krv::nc::ProcessConditions::StartValue>)
KRV_EXPORT(Property, ProcessConditions_Let_StartValue, krv::frame::PropertyLet<&krv::nc::ProcessConditions::StartValue>)
KRV_EXPORT(Property, ProcessConditions_Let_DirectionR2, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetDirectionR2>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_DirectionR1, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetDirectionR1>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_DirectionS, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetDirectionS>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_Cut1R2, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetCut1R2>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_Cut1R1, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetCut1R1>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_Cut1S, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetCut1S>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_Start1R2, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetStart1R2>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_Start1R1, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetStart1R1>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_Start1S, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetStart1S>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_SwitchR2, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetSwitchR2>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_SwitchR1, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetSwitchR1>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_SwitchS, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetSwitchS>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_Cut2R2, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetCut2R2>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_Cut2R1, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetCut2R1>::Call)
KRV_EXPORT(Property, ProcessConditions_Let_Cut2S, krv::frame::MemberCall<&krv::nc::ProcessConditions::SetCut2S>::Call)
KRV_EXPORT(ClassMember, ProcessConditions_Calculate, krv::frame::MemberCall<&krv::nc::ProcessConditions::Calculate>::Call)
KRV_EXPORT(ClassMember, ProcessConditions_PlanTwoStages, krv::frame::MemberCall<&krv::nc::ProcessConditions::PlanTwoStages>::Call)
KRV_EXPORT(ClassMember, ProcessConditions_PlanOneStage, krv::frame::MemberCall<&krv::nc::ProcessConditions::PlanOneStage>::Call)
KRV_EXPORT(ClassMember, ProcessConditions_PlanNone, krv::frame::MemberCall<&krv::nc::ProcessConditions::PlanNone>::Call)
KRV_EXPORT(ClassMember, ProcessConditions_RoundUpTo, krv::frame::MemberCall<&krv::nc::ProcessConditions::RoundUpTo>::Call)
KRV_EXPORT(Property, ProcessConditions_Get_dir_R2_1, krv::nc::OutputOf<krv::nc::Process::R2, krv::nc::Quantity::dir, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_dir_R2_2, krv::nc::OutputOf<krv::nc::Process::R2, krv::nc::Quantity::dir, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_dir_R1_1, krv::nc::OutputOf<krv::nc::Process::R1, krv::nc::Quantity::dir, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_dir_R1_2, krv::nc::OutputOf<krv::nc::Process::R1, krv::nc::Quantity::dir, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_dir_S_1, krv::nc::OutputOf<krv::nc::Process::S, krv::nc::Quantity::dir, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_dir_S_2, krv::nc::OutputOf<krv::nc::Process::S, krv::nc::Quantity::dir, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_a_R2_1, krv::nc::OutputOf<krv::nc::Process::R2, krv::nc::Quantity::a, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_a_R2_2, krv::nc::OutputOf<krv::nc::Process::R2, krv::nc::Quantity::a, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_a_R1_1, krv::nc::OutputOf<krv::nc::Process::R1, krv::nc::Quantity::a, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_a_R1_2, krv::nc::OutputOf<krv::nc::Process::R1, krv::nc::Quantity::a, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_a_S_1, krv::nc::OutputOf<krv::nc::Process::S, krv::nc::Quantity::a, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_a_S_2, krv::nc::OutputOf<krv::nc::Process::S, krv::nc::Quantity::a, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_sd_R2_1, krv::nc::OutputOf<krv::nc::Process::R2, krv::nc::Quantity::sd, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_sd_R2_2, krv::nc::OutputOf<krv::nc::Process::R2, krv::nc::Quantity::sd, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_sd_R1_1, krv::nc::OutputOf<krv::nc::Process::R1, krv::nc::Quantity::sd, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_sd_R1_2, krv::nc::OutputOf<krv::nc::Process::R1, krv::nc::Quantity::sd, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_sd_S_1, krv::nc::OutputOf<krv::nc::Process::S, krv::nc::Quantity::sd, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_sd_S_2, krv::nc::OutputOf<krv::nc::Process::S, krv::nc::Quantity::sd, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_fd_R2_1, krv::nc::OutputOf<krv::nc::Process::R2, krv::nc::Quantity::fd, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_fd_R2_2, krv::nc::OutputOf<krv::nc::Process::R2, krv::nc::Quantity::fd, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_fd_R1_1, krv::nc::OutputOf<krv::nc::Process::R1, krv::nc::Quantity::fd, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_fd_R1_2, krv::nc::OutputOf<krv::nc::Process::R1, krv::nc::Quantity::fd, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_fd_S_1, krv::nc::OutputOf<krv::nc::Process::S, krv::nc::Quantity::fd, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_fd_S_2, krv::nc::OutputOf<krv::nc::Process::S, krv::nc::Quantity::fd, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_pass_R2_1, krv::nc::OutputOf<krv::nc::Process::R2, krv::nc::Quantity::pass, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_pass_R2_2, krv::nc::OutputOf<krv::nc::Process::R2, krv::nc::Quantity::pass, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_pass_R1_1, krv::nc::OutputOf<krv::nc::Process::R1, krv::nc::Quantity::pass, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_pass_R1_2, krv::nc::OutputOf<krv::nc::Process::R1, krv::nc::Quantity::pass, 2>)
KRV_EXPORT(Property, ProcessConditions_Get_pass_S_1, krv::nc::OutputOf<krv::nc::Process::S, krv::nc::Quantity::pass, 1>)
KRV_EXPORT(Property, ProcessConditions_Get_pass_S_2, krv::nc::OutputOf<krv::nc::Process::S, krv::nc::Quantity::pass, 2>)

// NcOutputSettings: the settings store and the form's lists.
KRV_EXPORT(Command, NcOutputSettings_ShowNcOutputForm, krv::nc::ShowNcOutputForm)
KRV_EXPORT(Command, NcOutputSettings_LoadNcSettings, krv::nc::LoadNcSettings)
KRV_EXPORT(Command, NcOutputSettings_MarkComputedProcesses, krv::nc::MarkComputedProcesses)
KRV_EXPORT(Command, NcOutputSettings_FillProcessCombos, krv::nc::FillProcessCombos)
KRV_EXPORT(Command, NcOutputSettings_FillSettingLists, krv::nc::FillSettingLists)
KRV_EXPORT(Command, NcOutputSettings_EnableProcessBoxes, krv::nc::EnableProcessBoxes)
KRV_EXPORT(Command, NcOutputSettings_ShowPassPlan, krv::nc::ShowPassPlan)
KRV_EXPORT(Command, NcOutputSettings_ReadMacroVariableNames, krv::nc::ReadMacroVariableNames)

// NcOutputForm, registry form 0: initialisation, termination, QueryClose, the control events
// and the form's procedures, each with the form object as its first argument.
KRV_EXPORT(FormInit, NcOutputForm_Initialize, krv::nc::NcOutputFormInitialize)
KRV_EXPORT(DocumentEvent, NcOutputForm_Terminate, krv::nc::NcOutputFormTerminate)
KRV_EXPORT(DocumentEvent, NcOutputForm_QueryClose, krv::nc::OnQueryClose)
KRV_EXPORT(Command, NcOutputForm_SaveFormToSheet, krv::nc::SaveFormToSheet)
KRV_EXPORT(DocumentEvent, NcOutputForm_ComboBox1_Change, krv::nc::OnStageListChange<1>)
KRV_EXPORT(DocumentEvent, NcOutputForm_ComboBox2_Change, krv::nc::OnStageListChange<2>)
KRV_EXPORT(DocumentEvent, NcOutputForm_ComboBox3_Change, krv::nc::OnStageListChange<3>)
KRV_EXPORT(DocumentEvent, NcOutputForm_ComboBox4_Change, krv::nc::OnStageListChange<4>)
KRV_EXPORT(DocumentEvent, NcOutputForm_ComboBox5_Change, krv::nc::OnStageListChange<5>)
KRV_EXPORT(DocumentEvent, NcOutputForm_ComboBox6_Change, krv::nc::OnStageListChange<6>)
KRV_EXPORT(DocumentEvent, NcOutputForm_ComboBox7_Change, krv::nc::OnStageListChange<7>)
KRV_EXPORT(DocumentEvent, NcOutputForm_ComboBox8_Change, krv::nc::OnStageListChange<8>)
KRV_EXPORT(DocumentEvent, NcOutputForm_ComboBox9_Change, krv::nc::OnStageListChange<9>)
KRV_EXPORT(DocumentEvent, NcOutputForm_ToggleButton1_Change, krv::nc::OnToggleChange<1>)
KRV_EXPORT(DocumentEvent, NcOutputForm_ToggleButton2_Change, krv::nc::OnToggleChange<2>)
KRV_EXPORT(DocumentEvent, NcOutputForm_ToggleButton3_Change, krv::nc::OnToggleChange<3>)
KRV_EXPORT(DocumentEvent, NcOutputForm_CheckBox1_Change, krv::nc::OnProcessCheckChange)
KRV_EXPORT(DocumentEvent, NcOutputForm_CheckBox2_Change, krv::nc::OnProcessCheckChange)
KRV_EXPORT(DocumentEvent, NcOutputForm_CheckBox3_Change, krv::nc::OnProcessCheckChange)
KRV_EXPORT(DocumentEvent, NcOutputForm_OptionButton1_Click, krv::nc::OnAlignmentClick<1>)
KRV_EXPORT(DocumentEvent, NcOutputForm_OptionButton2_Click, krv::nc::OnAlignmentClick<2>)
KRV_EXPORT(DocumentEvent, NcOutputForm_OptionButton3_Click, krv::nc::OnAlignmentClick<3>)
KRV_EXPORT(DocumentEvent, NcOutputForm_CheckBox_isCentering_Change, krv::nc::OnCenteringChange)
KRV_EXPORT(DocumentEvent, NcOutputForm_CommandButton_Create_Click, krv::nc::OnCreateClick)

// The configuration list buttons and the record check (load, add, save, delete, check).
KRV_EXPORT(Command, NcOutputForm_OnLoadPost, krv::nc::OnLoadPost)
KRV_EXPORT(Command, NcOutputForm_OnAddPost, krv::nc::OnAddPost)
KRV_EXPORT(Command, NcOutputForm_OnSavePost, krv::nc::OnSavePost)
KRV_EXPORT(Command, NcOutputForm_OnDeletePost, krv::nc::OnDeletePost)
KRV_EXPORT(Command, NcOutputForm_CheckRecordMissing, krv::nc::CheckRecordMissing)
KRV_EXPORT(DocumentEvent, NcOutputForm_CommandButton_LoadPost_Click, krv::nc::OnLoadPost)
KRV_EXPORT(DocumentEvent, NcOutputForm_CommandButton_AddPost_Click, krv::nc::OnAddPost)
KRV_EXPORT(DocumentEvent, NcOutputForm_CommandButton_SavePost_Click, krv::nc::OnSavePost)
KRV_EXPORT(DocumentEvent, NcOutputForm_CommandButton_DeletePost_Click, krv::nc::OnDeletePost)

// NcWordReader: the block word reader, three worksheet functions and the test macro.
KRV_EXPORT(WorksheetFunction, NcWordReader_GetNcWord, krv::nc::GetNcWord)
KRV_EXPORT(WorksheetFunction, NcWordReader_NcWordValue, krv::nc::NcWordValue)
KRV_EXPORT(WorksheetFunction, NcWordReader_NcWordString, krv::nc::NcWordString)
KRV_EXPORT(Command, NcWordReader_TestNcWordValue, krv::nc::TestNcWordValue)

// CoordNcProgram: the coordinate sub-programs on "座標情報NCﾌﾟﾛｸﾞﾗﾑ".
KRV_EXPORT(Command, CoordNcProgram_CreateCoordNcPrograms, krv::nc::CreateCoordNcPrograms)
KRV_EXPORT(Command, CoordNcProgram_WriteCoordNcPrograms, krv::nc::WriteCoordNcPrograms)
KRV_EXPORT(Command, CoordNcProgram_WriteCoordKind, krv::nc::WriteCoordKind)
KRV_EXPORT(Command, CoordNcProgram_WriteRoughCoordProgram, krv::nc::WriteRoughCoordProgram)
KRV_EXPORT(Command, CoordNcProgram_WriteFinishCoordProgram, krv::nc::WriteFinishCoordProgram)
KRV_EXPORT(Command, CoordNcProgram_WriteAlignmentCoordProgram, krv::nc::WriteAlignmentCoordProgram)
KRV_EXPORT(Command, CoordNcProgram_CollectCoordInputs, krv::nc::CollectCoordInputs)
KRV_EXPORT(Command, CoordNcProgram_ReadCoordPasses, krv::nc::ReadCoordPasses)
KRV_EXPORT(Command, CoordNcProgram_CheckProfileCount, krv::nc::CheckProfileCount)
KRV_EXPORT(WorksheetFunction, CoordNcProgram_FormatSignedFixed, krv::nc::FormatSignedFixed)

// MainNcProgram: the main program on "ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ"; four worksheet functions.
KRV_EXPORT(Command, MainNcProgram_CreateMainNcProgram, krv::nc::CreateMainNcProgram)
KRV_EXPORT(Command, MainNcProgram_CollectMainProgramInputs, krv::nc::CollectMainProgramInputs)
KRV_EXPORT(Command, MainNcProgram_WriteMainNcProgram, krv::nc::WriteMainNcProgram)
KRV_EXPORT(Command, MainNcProgram_CopyAlignmentBody, krv::nc::CopyAlignmentBody)
KRV_EXPORT(WorksheetFunction, MainNcProgram_ProcessBlockLabel, krv::nc::ProcessBlockLabel)
KRV_EXPORT(WorksheetFunction, MainNcProgram_ProcessCategory, krv::nc::ProcessCategory)
KRV_EXPORT(WorksheetFunction, MainNcProgram_CutDirectionCode, krv::nc::CutDirectionCode)
KRV_EXPORT(WorksheetFunction, MainNcProgram_ProcessPlanValues, krv::nc::ProcessPlanValues)

// NcFileExport: the program sheets written to NC text files.
KRV_EXPORT(Command, NcFileExport_ExportMainNcProgram, krv::nc::ExportMainNcProgram)
KRV_EXPORT(Command, NcFileExport_ExportCoordNcPrograms, krv::nc::ExportCoordNcPrograms)
KRV_EXPORT(Command, NcFileExport_ChooseNcFolder, krv::nc::ChooseNcFolder)
KRV_EXPORT(Command, NcFileExport_WriteNcFile, krv::nc::WriteNcFile)
KRV_EXPORT(WorksheetFunction, NcFileExport_ParseProgramNumber, krv::nc::ParseProgramNumber)
KRV_EXPORT(WorksheetFunction, NcFileExport_IsAlignmentProgramColumn, krv::nc::IsAlignmentProgramColumn)

// The create button's action, installed when the library is loaded; also exported.
KRV_EXPORT(Command, NcOutputForm_CreateNcPrograms, krv::nc::CreateNcPrograms)
namespace {
// Calls InstallCreateNcPrograms with CreateNcPrograms as the initialiser of a namespace-scope
// constant, so the call runs during this file's dynamic initialisation, once, when the library is
// loaded, with no explicit registration call. The returned CreateAction is stored only so the call
// has something to initialise. Nothing reads it, hence [[maybe_unused]]. The language leaves the
// order of this initialisation unspecified relative to other files' namespace-scope objects, so
// their initialisers must not count on the action already being installed.
[[maybe_unused]] const krv::nc::CreateAction kCreateBefore =
    krv::nc::InstallCreateNcPrograms(&krv::nc::CreateNcPrograms);
}  // namespace

// MachiningTimeModule: the machining-time estimate on the pass-plan sheet.
KRV_EXPORT(Command, MachiningTimeModule_ReadProcessConditions, krv::nc::ReadProcessConditions)
KRV_EXPORT(Command, MachiningTimeModule_EstimateMachiningTime, krv::nc::EstimateMachiningTime)
