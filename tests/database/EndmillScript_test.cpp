// The end-mill form played by a krv-workbench script (the runner the `run` verb uses) on the
// built library: the settings database holds the sample ENDMIL, the finishing column's model
// cell of the zero-E sheet is selected, the generation launcher opens the form preset with
// that cell, a square end mill is typed, loaded, its slot chosen and applied.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/Range.h"
#include "tests/support/ScriptedHost.h"
#include "workbench/DatabaseFiles.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {
namespace {

class EndmillScript : public krv::test::ScriptedHost {
 protected:
  void SetUp() override {
    ScriptedHost::SetUp();
    const std::string settings = folder / "settings.db";
    FreshDatabaseFile(settings);
    CreateEndmillTable(settings);
    app->Book()->WorksheetByCodeName("wsMenu")->Cells(24, 11)->SetValue(krv::Value(settings));
  }
  /// The printed lines of a script.
  std::vector<std::string> Lines(const std::string& script) {
    out.str("");
    Run(script);
    std::vector<std::string> lines;
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);) lines.push_back(line);
    return lines;
  }
  /// C1:F40 of the zero-E sheet as printed, one row a line, cells tab-separated.
  std::vector<std::vector<std::string>> ToolColumns() {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Lines("print ゼロ_E創成図!C1:F40\n")) {
      std::vector<std::string> cells;
      std::size_t start = 0;
      for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        cells.push_back(line.substr(start, tab - start));
      cells.push_back(line.substr(start));
      rows.push_back(cells);
    }
    return rows;
  }
};

TEST_F(EndmillScript, LauncherLoadAndApplyOnTheZeroESheet) {
  const std::vector<std::vector<std::string>> before = ToolColumns();
  ASSERT_EQ(before.size(), 40u);
  ASSERT_EQ(before[2][0], "歯面仕上げ");  // C3: the finishing column's slot

  const std::vector<std::string> lines = Lines(
      "set ゼロ_E創成図!C5 SQ-6\n"
      "activate ゼロ_E創成図!C5\n"
      "macro EndmillPickModule.OpenEndmillFormForActiveColumn\n"
      "print EndmillForm.ComboBox1\n"
      "print EndmillForm.ComboBox18\n"
      "type EndmillForm.ComboBox1 SQ-8\n"
      "click EndmillForm.CommandButton1\n"
      "print EndmillForm.TextBox7\n"
      "pick EndmillForm.ComboBox18 歯面仕上げ\n"
      "click EndmillForm.CommandButton5\n");
  // The launcher reached the database's form: the preset model, the models of the sample
  // table (squares and radii, no ball), the zero-E sheet's slots with none chosen.
  ASSERT_EQ(lines.size(), 5u) << out.str();
  EXPECT_EQ(lines[0], "SQ-6");
  EXPECT_EQ(lines[1], "SQ-6\tRD-6\tSQ-8\tRD-10\tsq-6\tNUL-1");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], before[2][0] + "\t" + before[2][1] + "\t" + before[2][2] + "\t" +
                          before[2][3]);
  EXPECT_EQ(lines[4], "6000");  // SQ-8's rotation, loaded

  // Rows 4 to 7 and 30 to 35 of column C hold SQ-8; every other cell of C:F is as it was.
  std::vector<std::vector<std::string>> expected = before;
  const std::pair<int, const char*> written[] = {
      {4, "スクエア"}, {5, "SQ-8"}, {6, "6000"}, {7, "250"}, {30, "0.5"},
      {31, "0.2"},     {32, "1"},   {33, "16"},  {34, "90"}, {35, "8"}};
  for (const auto& [row, text] : written) expected[row - 1][0] = text;
  const std::vector<std::vector<std::string>> after = ToolColumns();
  EXPECT_EQ(after, expected);
  EXPECT_NE(after, before);
}

}  // namespace
}  // namespace krv::workbench
