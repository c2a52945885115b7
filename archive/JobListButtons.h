// archive/JobListButtons.h: the three buttons of the job-list sheet (its own module,
// wsJobList): the mode switch CommandButton1, the load button CommandButton2 and the delete
// button CommandButton3. The mode is the text of G6: the sibling banner or not.
#pragma once

namespace krv::archive {

/// Own list shown: the sibling list, CommandButton3 hidden; sibling list shown: the own list,
/// CommandButton3 shown. A list that cannot be read: one box naming the table and what
/// failed; the list shown stays as it was.
void SwitchJobList();
/// Loads the selected job of the list shown (own: LoadJob, delete button shown; sibling:
/// LoadTzbJob, delete button stays hidden); the sheet protected without options after. A job
/// that cannot be read or a load that fails: one box naming the table and what failed.
void LoadSelectedJob();
/// DeleteJob.
void DeleteSelectedJob();

}  // namespace krv::archive
