// archive/MenuSheet.h: the menu sheet's own module (wsMenu, tab "メニュー画面"): the two
// sheet sets, the go-to buttons, the database path choosers, the NC post-processor settings,
// the job-list refresh, the measurement check box and the database set-up form.
//
// The workbook keeps most sheets hidden. A visit from the menu hides every sheet but the menu
// (HideAllSheets), shows the default set (ShowMainSheets: menu, job list, hob generation,
// zero-E and tooth-alignment generation, adjustment; with CheckBox1 ticked also measurement
// input, profile and lead modification), then shows and selects its target, writes the credit
// footer there and protects it. The menu's cells K24 and K27 keep the two database paths
// (written by the choosers, locked) and AB24 the name of the post-processor configuration the
// settings open on (typed by the user, unlocked).
//
// No procedure handles errors: a host error (a hidden sheet selected, a form that cannot be
// shown) ends the macro; what was done stays done.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "host/Fwd.h"

namespace krv::archive {

/// Module wsMenu: the sheet that last received a credit footer from the module.
struct MenuSheetModule {
  host::WorksheetRef footerSheet;
  void init() {}
  void term() { footerSheet.reset(); }
  void reset() { footerSheet.reset(); }
};
extern MenuSheetModule menu_sheet;

/// Shows wsMenu, wsJobList, wsHobGeneration, wsZeroEGeneration, wsCenteringGeneration and
/// wsAdjustNcOutput, and when CheckBox1 equals True wsMeasurementInput,
/// wsProfileModification and wsLeadModification. Hides nothing.
void ShowMainSheets();
/// Hides the 26 sheets other than the menu, shows the menu, writes its credit footer at
/// AE30:AK31 and switches events on.
void HideAllSheets();

/// The 19 sheets a menu button goes to.
enum class MenuTarget : uint8_t {
  HobGeneration, ZeroEGeneration, CenteringGeneration, ZeroECoords, CenteringCoords,
  PassPlan, AdjustNcOutput, MeasurementInput, ProfileModification, LeadModification,
  TrajectoryOfMatingGear, ThicknessConversion, HobRackDesign, GearDataConversion,
  CuttingCheck, MainNcProgram, CoordNcProgram, JobList, MenuPage,
};
inline constexpr int32_t kMenuTargetCount = 19;

/// The credit footer a go-to writes: WriteCredit's first column, row, last column and link
/// column (credit line over the row, label and link in the row below).
struct CreditPlace {
  int16_t first_column, row, last_column, link_column;
};

/// What a go-to does besides showing its target.
enum class GoToExtra : uint8_t {
  None,
  /// Before A1 is selected: CommandButton1 of wsPassPlan captioned kWayBackToMenu.
  PassPlanWayBack,
  /// After A1 is selected: A1:I22 selected and zoomed to, CommandButton1 of wsCuttingCheck
  /// captioned kWayBackToMenu, A1 selected again.
  CuttingCheckZoom,
};

/// One go-to button: in order (a) HideAllSheets then ShowMainSheets when `main_sheets`;
/// (b) show the target when `show`; (c) select it; (d) select A1 of the active sheet;
/// (e) `extra`; (f) the credit footer when there is one (footerSheet := target); (g) protect
/// the target (no password, no options) when `protect`.
struct GoTo {
  std::string_view procedure;  // the export's procedure name, "OpenHobGeneration"
  int32_t target;              // the target's document number
  bool main_sheets;
  bool show;
  GoToExtra extra;
  std::optional<CreditPlace> footer;
  bool protect;
};
/// The go-tos, indexed by MenuTarget.
extern const std::array<GoTo, kMenuTargetCount> kGoTos;

/// Runs the go-to of `target`.
void RunGoTo(MenuTarget target);
/// The button procedure of one target (OpenHobGeneration ... OpenMenuPage).
template <MenuTarget T>
void OpenMenuTarget() {
  RunGoTo(T);
}

/// ChooseDbFile for K24 (row 24, column 11), then A1 of the active sheet.
void ChooseSettingsDbPath();
/// ChooseDbFile for K27 (row 27, column 11), then A1 of the active sheet.
void ChooseMachiningDbPath();

/// The NC output form on its configuration page: A1 selected, the configuration list filled,
/// ComboBox_ConfigList := menu AB24, that configuration loaded when stored, MultiPage1 := 1
/// with page 0 hidden, the form shown modally; page 0 is made visible again when Show returns
/// (or fails: a form shown already raises 400), so the form keeps its settings page; then A1.
/// A configuration list or record that cannot be read: one box naming POST_PROGRAM_KRV_E and
/// what failed, the connection closed, the form not shown (its list left empty).
void ShowNcPostSettings();
/// Shows and selects wsJobList, then FillJobList; a list that cannot be read: one box naming
/// the table and what failed, the list as it was.
void RefreshJobList();
/// HideAllSheets, then ShowMainSheets.
void ShowDefaultSheets();
/// Shows every sheet but wsMenu, wsJobList and wsHobGeneration (those stay as they are) and
/// ticks CheckBox1. Nothing selected or protected.
void ShowAllSheets();
/// HideAllSheets.
void ShowMenuOnly();
/// Click handler of CheckBox1: back colour RGB(102, 204, 255); ticked, the three measurement
/// and modification sheets shown; unticked, those and wsMeasurementData hidden; events on.
void OnMeasurementCheckBox();
/// Shows the database set-up form (modal) through its default instance.
void ShowDatabaseSetup();

/// The caption with which the pass-plan and cutting-check back buttons return to the menu.
inline constexpr std::string_view kWayBackToMenu = "メニュー画面へ戻る";
/// The menu's cells read by the program.
inline constexpr int32_t kConfigNameRow = 24, kConfigNameColumn = 28;  // AB24
/// CheckBox1's back colour, RGB(102, 204, 255) as the host packs it (red in the low byte).
inline constexpr int32_t kCheckBoxBackColor = 102 + 204 * 256 + 255 * 65536;

}  // namespace krv::archive
