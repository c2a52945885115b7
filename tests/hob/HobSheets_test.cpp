// The hob generation drawing on the built library, driven as a user drives the hob sheet
// (cells typed, buttons clicked through the workbook's stubs): the point table, the chart
// series of "グラフ 1", the result cells S5:S11 against textbook involute geometry, the
// over-ball drawing, an invalid rack, the optional circles, the thickness labels, and the
// state (events, protection, visibility) left after success and failure.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/Constants.h"
#include "host/Range.h"
#include "runtime/Convert.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/Charts.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Script.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace krv::workbench {
namespace {

// The same fifteen digits that TypeWorkedRack types into C20, so expectations on sheet values
// compare against the workbook's own PI rather than M_PI.
constexpr double kPI = 3.14159265358979;
// Degrees to radians, using that same PI.
constexpr double kRad = kPI / 180;

// The involute function inv a = tan a − a, in radians; HalfAngle uses it to carry an angle from
// the pitch circle to another diameter.
double Inv(double a) { return std::tan(a) - a; }

// Half the tooth angle at diameter D of the tooth a straight rack flank of pressure angle
// `alpha` generates, when that flank crosses the pitch line (rolling on the pitch diameter d)
// at half tooth thickness `half_on_pitch` of the gear.
double HalfAngle(double D, double d, double alpha, double half_on_pitch) {
  // The pressure angle at diameter D, from the base diameter d·cos alpha. D must be at least the
  // base diameter, or acos gets an argument above 1 and returns NaN.
  const double aD = std::acos(d * std::cos(alpha) / D);
  // The first term is the half tooth angle on the pitch circle. Adding inv alpha carries it to the
  // base circle, and subtracting inv aD brings it out to D. For D = d, aD equals alpha and the
  // result is half_on_pitch/(d/2); with d 60 and half thickness PI/2 that gives PI/60.
  return half_on_pitch / (d / 2) + Inv(alpha) - Inv(aD);
}

// Each test drives the workbook through Run scripts (typing cells, clicking buttons, answering
// dialogs) or calls macros by name. It then reads cells, chart series and sheet state through the
// helpers below. The app, host and out used here are not declared in this class.
class HobSheets : public krv::test::ScriptedHost {
 protected:
  // Looks a sheet up by its code name and casts it to Worksheet. Callers dereference the result at
  // once, so the code name must name a worksheet.
  std::shared_ptr<Worksheet> Sheet(const char* code_name) {
    return std::dynamic_pointer_cast<Worksheet>(app->Book()->WorksheetByCodeName(code_name));
  }
  // Reads through Range(address)->GetValue(). For a multi-cell address the value is an array,
  // which LastRow relies on.
  krv::Value Cell(const char* code_name, const std::string& address) {
    return Sheet(code_name)->Range(address)->GetValue();
  }
  // Shortcuts for the drawing sheet and for the hidden point table the drawing fills.
  krv::Value Hob(const std::string& address) { return Cell("wsHobGeneration", address); }
  krv::Value Table(const std::string& address) { return Cell("wsHobProfileTable", address); }
  // The chart object "グラフ 1" on the hob sheet. The result is nullptr when the object is not a
  // ChartObject, which is why the first test asserts it before anything dereferences it.
  std::shared_ptr<workbench::Chart> HobChart() {
    auto object = std::dynamic_pointer_cast<ChartObject>(
        Sheet("wsHobGeneration")->ChartObjects("グラフ 1"));
    return object ? object->TheChart() : nullptr;
  }
  // The bound rectangle of series `n`: "F4:F280".
  std::string XRange(int n) { return SourceText(HobChart()->AllSeries()[n - 1]->Definition().x_values); }
  // Series numbers are 1-based here and map to AllSeries()[n − 1]. XRange gives the category
  // source and YRange the value source, as text.
  std::string YRange(int n) { return SourceText(HobChart()->AllSeries()[n - 1]->Definition().values); }
  // The series' filtered flag: true while the series is hidden from the chart.
  bool Filtered(int n) { return HobChart()->AllSeries()[n - 1]->Definition().filtered; }
  // The last row written in column `column` of the point table, from row 4.
  int LastRow(const std::string& column) {
    // One read of the whole column from row 4 down to row 20000, returned as an array.
    const krv::Value v = Sheet("wsHobProfileTable")->Range(column + "4:" + column + "20000")->GetValue();
    const krv::Array& a = v.AsArray();
    // 3 is the row above the data, so an untouched column reports 3.
    int last = 3;
    // Keeps the sheet row of the last non-empty cell rather than stopping at the first gap. The
    // empty separator rows in column F therefore do not cut the count short. A value only in the
    // first array cell gives 3 + 0 + 1 = 4.
    for (int r = a.LBound(1); r <= a.UBound(1); ++r)
      if (!a(r, a.LBound(2)).IsEmpty()) last = 3 + r - a.LBound(1) + 1;
    return last;
  }
  // The OBD button's visibility, which the label and reflect code switch with the thickness kind.
  bool ObdButtonVisible() {
    return Sheet("wsHobGeneration")->OLEObjects("CommandButton_obdOnOff")->Visible();
  }
  // The worked rack on z 30, β 0, x 0, tip diameter 64.
  void TypeWorkedRack(const std::string& kind = "歯直転位係数") {
    // Cells typed: C5 z 30, C6 module 2, C7 pressure angle 20, C8 helix 0, C9 the thickness kind,
    // C10 to C12 zero, C13 tip diameter 64, C19 to C22 rack addendum 2.5, thickness PI, whole
    // depth 4.5 and tip radius 0.5, then chamfer あり at height 3.9 and angle 35, and protuberance
    // なし.
    Run("set wsHobGeneration!C5 30\nset wsHobGeneration!C6 2\nset wsHobGeneration!C7 20\n"
        "set wsHobGeneration!C8 0\nset wsHobGeneration!C9 " + kind + "\n"
        "set wsHobGeneration!C10 0\nset wsHobGeneration!C11 0\nset wsHobGeneration!C12 0\n"
        "set wsHobGeneration!C13 64\nset wsHobGeneration!C17 1\nset wsHobGeneration!C18 20\n"
        "set wsHobGeneration!C19 2.5\nset wsHobGeneration!C20 3.14159265358979\n"
        "set wsHobGeneration!C21 4.5\nset wsHobGeneration!C22 0.5\n"
        "set wsHobGeneration!C23 あり\nset wsHobGeneration!C24 3.9\n"
        "set wsHobGeneration!C25 35\nset wsHobGeneration!C26 なし\n");
  }
  // Checked after every draw, successful or failed: events and screen updating back on, both
  // sheets protected, and the point table hidden again.
  void ExpectStateRestored() {
    EXPECT_TRUE(app->EnableEvents());
    EXPECT_TRUE(app->ScreenUpdating());
    EXPECT_TRUE(Sheet("wsHobGeneration")->ProtectContents());
    EXPECT_TRUE(Sheet("wsHobProfileTable")->ProtectContents());
    EXPECT_EQ(Sheet("wsHobProfileTable")->Visible(), host::xlSheetHidden);
  }
  // Runs a macro by name with no arguments; a status other than Ok fails the test with the macro's
  // name.
  krv::Value Call(const std::string& name) {
    krv::Value result;
    EXPECT_EQ(host->Call(name, {}, &result), CallStatus::Ok) << name;
    return result;
  }
};

// Runs before any drawing, so the series bounds checked are the template's own: series 1 spans
// F4:F3000 and series 14 spans R4:R274.
TEST_F(HobSheets, TemplateHoldsTheDrawingSheetAndHiddenTable) {
  // Asserted rather than expected, because every later line dereferences the chart.
  ASSERT_TRUE(HobChart());
  EXPECT_GE(HobChart()->AllSeries().size(), 15u);
  EXPECT_EQ(XRange(1), "'wsHobProfileTable'!$F$4:$F$3000");
  EXPECT_EQ(XRange(14), "'wsHobProfileTable'!$R$4:$R$274");
  EXPECT_EQ(Sheet("wsHobProfileTable")->Visible(), host::xlSheetHidden);
  EXPECT_TRUE(Sheet("wsHobProfileTable")->ProtectContents());
  for (const char* input : {"C13", "C14", "C17", "C22", "C29", "S17", "S18"})
    EXPECT_FALSE(Sheet("wsHobGeneration")->Range(input)->Locked()) << input;
  for (const char* result : {"S5", "S11", "F10", "F22"})
    EXPECT_TRUE(Sheet("wsHobGeneration")->Range(result)->Locked()) << result;
  // The standard rack of m 2: 2.5, PI, 5, and the largest tip radius of that rack.
  app->Calculate();
  // F19 to F22 are computed cells. For m 2 they give addendum 2.5, thickness PI, depth 5 and the
  // largest tip radius 0.943821, which agrees with MaxTipRadius 0.94382 of the example rack.
  EXPECT_NEAR(ToDouble(Hob("F19")), 2.5, 1e-12);
  EXPECT_NEAR(ToDouble(Hob("F20")), kPI, 1e-12);
  EXPECT_NEAR(ToDouble(Hob("F21")), 5, 1e-12);
  EXPECT_NEAR(ToDouble(Hob("F22")), 0.943821, 1e-6);
}

TEST_F(HobSheets, WorkedRackDrawsEveryListAndTheResults) {
  TypeWorkedRack();
  Run("click wsHobGeneration.CommandButton_draw");
  ExpectStateRestored();

  // The rack outline: 13 tip-arc points per side, 2·13 + 14 rows.
  EXPECT_EQ(LastRow("B"), 3 + 2 * 13 + 14);
  EXPECT_EQ(LastRow("D"), 3 + 2 * 13 + 14);
  // Circles of 271 points end in row 274.
  for (const char* column : {"H", "J", "L", "N", "P"}) EXPECT_EQ(LastRow(column), 274) << column;
  // Column Z gets five rows.
  EXPECT_EQ(LastRow("Z"), 3 + 5);
  // Nothing of the over-ball drawing or the optional circles.
  for (const char* column : {"R", "T", "AB", "AD", "AF", "AH"}) EXPECT_EQ(LastRow(column), 3) << column;

  // Rack positions: blocks of 40 rows, one empty row between two.
  const int positions = LastRow("F") - 3;
  // Each rack position takes 40 rows plus one empty separator, but the last block has no
  // separator. The row count plus one is therefore a multiple of 41.
  EXPECT_EQ((positions + 1) % 41, 0);
  // Series 1 is rebound to end six rows past the last written row (last row = positions + 3). For
  // 2624 rows written, that gives F4:F2633.
  EXPECT_EQ(XRange(1), "'wsHobProfileTable'!$F$4:$F$" + std::to_string(positions + 9));
  EXPECT_EQ(YRange(1), "'wsHobProfileTable'!$G$4:$G$" + std::to_string(positions + 9));
  const int contour = LastRow("V") - 3;
  EXPECT_GT(contour, 10);
  // The contour series in V and the involute series in Y end seven rows past their last written
  // row.
  EXPECT_EQ(XRange(2), "'wsHobProfileTable'!$V$4:$V$" + std::to_string(contour + 10));
  const int involute = LastRow("X") - 3;
  EXPECT_GT(involute, 2);
  EXPECT_EQ(YRange(7), "'wsHobProfileTable'!$Y$4:$Y$" + std::to_string(involute + 10));
  // After a drawing, series 1 (the rack positions) is shown, series 2 and series 10 to 15 are
  // hidden, and the OBD button is hidden for this kind.
  EXPECT_FALSE(Filtered(1));
  EXPECT_TRUE(Filtered(2));
  for (int s = 10; s <= 15; ++s) EXPECT_TRUE(Filtered(s)) << s;
  EXPECT_FALSE(ObdButtonVisible());

  // Textbook geometry of the generated teeth (β 0, x 0, d 60): the involute of α 20 with half
  // thickness PI·m/4 on the pitch circle; the chamfer flank (γ 35 from height 3.9, 1.4 above
  // the datum line) crosses the pitch line where the tool is 2·(PI/2 + 1.4·tan 20 − 1.4·tan 35)
  // thick. Its crossing with the involute, found by scanning and halving:
  const double d = 60, a = 20 * kRad, g = 35 * kRad;
  // PI·m/4 with m 2: half the tooth thickness on the pitch circle.
  const double involute_half = kPI / 2;
  // The gear tooth's half thickness at the pitch line left by the chamfer flank: the half pitch PI
  // less the tool's half thickness there. That is 3.14159 − (1.5708 + 1.4·0.36397 − 1.4·0.70021) ≈
  // 2.0415.
  const double chamfer_half = kPI - (kPI / 2 + 1.4 * std::tan(a) - 1.4 * std::tan(g));
  // Zero where the involute and the chamfer flank give the same half angle, that is, where the
  // chamfer starts.
  auto gap = [&](double D) { return HalfAngle(D, d, a, involute_half) - HalfAngle(D, d, g, chamfer_half); };
  double lo = 0, hi = 0;
  // Looks for a sign change in 0.01 steps. If none is found, lo stays 0 and the ASSERT below stops
  // the test before any bisection.
  for (double D = 60.5; D < 64.5; D += 0.01) {
    if (gap(D) * gap(D + 0.01) <= 0) {
      lo = D;
      hi = D + 0.01;
      break;
    }
  }
  ASSERT_GT(lo, 0);
  // Sixty halvings shrink the 0.01 bracket to 0.01/2⁶⁰, far below what a double can resolve at 63.
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (gap(lo) * gap(mid) <= 0 ? hi : lo) = mid;
  }
  const double start = (lo + hi) / 2;
  // D times the half angle is the full arc thickness at D; here it is taken at the tip diameter 64
  // for the chamfered and for the plain tooth.
  const double tip_chamfered = 64 * HalfAngle(64, d, g, chamfer_half);
  const double tip_involute = 64 * HalfAngle(64, d, a, involute_half);
  // Form diameter: the flank ends r·(1 − sin α) above the tip line, 2.5 − 0.5·(1 − sin 20)
  // below the datum line.
  const double h_form = 2.5 - 0.5 * (1 - std::sin(a));
  const double db = d * std::cos(a);
  // d·sin a/2 is the tangent length from the base circle to the pitch point. The flank start lies
  // h/sin a further along the line of action, so for the diameter both terms are doubled. This
  // gives √(56.382² + (20.521 − 12.695)²) ≈ 56.922.
  const double form = std::sqrt(db * db + std::pow(d * std::sin(a) - 2 * h_form / std::sin(a), 2));

  // S5 is where the chamfer starts, S6 the chamfered tip thickness, S7 the radial chamfer height,
  // S8 the thinning on each side, S9 the undercut flag, S10 the form diameter and S11 the root
  // diameter 60 − 2·2.5.
  EXPECT_NEAR(ToDouble(Hob("S5")), start, 1e-6);
  EXPECT_NEAR(ToDouble(Hob("S6")), tip_chamfered, 1e-6);
  EXPECT_NEAR(ToDouble(Hob("S7")), (64 - start) / 2, 1e-6);
  EXPECT_NEAR(ToDouble(Hob("S8")), (tip_involute - tip_chamfered) / 2, 1e-6);
  EXPECT_EQ(ToText(Hob("S9")), "なし");
  EXPECT_NEAR(ToDouble(Hob("S10")), form, 1e-6);
  EXPECT_NEAR(ToDouble(Hob("S11")), 60 - 5, 1e-9);
}

// With kind OBD, C12 is the ball diameter (the B12 label reads ﾎﾞｰﾙ径), and the over-ball columns
// are filled.
TEST_F(HobSheets, OverBallKindDrawsTheBallAndShowsItsButton) {
  TypeWorkedRack("OBD");
  Run("set wsHobGeneration!C10 65.8\nset wsHobGeneration!C11 65.7\nset wsHobGeneration!C12 3.5\n"
      "click wsHobGeneration.CommandButton_draw");
  ExpectStateRestored();
  // AB, AD and AH hold more than one row, AF a full 271-point circle, and the OBD button is shown
  // for this kind.
  for (const char* column : {"AB", "AD", "AH"}) EXPECT_GT(LastRow(column), 4) << column;
  EXPECT_EQ(LastRow("AF"), 274);
  EXPECT_TRUE(ObdButtonVisible());
}

TEST_F(HobSheets, InvalidRackNarrowsTheSeriesAndKeepsTheResults) {
  TypeWorkedRack();
  Run("click wsHobGeneration.CommandButton_draw");
  // Taken from a valid drawing, to show that the failed one leaves the results alone.
  const double s5 = ToDouble(Hob("S5"));
  // A chamfer height above the whole depth fails the check.
  Run("set wsHobGeneration!C24 5\nanswer ok\nanswer ok\nclick wsHobGeneration.CommandButton_draw");
  // The abort message the two answered dialogs lead to.
  EXPECT_NE(out.str().find("描画を中止します。"), std::string::npos);
  // The failed drawing rebinds the series to rows 4 to 10 and leaves the point lists empty.
  EXPECT_EQ(XRange(1), "'wsHobProfileTable'!$F$4:$F$10");
  EXPECT_EQ(YRange(2), "'wsHobProfileTable'!$W$4:$W$10");
  EXPECT_EQ(XRange(7), "'wsHobProfileTable'!$X$4:$X$10");
  EXPECT_EQ(LastRow("B"), 3);
  EXPECT_EQ(LastRow("F"), 3);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("S5")), s5);
  ExpectStateRestored();
}

// Only S17 is set, so only the first optional circle is drawn in column R and only series 14 is
// shown.
TEST_F(HobSheets, FirstOptionalCircleAlone) {
  TypeWorkedRack();
  Run("set wsHobGeneration!S17 62\nclick wsHobGeneration.CommandButton_draw");
  EXPECT_EQ(LastRow("R"), 274);
  EXPECT_EQ(LastRow("T"), 3);
  EXPECT_FALSE(Filtered(14));
  EXPECT_TRUE(Filtered(15));
  // A point of the circle lies on diameter 62.
  const double x = ToDouble(Table("R100")), y = ToDouble(Table("S100"));
  // Half of the diameter 62 typed in S17.
  EXPECT_NEAR(std::hypot(x, y), 31, 1e-9);
}

// A text where C13 wants a number aborts the drawing with nothing written, and the state is still
// restored.
TEST_F(HobSheets, TextInANumberCellLeavesTheWorkbookUsable) {
  TypeWorkedRack();
  Run("set wsHobGeneration!C13 abc\nclick wsHobGeneration.CommandButton_draw");
  ExpectStateRestored();
  EXPECT_EQ(LastRow("B"), 3);
}

// b10 to b12 are the label texts expected for the kind. diagonal means C12 is crossed out and
// greyed, and button means the OBD button is shown.
struct LabelCase {
  const char* kind;
  const char* b10;
  const char* b11;
  const char* b12;
  bool diagonal;
  bool button;
};

// Writes C9 directly instead of typing it, then calls the label macro by name.
TEST_F(HobSheets, ThicknessLabelsFollowTheKind) {
  const LabelCase cases[] = {
      {"歯直転位係数", " 歯直転位係数（歯切時）", " 歯直転位係数（完成）", "", true, false},
      {"OBD", "OBD（歯切時）", "OBD（完成）", "ﾎﾞｰﾙ径", false, true},
      {"軸直転位係数", " 軸直転位係数（歯切時）", " 軸直転位係数（完成）", "", true, false},
      {"ﾏﾀｷﾞ歯厚", " ﾏﾀｷﾞ歯厚  （歯切時）", " ﾏﾀｷﾞ歯厚  （完成）", "　　 ﾏﾀｷﾞ枚数", false, false},
  };
  auto ws = Sheet("wsHobGeneration");
  for (const LabelCase& c : cases) {
    // Writing through Range needs the sheet unprotected. It is reprotected so the check below sees
    // whether the macro leaves protection on.
    ws->Unprotect();
    ws->Range("C9")->SetValue(krv::Value(std::string(c.kind)));
    ws->Protect();
    Call("HobProfileSheet_UpdateThicknessLabels");
    EXPECT_EQ(ToText(Hob("B10")), c.b10);
    EXPECT_EQ(ToText(Hob("B11")), c.b11);
    // B12 is empty for two of the kinds, hence ToTextOrEmpty.
    EXPECT_EQ(ToTextOrEmpty(Hob("B12")), c.b12);
    // Without a third input, C12 gets a diagonal line and grey 166 fill; otherwise it has no line
    // and the pink fill.
    EXPECT_EQ(ws->Range("C12")->Borders(host::xlDiagonalDown)->LineStyle(),
              c.diagonal ? host::xlContinuous : host::xlLineStyleNone) << c.kind;
    EXPECT_EQ(ws->Range("C12")->Interior()->Color(),
              c.diagonal ? krv::RGB(166, 166, 166) : krv::RGB(230, 184, 183)) << c.kind;
    EXPECT_EQ(ObdButtonVisible(), c.button) << c.kind;
    EXPECT_TRUE(app->EnableEvents());
    EXPECT_TRUE(ws->ProtectContents());
  }
  // A kind differing only in case changes nothing.
  ws->Unprotect();
  // Lower-case "obd" matches no case, so the labels of the last case (ﾏﾀｷﾞ歯厚) stay.
  ws->Range("C9")->SetValue(krv::Value(std::string("obd")));
  ws->Protect();
  Call("HobProfileSheet_UpdateThicknessLabels");
  EXPECT_EQ(ToText(Hob("B10")), " ﾏﾀｷﾞ歯厚  （歯切時）");
}

// ---- The hob sheet's commands and the rack design sheet ----------------------------------

TEST_F(HobSheets, ScaleHobChartOnTheWorkedExample) {
  // The scale button sets the chart window from the drawing of the worked rack: values 26 to 34 in
  // steps of 2, and categories −4 to 4.
  TypeWorkedRack();
  Run("click wsHobGeneration.CommandButton_draw\nclick wsHobGeneration.CommandButton_scale");
  const AxisScale y = HobChart()->Value()->Scale(), x = HobChart()->Category()->Scale();
  EXPECT_EQ(y.minimum, 26);
  EXPECT_EQ(y.maximum, 34);
  EXPECT_EQ(y.major_unit, 2);
  EXPECT_EQ(x.minimum, -4);
  EXPECT_EQ(x.maximum, 4);
  EXPECT_TRUE(Sheet("wsHobGeneration")->ProtectContents());
}

TEST_F(HobSheets, ScaleHobChartWindows) {
  struct Case {
    double z, da, df;
    double y_min, y_max, half;
  };
  const Case cases[] = {
      // v = Int(50·tan 18°) + 1 = 17 wins; e = 78 − 51 = 27 lowers the window by 9.
      {10, 100, 90, 35, 69, 17},
      // u = Int(5)/2 + 2 = 4.5 rounds to 4 (half to even).
      {200, 100, 90, 44, 52, 4},
      // u = 5.5 rounds to 6; e = 3 does not shift.
      {200, 100, 86, 42, 54, 6},
  };
  auto ws = Sheet("wsHobGeneration");
  for (const Case& c : cases) {
    ws->Unprotect();
    // z, the tip diameter and S11's root diameter are written directly; the scale button works
    // from these cells.
    ws->Range("C5")->SetValue(krv::Value(c.z));
    ws->Range("C13")->SetValue(krv::Value(c.da));
    ws->Range("S11")->SetValue(krv::Value(c.df));
    ws->Protect();
    Run("activate wsHobGeneration\nclick wsHobGeneration.CommandButton_scale");
    // The category window is always symmetric, from −half to half.
    EXPECT_EQ(HobChart()->Value()->Scale().minimum, c.y_min) << c.z << " " << c.df;
    EXPECT_EQ(HobChart()->Value()->Scale().maximum, c.y_max) << c.z << " " << c.df;
    EXPECT_EQ(HobChart()->Category()->Scale().maximum, c.half) << c.z << " " << c.df;
    EXPECT_EQ(HobChart()->Category()->Scale().minimum, -c.half) << c.z << " " << c.df;
  }
}

// Series 10 is hidden after a drawing, so the first toggle shows the ball series 10 to 13. It also
// swaps series 1 and 2, and the second toggle swaps them back.
TEST_F(HobSheets, BallToggleDecidesBySeriesTenAlone) {
  TypeWorkedRack();
  Run("click wsHobGeneration.CommandButton_draw\nactivate wsHobGeneration");
  Call("wsHobGeneration_ToggleBallSeries");  // 10 hidden after the drawing: show the ball
  for (int s = 10; s <= 13; ++s) EXPECT_FALSE(Filtered(s)) << s;
  EXPECT_TRUE(Filtered(1));
  EXPECT_FALSE(Filtered(2));
  Call("wsHobGeneration_ToggleBallSeries");
  for (int s = 10; s <= 13; ++s) EXPECT_TRUE(Filtered(s)) << s;
  EXPECT_FALSE(Filtered(1));
  EXPECT_TRUE(Filtered(2));
  // The contour toggle swaps series 1 and 2 again, and the involute toggle flips series 7 on its
  // own.
  Call("wsHobGeneration_ToggleRackContourSeries");
  EXPECT_TRUE(Filtered(1));
  EXPECT_FALSE(Filtered(2));
  const bool involute = Filtered(7);
  Call("wsHobGeneration_ToggleInvoluteSeries");
  EXPECT_EQ(Filtered(7), !involute);
  EXPECT_TRUE(Sheet("wsHobGeneration")->ProtectContents());
}

// F22 is overwritten with 1.0, above the cap of 0.3·m = 0.370368. C22 therefore gets the cap cut
// to four decimals, 0.3703.
TEST_F(HobSheets, StandardTipValuesCapTheRadius) {
  auto ws = Sheet("wsHobGeneration");
  ws->Unprotect();
  ws->Range("C6")->SetValue(krv::Value(1.23456));
  ws->Range("F22")->SetValue(krv::Value(1.0));
  ws->Protect();
  Run("click wsHobGeneration.CommandButton_standardTip");
  // The standard values: addendum 1.25·m, thickness PI·m/2 and whole depth 2.5·m; chamfer and
  // protuberance are set to なし.
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C19")), 1.25 * 1.23456);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C20")), kPI * 1.23456 / 2);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C21")), 2.5 * 1.23456);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C22")), 0.3703);
  EXPECT_EQ(ToText(Hob("C23")), "なし");
  EXPECT_EQ(ToText(Hob("C26")), "なし");
  // Below the cap: F22 rounded down to 4 decimals.
  ws->Unprotect();
  ws->Range("F22")->SetValue(krv::Value(0.123456789));
  ws->Protect();
  Call("wsHobGeneration_SetStandardTipValues");
  // F22 = 0.123456789 is under the cap and is cut, not rounded, to 0.1234.
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C22")), 0.1234);
}

TEST_F(HobSheets, RackDesignRoundTrip) {
  TypeWorkedRack();
  Run("click wsHobGeneration.CommandButton_draw\nclick wsHobGeneration.CommandButton_rackDesign");
  auto rack = Sheet("wsHobRackDesign");
  EXPECT_EQ(rack->Visible(), host::xlSheetVisible);
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsHobRackDesign");
  // D5 to D10 get the hob sheet's module, pressure angle, addendum, thickness, whole depth and tip
  // radius; D11 gets the chamfer flag and D14 the protuberance flag.
  const double expected[] = {2, 20, 2.5, kPI, 4.5, 0.5};
  for (int i = 0; i < 6; ++i)
    EXPECT_DOUBLE_EQ(ToDouble(Cell("wsHobRackDesign", "D" + std::to_string(5 + i))), expected[i]);
  EXPECT_EQ(ToText(Cell("wsHobRackDesign", "D11")), "あり");
  EXPECT_EQ(ToText(Cell("wsHobRackDesign", "D14")), "なし");

  // The rack design chart's value axis runs from −3 to −3 + 10/1.4; its category axis runs from −5
  // to 5.
  Run("click wsHobRackDesign.CommandButton_draw");
  auto chart = std::dynamic_pointer_cast<ChartObject>(rack->ChartObjects(1))->TheChart();
  EXPECT_EQ(chart->Value()->Scale().minimum, -3);
  EXPECT_NEAR(chart->Value()->Scale().maximum, -3 + 2 * 5 / 1.4, 1e-12);
  EXPECT_EQ(chart->Category()->Scale().minimum, -5);
  EXPECT_EQ(chart->Category()->Scale().maximum, 5);
  EXPECT_DOUBLE_EQ(ToDouble(Cell("wsHobRackDesign", "X5")), -kPI * 2 * 0.5);
  EXPECT_DOUBLE_EQ(ToDouble(Cell("wsHobRackDesign", "Y5")), -20);
  EXPECT_DOUBLE_EQ(ToDouble(Cell("wsHobRackDesign", "X9")), kPI * 2 * 0.5);
  EXPECT_DOUBLE_EQ(ToDouble(Cell("wsHobRackDesign", "Y9")), 20);
  EXPECT_TRUE(rack->ProtectContents());
  EXPECT_TRUE(Sheet("wsHobProfileTable")->ProtectContents());

  // The chamfer height that starts the chamfer at the drawing's S5 is the rack's 3.9.
  const double start = ToDouble(Hob("S5"));
  // The inverse of the drawing: given the chamfer start diameter from S5, the chamfer button's K12
  // returns the chamfer height 3.9 typed on the hob sheet.
  Run("set wsHobRackDesign!K11 " + DoubleToText(start) + "\nclick wsHobRackDesign.CommandButton_chamfer");
  EXPECT_NEAR(ToDouble(Cell("wsHobRackDesign", "K12")), 3.9, 1e-5);

  // No copies nothing and still returns to the hob sheet.
  Run("set wsHobRackDesign!D7 2.25\nanswer no\nclick wsHobRackDesign.CommandButton_reflect");
  // Answering no leaves C19 at 2.5 although D7 was changed to 2.25, and the rack sheet is still
  // hidden and the hob sheet activated.
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C19")), 2.5);
  EXPECT_EQ(rack->Visible(), host::xlSheetHidden);
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsHobGeneration");
  EXPECT_NE(out.str().find("prompt=\"内容をホブ創成図へ反映して大丈夫ですか？\""), std::string::npos);
  EXPECT_NE(out.str().find("style=36 title=\"確認\""), std::string::npos);

  // Reopening the sheet and answering yes copies D7 into C19 and the other design cells back too
  // (C6 2, C23 あり).
  Run("click wsHobGeneration.CommandButton_rackDesign\nset wsHobRackDesign!D7 2.25\n"
      "answer yes\nclick wsHobRackDesign.CommandButton_reflect");
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C19")), 2.25);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C6")), 2);
  EXPECT_EQ(ToText(Hob("C23")), "あり");
  EXPECT_TRUE(app->EnableEvents());
  EXPECT_EQ(rack->Visible(), host::xlSheetHidden);
}

// Texts in K11 and in D5 make the chamfer and draw buttons fail without leaving either sheet
// unprotected or events off.
TEST_F(HobSheets, ChamferHeightWithATextLeavesTheSheetsProtected) {
  TypeWorkedRack();
  Run("click wsHobGeneration.CommandButton_rackDesign\nset wsHobRackDesign!K11 abc\n"
      "click wsHobRackDesign.CommandButton_chamfer\nset wsHobRackDesign!D5 abc\n"
      "click wsHobRackDesign.CommandButton_draw");
  EXPECT_TRUE(Sheet("wsHobRackDesign")->ProtectContents());
  EXPECT_TRUE(Sheet("wsHobProfileTable")->ProtectContents());
  EXPECT_TRUE(app->EnableEvents());
}

// ---- The rack profile form ------------------------------------------------------------------

TEST_F(HobSheets, RackProfileFormWritesTheStandardUnrounded) {
  // The form's labels show the standard rounded (3.142) while C20 gets the full PI; the tip radius
  // written is 0.75.
  Run("activate wsHobGeneration\nclick wsHobGeneration.CommandButton_rackForm\n"
      "pick RackProfileForm.ComboBox1 仕上げ用歯形\npick RackProfileForm.ComboBox2 標準歯形\n"
      "print RackProfileForm.Label_hk\nprint RackProfileForm.Label_s\n"
      "print RackProfileForm.Label_h\nprint RackProfileForm.Label_r\n"
      "click RackProfileForm.CommandButton1\nclose RackProfileForm");
  EXPECT_NE(out.str().find("2.5\n3.142\n5\n0.75\n"), std::string::npos) << out.str();
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C20")), kPI);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C22")), 0.75);
  EXPECT_EQ(ToText(Hob("C23")), "なし");
}

TEST_F(HobSheets, RackProfileFormPreGrindingProtuberanceAndItsReset) {
  // After the pre-shaving pick, C20 takes off 0.06, the pre-shaving allowance for m 3 in the
  // allowance table. The protuberance cells fall back to なし and 0.
  Run("set wsHobGeneration!C6 3\nactivate wsHobGeneration\n"
      "click wsHobGeneration.CommandButton_rackForm\n"
      "pick RackProfileForm.ComboBox1 前加工用歯形\npick RackProfileForm.ComboBox2 プリグラインディング歯形\n"
      "click RackProfileForm.CheckBox2\nprint RackProfileForm.Label_p_theta\n"
      "click RackProfileForm.CommandButton1\n"
      // Another standard unticks the box: the protuberance goes back to none.
      "pick RackProfileForm.ComboBox2 プリシェービング歯形\nclick RackProfileForm.CommandButton1\n"
      "close RackProfileForm");
  // 8 is the protuberance angle the label shows for the pre-grinding standard at 20°.
  EXPECT_NE(out.str().find("8\n"), std::string::npos);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C20")), (kPI / 2 + 0.02) * 3 - 0.06);
  EXPECT_EQ(ToText(Hob("C26")), "なし");
  for (const char* c : {"C27", "C28", "C29"}) EXPECT_EQ(ToDouble(Hob(c)), 0) << c;
}

TEST_F(HobSheets, RackProfileFormProtuberanceValues) {
  Run("set wsHobGeneration!C6 3\nactivate wsHobGeneration\n"
      "click wsHobGeneration.CommandButton_rackForm\n"
      "pick RackProfileForm.ComboBox1 前加工用歯形\npick RackProfileForm.ComboBox2 プリグラインディング歯形\n"
      "click RackProfileForm.CheckBox2\nclick RackProfileForm.CommandButton1\nclose RackProfileForm");
  // 0.25 taken off is the pre-grinding allowance for m 3.
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C20")), (kPI / 2 + 0.02) * 3 - 0.25);
  EXPECT_EQ(ToText(Hob("C26")), "あり");
  // C27 = 0.7·0.25/2 = 0.0875, and C29 adds that amount times 7.0283 to 0.2774·m.
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C27")), 0.7 * 0.25 / 2);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C28")), 8);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C29")), 0.2774 * 3 + 7.0283 * 0.0875);
}

// The stub standard at α 14.5 stores its values and shows them, but unticks nothing: the
// protuberance ticked with the pre-grinding standard stays ticked and is written.
TEST_F(HobSheets, RackProfileFormStubAtAnotherAngleKeepsTheTickedProtuberance) {
  // Typing the stub standard into ComboBox2 stores and shows its values but leaves CheckBox2
  // ticked.
  Run("set wsHobGeneration!C6 3\nset wsHobGeneration!C7 14.5\nactivate wsHobGeneration\n"
      "click wsHobGeneration.CommandButton_rackForm\n"
      "pick RackProfileForm.ComboBox1 前加工用歯形\npick RackProfileForm.ComboBox2 プリグラインディング歯形\n"
      "click RackProfileForm.CheckBox2\n"
      "type RackProfileForm.ComboBox2 標準低歯（スタブ）歯形\n"
      "print RackProfileForm.Label_hk\nprint RackProfileForm.Label_r\n"
      "print RackProfileForm.CheckBox2\n"
      "print RackProfileForm.Label_prochu\nprint RackProfileForm.Label_p_theta\n"
      "click RackProfileForm.CommandButton1\nclose RackProfileForm");
  // Printed in order: addendum 3 (1·m), tip radius 0.9 (0.3·m), the ticked box, the protuberance
  // flag and its angle 6.
  EXPECT_NE(out.str().find("3\n0.9\nTrue\nあり\n6\n"), std::string::npos) << out.str();
  // The stub's values: 1, 0.5·PI, 2 and 0.3 times m 3.
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C19")), 3);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C20")), 0.5 * kPI * 3);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C21")), 6);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C22")), 0.3 * 3);
  // The pre-grinding protuberance at 14.5°: a = 0.25 for m 3.
  EXPECT_EQ(ToText(Hob("C26")), "あり");
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C27")), 0.7 * 0.25 / 2);
  // At 14.5° the protuberance angle is 6, not the 8 written at 20°.
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C28")), 6);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C29")), 0.2849 * 3 + 9.4617 * (0.7 * 0.25 / 2));
}

TEST_F(HobSheets, RackProfileFormTwoOpeningsListFourPurposes) {
  // Opened twice. The purpose list printed after the second opening still has four entries, so
  // reopening does not add them again.
  Run("activate wsHobGeneration\nclick wsHobGeneration.CommandButton_rackForm\nclose RackProfileForm\n"
      "click wsHobGeneration.CommandButton_rackForm\nprint RackProfileForm.ComboBox1\n"
      "pick RackProfileForm.ComboBox1 仕上げ用歯形\npick RackProfileForm.ComboBox2 標準歯形\n"
      "answer ok\nclick RackProfileForm.CheckBox1\nprint RackProfileForm.Label_chamfer\n"
      "click RackProfileForm.CommandButton1\nclose RackProfileForm");
  // The chamfer notice, "あり" shown, yet "なし" written.
  EXPECT_NE(out.str().find("prompt=\"面取りは、まだ設定出来ていません\""), std::string::npos);
  EXPECT_NE(out.str().find("あり\n"), std::string::npos);
  // The chamfer notice appears and the label shows あり, but C23 is written なし.
  EXPECT_EQ(ToText(Hob("C23")), "なし");
  EXPECT_NE(out.str().find("仕上げ用歯形\t前加工用歯形\tJIS インボリュートスプライン\t"
                           "DIN・ANSI・SAE インボリュートスプライン\n"),
            std::string::npos)
      << out.str();
}

// One module and the allowance expected from each table; a negative figure means the macro returns
// Empty.
struct AllowanceCase {
  double m;
  double shaving;  // < 0: none
  double grinding;
};

TEST_F(HobSheets, AllowanceTablesAndTheirGaps) {
  // Points on and just off the table entries: 1.995 has a grinding allowance but no shaving one,
  // 2.005 the reverse, and 0.5, 5.995 and 10.5 have neither.
  const AllowanceCase cases[] = {{1, 0.04, 0.2},       {1.995, -1, 0.2}, {2, 0.05, 0.2},
                                 {2.005, 0.05, -1},    {3, 0.06, 0.25},  {3.005, 0.06, -1},
                                 {4.995, -1, 0.35},    {5.995, -1, -1},  {6, 0.08, 0.4},
                                 {10, 0.08, 0.5},      {0.5, -1, -1},    {10.5, -1, -1}};
  for (const AllowanceCase& c : cases) {
    // Both allowance macros are called with the module as the only argument.
    for (const auto& [name, want] : {std::pair{"RackProfileForm_PreShavingAllowance", c.shaving},
                                     std::pair{"RackProfileForm_PreGrindingAllowance", c.grinding}}) {
      krv::Value result;
      std::vector<krv::Value> args{krv::Value(c.m)};
      ASSERT_EQ(host->Call(name, args, &result), CallStatus::Ok);
      if (want < 0)
        EXPECT_TRUE(result.IsEmpty()) << name << " " << c.m;
      else
        EXPECT_DOUBLE_EQ(ToDouble(result), want) << name << " " << c.m;
    }
  }
}

// ---- The conversion sheets ---------------------------------------------------------------

struct ConversionCase {
  const char* kind;
  const char* b13;
  const char* b14;
  bool aux_in_use;
  const char* value;  // the result cell reflected to C10 and C11
  const char* aux;    // the cell reflected to C12, or nullptr
};
// For each kind: the labels B13 and B14 on the conversion sheet, whether the third input is used,
// and which result cells reflect into C10 to C12.
const ConversionCase kConversionCases[] = {
    {"歯直転位係数", "   歯直転位係数", "", false, "G11", nullptr},
    {"軸直転位係数", "   軸直転位係数", "", false, "G12", nullptr},
    {"OBD", "     OBD", "　 　ﾎﾞｰﾙ径", true, "G13", "J13"},
    {"ﾏﾀｷﾞ歯厚", "     ﾏﾀｷﾞ歯厚", "　　 ﾏﾀｷﾞ枚数", true, "G15", "J15"},
};

// Typing C12 on the conversion sheet relabels B13 and B14, and greys out C14 when the kind has no
// third input.
TEST_F(HobSheets, ConversionKindLabelsFollowC12) {
  Run("click wsHobGeneration.CommandButton_thickness");
  auto ws = Sheet("wsThicknessConversion");
  EXPECT_EQ(ws->Visible(), host::xlSheetVisible);
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsThicknessConversion");
  EXPECT_EQ(ToText(Cell("wsThicknessConversion", "F20")), "OBD");  // the template's hob C9
  for (const ConversionCase& c : kConversionCases) {
    // Typed, so the sheet's change event does the relabelling.
    Run(std::string("set wsThicknessConversion!C12 ") + c.kind);
    EXPECT_EQ(ToTextOrEmpty(Cell("wsThicknessConversion", "B13")), c.b13) << c.kind;
    EXPECT_EQ(ToTextOrEmpty(Cell("wsThicknessConversion", "B14")), c.b14) << c.kind;
    for (const char* cell : {"B14", "C14"})
      EXPECT_EQ(ws->Range(cell)->Borders(host::xlDiagonalDown)->LineStyle(),
                c.aux_in_use ? host::xlLineStyleNone : host::xlContinuous) << c.kind << cell;
    EXPECT_EQ(ws->Range("C14")->Interior()->Color(),
              c.aux_in_use ? krv::RGB(230, 184, 183) : krv::RGB(166, 166, 166)) << c.kind;
    // Font colour 0 while the input is in use, grey 166 while it is crossed out.
    EXPECT_EQ(ws->Range("C14")->Font()->Color(),
              c.aux_in_use ? 0 : krv::RGB(166, 166, 166)) << c.kind;
    EXPECT_TRUE(ws->ProtectContents());
    EXPECT_TRUE(app->EnableEvents());
  }
  // A change elsewhere leaves the labels.
  Run("set wsThicknessConversion!C13 0.3");
  // Still the label of the last kind typed in C12.
  EXPECT_EQ(ToText(Cell("wsThicknessConversion", "B13")), "     ﾏﾀｷﾞ歯厚");
}

TEST_F(HobSheets, ThicknessReflectsEachKind) {
  for (const ConversionCase& c : kConversionCases) {
    // F20 picks the kind to reflect. The reflect button writes the kind to C9 and the one result
    // cell to both C10 and C11.
    Run(std::string("click wsHobGeneration.CommandButton_thickness\nset wsThicknessConversion!F20 ") +
        c.kind + "\nclick wsThicknessConversion.CommandButton_reflect");
    EXPECT_EQ(ToText(Hob("C9")), c.kind);
    const krv::Value value = Cell("wsThicknessConversion", c.value);
    ASSERT_TRUE(value.IsNumber()) << c.kind;
    EXPECT_DOUBLE_EQ(ToDouble(Hob("C10")), ToDouble(value)) << c.kind;
    EXPECT_DOUBLE_EQ(ToDouble(Hob("C11")), ToDouble(value)) << c.kind;
    if (c.aux) {
      EXPECT_DOUBLE_EQ(ToDouble(Hob("C12")), ToDouble(Cell("wsThicknessConversion", c.aux)));
    }
    // Only the OBD kind shows the OBD button.
    EXPECT_EQ(ObdButtonVisible(), std::string(c.kind) == "OBD") << c.kind;
    EXPECT_EQ(Sheet("wsThicknessConversion")->Visible(), host::xlSheetHidden);
    EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsHobGeneration");
    // Reflecting leaves calculation back on automatic, events on, and the hob sheet protected and
    // active.
    EXPECT_EQ(app->Calculation(), host::xlCalculationAutomatic);
    EXPECT_TRUE(app->EnableEvents());
    EXPECT_TRUE(Sheet("wsHobGeneration")->ProtectContents());
  }
  // The conversions agree: the over-ball result reflected gives back the shift of G11.
  EXPECT_NEAR(ToDouble(Hob("F10")), ToDouble(Cell("wsThicknessConversion", "G11")), 1e-9);
}

TEST_F(HobSheets, ThicknessReflectOfAnUnknownKindWritesOnlyTheKind) {
  const double c10 = ToDouble(Hob("C10"));
  const std::string b10 = ToText(Hob("B10"));
  Run("click wsHobGeneration.CommandButton_thickness\nset wsThicknessConversion!F20 obd\n"
      "click wsThicknessConversion.CommandButton_reflect");
  // "obd" matches no kind: only C9 changes, while C10 and the B10 label keep their earlier values.
  EXPECT_EQ(ToText(Hob("C9")), "obd");
  EXPECT_EQ(ToDouble(Hob("C10")), c10);
  EXPECT_EQ(ToText(Hob("B10")), b10);
  EXPECT_EQ(app->Calculation(), host::xlCalculationAutomatic);
  EXPECT_TRUE(app->EnableEvents());
  EXPECT_EQ(Sheet("wsThicknessConversion")->Visible(), host::xlSheetHidden);
}

TEST_F(HobSheets, ThicknessReflectThatFailsRestoresCalculationAndEvents) {
  auto hob = Sheet("wsHobGeneration");
  hob->Unprotect();
  // Locking C9 on the protected sheet makes the reflect's first write fail.
  hob->Range("C9")->SetLocked(true);  // the write of the kind fails (1004)
  hob->Protect();
  Run("click wsHobGeneration.CommandButton_thickness\nclick wsThicknessConversion.CommandButton_reflect");
  // Even after that failure, calculation, events and protection are restored.
  EXPECT_EQ(app->Calculation(), host::xlCalculationAutomatic);
  EXPECT_TRUE(app->EnableEvents());
  EXPECT_TRUE(hob->ProtectContents());
}

TEST_F(HobSheets, GearDataReflectsTheNormalSection) {
  Run("click wsHobGeneration.CommandButton_gearData");
  EXPECT_EQ(Sheet("wsGearDataConversion")->Visible(), host::xlSheetVisible);
  Run("click wsGearDataConversion.CommandButton_reflect");
  const double beta = 15 * kRad;
  // The sheet's starting data give a transverse module of 2.07055 and a pressure angle of 20.6469°
  // at β 15. Reflecting converts them to the normal section: 2.07055·cos 15° ≈ 2.0000, and
  // atan(0.37683·0.96593) ≈ 20.00°.
  EXPECT_NEAR(ToDouble(Hob("C6")), 2.07055 * std::cos(beta), 1e-12);
  EXPECT_NEAR(ToDouble(Hob("C7")), std::atan(std::tan(20.6469 * kRad) * std::cos(beta)) / kRad, 1e-9);
  EXPECT_DOUBLE_EQ(ToDouble(Hob("C8")), 15);
  EXPECT_EQ(Sheet("wsGearDataConversion")->Visible(), host::xlSheetHidden);
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsHobGeneration");
  // The close button also hides the sheet without reflecting anything.
  Run("click wsHobGeneration.CommandButton_gearData\nclick wsGearDataConversion.CommandButton_close");
  EXPECT_EQ(Sheet("wsGearDataConversion")->Visible(), host::xlSheetHidden);
}

TEST_F(HobSheets, NoChamferCrossingGivesNoSolutionInAllThreeCells) {
  TypeWorkedRack();
  // A chamfer flank steeper than the main flank never leaves the involute tooth.
  Run("set wsHobGeneration!C25 10\nclick wsHobGeneration.CommandButton_draw");
  // With no crossing, all three chamfer cells show 9999999, while the root diameter is still
  // computed.
  EXPECT_EQ(ToDouble(Hob("S5")), 9999999);
  EXPECT_EQ(ToDouble(Hob("S7")), 9999999);
  EXPECT_EQ(ToDouble(Hob("S8")), 9999999);
  EXPECT_NEAR(ToDouble(Hob("S11")), 55, 1e-9);
  ExpectStateRestored();
}

TEST_F(HobSheets, WithoutChamferTheTipIsTheInvoluteTooth) {
  TypeWorkedRack();
  Run("set wsHobGeneration!C23 なし\nclick wsHobGeneration.CommandButton_draw");
  const double a = 20 * kRad;
  // Without chamfer, the start is the tip diameter itself, S6 is the plain involute's tip
  // thickness, and both chamfer sizes are 0.
  EXPECT_DOUBLE_EQ(ToDouble(Hob("S5")), 64);
  EXPECT_NEAR(ToDouble(Hob("S6")), 64 * HalfAngle(64, 60, a, kPI / 2), 1e-6);
  EXPECT_EQ(ToDouble(Hob("S7")), 0);
  EXPECT_EQ(ToDouble(Hob("S8")), 0);
}

TEST_F(HobSheets, RefreshGearRedrawsOnlyTheOptionalCircles) {
  TypeWorkedRack();
  Run("click wsHobGeneration.CommandButton_draw");
  const int positions = LastRow("F");
  const std::string series1 = XRange(1);
  // C17 is changed too, yet refresh leaves column F and series 1 as they were; it draws only the
  // S18 circle in column T and shows series 15.
  Run("set wsHobGeneration!S18 70\nset wsHobGeneration!C17 2\nclick wsHobGeneration.CommandButton_refresh");
  EXPECT_EQ(LastRow("T"), 274);
  EXPECT_FALSE(Filtered(15));
  EXPECT_EQ(LastRow("F"), positions);
  EXPECT_EQ(XRange(1), series1);
  EXPECT_TRUE(Sheet("wsHobGeneration")->ProtectContents());
  EXPECT_TRUE(Sheet("wsHobProfileTable")->ProtectContents());
}

TEST_F(HobSheets, ZoomButtonOpensTheZoomFormForChartOne) {
  Run("activate wsHobGeneration\nclick wsHobGeneration.CommandButton_zoom\nprint ChartZoomForm.TextBox1\n"
      "close ChartZoomForm");
  // The zoom form is opened for chart 1, and nothing else is printed.
  EXPECT_EQ(out.str(), "1\n");
}

TEST_F(HobSheets, ThicknessKindTypedOnTheHobSheetRelabelsIt) {
  // Typing C9 on the hob sheet relabels B12 through the sheet's change event.
  Run("set wsHobGeneration!C9 ﾏﾀｷﾞ歯厚");
  EXPECT_EQ(ToText(Hob("B12")), "　　 ﾏﾀｷﾞ枚数");
  EXPECT_TRUE(app->EnableEvents());
  // A change elsewhere does nothing to the labels.
  auto ws = Sheet("wsHobGeneration");
  ws->Unprotect();
  // A marker text written directly; if typing C10 relabelled the sheet, it would be overwritten.
  ws->Range("B12")->SetValue(krv::Value(std::string("x")));
  ws->Protect();
  Run("set wsHobGeneration!C10 70");
  EXPECT_EQ(ToText(Hob("B12")), "x");
}

}  // namespace
}  // namespace krv::workbench
