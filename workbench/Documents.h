// workbench/Documents.h: the sheets of the workbook: every document the workbook side
// registers with the library (number, code name, tab name) and the unregistered sheets that
// the program finds by tab name.
//
// Tab names are workbook data and compare code unit by code unit: "ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ" and
// "ｾﾞﾛE加工座標" are half-width katakana. A sheet whose tab name the program never uses
// carries its code name as tab name. The layout of each sheet (labels, unlocked input cells,
// formats, formulas, charts, controls) is added by the code that lays that sheet out.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace krv::workbench {

struct SheetDocument {
  int32_t number;               // registration number; 0 for a sheet that is not registered
  std::string_view code_name;
  std::string_view tab_name;
};

/// Every sheet of the workbook in tab order: the registered documents 3..39 (2 is the workbook
/// itself) and the sheets found by tab name only.
std::span<const SheetDocument> WorkbookSheets();

/// Tab names the program uses, each defined once.
namespace tab {
inline constexpr std::string_view kMainNcProgram = "ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ";
inline constexpr std::string_view kCoordNcProgram = "座標情報NCﾌﾟﾛｸﾞﾗﾑ";
inline constexpr std::string_view kDbLink = "DB連携保存";
inline constexpr std::string_view kCuttingCheck = "切削速度・送り量の確認";
inline constexpr std::string_view kHobGeneration = "ホブ創成図";
inline constexpr std::string_view kMenu = "メニュー画面";
inline constexpr std::string_view kAdjustNcOutput = "調整&NCプログラム出力";
inline constexpr std::string_view kCenteringGeneration = "加工による歯合わせ";
inline constexpr std::string_view kCenteringCoords = "加工による歯合わせ加工座標";
inline constexpr std::string_view kMeasurementInput = "歯車測定入力項目";
inline constexpr std::string_view kZeroEGeneration = "ゼロ_E創成図";
inline constexpr std::string_view kZeroECoords = "ｾﾞﾛE加工座標";
inline constexpr std::string_view kTrajectoryOfMatingGear = "相手歯先の軌跡";
/// Not registered: found by tab name only.
inline constexpr std::string_view kDeviationCalculation = "各ｽﾞﾚ量の計算";
}  // namespace tab

}  // namespace krv::workbench
