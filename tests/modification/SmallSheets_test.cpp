// The measurement input sheet's derive commands and the adjustment sheet's thickness block:
// the change event as the host raises it (events on), the kinds, switches, texts that are no
// kind, changes elsewhere, events off, an error inside, the copy from the hob sheet.
#include <cmath>
#include <string>

#include "host/Application.h"
#include "host/Constants.h"
#include "modification/AdjustNcOutputSheet.h"
#include "modification/MeasurementInputSheet.h"
#include "runtime/Errors.h"
#include "tests/modification/SheetFixture.h"
#include "tests/support/ParamNames.h"
#include "host/Form.h"
#include "host/SheetControl.h"

namespace krv::modification {
namespace {

using test::CallExport;

// ---- Measurement input -----------------------------------------------------------------------

class MeasurementInput : public test::SheetFixture {
 protected:
  // Each test starts from the chart fixture's set-up with the measurement input sheet fetched once
  // into ws, so the helpers below read and check that sheet only.
  void SetUp() override {
    SheetFixture::SetUp();
    ws = Sheet("wsMeasurementInput");
  }
  double Num(const char* a) { return krv::ToDouble(ws->Range(a)->GetValue()); }
  // Runs the export as the host would and requires the kOk status; the export name is streamed
  // into the failure so a broken command is named.
  void Call(const char* name) { EXPECT_EQ(CallExport(Export(name)).status, frame::kOk) << name; }
  std::shared_ptr<workbench::Worksheet> ws;
};

// One row of the derive table: the two inputs a and b go to U19 and U20, and d18 to d23 are the
// values expected in D18, D19, D21, D22 and D23.
struct DeriveCase {
  const char* name;
  krv::Value a, b;
  double d18, d19, d21, d22, d23;
};
class Derive : public MeasurementInput, public ::testing::WithParamInterface<DeriveCase> {};

// Both exports run in sequence over the same inputs, so each case checks the two-point and
// three-point results together.
TEST_P(Derive, TwoAndThreePointValues) {
  const DeriveCase& c = GetParam();
  SetCells("wsMeasurementInput", {{"U19", c.a}, {"U20", c.b}});
  // D18 and D23 are first set to 9 so that a command that writes nothing fails the check even
  // where the expected value is 0, as in the Empty case.
  SetCells("wsMeasurementInput", {{"D18", krv::Value(9.0)}, {"D23", krv::Value(9.0)}});
  Call("wsMeasurementInput_DeriveTwoPointValues");
  Call("wsMeasurementInput_DeriveThreePointValues");
  // The closed forms: (b − a)/2, −(a + b)/2, 0.75(b − a), −a/2, −(a + 3b)/4.
  EXPECT_NEAR(Num("D18"), c.d18, 1e-15);
  EXPECT_NEAR(Num("D19"), c.d19, 1e-15);
  EXPECT_NEAR(Num("D21"), c.d21, 1e-15);
  EXPECT_NEAR(Num("D22"), c.d22, 1e-15);
  EXPECT_NEAR(Num("D23"), c.d23, 1e-15);
  // The result must be stored as a number, not text, even when both inputs are empty.
  EXPECT_TRUE(ws->Range("D18")->GetValue().IsNumber());
  // The commands must leave the sheet protected after writing its locked cells.
  EXPECT_TRUE(ws->ProtectContents());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Derive,
    ::testing::Values(
        DeriveCase{"Example", krv::Value(0.02), krv::Value(-0.01), -0.015, -0.005, -0.0225, -0.01,
                   0.0025},
        DeriveCase{"Equal", krv::Value(0.004), krv::Value(0.004), 0, -0.004, 0, -0.002, -0.004},
        DeriveCase{"Empty", krv::Value(), krv::Value(), 0, 0, 0, 0, 0},
        DeriveCase{"Template", krv::Value(0.008), krv::Value(-0.004), -0.006, -0.002, -0.009,
                   -0.004, 0.001}),
    krv::test::CaseName());

TEST_F(MeasurementInput, LeadMeasuringDiameters) {
  // E7 = E8 = 0: D27 is D11 itself; otherwise the diameter at the mean roll length.
  SetCells("wsMeasurementInput", {{"D7", krv::Value(61.0)}, {"D8", krv::Value(65.0)},
                                  {"E7", krv::Value(0.0)}, {"E8", krv::Value(0.0)},
                                  {"D11", krv::Value(58.0)}});
  // With both roll lengths zero, D26 and D28 are copies of D7 and D8 and D27 comes out as D11.
  Call("wsMeasurementInput_DeriveLeadMeasDiameters");
  EXPECT_EQ(Num("D26"), 61);
  EXPECT_NEAR(Num("D27"), 58, 1e-12);
  EXPECT_EQ(Num("D28"), 65);
  SetCells("wsMeasurementInput", {{"E7", krv::Value(9.0)}, {"E8", krv::Value(15.0)}});
  Call("wsMeasurementInput_DeriveLeadMeasDiameters");
  // Traced: the mean roll length is (9 + 15)/2 = 12 and D11/2 = 29, so D27 = 2·√(12² + 29²).
  EXPECT_NEAR(Num("D27"), 2 * std::hypot(12.0, 29.0), 1e-12);
}

// Each command must fail with a type mismatch before writing, so the 7s placed in its output cells
// survive; U20 holds "abc" for the derive commands and D11 holds "x" for the lead diameters.
TEST_F(MeasurementInput, TextInputWritesNothing) {
  SetCells("wsMeasurementInput", {{"U19", krv::Value(0.02)}, {"U20", krv::Value("abc")},
                                  {"D18", krv::Value(7.0)}, {"D21", krv::Value(7.0)},
                                  {"D11", krv::Value("x")}, {"D26", krv::Value(7.0)}});
  EXPECT_RUNTIME_ERROR(DeriveTwoPointValues(), krv::err::kTypeMismatch);
  EXPECT_RUNTIME_ERROR(DeriveThreePointValues(), krv::err::kTypeMismatch);
  EXPECT_RUNTIME_ERROR(DeriveLeadMeasDiameters(), krv::err::kTypeMismatch);
  EXPECT_EQ(Num("D18"), 7);
  EXPECT_EQ(Num("D21"), 7);
  EXPECT_EQ(Num("D26"), 7);
}

// ---- Adjustment sheet --------------------------------------------------------------------------

struct Look {
  // The texts of the three label cells B12 to B14, then C14's fill and font colours and the
  // diagonal-down line styles of B14 and C14.
  std::string b12, b13, b14;
  int32_t fill, font, diagonal_b14, diagonal_c14;
};

class Adjustment : public test::SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    ws = Sheet("wsAdjustNcOutput");
    // The sheet's change event as the host raises it: through the export of its name.
    ws->SetChangeHandler([](const host::RangeRef& target) {
      EXPECT_EQ(CallExport(Export("wsAdjustNcOutput_Worksheet_Change"), krv::ObjectRef(target))
                    .status,
                frame::kOk);
    });
    ws->Activate();
  }
  void TearDown() override {
    // The handler is cleared before the base tear-down so no change made while tearing down
    // reaches an export.
    ws->SetChangeHandler(nullptr);
    SheetFixture::TearDown();
  }
  /// The user types `kind` into C11 and the selection stays there.
  void TypeKind(const krv::Value& kind) {
    ws->Range("C11")->Select();
    ws->Unprotect();  // C11 is an unlocked cell; the write is the user's
    // Protect is called with events off and the earlier event state is then put back, so the
    // following write runs with whatever event setting the test has left.
    const bool events = stand_in->EnableEvents();
    stand_in->SetEnableEvents(false);
    ws->Protect();
    stand_in->SetEnableEvents(events);
    // The value is written only after C11 is selected, so the change arrives with C11 as the
    // active cell.
    ws->Range("C11")->SetValue(kind);
  }
  std::string Text(const char* a) { return krv::ToTextOrEmpty(ws->Range(a)->GetValue()); }
  Look Current() {
    return {Text("B12"),
            Text("B13"),
            Text("B14"),
            ws->Range("C14")->Interior()->Color(),
            ws->Range("C14")->Font()->Color(),
            ws->Range("B14")->Borders(host::xlDiagonalDown)->LineStyle(),
            ws->Range("C14")->Borders(host::xlDiagonalDown)->LineStyle()};
  }
  // Besides the looks, the handler must leave the sheet protected and events on after every
  // change.
  void ExpectLook(const Look& want, const char* why) {
    SCOPED_TRACE(why);
    const Look got = Current();
    EXPECT_EQ(got.b12, want.b12);
    EXPECT_EQ(got.b13, want.b13);
    EXPECT_EQ(got.b14, want.b14);
    EXPECT_EQ(got.fill, want.fill);
    EXPECT_EQ(got.font, want.font);
    EXPECT_EQ(got.diagonal_b14, want.diagonal_b14);
    EXPECT_EQ(got.diagonal_c14, want.diagonal_c14);
    EXPECT_TRUE(ws->ProtectContents());
    EXPECT_TRUE(stand_in->EnableEvents());
  }
  std::shared_ptr<workbench::Worksheet> ws;
};

// Colours are packed as red + 256·green + 65536·blue, so kGrey is the grey with all three parts at
// 166.
constexpr int32_t kGrey = 166 + 256 * 166 + 65536 * 166;
constexpr int32_t kRose = 230 + 256 * 184 + 65536 * 183;
const Look kObd{" 現在のOBD", " 狙いのOBD", "\u3000 \u3000ﾎﾞｰﾙ径", kRose, 0,
                            host::xlLineStyleNone, host::xlLineStyleNone};
const Look kSpan{" 現在のﾏﾀｷﾞ歯厚", " 狙いのﾏﾀｷﾞ歯厚", "\u3000\u3000 ﾏﾀｷﾞ枚数", kRose, 0,
                             host::xlLineStyleNone, host::xlLineStyleNone};
// For the two shift-coefficient kinds B14 is empty and C14 gets the same fill and font colour plus
// diagonal lines on both cells.
const Look kNormal{" 現在の歯直転位係数", " 狙いの歯直転位係数", "", kGrey, kGrey,
                               host::xlContinuous, host::xlContinuous};
const Look kTransverse{" 現在の軸直転位係数", " 狙いの軸直転位係数", "", kGrey, kGrey,
                                   host::xlContinuous, host::xlContinuous};

// Kinds are switched directly from one to another, so each look must fully replace the previous
// one.
TEST_F(Adjustment, EachKindAndTheSwitchesBetweenThem) {
  TypeKind(krv::Value("OBD"));
  ExpectLook(kObd, "OBD");
  TypeKind(krv::Value("歯直転位係数"));
  ExpectLook(kNormal, "OBD to 歯直転位係数");
  TypeKind(krv::Value("ﾏﾀｷﾞ歯厚"));
  ExpectLook(kSpan, "to ﾏﾀｷﾞ歯厚");
  TypeKind(krv::Value("軸直転位係数"));
  ExpectLook(kTransverse, "to 軸直転位係数");
}

TEST_F(Adjustment, TextsThatAreNoKindChangeNothing) {
  TypeKind(krv::Value("OBD"));
  // Only an exact kind text counts: lower case, full-width letters, a trailing space and the empty
  // string all leave the OBD look in place.
  for (const char* text : {"obd", "ＯＢＤ", "OBD ", ""}) {
    TypeKind(krv::Value(text));
    ExpectLook(kObd, text);
  }
}

// A change to a cell other than C11 is ignored, and a write made while events are off raises no
// handler at all.
TEST_F(Adjustment, ChangeElsewhereOrEventsOffChangeNothing) {
  TypeKind(krv::Value("OBD"));
  ws->Range("C12")->SetValue(krv::Value(70.0));
  ExpectLook(kObd, "C12 changed");
  stand_in->SetEnableEvents(false);
  ws->Range("C11")->SetValue(krv::Value("歯直転位係数"));
  stand_in->SetEnableEvents(true);
  ExpectLook(kObd, "written with events off");
}

TEST_F(Adjustment, FixedAddressesWhateverTheActiveCell) {
  // A paste over C11:C13 with the selection elsewhere: the block follows C11.
  ws->Range("A1")->Select();
  // The array is filled as three rows of one column, so the kind lands in C11 and the two numbers
  // in C12 and C13 with A1 still selected.
  krv::Array paste = krv::Array::Matrix(1, 3, 1, 1);
  paste(1, 1) = krv::Value("ﾏﾀｷﾞ歯厚");
  paste(2, 1) = krv::Value(20.0);
  paste(3, 1) = krv::Value(20.1);
  ws->Range("C11:C13")->SetValue(krv::Value(std::move(paste)));
  ExpectLook(kSpan, "paste");
}

TEST_F(Adjustment, ErrorInsideRestoresEventsAndProtection) {
  // A changed range of another sheet cannot be intersected with C11: the host's 1004.
  const host::RangeRef elsewhere = Sheet("wsMenu")->Range("C11");
  // The handler is called directly with a range on another sheet; it must fail with 1004 yet still
  // turn events back on and protect the sheet again.
  EXPECT_RUNTIME_ERROR(OnThicknessKindChange(elsewhere), 1004);
  EXPECT_TRUE(stand_in->EnableEvents());
  EXPECT_TRUE(ws->ProtectContents());
}

TEST_F(Adjustment, CopyFromHobSheetWithAnotherActiveCell) {
  TypeKind(krv::Value("歯直転位係数"));
  ws->Range("E20")->Select();
  // Events are turned off beforehand to show that the copy does not depend on the state it finds.
  stand_in->SetEnableEvents(false);  // whatever was left: the copy runs with events on
  EXPECT_EQ(CallExport(Export("wsAdjustNcOutput_CopyFromHobSheet")).status, frame::kOk);
  // The template's hob sheet: kind "OBD", finished 67.7794, ball 3.5.
  EXPECT_EQ(Text("C11"), "OBD");
  // C12 and C13 both receive the hob sheet's finished value.
  EXPECT_EQ(krv::ToDouble(ws->Range("C12")->GetValue()), 67.7794);
  EXPECT_EQ(krv::ToDouble(ws->Range("C13")->GetValue()), 67.7794);
  EXPECT_EQ(krv::ToDouble(ws->Range("C14")->GetValue()), 3.5);
  // Once the copy has ended, the event setting is back to the one it found, which here is off.
  EXPECT_FALSE(stand_in->EnableEvents());  // put back as found
  stand_in->SetEnableEvents(true);
  // The OBD look is already in place because events were on during the copy, so writing C11 raised
  // the handler.
  ExpectLook(kObd, "copied");
}

TEST_F(Adjustment, IsIntersectAndTheDeviationSheet) {
  // A1:C11 contains C11 while A1:B11 stops one column short.
  EXPECT_TRUE(IsIntersect(ws->Range("A1:C11"), ws->Range("C11")));
  EXPECT_FALSE(IsIntersect(ws->Range("A1:B11"), ws->Range("C11")));
  const auto call = CallExport(Export("wsAdjustNcOutput_IsIntersect"),
                               krv::ObjectRef(ws->Range("C11:D12")),
                               krv::ObjectRef(ws->Range("D12")));
  EXPECT_EQ(call.status, frame::kOk);
  EXPECT_TRUE(krv::CBool(call.result));
  // The export must both activate the deviation sheet and leave it visible.
  EXPECT_EQ(CallExport(Export("wsAdjustNcOutput_ShowDeviationCalcSheet")).status, frame::kOk);
  EXPECT_EQ(stand_in->ActiveSheet()->Name(), "各ｽﾞﾚ量の計算");
  EXPECT_EQ(stand_in->ActiveSheet()->Visible(), host::xlSheetVisible);
}

}  // namespace
}  // namespace krv::modification

namespace krv::modification {
namespace {

// ---- The template's layout of the four sheets ------------------------------------------------

TEST(ModificationTemplate, ProtectionInputsChartsAndSample) {
  // Builds a fresh application from the template, with no fixture, so the layout is checked as it
  // ships.
  const auto app = workbench::MakeTemplate("/tmp/krv-modification-template");
  // Looks a sheet up by code name; the cast gives null for a sheet that is not a worksheet, which
  // the ASSERT in the loop catches.
  auto sheet = [&](const char* code_name) {
    return std::dynamic_pointer_cast<workbench::Worksheet>(
        app->Book()->WorksheetByCodeName(code_name));
  };
  struct Expect {
    const char* sheet;
    std::vector<const char*> unlocked, locked;
  };
  // For each protected sheet, some cells the user may type into and some cells that hold formulas
  // or labels.
  const Expect expects[] = {
      {"wsProfileModification", {"C5", "C7", "E5", "F7", "C10", "D11"},
       {"D5", "C12", "D20", "F28", "Q6", "Y1006"}},
      {"wsLeadModification", {"E5", "F8", "U4", "U7", "U10", "U11", "U26", "U28"},
       {"E16", "F17", "E25", "F27", "U8"}},
      {"wsMeasurementInput", {"D6", "D10", "U19", "U20", "D18", "D19", "D21", "D23", "D26", "D28"},
       {"D11", "E7", "E8", "D20"}},
      {"wsAdjustNcOutput", {"C4", "C11", "C14"}, {"O5", "O8", "B12", "B14"}},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.sheet);
    const auto ws = sheet(e.sheet);
    ASSERT_TRUE(ws);
    EXPECT_TRUE(ws->ProtectContents());
    for (const char* a : e.unlocked) EXPECT_FALSE(ws->Range(a)->Locked()) << a;
    for (const char* a : e.locked) EXPECT_TRUE(ws->Range(a)->Locked()) << a;
  }
  // The measurement data sheet is the only one of the sheets checked that is left unprotected.
  EXPECT_FALSE(sheet("wsMeasurementData")->ProtectContents());
  // Formulas: roll lengths and base diameter through the library's BaseDiameter, the gear
  // from the hob sheet.
  EXPECT_EQ(sheet("wsProfileModification")->Range("D5")->Formula(),
            "=SQRT((C5/2)^2-(BaseDiameter('ホブ創成図'!C5,'ホブ創成図'!C6,'ホブ創成図'!C7,"
            "'ホブ創成図'!C8)/2)^2)");
  EXPECT_EQ(sheet("wsAdjustNcOutput")->Range("O7")->Formula(), "='ホブ創成図'!C7");
  // O5 is a stored value of 30, while O7 just above it is a formula that follows the hob sheet.
  EXPECT_EQ(krv::ToDouble(sheet("wsAdjustNcOutput")->Range("O5")->GetValue()), 30);
  EXPECT_EQ(sheet("wsMeasurementInput")->Range("E8")->Formula(), "=SQRT((D8/2)^2-(D11/2)^2)");
  // Charts and the check box.
  for (const char* name : {"profL", "profR"})
    EXPECT_EQ(sheet("wsProfileModification")->ChartObjects(name)->Name(), name);
  for (const char* name : {"prof1", "prof4", "lead1", "lead4"})
    EXPECT_EQ(sheet("wsLeadModification")->ChartObjects(name)->Name(), name);
  // The reflect check box ships unchecked.
  EXPECT_FALSE(krv::CBool(
      sheet("wsLeadModification")->OLEObjects("CheckBox_reflectPA")->Object()->Value()));
  // The sample.
  EXPECT_EQ(krv::ToDouble(sheet("wsProfileModification")->Range("C7")->GetValue()), 61);
  EXPECT_EQ(krv::ToDouble(sheet("wsProfileModification")->Range("F7")->GetValue()), 0.002);
  EXPECT_EQ(krv::ToDouble(sheet("wsLeadModification")->Range("U28")->GetValue()), -16);
  EXPECT_EQ(krv::ToDouble(sheet("wsMeasurementInput")->Range("U20")->GetValue()), -0.004);
  EXPECT_EQ(krv::ToText(sheet("wsAdjustNcOutput")->Range("C4")->GetValue()), "RH");
}

}  // namespace
}  // namespace krv::modification
