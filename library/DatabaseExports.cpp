// Exports of the machining database: the shared connection (DbConnection), the table set-up
// and master rows (DbSetup), and the database set-up form (registry form 5). Procedures end
// quietly on an error; the builders and the two checks return #VALUE! instead.
#include "database/DatabaseSetupForm.h"
#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/PostProgramTable.h"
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
