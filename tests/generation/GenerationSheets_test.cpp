// The generation sheets on the built library, driven as a user drives them (buttons clicked
// through the workbook's stubs): every button of the zero-E, coordinate, tooth-alignment and
// trajectory sheets reaches a procedure of the library; the finishing column launched and
// cleared, the trajectory shown and drawn, the machining diameters of the tooth alignment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Constants.h"
#include "host/Range.h"
#include "runtime/Convert.h"
#include "tests/support/ScriptedHost.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {
namespace {

class GenerationSheets : public krv::test::ScriptedHost {
 protected:
  std::shared_ptr<Worksheet> Sheet(const char* code_name) {
    return std::dynamic_pointer_cast<Worksheet>(app->Book()->WorksheetByCodeName(code_name));
  }
  /// The last row of column `col` holding a value (1 when none).
  int32_t LastRow(const char* code_name, int32_t col) {
    const auto ws = Sheet(code_name);
    return ws->Cells(ws->RowsCount(), col)->End(host::xlUp)->Row();
  }
};

TEST_F(GenerationSheets, EveryButtonIsBoundToAProcedureOfTheLibrary) {
  for (const char* code_name : {"wsZeroEGeneration", "wsZeroECoords", "wsCenteringGeneration",
                                "wsTrajectoryOfMatingGear"}) {
    const auto ws = Sheet(code_name);
    int buttons = 0;
    for (int32_t i = 1; i <= ws->OLEObjectsCount(); ++i) {
      const host::OLEObjectRef o = ws->OLEObjects(i);
      if (o->Name().rfind("CommandButton", 0) != 0) continue;
      ++buttons;
      const std::string procedure =
          app->Book()->Setting(StubSetting(code_name, o->Name() + "_Click"));
      EXPECT_TRUE(host->Lib().Find(procedure)) << code_name << "." << o->Name() << " → "
                                               << procedure;
    }
    EXPECT_GE(buttons, 4) << code_name;
  }
}

TEST_F(GenerationSheets, TheFinishingColumnIsLaunchedClearedAndDrawnForTheTrajectory) {
  // The sample square end mill: 50 positions of column C, table rows 8 to 57.
  Run("activate wsZeroEGeneration\nclick wsZeroEGeneration.CommandButton_calcC");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(LastRow("wsZeroECoords", 2), 57);
  EXPECT_EQ(LastRow("wsZeroECoords", 8), 1) << "column D not launched";
  Run("click wsZeroEGeneration.CommandButton_clearAll");
  EXPECT_LE(LastRow("wsZeroECoords", 2), 5);
  EXPECT_EQ(LastRow("wsZeroEPoints", 11), 1);

  // The trajectory sheet from its button, then its drawing button.
  Run("click wsZeroEGeneration.CommandButton_trajectory");
  EXPECT_EQ(Sheet("wsTrajectoryOfMatingGear")->Visible(), host::xlSheetVisible);
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsTrajectoryOfMatingGear");
  Run("click wsTrajectoryOfMatingGear.CommandButton1");
  EXPECT_EQ(out.str(), "") << "no message box";
  EXPECT_EQ(LastRow("wsZeroECoords", 2), 57) << "column C drawn again";
  EXPECT_GT(LastRow("wsZeroEPoints", 44), 7) << "with the shape generation";
  for (int32_t col = 2; col <= 17; ++col) EXPECT_GT(LastRow("wsTrajectoryData", col), 3) << col;
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsTrajectoryOfMatingGear");
}

TEST_F(GenerationSheets, TheToothAlignmentDrawsACircleForEachDiameterAfterTheFirst) {
  // Sample diameters 66.9, 64, 62 and 60 of column C: the reference row and three positions,
  // three circles of 271 points with one empty row between two.
  Run("activate wsCenteringGeneration\nclick wsCenteringGeneration.CommandButton_calcC");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(LastRow("wsCenteringCoords", 2), 8 + 4 - 1);
  EXPECT_EQ(LastRow("wsCenteringPoints", 42), 7 + 3 * 272 - 2);
  Run("click wsCenteringGeneration.CommandButton_circlesC");
  EXPECT_EQ(LastRow("wsCenteringPoints", 42), 1);
  EXPECT_EQ(LastRow("wsCenteringCoords", 2), 11) << "the drawing stays";
  Run("click wsCenteringGeneration.CommandButton_clearAll");
  EXPECT_LE(LastRow("wsCenteringCoords", 2), 5);
}

}  // namespace
}  // namespace krv::workbench
