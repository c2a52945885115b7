// The profile modification sheet with fixed generating positions in place of the generation
// driver: the result block against the plane geometry of each piece computed here, the point
// table's layout, the failure reports and the table's clearing.
#include "modification/ProfileModificationSheet.h"

#include <cmath>
#include <string>
#include <vector>

#include "frame/ErrorReporting.h"
#include "frame/Registry.h"
#include "host/Constants.h"
#include "modification/FinishingPositions.h"
#include "runtime/Errors.h"
#include "tests/modification/SheetFixture.h"
#include "tests/support/ParamNames.h"

namespace krv::modification {
namespace {

using test::CallExport;

constexpr double kPi = 3.14159265358979;

// The sample gear of the template's hob sheet: z 30, mn 2, αn 20°, β 15°.
double BaseRadius() {
  const double beta = kPi * 15 / 180, alpha_n = kPi * 20 / 180;
  const double alpha_t = std::atan(std::tan(alpha_n) / std::cos(beta));
  return 30 * 2 * std::cos(alpha_t) / std::cos(beta) / 2;
}
double Roll(double d) { return std::sqrt(d * d / 4 - BaseRadius() * BaseRadius()); }

struct P {
  double x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator*(double s, P a) { return {s * a.x, s * a.y}; }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double Len(P a) { return std::sqrt(Dot(a, a)); }

// One flank's geometry by the textbook: the circle of sagitta h over P1P2 (centre on the −x
// side), the circle of radius r tangent to it at P2 on the −x side, the tangent from P3 to it
// (the touching point with the larger x), and the circle through the three points.
struct Flank {
  P p1, p2, p3;
  double h, r;

  double Chord() const { return Len(p2 - p1); }
  double CrowningRadius() const {
    const double c = Chord() / 2;
    return (c * c + h * h) / (2 * h);
  }
  P CrowningCentre() const {
    const P m = 0.5 * (p1 + p2), t = (1 / Chord()) * (p2 - p1);
    P n{-t.y, t.x};
    if (n.x > 0) n = -1 * n;
    return m + (CrowningRadius() - h) * n;
  }
  P NormalAtP2() const {  // towards the crowning centre (the −x side)
    const P v = CrowningCentre() - p2;
    return (1 / Len(v)) * v;
  }
  double MaxTipRadius() const {
    const P d = p3 - p2;
    return Dot(d, d) / (2 * Dot(d, NormalAtP2()));
  }
  P TipCentre() const { return p2 + r * NormalAtP2(); }
  P TipEnd() const {
    const P c = TipCentre(), v = p3 - c;
    const double dist = Len(v);
    const P u = (1 / dist) * v, w{-u.y, u.x};
    const double along = r * r / dist, across = r * std::sqrt(1 - r * r / (dist * dist));
    const P a = c + along * u + across * w, b = c + along * u - across * w;
    return a.x > b.x ? a : b;
  }
  // Circumcircle: centre and radius.
  P ThreeCentre() const {
    const double ax = p1.x, ay = p1.y, bx = p2.x, by = p2.y, cx = p3.x, cy = p3.y;
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    return {(a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d,
            (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d};
  }
  double ThreeRadius() const { return Len(p1 - ThreeCentre()); }
  double ThreeCrowning() const {
    const double r3 = ThreeRadius(), c = Chord() / 2;
    return r3 - std::sqrt(r3 * r3 - c * c);
  }
};

// The template's sample: tip 66, evaluation end 65, evaluation start 61.
Flank SampleLeft() {
  return {{0, Roll(61)}, {0, Roll(65)}, {-0.015, Roll(66)}, 0.004, 1.5};
}
Flank SampleRight() {
  return {{0.002, Roll(61)}, {0, Roll(65)}, {-0.012, Roll(66)}, 0.003, 1.0};
}

/// Positions for the diameters given, in generation order (tip first).
krv::Value Positions(const std::vector<double>& diameters) {
  const int32_t n = static_cast<int32_t>(diameters.size());
  krv::Array t = krv::Array::Matrix(0, n - 1, 0, 4);
  for (int32_t i = 0; i < n; ++i) {
    t(i, 0) = diameters[i];
    t(i, 1) = Roll(diameters[i]);
    t(i, 2) = 0.0;
    t(i, 3) = 0.0;
    t(i, 4) = BaseRadius();
  }
  return krv::Value(std::move(t));
}
/// n diameters from 66 down to 61 in equal steps of roll length.
std::vector<double> EqualRollSteps(int n) {
  std::vector<double> d;
  const double r0 = Roll(66), r1 = Roll(61);
  for (int i = 0; i < n; ++i) {
    const double rho = r0 + (r1 - r0) * i / (n - 1);
    d.push_back(2 * std::sqrt(rho * rho + BaseRadius() * BaseRadius()));
  }
  return d;
}

class ProfileSheet : public test::SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    ws = Sheet("wsProfileModification");
    // The roll lengths of the sample's diameters (the template's formulas need the library's
    // worksheet functions, which the host resolves; here they are typed).
    SetRolls(66, 65, 61);
    previous = InstallCalcGeneration([this] { return positions; });
    positions = Positions(EqualRollSteps(11));
  }
  void TearDown() override {
    InstallCalcGeneration(previous);
    profile_modification_sheet.reset();
    SheetFixture::TearDown();
  }

  void SetRolls(double tip, double end, double start) {
    SetCells("wsProfileModification", {{"C5", krv::Value(tip)},
                                       {"C6", krv::Value(end)},
                                       {"C7", krv::Value(start)},
                                       {"D5", krv::Value(Roll(tip))},
                                       {"D6", krv::Value(Roll(end))},
                                       {"D7", krv::Value(Roll(start))}});
  }
  double Num(const std::string& address) { return krv::ToDouble(ws->Range(address)->GetValue()); }
  krv::Value At(const std::string& address) { return ws->Range(address)->GetValue(); }
  std::string Str(const std::string& address) {
    const krv::Value v = At(address);
    return v.IsString() ? krv::ToText(v) : "<not a text>";
  }
  void Run() {
    EXPECT_EQ(CallExport(Export("ProfileModificationSheet_CalculateProfileShape")).status,
              frame::kOk);
  }
  void ExpectOk(int boxes) { EXPECT_EQ(static_cast<int>(msgbox->boxes.size()), boxes); }

  void ExpectBlock(const Flank& f, const char* first, const char* second, const char* own) {
    const std::string a = first, b = second, o = own;
    const double tol = 1e-7;
    EXPECT_NEAR(Num(b + "25"), f.CrowningRadius(), 1e-6 * f.CrowningRadius());
    EXPECT_NEAR(Num(a + "24"), f.CrowningCentre().x, 1e-6 * f.CrowningRadius());
    EXPECT_NEAR(Num(b + "24"), f.CrowningCentre().y, tol);
    EXPECT_NEAR(Num(o + "12"), f.MaxTipRadius(), 1e-6 * f.MaxTipRadius());
    EXPECT_NEAR(Num(a + "22"), f.TipCentre().x, 1e-6);
    EXPECT_NEAR(Num(b + "22"), f.TipCentre().y, 1e-6);
    EXPECT_DOUBLE_EQ(Num(b + "23"), f.r);
    EXPECT_NEAR(Num(a + "20"), f.TipEnd().x, 1e-6);
    EXPECT_NEAR(Num(b + "20"), f.TipEnd().y, 1e-6);
    const P radius = f.TipEnd() - f.TipCentre();
    EXPECT_NEAR(Num(b + "21"), -radius.x / radius.y, 1e-5);
    EXPECT_NEAR(Num(a + "26"), f.ThreeCentre().x, 1e-6 * f.ThreeRadius());
    EXPECT_NEAR(Num(b + "26"), f.ThreeCentre().y, 1e-6);
    EXPECT_NEAR(Num(b + "27"), f.ThreeRadius(), 1e-6 * f.ThreeRadius());
    EXPECT_NEAR(Num(b + "28"), f.ThreeCrowning(), 1e-9);
  }

  std::shared_ptr<workbench::Worksheet> ws;
  krv::Value positions;
  CalcGenerationFn previous;
};

TEST_F(ProfileSheet, ResultBlockOfBothFlanksAndThePointTable) {
  Run();
  ExpectOk(0);
  ExpectBlock(SampleLeft(), "C", "D", "C");
  ExpectBlock(SampleRight(), "E", "F", "D");
  EXPECT_EQ(profile_modification_sheet.profilePointCount, 11);
  EXPECT_EQ(profile_modification_sheet.rootSideRows, -1);
  // R:T from the positions, U:V and W:X the deviation (two equal copies) at each roll length.
  const krv::Array& p = positions.AsArray();
  for (int32_t i = 0; i < 11; ++i) {
    const std::string row = std::to_string(6 + i);
    EXPECT_EQ(Num("R" + row), i + 1);
    EXPECT_DOUBLE_EQ(Num("S" + row), krv::ToDouble(p(i, 0)));
    EXPECT_DOUBLE_EQ(Num("T" + row), krv::ToDouble(p(i, 1)));
    EXPECT_EQ(Num("U" + row), Num("V" + row));
    EXPECT_EQ(Num("W" + row), Num("X" + row));
  }
  // The evaluation start and the tip are table rows: the deviations there are the inputs (the
  // plane geometry's 9999999 for a vertical slope leaves a few 1e-7).
  EXPECT_NEAR(Num("U16"), 0.0, 1e-6);
  EXPECT_NEAR(Num("W16"), 0.002, 1e-6);
  EXPECT_NEAR(Num("U6"), -0.015, 1e-6);
  EXPECT_NEAR(Num("W6"), -0.012, 1e-6);
  EXPECT_TRUE(At("R17").IsEmpty());
  EXPECT_TRUE(ws->ProtectContents());
}

TEST_F(ProfileSheet, WantedTipRadiusAboveTheMaximumIsReplacedAfterANotice) {
  SetCells("wsProfileModification", {{"C11", krv::Value(500.0)}});
  msgbox->answers = {host::vbOK};
  bool abort = false;
  CalcFlankShape("L", abort);
  EXPECT_FALSE(abort);
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_EQ(msgbox->boxes[0].prompt,
            "歯先部接続円弧半径が最大半径径を超えています｡\r\n最大半径で描画します。");
  EXPECT_EQ(msgbox->boxes[0].style, 0);
  EXPECT_FALSE(msgbox->boxes[0].title.has_value());
  const double r_max = SampleLeft().MaxTipRadius();
  EXPECT_NEAR(Num("C11"), r_max, 1e-6 * r_max);
  EXPECT_NEAR(Num("D23"), r_max, 1e-6 * r_max);
  EXPECT_DOUBLE_EQ(Num("C11"), Num("C12"));
  EXPECT_TRUE(ws->ProtectContents());
}

TEST_F(ProfileSheet, InfiniteMaximumIsNeverExceeded) {
  // A straight profile with the tip on its line: the maximum is "∞".
  SetCells("wsProfileModification", {{"E5", krv::Value(0.0)}, {"F5", krv::Value(0.0)},
                                     {"F7", krv::Value(0.0)}, {"C10", krv::Value(0.0)},
                                     {"D10", krv::Value(0.0)}, {"C11", krv::Value(1e6)},
                                     {"D11", krv::Value(1e6)}});
  for (const char* flank : {"L", "R"}) {
    bool abort = false;
    CalcFlankShape(flank, abort);
    EXPECT_FALSE(abort);
  }
  ExpectOk(0);
  EXPECT_EQ(Str("C12"), "∞");
  EXPECT_EQ(Str("D12"), "∞");
  EXPECT_EQ(Num("C11"), 1e6);
  EXPECT_EQ(Num("D23"), 1e6);
  EXPECT_EQ(Str("D25"), "∞");
  EXPECT_EQ(Str("C24"), "－");
  EXPECT_EQ(Str("D27"), "∞");
}

// An input cell that is no number ends the flank in the failure report, whose place names the
// cell being read; a left-flank input leaves the right flank and the table alone.
TEST_F(ProfileSheet, TextInputEndsTheFlankNamingTheCell) {
  struct Case {
    const char* cell;
    const char* flank;
  };
  const Case cases[] = {{"E6", "左"}, {"E5", "左"}, {"D7", "左"}, {"C10", "左"},
                        {"C11", "左"}, {"F7", "右"}, {"D10", "右"}, {"D11", "右"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    Run();  // the inputs as set up: both flanks computed
    ASSERT_TRUE(msgbox->boxes.empty());
    const krv::Value kept = At(c.cell);
    SetCells("wsProfileModification", {{c.cell, krv::Value("abc")}});
    msgbox->answers = {host::vbOK};
    Run();
    ASSERT_EQ(msgbox->boxes.size(), 1u);
    EXPECT_EQ(msgbox->boxes[0].prompt,
              std::string(c.flank) +
                  "歯面の歯形形状計算でエラーが発生しました。\r\n入力値を見直して再度計算して下さい。"
                  "\r\n\r\n　エラー箇所 : 入力値 " + c.cell + " の読み込み\r\n　エラー内容 : " +
                  krv::RuntimeError(krv::err::kTypeMismatch).description() + "\r\n");
    EXPECT_EQ(msgbox->boxes[0].style, 0);
    EXPECT_TRUE(ws->ProtectContents());
    msgbox->boxes.clear();
    SetCells("wsProfileModification", {{c.cell, kept}});
  }
}

TEST_F(ProfileSheet, TextInputEndsTheLeftFlankAndNothingElse) {
  SetCells("wsProfileModification", {{"E6", krv::Value("abc")}});
  msgbox->answers = {host::vbOK};
  Run();
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_EQ(msgbox->boxes[0].style, 0);
  // Neither the right flank nor the table.
  EXPECT_TRUE(At("F25").IsEmpty());
  EXPECT_TRUE(At("Q6").IsEmpty());
  EXPECT_TRUE(At("R6").IsEmpty());
  EXPECT_TRUE(ws->ProtectContents());
}

TEST_F(ProfileSheet, RightFlankFailureLeavesTheLeftColumnsAndEmptiesTheRight) {
  Run();  // a full table first: W:X filled
  ASSERT_FALSE(At("W6").IsEmpty());
  SetCells("wsProfileModification", {{"F7", krv::Value("x")}});
  msgbox->answers = {host::vbOK};
  Run();
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_EQ(msgbox->boxes[0].prompt.rfind("右歯面の歯形形状計算でエラーが発生しました。", 0), 0u);
  EXPECT_TRUE(At("U6").IsNumber());
  EXPECT_TRUE(At("V16").IsNumber());
  for (const char* cell : {"W6", "X6", "W16", "X16"}) EXPECT_TRUE(At(cell).IsEmpty()) << cell;
  EXPECT_TRUE(ws->ProtectContents());
}

TEST_F(ProfileSheet, ErrorOfTheGenerationEndsInTheFailureReport) {
  InstallCalcGeneration(nullptr);  // no driver: 91, its reason in errMsg
  msgbox->answers = {host::vbOK};
  Run();
  ASSERT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_EQ(msgbox->boxes[0].prompt, "創成位置の計算機能は利用できません。\r\n計算を中止します。");
  EXPECT_EQ(msgbox->boxes[0].style, 16);
  EXPECT_TRUE(At("D25").IsEmpty());

  // A set-up check that showed its own message: no second box.
  InstallCalcGeneration([]() -> krv::Value {
    throw krv::RuntimeError::Announced(9999, "checked");
  });
  Run();
  EXPECT_EQ(msgbox->boxes.size(), 1u);
  EXPECT_TRUE(At("D25").IsEmpty());
}

// ---- The point table's layout ---------------------------------------------------------------

struct CaptionCase {
  const char* name;
  double tip, end, start;
  // Expected captions: row, text, colour of the line under the row.
  std::vector<std::tuple<int, std::string, int32_t>> captions;
};

class ProfileTableLayout : public ProfileSheet,
                           public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(ProfileTableLayout, FramesCaptionsAndFormats) {
  const CaptionCase& c = GetParam();
  // Seven positions: 66, 65.5, 65, 64, 63, 62, 61.
  positions = Positions({66, 65.5, 65, 64, 63, 62, 61});
  SetRolls(c.tip, c.end, c.start);
  Run();
  ExpectOk(0);
  // Side label.
  const host::RangeRef q = ws->Range("Q6");
  EXPECT_EQ(Str("Q6"), "歯先側");
  EXPECT_TRUE(q->MergeCells());
  EXPECT_EQ(q->MergeArea()->Address(), "$Q$6:$Q$12");
  EXPECT_EQ(q->Orientation(), -4166);
  // Frame: medium left, right and bottom; U:V framed medium; thin continuous inside.
  EXPECT_EQ(ws->Range("Q8")->Borders(host::xlEdgeLeft)->Weight(), host::xlMedium);
  EXPECT_EQ(ws->Range("X8")->Borders(host::xlEdgeRight)->Weight(), host::xlMedium);
  EXPECT_EQ(ws->Range("S12")->Borders(host::xlEdgeBottom)->Weight(), host::xlMedium);
  EXPECT_EQ(ws->Range("U9")->Borders(host::xlEdgeLeft)->Weight(), host::xlMedium);
  EXPECT_EQ(ws->Range("V9")->Borders(host::xlEdgeRight)->Weight(), host::xlMedium);
  EXPECT_EQ(ws->Range("S9")->Borders(host::xlEdgeRight)->LineStyle(), host::xlContinuous);
  EXPECT_NE(ws->Range("S9")->Borders(host::xlEdgeRight)->Weight(), host::xlMedium);
  EXPECT_EQ(ws->Range("S13")->Borders(host::xlEdgeBottom)->LineStyle(), host::xlLineStyleNone);
  // Number formats.
  EXPECT_EQ(ws->Range("S6")->NumberFormat(), "0.000");
  EXPECT_EQ(ws->Range("T12")->NumberFormat(), "0.000");
  EXPECT_EQ(ws->Range("U6")->NumberFormat(), "0.0000");
  EXPECT_EQ(ws->Range("X12")->NumberFormat(), "0.0000");
  EXPECT_EQ(ws->Range("R6")->NumberFormat(), "General");
  // Captions: exactly the expected ones.
  for (int row = 6; row <= 12; ++row) {
    const std::string y = "Y" + std::to_string(row);
    const auto it = std::find_if(c.captions.begin(), c.captions.end(),
                                 [&](const auto& e) { return std::get<0>(e) == row; });
    if (it == c.captions.end()) {
      if (!ws->Range(y)->MergeCells() || ws->Range(y)->MergeArea()->Row() == row) {
        EXPECT_TRUE(ws->Range(y)->GetValue().IsEmpty()) << y;
      }
      continue;
    }
    EXPECT_EQ(Str(y), std::get<1>(*it)) << y;
    EXPECT_EQ(ws->Range(y)->MergeArea()->Address(),
              "$Y$" + std::to_string(row) + ":$Y$" + std::to_string(row + 1));
    const host::BorderRef line = ws->Range("R" + std::to_string(row))->Borders(host::xlEdgeBottom);
    EXPECT_EQ(line->Color(), std::get<2>(*it)) << y;
    EXPECT_EQ(line->Weight(), host::xlMedium) << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Captions, ProfileTableLayout,
    ::testing::Values(
        // Tip at the first row's diameter: row 6. End equal to a row's diameter (65 is row 8's):
        // captioned one row lower than the pair it ends. Start at the last row's: none.
        CaptionCase{"Boundaries", 66, 65, 61,
                    {{6, "有効歯先径 (φ66.)", 255}, {8, "歯形判定終了径 (φ65.)", 16711935}}},
        // End and start between rows 9 and 10 (64 > d ≥ 63): the later test wins.
        CaptionCase{"TwoBetweenOnePair", 65.8, 63.8, 63.2,
                    {{6, "有効歯先径 (φ65.8)", 255}, {9, "歯形判定開始径 (φ63.2)", 16711680}}}),
    krv::test::CaseName());

TEST_F(ProfileSheet, ClearProfileResultTableEmptiesTheTableOnly) {
  Run();
  const double crowning = Num("D25");
  EXPECT_EQ(CallExport(Export("ProfileModificationSheet_ClearProfileResultTable")).status,
            frame::kOk);
  for (const char* cell : {"Q6", "R6", "U16", "X16", "Y6"}) EXPECT_TRUE(At(cell).IsEmpty()) << cell;
  EXPECT_FALSE(ws->Range("Q6")->MergeCells());
  EXPECT_EQ(ws->Range("S6")->NumberFormat(), "General");
  EXPECT_EQ(ws->Range("Q8")->Borders(host::xlEdgeLeft)->LineStyle(), host::xlLineStyleNone);
  EXPECT_EQ(Num("D25"), crowning);
  EXPECT_EQ(Num("E5"), -0.015);
  EXPECT_TRUE(ws->ProtectContents());
  // Again on the empty table: still protected, nothing to see.
  ClearProfileResultTable();
  EXPECT_TRUE(At("R6").IsEmpty());
  EXPECT_TRUE(ws->ProtectContents());
}

TEST_F(ProfileSheet, TwoHundredNinetySixPositionsAreWrittenInFull) {
  positions = Positions(EqualRollSteps(296));
  Run();
  ExpectOk(0);
  EXPECT_EQ(Num("R301"), 296);
  EXPECT_TRUE(At("X301").IsNumber());
  EXPECT_EQ(ws->Range("Q6")->MergeArea()->Address(), "$Q$6:$Q$301");
  EXPECT_TRUE(At("R302").IsEmpty());
}

/// A point array of n rows (0 To n − 1, 0 To 5): point numbers and falling diameters.
krv::Value PointRows(int32_t n) {
  krv::Array p = krv::Array::Matrix(0, n - 1, 0, 5);
  for (int32_t i = 0; i < n; ++i) {
    p(i, 0) = static_cast<double>(i + 1);
    p(i, 1) = 66 - i * 1e-4;
    for (int32_t c = 2; c <= 5; ++c) p(i, c) = 0.0;
  }
  return krv::Value(std::move(p));
}

TEST_F(ProfileSheet, TheTableEndIsA16BitRowAndOverflowsBeforeAnythingIsWritten) {
  // The table's last row 6 + k + n is Integer arithmetic on the two counts: row 32767 is the
  // last it can end on; one more raises 6 before the sheet is unprotected.
  Run();
  ASSERT_EQ(Str("Q6"), "歯先側");
  struct Case {
    int16_t n, k;
    const char* why;
  };
  const Case overflowing[] = {{32763, -1, "6 − 1 + 32763 = 32768"},
                              {32762, 0, "6 + 0 + 32762 = 32768: the root-side row"},
                              {1, 32761, "6 + 32761 + 1 = 32768: root-side rows alone"}};
  for (const Case& c : overflowing) {
    SCOPED_TRACE(c.why);
    int16_t n = c.n, k = c.k;
    EXPECT_RUNTIME_ERROR(LayoutProfileTable(n, k, PointRows(7)), krv::err::kOverflow);
    EXPECT_TRUE(ws->ProtectContents());
    EXPECT_EQ(ws->Range("Q6")->MergeArea()->Address(), "$Q$6:$Q$16");
    EXPECT_EQ(Num("R16"), 11);
  }
  // 6 − 1 + 32762 = 32767: the table fills the sheet down to row 32767.
  int16_t n = 32762, k = -1;
  LayoutProfileTable(n, k, PointRows(n));
  EXPECT_EQ(ws->Range("Q6")->MergeArea()->Address(), "$Q$6:$Q$32767");
  EXPECT_EQ(Num("R32767"), 32762);
  EXPECT_TRUE(ws->ProtectContents());
}

TEST_F(ProfileSheet, ScaleProfileLRChartsWritesTheChartsSheetWhicheverIsActive) {
  AddChart("wsProfileModification", "profL", {-1, 1, 0, 10});
  AddChart("wsProfileModification", "profR", {-1, 1, 0, 10});
  ws->Protect();
  Run();
  Sheet("wsMenu")->Select();  // another sheet active
  EXPECT_EQ(CallExport(Export("ProfileModificationSheet_ScaleProfileLRCharts")).status,
            frame::kOk);
  // T from Roll(66) down to Roll(61), U and W within −0.015..0.002.
  const double v_min = std::floor(Roll(61)) - 1, v_max = std::floor(Roll(66)) + 2;
  const double x_min = (std::floor(100 * -0.015) - 2) / 100;
  const double x_max = (std::floor(100 * 0.002) + 3) / 100;
  for (const char* name : {"profL", "profR"}) {
    const host::ChartRef chart = ws->ChartObjects(name)->Chart();
    test::ExpectWindow(WindowOf(chart), {x_min, x_max, v_min, v_max}, name);
  }
  EXPECT_TRUE(ws->ProtectContents());
}

}  // namespace
}  // namespace krv::modification
