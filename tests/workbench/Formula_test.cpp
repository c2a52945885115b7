// Formula cells: the evaluator and recalculation in dependency order.
#include "tests/workbench/Fixture.h"

#include <cmath>
#include <numbers>

#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "tests/support/Assertions.h"
#include "workbench/Formula.h"
#include "workbench/Workbook.h"

namespace krv::workbench::test {
namespace {

// Each Eval writes its formula into Z1 and reads the value back, so the cases run one after
// another in the same cell. The cases read Z2 for a blank cell, because a formula in Z1 that reads
// Z1 would be refused as a cycle.
struct FormulaTest : BookTest {
  krv::Value Eval(const char* formula) {
    At("Z1")->SetFormula(formula);
    return At("Z1")->GetValue();
  }
};

// Worked precedence: =-2^2 negates first, giving (-2)^2 = 4. =2^3^2 groups from the left, giving
// 8^2 = 64. =10-4-3 is (10-4)-3 = 3.
TEST_F(FormulaTest, OperatorsAndPrecedence) {
  struct Case { const char* formula; double value; const char* why; };
  const Case cases[] = {
      {"=1+2*3", 7, "* before +"},
      {"=(1+2)*3", 9, "parentheses"},
      {"=-2^2", 4, "unary minus binds tighter than ^, as in the host"},
      {"=2^3^2", 64, "^ is left-associative: (2^3)^2"},
      {"=10-4-3", 3, "- is left-associative"},
      {"=\"12\"*2", 24, "numeric text is a number in arithmetic"},
      {"=TRUE+1", 2, "TRUE is 1 in arithmetic"},
      {"=1.5E3/ 3", 500, "exponent form and blanks"},
      {"=Z2+1", 1, "a blank cell is 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Exact equality holds here because every expected value is an integer or 500, all exactly
    // representable as doubles.
    EXPECT_EQ(Eval(c.formula).AsDouble(), c.value);
  }
}

// & turns each operand into text: 1.5 becomes "1.5" and TRUE becomes "TRUE". Inside a literal, a
// doubled quote stands for one quote character.
TEST_F(FormulaTest, TextsComparisonsAndLogic) {
  EXPECT_EQ(Eval("=\"a\"&1.5&TRUE").AsString(), "a1.5TRUE");
  EXPECT_EQ(Eval("=\"say \"\"hi\"\"\"").AsString(), "say \"hi\"");
  struct Case { const char* formula; bool value; };
  const Case cases[] = {
      {"=\"abc\"=\"ABC\"", true},  // texts compare without case
      {"=1<\"a\"", true},          // numbers sort before texts
      {"=\"b\">\"a\"", true},      {"=2<>2", false}, {"=3>=3", true}, {"=Z2=0", true},
      {"=AND(TRUE,1)", true},      {"=OR(FALSE,0)", false}, {"=NOT(0)", true},
      {"=IF(FALSE,1)", false},
  };
  // IF with only two arguments and a false condition yields FALSE, which is why =IF(FALSE,1) is
  // among the boolean cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(Eval(c.formula).AsBoolean(), c.value);
  }
  EXPECT_EQ(Eval("=IF(1>2,\"a\",\"b\")").AsString(), "b");
}

// The double nearest 2.675 lies slightly below it, so rounding that raw double would give 2.67.
// Rounding on the 15-digit value gives 2.68.
TEST_F(FormulaTest, HostFunctions) {
  constexpr double pi = std::numbers::pi;
  struct Case { const char* formula; double value; const char* why; };
  const Case cases[] = {
      {"=ROUND(2.675,2)", 2.68, "half away from zero on the 15-digit value"},
      {"=ROUND(-2.5,0)", -3, "away from zero below zero too"},
      {"=ROUND(1234,-2)", 1200, "negative digits"},
      {"=ROUNDUP(2.1,0)", 3, ""},        {"=ROUNDDOWN(-2.9,0)", -2, "toward zero"},
      {"=INT(-3.2)", -4, "floor"},       {"=ABS(-2)", 2, ""},
      {"=MAX(1,5,3)", 5, ""},            {"=MIN(4,-1)", -1, ""},
      {"=SUM(1,2,3.5)", 6.5, ""},        {"=PI()", pi, "the exact double of pi"},
      {"=DEGREES(PI())", 180, ""},       {"=RADIANS(180)", pi, ""},
      {"=SQRT(16)", 4, ""},              {"=ATAN2(1,1)", pi / 4, "x first"},
      {"=ATAN(1)", pi / 4, ""},          {"=ACOS(0)", pi / 2, ""},
  };
  // EXPECT_DOUBLE_EQ allows a few units in the last place, so results like ATAN2(1,1) against pi /
  // 4 pass without an exact match.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_DOUBLE_EQ(Eval(c.formula).AsDouble(), c.value) << c.why;
  }
  // sin 30° = 1/2, cos 60° = 1/2, tan 45° = 1; the radian conversion rounds in the last bit.
  EXPECT_NEAR(Eval("=SIN(RADIANS(30))").AsDouble(), 0.5, 1e-15);
  EXPECT_NEAR(Eval("=COS(RADIANS(60))").AsDouble(), 0.5, 1e-15);
  EXPECT_NEAR(Eval("=TAN(RADIANS(45))").AsDouble(), 1.0, 1e-15);
}

// Once an error appears, it flows through operators and functions alike. A1 holding =1/0 makes
// both A1+1 and MAX over A1:A3 show #DIV/0!. Text() shows the error's display form.
TEST_F(FormulaTest, ErrorsShowAndPropagate) {
  EXPECT_EQ(Eval("=1/0").AsError(), kErrDiv0);
  EXPECT_EQ(Eval("=SQRT(-1)").AsError(), kErrNum);
  EXPECT_EQ(Eval("=\"x\"+1").AsError(), krv::kErrValue);
  EXPECT_EQ(Eval("=A1:A2+1").AsError(), krv::kErrValue);  // a block is not a number
  At("A1")->SetFormula("=1/0");
  EXPECT_EQ(Eval("=A1+1").AsError(), kErrDiv0);
  EXPECT_EQ(Eval("=MAX(A1:A3)").AsError(), kErrDiv0);
  EXPECT_EQ(At("A1")->Text(), "#DIV/0!");
}

// A2 holds the text "7", which the range skips, so SUM gives 2 + (-1) = 1. A literal text in
// arithmetic, as in ="12"*2, converts instead.
TEST_F(FormulaTest, RangesInFunctionsTakeNumbersOnly) {
  At("A1")->SetValue(krv::Value(2.0));
  At("A2")->SetValue(krv::Value("7"));  // text in a range is skipped
  At("A3")->SetValue(krv::Value(-1.0));
  EXPECT_EQ(Eval("=SUM(A1:A3)").AsDouble(), 1.0);
  EXPECT_EQ(Eval("=MAX(A1:A3,5)").AsDouble(), 5.0);
  EXPECT_EQ(Eval("=MIN(A1:A3)").AsDouble(), -1.0);
}

// B1 and C1 exist before A1 has a value. Setting A1 to 5 yields B1 = 15 and C1 = 16. Setting A1 to
// 1 yields C1 = 4, which holds only if B1 is recalculated before C1.
TEST_F(FormulaTest, RecalculatesDependentsInOrder) {
  // Written out of order: C1 reads B1, which reads A1.
  At("C1")->SetFormula("=B1+1");
  At("B1")->SetFormula("=A1*3");
  At("A1")->SetValue(krv::Value(5.0));
  EXPECT_EQ(At("B1")->GetValue().AsDouble(), 15.0);
  EXPECT_EQ(At("C1")->GetValue().AsDouble(), 16.0);
  At("A1")->SetValue(krv::Value(1.0));
  EXPECT_EQ(At("C1")->GetValue().AsDouble(), 4.0);
  EXPECT_EQ(At("C1")->Formula(), "=B1+1");
}

// One tab name is quoted and the other is not, and both resolve. K24 × $B$3 is 2 × 3 = 6. Changing
// the other sheet's K24 to 10 recalculates A1 to 30.
TEST_F(FormulaTest, OtherSheetsByTabName) {
  app->Worksheets("メニュー画面")->Range("K24")->SetValue(krv::Value(2.0));
  app->Worksheets("ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ")->Range("B3")->SetValue(krv::Value(3.0));
  At("A1")->SetFormula("='メニュー画面'!K24*ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ!$B$3");
  EXPECT_EQ(At("A1")->GetValue().AsDouble(), 6.0);
  app->Worksheets("メニュー画面")->Range("K24")->SetValue(krv::Value(10.0));
  EXPECT_EQ(At("A1")->GetValue().AsDouble(), 30.0);
}

// A formula written to a block is read as written for its first cell. Each other row shifts the
// relative A1 by its offset, while $C$1 stays fixed. C1 is set after the formulas, yet B3 = 301 ×
// 2 = 602.
TEST_F(FormulaTest, RangeFormulaMovesRelativeReferences) {
  At("A1:A3")->SetValue(krv::Value(Numbered(1, 3, 1, 1)));  // 101, 201, 301
  At("B1:B3")->SetFormula("=A1*$C$1");
  At("C1")->SetValue(krv::Value(2.0));
  EXPECT_EQ(At("B3")->Formula(), "=A3*$C$1");
  EXPECT_EQ(At("B3")->GetValue().AsDouble(), 602.0);
}

// In manual mode, B1 keeps the 0 it computed while A1 was blank, until Calculate runs. The later
// write of 5 is picked up when switching back to automatic: 5 × 2 = 10.
TEST_F(FormulaTest, ManualCalculationWaitsForCalculate) {
  At("B1")->SetFormula("=A1*2");
  app->SetCalculation(host::xlCalculationManual);
  At("A1")->SetValue(krv::Value(4.0));
  EXPECT_EQ(At("B1")->GetValue().AsDouble(), 0.0);
  app->Calculate();
  EXPECT_EQ(At("B1")->GetValue().AsDouble(), 8.0);
  At("A1")->SetValue(krv::Value(5.0));
  app->SetCalculation(host::xlCalculationAutomatic);  // switching back recalculates
  EXPECT_EQ(At("B1")->GetValue().AsDouble(), 10.0);
}

// The function's result depends on state that no cell holds, so a cell write alone does not change
// it. AfterCommand recalculates only in automatic mode. An invalid mode such as 0 is refused with
// 1004 and leaves the mode unchanged.
TEST_F(FormulaTest, AfterCommandRecalculatesLibraryResultsWhenAutomatic) {
  double state = 1;  // stands for module state of the library that no cell shows
  stand_in->Book()->SetFunctionResolver([&](std::string_view) -> ExternalFunction {
    return [&](std::vector<krv::Value>&) { return krv::Value(state); };
  });
  At("A1")->SetFormula("=ModuleState()");
  state = 2;
  EXPECT_EQ(At("A1")->GetValue().AsDouble(), 1.0);  // no cell it reads has changed
  stand_in->AfterCommand();
  EXPECT_EQ(At("A1")->GetValue().AsDouble(), 2.0);
  app->SetCalculation(host::xlCalculationManual);
  state = 3;
  stand_in->AfterCommand();
  EXPECT_EQ(At("A1")->GetValue().AsDouble(), 2.0);
  EXPECT_RUNTIME_ERROR(app->SetCalculation(0), 1004);
  EXPECT_EQ(app->Calculation(), host::xlCalculationManual);
}

// A formula that would close a cycle is refused with 1004 when it is set. B1 keeps its value 7,
// and its Formula reads "7". A cell reading itself, directly or through a range that covers it,
// counts as a cycle.
TEST_F(FormulaTest, CyclesAreRefusedAndLeaveTheCellAsItWas) {
  At("B1")->SetValue(krv::Value(7.0));
  At("A1")->SetFormula("=B1+1");
  EXPECT_RUNTIME_ERROR(At("B1")->SetFormula("=A1"), 1004);
  EXPECT_EQ(At("B1")->GetValue().AsDouble(), 7.0);
  EXPECT_EQ(At("B1")->Formula(), "7");
  EXPECT_RUNTIME_ERROR(At("C1")->SetFormula("=C1+1"), 1004);     // itself
  EXPECT_RUNTIME_ERROR(At("D1")->SetFormula("=SUM(D1:D5)"), 1004);  // inside its own range
  // A formula replaced by a value stops depending.
  At("A1")->SetValue(krv::Value(1.0));
  At("B1")->SetFormula("=A1");
  EXPECT_EQ(At("B1")->GetValue().AsDouble(), 1.0);
}

// Each bad input is refused with 1004. The inputs cover a trailing operator, an unknown name, an
// unclosed call, an unknown sheet, too few arguments, an open quote, row 0, two operands with no
// operator, and an argument to PI.
TEST_F(FormulaTest, SyntaxErrorsAreHostErrors) {
  for (const char* bad : {"=1+", "=FOO", "=SUM(1", "=NoSheet!A1", "=IF(1)", "=\"open",
                          "=A0", "=1 2", "=PI(1)"}) {
    SCOPED_TRACE(bad);
    EXPECT_RUNTIME_ERROR(At("A1")->SetFormula(bad), 1004);
  }
  At("A1")->SetFormula("42");  // not a formula: typed input
  EXPECT_EQ(At("A1")->GetValue().AsDouble(), 42.0);
}

// The resolver maps a name to a callable. Returning an empty function means the name is unknown,
// which shows as #NAME?. A RuntimeError thrown by the function shows as #VALUE!, and an Empty
// result shows as 0.
TEST_F(FormulaTest, LibraryFunctionsThroughTheResolver) {
  std::vector<krv::Value> last_args;
  stand_in->Book()->SetFunctionResolver([&](std::string_view name) -> ExternalFunction {
    if (name == "HobMath_Twice") {
      return [&](std::vector<krv::Value>& args) {
        last_args = args;
        return krv::Value(2 * krv::ToDouble(args.at(0)));
      };
    }
    if (name == "HobMath_Fails") {
      return [](std::vector<krv::Value>&) -> krv::Value {
        throw RuntimeError(err::kDivisionByZero);
      };
    }
    if (name == "HobMath_Nothing") return [](std::vector<krv::Value>&) { return krv::Value(); };
    if (name == "HobMath_Block") {
      return [&](std::vector<krv::Value>& args) {
        last_args = args;
        return krv::Value(static_cast<double>(args.at(0).AsArray().size()));
      };
    }
    return {};
  });
  At("A1")->SetValue(krv::Value(21.0));
  At("B1")->SetFormula("=HobMath_Twice(A1)+0.5");
  EXPECT_EQ(At("B1")->GetValue().AsDouble(), 42.5);
  EXPECT_EQ(last_args.at(0).AsDouble(), 21.0);  // one cell passes its value
  // After A1 becomes 1, B1 recalculates through the library: 2 × 1 + 0.5 = 2.5.
  At("A1")->SetValue(krv::Value(1.0));           // recalculated through the library
  EXPECT_EQ(At("B1")->GetValue().AsDouble(), 2.5);
  // A1:B3 is 3 rows by 2 columns, so the array holds 6 values and its first dimension's upper
  // bound is 3.
  EXPECT_EQ(Eval("=HobMath_Block(A1:B3)").AsDouble(), 6.0);  // a block passes a 3 x 2 array
  EXPECT_EQ(last_args.at(0).AsArray().UBound(1), 3);
  EXPECT_EQ(Eval("=HobMath_Fails(1)").AsError(), krv::kErrValue);
  EXPECT_EQ(Eval("=HobMath_Nothing()").AsDouble(), 0.0);    // Empty shows 0
  EXPECT_EQ(Eval("=Unknown_Function(1)").AsError(), kErrName);
}

// A write attempted from inside a cell's function is refused. That failure makes the calling cell
// show #VALUE!, and Q1 stays empty.
TEST_F(FormulaTest, FunctionCalledFromACellCannotWriteCells) {
  stand_in->Book()->SetFunctionResolver([&](std::string_view) -> ExternalFunction {
    return [&](std::vector<krv::Value>&) {
      At("Q1")->SetValue(krv::Value(1.0));  // refused: 1004, so the cell shows #VALUE!
      return krv::Value(1.0);
    };
  });
  EXPECT_EQ(Eval("=AnyName()").AsError(), krv::kErrValue);
  EXPECT_TRUE(At("Q1")->GetValue().IsEmpty());
}

}  // namespace
}  // namespace krv::workbench::test
