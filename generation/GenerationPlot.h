// generation/GenerationPlot.h: the chart series of the generation drawings and the clears of
// their results (module GenerationPlotModule).
//
// Chart "グラフ 1" of wsZeroEGeneration: series 1, 2 the shape generation (AP:AQ, AR:AS of
// wsZeroEPoints), 3/4, 5/6, 7/8 flank L/R of process columns C, D, E (gear-frame columns r + 9
// to r + 12 of the point sheet, r = 2, 15, 28). The tooth-alignment chart of
// wsCenteringGeneration has the same series 3 to 8 on wsCenteringPoints.
//
// The clears reach the sheet's last row (points from row 7, tables from row 8), so that no run
// however long leaves rows behind, and point the cleared series at rows 7 to 10. The binders
// neither unprotect nor protect: their callers do.
#pragma once

#include <cstdint>
#include <string>

namespace krv::generation {

void BindChartSeries(int16_t s, int16_t col, int32_t last_row, const std::string& flank);
void BindShapeSeries(int16_t s, int32_t last_row, const std::string& flank);
void BindCenteringChartSeries(int16_t s, int16_t col, int32_t last_row, const std::string& flank);

void ClearZeroEFlankRC();
void ClearZeroEFlankLC();
void ClearZeroEFlankRD();
void ClearZeroEFlankLD();
void ClearZeroEFlankRE();
void ClearZeroEFlankLE();
void ClearShapeFlankL();
void ClearShapeFlankR();
void ClearAllGenerationData();
void ClearCenteringC();
void ClearCirclesC();
void ClearCenteringD();
void ClearCirclesD();
void ClearCenteringE();
void ClearCirclesE();
void ClearAllCenteringData();

}  // namespace krv::generation
