// archive/Navigation.h: the moves between sheets outside the menu: the back buttons of the
// cutting-speed check sheet (module wsCuttingCheck, tab "切削速度・送り量の確認") and of the
// pass-plan sheet (module wsPassPlan), and the nine navigation macros of NavigationModule.
//
// Both secondary sheets can be reached from several places; the procedure that opens one
// writes the way back into the caption of its CommandButton1, and the back button reads it:
//   "ｾﾞﾛ_E 創成図へ戻る" (half-width katakana, one blank)  back to wsZeroEGeneration
//   "加工による歯合わせへ戻る"                             back to wsCenteringGeneration
//   "メニュー画面へ戻る"                                   back to wsMenu
// Captions compare code unit by code unit. None of these procedures protects or unprotects a
// sheet, and none changes the visibility of a sheet other than its target and the sheet it
// leaves. A host error (a hidden target selected, a missing control) ends the macro; what was
// done stays done. No procedure keeps state.
#pragma once

#include <string_view>

namespace krv::archive {

// ---- The back buttons --------------------------------------------------------------------

/// wsCuttingCheck's CommandButton1: the zero-E way back shows and selects wsZeroEGeneration,
/// the tooth-alignment one wsCenteringGeneration, any other caption wsMenu; then hides the
/// sheet named "切削速度・送り量の確認".
void BackFromCuttingCheck();
/// wsPassPlan's CommandButton1: the zero-E way back shows and selects wsZeroEGeneration, the
/// menu one wsMenu, any other caption neither; then hides wsPassPlan.
void BackFromPassPlan();

// ---- NavigationModule ----------------------------------------------------------------------

/// Selects the sheet named "メニュー画面" and its A1; no visibility changed.
void GoToMenu();
/// Leave the active sheet for the menu, wsZeroEGeneration or wsCenteringGeneration: the
/// target is shown, then the sheet left is hidden (unless it is the target itself), then the
/// target and its A1 are selected. The target is shown first so that the user never stays on
/// a hidden sheet.
void HideSheetAndGoToMenu();
void ReturnToZeroEGeneration();
void ReturnToCenteringGeneration();
/// Shows and selects the target, selects its zoom range and zooms the window to it, then
/// selects A1: wsZeroECoords at A1:AO54, wsCenteringCoords at A1:W37.
void ShowZeroECoordsZoomed();
void ShowCenteringCoordsZoomed();
/// The same for the sheet named "切削速度・送り量の確認" at A1:I22, its CommandButton1
/// captioned with the way back to the zero-E or the tooth-alignment sheet before A1.
void ShowCuttingCheckFromZeroE();
void ShowCuttingCheckFromCentering();
/// Shows and selects wsPassPlan, captions its CommandButton1 with the way back to the zero-E
/// sheet, selects A1. No zoom.
void OpenPassPlanFromZeroE();

inline constexpr std::string_view kWayBackToZeroE = "ｾﾞﾛ_E 創成図へ戻る";
inline constexpr std::string_view kWayBackToCentering = "加工による歯合わせへ戻る";
inline constexpr std::string_view kMenuTab = "メニュー画面";
inline constexpr std::string_view kCuttingCheckTab = "切削速度・送り量の確認";

}  // namespace krv::archive
