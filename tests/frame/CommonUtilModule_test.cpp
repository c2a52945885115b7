// Row counting, two-column tables and trimming of empty rows.
#include "frame/CommonUtilModule.h"

#include <string>
#include <utility>
#include <vector>

#include "host/Range.h"
#include "tests/support/BoundWorkbook.h"
#include "tests/support/Assertions.h"

extern "C" {
// Export wrappers of the three routines: argument array, argument count and result slot, as
// CallExport passes them.
int32_t CommonUtilModule_CountBlockRows(krv::Value*, int32_t, krv::Value*);
int32_t CommonUtilModule_ReadXYTable(krv::Value*, int32_t, krv::Value*);
int32_t CommonUtilModule_TrimBlankRows(krv::Value*, int32_t, krv::Value*);
}

namespace krv::test {
namespace {

// ---- CountBlockRows ----------------------------------------------------------------------------

class CountBlockRows : public BoundWorkbook {
 protected:
  void SetUp() override {
    BoundWorkbook::SetUp();
    ws = Sheet("wsHiddenPage");  // a sheet without program logic: no layout of its own
    // Unprotected so the SetValue calls below can write to any cell.
    ws->Unprotect();
    // Block B5:D7, one filled cell per row, in a different column each time; row 8 empty.
    ws->Range("B5")->SetValue(krv::Value(1.0));
    ws->Range("D6")->SetValue(krv::Value("x"));
    ws->Range("C7")->SetValue(krv::Value(false));
    ws->Range("E8")->SetValue(krv::Value(9.0));  // beside the block's columns: not counted
  }
  std::shared_ptr<workbench::Worksheet> ws;
};

// CountBlockRows returns the last row of the run of non-empty rows that begins at the start row,
// looking across width columns from column. When the start row is empty across those columns, the
// result is start − 1.
TEST_F(CountBlockRows, LastRowOfTheBlockOrTheRowAboveAnEmptyStart) {
  struct Case {
    int16_t start, column, width, last;
    const char* why;
  };
  // Traced: start 5 over B:D finds a value in rows 5, 6 and 7 and none in B8:D8 (E8 lies outside),
  // so the result is 7. Over C:E, row 5 has only B5, so the start row is empty and the result is 5
  // − 1 = 4.
  const Case cases[] = {
      {5, 2, 3, 7, "block B5:D7 ends at 7"},           {6, 2, 3, 7, "from inside the block"},
      {8, 2, 3, 7, "empty start row: start row − 1"},  {5, 2, 1, 5, "column B alone: only B5"},
      {5, 3, 3, 4, "C:E: C5:E5 empty, start row − 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The int16_t fields reach the export as 16-bit values, and the result must come back as an
    // Integer, not just as some number.
    const ExportCall call =
        CallExport(CommonUtilModule_CountBlockRows, "wsHiddenPage", c.start, c.column, c.width);
    ASSERT_EQ(call.result.kind(), krv::Kind::Integer);
    EXPECT_EQ(call.result.AsInteger(), c.last);
  }
}

TEST_F(CountBlockRows, TheRowIs16BitAndOverflowsPast32767) {
  // A block ending on row 32766 is counted; one that fills row 32767 makes the row step to
  // 32768, which raises 6.
  ws->Range("B32764:B32766")->SetValue(krv::Value(1.0));
  // Rows 32764 to 32766 filled and 32767 empty: the count ends at 32766 while the row step stays
  // within 16 bits.
  EXPECT_EQ(frame::CountBlockRows("wsHiddenPage", 32764, 2, 1), 32766);
  ws->Range("B32767")->SetValue(krv::Value(1.0));
  EXPECT_RUNTIME_ERROR(frame::CountBlockRows("wsHiddenPage", 32764, 2, 1), krv::err::kOverflow);
}

TEST_F(CountBlockRows, MissingSheetIsAnErrorValue) {
  // Through the export, a sheet name that does not exist gives the error value kErrValue as the
  // result.
  const ExportCall call =
      CallExport(CommonUtilModule_CountBlockRows, "ないシート", int16_t{5}, int16_t{2}, int16_t{3});
  ASSERT_TRUE(call.result.IsError());
  EXPECT_EQ(call.result.AsError(), krv::kErrValue);
}

// ---- ReadXYTable -------------------------------------------------------------------------------

class ReadXYTable : public BoundWorkbook {
 protected:
  void SetUp() override {
    BoundWorkbook::SetUp();
    ws = Sheet("wsZeroEPoints");
    // Unprotected so that Put can write the table cells.
    ws->Unprotect();
  }
  void Put(const char* cell, krv::Value v) { ws->Range(cell)->SetValue(v); }
  std::shared_ptr<workbench::Worksheet> ws;
};

TEST_F(ReadXYTable, RowsFromTheStartToTheLastUsedRowOfEitherColumn) {
  // AR (44) to row 9, AS (45) to row 11; AR8 and AS10 blank.
  for (const auto& [cell, v] : std::vector<std::pair<const char*, krv::Value>>{{"AR7", 1.5},
                                                                               {"AS7", -2.0},
                                                                               {"AS8", 3.0},
                                                                               {"AR9", "x"},
                                                                               {"AS9", 4.0},
                                                                               {"AR10", 5.0},
                                                                               {"AS11", 6.0}})
    Put(cell, v);
  // Columns 44 and 45 from row 7: the table runs to row 11, the last used row of either column.
  // That gives five rows (0..4) by two columns (0..1), with blanks kept as Empty.
  const krv::Array t = frame::ReadXYTable(ws, 44, 7);
  ASSERT_EQ(t.Rank(), 2);
  EXPECT_EQ(t.LBound(1), 0);
  EXPECT_EQ(t.UBound(1), 4);  // rows 7..11
  EXPECT_EQ(t.LBound(2), 0);
  EXPECT_EQ(t.UBound(2), 1);
  EXPECT_EQ(t(0, 0).AsDouble(), 1.5);
  EXPECT_EQ(t(0, 1).AsDouble(), -2.0);
  EXPECT_TRUE(t(1, 0).IsEmpty());
  EXPECT_EQ(t(2, 0).AsString(), "x");
  EXPECT_EQ(t(3, 0).AsDouble(), 5.0);
  EXPECT_TRUE(t(3, 1).IsEmpty());
  EXPECT_TRUE(t(4, 0).IsEmpty());
  EXPECT_EQ(t(4, 1).AsDouble(), 6.0);
}

// A single row still comes back as a two-dimensional array whose first upper bound is 0, not as a
// vector.
TEST_F(ReadXYTable, SingleRowIsStillATable) {
  Put("AR7", 1.0);
  Put("AS7", 2.0);
  const krv::Array t = frame::ReadXYTable(ws, 44, 7);
  ASSERT_EQ(t.Rank(), 2);
  EXPECT_EQ(t.UBound(1), 0);
  EXPECT_EQ(t(0, 1).AsDouble(), 2.0);
}

// When both columns end above the start row, the result is a two-dimensional array with no rows:
// the first dimension runs 0 to −1 and the second still 0 to 1.
TEST_F(ReadXYTable, NothingAtOrBelowTheStartRowIsAnEmptyTable) {
  Put("AR3", 1.0);  // used rows above the start only
  Put("AS4", 2.0);
  const ExportCall call = CallExport(CommonUtilModule_ReadXYTable, host::WorksheetRef(ws), 44, 7);
  ASSERT_TRUE(call.result.IsArray());
  const krv::Array& t = call.result.AsArray();
  ASSERT_EQ(t.Rank(), 2);
  EXPECT_EQ(t.LBound(1), 0);
  EXPECT_EQ(t.UBound(1), -1);
  EXPECT_EQ(t.Extent(1), 0);
  EXPECT_EQ(t.LBound(2), 0);
  EXPECT_EQ(t.UBound(2), 1);
}

TEST_F(ReadXYTable, NothingForTheSheetIsAnErrorValue) {
  // Nothing passed in place of the sheet gives the error value as the result.
  const ExportCall call = CallExport(CommonUtilModule_ReadXYTable, krv::Value::Nothing(), 44, 7);
  ASSERT_TRUE(call.result.IsError());
  EXPECT_EQ(call.result.AsError(), krv::kErrValue);
}

// ---- TrimBlankRows -----------------------------------------------------------------------------

// A table from rows of text: "" is an empty row (every element Empty), anything else puts that
// text in the row's first column; the other column stays Empty.
krv::Array Rows(int32_t lb1, const std::vector<std::string>& rows, int32_t lb2 = 1) {
  // rows.size() rows from lb1 and exactly two columns from lb2; an empty text leaves its whole row
  // Empty.
  krv::Array a = krv::Array::Matrix(lb1, lb1 + static_cast<int32_t>(rows.size()) - 1, lb2, lb2 + 1);
  for (size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].empty()) a(lb1 + static_cast<int32_t>(i), lb2) = krv::Value(rows[i]);
  return a;
}

// TrimBlankRows keeps rows up to the last row with a value that comes before the first pair of
// consecutive empty rows. The lower bounds of both dimensions and the columns stay as they were.
TEST(TrimBlankRows, CutsAfterTheLastRowBeforeTwoEmptyRows) {
  struct Case {
    std::vector<std::string> rows;
    int32_t kept;
    const char* why;
  };
  // Traced: a, empty, b, empty, empty sees a and b and stops at the second empty row after b, so
  // rows 5..7 stay. a, empty, empty, b stops after the two empty rows, never reaches b, and keeps
  // only row 5.
  const Case cases[] = {
      {{"a", "", "b"}, 3, "data, empty, data keeps all three rows"},
      {{"a", "", "", "b"}, 1, "data, empty, empty, data keeps one row"},
      {{"a", "b", ""}, 2, "one trailing empty row is cut"},
      {{"a", "", "b", "", ""}, 3, "the walk stops at the second empty row"},
      {{"a", "b"}, 2, "nothing to cut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    krv::Array t = Rows(5, c.rows, 2);
    frame::TrimBlankRows(t);
    ASSERT_EQ(t.Rank(), 2);
    EXPECT_EQ(t.LBound(1), 5);
    EXPECT_EQ(t.UBound(1), 5 + c.kept - 1);
    EXPECT_EQ(t.LBound(2), 2);  // every column, bounds kept
    EXPECT_EQ(t.UBound(2), 3);
    EXPECT_EQ(t(5, 2).AsString(), "a");
    if (c.kept == 3) {
      EXPECT_EQ(t(7, 2).AsString(), "b");
    }
  }
}

// Only Empty elements make a row empty. Row 2 holds an empty text and row 3 a Null, so only row 1
// is empty, and a single empty row does not stop the walk: rows 0..3 all stay.
TEST(TrimBlankRows, OnlyEmptyElementsMakeAnEmptyRow) {
  krv::Array t = Rows(0, {"a", "", "", ""});
  t(2, 2) = krv::Value("");      // an empty text is a value
  t(3, 1) = krv::Value::Null();  // so is Null
  frame::TrimBlankRows(t);
  EXPECT_EQ(t.UBound(1), 3);
}

// With no value before the stop, the array becomes empty in both dimensions, each running 0 to −1,
// not just empty of rows.
TEST(TrimBlankRows, NoValueAtAllGivesTheEmptyArray) {
  krv::Array t = Rows(1, {"", "", "x"});  // the walk stops before row 3
  frame::TrimBlankRows(t);
  ASSERT_EQ(t.Rank(), 2);
  EXPECT_EQ(t.LBound(1), 0);
  EXPECT_EQ(t.UBound(1), -1);
  EXPECT_EQ(t.LBound(2), 0);
  EXPECT_EQ(t.UBound(2), -1);
}

// A one-dimensional array and an unallocated array both raise the subscript error.
TEST(TrimBlankRows, OnlyTwoDimensionalArrays) {
  krv::Array one = krv::Array::Vector(0, 3);
  EXPECT_RUNTIME_ERROR(frame::TrimBlankRows(one), krv::err::kSubscript);
  krv::Array unallocated;
  EXPECT_RUNTIME_ERROR(frame::TrimBlankRows(unallocated), krv::err::kSubscript);
}

class TrimBlankRowsExport : public BoundWorkbook {};

TEST_F(TrimBlankRowsExport, UpdatesItsArgumentInPlace) {
  // The export writes the trimmed array back into its argument: a, empty, empty, b keeps only row
  // 1.
  ExportCall call = CallExport(CommonUtilModule_TrimBlankRows, Rows(1, {"a", "", "", "b"}));
  ASSERT_TRUE(call.args[0].IsArray());
  EXPECT_EQ(call.args[0].AsArray().UBound(1), 1);
  // Not an array: the command ends quietly and leaves the argument.
  call = CallExport(CommonUtilModule_TrimBlankRows, 4.0);
  // A non-array argument gives kOk and leaves the 4.0 as it was.
  EXPECT_EQ(call.status, frame::kOk);
  EXPECT_EQ(call.args[0].AsDouble(), 4.0);
}

}  // namespace
}  // namespace krv::test
