// Every input cell of the protected sheets of a new workbook typed as a user types it: each
// sheet opened from the menu (which protects it), each cell selected and typed by a
// `krv-workbench run` script line. Formulas stay locked, and every cell the main NC program
// reads is either a formula or one of the typed inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/Range.h"
#include "runtime/Convert.h"
#include "tests/support/ScriptedHost.h"
#include "workbench/Address.h"
#include "workbench/Calculation.h"
#include "workbench/HostScript.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {
namespace {

// The menu button that opens each sheet (the menu's own: the menu alone shown, protected).
struct Opening {
  std::string_view sheet;
  std::string_view button;
};
constexpr Opening kOpenings[] = {
    {"wsMenu", "CommandButton_ShowMenuOnly"},
    {"wsJobList", "CommandButton_OpenJobList"},
    {"wsHobGeneration", "CommandButton_OpenHobGeneration"},
    {"wsHobRackDesign", "CommandButton_OpenHobRackDesign"},
    {"wsGearDataConversion", "CommandButton_OpenGearDataConversion"},
    {"wsThicknessConversion", "CommandButton_OpenThicknessConversion"},
    {"wsZeroEGeneration", "CommandButton_OpenZeroEGeneration"},
    {"wsCenteringGeneration", "CommandButton_OpenCenteringGeneration"},
    {"wsTrajectoryOfMatingGear", "CommandButton_OpenTrajectoryOfMatingGear"},
    {"wsPassPlan", "CommandButton_OpenPassPlan"},
    {"wsAdjustNcOutput", "CommandButton_OpenAdjustNcOutput"},
    {"wsMeasurementInput", "CommandButton_OpenMeasurementInput"},
    {"wsProfileModification", "CommandButton_OpenProfileModification"},
    {"wsLeadModification", "CommandButton_OpenLeadModification"},
};

// The input cells: sheet, cells, the text typed into each of them. Rows of one sheet stand
// together, in the order a user types them (a two-stage switch before its second stage).
struct Input {
  std::string_view sheet;
  std::string_view cells;
  std::string_view value;
};
constexpr Input kInputs[] = {
    {"wsMenu", "AB24", "設定A"},
    {"wsJobList", "C5", "P-200"},
    {"wsJobList", "C6", "顧客B"},
    {"wsJobList", "C7", "部品C"},
    {"wsJobList", "C8", "N-300"},
    {"wsJobList", "C9", "試作"},
    {"wsHobGeneration", "C5", "31"},
    {"wsHobGeneration", "C6", "2.5"},
    {"wsHobGeneration", "C7", "20"},
    {"wsHobGeneration", "C8", "12"},
    {"wsHobGeneration", "C9", "OBD"},
    {"wsHobGeneration", "C10:C11", "80.5"},
    {"wsHobGeneration", "C12", "4"},
    {"wsHobGeneration", "C13", "82.5"},
    {"wsHobGeneration", "C14", "70"},
    {"wsHobGeneration", "C17", "1"},
    {"wsHobGeneration", "C18", "24"},
    {"wsHobGeneration", "C19:C22", "0.75"},
    {"wsHobGeneration", "C23", "なし"},
    {"wsHobGeneration", "C24:C25", "0"},
    {"wsHobGeneration", "C26", "なし"},
    {"wsHobGeneration", "C27:C29", "0"},
    {"wsHobGeneration", "S17:S18", "75"},
    {"wsHobRackDesign", "D5:D10", "1.5"},
    {"wsHobRackDesign", "D11", "あり"},
    {"wsHobRackDesign", "D12:D13", "2"},
    {"wsHobRackDesign", "D14", "なし"},
    {"wsHobRackDesign", "D15:D17", "0"},
    {"wsHobRackDesign", "K11", "60"},
    {"wsGearDataConversion", "C5:C7", "21"},
    {"wsThicknessConversion", "C5:C8", "16"},
    {"wsThicknessConversion", "C12", "OBD"},
    {"wsThicknessConversion", "C13", "67.5"},
    {"wsThicknessConversion", "C14", "3.5"},
    {"wsThicknessConversion", "F20", "OBD"},
    {"wsThicknessConversion", "J13", "3.175"},
    {"wsThicknessConversion", "J15", "5"},
    {"wsZeroEGeneration", "C4:E4", "ラジアス"},
    {"wsZeroEGeneration", "C5:E5", "EM-2"},
    {"wsZeroEGeneration", "C6:E6", "3000"},
    {"wsZeroEGeneration", "C7:E7", "150"},
    {"wsZeroEGeneration", "C13", "0.8"},
    {"wsZeroEGeneration", "C14:E14", "0.05"},
    {"wsZeroEGeneration", "C15:E15", "30"},
    {"wsZeroEGeneration", "C16:E16", "66"},
    {"wsZeroEGeneration", "C17:E17", "60"},
    {"wsZeroEGeneration", "C18:E19", "0.4"},
    {"wsZeroEGeneration", "C21:E21", "往復"},
    {"wsZeroEGeneration", "C22:E22", "あり"},
    {"wsZeroEGeneration", "C23:E23", "0.2"},
    {"wsZeroEGeneration", "C24:E24", "0.7"},
    {"wsZeroEGeneration", "C25:E25", "0.3"},
    {"wsZeroEGeneration", "C26:E26", "0.1"},
    {"wsZeroEGeneration", "C28:E29", "30"},
    {"wsZeroEGeneration", "C30:E33", "1"},
    {"wsZeroEGeneration", "C34:E34", "30"},
    {"wsZeroEGeneration", "C35:E35", "8"},
    {"wsCenteringGeneration", "C4:E4", "ボール"},
    {"wsCenteringGeneration", "C6:E6", "2500"},
    {"wsCenteringGeneration", "C7:E7", "120"},
    {"wsCenteringGeneration", "C14:E14", "0.02"},
    {"wsCenteringGeneration", "C15:E15", "0.5"},
    {"wsCenteringGeneration", "C19:E28", "63"},
    {"wsTrajectoryOfMatingGear", "C7", "40"},
    {"wsTrajectoryOfMatingGear", "C8", "88"},
    {"wsTrajectoryOfMatingGear", "C9", "75"},
    {"wsTrajectoryOfMatingGear", "C12", "21"},
    {"wsTrajectoryOfMatingGear", "C13:C14", "62"},
    {"wsTrajectoryOfMatingGear", "C18:C19", "64"},
    {"wsPassPlan", "N11:N15", "2"},
    {"wsPassPlan", "O16", "35"},
    {"wsAdjustNcOutput", "C4", "LH"},
    {"wsAdjustNcOutput", "C5:C6", "1"},
    {"wsAdjustNcOutput", "C7", "14"},
    {"wsAdjustNcOutput", "C8", "-14"},
    {"wsAdjustNcOutput", "C11", "OBD"},
    {"wsAdjustNcOutput", "C12:C13", "67.8"},
    {"wsAdjustNcOutput", "C14", "3.5"},
    {"wsAdjustNcOutput", "C17:C20", "0.01"},
    {"wsAdjustNcOutput", "C25:C26", "0.002"},
    {"wsAdjustNcOutput", "F8", "5"},
    {"wsAdjustNcOutput", "G15:G22", "0.004"},
    {"wsAdjustNcOutput", "G25", "0.006"},
    {"wsAdjustNcOutput", "G26", "-0.002"},
    {"wsMeasurementInput", "D6:D10", "62"},
    {"wsMeasurementInput", "U19:U20", "0.01"},
    {"wsMeasurementInput", "D18:D19", "-0.005"},
    {"wsMeasurementInput", "D21:D23", "-0.004"},
    {"wsMeasurementInput", "D26:D28", "63"},
    {"wsMeasurementInput", "G5:G11", "0.003"},
    {"wsMeasurementInput", "G26:G28", "0.002"},
    {"wsMeasurementInput", "D34:D38", "0.001"},
    {"wsMeasurementInput", "G34:G38", "-0.001"},
    {"wsProfileModification", "C5:C7", "64"},
    {"wsProfileModification", "E5:F7", "-0.002"},
    {"wsProfileModification", "C10:D10", "0.005"},
    {"wsProfileModification", "C11:D11", "1.2"},
    {"wsLeadModification", "E5:F8", "0.003"},
    {"wsLeadModification", "U4", "24"},
    {"wsLeadModification", "U5", "18"},
    {"wsLeadModification", "U6:U7", "-3"},
    {"wsLeadModification", "U10", "-3"},
    {"wsLeadModification", "U11", "-21"},
    {"wsLeadModification", "U26:U28", "-12"},
    {"wsLeadModification", "E18", "7.5"},
};

// The cells of the adjustment sheet that the main NC program reads.
constexpr std::string_view kMainProgramCells[] = {"O5", "O6", "O7", "O8", "O10", "O15", "C7",
                                                  "C8", "G15:G22", "G25", "G26"};

Rect Cells(std::string_view address) {
  const auto r = ParseRectAddress(address);
  EXPECT_TRUE(r) << address;
  return r.value_or(Rect{});
}

class InputCells : public krv::test::ScriptedHost {
 protected:
  std::shared_ptr<Worksheet> Sheet(std::string_view code_name) {
    return std::dynamic_pointer_cast<Worksheet>(app->Book()->WorksheetByCodeName(code_name));
  }
  /// The script: each sheet opened once, before its first cell; each cell selected and typed.
  static std::string Script() {
    std::string script;
    std::string_view open;
    for (const Input& in : kInputs) {
      if (in.sheet != open) {
        open = in.sheet;
        for (const Opening& o : kOpenings)
          if (o.sheet == in.sheet) script += "click wsMenu." + std::string(o.button) + "\n";
      }
      const Rect r = Cells(in.cells);
      for (int32_t row = r.top; row <= r.bottom; ++row)
        for (int32_t column = r.left; column <= r.right; ++column) {
          const std::string cell = std::string(in.sheet) + "!" + ColumnLetters(column) +
                                   std::to_string(row);
          script += "activate " + cell + "\nset " + cell + " " + std::string(in.value) + "\n";
        }
    }
    return script;
  }
  bool Typed(std::string_view sheet, int32_t row, int32_t column) {
    for (const Input& in : kInputs)
      if (in.sheet == sheet && Cells(in.cells).Contains(row, column)) return true;
    return false;
  }
};

TEST_F(InputCells, EveryInputOfTheProtectedSheetsTakesTheTypedValue) {
  std::set<std::string_view> sheets;
  for (const Input& in : kInputs) sheets.insert(in.sheet);
  for (std::string_view sheet : sheets) {
    ASSERT_TRUE(Sheet(sheet)) << sheet;
    // The menu and the trajectory sheet are protected when the menu shows them; the others
    // from the start.
    if (sheet != "wsMenu" && sheet != "wsTrajectoryOfMatingGear") {
      EXPECT_TRUE(Sheet(sheet)->ProtectContents()) << sheet << " of a new workbook";
    }
  }
  try {
    Run(Script());
  } catch (const ScriptError& e) {
    FAIL() << e.what();
  }
  for (const Input& in : kInputs) {
    const Rect r = Cells(in.cells);
    const auto ws = Sheet(in.sheet);
    EXPECT_TRUE(ws->ProtectContents()) << in.sheet;
    for (int32_t row = r.top; row <= r.bottom; ++row)
      for (int32_t column = r.left; column <= r.right; ++column)
        EXPECT_EQ(DisplayText(ws->Cells(row, column)->GetValue()), in.value)
            << in.sheet << "!" << ColumnLetters(column) << row;
  }
  EXPECT_TRUE(boxes->Boxes().empty()) << out.str();
}

TEST_F(InputCells, FormulasOfTheProtectedSheetsAreLocked) {
  Workbook& book = *app->Book();
  int formulas = 0;
  for (const Calculation::SavedFormula& f : book.Calc().SavedFormulas()) {
    const std::shared_ptr<Worksheet> ws = book.Sheet(f.sheet);
    if (!ws->ProtectContents()) continue;
    ++formulas;
    const std::string cell = ws->CodeName() + "!" + ColumnLetters(f.column) + std::to_string(f.row);
    EXPECT_TRUE(ws->Cells(f.row, f.column)->Locked()) << cell << " " << f.text;
    EXPECT_FALSE(Typed(ws->CodeName(), f.row, f.column)) << cell << " is typed over";
  }
  EXPECT_GT(formulas, 10);
}

// The bias width reference position that the main program writes as #549 is an input of the
// lead sheet, 0 in a new workbook (the programs of a workbook that never typed it are as before).
TEST_F(InputCells, TheBiasWidthReferencePositionIsATypedZero) {
  const auto ws = Sheet("wsLeadModification");
  const krv::Value e18 = ws->Range("E18")->GetValue();
  EXPECT_TRUE(e18.IsNumber());
  EXPECT_EQ(krv::ToText(e18), "0");
  EXPECT_FALSE(ws->Range("E18")->Locked());
}

// What the main program reads is computed by a formula or typed by the user, never a locked
// empty cell; the outside diameter and the lead follow the hob sheet and the hand.
TEST_F(InputCells, TheMainProgramReadsFormulasOrInputs) {
  const auto ws = Sheet("wsAdjustNcOutput");
  const int32_t index = ws->Index();
  for (std::string_view address : kMainProgramCells) {
    const Rect r = Cells(address);
    for (int32_t row = r.top; row <= r.bottom; ++row)
      for (int32_t column = r.left; column <= r.right; ++column) {
        const bool formula = app->Book()->Calc().FormulaText(index, row, column).has_value();
        const bool typed = Typed("wsAdjustNcOutput", row, column);
        EXPECT_NE(formula, typed) << ColumnLetters(column) << row;
        EXPECT_EQ(ws->Cells(row, column)->Locked(), formula) << ColumnLetters(column) << row;
      }
  }
  app->Calculate();
  auto number = [&](const char* address) { return krv::ToDouble(ws->Range(address)->GetValue()); };
  const double pi = 3.14159265358979;
  // The template's gear: z 30, mn 2, β 15°, right hand, tip diameter 66.9.
  EXPECT_EQ(number("O10"), 66.9);
  const double lead = pi * 30 * 2 / std::sin(15 * pi / 180);
  EXPECT_NEAR(number("O15"), -lead, 1e-9 * lead);
  Run("click wsMenu.CommandButton_OpenAdjustNcOutput\nset wsAdjustNcOutput!C4 LH\n");
  EXPECT_NEAR(number("O15"), lead, 1e-9 * lead);
  Run("set wsAdjustNcOutput!C4 \"\"\n");
  EXPECT_TRUE(ws->Range("O15")->GetValue().IsError()) << "no hand, no lead";
  Run("set ホブ創成図!C8 0\nset ホブ創成図!C13 70.5\n");
  EXPECT_EQ(number("O15"), 0.0) << "a spur gear, whatever the hand";
  EXPECT_EQ(number("O10"), 70.5);
}

}  // namespace
}  // namespace krv::workbench
