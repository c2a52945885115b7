// The generation sheets of the template: the zero-E family (wsZeroEGeneration with its inputs,
// check box and chart, wsZeroEPoints, wsZeroECoords with its two charts) and the
// tooth-alignment family (wsCenteringGeneration with its inputs and chart, wsCenteringPoints,
// wsCenteringCoords).
#pragma once

namespace krv::workbench {
class Workbook;
namespace layout {

void GenerationSheets(Workbook& book);

}  // namespace layout
}  // namespace krv::workbench
