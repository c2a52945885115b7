// Exports of the job archive: the job record and save (JobSaveModule) and the own job list
// (JobList). Commands end quietly on an error; the two checks return #VALUE! instead.
#include "archive/JobList.h"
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
