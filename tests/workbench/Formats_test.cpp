// Formats: settable and readable back.
#include "tests/workbench/Fixture.h"

#include "runtime/Convert.h"
#include "tests/support/Assertions.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::test {
namespace {

using FormatsTest = BookTest;

TEST_F(FormatsTest, AlignmentOrientationAndNumberFormat) {
  EXPECT_EQ(At("B2")->HorizontalAlignment(), host::xlHAlignGeneral);
  for (int32_t a : {host::xlLeft, host::xlCenter, host::xlRight}) {
    At("B2:C3")->SetHorizontalAlignment(a);
    EXPECT_EQ(At("C3")->HorizontalAlignment(), a);
  }
  At("B2")->SetOrientation(host::xlVertical);
  EXPECT_EQ(At("B2")->Orientation(), -4166);
  At("B2")->SetNumberFormatLocal("yyyy/m/d");
  EXPECT_EQ(At("B2")->NumberFormat(), "yyyy/m/d");
  At("B2")->SetShrinkToFit(true);
  EXPECT_TRUE(At("B2")->ShrinkToFit());
  EXPECT_FALSE(At("B3")->ShrinkToFit());
}

TEST_F(FormatsTest, ColoursAndPatterns) {
  At("A1:B1")->Interior()->SetColor(krv::RGB(166, 166, 166));
  EXPECT_EQ(At("B1")->Interior()->Color(), 166 + 256 * 166 + 65536 * 166);
  At("A1")->Interior()->SetColorIndex(6);
  EXPECT_EQ(At("A1")->Interior()->ColorIndex(), 6);
  EXPECT_EQ(At("A1")->Interior()->Color(), 65535);  // yellow
  At("A1")->Interior()->SetPattern(host::xlNone);
  EXPECT_EQ(At("A1")->Interior()->ColorIndex(), host::xlColorIndexNone);
  At("A1")->Font()->SetColor(krv::RGB(230, 184, 183));
  EXPECT_EQ(At("A1")->Font()->Color(), 230 + 256 * 184 + 65536 * 183);
}

TEST_F(FormatsTest, BordersByIndexAndInsideLines) {
  const host::RangeRef box = At("B2:D4");
  box->Borders(host::xlInsideVertical)->SetLineStyle(host::xlContinuous);
  box->Borders(host::xlInsideVertical)->SetColorIndex(3);
  // The line between B and C is B's right edge and C's left edge; D's right edge is not inside.
  EXPECT_EQ(At("B3")->Borders(host::xlEdgeRight)->LineStyle(), host::xlContinuous);
  EXPECT_EQ(At("C3")->Borders(host::xlEdgeLeft)->LineStyle(), host::xlContinuous);
  EXPECT_EQ(At("D3")->Borders(host::xlEdgeRight)->LineStyle(), host::xlLineStyleNone);
  EXPECT_EQ(At("C3")->Borders(host::xlEdgeLeft)->Color(), 255);  // index 3 is red
  box->Borders(host::xlEdgeBottom)->SetWeight(host::xlMedium);
  EXPECT_EQ(At("C4")->Borders(host::xlEdgeBottom)->Weight(), -4138);
  EXPECT_EQ(At("C3")->Borders(host::xlEdgeBottom)->LineStyle(), host::xlLineStyleNone);
  box->Borders(host::xlDiagonalDown)->SetColor(16711935);
  EXPECT_EQ(At("D4")->Borders(host::xlDiagonalDown)->Color(), 16711935);
  At("F6")->Borders()->SetLineStyle(host::xlContinuous);  // every edge
  for (int32_t edge : {host::xlEdgeLeft, host::xlEdgeTop, host::xlEdgeBottom, host::xlEdgeRight}) {
    EXPECT_EQ(At("F6")->Borders(edge)->LineStyle(), host::xlContinuous);
  }
  EXPECT_RUNTIME_ERROR(At("F6")->Borders(13), 1004);
}

TEST_F(FormatsTest, RowHeights) {
  EXPECT_EQ(ws->Rows(14)->RowHeight(), 13.5);
  At("A14:N20")->SetRowHeight(20);
  EXPECT_EQ(ws->Rows(20)->RowHeight(), 20.0);
  EXPECT_EQ(ws->Rows(21)->RowHeight(), 13.5);
}

TEST_F(FormatsTest, ClearFormatsRestoresTheFreshCell) {
  At("A1")->SetValue(krv::Value(3.0));
  At("A1")->SetNumberFormat("0.0000");
  At("A1")->SetLocked(false);
  At("A1")->ClearFormats();
  EXPECT_EQ(At("A1")->NumberFormat(), "General");
  EXPECT_TRUE(At("A1")->Locked());
  EXPECT_EQ(At("A1")->GetValue().AsDouble(), 3.0);
}

TEST_F(FormatsTest, HyperlinkShowsItsTextInTheAnchor) {
  ws->Hyperlinks()->Add(At("K40"), "https://example.invalid/", "ホームページ ⇒");
  EXPECT_EQ(At("K40")->GetValue().AsString(), "ホームページ ⇒");
  EXPECT_EQ(ws->Hyperlinks()->Count(), 1);
  const auto& links = stand_in->Book()->FindSheet("ホブ創成図")->HyperlinkList();
  EXPECT_EQ(links[0].address, "https://example.invalid/");
}

TEST_F(FormatsTest, HyperlinkOnALinkedCellReplacesItsLink) {
  // A link on the first cell, then a second Add: how many links the sheet gained, and what
  // the first cell shows. Each case on cells of its own.
  struct Case {
    const char* old_anchor;
    const char* new_anchor;
    std::size_t added;
    const char* shown;
  };
  const Case cases[] = {
      {"K40", "K40", 1, "新"},      // the same cell: the old link goes
      {"K42", "J41:K42", 1, "旧"},  // an anchor covering the cell: the old link goes
      {"K44:L44", "L44", 1, "旧"},  // one cell of the old anchor is enough
      {"K46", "K47", 2, "旧"},      // another cell: both stay
  };
  const auto& links = stand_in->Book()->FindSheet("ホブ創成図")->HyperlinkList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.new_anchor);
    const std::size_t before = links.size();
    ws->Hyperlinks()->Add(At(c.old_anchor), "https://example.invalid/old", "旧");
    ws->Hyperlinks()->Add(At(c.new_anchor), "https://example.invalid/new", "新");
    EXPECT_EQ(links.size() - before, c.added);
    EXPECT_EQ(ws->Hyperlinks()->Count(), static_cast<int32_t>(links.size()));
    EXPECT_EQ(links.back().address, "https://example.invalid/new");
    EXPECT_EQ(At(c.old_anchor)->Cells(1, 1)->GetValue().AsString(), c.shown);
  }
}

}  // namespace
}  // namespace krv::workbench::test
