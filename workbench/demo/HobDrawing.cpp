/*
 * Runs the hob sheet's drawing button as a user click and reports what the drawing left behind:
 * six result cells of the hob generation sheet and the number of points in the traced contour on
 * the profile table sheet. It returns without appending anything when the library lacks the
 * profile export, when either sheet is absent or when the button is missing. Callers therefore get
 * either all seven lines or none.
 */
#include "workbench/demo/HobDrawing.h"

#include <cstdint>
#include <memory>

#include "host/Range.h"
#include "runtime/Array.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

void AppendHobDrawingDemo(Host& host, std::vector<DemoLine>& lines) {
  if (!host.Lib().Find("HobProfileSheet_RunHobProfile")) return;
  Workbook& book = *host.App().Book();
  auto hob = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName("wsHobGeneration"));
  auto table = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName("wsHobProfileTable"));
  if (!hob || !table) return;
  auto button = std::dynamic_pointer_cast<OLEObject>(hob->OLEObjects("CommandButton_draw"));
  if (!button) return;
  // The click is followed by AfterCommand, as each command in these demos is, before any result
  // cell is read.
  button->Control()->UserClick();
  host.App().AfterCommand();

  auto cell = [&](const char* address) { return hob->Range(address)->GetValue(); };
  lines.push_back({"hob drawing: form diameter (S10)", cell("S10")});
  lines.push_back({"hob drawing: undercut (S9)", cell("S9")});
  lines.push_back({"hob drawing: chamfer start diameter (S5)", cell("S5")});
  lines.push_back({"hob drawing: tip thickness (S6)", cell("S6")});
  lines.push_back({"hob drawing: radial chamfer (S7)", cell("S7")});
  lines.push_back({"hob drawing: chamfer per flank (S8)", cell("S8")});

  // The traced contour: its rows from V4 down to the first empty one (one polyline).
  const krv::Value contour = table->Range("V4:V20000")->GetValue();
  // Counts from the array's first row until an empty cell or the array's end: with V4:V119 filled
  // and V120 empty, the count is 116 points. A value that is not an array, such as a single cell,
  // leaves the count at 0.
  int32_t points = 0;
  if (contour.IsArray()) {
    const krv::Array& a = contour.AsArray();
    while (points < a.Extent(1) && !a(a.LBound(1) + points, a.LBound(2)).IsEmpty()) ++points;
  }
  lines.push_back({"hob drawing: traced contour points", krv::Value(points)});
}

}  // namespace krv::workbench
