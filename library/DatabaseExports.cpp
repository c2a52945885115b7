// Exports of the machining database: the shared connection (DbConnection), the table set-up
// and master rows (DbSetup), and the database set-up form (registry form 5). Procedures end
// quietly on an error; the builders and the two checks return #VALUE! instead.
#include "database/DatabaseSetupForm.h"
#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/PostProgramTable.h"
#include "database/EndmillForm.h"
#include "database/EndmillTable.h"
#include "frame/EndmillPicker.h"
#include "frame/Export.h"

KRV_EXPORT(Command, DbConnection_OpenSettingsDb, krv::database::OpenSettingsDb)
KRV_EXPORT(Command, DbConnection_OpenMachiningDb, krv::database::OpenMachiningDb)
KRV_EXPORT(Command, DbConnection_CloseDb, krv::database::CloseDb)
KRV_EXPORT(Command, DbConnection_ChooseDbFile, krv::database::ChooseDbFile)
KRV_EXPORT(WorksheetFunction, DbConnection_BuildInsertSql, krv::database::BuildInsertSql)
KRV_EXPORT(WorksheetFunction, DbConnection_BuildUpdateSql, krv::database::BuildUpdateSql)

KRV_EXPORT(WorksheetFunction, DbSetup_TableExists, krv::database::TableExists)
KRV_EXPORT(Command, DbSetup_CreatePostTable, krv::database::CreatePostTable)
KRV_EXPORT(Command, DbSetup_CreateAllDataTable, krv::database::CreateAllDataTable)
KRV_EXPORT(WorksheetFunction, DbSetup_RecordExists, krv::database::RecordExists)
KRV_EXPORT(Command, DbSetup_AddFanucMasterPost, krv::database::AddFanucMasterPost)
KRV_EXPORT(Command, DbSetup_AddMeldasMasterPost, krv::database::AddMeldasMasterPost)

// DatabaseSetupForm, registry form 5: its initialisation, the clicks of its four buttons and
// its termination, each with the form object as argument.
KRV_EXPORT(FormInit, DatabaseSetupForm_Initialize, krv::database::DatabaseSetupFormInitialize)
KRV_EXPORT(DocumentEvent, DatabaseSetupForm_CommandButton1_Click, krv::database::OnCreatePostTableClick)
KRV_EXPORT(DocumentEvent, DatabaseSetupForm_CommandButton2_Click, krv::database::OnCreateAllDataTableClick)
KRV_EXPORT(DocumentEvent, DatabaseSetupForm_CommandButton3_Click, krv::database::OnAddFanucMasterClick)
KRV_EXPORT(DocumentEvent, DatabaseSetupForm_CommandButton4_Click, krv::database::OnAddMeldasMasterClick)
KRV_EXPORT(DocumentEvent, DatabaseSetupForm_Terminate, krv::database::DatabaseSetupFormTerminate)

// PostProgramTable: the post-processor configurations and the NC output form's controls.
KRV_EXPORT(Command, PostProgramTable_FillPostList, krv::database::FillPostList)
KRV_EXPORT(WorksheetFunction, PostProgramTable_PostNameExists, krv::database::PostNameExists)
KRV_EXPORT(Command, PostProgramTable_LoadPost, krv::database::LoadPost)
KRV_EXPORT(Command, PostProgramTable_AddPost, krv::database::AddPost)
KRV_EXPORT(Command, PostProgramTable_SavePost, krv::database::SavePost)
KRV_EXPORT(Command, PostProgramTable_UpdatePostRecord, krv::database::UpdatePostRecord)
KRV_EXPORT(Command, PostProgramTable_DeletePost, krv::database::DeletePost)
KRV_EXPORT(Command, PostProgramTable_ClearPostForm, krv::database::ClearPostForm)
// EndmillTable: the end-mill editor on the default instance of the end-mill form.
KRV_EXPORT(Command, EndmillTable_InitEndmillForm, krv::database::InitEndmillForm)
KRV_EXPORT(Command, EndmillTable_LoadEndmill, krv::database::LoadEndmill)
KRV_EXPORT(Command, EndmillTable_UpdateEndmillRecord, krv::database::UpdateEndmillRecord)
KRV_EXPORT(Command, EndmillTable_AddEndmill, krv::database::AddEndmill)
KRV_EXPORT(Command, EndmillTable_SaveEndmill, krv::database::SaveEndmill)
KRV_EXPORT(Command, EndmillTable_DeleteEndmill, krv::database::DeleteEndmill)
KRV_EXPORT(Command, EndmillTable_ClearEndmillForm, krv::database::ClearEndmillForm)
KRV_EXPORT(Command, EndmillTable_FilterEndmillList, krv::database::FilterEndmillList)

// EndmillForm, registry form 7: its members and handlers with the form object as first
// argument (CheckRecordMissing is the form's own; the NC output form has another), the
// events of its buttons and filter lists, its initialisation and termination.
KRV_EXPORT(Command, EndmillForm_CheckRecordMissing, krv::database::CheckRecordMissing)
KRV_EXPORT(Command, EndmillForm_ApplyEndmillToSheet, krv::database::ApplyEndmillToSheet)
KRV_EXPORT(Command, EndmillForm_OnLoadEndmill, krv::database::OnLoadEndmill)
KRV_EXPORT(Command, EndmillForm_OnAddEndmill, krv::database::OnAddEndmill)
KRV_EXPORT(Command, EndmillForm_OnSaveEndmill, krv::database::OnSaveEndmill)
KRV_EXPORT(Command, EndmillForm_OnDeleteEndmill, krv::database::OnDeleteEndmill)
KRV_EXPORT(Command, EndmillForm_OnApplyEndmill, krv::database::OnApplyEndmill)
KRV_EXPORT(Command, EndmillForm_OnEndmillFilterChange, krv::database::OnEndmillFilterChange)
KRV_EXPORT(FormInit, EndmillForm_Initialize, krv::database::EndmillFormInitialize)
KRV_EXPORT(DocumentEvent, EndmillForm_CommandButton1_Click, krv::database::OnLoadEndmill)
KRV_EXPORT(DocumentEvent, EndmillForm_CommandButton2_Click, krv::database::OnAddEndmill)
KRV_EXPORT(DocumentEvent, EndmillForm_CommandButton3_Click, krv::database::OnSaveEndmill)
KRV_EXPORT(DocumentEvent, EndmillForm_CommandButton4_Click, krv::database::OnDeleteEndmill)
KRV_EXPORT(DocumentEvent, EndmillForm_CommandButton5_Click, krv::database::OnApplyEndmill)
KRV_EXPORT(DocumentEvent, EndmillForm_ComboBox4_AfterUpdate, krv::database::OnEndmillFilterChange)
KRV_EXPORT(DocumentEvent, EndmillForm_ComboBox5_AfterUpdate, krv::database::OnEndmillFilterChange)
KRV_EXPORT(DocumentEvent, EndmillForm_ComboBox6_AfterUpdate, krv::database::OnEndmillFilterChange)
KRV_EXPORT(DocumentEvent, EndmillForm_ComboBox7_AfterUpdate, krv::database::OnEndmillFilterChange)
KRV_EXPORT(DocumentEvent, EndmillForm_Terminate, krv::database::EndmillFormTerminate)

namespace {

// The end-mill launcher of the generation sheets reaches the form through the frame's
// declared service; the machining database is its implementation from the library's load on.
struct EndmillPickerInstaller {
  EndmillPickerInstaller() {
    krv::frame::InstallEndmillPicker(&krv::database::EndmillPickerService());
  }
  ~EndmillPickerInstaller() { krv::frame::InstallEndmillPicker(nullptr); }
};
const EndmillPickerInstaller endmill_picker_installer;

}  // namespace
