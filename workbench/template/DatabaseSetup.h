// workbench/template/DatabaseSetup.h: the template's part for the machining database: the
// menu sheet's two database path cells, the makers of the settings-store sheet, the database
// set-up form and the end-mill form.
#pragma once

#include "workbench/Forms.h"

namespace krv::workbench {

class Workbook;

namespace layout {

/// The menu sheet's path cells with their labels: K24 the settings database, K27 the
/// machining-data database, both empty and locked (the path buttons write them through the
/// file dialog); labels the menu's own layout has placed already are left as they are. And
/// sample maker names in column D of the settings-store sheet ("DB連携保存") from D3 down,
/// when that column holds none yet.
void DatabaseSheets(Workbook& book);

/// The database set-up form (registry form 5): four buttons, CommandButton1 to 4, in the
/// order post table, job table, FANUC master, MELDAS master.
FormDefinition DatabaseSetupFormDefinition();

/// The end-mill form (registry form 7): ComboBox1 model, ComboBox2 type, ComboBox3 maker,
/// TextBox1..8 the eight values, ComboBox4..7 the filters, ComboBox18 the tool slot,
/// CommandButton1..5 load, add, save, delete, apply.
FormDefinition EndmillFormDefinition();

}  // namespace layout
}  // namespace krv::workbench
