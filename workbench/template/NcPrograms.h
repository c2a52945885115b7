// The template's NC program sheets: the coordinate program sheet "座標情報NCﾌﾟﾛｸﾞﾗﾑ" and the
// main program sheet "ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ" (programs in the even columns from row 2, written by the
// library; column A holds the sheet's title), and the pass-plan sheet: labels, result cells and the unlocked factor inputs of the machining-time estimate.
#pragma once

namespace krv::workbench {
class Workbook;
namespace layout {
/// Lays out the NC program sheets (protected, no password).
void NcProgramSheets(Workbook& book);
}  // namespace layout
}  // namespace krv::workbench
