// workbench/template/ModificationSheets.h: the layout of the four modification sheets (profile
// modification, lead modification, measurement input, adjustment) and of the measurement-data
// sheet their charts read, with a small measured data set that fits the sample gear of the hob
// sheet (z 30, mn 2, αn 20°, β 15°: base diameter 58.13).
#pragma once

namespace krv::workbench {
class Workbook;
namespace layout {
/// Inputs unlocked, formulas, charts and the check box of the four sheets; every sheet left
/// protected without password except wsMeasurementData, which is never protected. Run after
/// HobSheetInputs (the formulas read the hob sheet's gear).
void ModificationSheets(Workbook& book);
}  // namespace layout
}  // namespace krv::workbench
