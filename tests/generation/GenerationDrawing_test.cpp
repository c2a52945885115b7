// The generation driver and its clears on the template workbook: road A into the zero-E family,
// CalcGeneration, the end-mill checks and the failure report. Expected tables come from the
// involute geometry written out here: base circle, roll length, base space-width angle.
#include "generation/GenerationDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/ChartServices.h"
#include "frame/ErrorReporting.h"
#include "frame/EndmillPicker.h"
#include "generation/HobSheetInputs.h"
#include "generation/PointTable.h"
#include "generation/GenerationPlot.h"
#include "generation/ToolSpecCheck.h"
#include "generation/TrajectorySheet.h"
#include "generation/ZeroESheet.h"
#include "host/Dictionary.h"
#include "workbench/Automation.h"
#include "workbench/Forms.h"
#include "host/Chart.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "tests/gear/GearReference.h"
#include "tests/generation/BoundGeneration.h"
#include "tests/generation/ToolSamples.h"
#include "tests/support/Assertions.h"
#include "workbench/Charts.h"

namespace krv::generation {
namespace {

using test::CallExport;
using test::Export;

// Fifteen significant digits of π. The expected flank table and the rotation test both use this
// value; it differs from the full double π by about 3e-15, far below their 1e-9 and 1e-12
// tolerances.
constexpr double kPi = 3.14159265358979;

// Gear data in the units of the hob sheet: tooth count, normal module, normal pressure angle and
// helix angle in degrees (ExpectedFlankL converts them), and the profile shift coefficient.
// SetGear writes the fields to C5 to C8 and F11.
struct Gear {
  double z, mn, alpha_n, beta, xn;
};
// Process inputs in the order SetColumn writes them to rows 14 to 19: the offset along the normal,
// the number of generating positions, the start and end diameters, and the ramp depths at the
// first and last position.
struct Process {
  double offset, n, d_start, d_end, ramp_start, ramp_end;
};
// The square end mill of the template: R 0.5, W 2, no taper, L 10, shoulder 45°, shank 6.
struct Tool {
  // The member order matters. SetColumn writes these fields to rows 28 to 35 in this order, so L
  // is row 33 (the cell the seven-of-eight tests clear) and D, the shank diameter, is row 35.
  double holder_length = 40, holder_width = 20, R = 0.5, W = 2, taper = 0, L = 10, ash = 45,
         D = 6;
};

/// The flank table of road A from the involute geometry: angle, offset, tip height per row.
std::vector<std::array<double, 3>> ExpectedFlankL(const Gear& g, const Process& p, const Tool& t) {
  // Degrees to radians, with the same π as above.
  const double an = g.alpha_n * kPi / 180, b = g.beta * kPi / 180;
  // Transverse pressure angle, tan αt = tan αn / cos β. For the spur sample β is 0, so αt equals
  // αn at 20°.
  const double at = std::atan(std::tan(an) / std::cos(b));
  // Base radius rb = ½·z·mn/cos β·cos αt. For the spur sample this is 30·cos 20° = 28.19078, which
  // gives db = 56.381557 as DiameterRoad notes.
  const double rb = 0.5 * g.z * g.mn / std::cos(b) * std::cos(at);
  // Base helix angle, sin βb = sin β·cos αn. It is 0 for a spur gear, so every cos(bb) factor
  // below becomes 1.
  const double bb = std::asin(std::sin(b) * std::cos(an));
  // Involute function of the transverse pressure angle. For 20° it is 0.363970 − 0.349066 =
  // 0.014904.
  const double inv = std::tan(at) - at;
  // For the spur sample: π/30 − 2·0.014904 = 0.104720 − 0.029808 = 0.074912 rad. A positive xn
  // narrows it by 4·xn·tan αn / z.
  const double eta_b = kPi / g.z - 2 * inv - 4 * g.xn * std::tan(an) / g.z;  // space width
  const double deg = 180 / kPi;
  // Half the tip width W. The template tool has W 2, so half is 1.
  const double half = t.W / 2;
  // The normal offset is turned into a transverse arc (÷ cos βb) and then into an angle on the
  // base circle (÷ rb). For spur with offset 0.5: 0.5 / 28.19078 rad = 1.0162°.
  const double offset_angle = p.offset / std::cos(bb) / rb * deg;
  // Angle taken up by the tip width beyond its normal projection. It is zero for spur (cos βb = 1)
  // and grows with βb.
  const double width_angle = (half / std::cos(bb) - half * std::cos(bb)) / rb * deg;
  // Roll length from the base circle out to diameter d, √(r² − rb²). For d 64: √(1024 − 794.72) =
  // 15.142. For d 60: √(900 − 794.72) = 10.261.
  const auto roll = [&](double d) { return std::sqrt(d * d / 4 - rb * rb); };
  const double rs = roll(p.d_start), re = roll(p.d_end);
  std::vector<std::array<double, 3>> rows;
  // One row per generating position. The count is a Double, so `i < p.n` compares against it
  // directly; finishing gives rows 0 to 9.
  for (int i = 0; i < p.n; ++i) {
    // Roll length runs linearly from the start diameter (i = 0) to the end diameter (i = n − 1).
    // For spur finishing the step is (15.142 − 10.261)/9 = 0.5424.
    const double rho = rs - i * (rs - re) / (p.n - 1);
    // Angle: roll angle ρ/rb plus half the base space width, minus the offset and width angles,
    // all in degrees. Row 0 spur: 30.775° + 2.146° − 1.016° − 0 = 31.905°. Offset column: 15.142 +
    // 1 = 16.142. Tip height: 28.191 − 0.6 = 27.591, rising to rb − 0.2 by the last row.
    rows.push_back({rho / rb * deg + 0.5 * eta_b * deg - offset_angle - width_angle,
                    rho + half * std::cos(bb),
                    rb - p.ramp_start + i * (p.ramp_start - p.ramp_end) / (p.n - 1)});
  }
  return rows;
}

// The fixture binds the template workbook with the generation's exports (BoundGeneration). Each
// test drives the exports or the module functions and then reads sheets, series bounds and message
// boxes back.
class GenerationDrawing : public test::BoundGeneration {
 protected:
  // The drawing module's state, such as sheetMode, is reset before the base teardown, so no test
  // sees the mode of an earlier one.
  void TearDown() override {
    generation_drawing.reset();
    BoundGeneration::TearDown();
  }

  // Writes the gear into the hob sheet cells that the generation reads. The sheet is unprotected
  // only around the writes, so the code under test finds it protected as in normal use.
  void SetGear(const Gear& g) {
    const auto hob = Sheet("wsHobGeneration");
    hob->Unprotect();
    hob->Range("C5")->SetValue(krv::Value(g.z));
    hob->Range("C6")->SetValue(krv::Value(g.mn));
    hob->Range("C7")->SetValue(krv::Value(g.alpha_n));
    hob->Range("C8")->SetValue(krv::Value(g.beta));
    hob->Range("F11")->SetValue(krv::Value(g.xn));
    hob->Protect();
  }
  /// The process and tool cells of column c (3 C, 4 D, 5 E) of the zero-E sheet.
  void SetColumn(int c, const Process& p, const Tool& t, const char* kind = "スクエア") {
    // Row 4 takes the tool kind text, rows 14 to 19 the six process values and rows 28 to 35 the
    // eight tool values, all in column c. The sheet is protected again afterwards.
    const auto ws = Sheet("wsZeroEGeneration");
    ws->Unprotect();
    ws->Cells(4, c)->SetValue(krv::Value(kind));
    const double process[] = {p.offset, p.n, p.d_start, p.d_end, p.ramp_start, p.ramp_end};
    for (int i = 0; i < 6; ++i) ws->Cells(14 + i, c)->SetValue(krv::Value(process[i]));
    const double tool[] = {t.holder_length, t.holder_width, t.R, t.W, t.taper, t.L, t.ash, t.D};
    for (int i = 0; i < 8; ++i) ws->Cells(28 + i, c)->SetValue(krv::Value(tool[i]));
    ws->Protect();
  }
  // Ticks or clears CheckBox1 on the zero-E sheet. When ticked, the driver also draws the shape
  // generation into columns AP to AS of the points sheet.
  void SetShapeBox(const krv::Value& v) {
    Sheet("wsZeroEGeneration")->OLEObjects("CheckBox1")->Object()->SetValue(v);
  }
  // The driver writes into the family of the active sheet (a run from wsMenu fails at its first
  // sheet access). So each drawing test first makes the zero-E generation sheet visible and
  // active.
  void ActivateZeroE() {
    const auto ws = Sheet("wsZeroEGeneration");
    ws->SetVisible(host::xlSheetVisible);
    ws->Select();
  }
  // Calls the driver export with three Integers. The test pairs are (3, 2, 2), (4, 15, 8) and (5,
  // 28, 14): the process column, the first column of its block on the points sheet, and the first
  // column of its table on the coordinate sheet.
  test::ExportCall Draw(int16_t c, int16_t r, int16_t t) {
    return CallExport(Export("GenerationDrawing_CalcAndDrawGeneration"), c, r, t);
  }
  /// The last row of column `col` of the sheet holding a value (6 when none from row 7).
  int32_t LastRow(std::string_view code_name, int32_t col) {
    // End(xlUp) from the sheet's bottom row finds the last filled cell. An empty column yields row
    // 1, which is what the tests compare with to mean "nothing written".
    const auto ws = Sheet(code_name);
    return ws->Cells(ws->RowsCount(), col)->End(host::xlUp)->Row();
  }
  /// "$K$7:$K$86" of a series' XValues or Values on the zero-E chart.
  std::string Bound(int s, bool x = true) {
    // Series s of the chart "グラフ 1" on the zero-E generation sheet. Series 1 and 2 are the shape
    // halves, 3 and 4 column C's flanks, 5 and 6 column D's, and 7 and 8 column E's, as the
    // clear-all expectations list.
    const host::SeriesRef series = Sheet("wsZeroEGeneration")
                                       ->ChartObjects("グラフ 1")
                                       ->Chart()
                                       ->FullSeriesCollection(s);
    const krv::Value v = x ? series->XValues() : series->Values();
    // A series given literal values rather than a Range has no object here, so its bound reads as
    // "".
    if (!v.IsObject()) return "";
    const auto range = std::dynamic_pointer_cast<host::Range>(v.AsObject());
    return range ? range->Address() : "";
  }
  // Reads a cell as a Double. It raises through CDbl when the cell holds text.
  double Num(std::string_view code_name, int32_t row, int32_t col) {
    return krv::CDbl(Sheet(code_name)->Cells(row, col)->GetValue());
  }

  // The helical sample also carries a profile shift of 0.2, so ExpectedFlankL is checked with a
  // non-zero xn and a non-zero βb.
  const Gear spur{30, 2, 20, 0, 0};
  const Gear helical{30, 2, 20, 15, 0.2};
  // Finishing: offset 0.5, ten positions from diameter 64 to 60, ramps 0.6 down to 0.2. This gives
  // the ten-row tables B8:G17 the tests expect.
  const Process finishing{0.5, 10, 64, 60, 0.6, 0.2};
  const Tool square{};
};

// Road A on column C for both sample gears. The coordinate table must match the involute
// computation above row by row, with flank R mirrored.
TEST_F(GenerationDrawing, RoadAWritesTheFlankTableOfTheInvoluteForSpurAndHelicalGears) {
  for (const Gear& g : {spur, helical}) {
    SCOPED_TRACE(g.beta);
    SetGear(g);
    SetColumn(3, finishing, square);
    ActivateZeroE();
    // Column C with its block at B and its table at B. No box may appear on a valid run.
    ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
    EXPECT_TRUE(msgbox->boxes.empty());
    const auto expected = ExpectedFlankL(g, finishing, square);
    // Ten rows from row 8, six columns: angle, offset and tip height for flank L, then the same
    // three for flank R. GetValue gives a 1-based array.
    const krv::Value table = Sheet("wsZeroECoords")->Range("B8:G17")->GetValue();
    for (int i = 0; i < 10; ++i) {
      const krv::Array& a = table.AsArray();
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(krv::CDbl(a(i + 1, k + 1)), expected[i][k], 1e-9);
      EXPECT_NEAR(krv::CDbl(a(i + 1, 4)), -expected[i][0], 1e-9);  // flank R mirrored
      EXPECT_NEAR(krv::CDbl(a(i + 1, 5)), -expected[i][1], 1e-9);
      EXPECT_NEAR(krv::CDbl(a(i + 1, 6)), expected[i][2], 1e-9);
    }
    // 8 + 10 − 1: one table row per position.
    EXPECT_EQ(LastRow("wsZeroECoords", 2), 17);
    // Row 5 of the table's first column holds 0 after a run; the clear tests expect rows up to 5
    // to survive.
    EXPECT_EQ(Num("wsZeroECoords", 5, 2), 0.0);
    // 76 outline rows at the first position, 78 (two separating rows) at each further one.
    const int32_t rows = 76 + 78 * 9;
    // 76 + 78·9 = 778 rows in all, so the placed columns end at row 784.
    EXPECT_EQ(LastRow("wsZeroEPoints", 2), 7 + 76 - 1);  // the tool outline
    EXPECT_EQ(LastRow("wsZeroEPoints", 6), 7 + rows - 1);  // the placed angle column
    EXPECT_EQ(LastRow("wsZeroEPoints", 14), 7 + rows - 1);  // gear frame, flank R y
    // 784 + 4 = 788, that is row count + 10. The series reach four rows beyond the last written
    // row.
    const std::string last = std::to_string(7 + rows - 1 + 10 - 6);  // rows 7 to count + 10
    // Series 3 is column C's flank L in K:L of the gear frame; series 4 is flank R in M:N.
    EXPECT_EQ(Bound(3), "$K$7:$K$" + last);
    EXPECT_EQ(Bound(3, false), "$L$7:$L$" + last);
    EXPECT_EQ(Bound(4), "$M$7:$M$" + last);
    EXPECT_EQ(Bound(4, false), "$N$7:$N$" + last);
    // The family is protected again and the generation sheet selected; events back on.
    EXPECT_TRUE(Sheet("wsZeroEPoints")->ProtectContents());
    EXPECT_TRUE(Sheet("wsZeroECoords")->ProtectContents());
    EXPECT_TRUE(Sheet("wsZeroEGeneration")->ProtectContents());
    // The run ends with all three sheets of the family protected and the generation sheet active,
    // whatever sheet was written last.
    EXPECT_EQ(ActiveCodeName(), "wsZeroEGeneration");
    // Events and screen updating are back on once the run ends.
    EXPECT_TRUE(stand_in->EnableEvents());
    EXPECT_TRUE(stand_in->ScreenUpdating());
  }
}

// Columns D and E write their own table columns (H and N) and bind their own series (5 to X, 7 to
// AK). Column C's outputs stay empty.
TEST_F(GenerationDrawing, EachProcessColumnWritesItsOwnBlocksAndSeries) {
  struct Case { int16_t c, r, t; int series; const char* x_col; int table_col; };
  // For D the series x column is X (24) and the table starts at H (8); for E they are AK (37) and
  // N (14).
  const Case cases[] = {{4, 15, 8, 5, "X", 8}, {5, 28, 14, 7, "AK", 14}};
  SetGear(spur);
  ActivateZeroE();
  for (const Case& k : cases) {
    SetColumn(k.c, finishing, square);
    ASSERT_EQ(Draw(k.c, k.r, k.t).status, frame::kOk);
    // Each block's table has its own 0 in row 5.
    EXPECT_EQ(Num("wsZeroECoords", 5, k.table_col), 0.0);
    EXPECT_EQ(LastRow("wsZeroECoords", k.table_col), 17);
    const std::string x = std::string(k.x_col);
    // rfind at 0 checks only the prefix "$X$7:$X$", because the end row depends on the row count.
    EXPECT_EQ(Bound(k.series).rfind("$" + x + "$7:$" + x + "$", 0), 0u) << Bound(k.series);
  }
  EXPECT_EQ(LastRow("wsZeroECoords", 2), 1) << "column C untouched";
}

// The shape generation columns AP to AS are written only while CheckBox1 is ticked. A run with the
// box cleared empties them.
TEST_F(GenerationDrawing, TheShapeGenerationIsDrawnOnlyWhenTheBoxIsTicked) {
  SetGear(helical);
  // Three positions from diameter 63 to 60 keep the shape run small.
  SetColumn(3, {0.5, 3, 63, 60, 0.6, 0.6}, square);
  ActivateZeroE();
  SetShapeBox(krv::Value(true));
  ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
  // AP (42) is the x column of the shape's flank L.
  const int32_t last = LastRow("wsZeroEPoints", 42);
  EXPECT_GT(last, 7);
  // AS (45), the y column of flank R, ends on the same row as AP.
  EXPECT_EQ(LastRow("wsZeroEPoints", 45), last);
  // Shape rows 0 to u into sheet rows 7 to u + 7; the series reach row u + 10.
  EXPECT_EQ(Bound(1), "$AP$7:$AP$" + std::to_string(last + 3));
  // The shape runs from sheet row 7 to `last`, and the series reach three rows past it.
  EXPECT_EQ(Bound(2, false), "$AS$7:$AS$" + std::to_string(last + 3));
  // (A check box holds a Boolean only: a 1 written to it reads True, so the number 1 that
  // DiskToolSpec ignores cannot reach the driver from the sheet.)
  for (const krv::Value& off : {krv::Value(false)}) {
    // A cleared box on a redraw empties AP to AS and draws no shape.
    SetShapeBox(off);
    ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
    EXPECT_EQ(LastRow("wsZeroEPoints", 42), 1) << "AP:AS cleared, nothing drawn";
    EXPECT_EQ(LastRow("wsZeroEPoints", 45), 1);
  }
}

// Each invalid tool shows one box, style 0, with no title. The box holds the check's message, a
// CRLF and the stop text. Neither the table nor the points are written until the tool is
// corrected.
TEST_F(GenerationDrawing, EndMillChecksShowTheirBoxAndDrawNothingUntilCorrected) {
  SetGear(spur);
  ActivateZeroE();
  struct Case { Tool tool; std::string_view message; };
  Tool flat_shoulder = square;  // Dc = 2 ≠ 6 with shoulder angle 0
  flat_shoulder.ash = 0;
  Tool narrow = square;  // W 0.8 below the full tip width 2R·tan 45° = 1
  narrow.W = 0.8;
  // The two failing tools: a shoulder angle of 0 whose cutting diameter differs from the shank D,
  // and a tip width below 2R·tan 45°.
  for (const Case& k : {Case{flat_shoulder, kShoulderAngleMessage},
                        Case{narrow, kTipWidthBelowFullMessage}}) {
    msgbox->boxes.clear();
    // The queued answer closes the expected box.
    msgbox->answers.push_back(1);
    SetColumn(3, finishing, k.tool);
    // The export still returns kOk: the check reports through the box, not through the status.
    ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
    ASSERT_EQ(msgbox->boxes.size(), 1u);
    EXPECT_EQ(msgbox->boxes[0].prompt, std::string(k.message) + "\r\n" + "描画を中止します。");
    EXPECT_EQ(msgbox->boxes[0].style, 0);
    EXPECT_FALSE(msgbox->boxes[0].title);
    // Nothing reaches column B of the table or of the points.
    EXPECT_EQ(LastRow("wsZeroECoords", 2), 1);
    EXPECT_EQ(LastRow("wsZeroEPoints", 2), 1);
  }
  // Shoulder 0 with Dc exactly the shank diameter is a valid tool.
  Tool straight = square;
  straight.ash = 0;
  // With a shoulder of 0, D must equal the cutting diameter 2 for the tool to pass.
  straight.D = 2;
  msgbox->boxes.clear();
  SetColumn(3, finishing, straight);
  ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
  EXPECT_TRUE(msgbox->boxes.empty());
  // The corrected tool draws the full ten-row table.
  EXPECT_EQ(LastRow("wsZeroECoords", 2), 17);
}

// A kind text the generation does not accept stops the run with kToolKindMessage. This is the
// failure report in style 16, not a check box, and the family is left protected with events on.
TEST_F(GenerationDrawing, AFailureIsReportedOnceAndLeavesTheFamilyAsItWas) {
  SetGear(spur);
  // "ドリル" is written to row 4 as the kind.
  SetColumn(3, finishing, square, "ドリル");
  ActivateZeroE();
  msgbox->answers.push_back(1);
  ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_EQ(msgbox->boxes[0].prompt, std::string(kToolKindMessage) + "\r\n計算を中止します。");
  // Style 16, the failure report's box, unlike the style 0 of the tool checks.
  EXPECT_EQ(msgbox->boxes[0].style, 16);
  EXPECT_EQ(LastRow("wsZeroECoords", 2), 1);
  // After the failure the points sheet is still protected and events are back on.
  EXPECT_TRUE(Sheet("wsZeroEPoints")->ProtectContents());
  EXPECT_TRUE(stand_in->EnableEvents());
}

TEST_F(GenerationDrawing, APositionCountPastThe16BitRowCounterEndsInTheUsualBox) {
  // 32768 positions: the row counter's step past 32767 raises 6 before anything is written.
  SetGear(spur);
  Process many = finishing;
  // 32768 is one past the largest 16-bit Integer.
  many.n = 32768;
  SetColumn(3, many, square);
  ActivateZeroE();
  msgbox->answers.push_back(1);
  ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  // An overflow has no message of its own, so the report uses the generic text.
  EXPECT_EQ(msgbox->boxes[0].prompt, "不明のエラーが発生しました。\r\n計算を中止します。");
  EXPECT_EQ(msgbox->boxes[0].style, 16);
  EXPECT_EQ(LastRow("wsZeroECoords", 2), 1);
  EXPECT_EQ(LastRow("wsZeroEPoints", 2), 1);
  EXPECT_TRUE(Sheet("wsZeroEPoints")->ProtectContents());
  EXPECT_TRUE(stand_in->EnableEvents());
}

// The write fails after the family has been unprotected and events switched off. on_box samples
// both at the moment the report appears, which proves they are restored before it is shown.
TEST_F(GenerationDrawing, AFailureInsideTheSheetWritesRestoresProtectionAndEventsBeforeTheBox) {
  SetGear(spur);
  SetColumn(3, finishing, square);
  // The active sheet is neither family: the write fails at its first sheet access.
  Sheet("wsMenu")->Select();
  // Set by on_box while the failure box is open.
  bool protected_at_box = false, events_at_box = false;
  // Runs inside the message box call, before the driver returns.
  msgbox->on_box = [&] {
    protected_at_box = Sheet("wsZeroEPoints")->ProtectContents();
    events_at_box = stand_in->EnableEvents();
  };
  msgbox->answers.push_back(1);
  ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_EQ(msgbox->boxes[0].prompt, "不明のエラーが発生しました。\r\n計算を中止します。");
  EXPECT_TRUE(protected_at_box);
  // Events are already back on when the box is shown.
  EXPECT_TRUE(events_at_box);
}

TEST_F(GenerationDrawing, TheProgramEndOfTheSectionOutlineShowsItsBoxAndWritesNothing) {
  // Holder 2 long: the shank starts at 12, above the holder. The shape generation's sections
  // end the program: their one box, no failure report after it, nothing written.
  SetGear(spur);
  // A holder 2 long sits below the shank start at 12, so the shape sections find the outline
  // inconsistent.
  Tool short_holder = square;
  short_holder.holder_length = 2;
  SetColumn(3, finishing, short_holder);
  ActivateZeroE();
  SetShapeBox(krv::Value(true));
  // The probe module counts end-of-program resets. The count is taken before the run so that
  // exactly one reset can be checked.
  const int resets = test::probe_module.resets;
  msgbox->answers = {1};
  ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_EQ(msgbox->boxes[0].prompt,
            std::string(kAxialMismatchReason) + "\r\n" + std::string(kCorrectInput));
  EXPECT_EQ(msgbox->boxes[0].style, 0) << "the end's own box, not the failure report";
  // One reset: the program end ran once, through the module order that BoundGeneration installs.
  EXPECT_EQ(test::probe_module.resets, resets + 1);
  // The end happens before any sheet write.
  EXPECT_EQ(LastRow("wsZeroECoords", 2), 1);
  EXPECT_EQ(LastRow("wsZeroEPoints", 2), 1);
  EXPECT_TRUE(Sheet("wsZeroEPoints")->ProtectContents());
  EXPECT_TRUE(stand_in->EnableEvents());
}

// The sheet-update pair as public procedures, for the mode of the last run: Begin unprotects the
// mode's three sheets and switches events and screen updating off; End switches them on,
// protects the three and selects the mode's generation sheet. Another mode touches no sheet.
TEST_F(GenerationDrawing, BeginAndEndSheetUpdateArePublicProceduresOfTheMode) {
  // Reads the manifest directly. Both procedures must be exported under their module-prefixed
  // names, and ASSERT_NE reports a missing one.
  int32_t count = 0;
  const frame::ManifestEntry* rows = KrvManifest(&count);
  frame::ExportFn begin = nullptr, end = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = rows[i].name;
    if (name == "GenerationDrawing_BeginSheetUpdate") begin = rows[i].fn;
    if (name == "GenerationDrawing_EndSheetUpdate") end = rows[i].fn;
  }
  ASSERT_NE(begin, nullptr);
  ASSERT_NE(end, nullptr);

  // The three sheets of each family, generation sheet first. Begin opens only the family named by
  // sheetMode.
  const char* const zero_e[] = {"wsZeroEGeneration", "wsZeroEPoints", "wsZeroECoords"};
  const char* const centering[] = {"wsCenteringGeneration", "wsCenteringPoints",
                                   "wsCenteringCoords"};
  struct Case {
    const char* mode;
    bool zero_e_open, centering_open;
    const char* selected;  // the active sheet after End
  };
  // The third mode names neither family, so Begin and End touch no sheet and wsMenu stays active.
  const Case cases[] = {
      {"wsZeroEGeneration", true, false, "wsZeroEGeneration"},
      {"wsCenteringGeneration", false, true, "wsCenteringGeneration"},
      {"wsMenu", false, false, "wsMenu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each pass starts from the same state: all six sheets protected, both generation sheets
    // visible, wsMenu active.
    for (const char* name : zero_e) Sheet(name)->Protect();
    for (const char* name : centering) Sheet(name)->Protect();
    Sheet(zero_e[0])->SetVisible(host::xlSheetVisible);  // as when the user runs from it
    Sheet(centering[0])->SetVisible(host::xlSheetVisible);
    Sheet("wsMenu")->Select();
    // sheetMode is set directly, as a previous run would have left it.
    generation_drawing.sheetMode = c.mode;

    // Begin takes no arguments and reads only sheetMode.
    ASSERT_EQ(CallExport(begin).status, frame::kOk);
    // Only the mode's family is unprotected.
    for (const char* name : zero_e) EXPECT_EQ(Sheet(name)->ProtectContents(), !c.zero_e_open) << name;
    for (const char* name : centering)
      EXPECT_EQ(Sheet(name)->ProtectContents(), !c.centering_open) << name;
    // Events and screen updating go off in every mode, including wsMenu.
    EXPECT_FALSE(stand_in->EnableEvents());
    EXPECT_FALSE(stand_in->ScreenUpdating());
    // Begin never changes the active sheet.
    EXPECT_EQ(ActiveCodeName(), "wsMenu");

    // End protects all six sheets regardless of mode.
    ASSERT_EQ(CallExport(end).status, frame::kOk);
    for (const char* name : zero_e) EXPECT_TRUE(Sheet(name)->ProtectContents()) << name;
    for (const char* name : centering) EXPECT_TRUE(Sheet(name)->ProtectContents()) << name;
    EXPECT_TRUE(stand_in->EnableEvents());
    EXPECT_TRUE(stand_in->ScreenUpdating());
    // End selects the mode's generation sheet; for wsMenu the active sheet stays as it was.
    EXPECT_EQ(ActiveCodeName(), c.selected);
  }
  // Neither procedure shows a box in any mode.
  EXPECT_TRUE(msgbox->boxes.empty());
}

// CalcGeneration computes column C's positions without drawing. It returns a 0-based table of ten
// rows and five columns. Errors surface as #VALUE! with errMsg set and no box.
TEST_F(GenerationDrawing, CalcGenerationHandsOutThePositionTableOfColumnC) {
  SetGear(helical);
  SetColumn(3, finishing, square);
  const test::ExportCall call = CallExport(Export("GenerationDrawing_CalcGeneration"));
  ASSERT_EQ(call.status, frame::kOk);
  // The table comes back in the export's result.
  ASSERT_TRUE(call.result.IsArray());
  const krv::Array& a = call.result.AsArray();
  // Rows 0 to 9, one per position.
  EXPECT_EQ(a.LBound(1), 0);
  EXPECT_EQ(a.UBound(1), 9);
  EXPECT_EQ(a.UBound(2), 4);
  // Column 0 holds the diameter: 64 at the first position, 60 at the last.
  EXPECT_NEAR(krv::CDbl(a(0, 0)), 64, 1e-9);
  EXPECT_NEAR(krv::CDbl(a(9, 0)), 60, 1e-9);
  const auto expected = ExpectedFlankL(helical, finishing, square);
  // Column 2 holds the same angle that road A writes to column B of the table.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(krv::CDbl(a(i, 2)), expected[i][0], 1e-9);
  EXPECT_EQ(LastRow("wsZeroECoords", 2), 1) << "writes no sheet";
  // An error reaches the caller: #VALUE! through the export, errMsg kept.
  SetColumn(3, finishing, square, "ドリル");
  // The same call after the kind is set to "ドリル" in column C.
  const test::ExportCall failed = CallExport(Export("GenerationDrawing_CalcGeneration"));
  // The failure reaches the caller as an error value, not as a status.
  EXPECT_TRUE(failed.result.IsError());
  // errMsg keeps the message of the failure for the caller.
  EXPECT_EQ(frame::error_reporting.errMsg, kToolKindMessage);
  // CalcGeneration reports nothing itself; showing a box is left to the driver.
  EXPECT_TRUE(msgbox->boxes.empty());
}

TEST_F(GenerationDrawing, TheFlankReadBackFromTheGearFrameColumnsLiesOnTheInvolute) {
  // 200 positions, no offset: the envelope of the outlines turned into the gear frame (K:L
  // flank L, M:N flank R mirrored) reaches the involute of the base space width ηb at every
  // radius inside the contact range, and never cuts beyond it.
  struct Case { Gear g; double d_start, d_end; };
  // Contact ranges inside each gear's flank: spur from 63.5 to 57.5 and helical from 66 to 59.5.
  // Both use 200 positions, no offset and ramps 1.0 to 0.6.
  for (const Case& k : {Case{spur, 63.5, 57.5}, Case{helical, 66, 59.5}}) {
    SCOPED_TRACE(k.g.beta);
    SetGear(k.g);
    // Offset 0, so the comparison uses an offset angle of 0.
    SetColumn(3, {0, 200, k.d_start, k.d_end, 1.0, 0.6}, square);
    ActivateZeroE();
    // The box is cleared so only the flank columns are written.
    SetShapeBox(krv::Value(false));
    ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
    const int32_t last = LastRow("wsZeroEPoints", 11);
    // 76 rows for the first outline and 78 for each of the other 199: rows 7 to 15604.
    ASSERT_EQ(last, 7 + 76 + 78 * 199 - 1);
    const auto points = Sheet("wsZeroEPoints");
    // K:N of the gear frame: K:L flank L, M:N flank R.
    const krv::Value block =
        points->Range(points->Cells(7, 11), points->Cells(last, 14))->GetValue();
    const krv::Array& a = block.AsArray();
    // The number of rows read, separators included.
    const int32_t n = a.Extent(1);
    PointTable left(1, n, 1, 2), right(1, n, 1, 2);
    for (int32_t i = 1; i <= n; ++i) {
      // Separator rows between placed outlines are copied as blank rows into both tables, so each
      // outline stays a separate polygon.
      if (a(i, 1).IsEmpty()) {
        left.SetBlank(i);
        right.SetBlank(i);
        continue;
      }
      left(i, 1) = krv::CDbl(a(i, 1));
      left(i, 2) = krv::CDbl(a(i, 2));
      right(i, 1) = -krv::CDbl(a(i, 3));  // mirrored back onto flank L
      right(i, 2) = krv::CDbl(a(i, 4));
    }
    // The reference gear built from the same inputs as the sheet, for db, ψb and βb.
    const test::gear_ref::Gear g{k.g.z, k.g.mn, k.g.alpha_n, k.g.beta, k.g.xn};
    const double rb = g.db() / 2;
    const auto roll = [&](double d) { return std::sqrt(d * d / 4 - rb * rb); };
    // Roll lengths of the two contact diameters, as in ExpectedFlankL.
    const double rs = roll(k.d_start), re = roll(k.d_end);
    double most = -1e9, least = 1e9;
    for (int i = 0; i <= 100; ++i) {
      // 101 radii across the middle 60% of the roll range; the outer 20% at each end is left out
      // of the check.
      const double rho = re + (rs - re) * (0.2 + 0.6 * i / 100);
      const double r = std::hypot(rho, rb);
      for (const PointTable* flank : {&left, &right}) {
        // The offset angle is 0 here because the process offset is 0.
        const double dev = test::FlankDeviation(*flank, r, rb, g.psi_b(), 0, g.bb());
        most = std::max(most, dev);
        least = std::min(least, dev);
      }
    }
    EXPECT_LE(most, 1e-5);     // the scallops between 200 positions
    EXPECT_GE(least, -1e-9);   // never beyond the involute
  }
}

// ---- The clears -------------------------------------------------------------------------------

TEST_F(GenerationDrawing, ClearAllLeavesNothingBehindEvenAfterARunPastRow10000) {
  SetGear(spur);
  // 129 positions push the points past row 10000, to test that the clear reaches that far.
  SetColumn(3, {0.5, 129, 63, 58, 0.6, 0.6}, square);  // 76 + 78·128 = 10060 rows
  ActivateZeroE();
  SetShapeBox(krv::Value(false));
  ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
  // 7 + 10060 − 1 = 10066.
  ASSERT_EQ(LastRow("wsZeroEPoints", 14), 7 + 10060 - 1);
  // Clears every drawing and table of the zero-E family.
  ASSERT_EQ(CallExport(Export("GenerationPlotModule_ClearAllGenerationData")).status, frame::kOk);
  // Columns B to BA of the points sheet are empty afterwards.
  for (int32_t col = 2; col <= 53; ++col) EXPECT_EQ(LastRow("wsZeroEPoints", col), 1) << col;
  // The table columns B to Y keep at most their rows up to 5.
  for (int32_t col = 2; col <= 25; ++col) EXPECT_LE(LastRow("wsZeroECoords", col), 5) << col;
  // After the clear, each of the eight series points at rows 7 to 10 of its own pair of columns,
  // in series order.
  const char* expected[][2] = {{"$AP$7:$AP$10", "$AQ$7:$AQ$10"}, {"$AR$7:$AR$10", "$AS$7:$AS$10"},
                               {"$K$7:$K$10", "$L$7:$L$10"},     {"$M$7:$M$10", "$N$7:$N$10"},
                               {"$X$7:$X$10", "$Y$7:$Y$10"},     {"$Z$7:$Z$10", "$AA$7:$AA$10"},
                               {"$AK$7:$AK$10", "$AL$7:$AL$10"}, {"$AM$7:$AM$10", "$AN$7:$AN$10"}};
  // Series 1 to 8, x and y bounds.
  for (int s = 1; s <= 8; ++s) {
    EXPECT_EQ(Bound(s), expected[s - 1][0]) << s;
    EXPECT_EQ(Bound(s, false), expected[s - 1][1]) << s;
  }
  // The clear leaves the points sheet hidden, the generation sheet active and the points sheet
  // protected.
  EXPECT_EQ(Sheet("wsZeroEPoints")->Visible(), host::xlSheetHidden);
  EXPECT_EQ(ActiveCodeName(), "wsZeroEGeneration");
  EXPECT_TRUE(Sheet("wsZeroEPoints")->ProtectContents());
}

TEST_F(GenerationDrawing, ClearingOneFlankLeavesTheOtherFlankAndTheOutlines) {
  struct Case { const char* command; int32_t cleared[4]; int32_t kept[4]; int32_t table; int32_t kept_table; int series; };
  // Flank L of column C uses G:H (placed) and K:L (gear frame) and table B:D. Flank R uses I:J,
  // M:N and table E:G. Each clear keeps the other flank's columns and table.
  const Case cases[] = {
      {"ClearZeroEFlankLC", {7, 8, 11, 12}, {9, 10, 13, 14}, 2, 5, 3},
      {"ClearZeroEFlankRC", {9, 10, 13, 14}, {7, 8, 11, 12}, 5, 2, 4},
  };
  SetGear(spur);
  ActivateZeroE();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    SetColumn(3, finishing, square);
    SetShapeBox(krv::Value(true));
    ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
    ASSERT_EQ(CallExport(Export(std::string("GenerationPlotModule_") + k.command)).status,
              frame::kOk);
    // The cleared flank's placed and gear-frame columns are empty.
    for (int32_t col : k.cleared) EXPECT_EQ(LastRow("wsZeroEPoints", col), 1) << col;
    for (int32_t col : k.kept) EXPECT_GT(LastRow("wsZeroEPoints", col), 7) << col;
    // Columns B to F, the outline and angle columns, stay after either flank clear.
    for (int32_t col = 2; col <= 6; ++col) EXPECT_GT(LastRow("wsZeroEPoints", col), 7) << col;
    // The cleared flank's three table columns keep only rows up to 5.
    for (int32_t col = k.table; col < k.table + 3; ++col)
      EXPECT_LE(LastRow("wsZeroECoords", col), 5) << col;
    // The other flank's table still ends at row 17.
    EXPECT_EQ(LastRow("wsZeroECoords", k.kept_table), 17);
    const bool right = k.series == 4;
    // The shape half of the same side (AP for L, AR for R) is cleared with the flank; the other
    // half stays.
    EXPECT_EQ(LastRow("wsZeroEPoints", right ? 44 : 42), 1) << "its half of the shape";
    EXPECT_GT(LastRow("wsZeroEPoints", right ? 42 : 44), 7) << "the other half";
    // The cleared flank's series is rebound to end at row 10.
    EXPECT_EQ(Bound(k.series).substr(Bound(k.series).size() - 3), "$10");
  }
}


TEST_F(GenerationDrawing, TheFlankClearsOfColumnsDAndEEmptyTheirRangesAndRebindTheirSeries) {
  struct Case {
    const char* command;
    int16_t c, r, t;
    int32_t cleared[4], kept[4];  // point columns: placed x, y and gear frame x, y
    int32_t table, kept_table;    // first table column cleared, one kept
    int series;
    const char* bound;
    int32_t shape_cleared, shape_kept;
  };
  // Column D's blocks start at T (20) and its tables at H (8); column E's start at AG (33) and N
  // (14). The x bound of each cleared flank's series is the gear-frame x column at rows 7 to 10.
  const Case cases[] = {
      {"ClearZeroEFlankLD", 4, 15, 8, {20, 21, 24, 25}, {22, 23, 26, 27}, 8, 11, 5, "$X$7:$X$10", 42, 44},
      {"ClearZeroEFlankRD", 4, 15, 8, {22, 23, 26, 27}, {20, 21, 24, 25}, 11, 8, 6, "$Z$7:$Z$10", 44, 42},
      {"ClearZeroEFlankLE", 5, 28, 14, {33, 34, 37, 38}, {35, 36, 39, 40}, 14, 17, 7, "$AK$7:$AK$10", 42, 44},
      {"ClearZeroEFlankRE", 5, 28, 14, {35, 36, 39, 40}, {33, 34, 37, 38}, 17, 14, 8, "$AM$7:$AM$10", 44, 42},
  };
  SetGear(spur);
  ActivateZeroE();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    SetColumn(k.c, finishing, square);
    SetShapeBox(krv::Value(true));
    ASSERT_EQ(Draw(k.c, k.r, k.t).status, frame::kOk);
    ASSERT_EQ(CallExport(Export(std::string("GenerationPlotModule_") + k.command)).status,
              frame::kOk);
    // The cleared flank's placed and gear-frame columns are empty.
    for (int32_t col : k.cleared) EXPECT_EQ(LastRow("wsZeroEPoints", col), 1) << col;
    for (int32_t col : k.kept) EXPECT_GT(LastRow("wsZeroEPoints", col), 7) << col;
    // Columns r to r + 4 hold the block's outline and angle columns: O to S for D, AB to AF for E.
    for (int32_t col = k.r; col <= k.r + 4; ++col)
      EXPECT_GT(LastRow("wsZeroEPoints", col), 7) << "outlines and angle stay: " << col;
    // The cleared flank's three table columns keep only rows up to 5.
    for (int32_t col = k.table; col < k.table + 3; ++col)
      EXPECT_LE(LastRow("wsZeroECoords", col), 5) << col;
    EXPECT_EQ(LastRow("wsZeroECoords", k.kept_table), 17);
    // The cleared flank's series points at rows 7 to 10 of its x column.
    EXPECT_EQ(Bound(k.series), k.bound);
    // The shape columns are shared by C, D and E, so the flank clears of D and E empty the same
    // side's half as C's do.
    EXPECT_EQ(LastRow("wsZeroEPoints", k.shape_cleared), 1) << "its half of the shape";
    EXPECT_GT(LastRow("wsZeroEPoints", k.shape_kept), 7) << "the other half";
    // Hidden points sheet, active generation sheet and protected coordinate sheet, as after the
    // other clears.
    EXPECT_EQ(Sheet("wsZeroEPoints")->Visible(), host::xlSheetHidden);
    EXPECT_EQ(ActiveCodeName(), "wsZeroEGeneration");
    EXPECT_TRUE(Sheet("wsZeroECoords")->ProtectContents());
  }
}

TEST_F(GenerationDrawing, TheShapeClearsEmptyTheirHalfAndPointTheirSeriesAtRows7To10) {
  struct Case { const char* command; int series; int32_t cleared, kept; const char* x, *y; };
  // ClearShapeFlankL empties AP:AQ (42, 43) and ClearShapeFlankR empties AR:AS (44, 45). Each
  // rebinds its series to rows 7 to 10.
  const Case cases[] = {
      {"ClearShapeFlankL", 1, 42, 44, "$AP$7:$AP$10", "$AQ$7:$AQ$10"},
      {"ClearShapeFlankR", 2, 44, 42, "$AR$7:$AR$10", "$AS$7:$AS$10"},
  };
  SetGear(spur);
  SetColumn(3, {0.5, 3, 63, 60, 0.6, 0.6}, square);
  ActivateZeroE();
  SetShapeBox(krv::Value(true));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    // Drawn again before each clear, so the second case starts from a full shape.
    ASSERT_EQ(Draw(3, 2, 2).status, frame::kOk);
    ASSERT_EQ(CallExport(Export(std::string("GenerationPlotModule_") + k.command)).status,
              frame::kOk);
    // Both columns of the cleared half are empty.
    EXPECT_EQ(LastRow("wsZeroEPoints", k.cleared), 1);
    EXPECT_EQ(LastRow("wsZeroEPoints", k.cleared + 1), 1);
    EXPECT_GT(LastRow("wsZeroEPoints", k.kept), 7);
    // Column C's flank drawing in K stays; a shape clear touches only AP to AS.
    EXPECT_GT(LastRow("wsZeroEPoints", 11), 7) << "the drawing of column C stays";
    EXPECT_EQ(Bound(k.series), k.x);
    EXPECT_EQ(Bound(k.series, false), k.y);
    EXPECT_EQ(Sheet("wsZeroEPoints")->Visible(), host::xlSheetHidden);
    EXPECT_TRUE(Sheet("wsZeroEPoints")->ProtectContents());
  }
}

// ---- Road B --------------------------------------------------------------------------------

class DiameterRoad : public GenerationDrawing {
 protected:
  // Road B reads the tool from the zero-E sheet. Columns C and D get the template tool there, and
  // the centering generation sheet is made the active one the road writes to.
  void SetUp() override {
    GenerationDrawing::SetUp();
    SetGear(spur);  // db = 60·cos 20° = 56.381557
    // Column D's tool is needed by the D run in ADRunKeepsTheCirclesOfC and by the D clears.
    SetColumn(3, finishing, square);
    SetColumn(4, finishing, square);
    const auto ws = Sheet("wsCenteringGeneration");
    ws->SetVisible(host::xlSheetVisible);
    ws->Select();
  }
  /// Machining diameters of column c from row 19 (Empty leaves a gap); the rest emptied.
  void SetDiameters(int c, std::vector<krv::Value> d) {
    // Rows 19 to 28 of column c hold up to ten machining diameters. All ten are cleared first, so
    // a shorter list leaves no old values below it.
    const auto ws = Sheet("wsCenteringGeneration");
    ws->Unprotect();
    // Cleared first, so earlier diameters do not remain after a shorter list.
    ws->Range(ws->Cells(19, c), ws->Cells(28, c))->ClearContents();
    for (std::size_t i = 0; i < d.size(); ++i)
      ws->Cells(19 + static_cast<int32_t>(i), c)->SetValue(d[i]);
    ws->Protect();
  }
  // Road B launchers live in ToolSpecCheckModule, so the command name is prefixed with it.
  test::ExportCall Run(const char* command) {
    return CallExport(Export(std::string("ToolSpecCheckModule_") + command));
  }
  // The last row of a column on the centering points sheet.
  int32_t PointsLast(int32_t col) { return LastRow("wsCenteringPoints", col); }
};

// Three diameters give the reference row and two positions. No circle is drawn for the first
// diameter, so the circles are those of 60 and 58 in AP:AQ.
TEST_F(DiameterRoad, ThreeDiametersGiveTwoCirclesInTheColumnsPair) {
  // 62 is the first listed diameter; 60 and 58 follow.
  SetDiameters(3, {krv::Value(62.0), krv::Value(60.0), krv::Value(58.0)});
  ASSERT_EQ(Run("RunDiameterCalcC").status, frame::kOk);
  EXPECT_TRUE(msgbox->boxes.empty());
  // Row 8 for the reference, rows 9 and 10 for the two positions.
  EXPECT_EQ(LastRow("wsCenteringCoords", 2), 10);  // the reference row and two positions
  EXPECT_EQ(Num("wsCenteringCoords", 5, 2), 0.0);
  // Circles of 60 and 58, 271 points each, one empty row between them.
  EXPECT_EQ(PointsLast(42), 7 + 271 + 1 + 271 - 1);
  // 7 + 271 + 1 + 271 − 1 = 549.
  EXPECT_EQ(PointsLast(43), 7 + 271 + 1 + 271 - 1);
  // The distance from the origin of the point written in AP:AQ on the given sheet row.
  const auto radius = [&](int32_t row) {
    return std::hypot(Num("wsCenteringPoints", row, 42), Num("wsCenteringPoints", row, 43));
  };
  // Row 7 is the first point of the circle of 60: radius 30.
  EXPECT_NEAR(radius(7), 30, 1e-9);
  // The second circle starts at row 7 + 272 = 279, so row 379 lies on the circle of 58: radius 29.
  EXPECT_NEAR(radius(7 + 272 + 100), 29, 1e-9);
  // Row 278 is the empty row between the two circles.
  EXPECT_TRUE(Sheet("wsCenteringPoints")->Cells(7 + 271, 42)->GetValue().IsEmpty());
  EXPECT_EQ(PointsLast(44), 1) << "D's circles untouched";
  // Series 3 of the centering chart takes its x values from the points sheet at K from row 7.
  const host::SeriesRef s3 = Sheet("wsCenteringGeneration")
                                 ->ChartObjects("グラフ 1")->Chart()->FullSeriesCollection(3);
  const auto x = std::dynamic_pointer_cast<host::Range>(s3->XValues().AsObject());
  ASSERT_TRUE(x);
  EXPECT_EQ(x->Worksheet()->CodeName(), "wsCenteringPoints");
  // Only the start of the address is fixed; its end depends on the row count.
  EXPECT_EQ(x->Address().substr(0, 6), "$K$7:$");
  EXPECT_TRUE(Sheet("wsCenteringGeneration")->ProtectContents());
}

// A D run writes AR:AS and D's table from H, and leaves C's circle and table as they were.
TEST_F(DiameterRoad, ADRunKeepsTheCirclesOfC) {
  // Two diameters for C: one circle, of 60.
  SetDiameters(3, {krv::Value(62.0), krv::Value(60.0)});
  SetDiameters(4, {krv::Value(63.0), krv::Value(61.0), krv::Value(59.0)});
  SetShapeBox(krv::Value(true));  // ignored on this road
  ASSERT_EQ(Run("RunDiameterCalcC").status, frame::kOk);
  ASSERT_EQ(Run("RunDiameterCalcD").status, frame::kOk);
  // A single circle of 271 rows: rows 7 to 277.
  EXPECT_EQ(PointsLast(42), 7 + 271 - 1) << "C's circle kept";
  // D's three diameters give two circles, 61 and 59, in AR:AS.
  EXPECT_EQ(PointsLast(44), 7 + 271 + 1 + 271 - 1);
  // D's table in H: the reference row and two positions.
  EXPECT_EQ(LastRow("wsCenteringCoords", 8), 10);
  // C's table: the reference row and one position.
  EXPECT_EQ(LastRow("wsCenteringCoords", 2), 9);
}

// The diameter list ends at the first empty cell, so 62, gap, 60 leaves one diameter. With one
// diameter no position or circle is drawn, and the column's old circle values are still cleared.
TEST_F(DiameterRoad, OneDiameterDrawsNoCircleAndAGapEndsTheList) {
  const auto points = Sheet("wsCenteringPoints");
  points->Unprotect();
  // Stale values that the run must clear.
  points->Range("AP7:AQ9")->SetValue(krv::Value(1.0));
  points->Protect();
  // The value 60 after the empty cell is not read.
  SetDiameters(3, {krv::Value(62.0), krv::Value(), krv::Value(60.0)});
  ASSERT_EQ(Run("RunDiameterCalcC").status, frame::kOk);
  EXPECT_TRUE(msgbox->boxes.empty());
  // Row 8, the reference, and nothing below it.
  EXPECT_EQ(LastRow("wsCenteringCoords", 2), 8);  // the reference row only
  EXPECT_EQ(PointsLast(42), 1) << "the column's circles only cleared";
}

// The circle clear runs to row 3000: the stale values in rows 2999 and 3000 go, and row 3001 is
// left.
TEST_F(DiameterRoad, TheCirclesClearEndsInRow3000) {
  const auto points = Sheet("wsCenteringPoints");
  points->Unprotect();
  // Values straddling the last row the clear covers.
  points->Range("AP2999:AQ3001")->SetValue(krv::Value(1.0));
  points->Protect();
  SetDiameters(3, {krv::Value(62.0)});
  ASSERT_EQ(Run("RunDiameterCalcC").status, frame::kOk);
  // Both columns of the pair are cleared at rows 2999 and 3000.
  for (const char* cleared : {"AP2999", "AQ2999", "AP3000", "AQ3000"})
    EXPECT_TRUE(points->Range(cleared)->GetValue().IsEmpty()) << cleared;
  // Row 3001 lies beyond the clear and keeps its 1.
  for (const char* kept : {"AP3001", "AQ3001"})
    EXPECT_EQ(krv::ToDouble(points->Range(kept)->GetValue()), 1.0) << kept;
}

// A diameter of 56 is below db 56.381557, and an empty list has no diameter. Each ends in a style
// 16 failure report with its own message and no write to the table or the circles.
TEST_F(DiameterRoad, ADiameterBelowTheBaseCircleStopsBeforeAnyWrite) {
  struct Case { std::vector<krv::Value> d; std::string_view message; };
  // The first case fails on 56 after the valid 62; the second gives an empty list.
  const Case cases[] = {
      {{krv::Value(62.0), krv::Value(56.0)}, kDiameterBelowBaseMessage},
      {{}, kDiameterMissingMessage},
  };
  for (const Case& k : cases) {
    msgbox->boxes.clear();
    msgbox->answers.push_back(1);
    SetDiameters(3, k.d);
    ASSERT_EQ(Run("RunDiameterCalcC").status, frame::kOk);
    ASSERT_EQ(msgbox->boxes.size(), 1u);
    EXPECT_EQ(msgbox->boxes[0].prompt, std::string(k.message) + "\r\n計算を中止します。");
    // Style 16: the failure report.
    EXPECT_EQ(msgbox->boxes[0].style, 16);
    EXPECT_EQ(LastRow("wsCenteringCoords", 2), 1);
    EXPECT_EQ(PointsLast(42), 1);
  }
}

// ClearCenteringC empties column C's placed and gear-frame columns G to N and its tables, keeping
// the outline and the circles. ClearAllCenteringData then empties every column, the circles
// included.
TEST_F(DiameterRoad, CenteringClearsRebindTheDriversSeriesAndClearAllTakesTheCircles) {
  SetDiameters(3, {krv::Value(62.0), krv::Value(60.0)});
  ASSERT_EQ(Run("RunDiameterCalcC").status, frame::kOk);
  ASSERT_GT(PointsLast(42), 7);
  // Clears column C's drawing on the centering sheets.
  ASSERT_EQ(CallExport(Export("GenerationPlotModule_ClearCenteringC")).status, frame::kOk);
  // G to N: both flanks' placed and gear-frame columns.
  for (int32_t col = 7; col <= 14; ++col) EXPECT_EQ(PointsLast(col), 1) << col;
  EXPECT_GT(PointsLast(2), 7) << "the tool outline stays";
  EXPECT_GT(PointsLast(42), 7) << "the circles stay";
  // C's tables keep only rows up to 5.
  EXPECT_LE(LastRow("wsCenteringCoords", 2), 5);
  const host::ChartRef chart =
      Sheet("wsCenteringGeneration")->ChartObjects("グラフ 1")->Chart();
  const auto address = [&](int s) {
    return std::dynamic_pointer_cast<host::Range>(
               chart->FullSeriesCollection(s)->XValues().AsObject())->Address();
  };
  // The driver's series 3 and 4 are rebound to rows 7 to 10 of K and M.
  EXPECT_EQ(address(3), "$K$7:$K$10") << "series 3, the driver's for column C";
  EXPECT_EQ(address(4), "$M$7:$M$10");
  // Clears the whole centering family.
  ASSERT_EQ(CallExport(Export("GenerationPlotModule_ClearAllCenteringData")).status, frame::kOk);
  for (int32_t col = 2; col <= 53; ++col) EXPECT_EQ(PointsLast(col), 1) << col;
  EXPECT_EQ(Sheet("wsCenteringPoints")->Visible(), host::xlSheetHidden);
  EXPECT_EQ(ActiveCodeName(), "wsCenteringGeneration");
}

// D's drawing uses points T to AA (20 to 27) and tables H to M. E's uses AG to AN (33 to 40) and
// tables N to S. Each clear rebinds its pair of series to rows 7 to 10.
TEST_F(DiameterRoad, TheCenteringClearsOfDAndERebindTheDriversSeries) {
  struct Case {
    const char* command, *run;
    int32_t first_point, first_table;  // placed and gear-frame columns, both flanks' tables
    int series;
    const char* x_left, *x_right;
  };
  // first_point − 5 is the block's outline column (O for D, AB for E), which must survive the
  // clear.
  const Case cases[] = {
      {"ClearCenteringD", "RunDiameterCalcD", 20, 8, 5, "$X$7:$X$10", "$Z$7:$Z$10"},
      {"ClearCenteringE", "RunDiameterCalcE", 33, 14, 7, "$AK$7:$AK$10", "$AM$7:$AM$10"},
  };
  SetColumn(5, finishing, square);
  SetDiameters(4, {krv::Value(62.0), krv::Value(60.0)});
  SetDiameters(5, {krv::Value(62.0), krv::Value(60.0)});
  const host::ChartRef chart =
      Sheet("wsCenteringGeneration")->ChartObjects("グラフ 1")->Chart();
  const auto address = [&](int s) {
    return std::dynamic_pointer_cast<host::Range>(
               chart->FullSeriesCollection(s)->XValues().AsObject())->Address();
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    ASSERT_EQ(Run(k.run).status, frame::kOk);
    ASSERT_EQ(CallExport(Export(std::string("GenerationPlotModule_") + k.command)).status,
              frame::kOk);
    // All eight placed and gear-frame columns of the block are empty.
    for (int32_t col = k.first_point; col < k.first_point + 8; ++col)
      EXPECT_EQ(PointsLast(col), 1) << col;
    // The outline column of the block stays.
    EXPECT_GT(PointsLast(k.first_point - 5), 7) << "the tool outline stays";
    // Both flanks' tables, six columns from first_table, keep only rows up to 5.
    for (int32_t col = k.first_table; col < k.first_table + 6; ++col)
      EXPECT_LE(LastRow("wsCenteringCoords", col), 5) << col;
    // D's circles are in AR (44) and E's in AT (46); the centering clear leaves them.
    EXPECT_GT(PointsLast(k.series == 5 ? 44 : 46), 7) << "the circles stay";
    EXPECT_EQ(address(k.series), k.x_left);
    EXPECT_EQ(address(k.series + 1), k.x_right);
  }
}

// C's circles are in AP:AQ, D's in AR:AS and E's in AT:AU. Each circle clear empties only its own
// pair, and the tables stay.
TEST_F(DiameterRoad, EachCirclesClearEmptiesOnlyItsColumnsPair) {
  SetDiameters(3, {krv::Value(62.0), krv::Value(60.0)});
  SetDiameters(4, {krv::Value(62.0), krv::Value(60.0)});
  SetColumn(5, finishing, square);
  SetDiameters(5, {krv::Value(62.0), krv::Value(60.0)});
  struct Case { const char* command; int32_t cleared; };
  // D and E go first, then C, so every pair is cleared once across the cases.
  for (const Case& k : {Case{"ClearCirclesD", 44}, Case{"ClearCirclesE", 46},
                        Case{"ClearCirclesC", 42}}) {
    SCOPED_TRACE(k.command);
    // All three roads are rerun each time, so earlier clears are refilled.
    for (const char* run : {"RunDiameterCalcC", "RunDiameterCalcD", "RunDiameterCalcE"})
      ASSERT_EQ(Run(run).status, frame::kOk);
    ASSERT_EQ(CallExport(Export(std::string("GenerationPlotModule_") + k.command)).status,
              frame::kOk);
    for (int32_t col = 42; col <= 47; ++col) {
      const bool cleared = col == k.cleared || col == k.cleared + 1;
      // Two diameters per column give one circle of 271 rows: 7 to 277.
      EXPECT_EQ(PointsLast(col), cleared ? 1 : 7 + 271 - 1) << col;
    }
    // Row 8 and one position: clearing circles leaves the tables.
    EXPECT_EQ(LastRow("wsCenteringCoords", 2), 9) << "the drawings stay";
    EXPECT_EQ(Sheet("wsCenteringPoints")->Visible(), host::xlSheetHidden);
    EXPECT_EQ(ActiveCodeName(), "wsCenteringGeneration");
  }
}

// ---- Launchers -----------------------------------------------------------------------------

TEST_F(DiameterRoad, SevenOfEightToolCellsStopBothRoadsWithTheCountMessage) {
  // With one of the eight tool cells of column C empty, every launcher stops before computing.
  const auto ws = Sheet("wsZeroEGeneration");
  ws->Unprotect();
  // C33 is L, the sixth tool cell.
  ws->Range("C33")->ClearContents();
  ws->Protect();
  SetDiameters(3, {krv::Value(62.0), krv::Value(60.0)});
  // Road A and road B share the count check.
  for (const char* command : {"RunGenerationCalcC", "RunDiameterCalcC"}) {
    SCOPED_TRACE(command);
    msgbox->boxes.clear();
    msgbox->answers.push_back(1);
    ASSERT_EQ(Run(command).status, frame::kOk);
    ASSERT_EQ(msgbox->boxes.size(), 1u);
    EXPECT_EQ(msgbox->boxes[0].prompt, "工具諸元を全て入力してください。\r\n計算を中止します。");
    // The count message uses style 0, like the tool checks, not the failure report.
    EXPECT_EQ(msgbox->boxes[0].style, 0);
    EXPECT_EQ(LastRow("wsZeroECoords", 2), 1);
    EXPECT_EQ(LastRow("wsCenteringCoords", 2), 1);
  }
  // The finishing run for the trajectory: the count message, then its own failure report.
  msgbox->boxes.clear();
  // Two boxes: the count message, then the finishing run's own failure report.
  msgbox->answers = {1, 1};
  // The finishing run for the trajectory returns false when column C cannot be drawn.
  EXPECT_FALSE(RunFinishingCalcForTrajectory());
  ASSERT_EQ(msgbox->boxes.size(), 2u);
  EXPECT_EQ(msgbox->boxes[1].prompt, std::string(kFinishingFirstMessage) + "\r\n計算を中止します。");
  EXPECT_EQ(msgbox->boxes[1].style, 16);
}

// The finishing run started from the trajectory sheet draws column C's zero-E family, leaves the
// zero-E generation sheet active and protected, and returns true.
TEST_F(DiameterRoad, TheFinishingRunFromTheTrajectorySheetDrawsTheZeroEFamily) {
  const auto trajectory = Sheet("wsTrajectoryOfMatingGear");
  trajectory->SetVisible(host::xlSheetVisible);
  trajectory->Select();
  // Runs with the trajectory sheet active, not the zero-E one.
  EXPECT_TRUE(RunFinishingCalcForTrajectory());
  EXPECT_EQ(LastRow("wsZeroECoords", 2), 17);
  EXPECT_EQ(ActiveCodeName(), "wsZeroEGeneration");
  EXPECT_TRUE(Sheet("wsZeroEGeneration")->ProtectContents());
  // A failing column tells the caller so, after its one failure report.
  SetColumn(3, finishing, square, "ドリル");
  msgbox->answers.push_back(1);
  // An unknown kind makes it return false.
  EXPECT_FALSE(RunFinishingCalcForTrajectory());
  // One box in total: a kind failure shows only its failure report.
  EXPECT_EQ(msgbox->boxes.size(), 1u);
}

// ---- The end-mill preset -------------------------------------------------------------------

/// Records the calls; the form is a stand-in form with the combo box.
struct EndmillFormDouble final : frame::EndmillPicker {
  // A forms collection with form number 7 holding ComboBox1 gives the launcher a form whose combo
  // box and visibility the test can read.
  EndmillFormDouble() {
    workbench::FormDefinition d{.number = 7, .name = "EndmillForm"};
    d.controls = {{.name = "ComboBox1", .kind = host::ControlKind::ComboBox}};
    forms = workbench::Forms::Create({d});
  }
  // Records the call, so the test can check that the launcher initialises the picker once.
  void InitEndmillForm() override { calls.push_back("InitEndmillForm"); }
  // The form is created on first call and the same form is returned afterwards, so the test reads
  // the instance the launcher showed.
  krv::ObjectRef EndmillForm() override {
    if (!form) form = forms->New(7);
    return form;
  }
  std::vector<std::string> calls;
  std::shared_ptr<workbench::Forms> forms;
  std::shared_ptr<workbench::Form> form;
};

TEST_F(GenerationDrawing, TheEndMillFormOpensModelessWithTheModelOfTheActiveColumn) {
  // The library installs the machining database's service; without it the launcher raises 91.
  frame::EndmillPicker* const installed = frame::InstallEndmillPicker(nullptr);
  // With no picker the launcher raises run-time error 91.
  EXPECT_THROW(OpenEndmillFormForActiveColumn(), krv::RuntimeError) << "nothing installed: 91";
  // Called again to read the error number and description.
  try {
    OpenEndmillFormForActiveColumn();
  } catch (const krv::RuntimeError& e) {
    EXPECT_EQ(e.number(), 91);
    EXPECT_EQ(e.description(), frame::kEndmillPickerUnavailable);
  }
  // The test's picker, installed for the export call below.
  EndmillFormDouble double_form;
  frame::InstallEndmillPicker(&double_form);
  const auto ws = Sheet("wsZeroEGeneration");
  ws->Unprotect();
  // D5 holds the model of column D.
  ws->Range("D5")->SetValue(krv::Value("EM-2R05"));
  ws->Protect();
  ActivateZeroE();
  // The active cell is in column D, so D's model is the one passed to the form.
  ws->Range("D16")->Select();
  ASSERT_EQ(CallExport(Export("EndmillPickModule_OpenEndmillFormForActiveColumn")).status,
            frame::kOk);
  // The library's picker is restored right after the call, before any assertion can end the test.
  frame::InstallEndmillPicker(installed);
  // InitEndmillForm is called once, and before the form is used.
  EXPECT_EQ(double_form.calls, std::vector<std::string>{"InitEndmillForm"});
  ASSERT_TRUE(double_form.form);
  // The combo box shows the model of the active column.
  EXPECT_EQ(double_form.form->Controls("ComboBox1")->Text(), "EM-2R05");
  EXPECT_TRUE(double_form.form->Visible());
  // The form is shown modeless.
  EXPECT_FALSE(double_form.form->ShownModal());
}

// ---- The zero-E sheet ----------------------------------------------------------------------

class ZeroESheet : public GenerationDrawing {
 protected:
  // Installs the CreateObject callback of workbench::Automation. The objects the code creates
  // through the host, such as the Dictionary that the range-stats tests cast to, then come from
  // it.
  void SetUp() override {
    GenerationDrawing::SetUp();
    const krv::ObjectRef create = workbench::Automation().CreateObjectCallback();
    ASSERT_EQ(::SetHostCallback(host::kCallbackCreateObject, &create), host::kCallbackCreateObject);
  }
  /// Column col (x) and col + 1 (y) of the coordinate table from row 8.
  void Block(int32_t col, std::vector<std::pair<double, double>> points) {
    // Writes x into column col and y into col + 1 from row 8, with the coordinate sheet
    // unprotected only around the writes.
    const auto ws = Sheet("wsZeroECoords");
    ws->Unprotect();
    for (std::size_t i = 0; i < points.size(); ++i) {
      ws->Cells(8 + static_cast<int32_t>(i), col)->SetValue(krv::Value(points[i].first));
      ws->Cells(8 + static_cast<int32_t>(i), col + 1)->SetValue(krv::Value(points[i].second));
    }
    ws->Protect();
  }
  void ActivateCoords() {
    const auto ws = Sheet("wsZeroECoords");
    ws->SetVisible(host::xlSheetVisible);
    ws->Select();
  }
  /// x min, x max, y min, y max of chart `index` of the coordinate sheet.
  std::array<double, 4> WindowOf(int32_t index) {
    // Chart `index` on the coordinate sheet; the category axis carries x and the value axis y.
    const host::ChartRef c = Sheet("wsZeroECoords")->ChartObjects(index)->Chart();
    return {c->Axes(host::xlCategory)->MinimumScale(), c->Axes(host::xlCategory)->MaximumScale(),
            c->Axes(host::xlValue)->MinimumScale(), c->Axes(host::xlValue)->MaximumScale()};
  }
};

// Chart 1 takes its extent from columns C:D.
TEST_F(ZeroESheet, ChartOneFitsTheSquareWindowAroundColumnsCAndD) {
  // x −10..10, y 50..70: margins x −40..32, y 45..102; span 72; centre (−4, 73).
  Block(3, {{-10, 50}, {0, 60}, {10, 70}});
  // The fit works on the active coordinate sheet.
  ActivateCoords();
  // The square window of chart 1.
  ASSERT_EQ(CallExport(Export("GenerationChartFit_FitGenerationChart1")).status, frame::kOk);
  // x span 72 and y span 57: the larger span, 72, is used for both axes around the centre (−4,
  // 73), so x runs −40 to 32 and y 37 to 109. In these cases the margins are x − 30, x + 22, y − 5
  // and y + 32.
  EXPECT_EQ(WindowOf(1), (std::array<double, 4>{-40, 32, 37, 109}));
  EXPECT_TRUE(Sheet("wsZeroECoords")->ProtectContents());
}

// Chart 2 covers two blocks, I:J and O:P, taking the union of their margined extents before
// squaring.
TEST_F(ZeroESheet, ChartTwoCoversBothBlocksAndAnOddSpanIsMadeEven) {
  // I:J x −10..10, y 50..70 → x −40..32, y 45..102; O:P x −30..−10.5, y 50..71 → x −60..11,
  // y 45..103. Together x −60..32 (92), y 45..103 (58): span 92, centre (−14, 74).
  Block(9, {{-10, 50}, {10, 70}});
  // −10.5 + 22 gives 11 once the margined bound is held as an Integer.
  Block(15, {{-30, 50}, {-10.5, 71}});
  ActivateCoords();
  ASSERT_EQ(CallExport(Export("GenerationChartFit_FitGenerationChart2")).status, frame::kOk);
  // Span 92 around (−14, 74): x −60 to 32, y 28 to 120.
  EXPECT_EQ(WindowOf(2), (std::array<double, 4>{-60, 32, 28, 120}));
  // Odd span: x −10..9 → −40..31 (71), y 50..51 → 45..83 (38): span 72, centre (−5, 64).
  Block(3, {{-10, 50}, {9, 51}});
  // The odd x span 71 becomes 72 around (−5, 64).
  ASSERT_EQ(CallExport(Export("GenerationChartFit_FitGenerationChart1")).status, frame::kOk);
  // x −41 to 31, y 28 to 100.
  EXPECT_EQ(WindowOf(1), (std::array<double, 4>{-41, 31, 28, 100}));
}

// The margined bounds, their differences and their sums are Integers. A sum of exactly 32767
// passes, while 32768 raises overflow 6 and leaves the previous window in place.
TEST_F(ZeroESheet, TheSquareWindowsArithmeticIs16BitAndOverflowsPast32767) {
  // The margined bounds are Integers, and so are their differences in the span and their sums
  // in the centre: 32767 is taken, 32768 raises 6 and the chart keeps its window.
  // x 16380..16395 → 16350..16417 (sum 32767), y 0..3 → −5..35: span 67, made even 68;
  // centre (Int(16383.5) = 16383, 15): x 16349..16417, y −19..49.
  Block(3, {{16380, 0}, {16395, 3}});
  ActivateCoords();
  // Called directly, so a failure reaches the test as a RuntimeError instead of a status.
  FitGenerationChart1();
  // The window this fit leaves; the overflowing cases must keep it.
  const std::array<double, 4> taken{16349, 16417, -19, 49};
  EXPECT_EQ(WindowOf(1), taken);
  struct Case {
    std::vector<std::pair<double, double>> points;
    const char* why;
  };
  // Each case overflows in a different Integer step: the x centre sum, the y centre sum and the x
  // span difference.
  const Case overflowing[] = {
      {{{16380, 0}, {16396, 3}}, "xMax 16418 + xMin 16350 = 32768"},
      {{{0, 16370}, {0.5, 16371}}, "yMax 16403 + yMin 16365 = 32768"},
      {{{-16358, 0}, {16358, 3}}, "xMax 16380 − xMin −16388 = 32768"},
  };
  for (const Case& c : overflowing) {
    SCOPED_TRACE(c.why);
    Block(3, c.points);
    // Overflow is run-time error 6.
    EXPECT_RUNTIME_ERROR(FitGenerationChart1(), krv::err::kOverflow);
    // The axes keep the window of the earlier fit.
    EXPECT_EQ(WindowOf(1), taken);
    EXPECT_TRUE(Sheet("wsZeroECoords")->ProtectContents());
  }
}

// GetRangeStats returns a Dictionary keyed LastRow, XMax, XMin, YMax and YMin, in that order. The
// last row is the longer of the two columns, and empty columns give LastRow 1 with all extents 0.
TEST_F(ZeroESheet, RangeStatsAreADictionaryInTheFixedKeyOrder) {
  Block(3, {{-1, 5}, {4, 2}});
  const auto ws = Sheet("wsZeroECoords");
  ws->Unprotect();
  ws->Range("D11")->SetValue(krv::Value(9.0));  // the longer column decides the last row
  ws->Protect();
  ActivateCoords();
  // First data row 8, x column 3 (C), y column 4 (D).
  const krv::ObjectRef stats = GetRangeStats(8, 3);
  auto& d = dynamic_cast<host::Dictionary&>(*stats);
  // Keys in insertion order, which the fixed order above must match.
  const krv::Array keys = d.Keys();
  const char* expected[] = {"LastRow", "XMax", "XMin", "YMax", "YMin"};
  ASSERT_EQ(d.Count(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(keys(i).AsString(), expected[i]);
  // Row 11 comes from D11, beyond C's last row 9.
  EXPECT_EQ(krv::CLng(d.Item(krv::Value("LastRow"))), 11);
  EXPECT_EQ(krv::CDbl(d.Item(krv::Value("XMax"))), 4);
  EXPECT_EQ(krv::CDbl(d.Item(krv::Value("XMin"))), -1);
  // YMax 9 includes D11 even though C11 is empty.
  EXPECT_EQ(krv::CDbl(d.Item(krv::Value("YMax"))), 9);
  EXPECT_EQ(krv::CDbl(d.Item(krv::Value("YMin"))), 2);
  // Empty columns: LastRow 1, the rows 1 to 8 hold no number, Max and Min are 0.
  const krv::ObjectRef empty = GetRangeStats(8, 20);
  auto& e = dynamic_cast<host::Dictionary&>(*empty);
  // LastRow 1: End from the bottom of an empty column.
  EXPECT_EQ(krv::CLng(e.Item(krv::Value("LastRow"))), 1);
  EXPECT_EQ(krv::CDbl(e.Item(krv::Value("XMax"))), 0);
}

// The generation's chart windows and the flank-modification sheets' read the same extents:
// both exports give one record for the same block, whatever it holds.
TEST_F(ZeroESheet, TheGenerationAndTheModificationExtentsAgree) {
  // Both exports are called with the same first row 8 and x column 17. Each case must give the
  // same five values from both.
  const auto ws = Sheet("wsZeroECoords");
  struct Case {
    const char* why;
    std::vector<std::pair<const char*, krv::Value>> cells;  // in columns Q:R (17, 18)
    double last_row, x_max, x_min, y_max, y_min;
  };
  // In the third case the last row 3 lies above the first row 8, so rows 3 to 8 are read. Q3 gives
  // x 6, R2 lies outside that range and the y extents stay 0.
  const Case cases[] = {
      {"the longer column decides the last row",
       {{"Q8", krv::Value(-3.0)}, {"Q9", krv::Value(2.5)}, {"R8", krv::Value(7.0)},
        {"R12", krv::Value(-1.0)}},
       12, 2.5, -3, 7, -1},
      {"texts do not count",
       {{"Q8", krv::Value("x")}, {"Q9", krv::Value(4.0)}, {"R8", krv::Value(1.0)},
        {"R9", krv::Value("y")}},
       9, 4, 4, 1, 1},
      {"values above the first row: the rows last row..8",
       {{"Q3", krv::Value(6.0)}, {"R2", krv::Value(-4.0)}}, 3, 6, 6, 0, 0},
      {"nothing at all", {}, 1, 0, 0, 0, 0},
  };
  ActivateCoords();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ws->Unprotect();
    // Each case starts with Q:R empty.
    ws->Range("Q1:R40")->ClearContents();
    for (const auto& [address, value] : c.cells) ws->Range(address)->SetValue(value);
    ws->Protect();
    // The generation's export and the chart axis tools' export.
    for (const char* name : {"GenerationChartFit_GetRangeStats", "ChartAxisTools_GetXYExtents"}) {
      SCOPED_TRACE(name);
      // First row 8 and column 17 (Q), as Integers.
      const auto call = CallExport(Export(name), int16_t{8}, int16_t{17});
      ASSERT_TRUE(call.result.IsObject());
      auto& d = dynamic_cast<host::Dictionary&>(*call.result.AsObject());
      ASSERT_EQ(d.Count(), 5);
      // The last row comes back as a number.
      EXPECT_EQ(krv::CDbl(d.Item(krv::Value("LastRow"))), c.last_row);
      EXPECT_EQ(krv::CDbl(d.Item(krv::Value("XMax"))), c.x_max);
      EXPECT_EQ(krv::CDbl(d.Item(krv::Value("XMin"))), c.x_min);
      EXPECT_EQ(krv::CDbl(d.Item(krv::Value("YMax"))), c.y_max);
      EXPECT_EQ(krv::CDbl(d.Item(krv::Value("YMin"))), c.y_min);
    }
  }
}

// Series 18 of the zero-E chart flips its filtered state on each call and leaves the sheet
// protected.
TEST_F(ZeroESheet, ToggleSeries18TwiceLeavesItAsItWas) {
  ActivateZeroE();
  const host::SeriesRef s = Sheet("wsZeroEGeneration")
                                ->ChartObjects("グラフ 1")->Chart()->FullSeriesCollection(18);
  // The starting state comes from the template, so the test checks the flip relative to it rather
  // than a fixed value.
  const bool before = s->IsFiltered();
  ASSERT_EQ(CallExport(Export("wsZeroEGeneration_ToggleSeries18")).status, frame::kOk);
  EXPECT_EQ(s->IsFiltered(), !before);
  ASSERT_EQ(CallExport(Export("wsZeroEGeneration_ToggleSeries18")).status, frame::kOk);
  EXPECT_EQ(s->IsFiltered(), before);
  EXPECT_TRUE(Sheet("wsZeroEGeneration")->ProtectContents());
}

// A paste over C22:E22 formats rows 25 and 26 of each column from that column's own cell in row
// 22. The first and third texts open the cells; the other greys them out, locks them and crosses
// them through.
TEST_F(ZeroESheet, APasteOverTheSwitchesFormatsEachColumnFromItsOwnCell) {
  const auto ws = Sheet("wsZeroEGeneration");
  ws->Unprotect();
  // A 1 × 3 block for the three switch cells.
  krv::Array row = krv::Array::Block(1, 3);
  row(1, 1) = krv::Value("あり");
  row(1, 2) = krv::Value("なし");
  row(1, 3) = krv::Value("あり");
  // All three cells are written in one paste.
  ws->Range("C22:E22")->SetValue(krv::Value(row));
  ws->Protect();
  ActivateZeroE();
  ws->Range("D5")->Select();  // the active cell plays no part
  // The handler receives the changed range as its Target.
  ASSERT_EQ(CallExport(Export("wsZeroEGeneration_Worksheet_Change"),
                       krv::ObjectRef(ws->Range("C22:E22"))).status, frame::kOk);
  // Colours are packed as R + 256·G + 65536·B; this is RGB(166, 166, 166), used for both fill and
  // font.
  constexpr int32_t grey = 166 + 256 * 166 + 65536 * 166;
  for (int32_t col : {3, 5}) {
    // Opened cells get their own fills in rows 25 and 26, black text, no diagonal and no lock.
    EXPECT_EQ(ws->Cells(25, col)->Interior()->Color(), 228 + 256 * 223 + 65536 * 236) << col;
    EXPECT_EQ(ws->Cells(26, col)->Interior()->Color(), 204 + 256 * 192 + 65536 * 218) << col;
    for (int32_t r : {25, 26}) {
      EXPECT_EQ(ws->Cells(r, col)->Font()->Color(), 0);
      EXPECT_EQ(ws->Cells(r, col)->Borders(host::xlDiagonalDown)->LineStyle(), host::xlLineStyleNone);
      EXPECT_FALSE(ws->Cells(r, col)->Locked());
    }
  }
  for (int32_t r : {25, 26}) {
    // The greyed column: fill and font the same grey, a continuous diagonal border, locked.
    EXPECT_EQ(ws->Cells(r, 4)->Interior()->Color(), grey);
    EXPECT_EQ(ws->Cells(r, 4)->Font()->Color(), grey);
    EXPECT_EQ(ws->Cells(r, 4)->Borders(host::xlDiagonalDown)->LineStyle(), host::xlContinuous);
    EXPECT_TRUE(ws->Cells(r, 4)->Locked());
  }
  EXPECT_TRUE(ws->ProtectContents());
  EXPECT_TRUE(stand_in->EnableEvents());
  // A change elsewhere formats nothing.
  ASSERT_EQ(CallExport(Export("wsZeroEGeneration_Worksheet_Change"),
                       krv::ObjectRef(ws->Range("C14"))).status, frame::kOk);
  // The change at C14 left D25 grey.
  EXPECT_EQ(ws->Cells(25, 4)->Interior()->Color(), grey);
  EXPECT_TRUE(ws->ProtectContents());
}

// ---- The trajectory sheet ------------------------------------------------------------------

TEST_F(GenerationDrawing, RotatingKeepsBlankRowsAndTakesAnyLowerBounds) {
  // Rows 3 to 5 and columns 2 to 3. RotatePoints rebases the result to rows 0 to 2 and columns 0
  // to 1.
  krv::Array a = krv::Array::Matrix(3, 5, 2, 3);  // rows 3..5, columns 2..3
  a(3, 2) = krv::Value(1.0);
  a(3, 3) = krv::Value(0.0);
  a(4, 2) = krv::Value("");  // a separator
  a(5, 2) = krv::Value(0.0);
  a(5, 3) = krv::Value(2.0);
  krv::Value points(a);
  // A quarter turn: (x, y) → (x cos θ − y sin θ, x sin θ + y cos θ).
  RotatePoints(points, kPi / 2);
  const krv::Array& r = points.AsArray();
  // The rotated table is 0-based whatever its input's lower bounds were.
  EXPECT_EQ(r.LBound(1), 0);
  EXPECT_EQ(r.UBound(1), 2);
  EXPECT_EQ(r.UBound(2), 1);
  EXPECT_NEAR(krv::CDbl(r(0, 0)), 0, 1e-12);  // (1, 0) turned by 90° is (0, 1)
  EXPECT_NEAR(krv::CDbl(r(0, 1)), 1, 1e-12);
  // The separator row stays blank in both columns.
  EXPECT_TRUE(r(1, 0).IsEmpty());
  EXPECT_TRUE(r(1, 1).IsEmpty());
  // (0, 2) turned by 90° is (−2, 0).
  EXPECT_NEAR(krv::CDbl(r(2, 0)), -2, 1e-12);
  EXPECT_NEAR(krv::CDbl(r(2, 1)), 0, 1e-12);

  // Filtering keeps x > 0 in order; none left gives one blank row, not turned.
  krv::Array b = krv::Array::Matrix(1, 4, 1, 2);
  // Only (2, 0) and (3, 0) have x > 0; the rows with x −1 and 0 are dropped.
  const double rows[][2] = {{-1, 5}, {2, 0}, {0, 3}, {3, 0}};
  for (int i = 0; i < 4; ++i) {
    b(i + 1, 1) = krv::Value(rows[i][0]);
    b(i + 1, 2) = krv::Value(rows[i][1]);
  }
  krv::Value kept(b);
  // A half turn maps (2, 0) to (−2, 0) and (3, 0) to (−3, 0), in input order.
  FilterAndRotatePoints(kept, kPi);
  // Two kept rows: 0 and 1.
  ASSERT_EQ(kept.AsArray().UBound(1), 1);
  EXPECT_NEAR(krv::CDbl(kept.AsArray()(0, 0)), -2, 1e-12);
  EXPECT_NEAR(krv::CDbl(kept.AsArray()(1, 0)), -3, 1e-12);
  // The only x is −1, so no row is kept.
  krv::Array c = krv::Array::Matrix(0, 1, 0, 1);
  c(0, 0) = krv::Value(-1.0);
  krv::Value none(c);
  // The angle plays no part when nothing is kept.
  FilterAndRotatePoints(none, 1.0);
  // One blank row, 0 to 0, with both cells Empty.
  ASSERT_EQ(none.AsArray().UBound(1), 0);
  EXPECT_TRUE(none.AsArray()(0, 0).IsEmpty());
  EXPECT_TRUE(none.AsArray()(0, 1).IsEmpty());
}

// The trajectory window takes yMin = d14/2 − 1 and yMax = yMin + Int((da − d14)/2) + 3. The half
// span (yMax − yMin)/2 is rounded to even, and the major unit grows with the span.
TEST_F(GenerationDrawing, TheTrajectoryWindowRoundsTheHalfSpanToEven) {
  // d14 60: yMin = 29; yMax = 29 + Int((da − 60) / 2) + 3.
  struct Case { double da; double y_max, half, unit; };
  // Worked: da 72 gives (72 − 60)/2 = 6, yMax 29 + 6 + 3 = 38, span 9 and half 4.5 → 4.
  const Case cases[] = {{72, 38, 4, 1},    // span 9: 4.5 to even 4
                        {76, 40, 6, 2},    // span 11: 5.5 to even 6
                        {92, 48, 10, 5}};  // span 19: 9.5 to even 10
  const auto hob = Sheet("wsHobGeneration");
  const auto ws = Sheet("wsTrajectoryOfMatingGear");
  ws->SetVisible(host::xlSheetVisible);
  for (const Case& k : cases) {
    hob->Unprotect();
    hob->Range("C13")->SetValue(krv::Value(k.da));
    hob->Range("C14")->SetValue(krv::Value(60.0));
    hob->Protect();
    ASSERT_EQ(CallExport(Export("wsTrajectoryOfMatingGear_FitTrajectoryChart")).status, frame::kOk);
    const host::ChartRef chart = ws->ChartObjects("グラフ 1")->Chart();
    // yMin is 60/2 − 1 = 29 in every case.
    EXPECT_EQ(chart->Axes(host::xlValue)->MinimumScale(), 29) << k.da;
    EXPECT_EQ(chart->Axes(host::xlValue)->MaximumScale(), k.y_max) << k.da;
    // The same major unit is used on both axes.
    EXPECT_EQ(chart->Axes(host::xlValue)->MajorUnit(), k.unit) << k.da;
    // The x axis is symmetric, −half to half.
    EXPECT_EQ(chart->Axes(host::xlCategory)->MinimumScale(), -k.half) << k.da;
    EXPECT_EQ(chart->Axes(host::xlCategory)->MaximumScale(), k.half) << k.da;
    EXPECT_EQ(chart->Axes(host::xlCategory)->MajorUnit(), k.unit) << k.da;
    EXPECT_TRUE(ws->ProtectContents());
    EXPECT_EQ(ActiveCodeName(), "wsTrajectoryOfMatingGear");
  }
}

// The span and half-span steps use 16-bit Integers. A span of 32767 is accepted, while 32768
// raises overflow 6 and the chart keeps its previous axes.
TEST_F(GenerationDrawing, TheTrajectoryWindowsSpanIs16BitAndOverflowsPast32767) {
  // d14 −65534: yMin = Int(−32767) − 1 = −32768. da −6: yMax = −32768 + Int(32764) + 3 = −1,
  // yMax − yMin = 32767, half 16383.5 to even 16384. da −4: yMax 0, yMax − yMin = 32768 is
  // beyond the Integers and raises 6; the chart keeps its window.
  const auto hob = Sheet("wsHobGeneration");
  const auto ws = Sheet("wsTrajectoryOfMatingGear");
  ws->SetVisible(host::xlSheetVisible);
  const auto set = [&](double da) {
    hob->Unprotect();
    hob->Range("C13")->SetValue(krv::Value(da));
    hob->Range("C14")->SetValue(krv::Value(-65534.0));
    hob->Protect();
  };
  const host::ChartRef chart = ws->ChartObjects("グラフ 1")->Chart();
  set(-6);
  // Called directly, so the overflow below reaches the test as a RuntimeError.
  FitTrajectoryChart();
  EXPECT_EQ(chart->Axes(host::xlValue)->MinimumScale(), -32768);
  EXPECT_EQ(chart->Axes(host::xlValue)->MaximumScale(), -1);
  EXPECT_EQ(chart->Axes(host::xlCategory)->MinimumScale(), -16384);
  EXPECT_EQ(chart->Axes(host::xlCategory)->MaximumScale(), 16384);
  set(-4);
  // yMax − yMin = 0 − (−32768) is one past the Integer range.
  EXPECT_RUNTIME_ERROR(FitTrajectoryChart(), krv::err::kOverflow);
  // The axes still hold the window of the previous fit.
  EXPECT_EQ(chart->Axes(host::xlValue)->MaximumScale(), -1);
  EXPECT_EQ(chart->Axes(host::xlCategory)->MaximumScale(), 16384);
  EXPECT_TRUE(ws->ProtectContents());
}

// ---- The chart services of the zero-E and trajectory sheets ---------------------------------

/// Records the zoom forms opened and the tooth windows fitted.
struct ChartServicesDouble final : frame::ChartServices {
  // Records the chart argument as text; the zoom commands pass the chart number.
  void ShowForChart(const krv::Value& chart) override {
    calls.push_back("ShowForChart " + krv::ToText(chart));
  }
  // A null sheet is recorded as "active": the command passes no sheet.
  void FitToothWindow(const host::WorksheetRef& sheet) override {
    // The sheet's code name when one is given.
    calls.push_back(std::string("FitToothWindow ") + (sheet ? sheet->CodeName() : "active"));
  }
  std::vector<std::string> calls;
};

// The five zoom and tooth-window commands go through the installed ChartServices. Without one,
// ZoomChart2 raises 91 with kChartServicesUnavailable.
TEST_F(ZeroESheet, TheZoomAndToothWindowCommandsOpenTheChartServicesForTheirCharts) {
  ChartServicesDouble services;
  // Installing returns the previous services, which are restored afterwards.
  frame::ChartServices* const installed = frame::InstallChartServices(&services);
  for (const char* command :
       {"GenerationChartFit_ZoomChart1", "GenerationChartFit_ZoomChart2",
        "wsZeroEGeneration_ZoomZeroEChart", "wsZeroEGeneration_FitZeroEToothWindow",
        "wsTrajectoryOfMatingGear_ShowTrajectoryZoom"})
    EXPECT_EQ(CallExport(Export(command)).status, frame::kOk) << command;
  // Restored before the assertions.
  frame::InstallChartServices(installed);
  // ZoomChart1 and ZoomChart2 pass 1 and 2, the zero-E and trajectory zooms pass 1, and the tooth
  // window gets no sheet.
  EXPECT_EQ(services.calls,
            (std::vector<std::string>{"ShowForChart 1", "ShowForChart 2", "ShowForChart 1",
                                      "FitToothWindow active", "ShowForChart 1"}));
  // Nothing installed: the stand-in's 91 with its text.
  frame::ChartServices* const none = frame::InstallChartServices(nullptr);
  // ZoomChart2 with nothing installed.
  try {
    ZoomChart2();
    ADD_FAILURE() << "no error";
  } catch (const krv::RuntimeError& e) {
    EXPECT_EQ(e.number(), 91);
    EXPECT_EQ(e.description(), frame::kChartServicesUnavailable);
  }
  // Puts back what was installed before, here the prior services returned by the second install.
  frame::InstallChartServices(none);
}

// The command shows the hidden trajectory sheet, activates it with A1 selected, writes its credit
// footer from the workbook's settings and protects it.
TEST_F(ZeroESheet, ShowTrajectorySheetShowsItWithItsCreditAndProtectsIt) {
  const auto ws = Sheet("wsTrajectoryOfMatingGear");
  // The sheet starts hidden in the template.
  ASSERT_EQ(ws->Visible(), host::xlSheetHidden);
  ActivateZeroE();
  ASSERT_EQ(CallExport(Export("wsZeroEGeneration_ShowTrajectorySheet")).status, frame::kOk);
  EXPECT_EQ(ws->Visible(), host::xlSheetVisible);
  EXPECT_EQ(ActiveCodeName(), "wsTrajectoryOfMatingGear");
  // The active cell is reset to A1.
  EXPECT_EQ(stand_in->ActiveCell()->Address(), "$A$1");
  // The credit footer: J40:M40 the credit, J41:K41 the link label, L41:M41 the address.
  EXPECT_EQ(krv::ToText(ws->Range("J40")->GetValue()), book->Setting("credit_text"));
  // J41 holds the fixed label text.
  EXPECT_EQ(krv::ToText(ws->Range("J41")->GetValue()), "ホームページ ⇒");
  // The address comes from the workbook's home_page setting.
  EXPECT_EQ(krv::ToText(ws->Range("L41")->GetValue()), book->Setting("home_page"));
  EXPECT_TRUE(ws->ProtectContents());
}

// The listing prints one line per OLE object of the trajectory sheet through the debug-print
// callback, as "type,name".
TEST_F(ZeroESheet, TheTrajectorySheetsObjectsAreListedAsOleTypeCommaName) {
  std::vector<std::string> debug;
  // Collects the first argument of each debug print as text.
  const krv::ObjectRef print = std::make_shared<test::FakeCallback>([&](std::span<krv::Value> a) {
    debug.push_back(a.empty() ? std::string() : krv::ToText(a[0]));
    return krv::Value();
  });
  // The debug-print callback routes the listing into `debug`.
  ASSERT_EQ(::SetHostCallback(host::kCallbackDebugPrint, &print), host::kCallbackDebugPrint);
  // Lists the trajectory sheet's objects.
  ASSERT_EQ(CallExport(Export("wsZeroEGeneration_ListTrajectoryOleObjects")).status, frame::kOk);
  // The sheet's four buttons, controls of the host (OLE type 2).
  EXPECT_EQ(debug, (std::vector<std::string>{"2,CommandButton1", "2,CommandButton_fit",
                                             "2,CommandButton_zoom",
                                             "2,CommandButton_reference"}));
}

// ---- The tip trajectory --------------------------------------------------------------------

class Trajectory : public GenerationDrawing {
 protected:
  // The sample gear goes into the hob sheet, and the trajectory sheet is shown and selected, as
  // when the user runs from it.
  void SetUp() override {
    GenerationDrawing::SetUp();
    SetGear(sample);
    const auto ws = Sheet("wsTrajectoryOfMatingGear");
    ws->SetVisible(host::xlSheetVisible);
    ws->Select();
  }
  // Draws all the trajectory lists and rebinds the chart's series.
  test::ExportCall DrawTrajectory() {
    return CallExport(Export("wsTrajectoryOfMatingGear_DrawTipTrajectory"));
  }
  /// The last row of the data sheet holding a value in column col (1 when none).
  int32_t DataLast(int32_t col) { return LastRow("wsTrajectoryData", col); }
  /// Rows 3 to the last row of columns col and col + 1 of the data sheet (1-based rows).
  krv::Array List(int32_t col) {
    // Column col holds x and col + 1 holds y.
    const auto data = Sheet("wsTrajectoryData");
    // The later of the two columns decides the end, so a list whose y runs longer is still read
    // whole.
    const int32_t last = std::max(DataLast(col), DataLast(col + 1));
    EXPECT_GE(last, 3) << col;
    // At least row 3, so an empty list still yields a one-row block.
    return data->Range(data->Cells(3, col), data->Cells(std::max(last, 3), col + 1))
        ->GetValue()
        .AsArray();
  }
  /// "$H$3:$H$90" of a series' XValues or Values on the trajectory chart.
  std::string TrajectoryBound(int s, bool x = true) {
    // Series s of the trajectory chart.
    const host::SeriesRef series = Sheet("wsTrajectoryOfMatingGear")
                                       ->ChartObjects("グラフ 1")
                                       ->Chart()
                                       ->FullSeriesCollection(s);
    // XValues or Values, as `x` selects.
    const krv::Value v = x ? series->XValues() : series->Values();
    if (!v.IsObject()) return "";
    const auto range = std::dynamic_pointer_cast<host::Range>(v.AsObject());
    return range ? range->Address() : "";
  }
  /// The turn θ = ηb/2 + inv α12 of the sample with α12 = C12 = 20.6°.
  double Theta() const {
    // The reference gear of the sample, for ψb.
    const test::gear_ref::Gear g{sample.z, sample.mn, sample.alpha_n, sample.beta, sample.xn};
    // In radians. ψb/2 is half the base space width and inv 20.6° is inv α12.
    return g.psi_b() / 2 + test::Inv(test::Rad(20.6));
  }

  // The template's sample gear: z 30, mn 2, αn 20°, β 15°, finished with xn 0.2.
  const Gear sample{30, 2, 20, 15, 0.2};
};

// S17 and S18 of the hob sheet are copied as the two reference diameters. Their circles, of 62 and
// 64, become the lists in N and P.
TEST_F(Trajectory, DrawsEightListsFromRow3AndBindsSeries1To4SevenRowsPastTheirEnds) {
  const auto hob = Sheet("wsHobGeneration");
  hob->Unprotect();
  // S17: 62.
  hob->Range("S17")->SetValue(krv::Value(62.0));
  hob->Range("S18")->SetValue(krv::Value(64.0));
  hob->Protect();
  // Copies S17:S18 into the trajectory sheet's reference diameters.
  ASSERT_EQ(CallExport(Export("wsTrajectoryOfMatingGear_CopyReferenceDiameters")).status,
            frame::kOk);
  // Draws the trajectory with the copied diameters.
  ASSERT_EQ(DrawTrajectory().status, frame::kOk);
  EXPECT_TRUE(msgbox->boxes.empty());
  // Series 2 the hob flank, 3 the involute, 1 the end mill, 4 the tip path; circles unbound.
  struct Case { int32_t col; int series; double circle; };
  // Eight lists in B, D, F, H, J, L, N and P. Four are bound to series; the four circles (66.9,
  // 59.6, 62, 64) are not.
  const Case lists[] = {{2, 2, 0},     {4, 3, 0},  {6, 0, 66.9}, {8, 1, 0},
                        {10, 4, 0},    {12, 0, 59.6}, {14, 0, 62}, {16, 0, 64}};
  const auto data = Sheet("wsTrajectoryData");
  for (const Case& k : lists) {
    SCOPED_TRACE(k.col);
    // The last row of the x column.
    const int32_t last = DataLast(k.col);
    EXPECT_GT(last, 3);
    // The x and y columns end on the same row.
    EXPECT_EQ(DataLast(k.col + 1), last);
    EXPECT_FALSE(data->Cells(3, k.col)->GetValue().IsEmpty()) << "each list starts in row 3";
    EXPECT_TRUE(data->Cells(2, k.col)->GetValue().IsEmpty());
    if (k.series) {
      // All eight columns are single letters, so one character after the leading "$" names the
      // column.
      const std::string x = data->Cells(1, k.col)->Address().substr(1, k.col < 10 ? 1 : 1);
      const std::string y = data->Cells(1, k.col + 1)->Address().substr(1, 1);
      // Seven rows past the list's last row.
      const std::string end = std::to_string(last + 7);
      EXPECT_EQ(TrajectoryBound(k.series), "$" + x + "$3:$" + x + "$" + end);
      EXPECT_EQ(TrajectoryBound(k.series, false), "$" + y + "$3:$" + y + "$" + end);
    }
    if (k.circle > 0) {
      // 271 points of the circle, 0° to 270°; the tip path's third column reached no L.
      EXPECT_EQ(last, 3 + 271 - 1);
      // The circle as a 1-based two-column block from row 3.
      const krv::Array c = List(k.col);
      // Every point lies on the circle of the listed diameter.
      for (int32_t i = 1; i <= 271; ++i)
        EXPECT_NEAR(std::hypot(krv::CDbl(c(i, 1)), krv::CDbl(c(i, 2))), k.circle / 2, 1e-9);
    }
  }
  // The finishing column was drawn again with the shape generation, and the box stays ticked.
  EXPECT_TRUE(krv::CBool(
      Sheet("wsZeroEGeneration")->OLEObjects("CheckBox1")->Object()->Value()));
  // The finishing column was drawn with 50 positions: table rows 8 to 57.
  EXPECT_EQ(LastRow("wsZeroECoords", 2), 8 + 50 - 1);
  EXPECT_TRUE(data->ProtectContents());
  EXPECT_TRUE(Sheet("wsTrajectoryOfMatingGear")->ProtectContents());
  EXPECT_EQ(ActiveCodeName(), "wsTrajectoryOfMatingGear");
}

// The involute list in D:E is turned so that its point of pressure angle α12 (20.6°) lies on the y
// axis. Each point's polar angle from the y axis is inv α − inv α12.
TEST_F(Trajectory, TheInvoluteTurnsItsPointOfPressureAngleC12OntoTheYAxis) {
  ASSERT_EQ(DrawTrajectory().status, frame::kOk);
  const test::gear_ref::Gear g{sample.z, sample.mn, sample.alpha_n, sample.beta, sample.xn};
  const double rb = g.db() / 2;
  // inv 20.6°, the turn that brings α12 onto the axis.
  const double inv12 = test::Inv(test::Rad(20.6));
  const krv::Array flank = List(4);
  ASSERT_GT(flank.Extent(1), 10);
  bool left_of_axis = false, right_of_axis = false;
  for (int32_t i = 1; i <= flank.Extent(1); ++i) {
    const double x = krv::CDbl(flank(i, 1)), y = krv::CDbl(flank(i, 2));
    const double r = std::hypot(x, y);
    // No point lies inside the base circle.
    ASSERT_GE(r, rb - 1e-9);
    ASSERT_LE(r, 66.9 / 2 + 1e-9) << "out to the hob sheet's tip diameter";
    // Before the turn the right flank lies at ηb/2 + inv α from the y axis (towards +x).
    const double alpha = std::acos(std::min(1.0, rb / r));
    // atan2(x, y) measures from the +y axis towards +x.
    EXPECT_NEAR(std::atan2(x, y), test::Inv(alpha) - inv12, 1e-9) << i;
    (x < 0 ? left_of_axis : right_of_axis) = true;
  }
  // Points on both sides show that α12 lies between the flank's end radii.
  EXPECT_TRUE(left_of_axis && right_of_axis) << "the point of 20.6° lies between the ends";
}

TEST_F(Trajectory, TheEndMillFlankIsTheShapeGenerationsRightFlankTurnedByTheSameAngle) {
  ASSERT_EQ(DrawTrajectory().status, frame::kOk);
  const auto points = Sheet("wsZeroEPoints");
  // The longer of the two shape columns decides the end.
  const int32_t last = std::max(LastRow("wsZeroEPoints", 44), LastRow("wsZeroEPoints", 45));
  ASSERT_GT(last, 7);
  const krv::Array shape =
      points->Range(points->Cells(7, 44), points->Cells(last, 45))->GetValue().AsArray();
  // The end mill list in H:I.
  const krv::Array flank = List(8);
  ASSERT_EQ(flank.Extent(1), shape.Extent(1));
  // The same turn as in the involute test, by cos and sin of Theta.
  const double c = std::cos(Theta()), s = std::sin(Theta());
  int blanks = 0;
  for (int32_t i = 1; i <= shape.Extent(1); ++i) {
    // A separator row in the shape must be blank at the same row of the turned list.
    if (shape(i, 1).IsEmpty()) {
      EXPECT_TRUE(flank(i, 1).IsEmpty()) << i;
      ++blanks;
      continue;
    }
    const double x = krv::CDbl(shape(i, 1)), y = krv::CDbl(shape(i, 2));
    EXPECT_NEAR(krv::CDbl(flank(i, 1)), x * c - y * s, 1e-9) << i;
    EXPECT_NEAR(krv::CDbl(flank(i, 2)), x * s + y * c, 1e-9) << i;
  }
  // The flank has at least one separator row.
  EXPECT_GT(blanks, 0) << "the separating rows stay blank in place";
  // More point rows than separators.
  EXPECT_GT(shape.Extent(1) - blanks, blanks);
}

// When the finishing run fails, the trajectory command stops before touching the data sheet. The
// lists in B3:Q300 and series 1's bound stay as the first draw left them.
TEST_F(Trajectory, AFailingFinishingRunLeavesTheDataSheetAndTheChartAsTheyWere) {
  ASSERT_EQ(DrawTrajectory().status, frame::kOk);
  const std::string bound = TrajectoryBound(1);
  const auto data = Sheet("wsTrajectoryData");
  // A snapshot of all eight lists after a good draw.
  const krv::Value before = data->Range("B3:Q300")->GetValue();
  // Seven of the eight tool cells of column C: the count message, then the failure report.
  const auto ws = Sheet("wsZeroEGeneration");
  // Removing L (C33) triggers the count message.
  ws->Unprotect();
  ws->Range("C33")->ClearContents();
  ws->Protect();
  // The command runs from the trajectory sheet.
  Sheet("wsTrajectoryOfMatingGear")->Select();
  // One answer for the count message and one for the failure report.
  msgbox->answers = {1, 1};
  ASSERT_EQ(DrawTrajectory().status, frame::kOk);
  ASSERT_EQ(msgbox->boxes.size(), 2u);
  EXPECT_EQ(msgbox->boxes[0].prompt, "工具諸元を全て入力してください。\r\n計算を中止します。");
  EXPECT_EQ(msgbox->boxes[1].prompt,
            std::string(kFinishingFirstMessage) + "\r\n計算を中止します。");
  // The same block after the failed run.
  const krv::Value after = data->Range("B3:Q300")->GetValue();
  const auto& b = before.AsArray().elements();
  const auto& a = after.AsArray().elements();
  ASSERT_EQ(a.size(), b.size());
  // Counts cells whose emptiness or numeric value changed; both snapshots have the same shape.
  int changed = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].IsEmpty() != b[i].IsEmpty() ||
        (!a[i].IsEmpty() && krv::CDbl(a[i]) != krv::CDbl(b[i])))
      ++changed;
  // No cell changed.
  EXPECT_EQ(changed, 0);
  // Series 1 keeps its binding.
  EXPECT_EQ(TrajectoryBound(1), bound);
  EXPECT_TRUE(data->ProtectContents());
}

// Without the hob sheet inputs installed, the command raises 91 with kHobSheetInputsUnavailable
// before writing the data sheet or the zero-E table.
TEST_F(Trajectory, WithoutTheHobDrawingsReadersTheCommandRaises91AndWritesNothing) {
  // Installing nullptr returns the inputs in place, which are restored afterwards.
  HobSheetInputs* const installed = InstallHobSheetInputs(nullptr);
  try {
    DrawTipTrajectory();
    ADD_FAILURE() << "no error";
  } catch (const krv::RuntimeError& e) {
    EXPECT_EQ(e.number(), 91);
    EXPECT_EQ(e.description(), kHobSheetInputsUnavailable);
  }
  // Restored before the assertions about what was written.
  InstallHobSheetInputs(installed);
  // B of the data sheet is still empty.
  EXPECT_EQ(DataLast(2), 1);
  EXPECT_EQ(LastRow("wsZeroECoords", 2), 1);
}

}  // namespace
}  // namespace krv::generation
