// The coordinate NC programs on "座標情報NCﾌﾟﾛｸﾞﾗﾑ" through the built library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/nc/NcProgramHost.h"

namespace krv::nc {
namespace {

using test::Pass;

class CoordProgram : public test::NcProgramHost {};

// The first golden check: rough 2 with two passes under the FANUC master, column B rows 2 to
// 42 equal the golden program between its "%" lines; row 1 and row 43 stay empty.
TEST_F(CoordProgram, Rough2MatchesTheGolden) {
  FanucMaster();
  SetPasses("wsZeroECoords", 14, {{12.3456, 45.6789, 0.1234}, {12.3, 45.6, 0.1}});
  ChooseStages({"歯面粗2_1"});
  boxes->ClearBoxes();
  EXPECT_EQ(CreateCoord(), 0);
  EXPECT_TRUE(boxes->Boxes().empty());
  std::vector<std::string> golden = GoldenLines("fanuc_rough2/O6014.txt");
  ASSERT_EQ(golden.front(), "%");
  ASSERT_EQ(golden.back(), "%");
  golden = std::vector<std::string>(golden.begin() + 1, golden.end() - 1);
  const std::vector<std::string> column = ColumnTexts("wsCoordNcProgram", 2, 43);
  EXPECT_EQ(column.front(), "");
  EXPECT_EQ(column.back(), "");
  EXPECT_EQ(std::vector<std::string>(column.begin() + 1, column.end() - 1), golden);
  EXPECT_EQ(ColumnTexts("wsCoordNcProgram", 4, 50), std::vector<std::string>(50, ""));
}

}  // namespace
}  // namespace krv::nc
