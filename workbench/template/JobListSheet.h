// workbench/template/JobListSheet.h: the job-list sheet wsJobList as the workbook defines it,
// and the cells of other sheets that the job load writes while they are protected.
#pragma once

#include "workbench/Forms.h"

namespace krv::workbench {
class Workbook;
}

namespace krv::workbench::layout {

/// wsJobList: the header labels B2:B9 with the open job's cells C2:C9 (C5:C9 unlocked, C3
/// and C4 date formats), the mode banner G6:H7, the list object "保管データ" (header row 13,
/// B:N, "作成日" in C, "更新日時" in D), the customer list R13:R1000 (unlocked), the mode
/// switch CommandButton1, the load button CommandButton2 and the delete button
/// CommandButton3; protected with filtering, sorting and row and column formatting allowed.
/// Also places the menu's CheckBox1 (unless the menu's layout has), unlocks C5:C14, C17:C29, S17 and S18 of the hob sheet (the load writes them while
/// it is protected) and sets the workbook setting "support_contact".
void JobListSheet(Workbook& book);

/// CalendarForm (registry form 2): the year box ComboBox1, the month box ComboBox2, the day
/// labels Label1 .. Label37 (seven to a week row, Sunday first) and the previous-month and
/// next-month buttons CommandButton1 and CommandButton2.
FormDefinition CalendarFormDefinition();

}  // namespace krv::workbench::layout
