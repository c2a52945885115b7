// Exports of the job archive: the job record and save (JobSaveModule) and the own job list
// (JobList). Commands end quietly on an error; the two checks return #VALUE! instead.
#include "archive/JobList.h"
#include "archive/JobListButtons.h"
#include "archive/JobLoad.h"
#include "archive/JobRecord.h"
#include "archive/JobSave.h"
#include "frame/Export.h"

KRV_EXPORT(Command, JobSaveModule_GatherJobCells, krv::archive::GatherJobCells)
KRV_EXPORT(Command, JobSaveModule_SaveJobToDatabase, krv::archive::SaveJobToDatabase)
KRV_EXPORT(WorksheetFunction, JobSaveModule_CheckStoredJobChanges, krv::archive::CheckStoredJobChanges)
KRV_EXPORT(WorksheetFunction, JobSaveModule_CheckJobUpdateTime, krv::archive::CheckJobUpdateTime)
KRV_EXPORT(Command, JobSaveModule_InsertNewJobRow, krv::archive::InsertNewJobRow)
KRV_EXPORT(Command, JobSaveModule_UpdateJobRow, krv::archive::UpdateJobRow)

KRV_EXPORT(Command, JobList_FillJobList, krv::archive::FillJobList)
KRV_EXPORT(Command, JobList_SortJobListByUpdateTime, krv::archive::SortJobListByUpdateTime)
KRV_EXPORT(Command, JobList_FillCustomerList, krv::archive::FillCustomerList)
KRV_EXPORT(Command, JobList_ShowOwnListBanner, krv::archive::ShowOwnListBanner)
KRV_EXPORT(Command, JobList_GetSelectedJobId, krv::archive::GetSelectedJobId)
KRV_EXPORT(Command, JobList_DeleteJob, krv::archive::DeleteJob)

// JobList's load of a saved job and the one-tooth window of the hob drawing.
KRV_EXPORT(Command, JobList_LoadJob, krv::archive::LoadJob)
KRV_EXPORT(Command, JobList_FitHobToothWindow, krv::archive::FitHobToothWindow)

// NavigationModule: the sibling product's list and load. The procedures that JobList has
// too carry the module prefix like every other export.
KRV_EXPORT(Command, NavigationModule_FillTzbJobList, krv::archive::FillTzbJobList)
KRV_EXPORT(Command, NavigationModule_FillTzbCustomerList, krv::archive::FillTzbCustomerList)
KRV_EXPORT(Command, NavigationModule_ShowTzbListBanner, krv::archive::ShowTzbListBanner)
KRV_EXPORT(Command, NavigationModule_GetSelectedJobId, krv::archive::GetSelectedTzbJobId)
KRV_EXPORT(Command, NavigationModule_FitHobToothWindow, krv::archive::FitHobToothWindow)
KRV_EXPORT(Command, NavigationModule_LoadTzbJob, krv::archive::LoadTzbJob)

// The job-list sheet's own module: its three buttons.
KRV_EXPORT(Command, wsJobList_SwitchJobList, krv::archive::SwitchJobList)
KRV_EXPORT(Command, wsJobList_LoadSelectedJob, krv::archive::LoadSelectedJob)
KRV_EXPORT(Command, wsJobList_DeleteSelectedJob, krv::archive::DeleteSelectedJob)
// The buttons' click events, as the sheet raises them.
KRV_EXPORT(DocumentEvent, wsJobList_CommandButton1_Click, krv::archive::SwitchJobList)
KRV_EXPORT(DocumentEvent, wsJobList_CommandButton2_Click, krv::archive::LoadSelectedJob)
KRV_EXPORT(DocumentEvent, wsJobList_CommandButton3_Click, krv::archive::DeleteSelectedJob)
