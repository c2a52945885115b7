// workbench/template/ChartForms.h: the two chart forms of the workbook, as it defines them: the
// chart zoom form that the generation, hob and trajectory sheets open, and the axis-alignment
// form of the modification sheets.
#pragma once

#include "workbench/Forms.h"

namespace krv::workbench::layout {

/// ChartZoomForm (registry form 1): TextBox1 (the chart reference), ComboBox1 (scroll step)
/// and ComboBox2 (zoom step), empty lists that the form fills when opened, CommandButton1..6
/// (up, down, right, left, zoom in, zoom out).
FormDefinition ChartZoomFormDefinition();

/// AxisAlignForm (registry form 6): TextBox1 / TextBox2 (horizontal maximum / minimum),
/// TextBox3 / TextBox4 (vertical maximum / minimum) with their labels, CommandButton1 (apply),
/// CommandButton2 (take over the other family's horizontal range; caption set when opened).
FormDefinition AxisAlignFormDefinition();

}  // namespace krv::workbench::layout
