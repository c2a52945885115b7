// workbench/template/DatabaseSetup.h: the template's part for the machining database: the
// menu sheet's two database path cells and the database set-up form.
#pragma once

#include "workbench/Forms.h"

namespace krv::workbench {

class Workbook;

namespace layout {

/// The menu sheet's path cells with their labels: K24 the settings database, K27 the
/// machining-data database, both empty and locked (the path buttons write them through the
/// file dialog). Cells the menu's own layout has filled already are left as they are.
void DatabasePathCells(Workbook& book);

/// The database set-up form (registry form 5): four buttons, CommandButton1 to 4, in the
/// order post table, job table, FANUC master, MELDAS master.
FormDefinition DatabaseSetupFormDefinition();

}  // namespace layout
}  // namespace krv::workbench
