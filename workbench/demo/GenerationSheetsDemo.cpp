#include "workbench/demo/GenerationSheetsDemo.h"

#include <memory>
#include <string>

#include "host/Constants.h"
#include "host/Range.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {
namespace {

int32_t LastRow(Worksheet& ws, int32_t column) {
  return ws.Cells(ws.RowsCount(), column)->End(host::xlUp)->Row();
}

}  // namespace

void AppendGenerationSheetsDemo(Host& host, std::vector<DemoLine>& lines) {
  if (!host.Lib().Find("ToolSpecCheckModule_RunGenerationCalcC")) return;
  Workbook& book = *host.App().Book();
  const auto sheet = [&](const char* code_name) {
    return std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName(code_name));
  };
  const auto zero_e = sheet("wsZeroEGeneration");
  const auto coords = sheet("wsZeroECoords");
  const auto points = sheet("wsZeroEPoints");
  if (!zero_e || !coords || !points) return;
  zero_e->SetVisible(host::xlSheetVisible);
  zero_e->Select();
  krv::Value ignored;
  host.Call("ToolSpecCheckModule_RunGenerationCalcC", {}, &ignored);
  // The sample square end mill, 50 positions from 66.9 down to 59.6 on the hob sheet's gear.
  lines.push_back({"zero-E column C: coordinate rows", krv::Value(LastRow(*coords, 2) - 7)});
  lines.push_back({"zero-E column C: placed outline rows", krv::Value(LastRow(*points, 6) - 6)});
  lines.push_back({"zero-E column C: rotated outline rows", krv::Value(LastRow(*points, 11) - 6)});
}

}  // namespace krv::workbench
