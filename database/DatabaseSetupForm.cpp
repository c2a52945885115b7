#include "database/DatabaseSetupForm.h"

#include "database/DbSetup.h"
#include "frame/Registry.h"

namespace krv::database {

void DatabaseSetupFormInitialize(DatabaseSetupForm& /*self*/) {}

void OnCreatePostTableClick(DatabaseSetupForm& /*self*/) { CreatePostTable(); }

void OnCreateAllDataTableClick(DatabaseSetupForm& /*self*/) { CreateAllDataTable(); }

void OnAddFanucMasterClick(DatabaseSetupForm& /*self*/) { AddFanucMasterPost(); }

void OnAddMeldasMasterClick(DatabaseSetupForm& /*self*/) { AddMeldasMasterPost(); }

void DatabaseSetupFormTerminate(DatabaseSetupForm& self) {
  // The destructor clears the default instance when it is this form; `self` is gone after.
  frame::ReleaseInstanceRecord(self.record);
}

}  // namespace krv::database
