// hob/HobSheets.h: the sheet modules of the hob sheet (wsHobGeneration, tab "ホブ創成図") and
// of the rack design sheet (wsHobRackDesign): the commands behind their buttons and the hob
// sheet's change handler. The workbook's stubs call them.
//
// The hob sheet holds the gear (C5:C13), the hob basic rack (C19:C29), the drawing (chart
// "グラフ 1", results S5:S11) and the buttons that open the rack design sheet, the two
// conversion sheets and two forms. The rack design sheet edits a copy of the rack inputs
// (D5:D17 in HobProfile property order), draws it from the point table's B4:C100 on its chart
// 1, solves the chamfer height for a target diameter (K11 → K12) and reflects the rack back to
// the hob sheet after confirmation.
//
// Commands that switch events, screen updating or protection restore them on every exit path
// (frame/Guards.h).
#pragma once

#include <cstdint>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::hob {

// ---- wsHobGeneration ---------------------------------------------------------------------

void UnprotectProfileTable();
/// Change handler: UpdateThicknessLabels when `target` meets C9.
void OnHobThicknessKindChange(host::RangeRef target);
/// Whether the two ranges have a cell in common.
bool IsIntersect(host::RangeRef a, host::RangeRef b);

/// The square window of the drawing on chart 1 of the active sheet.
struct HobChartWindow {
  int32_t y_min = 0, y_max = 0, half_width = 0;
};
/// The window for z teeth, tip diameter da and root diameter df. The half width is the larger
/// of Round(Int((da − df)/2)/2 + 2) (halves to even) and Int((da/2)·tan(PI/z)) + 1; the window
/// starts one unit below the root circle; when it reaches e > 3 units above the tip circle's
/// next whole unit it is lowered by Int(e/3), keeping the root circle in view. 11 for z = 0.
HobChartWindow ComputeHobChartWindow(int32_t z, double da, double df);
void ScaleHobChart();
void ShowHobChartZoom();
void ToggleInvoluteSeries();
void ToggleRackContourSeries();
void ToggleBallSeries();
void RefreshGear();
void OpenRackProfileForm();
void OpenStockAllowanceForm();
void SetStandardTipValues();
void OpenThicknessConversion();
void OpenGearDataConversion();
void CopyToRackDesign();

// ---- wsHobRackDesign ---------------------------------------------------------------------

/// Module state: the rack last read from the rack design sheet, released at termination.
struct RackDesignModule {
  krv::ObjectRef rack_design_hob;  // HobProfile
  void init() {}
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
inline RackDesignModule rack_design;

/// Rack point table of the rack design chart: wsHobProfileTable B4:C100.
inline constexpr const char* kRackPointsRange = "B4:C100";

void DrawHobRack();
void ReadRackDesignInputs();
void WriteRackPoints();
void ClearRackPoints();
void ScaleRackChart();
void CloseRackDesignSheet();
void ReflectToHobSheet();
void ChamferHeightForDiameter();

/// The question of ReflectToHobSheet (Yes and No, question icon, title "確認").
inline constexpr const char* kReflectQuestion = "内容をホブ創成図へ反映して大丈夫ですか？";
inline constexpr const char* kReflectTitle = "確認";

}  // namespace krv::hob
