// The lead modification sheet on a hand-made profile table: where each block goes and its
// shape, the checks and their notices, a failing calculation writing nothing, the clearing
// for a loaded job and the scaling of the two chart families.
#include "modification/LeadModificationSheet.h"

#include <cmath>
#include <limits>
#include <string>

#include "frame/ErrorReporting.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/SheetControl.h"
#include "modification/FlankModification.h"
#include "runtime/Errors.h"
#include "tests/modification/SheetFixture.h"
#include "tests/support/ParamNames.h"

namespace krv::modification {
namespace {

using test::CallExport;
using test::ExpectWindow;

class LeadSheet : public test::SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    lead = Sheet("wsLeadModification");
    data = Sheet("wsMeasurementData");
    // The lead measuring diameters that the measurement input commands derive.
    SetCells("wsMeasurementInput",
             {{"D26", krv::Value(62.0)}, {"D27", krv::Value(64.0)}, {"D28", krv::Value(66.0)}});
    ProfileTable(12);
  }
  void TearDown() override {
    lead_modification_sheet.reset();
    SheetFixture::TearDown();
  }

  /// n rows of S, T, U, W on the profile sheet (diameters 66 down, roll lengths falling, a
  /// small modification) and C15 := n.
  void ProfileTable(int n) {
    const auto ws = Sheet("wsProfileModification");
    ws->Unprotect();
    ws->Range("S6:X1000")->ClearContents();
    krv::Array t = krv::Array::Matrix(1, n, 1, 5);
    for (int i = 1; i <= n; ++i) {
      const double d = 66 - 5.0 * (i - 1) / (n - 1);
      t(i, 1) = d;
      t(i, 2) = std::sqrt(d * d / 4 - 29.0 * 29.0);
      t(i, 3) = -0.001 * i;  // U
      t(i, 4) = -0.001 * i;  // V
      t(i, 5) = 0.0005 * i;  // W
    }
    ws->Range(ws->Cells(6, 19), ws->Cells(5 + n, 23))->SetValue(krv::Value(std::move(t)));
    ws->Protect();
    SetCells("wsZeroEGeneration", {{"C15", krv::Value(static_cast<double>(n))}});
  }
  void Reflect() {
    EXPECT_EQ(CallExport(Export("wsLeadModification_ReflectMeasurement")).status, frame::kOk);
  }
  FlankModification& Flank() {
    return frame::Fields<FlankModification>(lead_modification_sheet.flankMod);
  }
  /// The block of `ws` from (row, column) equals `table` element by element, in its shape.
  static void ExpectBlock(workbench::Worksheet& ws, int32_t row, int32_t column,
                          const krv::Value& table, const char* what) {
    SCOPED_TRACE(what);
    const krv::Array& t = table.AsArray();
    const int32_t rows = t.UBound(1) - t.LBound(1) + 1, columns = t.UBound(2) - t.LBound(2) + 1;
    const krv::Value cells = ws.Cells(row, column)->Resize(rows, columns)->GetValue();
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < columns; ++c)
        EXPECT_DOUBLE_EQ(krv::ToDouble(cells.AsArray()(r + 1, c + 1)),
                         krv::ToDouble(t(t.LBound(1) + r, t.LBound(2) + c)))
            << "row " << row + r << " column " << column + c;
  }
  void SetCheckBox(bool ticked) {
    lead->OLEObjects("CheckBox_reflectPA")->Object()->SetValue(krv::Value(ticked));
  }
  krv::Value Cell(workbench::Worksheet& ws, const char* address) {
    return ws.Range(address)->GetValue();
  }

  std::shared_ptr<workbench::Worksheet> lead, data;
};

TEST_F(LeadSheet, EveryBlockInItsPlaceAndShape) {
  Reflect();
  EXPECT_TRUE(msgbox->boxes.empty());
  FlankModification& f = Flank();
  // Fields from the four sheets: the gear through the adjustment sheet's formulas.
  EXPECT_EQ(f.Teeth, 30);
  EXPECT_EQ(f.HelixAngle, 15);
  EXPECT_EQ(f.HelixHand, "RH");
  EXPECT_EQ(f.FaceWidth, 20);
  EXPECT_EQ(f.JudgeHigh, -2);
  EXPECT_EQ(f.SectionPos3, -16);
  EXPECT_EQ(f.HelixSlopeR2, -0.001);
  EXPECT_EQ(f.LeadMeasDia3, 66);
  EXPECT_EQ(f.ProfileEvalDia2, 65);
  const krv::Array& p = lead_modification_sheet.profileTable;
  ASSERT_EQ(p.UBound(1), 12);
  EXPECT_DOUBLE_EQ(krv::ToDouble(p(3, 4)), 0.0015);  // W of row 8

  ExpectBlock(*data, 6, 39, f.LeadTable(), "AM6:AN12");
  ExpectBlock(*data, 5, 2, f.LeadCurves(), "B5:H57");
  EXPECT_TRUE(Cell(*data, "B58").IsEmpty());
  ExpectBlock(*data, 5, 10, f.JudgeLines(), "J5:O6");
  const krv::Value traces = f.ProfileWithLead(krv::Value(p), false);
  ExpectBlock(*data, 6, 18, traces, "R6:Z17");
  ExpectBlock(*data, 6, 27, f.BiasTable(traces), "AA6:AF17");
  ExpectBlock(*lead, 16, 5, f.TipRootLeads(traces), "E16:F17");
  ExpectBlock(*lead, 25, 5, f.ProfileSlopes(traces), "E25:F27");
  EXPECT_TRUE(lead->ProtectContents());
  EXPECT_FALSE(data->ProtectContents());
}

TEST_F(LeadSheet, LongerOlderResultsAreCleared) {
  ProfileTable(20);
  Reflect();
  ASSERT_TRUE(Cell(*data, "R25").IsNumber());
  ProfileTable(12);
  Reflect();
  for (const char* cell : {"R18", "Z25", "AA18", "AF25"}) EXPECT_TRUE(Cell(*data, cell).IsEmpty()) << cell;
  EXPECT_TRUE(Cell(*data, "R17").IsNumber());
  EXPECT_TRUE(Cell(*data, "AF17").IsNumber());
}

TEST_F(LeadSheet, CheckBoxAddsTheProfileModification) {
  SetCheckBox(false);
  Reflect();
  const krv::Value off = data->Range("U6:Z17")->GetValue();
  SetCheckBox(true);
  Reflect();
  const krv::Value on = data->Range("U6:Z17")->GetValue();
  for (int32_t i = 1; i <= 12; ++i) {
    const double u = -0.001 * i, w = 0.0005 * i;
    for (int32_t c = 1; c <= 3; ++c)
      EXPECT_NEAR(krv::ToDouble(on.AsArray()(i, c)) - krv::ToDouble(off.AsArray()(i, c)), u, 1e-12);
    for (int32_t c = 4; c <= 6; ++c)
      EXPECT_NEAR(krv::ToDouble(on.AsArray()(i, c)) - krv::ToDouble(off.AsArray()(i, c)), w, 1e-12);
  }
}

struct RangeCase {
  const char* name;
  double high, low, width;
  bool fails;
};
class LeadRange : public LeadSheet, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(LeadRange, ToleranceOfTheJudgementRange) {
  const RangeCase& c = GetParam();
  SetCells("wsLeadModification",
           {{"U10", krv::Value(c.high)}, {"U11", krv::Value(c.low)}, {"U5", krv::Value(c.width)}});
  if (c.fails) msgbox->answers = {host::vbOK};
  lead_modification_sheet.checkFailed = false;
  EXPECT_EQ(CallExport(Export("wsLeadModification_CheckLeadRange")).status, frame::kOk);
  EXPECT_EQ(lead_modification_sheet.checkFailed, c.fails);
  ASSERT_EQ(msgbox->boxes.size(), c.fails ? 1u : 0u);
  if (c.fails) {
    EXPECT_EQ(msgbox->boxes[0].prompt,
              "「調整&NCプログラム出力」のクラウニング・リード評価歯幅と。\r\n"
              "「歯車測定入力項目」の歯スジ判定範囲がアンマッチです。\r\n"
              "見直して、再度計算を行ってください。");
    EXPECT_EQ(msgbox->boxes[0].style, 0);
  }
  // The instance is filled either way.
  EXPECT_EQ(Flank().JudgeHigh, c.high);
}

// (high − low) − width is computed exactly in each case: exactly the tolerance passes, the
// next double above it fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeadRange,
    ::testing::Values(RangeCase{"Equal", -2, -18, 16, false},
                      RangeCase{"ExactlyTheTolerance", 1e-8, 0, 0, false},
                      RangeCase{"JustAbove", std::nextafter(1e-8, 1.0), 0, 0, true},
                      RangeCase{"Below", 0, 1e-8, 0, false},
                      RangeCase{"Mismatch", -2, -18, 15, true}),
    krv::test::CaseName());

TEST_F(LeadSheet, FailingCalculationReportsAndWritesNothing) {
  Reflect();  // a full result first
  const double tip_lead = krv::ToDouble(Cell(*lead, "E16"));
  const double nominal = krv::ToDouble(Cell(*data, "AM6"));
  // A lead measuring diameter inside the base circle (58.13): a negative root.
  SetCells("wsMeasurementInput", {{"D26", krv::Value(50.0)}});
  msgbox->answers = {host::vbOK};
  Reflect();
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_EQ(msgbox->boxes[0].prompt,
            krv::RuntimeError(5).description() + "\r\n計算を中止します。");
  EXPECT_EQ(msgbox->boxes[0].style, 16);
  EXPECT_EQ(krv::ToDouble(Cell(*lead, "E16")), tip_lead);
  EXPECT_EQ(krv::ToDouble(Cell(*data, "AM6")), nominal);
  EXPECT_TRUE(Cell(*data, "B30").IsNumber());
  EXPECT_TRUE(Cell(*data, "R17").IsNumber());
  EXPECT_TRUE(lead->ProtectContents());
}

TEST_F(LeadSheet, ProfileCountNeedsTheNumbersInTheFirstRows) {
  // Twelve numbers in S6:S18 with a gap at row 10: the count of S6:S300 would match, but
  // S6:S17 holds only eleven.
  const auto ws = Sheet("wsProfileModification");
  ws->Unprotect();
  ws->Range("S10:X18")->SetValue(krv::Value());
  ws->Range("S11:X18")->SetValue(krv::Value(61.0));
  ws->Range("S18")->SetValue(krv::Value(61.0));
  ws->Protect();
  msgbox->answers = {host::vbOK};
  Reflect();
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_EQ(msgbox->boxes[0].prompt,
            "歯形修正のデータ数が不整合です。計算を見直してください。\r\n処理を中止します。");
  EXPECT_TRUE(lead_modification_sheet.checkFailed);
  EXPECT_TRUE(Cell(*data, "AM6").IsEmpty());
  EXPECT_TRUE(Cell(*lead, "E16").IsEmpty());
}

TEST_F(LeadSheet, LeftoverLongerTableIsTheCountMessage) {
  // Fourteen rows left by an earlier profile calculation, twelve positions now: the first
  // twelve rows are numbers, yet S6:S300 counts fourteen.
  ProfileTable(14);
  SetCells("wsZeroEGeneration", {{"C15", krv::Value(12.0)}});
  msgbox->answers = {host::vbOK};
  Reflect();
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_EQ(msgbox->boxes[0].prompt,
            "歯形修正のデータ数が不整合です。計算を見直してください。\r\n処理を中止します。");
  EXPECT_TRUE(lead_modification_sheet.checkFailed);
  EXPECT_TRUE(Cell(*data, "AM6").IsEmpty());
  EXPECT_TRUE(Cell(*data, "R6").IsEmpty());
  EXPECT_TRUE(Cell(*lead, "E16").IsEmpty());
}

TEST_F(LeadSheet, NoProfilePointsAtAllIsTheCountMessage) {
  const auto ws = Sheet("wsProfileModification");
  ws->Unprotect();
  ws->Range("S6:X1000")->ClearContents();
  ws->Protect();
  SetCells("wsZeroEGeneration", {{"C15", krv::Value(0.0)}});
  msgbox->answers = {host::vbOK};
  Reflect();
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_TRUE(lead_modification_sheet.checkFailed);
  EXPECT_TRUE(Cell(*data, "AM6").IsEmpty());
  EXPECT_TRUE(Cell(*data, "B5").IsEmpty());
  EXPECT_TRUE(Cell(*lead, "E25").IsEmpty());
}

// The hand of helix is read as the NC programs and the lead formula read it: "RH" or "LH",
// exactly. Any other text in C4 of the adjustment sheet is named in one box, and nothing is
// written: a lower-case "Rh" is not taken for a left hand.
TEST_F(LeadSheet, AHandOtherThanRhOrLhIsNamedAndWritesNothing) {
  Reflect();
  const double tip_lead = krv::ToDouble(Cell(*lead, "E16"));
  ASSERT_LT(tip_lead, 0);  // "RH": a right hand's lead is negative
  const double nominal = krv::ToDouble(Cell(*data, "AM6"));
  struct Case {
    krv::Value hand;
    const char* shown;
  };
  const Case cases[] = {{krv::Value("Rh"), "Rh"}, {krv::Value("lh"), "lh"},
                        {krv::Value(""), ""},     {krv::Value(), ""},
                        {krv::Value("ＬＨ"), "ＬＨ"}, {krv::Value(" LH"), " LH"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    SetCells("wsAdjustNcOutput", {{"C4", c.hand}});
    msgbox->boxes.clear();
    msgbox->answers = {host::vbOK};
    Reflect();
    ASSERT_EQ(msgbox->boxes.size(), 1u);
    EXPECT_EQ(msgbox->boxes[0].prompt, std::string("「調整&NCプログラム出力」のC4（ねじれ方向）「") +
                                           c.shown +
                                           "」は RH でも LH でもありません。\r\n処理を中止します｡");
    EXPECT_EQ(msgbox->boxes[0].style, 16);  // the NC creation's box of the same refusal
    EXPECT_TRUE(lead_modification_sheet.checkFailed);
    EXPECT_EQ(krv::ToDouble(Cell(*lead, "E16")), tip_lead);
    EXPECT_EQ(krv::ToDouble(Cell(*data, "AM6")), nominal);
  }
  // "LH" is a left hand: the same leads with the other sign.
  SetCells("wsAdjustNcOutput", {{"C4", krv::Value("LH")}});
  msgbox->boxes.clear();
  Reflect();
  EXPECT_TRUE(msgbox->boxes.empty());
  EXPECT_DOUBLE_EQ(krv::ToDouble(Cell(*data, "AM6")), -nominal);
}

TEST_F(LeadSheet, ClearMeasurementDataEmptiesTheLoadedJobsLeadsToo) {
  Reflect();
  ASSERT_TRUE(Cell(*lead, "F27").IsNumber());
  data->Protect();  // whatever the state found, the data sheet ends unprotected
  EXPECT_EQ(CallExport(Export("wsLeadModification_ClearMeasurementData")).status, frame::kOk);
  for (const char* cell : {"B5", "H57", "R6", "Z17", "AA6", "AF17"})
    EXPECT_TRUE(Cell(*data, cell).IsEmpty()) << cell;
  for (const char* cell : {"E16", "F17", "E25", "F27"}) EXPECT_TRUE(Cell(*lead, cell).IsEmpty()) << cell;
  EXPECT_TRUE(Cell(*data, "AM6").IsNumber());
  EXPECT_TRUE(Cell(*data, "J5").IsNumber());
  EXPECT_EQ(krv::ToDouble(Cell(*lead, "E5")), 0.006);  // inputs kept
  EXPECT_FALSE(data->ProtectContents());
  EXPECT_TRUE(lead->ProtectContents());
  EXPECT_TRUE(Sheet("wsProfileModification")->ProtectContents());
}

// ---- Chart scaling ----------------------------------------------------------------------------

class LeadCharts : public LeadSheet {
 protected:
  void SetUp() override {
    LeadSheet::SetUp();
    for (const char* name : {"prof1", "prof2", "prof3", "prof4", "lead1", "lead2", "lead3", "lead4"})
      AddChart("wsLeadModification", name, {-1, 1, -100, 100});
    lead->Protect();
    data->Range("A1:AZ1000")->ClearContents();
  }
  /// Rows from `row` of column `column` (positions) and the six after it: the first and last
  /// row hold extremes that must not count.
  void Block(int32_t row, int32_t column, const std::vector<double>& positions) {
    const int32_t n = static_cast<int32_t>(positions.size());
    krv::Array b = krv::Array::Matrix(1, n, 1, 7);
    for (int32_t i = 1; i <= n; ++i) {
      b(i, 1) = positions[i - 1];
      for (int32_t c = 2; c <= 7; ++c) b(i, c) = 0.001;
    }
    if (n >= 3) {
      b(2, 3) = -0.0123;
      b(n - 1, 7) = 0.0456;
      b(1, 2) = 0.9;
      b(n, 5) = -0.9;
    }
    data->Range(data->Cells(row, column), data->Cells(row + n - 1, column + 6))
        ->SetValue(krv::Value(std::move(b)));
  }
  void ExpectFamily(const char* prefix, test::Window w) {
    for (int k = 1; k <= 4; ++k) {
      const std::string name = prefix + std::to_string(k);
      ExpectWindow(WindowOf(lead->ChartObjects(name)->Chart()), w, name.c_str());
    }
  }
};

TEST_F(LeadCharts, LeadChartsOfAFaceWidthOf25_3) {
  Block(5, 2, {0, 0, -12.65, -25.3, -25.3});
  Sheet("wsMenu")->Select();
  EXPECT_EQ(CallExport(Export("wsLeadModification_ScaleLeadCharts")).status, frame::kOk);
  // Vertical floor(−25.3) = −26 .. floor(0) = 0; horizontal (floor(−1.23) − 2)/100 = −0.04 ..
  // (floor(4.56) + 3)/100 = 0.07; the ±0.9 of the first and last rows do not count.
  ExpectFamily("lead", {-0.04, 0.07, -26, 0});
  ExpectFamily("prof", {-1, 1, -100, 100});
  EXPECT_TRUE(lead->ProtectContents());
}

TEST_F(LeadCharts, ProfileChartsFromTheTraces) {
  Block(6, 20, {15.7, 13.1, 11.4, 9.2});
  Sheet("wsMenu")->Select();
  EXPECT_EQ(CallExport(Export("wsLeadModification_ScaleProfileCharts")).status, frame::kOk);
  // Vertical floor(9.2) − 1 = 8 .. floor(15.7) + 2 = 17.
  ExpectFamily("prof", {-0.04, 0.07, 8, 17});
  EXPECT_TRUE(lead->ProtectContents());
}

TEST_F(LeadCharts, FewerThanTwoRowsChangeNothing) {
  Block(6, 20, {15.7});
  EXPECT_RUNTIME_ERROR(ScaleProfileCharts(), 9);
  ExpectFamily("prof", {-1, 1, -100, 100});
  EXPECT_TRUE(lead->ProtectContents());
}

}  // namespace
}  // namespace krv::modification
