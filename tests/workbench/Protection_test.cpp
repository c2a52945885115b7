// Protection per sheet and Locked per cell.
#include "tests/workbench/Fixture.h"

#include "runtime/Convert.h"
#include "tests/support/Assertions.h"

namespace krv::workbench::test {
namespace {

using ProtectionTest = BookTest;

// Locked only matters while the sheet is protected. Protect sets ProtectContents, and after
// Unprotect a locked cell takes writes again.
TEST_F(ProtectionTest, LockedCellsOfAProtectedSheetRefuseWrites) {
  At("C5:C14")->SetLocked(false);
  ws->Protect();
  EXPECT_TRUE(ws->ProtectContents());
  At("C5")->SetValue(krv::Value(20.0));  // unlocked: accepted
  EXPECT_EQ(At("C5")->GetValue().AsDouble(), 20.0);
  EXPECT_RUNTIME_ERROR(At("D5")->SetValue(krv::Value(1.0)), 1004);
  // A block reaching one locked cell is refused as a whole: nothing is written.
  EXPECT_RUNTIME_ERROR(At("C13:C15")->SetValue(krv::Value(2.0)), 1004);
  // C13 and C14 are unlocked, so C13 staying empty shows that the write to C13:C15 is all or
  // nothing.
  EXPECT_TRUE(At("C13")->GetValue().IsEmpty());
  // Clearing contents and setting a formula are refused on a locked cell, just as values are.
  EXPECT_RUNTIME_ERROR(At("D5")->ClearContents(), 1004);
  EXPECT_RUNTIME_ERROR(At("D5")->SetFormula("=1"), 1004);
  ws->Unprotect();
  At("D5")->SetValue(krv::Value(1.0));
  EXPECT_EQ(At("D5")->GetValue().AsDouble(), 1.0);
}

// Without options, protection refuses every format change on any cell with 1004, including Locked
// itself, merging and adding a hyperlink. 16777215 is the fill a fresh cell reports, so the cell
// is unchanged.
TEST_F(ProtectionTest, FormatChangesAreRefusedOnAProtectedSheet) {
  At("C5")->SetLocked(false);
  ws->Protect();
  // Even on an unlocked cell, as in the host.
  EXPECT_RUNTIME_ERROR(At("C5")->Interior()->SetColor(krv::RGB(230, 184, 183)), 1004);
  EXPECT_RUNTIME_ERROR(At("C5")->Font()->SetColor(0), 1004);
  EXPECT_RUNTIME_ERROR(At("C5")->Borders(host::xlEdgeBottom)->SetLineStyle(host::xlContinuous),
                       1004);
  EXPECT_RUNTIME_ERROR(At("C5")->SetLocked(true), 1004);
  EXPECT_RUNTIME_ERROR(At("C5")->SetNumberFormat("0.000"), 1004);
  EXPECT_RUNTIME_ERROR(At("A1:C1")->Merge(), 1004);
  EXPECT_RUNTIME_ERROR(
      ws->Hyperlinks()->Add(At("A1"), "https://example.invalid", "ホームページ ⇒"), 1004);
  EXPECT_EQ(At("C5")->Interior()->Color(), 16777215);  // unchanged
}

// Protect with options stores them for Protection(). A later Protect() without options resets them
// to the defaults, so row heights are refused again.
TEST_F(ProtectionTest, OptionsAreKeptAndResetByProtectWithout) {
  host::ProtectionOptions list_permissions;
  list_permissions.allow_sorting = true;
  list_permissions.allow_filtering = true;
  list_permissions.allow_formatting_rows = true;
  list_permissions.allow_formatting_columns = true;
  ws->Protect(list_permissions);
  EXPECT_EQ(ws->Protection(), list_permissions);
  ws->Rows(14)->SetRowHeight(13.5);  // formatting rows is allowed
  ws->Unprotect();
  ws->Protect();
  EXPECT_EQ(ws->Protection(), host::ProtectionOptions{});
  EXPECT_RUNTIME_ERROR(ws->Rows(14)->SetRowHeight(20), 1004);
}

// Cells start locked. Unlocking one cell leaves the cell below it locked.
TEST_F(ProtectionTest, FreshCellsAreLocked) {
  EXPECT_TRUE(At("Z99")->Locked());
  At("Z99")->SetLocked(false);
  EXPECT_FALSE(At("Z99")->Locked());
  EXPECT_TRUE(At("Z100")->Locked());
}

// C1:F1048576 covers whole columns. Row 1000000 accepts a write in column D, inside the block, and
// refuses one in column G, outside it.
TEST_F(ProtectionTest, WholeColumnsUnlockWithoutTouchingEveryRow) {
  At("C1:F1048576")->SetLocked(false);
  ws->Protect();
  ws->Cells(1000000, 4)->SetValue(krv::Value(4.0));
  EXPECT_EQ(ws->Cells(1000000, 4)->GetValue().AsDouble(), 4.0);
  EXPECT_RUNTIME_ERROR(ws->Cells(1000000, 7)->SetValue(krv::Value(4.0)), 1004);
}

}  // namespace
}  // namespace krv::workbench::test
