// Hostile formulas: the host's length and nesting limits refuse what would recurse without
// bound, long operator chains and runs of signs evaluate flat, and a recalculation's work is
// bounded (range sizes, text lengths), the cell showing #VALUE! beyond the bound.
#include <string>
#include <vector>

#include "runtime/Errors.h"
#include "tests/support/Assertions.h"
#include "tests/workbench/Fixture.h"
#include "workbench/Formula.h"
#include "workbench/Workbook.h"

namespace krv::workbench::test {
namespace {

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// "=1+1+...+1" with `terms` ones.
std::string Ones(size_t terms) { return "=" + Repeat("1+", terms - 1) + "1"; }

struct FormulaHostile : BookTest {
  krv::Value Eval(const std::string& formula) {
    At("Z1")->SetFormula(formula);
    return At("Z1")->GetValue();
  }
  // On another sheet, so that whole-sheet ranges of this one do not include the cell.
  krv::Value EvalElsewhere(const std::string& formula) {
    const auto menu = book->Worksheets("メニュー画面");
    menu->Range("A1")->SetFormula(formula);
    return menu->Range("A1")->GetValue();
  }
};

TEST_F(FormulaHostile, FormulasBeyondTheHostsLimitsAreSyntaxErrors) {
  struct Case { std::string formula; const char* why; };
  const Case cases[] = {
      {Ones(30000), "30,000 terms (60 KB)"},
      {Ones(4097), "8,194 characters"},
      {"=" + Repeat("(", 10000) + "1" + Repeat(")", 10000), "10,000 nested parentheses"},
      {"=" + Repeat("-", 50000) + "1", "50,000 leading minus signs"},
      {"=" + Repeat("(", 65) + "1" + Repeat(")", 65), "65 nested parentheses"},
      {"=" + Repeat("ABS(", 65) + "1" + Repeat(")", 65), "65 nested calls"},
      {"=" + Repeat("IF(TRUE,", 65) + "1" + Repeat(")", 65), "65 nested IFs"},
      {"=SUM(" + Repeat("(", 64) + "1" + Repeat(")", 64) + ")", "64 parentheses inside a call"},
  };
  At("Z1")->SetValue(krv::Value(3.0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      At("Z1")->SetFormula(c.formula);
      ADD_FAILURE() << "accepted";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004);
      EXPECT_LT(e.description().size(), 400u);  // the message names the formula by its start
    }
    EXPECT_EQ(At("Z1")->GetValue().AsDouble(), 3.0);  // the cell is as it was
  }
}

TEST_F(FormulaHostile, FormulasAtTheLimitsParseAndEvaluate) {
  // 8,192 characters: "=" and 4,096 ones with 4,095 plus signs; the sum is the term count.
  const std::string longest = Ones(4096);
  ASSERT_EQ(longest.size(), kMaxFormulaLength);
  EXPECT_EQ(Eval(longest).AsDouble(), 4096.0);
  // Characters, not bytes: 8,189 three-byte characters in a text literal.
  const std::string kana = Repeat("\xE3\x81\x82", 8189);
  EXPECT_EQ(Eval("=\"" + kana + "\"").AsString(), kana);
  // 64 levels of parentheses and of calls.
  EXPECT_EQ(Eval("=" + Repeat("(", 64) + "2" + Repeat(")", 64)).AsDouble(), 2.0);
  EXPECT_EQ(Eval("=" + Repeat("ABS(", 64) + "-2" + Repeat(")", 64)).AsDouble(), 2.0);
  // Runs of signs: (-1)^n.
  EXPECT_EQ(Eval("=" + Repeat("-", 8000) + "1").AsDouble(), 1.0);
  EXPECT_EQ(Eval("=" + Repeat("-", 8001) + "1").AsDouble(), -1.0);
  EXPECT_EQ(Eval("=" + Repeat("+-", 3001) + "2").AsDouble(), -2.0);
  EXPECT_EQ(Eval("=--\"3\"").AsDouble(), 3.0);  // two signs still read the text as a number
  EXPECT_EQ(Eval("=-\"x\"").AsError(), krv::kErrValue);
  // Long chains keep left-to-right order: 100 - 1 - 1 ... (2,000 ones) = -1900;
  // 2^1^...^1 = 2; 1=1=1 is (TRUE=1), FALSE (a logical value is never a number).
  EXPECT_EQ(Eval("=100" + Repeat("-1", 2000)).AsDouble(), -1900.0);
  EXPECT_EQ(Eval("=2" + Repeat("^1", 2000)).AsDouble(), 2.0);
  EXPECT_FALSE(Eval("=1=1=1").AsBoolean());
  EXPECT_EQ(Eval("=1+2*3-4/2+2^3^2").AsDouble(), 1 + 6 - 2 + 64.0);
  EXPECT_EQ(Eval("=1/0+" + Repeat("1+", 1000) + "1").AsError(), kErrDiv0);  // error goes through
}

TEST_F(FormulaHostile, RangesBeyondTheBoundShowValueErrorQuickly) {
  At("B1")->SetValue(krv::Value(2.0));
  At("B1048576")->SetValue(krv::Value(3.0));
  EXPECT_EQ(EvalElsewhere("=SUM('ホブ創成図'!B1:XFD1048576)").AsError(), krv::kErrValue);
  EXPECT_EQ(EvalElsewhere("=MAX('ホブ創成図'!A1:E1048576)").AsError(), krv::kErrValue);  // 5 columns
  // One whole column is read (the bound is four).
  EXPECT_EQ(EvalElsewhere("=SUM('ホブ創成図'!B1:B1048576)").AsDouble(), 5.0);
  EXPECT_EQ(EvalElsewhere("=SUM('ホブ創成図'!B1:C1048576,'ホブ創成図'!B1:C1048576)").AsDouble(), 10.0);
  EXPECT_EQ(EvalElsewhere("=SUM('ホブ創成図'!B1:C1048576,'ホブ創成図'!B1:C1048576,B1:B2)").AsError(), krv::kErrValue);
}

TEST_F(FormulaHostile, ALibraryFunctionNeverReceivesMoreThanItCanTake) {
  int calls = 0;
  size_t last_size = 0;
  stand_in->Book()->SetFunctionResolver([&](std::string_view) -> ExternalFunction {
    return [&](std::vector<krv::Value>& args) {
      ++calls;
      last_size = args.at(0).AsArray().size();
      return krv::Value(1.0);
    };
  });
  EXPECT_EQ(EvalElsewhere("=HobMath_Count('ホブ創成図'!A1:XFD1048576)").AsError(), krv::kErrValue);
  EXPECT_EQ(EvalElsewhere("=HobMath_Count('ホブ創成図'!A1:B1048576)").AsError(), krv::kErrValue);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(EvalElsewhere("=HobMath_Count('ホブ創成図'!A1:D1000)").AsDouble(), 1.0);
  EXPECT_EQ(last_size, 4000u);
}

TEST_F(FormulaHostile, TextsLongerThanACellHoldsShowValueError) {
  // A1 holds 1,000 characters; A(n) = A(n-1)&A(n-1) holds 1,000·2^(n-1): 32,000 at A6, and
  // 64,000 (beyond 32,767) at A7, whose error every later cell carries.
  At("A1")->SetValue(krv::Value(std::string(1000, 'x')));
  for (int n = 2; n <= 25; ++n) {
    const std::string prev = "A" + std::to_string(n - 1);
    ws->Range("A" + std::to_string(n))->SetFormula("=" + prev + "&" + prev);
  }
  EXPECT_EQ(At("A6")->GetValue().AsString().size(), 32000u);
  EXPECT_EQ(At("A7")->GetValue().AsError(), krv::kErrValue);
  EXPECT_EQ(At("A25")->GetValue().AsError(), krv::kErrValue);
  // Exactly 32,767 characters (of three bytes each) is still a text.
  At("C1")->SetValue(krv::Value(Repeat("\xE3\x81\x82", 32766)));
  EXPECT_EQ(Eval("=C1&\"x\"").AsString().size(), 32766u * 3 + 1);
  EXPECT_EQ(Eval("=C1&\"xy\"").AsError(), krv::kErrValue);
  // A library function's text result is held to the same bound.
  size_t length = 0;
  stand_in->Book()->SetFunctionResolver([&](std::string_view) -> ExternalFunction {
    return [&](std::vector<krv::Value>&) { return krv::Value(std::string(length, 'y')); };
  });
  length = 32767;
  EXPECT_EQ(Eval("=HobMath_Text()").AsString().size(), 32767u);
  length = 32768;
  EXPECT_EQ(Eval("=HobMath_Text()").AsError(), krv::kErrValue);
}

}  // namespace
}  // namespace krv::workbench::test

namespace krv::workbench::test {
namespace {

TEST_F(FormulaHostile, OneRecalculationReadsABoundedNumberOfCells) {
  // Ten formulas each read four whole columns (2^22 cells, their own bound); a recalculation
  // reads at most 2^25 cells, so the first eight compute and the last two show #VALUE!.
  const auto menu = book->Worksheets("メニュー画面");
  At("A1")->SetValue(krv::Value(1.0));
  app->SetCalculation(host::xlCalculationManual);
  for (int i = 1; i <= 10; ++i) {
    menu->Range("B" + std::to_string(i))->SetFormula("=SUM('ホブ創成図'!A1:D1048576)");
  }
  app->Calculate();
  int computed = 0, refused = 0;
  for (int i = 1; i <= 10; ++i) {
    const krv::Value v = menu->Range("B" + std::to_string(i))->GetValue();
    if (v.IsError()) {
      EXPECT_EQ(v.AsError(), krv::kErrValue);
      ++refused;
    } else {
      EXPECT_EQ(v.AsDouble(), 1.0);
      ++computed;
    }
  }
  EXPECT_EQ(computed, 8);
  EXPECT_EQ(refused, 2);
}

}  // namespace
}  // namespace krv::workbench::test
