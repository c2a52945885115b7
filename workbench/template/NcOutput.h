// workbench/template/NcOutput.h: the NC output settings store "DB連携保存" (wsDbLink) and the
// NC output form as the workbook defines them.
#pragma once

#include <array>
#include <string_view>

#include "workbench/Forms.h"

namespace krv::workbench {
class Workbook;
}

namespace krv::workbench::layout {

/// The configuration that the settings store selects in a new workbook (K16).
inline constexpr std::string_view kDefaultConfiguration = "5軸NC旋盤_FANUC（マスター）";

/// "DB連携保存", protected with every cell locked: the process-kind labels K4:K10 with their
/// default rotations L4:L10 and feeds M4:M10 (texts), the kept settings K13, K14, K16, L17,
/// L18, K33, K34 and the restore switch L24 ("True"), the file extensions R4:R6 and T4:T6,
/// the controller types V4:V7, the macro-variable set "デフォルト" in Z3 with its names
/// "#500" to "#553" in Z4:Z57 (entry k in row 4 + k), the empty stage grid J22:O30, the tool
/// makers D3 down; a label beside each table.
void DbLinkSheet(Workbook& book);

/// NcOutputForm (registry form 0): MultiPage1 (page 0 settings, page 1 configuration), the
/// configuration controls (ComboBox_ConfigList, TextBox_PP1..6, TextBox_P1..7, the coordinate,
/// tool and offset boxes, ToggleButton1..3 "OFF", ComboBox14..17, Label111 and the four list
/// buttons CommandButton_LoadPost / _AddPost / _SavePost / _DeletePost) and the settings
/// controls (CheckBox1..3, CheckBox_isCentering, OptionButton1..3 of one group, TextBox_MP,
/// TextBox_PC, CheckBox_memorize, CheckBox_integrat, CheckBox_isProfile, CheckBox_isBias, the
/// stage grid ComboBox1..9 with TextBox1..9, 11..19, 21..29, 31..39, 41..49, the thirty plan
/// boxes TextBox_dir_R2_1 … TextBox_pass_S_2 and CommandButton_Create). Designed values: the
/// tooth-alignment coordinate programs "O6021" (rough 2), "O6022" (rough 1), "O6023"
/// (finishing); every check box and toggle off.
FormDefinition NcOutputFormDefinition();

}  // namespace krv::workbench::layout
