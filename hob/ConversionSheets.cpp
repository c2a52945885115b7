/*
 * Moves converted gear data and tooth-thickness values from the two conversion sheets onto the hob
 * generation sheet, and formats the thickness sheet when its kind changes. Two tables drive the
 * thickness work: kConversionRows holds the labels and the look of the auxiliary cell for each
 * kind, and kReflectRows holds the source cells for each kind. Both are matched by exact string
 * comparison, so a kind found in neither leaves those cells untouched. Each reflect or close
 * command ends with its conversion sheet hidden and A1 of the hob sheet selected.
 */
#include "hob/ConversionSheets.h"

#include <string>

#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/SheetUtils.h"
#include "hob/HobProfileSheet.h"
#include "hob/HobSheets.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::hob {
namespace {

// Colours packed as r + 256·g + 65536·b: grey marks an unused auxiliary cell, kInUse a used one.
constexpr int32_t kGrey = 166 + 256 * 166 + 65536 * 166;
constexpr int32_t kInUse = 230 + 256 * 184 + 65536 * 183;
constexpr int32_t kBlack = 0;

struct ConversionLabels {
  const char* kind;
  const char* value_label;
  const char* aux_label;
  bool aux_in_use;
};
// The two shift kinds have an empty auxiliary label, so B14 is blanked and C14 greyed and struck
// through.
const ConversionLabels kConversionRows[] = {
    {"歯直転位係数", "   歯直転位係数", "", false},
    {"軸直転位係数", "   軸直転位係数", "", false},
    {"OBD", "     OBD", "　 　ﾎﾞｰﾙ径", true},
    {"ﾏﾀｷﾞ歯厚", "     ﾏﾀｷﾞ歯厚", "　　 ﾏﾀｷﾞ枚数", true},
};

// The converted values each kind takes to hob C10, C11 (and C12) from the conversion sheet.
struct ReflectRow {
  const char* kind;
  const char* value;
  const char* aux;  // nullptr: C12 is not written
};
// Rows with a null aux write only C10:C11, leaving C12 as it was.
const ReflectRow kReflectRows[] = {
    {"歯直転位係数", "G11", nullptr},
    {"軸直転位係数", "G12", nullptr},
    {"OBD", "G13", "J13"},
    {"ﾏﾀｷﾞ歯厚", "G15", "J15"},
};

host::WorksheetRef Doc(int32_t number) { return frame::Document(number); }

}  // namespace

void ReflectGearData() {
  const host::WorksheetRef data = Doc(frame::doc::wsGearDataConversion);
  const host::WorksheetRef hob = Doc(frame::doc::wsHobGeneration);
  // A 3-by-1 block, so C13, C12 and C14 land in C6, C7 and C8 in that order with one assignment.
  krv::Array values = krv::Array::Block(3, 1);
  values(1, 1) = krv::Value(ToDouble(data->Range("C13")->GetValue()));
  values(2, 1) = krv::Value(ToDouble(data->Range("C12")->GetValue()));
  values(3, 1) = krv::Value(ToDouble(data->Range("C14")->GetValue()));
  // The hob sheet is selected before the data sheet is hidden, and A1 is selected after.
  hob->Select();
  hob->Range("C6:C8")->SetValue(krv::Value(values));
  data->SetVisible(host::xlSheetHidden);
  hob->Range("A1")->Select();
}

void CloseGearDataSheet() {
  frame::WriteCreditGearDataSheet();
  const host::WorksheetRef hob = Doc(frame::doc::wsHobGeneration);
  hob->Select();
  Doc(frame::doc::wsGearDataConversion)->SetVisible(host::xlSheetHidden);
  hob->Range("A1")->Select();
}

// Turns events back on.
void EnableSheetEvents() { frame::App().SetEnableEvents(true); }

bool ConversionIsIntersect(host::RangeRef a, host::RangeRef b) {
  return frame::App().Intersect(a, b) != nullptr;
}

void OnConversionKindChange(host::RangeRef target) {
  host::Application& app = frame::App();
  const krv::EventsOff events(app);
  const host::WorksheetRef ws = Doc(frame::doc::wsThicknessConversion);
  krv::Unprotected open(*ws);
  const host::RangeRef kind_cell = ws->Range("C12");
  // Driven from C12 itself, not from the active cell (which Enter has moved on).
  if (target && target->Worksheet()->CodeName() == ws->CodeName() &&
      ConversionIsIntersect(target, kind_cell)) {
    const std::string kind = ToText(kind_cell->GetValue());
    for (const ConversionLabels& row : kConversionRows) {
      if (kind != row.kind) continue;
      krv::Array labels = krv::Array::Block(2, 1);
      labels(1, 1) = krv::Value(std::string(row.value_label));
      labels(2, 1) = krv::Value(std::string(row.aux_label));
      ws->Range("B13:B14")->SetValue(krv::Value(labels));
      const host::RangeRef aux = ws->Range("C14");
      aux->Interior()->SetColor(row.aux_in_use ? kInUse : kGrey);
      aux->Font()->SetColor(row.aux_in_use ? kBlack : kGrey);
      // A used auxiliary cell loses the diagonal; an unused one gets it across both the label and
      // the cell.
      ws->Range("B14:C14")
          ->Borders(host::xlDiagonalDown)
          ->SetLineStyle(row.aux_in_use ? host::xlLineStyleNone : host::xlContinuous);
      break;
    }
  }
  frame::WriteCreditThicknessSheet();
  open.Protect();
}

void ReflectThicknessToHobSheet() {
  host::Application& app = frame::App();
  const host::WorksheetRef hob = Doc(frame::doc::wsHobGeneration);
  const host::WorksheetRef conversion = Doc(frame::doc::wsThicknessConversion);
  hob->Select();
  // Manual calculation and events off for the command, so the writes below neither recalculate nor
  // fire change handlers one by one.
  const krv::CalculationManual manual(app);
  const krv::EventsOff events(app);
  const std::string kind = ToText(conversion->Range("F20")->GetValue());
  const host::RangeRef kind_cell = hob->Range("C9");
  kind_cell->Select();
  kind_cell->SetValue(krv::Value(kind));
  krv::Unprotected open(*hob);
  // When ApplyThicknessLabels returns false, C10:C12 keep their old values.
  if (ApplyThicknessLabels(*hob, kind)) {
    for (const ReflectRow& row : kReflectRows) {
      if (kind != row.kind) continue;
      const krv::Value value = conversion->Range(row.value)->GetValue();
      // The one converted value goes to both C10 and C11. For OBD, G13 fills C10 and C11, and J13
      // fills C12.
      krv::Array values = krv::Array::Block(row.aux ? 3 : 2, 1);
      values(1, 1) = value;
      values(2, 1) = value;
      if (row.aux) values(3, 1) = conversion->Range(row.aux)->GetValue();
      hob->Range(row.aux ? "C10:C12" : "C10:C11")->SetValue(krv::Value(values));
      break;
    }
  }
  conversion->SetVisible(host::xlSheetHidden);
  // One full recalculation before automatic mode is restored.
  app.Calculate();
  app.SetCalculation(host::xlCalculationAutomatic);
  hob->Range("A1")->Select();
  open.Protect();
}

void CloseThicknessConversion() {
  frame::WriteCreditThicknessSheet();
  const host::WorksheetRef hob = Doc(frame::doc::wsHobGeneration);
  hob->SetVisible(host::xlSheetVisible);
  hob->Select();
  Doc(frame::doc::wsThicknessConversion)->SetVisible(host::xlSheetHidden);
  hob->Range("A1")->Select();
  // Events are enabled again at the end.
  frame::App().SetEnableEvents(true);
}

}  // namespace krv::hob
