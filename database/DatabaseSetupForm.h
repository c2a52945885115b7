// database/DatabaseSetupForm.h: the database set-up form (registry form 5, shown modally from
// the menu through its default instance). Four buttons prepare a new pair of database files:
//   CommandButton1  CreatePostTable       CommandButton3  AddFanucMasterPost
//   CommandButton2  CreateAllDataTable    CommandButton4  AddMeldasMasterPost
// Each click only calls its routine, which refuses a table or master row already there with
// its own message and a file it cannot use with a box that names it; no button confirms,
// reads a control or closes the form. The form holds no
// variables of its own.
//
// Exports (library/DatabaseExports.cpp), each with the form object as its argument:
//   DatabaseSetupForm_Initialize, DatabaseSetupForm_CommandButton1_Click ... _4_Click,
//   DatabaseSetupForm_Terminate.
#pragma once

#include <cstdint>

#include "runtime/cbinrtl/Entries.h"

namespace krv::database {

struct DatabaseSetupForm : krv::rt::InstanceFields {
  static constexpr int32_t kRegistryNumber = 5;
};

/// Initialize: the frame's default-instance slot takes the instance it created; nothing else.
void DatabaseSetupFormInitialize(DatabaseSetupForm& self);
void OnCreatePostTableClick(DatabaseSetupForm& self);
void OnCreateAllDataTableClick(DatabaseSetupForm& self);
void OnAddFanucMasterClick(DatabaseSetupForm& self);
void OnAddMeldasMasterClick(DatabaseSetupForm& self);
/// Terminate: releases the instance, which clears the default instance when it is this one.
void DatabaseSetupFormTerminate(DatabaseSetupForm& self);

}  // namespace krv::database
