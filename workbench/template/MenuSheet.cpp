// The menu sheet's buttons and cells, the two back buttons and the project's components.
#include "workbench/template/MenuSheet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/Constants.h"
#include "host/Range.h"
#include "runtime/Value.h"
#include "workbench/Components.h"
#include "workbench/Documents.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::layout {
namespace {

struct MenuButton {
  // The button name and its click stub are both built from this procedure name.
  std::string_view procedure;  // of module wsMenu; the button is "CommandButton_<procedure>"
  std::string_view caption;
};
// For example, OpenPassPlan makes the button CommandButton_OpenPassPlan, whose click stub runs
// wsMenu_OpenPassPlan.
constexpr MenuButton kMenuButtons[] = {
    {"OpenHobGeneration", "ホブ創成図"},
    {"OpenZeroEGeneration", "ゼロ_E創成図"},
    {"OpenCenteringGeneration", "加工による歯合わせ"},
    {"OpenZeroECoords", "ゼロE加工座標"},
    {"OpenCenteringCoords", "歯合わせ加工座標"},
    {"OpenPassPlan", "パス計画"},
    {"OpenAdjustNcOutput", "調整&NCプログラム出力"},
    {"OpenMeasurementInput", "歯車測定入力項目"},
    {"OpenProfileModification", "歯形修正"},
    {"OpenLeadModification", "歯すじ修正"},
    {"OpenTrajectoryOfMatingGear", "相手歯先の軌跡"},
    {"OpenThicknessConversion", "歯厚換算"},
    {"OpenHobRackDesign", "ラック設計"},
    {"OpenGearDataConversion", "諸元換算"},
    {"OpenCuttingCheck", "切削速度・送り量の確認"},
    {"OpenMainNcProgram", "メインNCプログラム"},
    {"OpenCoordNcProgram", "座標情報NCプログラム"},
    {"OpenJobList", "保管データ一覧"},
    {"OpenMenuPage", "説明"},
    {"ChooseSettingsDbPath", "設定情報のデータベースを選択"},
    {"ChooseMachiningDbPath", "加工データのデータベースを選択"},
    {"ShowNcPostSettings", "設備（設定）リストの編集"},
    {"RefreshJobList", "保管データの更新"},
    {"ShowDefaultSheets", "標準のシート表示"},
    {"ShowAllSheets", "全シート表示"},
    {"ShowMenuOnly", "メニューのみ表示"},
    {"ShowDatabaseSetup", "データベース設定"},
};

// The project's standard modules, classes and forms (the sheets' and the workbook's document
// modules come from the workbook's documents).
constexpr std::string_view kStandardModules[] = {
    "DbConnection", "HobProfileSheet", "GearMath", "NcFileExport", "NcOutputSettings",
    "MainNcProgram", "CoordNcProgram", "GenerationDrawing", "ToolKindGeometry", "ChartWindows",
    "ErrorReporting", "NavigationModule", "JobList", "JobSaveModule", "MachiningTimeModule",
    "ContourTraceModule", "ToolSpecCheckModule", "GearFormulaFunctions", "ProfileCheckModule",
    "PlaneGeometryModule",
};
constexpr std::string_view kClassModules[] = {
    "FlankModification", "AngleData", "ToolShape", "HobProfile", "GearGeometry",
    "ProcessConditions", "CrowningArc", "DiskToolSpec", "ToolPositionResult",
};
constexpr std::string_view kForms[] = {
    "RackProfileForm", "ChartZoomForm", "AxisAlignForm", "StockAllowanceForm",
    "NcOutputForm", "EndmillForm", "CalendarForm", "DatabaseSetupForm",
};

std::shared_ptr<Worksheet> Sheet(Workbook& book, std::string_view code_name) {
  return std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName(code_name));
}

// Compares control names exactly over the 1-based OLE object list.
bool HasControl(Worksheet& ws, std::string_view name) {
  for (int32_t i = 1; i <= ws.OLEObjectsCount(); ++i)
    if (ws.OLEObjects(i)->Name() == name) return true;
  return false;
}

void MenuCells(Workbook& book, Worksheet& menu) {
  // Remembers the protection state and options so that re-protecting restores the same options and
  // leaves an unprotected menu unprotected.
  const bool was_protected = menu.ProtectContents();
  const host::ProtectionOptions options = menu.Protection();
  menu.Unprotect();
  // K24 and K27 are locked so that only the path buttons can write them, while AB24 is unlocked
  // for typing.
  menu.Range("K24")->SetLocked(true);
  menu.Range("K27")->SetLocked(true);
  menu.Range("AA24")->SetValue(krv::Value("設備（設定）リスト"));
  menu.Range("AB24")->SetLocked(false);
  if (was_protected) menu.Protect(options);

  // The job-list layout places CheckBox1 too (a job load ticks it); whichever comes first.
  if (!HasControl(menu, "CheckBox1")) {
    AddSheetControl(menu, {.name = "CheckBox1", .kind = host::ControlKind::CheckBox,
                           .value = krv::Value(false)});
  }
  // The caption and click handler are set after either layout has placed the box, so they hold
  // whichever one created it.
  menu.OLEObjects("CheckBox1")->Object()->SetCaption("測定・修正シートを表示");
  book.SetSetting(StubSetting(menu.CodeName(), "CheckBox1_Click"), "wsMenu_OnMeasurementCheckBox");

  for (const MenuButton& b : kMenuButtons) {
    const std::string name = "CommandButton_" + std::string(b.procedure);
    AddSheetControl(menu, {.name = name, .caption = std::string(b.caption)});
    book.SetSetting(StubSetting(menu.CodeName(), name + "_Click"),
                    "wsMenu_" + std::string(b.procedure));
  }
}

// Skips sheets that are missing. The key pairs the given code name with CommandButton1_Click, so
// each back button runs its own procedure.
void BackButton(Workbook& book, std::string_view code_name, std::string_view procedure) {
  auto ws = Sheet(book, code_name);
  if (!ws) return;
  AddSheetControl(*ws, {.name = "CommandButton1", .caption = "メニュー画面へ戻る"});
  book.SetSetting(StubSetting(code_name, "CommandButton1_Click"), std::string(procedure));
}

void AddComponent(Workbook& book, std::string_view name, int32_t type) {
  // Each component starts as a two-line text: the VB_Name attribute with the given name, then
  // Option Explicit.
  const std::string text = "Attribute VB_Name = \"" + std::string(name) + "\"\nOption Explicit";
  book.AddVBComponent(
      std::make_shared<Component>(book.weak_from_this(), std::string(name), type, text));
}

void ProjectComponents(Workbook& book) {
  // Runs only on a project with no components, so a rebuild never adds duplicates, but it also
  // never fills in a partial set.
  if (book.VBComponentsCount() > 0) return;
  for (std::string_view name : kStandardModules) AddComponent(book, name, host::vbext_ct_StdModule);
  for (std::string_view name : kClassModules) AddComponent(book, name, host::vbext_ct_ClassModule);
  for (std::string_view name : kForms) AddComponent(book, name, host::vbext_ct_MSForm);
  AddComponent(book, "ThisWorkbook", host::vbext_ct_Document);
  // Adds one document module for each sheet listed by WorkbookSheets, after the ThisWorkbook
  // module.
  for (const SheetDocument& s : WorkbookSheets()) AddComponent(book, s.code_name, host::vbext_ct_Document);
}

}  // namespace

// The menu's cells and controls are set up only when the menu exists. The back buttons and
// components are added either way.
void MenuSheet(Workbook& book) {
  if (auto menu = Sheet(book, "wsMenu")) MenuCells(book, *menu);
  BackButton(book, "wsPassPlan", "wsPassPlan_BackFromPassPlan");
  BackButton(book, "wsCuttingCheck", "wsCuttingCheck_BackFromCuttingCheck");
  ProjectComponents(book);
}

}  // namespace krv::workbench::layout
