// Application.WorksheetFunction over ranges and arrays.
#include "tests/workbench/Fixture.h"

#include "tests/support/Assertions.h"

namespace krv::workbench::test {
namespace {

struct WorksheetFunctionTest : BookTest {
  host::WorksheetFunctionRef wf = app->WorksheetFunction();
  void SetUp() override {
    // A1:A7 = 3, "12", TRUE, #VALUE!, blank, -8.5, "" (a formula's empty text).
    At("A1")->SetValue(krv::Value(3.0));
    At("A2")->SetValue(krv::Value("12"));
    At("A3")->SetValue(krv::Value(true));
    At("A4")->SetValue(krv::Value::Error(krv::kErrValue));
    At("A6")->SetValue(krv::Value(-8.5));
    At("A7")->SetFormula("=\"\"");
  }
};

TEST_F(WorksheetFunctionTest, CountCountsNumbersOnly) {
  EXPECT_EQ(wf->Count(krv::Value(At("A1:A7"))), 2);  // 3 and -8.5
}

TEST_F(WorksheetFunctionTest, CountACountsNonBlankCellsEmptyTextIncluded) {
  EXPECT_EQ(wf->CountA(krv::Value(At("A1:A7"))), 6);  // every cell but the blank A5
}

TEST_F(WorksheetFunctionTest, MaxMinIgnoreTextAndBlanks) {
  EXPECT_EQ(wf->Max(krv::Value(At("A1:A3"))), 3.0);  // "12" and TRUE are not numbers here
  EXPECT_EQ(wf->Min(krv::Value(At("A5:A7"))), -8.5);
  EXPECT_RUNTIME_ERROR(wf->Max(krv::Value(At("A1:A7"))), 1004);  // the #VALUE! cell
  EXPECT_EQ(wf->Max(krv::Value(At("C1:C9"))), 0.0);  // no number at all
  EXPECT_EQ(wf->Max(krv::Value(2.0), krv::Value(5.0)), 5.0);
  EXPECT_EQ(wf->Min(krv::Value(2.0), krv::Value(5.0)), 2.0);
  krv::Array v = krv::Array::Vector(0, 2);
  v(0) = krv::Value(1.5);
  v(1) = krv::Value(-4.0);
  v(2) = krv::Value(0.5);
  EXPECT_EQ(wf->Min(krv::Value(v)), -4.0);
}

TEST_F(WorksheetFunctionTest, RoundUpAndDown) {
  EXPECT_EQ(wf->RoundUp(2.1, 0), 3.0);
  EXPECT_EQ(wf->RoundUp(-2.1, 0), -3.0);     // away from zero
  EXPECT_EQ(wf->RoundDown(1.23456, 4), 1.2345);
  EXPECT_EQ(wf->RoundDown(0.29 * 100, 0), 29.0);  // 28.999999999999996 taken at 15 digits
}

TEST_F(WorksheetFunctionTest, TransposeGivesOneBasedSwappedBlock) {
  krv::Array a = Numbered(0, 1, 3, 5);  // 2 x 3, odd bounds
  a(1, 4) = krv::Value();               // Empty stays Empty
  const krv::Array t = wf->Transpose(krv::Value(a));
  EXPECT_EQ(t.LBound(1), 1);
  EXPECT_EQ(t.UBound(1), 3);
  EXPECT_EQ(t.LBound(2), 1);
  EXPECT_EQ(t.UBound(2), 2);
  EXPECT_EQ(t(3, 1).AsDouble(), 5.0);   // a(0, 5)
  EXPECT_TRUE(t(2, 2).IsEmpty());       // a(1, 4)
  const krv::Array column = wf->Transpose(krv::Value(At("A1:A2")));
  EXPECT_EQ(column.UBound(1), 1);
  EXPECT_EQ(column.UBound(2), 2);
}

}  // namespace
}  // namespace krv::workbench::test
