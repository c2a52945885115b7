// workbench/template/HobSheet.h: the form the hob sheet opens for the stock allowance, as the
// workbook defines it (the hob sheet's cells are laid out by layout::HobSheetInputs in
// Template.h). A forms package that serves the workbook is created with this definition.
#pragma once

#include "workbench/Forms.h"

namespace krv::workbench::layout {

/// StockAllowanceForm (registry form 3): OptionButton1 (normal to the flank, selected) and
/// OptionButton2 (transverse), TextBox1 (allowance), Label2 + TextBox2 (value at cutting),
/// Label3 + Label6 (finished value), Label4 + Label7 (normal allowance), Label5 + Label8
/// (transverse allowance), CommandButton1 (confirm). Label2 and Label3 carry the designed
/// captions that the form keeps for a thickness kind it has no caption of its own for.
FormDefinition StockAllowanceFormDefinition();

/// RackProfileForm (registry form 4): ComboBox1 (purpose), ComboBox2 (standard), CheckBox1
/// (tip chamfer), CheckBox2 (protuberance), the labels Label_mn, Label_alpha and Label_hk to
/// Label_p_c that show the rack values, CommandButton1 (write to the sheet).
FormDefinition RackProfileFormDefinition();

/// The rack design sheet (wsHobRackDesign, hidden): the thirteen rack inputs D5:D17 and the
/// target diameter K11 (unlocked), the chamfer height K12, the marker segments X5:Y9, its
/// chart 1 (the rack from the point table's B4:C100 and the two markers) and its buttons.
void RackDesignSheet(Workbook& book);

/// The two conversion sheets (hidden): wsGearDataConversion (transverse module, transverse
/// pressure angle and helix angle in C5:C7, giving mn C13, αn C12 and β C14) and
/// wsThicknessConversion (the gear C5:C8, the kind C12 with its value C13 and auxiliary C14,
/// the kind to reflect F20, the conversions G11, G12, G13 with the ball J13, G15 with the span
/// J15), each with its buttons and the thickness sheet's change handler.
void ConversionSheets(Workbook& book);

}  // namespace krv::workbench::layout
