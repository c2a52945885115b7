/*
 * Moves between sheets for the navigation macros and for the back buttons of the cutting-check and
 * pass-plan sheets. The procedure that opens one of those two sheets writes a way-back caption
 * into its CommandButton1, and the sheet's back button later reads that caption to choose where to
 * return. The shared helpers show a target before any other sheet is hidden, then end with A1 of
 * the now active sheet selected.
 */
#include "archive/Navigation.h"

#include <string>

#include "archive/MenuSheet.h"
#include "frame/Documents.h"
#include "frame/Host.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "host/Worksheet.h"

namespace krv::archive {
namespace {

namespace doc = frame::doc;

host::WorksheetRef SheetNamed(std::string_view tab) { return frame::App().Sheets(tab); }

std::string ButtonCaption(const host::WorksheetRef& ws) {
  return ws->OLEObjects("CommandButton1")->Object()->Caption();
}
void SetButtonCaption(const host::WorksheetRef& ws, std::string_view caption) {
  ws->OLEObjects("CommandButton1")->Object()->SetCaption(std::string(caption));
}

void SelectActiveA1() { frame::App().ActiveSheet()->Range("A1")->Select(); }

void ShowAndSelect(const host::WorksheetRef& ws) {
  ws->SetVisible(host::xlSheetVisible);
  ws->Select();
}

// The active sheet is captured before the target is shown. Comparing it with the target stops a
// call made from the target itself from hiding the sheet it then selects.
void ReturnTo(const host::WorksheetRef& target) {
  const host::WorksheetRef left = frame::App().ActiveSheet();
  target->SetVisible(host::xlSheetVisible);
  if (left != target) left->SetVisible(host::xlSheetHidden);
  target->Select();
  SelectActiveA1();
}

// An empty way_back leaves the caption alone. A non-empty one is always written to the sheet named
// kCuttingCheckTab, whatever the target.
void ShowZoomed(const host::WorksheetRef& target, std::string_view zoom_range,
                std::string_view way_back = {}) {
  ShowAndSelect(target);
  host::Application& app = frame::App();
  app.ActiveSheet()->Range(zoom_range)->Select();
  app.ActiveWindow()->SetZoom(krv::Value(true));
  if (!way_back.empty()) SetButtonCaption(SheetNamed(kCuttingCheckTab), way_back);
  SelectActiveA1();
}

}  // namespace

void BackFromCuttingCheck() {
  const std::string caption = ButtonCaption(frame::Document(doc::wsCuttingCheck));
  // The menu is the fallback, so a caption of kWayBackToMenu, or one matching neither way back,
  // returns to wsMenu.
  int32_t target = doc::wsMenu;
  if (caption == kWayBackToZeroE) {
    target = doc::wsZeroEGeneration;
  } else if (caption == kWayBackToCentering) {
    target = doc::wsCenteringGeneration;
  }
  ShowAndSelect(frame::Document(target));
  // The cutting-check sheet is hidden only after another sheet has been selected.
  SheetNamed(kCuttingCheckTab)->SetVisible(host::xlSheetHidden);
}

void BackFromPassPlan() {
  const host::WorksheetRef own = frame::Document(doc::wsPassPlan);
  const std::string caption = ButtonCaption(own);
  if (caption == kWayBackToZeroE) {
    ShowAndSelect(frame::Document(doc::wsZeroEGeneration));
  } else if (caption == kWayBackToMenu) {
    ShowAndSelect(frame::Document(doc::wsMenu));
  }
  // The pass-plan sheet is hidden even when its caption matched no way back and nothing else was
  // selected.
  own->SetVisible(host::xlSheetHidden);
}

void GoToMenu() {
  // The menu is not made visible here, so a hidden menu makes Select fail.
  SheetNamed(kMenuTab)->Select();
  SelectActiveA1();
}

void HideSheetAndGoToMenu() { ReturnTo(SheetNamed(kMenuTab)); }
void ReturnToZeroEGeneration() { ReturnTo(frame::Document(doc::wsZeroEGeneration)); }
void ReturnToCenteringGeneration() { ReturnTo(frame::Document(doc::wsCenteringGeneration)); }

void ShowZeroECoordsZoomed() { ShowZoomed(frame::Document(doc::wsZeroECoords), "A1:AO54"); }
void ShowCenteringCoordsZoomed() {
  ShowZoomed(frame::Document(doc::wsCenteringCoords), "A1:W37");
}
void ShowCuttingCheckFromZeroE() {
  ShowZoomed(SheetNamed(kCuttingCheckTab), "A1:I22", kWayBackToZeroE);
}
void ShowCuttingCheckFromCentering() {
  ShowZoomed(SheetNamed(kCuttingCheckTab), "A1:I22", kWayBackToCentering);
}

void OpenPassPlanFromZeroE() {
  const host::WorksheetRef ws = frame::Document(doc::wsPassPlan);
  ShowAndSelect(ws);
  SetButtonCaption(ws, kWayBackToZeroE);
  SelectActiveA1();
}

}  // namespace krv::archive
