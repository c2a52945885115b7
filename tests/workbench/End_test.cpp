// End(xlUp) / End(xlToLeft) with the host's three rules.
#include "tests/workbench/Fixture.h"

#include "tests/support/Assertions.h"

namespace krv::workbench::test {
namespace {

// B4 holds a number in the column and also starts row 4, so searches along row 4 can land on it.
struct EndTest : BookTest {
  void SetUp() override {
    // Column B: blocks at rows 3..5, 8 and 10..12. Row 4: B4, then K..M and P.
    for (int32_t row : {3, 4, 5, 8, 10, 11, 12}) ws->Cells(row, 2)->SetValue(krv::Value(1.0));
    for (int32_t column : {11, 12, 13, 16}) ws->Cells(4, column)->SetValue(krv::Value("x"));
  }
};

// from and to are rows in the xlUp cases and columns in the xlToLeft cases; why labels the trace.
struct EndCase { int32_t from; int32_t to; const char* why; };

// For example, from 10: B10 is non-blank and B9 blank, so the search skips the gap and stops at
// B8.
constexpr EndCase kUpCases[] = {
    {20, 12, "blank cell: the first non-blank above"},
    {7, 5, "blank cell inside a gap"},
    {2, 1, "blank cell with nothing above: row 1"},
    {12, 10, "non-blank with a non-blank neighbour: top of its block"},
    {5, 3, "same, block of three"},
    {10, 8, "non-blank with a blank neighbour: the next non-blank above"},
    {8, 5, "same, lands on the bottom of the block above"},
    {3, 1, "non-blank, blank neighbour, nothing above: row 1"},
    {1, 1, "row 1 stays"},
    {1048576, 12, "from the last row: the last used row"},
};

TEST_F(EndTest, UpFollowsTheHostRules) {
  for (const EndCase& c : kUpCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ws->Cells(c.from, 2)->End(host::xlUp)->Row(), c.to);
    // End moves only along the row; the column stays 2.
    EXPECT_EQ(ws->Cells(c.from, 2)->End(host::xlUp)->Column(), 2);
  }
}

TEST_F(EndTest, LeftFollowsTheSameRulesAlongARow) {
  const EndCase cases[] = {
      {30, 16, "blank: first non-blank to the left"},
      {16, 13, "non-blank, blank neighbour: next non-blank"},
      {13, 11, "non-blank, non-blank neighbour: start of its block"},
      {11, 2, "non-blank, blank neighbour: B4 further left"},
      {2, 1, "non-blank, nothing further left: column 1"},
      {16384, 16, "from the last column: the last used column"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.why);
    // Row 4: K4:M4 form one block, P4 stands alone, and B4 lies beyond a gap of blank columns.
    EXPECT_EQ(ws->Cells(4, c.from)->End(host::xlToLeft)->Column(), c.to);
  }
}

TEST_F(EndTest, EmptyColumnOrRowGivesOne) {
  // Column C and row 6 hold nothing, so the search from the far edge runs to the first row or
  // column.
  EXPECT_EQ(ws->Cells(ws->RowsCount(), 3)->End(host::xlUp)->Row(), 1);
  EXPECT_EQ(ws->Cells(6, ws->ColumnsCount())->End(host::xlToLeft)->Column(), 1);
}

TEST_F(EndTest, BlankAcrossBlocksOfStorageIsSkipped) {
  // Far apart rows: the search crosses unallocated blocks of the column.
  ws->Cells(900000, 20)->SetValue(krv::Value(1.0));
  ws->Cells(5, 20)->SetValue(krv::Value(1.0));
  EXPECT_EQ(ws->Cells(ws->RowsCount(), 20)->End(host::xlUp)->Row(), 900000);
  // B900000 is non-blank and the cell above it blank, so the search passes the long gap to row 5.
  EXPECT_EQ(ws->Cells(900000, 20)->End(host::xlUp)->Row(), 5);
}

TEST_F(EndTest, ClearedCellsCountAsBlank) {
  ws->Range("B10:B12")->ClearContents();
  // After the clear, B8 is the lowest non-blank cell in column B.
  EXPECT_EQ(ws->Cells(ws->RowsCount(), 2)->End(host::xlUp)->Row(), 8);
}

TEST_F(EndTest, OtherDirectionsAreRefused) {
  EXPECT_RUNTIME_ERROR(ws->Cells(5, 2)->End(-4121), 1004);  // down: not used by the program
}

}  // namespace
}  // namespace krv::workbench::test
