// Values and block shapes: what a write stores and what a read gives back.
#include "tests/workbench/Fixture.h"

#include <vector>

#include "tests/support/Assertions.h"

namespace krv::workbench::test {
namespace {

using CellsTest = BookTest;

TEST_F(CellsTest, ValuesKeepTheirKind) {
  At("A1")->SetValue(krv::Value("123"));     // text that looks like a number stays text
  At("A2")->SetValue(krv::Value(int16_t{7}));  // Integer is stored as a number
  At("A3")->SetValue(krv::Value(true));
  // A date serial keeps the Date kind on read and is not turned into a plain number.
  At("A4")->SetValue(krv::Value::Date(45322));
  At("A5")->SetValue(krv::Value("あり"));
  At("A6")->SetValue(krv::Value::Error(krv::kErrValue));
  EXPECT_EQ(At("A1")->GetValue().AsString(), "123");
  EXPECT_EQ(At("A2")->GetValue().AsDouble(), 7.0);
  EXPECT_TRUE(At("A3")->GetValue().AsBoolean());
  EXPECT_EQ(At("A4")->GetValue().AsDate(), 45322.0);
  EXPECT_EQ(At("A5")->GetValue().AsString(), "あり");
  EXPECT_EQ(At("A6")->GetValue().AsError(), krv::kErrValue);
  // A cell never written reads as Empty.
  EXPECT_TRUE(At("A7")->GetValue().IsEmpty());
}

TEST_F(CellsTest, EmptyNullAndEmptyTextClear) {
  // Each case first stores 1.5, so every blank value has something to clear.
  for (const krv::Value& blank : {krv::Value(), krv::Value::Null(), krv::Value("")}) {
    At("B2")->SetValue(krv::Value(1.5));
    At("B2")->SetValue(blank);
    EXPECT_TRUE(At("B2")->GetValue().IsEmpty());
  }
}

TEST_F(CellsTest, ScalarFillsEveryCell) {
  At("C3:E4")->SetValue(krv::Value(2.5));
  // The read of B2:F5 is a 4 × 5 block. C3:E4 falls at rows 2–3 and columns 2–4 of it, and every
  // other element stays Empty.
  const krv::Value v = At("B2:F5")->GetValue();
  for (int32_t r = 1; r <= 4; ++r) {
    for (int32_t c = 1; c <= 5; ++c) {
      const bool inside = r >= 2 && r <= 3 && c >= 2 && c <= 4;
      EXPECT_EQ(v.AsArray()(r, c).IsEmpty(), !inside) << r << "," << c;
    }
  }
}

TEST_F(CellsTest, MultiCellReadIsOneBasedBlock) {
  // J22:O30 spans rows 22 to 30 and columns J to O, so its bounds are 1..9 by 1..6.
  const krv::Value v = At("J22:O30")->GetValue();
  const krv::Array& a = v.AsArray();
  EXPECT_EQ(a.Rank(), 2);
  EXPECT_EQ(a.LBound(1), 1);
  EXPECT_EQ(a.UBound(1), 9);
  EXPECT_EQ(a.LBound(2), 1);
  EXPECT_EQ(a.UBound(2), 6);
  // A single row is still 2-D.
  EXPECT_EQ(At("A1:C1")->GetValue().AsArray().Rank(), 2);
}

TEST_F(CellsTest, ArrayBoundsDoNotMatterOnlyItsShape) {
  // The array's rows run -1..0 and its columns 5..7: two by three, the same shape as B2:D3. The
  // expected values fit 100 × row index + column index, so element (-1, 5) gives -95.
  At("B2:D3")->SetValue(krv::Value(Numbered(-1, 0, 5, 7)));
  // Element (-1, 5) lands in B2, (0, 7) in D3.
  EXPECT_EQ(At("B2")->GetValue().AsDouble(), -95.0);
  EXPECT_EQ(At("D3")->GetValue().AsDouble(), 7.0);
  EXPECT_EQ(At("C2")->GetValue().AsDouble(), -94.0);
}

TEST_F(CellsTest, LargerArrayFillsTheRangeOnly) {
  // A 5 × 5 array into a 2 × 2 range uses only its top-left 2 × 2. C3 receives element (2, 2),
  // which is 202.
  At("B2:C3")->SetValue(krv::Value(Numbered(1, 5, 1, 5)));
  EXPECT_EQ(At("C3")->GetValue().AsDouble(), 202.0);
  EXPECT_TRUE(At("D2")->GetValue().IsEmpty());
  EXPECT_TRUE(At("B4")->GetValue().IsEmpty());
}

// A range has rows and columns only: an array of three dimensions or more is refused with the
// host's 1004 and a text that says why, and the range keeps what it held.
TEST_F(CellsTest, ArrayOfThreeDimensionsIsRefused) {
  // The range holds 1.5 beforehand, so the checks after each refusal prove nothing was written.
  At("B2:C3")->SetValue(krv::Value(1.5));
  for (const int rank : {3, 4, 60}) {
    SCOPED_TRACE(rank);
    // Every dimension is 1..1 except the first two, which are 1..2. Each array therefore has four
    // elements whatever its rank, and only the rank is under test.
    std::vector<krv::Array::Bounds> dims(static_cast<std::size_t>(rank), krv::Array::Bounds{1, 1});
    dims[0] = {1, 2};
    dims[1] = {1, 2};
    krv::Array a = krv::Array::Shaped(dims);
    for (krv::Value& e : a.elements()) e = krv::Value(9.0);
    EXPECT_RUNTIME_ERROR_CONTAINING(At("B2:C3")->SetValue(krv::Value(a)), 1004, "次元");
    EXPECT_EQ(At("B2")->GetValue().AsDouble(), 1.5);
    EXPECT_EQ(At("C3")->GetValue().AsDouble(), 1.5);
  }
}

TEST_F(CellsTest, OneDimensionalArrayIsARow) {
  // Bounds 0..1: with a one-dimensional array, element 0 goes to the first column whatever the
  // lower bound is.
  krv::Array a = krv::Array::Vector(0, 1);
  a(0) = krv::Value("x");
  a(1) = krv::Value(3.0);
  At("E1:F1")->SetValue(krv::Value(a));
  EXPECT_EQ(At("E1")->GetValue().AsString(), "x");
  EXPECT_EQ(At("F1")->GetValue().AsDouble(), 3.0);
}

TEST_F(CellsTest, SmallerArrayLeavesNotAvailableAndRepeatsSingleRows) {
  // Two rows into three: the third shows #N/A (2042), as in the host.
  At("A1:B3")->SetValue(krv::Value(Numbered(1, 2, 1, 2)));
  EXPECT_EQ(At("A3")->GetValue().AsError(), 2042);
  // One row into three: the row repeats.
  At("D1:E3")->SetValue(krv::Value(Numbered(1, 1, 1, 2)));
  EXPECT_EQ(At("E3")->GetValue().AsDouble(), 102.0);
}

TEST_F(CellsTest, EmptyElementsBecomeBlankCells) {
  At("A1:A3")->SetValue(krv::Value(5.0));
  krv::Array a = krv::Array::Block(3, 1);
  a(1, 1) = krv::Value(1.0);
  a(3, 1) = krv::Value(3.0);
  // The Empty element at (2, 1) clears the 5.0 in A2 instead of being skipped.
  At("A1:A3")->SetValue(krv::Value(a));
  EXPECT_TRUE(At("A2")->GetValue().IsEmpty());
}

TEST_F(CellsTest, NestedArraysAndObjectsAreRejectedWithoutWriting) {
  krv::Array a = krv::Array::Block(2, 1);
  a(1, 1) = krv::Value(1.0);
  a(2, 1) = krv::Value(krv::Array::Vector(0, 1));
  // The nested array in the second element raises 13. A1 stays empty, so the whole array is
  // checked before any cell is written.
  EXPECT_RUNTIME_ERROR(At("A1:A2")->SetValue(krv::Value(a)), 13);
  EXPECT_TRUE(At("A1")->GetValue().IsEmpty());
}

TEST_F(CellsTest, RangeAssignedFromRangeCopiesValues) {
  At("A1:B1")->SetValue(krv::Value(Numbered(1, 1, 1, 2)));
  // Assigning a range copies its values: element (1, 2) of the first row, 102, lands in B3.
  At("A3:B3")->SetValue(krv::Value(At("A1:B1")));
  EXPECT_EQ(At("B3")->GetValue().AsDouble(), 102.0);
}

TEST_F(CellsTest, ReversedCornersAreNormalised) {
  // The corners are given bottom-right first. The result still covers rows 10–30 (21 rows) and
  // columns B–E (4 columns).
  const host::RangeRef r = ws->Range(ws->Cells(30, 5), ws->Cells(10, 2));
  EXPECT_EQ(r->Address(), "$B$10:$E$30");
  EXPECT_EQ(r->RowsCount(), 21);
  EXPECT_EQ(r->ColumnsCount(), 4);
}

TEST_F(CellsTest, AddressesWithBlanksAreTrimmed) {
  EXPECT_EQ(ws->Range("B1: X100000 ")->Address(), "$B$1:$X$100000");
  EXPECT_EQ(ws->Range("$C$5")->Address(), "$C$5");
  // Each is refused with 1004: empty, row 0, digits before letters, a dangling colon, a column
  // past XFD, a row past 1048576, and three parts.
  for (const char* bad : {"", "A0", "1A", "A1:", "XFE1", "A1048577", "A1:B2:C3"}) {
    SCOPED_TRACE(bad);
    EXPECT_RUNTIME_ERROR(ws->Range(bad), 1004);
  }
}

TEST_F(CellsTest, GeometryAndOffset) {
  // C5:D9 is 5 rows by 2 columns, so 10 cells.
  const host::RangeRef r = At("C5:D9");
  EXPECT_EQ(r->Row(), 5);
  EXPECT_EQ(r->Column(), 3);
  EXPECT_EQ(r->Count(), 10);
  EXPECT_EQ(r->Offset(1, -2)->Address(), "$A$6:$B$10");
  // Cells may reach outside the range: column 3 from C is E, and row 2 from 5 is 6.
  EXPECT_EQ(r->Cells(2, 3)->Address(), "$E$6");
  EXPECT_EQ(r->Rows(2)->Address(), "$C$6:$D$6");
  EXPECT_RUNTIME_ERROR(r->Offset(0, -3), 1004);  // left of column A
  EXPECT_RUNTIME_ERROR(r->Offset(-5, 0), 1004);  // above row 1
  EXPECT_EQ(ws->RowsCount(), 1048576);
  EXPECT_EQ(ws->ColumnsCount(), 16384);
}

TEST_F(CellsTest, TextShowsTheCellsValue) {
  struct Case { krv::Value v; const char* text; };
  const Case cases[] = {
      {krv::Value(0.1), "0.1"}, {krv::Value(1250.005), "1250.005"}, {krv::Value(true), "True"},
      {krv::Value(), ""}, {krv::Value("NC"), "NC"}, {krv::Value::Date(45292), "2024/1/1"},
  };
  for (const Case& c : cases) {
    At("H1")->SetValue(c.v);
    // Text gives the displayed form: True for the boolean, "" for Empty, and the date serial as
    // year/month/day.
    EXPECT_EQ(At("H1")->Text(), c.text);
  }
}

TEST_F(CellsTest, ClearContentsKeepsFormatsClearRemovesBoth) {
  At("A1:B2")->SetValue(krv::Value(1.0));
  At("A1:B2")->SetNumberFormat("0.000");
  // ClearContents removes values only. Clear below also resets the number format to General.
  At("A1:B2")->ClearContents();
  EXPECT_TRUE(At("B2")->GetValue().IsEmpty());
  EXPECT_EQ(At("B2")->NumberFormat(), "0.000");
  At("A1:B2")->SetValue(krv::Value(1.0));
  At("A1:B2")->Clear();
  EXPECT_TRUE(At("B2")->GetValue().IsEmpty());
  EXPECT_EQ(At("B2")->NumberFormat(), "General");
}

TEST_F(CellsTest, MillionRowColumnRoundTrips) {
  constexpr int32_t kRows = 1000000;
  krv::Array a = krv::Array::Block(kRows, 2);
  for (int32_t r = 1; r <= kRows; ++r) {
    a(r, 1) = krv::Value(r * 0.5);
    // The second column is filled only at every thousandth row, so it stays almost all blank.
    if (r % 1000 == 0) a(r, 2) = krv::Value("G01 X" + std::to_string(r));
  }
  const host::RangeRef block = ws->Range(ws->Cells(1, 1), ws->Cells(kRows, 2));
  block->SetValue(krv::Value(a));
  const krv::Value back = block->GetValue();
  // Row 1000000 holds 1000000 × 0.5 = 500000.
  EXPECT_EQ(back.AsArray()(kRows, 1).AsDouble(), 500000.0);
  EXPECT_EQ(back.AsArray()(5000, 2).AsString(), "G01 X5000");
  EXPECT_TRUE(back.AsArray()(4999, 2).IsEmpty());
  // End(xlUp) from just below the block finds the last filled row of column 1.
  EXPECT_EQ(ws->Cells(kRows + 1, 1)->End(host::xlUp)->Row(), kRows);
}

TEST_F(CellsTest, SheetsByTabNameAndSelection) {
  // Tab names match exactly, so a trailing blank or half-width characters each give 9.
  EXPECT_RUNTIME_ERROR(app->Worksheets("ホブ創成図 "), 9);  // blanks count
  EXPECT_RUNTIME_ERROR(app->Sheets("ﾎﾌﾞ創成図"), 9);        // width counts
  ws->Select();
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsHobGeneration");
  At("C5:D6")->Select();
  EXPECT_EQ(app->Selection()->Address(), "$C$5:$D$6");
  // The active cell is the top-left cell of the selection.
  EXPECT_EQ(app->ActiveCell()->Address(), "$C$5");
  // A cell of a sheet that is not active cannot be selected.
  const host::WorksheetRef other = app->Worksheets("メニュー画面");
  EXPECT_RUNTIME_ERROR(other->Range("A1")->Select(), 1004);
  other->SetVisible(host::xlSheetHidden);
  // A hidden sheet cannot be selected. Once it is visible again, selecting it makes it active.
  EXPECT_RUNTIME_ERROR(other->Select(), 1004);
  other->SetVisible(host::xlSheetVisible);
  other->Select();
  EXPECT_EQ(app->ActiveSheet()->Name(), "メニュー画面");
}

TEST_F(CellsTest, ZoomToSelectionIsRecorded) {
  const host::WorksheetRef menu = app->Worksheets("メニュー画面");
  menu->Select();
  menu->Range("A1:AL32")->Select();
  // Zoom set to True zooms to the selection. The window records each request as sheet name, "!",
  // and address.
  app->ActiveWindow()->SetZoom(krv::Value(true));
  ASSERT_EQ(stand_in->TheWindow()->ZoomRequests().size(), 1u);
  EXPECT_EQ(stand_in->TheWindow()->ZoomRequests()[0], "メニュー画面!$A$1:$AL$32");
}

TEST_F(CellsTest, IntersectGivesTheCommonRectangleOrNothing) {
  EXPECT_EQ(app->Intersect(At("A1:C3"), At("B2:D9"))->Address(), "$B$2:$C$3");
  // Disjoint ranges give nullptr, not an error.
  EXPECT_EQ(app->Intersect(At("C9"), At("A1:B2")), nullptr);
}

TEST_F(CellsTest, MergeKeepsTheTopLeftValue) {
  At("B2")->SetValue(krv::Value("credit"));
  At("C2")->SetValue(krv::Value("lost"));
  // Merging keeps only the top-left value: C2's text is cleared. Any cell of the area then reports
  // the whole merged address.
  At("B2:F2")->Merge();
  EXPECT_TRUE(At("D2")->MergeCells());
  EXPECT_EQ(At("D2")->MergeArea()->Address(), "$B$2:$F$2");
  EXPECT_TRUE(At("C2")->GetValue().IsEmpty());
  EXPECT_EQ(At("B2")->GetValue().AsString(), "credit");
  // UnMerge on the top-left cell splits the whole area again.
  At("B2")->UnMerge();
  EXPECT_FALSE(At("D2")->MergeCells());
}

}  // namespace
}  // namespace krv::workbench::test
