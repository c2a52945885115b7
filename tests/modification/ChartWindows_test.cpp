// The chart windows and axis tools on fixture sheets of the template workbook. Expected windows
// are worked out by hand from the rules (the arithmetic beside each case); the deep-tooth cases
// take the half chord from the circle geometry, √(ra² − rf²).
#include "modification/ChartWindows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "frame/ChartServices.h"
#include "frame/SheetUtils.h"
#include "host/Dictionary.h"
#include "modification/ChartAxisTools.h"
#include "tests/modification/ChartFixture.h"

namespace krv::modification {
namespace {

using test::CallExport;
using test::ExpectWindow;
using test::Window;

class ChartWindows : public test::ChartFixture {
 protected:
  /// Makes the sheet visible and active.
  void Activate(std::string_view code_name) {
    const auto ws = Sheet(code_name);
    ws->SetVisible(host::xlSheetVisible);
    ws->Select();
  }
  /// The hob sheet's z (C5), tip diameter (C13) and root diameter (S11).
  void HobGear(const krv::Value& z, const krv::Value& da, const krv::Value& df) {
    SetCells("wsHobGeneration", {{"C5", z}, {"C13", da}, {"S11", df}});
  }
  host::WorksheetRef Ws(std::string_view code_name) { return Sheet(code_name); }
};

// ---- The one axis-limit writer -------------------------------------------------------------

TEST_F(ChartWindows, AxisWriterMovesTheMaximumFirstWhenTheWindowJumpsPastIt) {
  struct Case { double min, max; const char* why; };
  const Case cases[] = {
      {5, 7, "beyond the current maximum: maximum first"},
      {-3, -1, "below the current minimum: minimum first"},
      {0.5, 1.5, "inside"},
      {2, 9, "new minimum equal to the current maximum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const host::ChartRef chart = AddChart("wsMenu", "c" + std::to_string(c.min), {0, 2, 0, 2});
    const host::AxisRef axis = chart->Axes(host::xlCategory);
    frame::SetAxisScale(*axis, c.min, c.max);
    EXPECT_EQ(axis->MinimumScale(), c.min);
    EXPECT_EQ(axis->MaximumScale(), c.max);
  }
  const host::ChartRef chart = AddChart("wsMenu", "vanishing", {0, 2, 0, 2});
  EXPECT_RUNTIME_ERROR(frame::SetAxisScale(*chart->Axes(host::xlCategory), 3, 3), 1004);
}

// ---- ScaleSheetChartAxes -------------------------------------------------------------------

TEST_F(ChartWindows, MajorUnitFollowsTheVerticalSpan) {
  struct Case { int32_t y_min, y_max; double unit; };
  const Case cases[] = {{0, 4, 1}, {0, 5, 2}, {10, 29, 2}, {-10, 10, 5}, {100, 300, 5}};
  const auto ws = Ws("wsZeroEGeneration");
  const host::ChartRef chart = AddChart("wsZeroEGeneration", "グラフ 1", {0, 1, 0, 1});
  ws->Protect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y_max - c.y_min);
    ScaleSheetChartAxes(ws, 1, c.y_min, c.y_max, -3, 7);
    ExpectWindow(WindowOf(chart), {-3, 7, double(c.y_min), double(c.y_max)});
    EXPECT_EQ(chart->Axes(host::xlValue)->MajorUnit(), c.unit);
    EXPECT_EQ(chart->Axes(host::xlCategory)->MajorUnit(), c.unit);
    EXPECT_TRUE(ws->ProtectContents());
  }
  // A negative span (which the host refuses to show) still chooses 1.
  EXPECT_EQ(frame::AxisMajorUnit(10, 7), 1);
}

TEST_F(ChartWindows, MissingChartChangesNothing) {
  const auto ws = Ws("wsJobList");  // a sheet the template places no chart on
  ws->Protect();
  EXPECT_RUNTIME_ERROR(ScaleSheetChartAxes(ws, 1, 0, 10, 0, 10), 1004);
  EXPECT_TRUE(ws->ProtectContents());
  EXPECT_RUNTIME_ERROR(ScaleSheetChartAxes(nullptr, 1, 0, 10, 0, 10), 91);
}

// ---- GetXYExtents --------------------------------------------------------------------------

TEST_F(ChartWindows, ExtentsRecordTakesTheLongerColumn) {
  Activate("wsTrajectoryOfMatingGear");
  const auto ws = Ws("wsTrajectoryOfMatingGear");
  // C8:C20 = −6..6, D8:D25 = 100..117; a text in C9 does not count.
  for (int32_t row = 8; row <= 20; ++row) ws->Cells(row, 3)->SetValue(krv::Value(row - 14.0));
  for (int32_t row = 8; row <= 25; ++row) ws->Cells(row, 4)->SetValue(krv::Value(row + 92.0));
  ws->Range("C9")->SetValue(krv::Value("x"));
  const krv::ObjectRef record = GetXYExtents(8, 3);
  auto& d = dynamic_cast<host::Dictionary&>(*record);
  const krv::Array keys = d.Keys();
  const std::vector<std::string> expected_keys = {"LastRow", "XMax", "XMin", "YMax", "YMin"};
  ASSERT_EQ(d.Count(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(keys(i).AsString(), expected_keys[i]);
  EXPECT_EQ(d.Item(krv::Value("LastRow")).kind(), krv::Value(int32_t{0}).kind());
  EXPECT_EQ(krv::CLng(d.Item(krv::Value("LastRow"))), 25);
  EXPECT_EQ(krv::ToDouble(d.Item(krv::Value("XMax"))), 6);
  EXPECT_EQ(krv::ToDouble(d.Item(krv::Value("XMin"))), -6);
  EXPECT_EQ(krv::ToDouble(d.Item(krv::Value("YMax"))), 117);
  EXPECT_EQ(krv::ToDouble(d.Item(krv::Value("YMin"))), 100);
}

TEST_F(ChartWindows, ExtentsOfColumnsEmptyBelowTheFirstRowReachUpToTheLastValue) {
  Activate("wsTrajectoryOfMatingGear");
  const auto ws = Ws("wsTrajectoryOfMatingGear");
  ws->Range("C1:D40")->ClearContents();  // the template's sample inputs in column C
  ws->Range("C3")->SetValue(krv::Value(7.0));
  ws->Range("D2")->SetValue(krv::Value(-4.0));
  // Last rows 3 and 2: the ranges are C3:C8 and D3:D8; D holds no number there, so 0.
  const krv::ObjectRef record = GetXYExtents(8, 3);
  auto& d = dynamic_cast<host::Dictionary&>(*record);
  EXPECT_EQ(krv::CLng(d.Item(krv::Value("LastRow"))), 3);
  EXPECT_EQ(krv::ToDouble(d.Item(krv::Value("XMax"))), 7);
  EXPECT_EQ(krv::ToDouble(d.Item(krv::Value("XMin"))), 7);
  EXPECT_EQ(krv::ToDouble(d.Item(krv::Value("YMax"))), 0);
  EXPECT_EQ(krv::ToDouble(d.Item(krv::Value("YMin"))), 0);
}

TEST_F(ChartWindows, ExtentsExportGivesTheRecordOrValueError) {
  Activate("wsTrajectoryOfMatingGear");
  const auto ok = CallExport(Export("ChartAxisTools_GetXYExtents"), int16_t{8}, int16_t{3});
  EXPECT_TRUE(ok.result.IsObject());
  // Column 16384 + 1 lies outside the sheet: the host's error gives #VALUE!.
  const auto bad = CallExport(Export("ChartAxisTools_GetXYExtents"), int16_t{8}, int16_t{16384});
  ASSERT_TRUE(bad.result.IsError());
  EXPECT_EQ(bad.result.AsError(), krv::kErrValue);
}

// ---- Square data windows -------------------------------------------------------------------

struct SquareCase {
  double x_lo, x_hi, y_lo, y_hi;
  Window window;
  const char* why;
};
const SquareCase kChart1Cases[] = {
    // xMax 10+22 = 32, xMin −10−30 = −40, yMax 100+32 = 132, yMin 80−5 = 75; span 72;
    // xc whole(−4) = −4, yc whole(103.5) = 103: y 103−36 = 67 .. 75+72 = 147, x 32−72 .. −4+36.
    {-10, 10, 80, 100, {-40, 32, 67, 147}, "the worked example"},
    // whole(−10.5) = −11: xMin −41, xMax 9+22 = 31, yMin 80−5 = 75, yMax 99+32 = 131; span
    // max(72, 56) = 72; xc whole(−5) = −5, yc whole(103) = 103: y 67..147, x −41..31.
    {-10.5, 9.5, 80.2, 99.9, {-41, 31, 67, 147}, "negative data: whole goes down"},
    // xMax 22, xMin −30, yMax 35, yMin −5: span max(52, 40) = 52; xc −4, yc 15:
    // y rounded(15 − 26) = −11 .. −5 + 52 = 47, x 22 − 52 = −30 .. rounded(−4 + 26) = 22.
    {0, 0.5, 0, 3, {-30, 22, -11, 47}, "the horizontal extent is the larger"},
};

TEST_F(ChartWindows, ChartOneFitsItsBlockAsAnEvenSidedWindow) {
  Activate("wsTrajectoryOfMatingGear");
  const auto ws = Ws("wsTrajectoryOfMatingGear");
  const host::ChartRef chart = AddChart("wsTrajectoryOfMatingGear", "グラフ 1", {0, 1, 0, 1});
  for (const SquareCase& c : kChart1Cases) {
    SCOPED_TRACE(c.why);
    ws->Unprotect();
    ws->Range("C8:D30")->ClearContents();
    // Three rows: the two extremes and a point between.
    ws->Range("C8")->SetValue(krv::Value(c.x_lo));
    ws->Range("C9")->SetValue(krv::Value(c.x_hi));
    ws->Range("C10")->SetValue(krv::Value((c.x_lo + c.x_hi) / 2));
    ws->Range("D8")->SetValue(krv::Value(c.y_hi));
    ws->Range("D9")->SetValue(krv::Value(c.y_lo));
    ws->Protect();
    ScaleChart1Axes();
    ExpectWindow(WindowOf(chart), c.window);
    EXPECT_TRUE(ws->ProtectContents());
  }
}

TEST_F(ChartWindows, TheSquareWindowsArithmeticIs16BitAndOverflowsPast32767) {
  // The margined bounds are Integers, and so are their sums in xc and yc and their differences
  // in the span: a sum of 32767 is taken, 32768 raises 6 and the chart keeps its window.
  Activate("wsTrajectoryOfMatingGear");
  const auto ws = Ws("wsTrajectoryOfMatingGear");
  const host::ChartRef chart = AddChart("wsTrajectoryOfMatingGear", "グラフ 1", {0, 1, 0, 1});
  const auto fill = [&](double x_lo, double x_hi, double y_lo, double y_hi) {
    ws->Unprotect();
    ws->Range("C8:D30")->ClearContents();
    ws->Range("C8")->SetValue(krv::Value(x_lo));
    ws->Range("C9")->SetValue(krv::Value(x_hi));
    ws->Range("D8")->SetValue(krv::Value(y_lo));
    ws->Range("D9")->SetValue(krv::Value(y_hi));
    ws->Protect();
  };
  // xMax 16395 + 22 = 16417, xMin 16380 − 30 = 16350: sum 32767; yMax 35, yMin −5; span
  // max(67, 40) = 67, odd: 68; xc whole(16383.5) = 16383, yc 15: y rounded(15 − 34) = −19 ..
  // −5 + 68 = 63, x 16417 − 68 = 16349 .. rounded(16383 + 34) = 16417.
  fill(16380, 16395, 0, 3);
  ScaleChart1Axes();
  const Window taken{16349, 16417, -19, 63};
  ExpectWindow(WindowOf(chart), taken);
  struct Case {
    double x_lo, x_hi, y_lo, y_hi;
    const char* why;
  };
  const Case overflowing[] = {
      {16380, 16396, 0, 3, "xMax 16418 + xMin 16350 = 32768"},
      {0, 0.5, 16370, 16371, "yMax 16403 + yMin 16365 = 32768"},
      {-16358, 16358, 0, 3, "xMax 16380 − xMin −16388 = 32768"},
  };
  for (const Case& c : overflowing) {
    SCOPED_TRACE(c.why);
    fill(c.x_lo, c.x_hi, c.y_lo, c.y_hi);
    EXPECT_RUNTIME_ERROR(ScaleChart1Axes(), krv::err::kOverflow);
    ExpectWindow(WindowOf(chart), taken);
    EXPECT_TRUE(ws->ProtectContents());
  }
}

TEST_F(ChartWindows, ChartTwoCombinesBothBlocks) {
  Activate("wsTrajectoryOfMatingGear");
  const auto ws = Ws("wsTrajectoryOfMatingGear");
  AddChart("wsTrajectoryOfMatingGear", "グラフ 1", {0, 1, 0, 1});
  const host::ChartRef chart = AddChart("wsTrajectoryOfMatingGear", "グラフ 2", {0, 1, 0, 1});
  ws->Unprotect();
  // I:J x −5..5, y 0..10; O:P x −20..0, y 0..10.
  ws->Range("I8")->SetValue(krv::Value(-5.0));
  ws->Range("I9")->SetValue(krv::Value(5.0));
  ws->Range("J8")->SetValue(krv::Value(0.0));
  ws->Range("J9")->SetValue(krv::Value(10.0));
  ws->Range("O8")->SetValue(krv::Value(-20.0));
  ws->Range("O9")->SetValue(krv::Value(0.0));
  ws->Range("P8")->SetValue(krv::Value(0.0));
  ws->Range("P9")->SetValue(krv::Value(10.0));
  ws->Protect();
  ScaleChart2Axes();
  // Combined: xMax max(27, 22) = 27, xMin min(−35, −50) = −50, yMax 42, yMin −5. Span
  // max(77, 47) = 77, odd: 78. xc whole(−11.5) = −12, yc 18: y rounded(18 − 39) = −21 ..
  // −5 + 78 = 73, x 27 − 78 = −51 .. rounded(−12 + 39) = 27. The x window reaches −51 only
  // because the block O:P brought xMin down to −50.
  ExpectWindow(WindowOf(chart), {-51, 27, -21, 73});
  EXPECT_EQ(chart->Axes(host::xlValue)->MajorUnit(), 5);
}

// ---- One-tooth, hob-drawing and deep-tooth windows -----------------------------------------

struct ToothCase {
  double z, da, df;
  Window window;
  const char* why;
};
const ToothCase kToothCases[] = {
    // depthHalf rounded(5·0.5 + 2 = 4.5) = 4; pitchHalf whole(50·tan 9° = 7.92) + 1 = 8;
    // w 8; y 44..60; v = 60 − 51 = 9 > 3: down by 3, y 41..57.
    {20, 100, 90, {-8, 8, 41, 57}, "the worked example; 4.5 rounds to 4"},
    // depthHalf rounded(7·0.5 + 2 = 5.5) = 6; pitchHalf whole(50·tan 3° = 2.62) + 1 = 3;
    // w 6; y 42..54; v = 54 − 51 = 3: no shift.
    {60, 100, 86, {-6, 6, 42, 54}, "5.5 rounds to 6; v = 3 keeps the window"},
    // depthHalf 4; pitchHalf whole(50·tan 4.5° = 3.94) + 1 = 4; w 4; y 44..52, v = 1.
    {40, 100, 90, {-4, 4, 44, 52}, "a small tooth: no shift"},
    // z 19.6 reads as 20 (rounded).
    {19.6, 100, 90, {-8, 8, 41, 57}, "the number of teeth is rounded"},
};

TEST_F(ChartWindows, ToothWindowTable) {
  const auto ws = Ws("wsZeroEGeneration");
  const host::ChartRef chart = AddChart("wsZeroEGeneration", "グラフ 1", {0, 1, 0, 1});
  ws->Protect();
  for (const ToothCase& c : kToothCases) {
    SCOPED_TRACE(c.why);
    HobGear(krv::Value(c.z), krv::Value(c.da), krv::Value(c.df));
    FitToothWindow(ws);
    ExpectWindow(WindowOf(chart), c.window);
    EXPECT_TRUE(ws->ProtectContents());
  }
}

TEST_F(ChartWindows, ToothWindowWithoutSheetUsesTheActiveSheet) {
  Activate("wsCenteringGeneration");
  const host::ChartRef chart = AddChart("wsCenteringGeneration", "グラフ 1", {0, 1, 0, 1});
  HobGear(krv::Value(20.0), krv::Value(100.0), krv::Value(90.0));
  const auto call = CallExport(Export("ChartWindows_FitToothWindow"), krv::ObjectRef());
  EXPECT_EQ(call.status, frame::kOk);
  ExpectWindow(WindowOf(chart), {-8, 8, 41, 57});
}

TEST_F(ChartWindows, FailuresChangeNothingAndKeepTheProtectionAsFound) {
  struct Case { krv::Value z, da; int32_t error; const char* why; };
  const Case cases[] = {
      {krv::Value(0.0), krv::Value(100.0), 11, "z = 0 divides by zero"},
      {krv::Value(20.0), krv::Value("abc"), 13, "a cell that is not a number"},
  };
  const auto ws = Ws("wsZeroEGeneration");
  const host::ChartRef chart = AddChart("wsZeroEGeneration", "グラフ 1", {-1, 1, -2, 2});
  for (const bool protect : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.why);
      if (protect) ws->Protect(); else ws->Unprotect();
      HobGear(c.z, c.da, krv::Value(90.0));
      EXPECT_RUNTIME_ERROR(FitToothWindow(ws), c.error);
      ExpectWindow(WindowOf(chart), {-1, 1, -2, 2});
      EXPECT_EQ(ws->ProtectContents(), protect);
    }
  }
  // A sheet without chart 1.
  HobGear(krv::Value(20.0), krv::Value(100.0), krv::Value(90.0));
  Ws("wsJobList")->Protect();
  EXPECT_RUNTIME_ERROR(FitToothWindow(Ws("wsJobList")), 1004);
  EXPECT_TRUE(Ws("wsJobList")->ProtectContents());
}

TEST_F(ChartWindows, HobDrawingWindowReadsTheDrawingSheetByItsTab) {
  // a 100, b 80: yMin whole(40) = 40, q whole(5) = 5, yMax 40 + 10 + 4 = 54, x ±7.
  SetCells("wsHobGeneration", {{"C13", krv::Value(100.0)}, {"C14", krv::Value(80.0)}});
  const auto ws = Ws("wsZeroEGeneration");
  const host::ChartRef chart = AddChart("wsZeroEGeneration", "グラフ 1", {0, 1, 0, 1});
  FitHobDrawingWindow(ws);
  ExpectWindow(WindowOf(chart), {-7, 7, 40, 54});
  // a 101.9, b 80.3: yMin whole(40.15) = 40, q whole(5.4) = 5: the same window.
  SetCells("wsHobGeneration", {{"C13", krv::Value(101.9)}, {"C14", krv::Value(80.3)}});
  FitHobDrawingWindow(ws);
  ExpectWindow(WindowOf(chart), {-7, 7, 40, 54});
  EXPECT_TRUE(ws->ProtectContents());
}

TEST_F(ChartWindows, DeepToothWindowCentresFiveAboveTheRootRadius) {
  Activate("wsZeroECoords");
  const auto ws = Ws("wsZeroECoords");
  const host::ChartRef chart1 = AddChart("wsZeroECoords", "グラフ 1", {0, 1, 0, 1});
  const host::ChartRef chart2 = AddChart("wsZeroECoords", "グラフ 2", {0, 1, 0, 1});
  struct Case { double da; double hw; };
  // df 90, rf 45: half chords √(46.25² − 45²) = 10.68 and √(49.9² − 45²) = 21.56.
  for (const Case c : {Case{92.5, 10}, Case{99.8, 21}}) {
    SCOPED_TRACE(c.da);
    const double half_chord = std::sqrt(c.da * c.da / 4 - 45.0 * 45.0);
    ASSERT_EQ(std::floor(half_chord), c.hw);
    const double h = std::max(c.hw, 15.0);
    // 2h high, centred on 45 + 5.
    const Window expected{-h, h, 50 - h, 50 + h};
    HobGear(krv::Value(20.0), krv::Value(c.da), krv::Value(90.0));
    FitDeepToothWindow();
    ExpectWindow(WindowOf(chart1), expected, "chart 1");
    FitDeepToothWindow2();
    ExpectWindow(WindowOf(chart2), expected, "chart 2");
    EXPECT_TRUE(ws->ProtectContents());
  }
  // A tip below the root: the root of a negative number.
  HobGear(krv::Value(20.0), krv::Value(80.0), krv::Value(90.0));
  EXPECT_RUNTIME_ERROR(FitDeepToothWindow(), 5);
}

// ---- Modification charts -------------------------------------------------------------------

class ModificationCharts : public ChartWindows {
 protected:
  void SetUp() override {
    ChartWindows::SetUp();
    AddModificationCharts(true);
  }
  /// profL, profR on the profile sheet; prof1..prof4 (without prof3 when asked) and
  /// lead1..lead4 on the lead sheet; every window x −1..1, y 0..10; both sheets protected.
  void AddModificationCharts(bool with_prof3) {
    for (const char* name : {"profL", "profR"})
      AddChart("wsProfileModification", name, {-1, 1, 0, 10});
    for (const char* name : {"prof1", "prof2", "prof3", "prof4", "lead1", "lead2", "lead3",
                             "lead4"}) {
      if (!with_prof3 && std::string_view(name) == "prof3") continue;
      AddChart("wsLeadModification", name, {-1, 1, 0, 10});
    }
    Ws("wsProfileModification")->Protect();
    Ws("wsLeadModification")->Protect();
  }
  /// Rows 6.. of T, U, W (V left empty); Empty for a blank cell.
  void ProfileTable(const std::vector<std::array<krv::Value, 3>>& rows) {
    const auto ws = Ws("wsProfileModification");
    ws->Unprotect();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int32_t row = 6 + static_cast<int32_t>(i);
      ws->Cells(row, 20)->SetValue(rows[i][0]);
      ws->Cells(row, 21)->SetValue(rows[i][1]);
      ws->Cells(row, 23)->SetValue(rows[i][2]);
    }
    ws->Protect();
  }
  Window ChartWindow(std::string_view sheet, const char* name) {
    return WindowOf(Ws(sheet)->ChartObjects(name)->Chart());
  }
};

/// The lead sheet lacks its chart prof3.
class ModificationChartsMissingOne : public ModificationCharts {
 protected:
  void SetUp() override {
    ChartWindows::SetUp();
    AddModificationCharts(false);
  }
};

TEST_F(ModificationCharts, ProfileChartsGetWholeHundredthsAroundTheData) {
  // T 2.5..7.3: vertical whole(2.5) − 1 = 1 .. whole(7.3) + 2 = 9. U −0.012..0.004 and
  // W −0.020..0.010 (one W blank, read as 0): (whole(−2.0) − 2)/100 = −0.04 ..
  // (whole(1.0) + 3)/100 = 0.04.
  ProfileTable({{krv::Value(2.5), krv::Value(-0.012), krv::Value(-0.020)},
                {krv::Value(4.0), krv::Value(0.004), krv::Value()},
                {krv::Value(7.3), krv::Value(0.0), krv::Value(0.010)}});
  FitModificationCharts(Ws("wsProfileModification"));
  for (const char* name : {"profL", "profR"}) {
    ExpectWindow(ChartWindow("wsProfileModification", name), {-0.04, 0.04, 1, 9}, name);
    // Major units are not touched: the fixture's fixed 10 stays.
    const host::ChartRef c = Ws("wsProfileModification")->ChartObjects(name)->Chart();
    EXPECT_EQ(c->Axes(host::xlValue)->MajorUnit(), 10);
    EXPECT_FALSE(c->Axes(host::xlCategory)->MajorUnitIsAuto());
  }
  EXPECT_TRUE(Ws("wsProfileModification")->ProtectContents());
}

TEST_F(ModificationCharts, BlankCellCountsAsZero) {
  // All deviations negative, one W blank: hMax 0 gives (0 + 3)/100 = 0.03 (ignoring the blank
  // would give (whole(−0.2) + 3)/100 = 0.02). hMin −0.015: (whole(−1.5) − 2)/100 = −0.04.
  ProfileTable({{krv::Value(-1.5), krv::Value(-0.002), krv::Value(-0.015)},
                {krv::Value(-0.5), krv::Value(-0.004), krv::Value()}});
  FitModificationCharts(Ws("wsProfileModification"));
  // Vertical: whole(−1.5) − 1 = −3 .. whole(−0.5) + 2 = 1.
  ExpectWindow(ChartWindow("wsProfileModification", "profL"), {-0.04, 0.03, -3, 1});
}

TEST_F(ModificationCharts, LeadSheetScalesItsProfileChartsOnly) {
  ProfileTable({{krv::Value(2.5), krv::Value(-0.012), krv::Value(-0.020)},
                {krv::Value(7.3), krv::Value(0.004), krv::Value(0.010)}});
  FitModificationCharts(Ws("wsLeadModification"));
  for (const char* name : {"prof1", "prof2", "prof3", "prof4"})
    ExpectWindow(ChartWindow("wsLeadModification", name), {-0.04, 0.04, 1, 9}, name);
  for (const char* name : {"lead1", "lead2", "lead3", "lead4"})
    ExpectWindow(ChartWindow("wsLeadModification", name), {-1, 1, 0, 10}, name);
  for (const char* name : {"profL", "profR"})
    ExpectWindow(ChartWindow("wsProfileModification", name), {-1, 1, 0, 10}, name);
  EXPECT_TRUE(Ws("wsLeadModification")->ProtectContents());
}

TEST_F(ModificationCharts, FailuresChangeNothingAndKeepTheProtection) {
  // No value below row 5 in T: 9 before anything changes.
  EXPECT_RUNTIME_ERROR(FitModificationCharts(Ws("wsLeadModification")), 9);
  // A text in T.
  ProfileTable({{krv::Value("a"), krv::Value(0.0), krv::Value(0.0)}});
  EXPECT_RUNTIME_ERROR(FitModificationCharts(Ws("wsLeadModification")), 13);
  // Another sheet has no charts: nothing is scaled, its protection comes back.
  ProfileTable({{krv::Value(2.5), krv::Value(-0.012), krv::Value(-0.020)}});
  Ws("wsMenu")->Protect();
  FitModificationCharts(Ws("wsMenu"));
  EXPECT_TRUE(Ws("wsMenu")->ProtectContents());
}

TEST_F(ModificationChartsMissingOne, MissingChartNameChangesNothing) {
  // Every chart is looked up before the first write, so prof1 and prof2 keep their windows.
  ProfileTable({{krv::Value(2.5), krv::Value(-0.012), krv::Value(-0.020)},
                {krv::Value(7.3), krv::Value(0.004), krv::Value(0.010)}});
  const auto lead = Ws("wsLeadModification");
  EXPECT_RUNTIME_ERROR(FitModificationCharts(lead), 1004);
  for (const char* name : {"prof1", "prof2", "prof4"})
    ExpectWindow(ChartWindow("wsLeadModification", name), {-1, 1, 0, 10}, name);
  EXPECT_TRUE(lead->ProtectContents());
}

// ---- The neighbour services ----------------------------------------------------------------

TEST_F(ChartWindows, BindingInstallsTheRealChartServices) {
  const auto ws = Ws("wsZeroEGeneration");
  const host::ChartRef chart = AddChart("wsZeroEGeneration", "グラフ 1", {0, 1, 0, 1});
  HobGear(krv::Value(20.0), krv::Value(100.0), krv::Value(90.0));
  // Job loading: the one-tooth window on a sheet that is not active.
  frame::InstalledChartServices().FitToothWindow(ws);
  ExpectWindow(WindowOf(chart), {-8, 8, 41, 57});
  EXPECT_TRUE(ws->ProtectContents());
  // The zoom buttons of the hob and generation sheets.
  Activate("wsZeroEGeneration");
  frame::InstalledChartServices().ShowForChart(krv::Value(int32_t{1}));
  const auto form = LoadedForm("ChartZoomForm");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Visible());
  EXPECT_FALSE(form->ShownModal());
  EXPECT_EQ(form->Control("TextBox1").Text(), "1");
  ExpectWindow(WindowOf(chart), {-8, 8, 41, 57}, "opening changes nothing");

  ::TearDown();  // the modules end: the services go with them
  try {
    frame::InstalledChartServices().FitToothWindow(ws);
    ADD_FAILURE() << "the stand-in raised nothing";
  } catch (const krv::RuntimeError& e) {
    EXPECT_EQ(e.number(), 91);
    EXPECT_EQ(e.description(), frame::kChartServicesUnavailable);
  }
}

}  // namespace
}  // namespace krv::modification
