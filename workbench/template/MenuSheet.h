// workbench/template/MenuSheet.h: the menu sheet's controls and cells, the back buttons of the
// pass-plan and cutting-check sheets, and the workbook's macro-project components.
#pragma once

namespace krv::workbench {
class Workbook;
}

namespace krv::workbench::layout {

/// wsMenu: the database paths K24 and K27 (locked: the path buttons write them), the
/// post-processor configuration name AB24 (unlocked: typed by the user) with its label, the
/// measurement check box CheckBox1 (its click runs wsMenu_OnMeasurementCheckBox) and one
/// button per menu procedure. wsPassPlan and wsCuttingCheck: the back button CommandButton1,
/// captioned with the way back to the menu. The project's components: one standard module,
/// class module, form and document module per module, class, form and sheet of the project
/// (Workbook::VBComponents), each a short text blob.
void MenuSheet(Workbook& book);

}  // namespace krv::workbench::layout
