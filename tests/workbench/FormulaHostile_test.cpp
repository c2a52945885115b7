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

// ---- Formula dependencies ----------------------------------------------------------------

#include <algorithm>
#include <functional>
#include <random>
#include <tuple>

#include "workbench/Application.h"
#include "workbench/Worksheet.h"
#include "workbench/template/Template.h"

namespace krv::workbench::test {
namespace {

using Cell = Calculation::Cell;

std::string CellText(Workbook& book, const Cell& c) {
  return book.Sheet(c.sheet)->Name() + "!" + RectAddress(Rect{c.row, c.column, c.row, c.column});
}

// The recalculation order defined cell by cell, independently of the workbook's own ordering:
// a depth-first walk that starts at each formula in (sheet, row, column) order and puts a
// formula after every formula inside its references (reference by reference, a range row by
// row). The text of the cell that closes a cycle instead, when there is one.
struct CellByCell {
  std::vector<Cell> order;
  std::string cycle;
};
CellByCell CellByCellOrder(Workbook& book, std::vector<Calculation::SavedFormula> saved) {
  std::sort(saved.begin(), saved.end(), [](const auto& a, const auto& b) {
    return std::tie(a.sheet, a.row, a.column) < std::tie(b.sheet, b.row, b.column);
  });
  const SheetLookup lookup = [&](std::string_view tab) -> std::optional<int32_t> {
    const auto s = book.FindSheet(tab);
    return s ? std::optional<int32_t>(s->Index()) : std::nullopt;
  };
  std::vector<std::vector<size_t>> reads(saved.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    const Formula f = Formula::Parse(saved[i].text, saved[i].sheet, lookup);
    for (const FormulaRef& ref : f.References()) {
      for (size_t j = 0; j < saved.size(); ++j) {
        if (saved[j].sheet == ref.sheet && ref.rect.Contains(saved[j].row, saved[j].column)) {
          reads[i].push_back(j);
        }
      }
    }
  }
  CellByCell result;
  std::vector<int> mark(saved.size(), 0);  // 0 new, 1 on the path, 2 placed
  const auto CellOf = [&](size_t i) { return Cell{saved[i].sheet, saved[i].row, saved[i].column}; };
  std::function<bool(size_t)> visit = [&](size_t i) {
    mark[i] = 1;
    for (const size_t j : reads[i]) {
      if (mark[j] == 1) {
        result.cycle = CellText(book, CellOf(j));
        return false;
      }
      if (mark[j] == 0 && !visit(j)) return false;
    }
    mark[i] = 2;
    result.order.push_back(CellOf(i));
    return true;
  };
  for (size_t i = 0; i < saved.size(); ++i) {
    if (mark[i] == 0 && !visit(i)) break;
  }
  return result;
}

std::shared_ptr<Application> TwoSheets() {
  auto app = Application::CreateEmpty("/tmp/jobs", "deps.krvbook");
  app->Book()->AddWorksheet("wsA", "A", 0);
  app->Book()->AddWorksheet("wsB", "B", 0);
  return app;
}

TEST(FormulaDependencies, TheTemplateKeepsItsCellByCellOrder) {
  const auto app = MakeTemplate("/tmp/jobs");
  Workbook& book = *app->Book();
  ASSERT_GT(book.Calc().SavedFormulas().size(), 10u);
  const CellByCell expected = CellByCellOrder(book, book.Calc().SavedFormulas());
  ASSERT_TRUE(expected.cycle.empty());
  EXPECT_EQ(book.Calc().RecalculationOrder(), expected.order);
}

TEST(FormulaDependencies, LayoutsKeepTheirCellByCellOrder) {
  struct Case { std::vector<Calculation::SavedFormula> formulas; const char* why; };
  std::vector<Case> cases;
  {
    Case c{{}, "running totals, a total over two columns, rows read backwards"};
    for (int32_t r = 1; r <= 20; ++r) {
      c.formulas.push_back({0, r, 1, "=1"});
      c.formulas.push_back({0, r, 2, "=SUM(A$1:A" + std::to_string(r) + ")"});
      c.formulas.push_back({0, r, 4, "=C1+B" + std::to_string(21 - r)});
    }
    c.formulas.push_back({0, 1, 3, "=SUM(A1:B20)"});
    cases.push_back(c);
  }
  {
    Case c{{}, "a block read through ranges across both sheets, wider than its columns"};
    for (int32_t r = 1; r <= 6; ++r) {
      for (int32_t col = 1; col <= 3; ++col) {
        c.formulas.push_back({1, r, col, "=A!E" + std::to_string(7 - r) + "+1"});
      }
      c.formulas.push_back({0, r, 5, r % 2 ? "=2" : "=SUM(E1:E" + std::to_string(r - 1) + ")"});
      c.formulas.push_back({0, r, 6, "=SUM(B!B" + std::to_string(r) + ":C6)+SUM(B!A1:Z3)"});
    }
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto app = TwoSheets();
    Workbook& book = *app->Book();
    book.Calc().RestoreFormulas(c.formulas);
    const CellByCell expected = CellByCellOrder(book, book.Calc().SavedFormulas());
    ASSERT_TRUE(expected.cycle.empty());
    EXPECT_EQ(book.Calc().RecalculationOrder(), expected.order);
  }
}

TEST(FormulaDependencies, RandomLayoutsKeepTheirOrderAndTheirCycles) {
  // Formulas on a 6 × 6 grid of two sheets, each reading one to three random rectangles:
  // either the workbook orders them exactly as cell by cell, or both find the same cycle.
  std::mt19937 random(12345);
  const auto Pick = [&](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(random);
  };
  int ordered = 0, cycles = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<Calculation::SavedFormula> formulas;
    for (int32_t s = 0; s < 2; ++s) {
      for (int32_t r = 1; r <= 6; ++r) {
        for (int32_t col = 1; col <= 6; ++col) {
          if (Pick(0, 2) == 0) continue;
          std::string text = "=1";
          for (int k = Pick(0, 3); k > 0; --k) {
            const int32_t r1 = Pick(1, 7), r2 = Pick(r1, 7), c1 = Pick(1, 7), c2 = Pick(c1, 7);
            text += "+SUM(" + std::string(Pick(0, 1) ? "A!" : "B!") +
                    RectAddress(Rect{r1, c1, r2, c2}, false) + ")";
          }
          // Mostly downward reads, so that not every layout closes a cycle.
          if (Pick(0, 3) != 0) text = "=1";
          formulas.push_back({s, r, col, text});
        }
      }
    }
    const auto app = TwoSheets();
    Workbook& book = *app->Book();
    std::string refused;
    try {
      book.Calc().RestoreFormulas(formulas);
    } catch (const RuntimeError& e) {
      refused = e.description();
    }
    if (refused.empty()) {
      const CellByCell expected = CellByCellOrder(book, book.Calc().SavedFormulas());
      ASSERT_TRUE(expected.cycle.empty());
      EXPECT_EQ(book.Calc().RecalculationOrder(), expected.order);
      ++ordered;
    } else {
      const CellByCell expected = CellByCellOrder(book, formulas);
      ASSERT_FALSE(expected.cycle.empty()) << refused;
      EXPECT_NE(refused.find("循環参照があります: " + expected.cycle), std::string::npos)
          << refused << " / " << expected.cycle;
      EXPECT_TRUE(book.Calc().SavedFormulas().empty());  // nothing was kept
      ++cycles;
    }
  }
  EXPECT_GT(ordered, 50);
  EXPECT_GT(cycles, 50);
}

TEST(FormulaDependencies, ARangeIsOneReference) {
  // A1 the number 1, then N − 1 formulas =1 down column A, and N formulas summing the whole
  // column and N running totals: 3N − 1 formulas and 2N references. Cell by cell that was
  // N × N edges.
  constexpr int32_t kN = 2000;
  std::vector<Calculation::SavedFormula> formulas;
  for (int32_t r = 1; r <= kN; ++r) {
    if (r > 1) formulas.push_back({0, r, 1, "=1"});
    formulas.push_back({0, r, 2, "=SUM($A$1:$A$" + std::to_string(kN) + ")"});
    formulas.push_back({0, r, 3, "=SUM($A$1:A" + std::to_string(r) + ")"});  // running total
  }
  const auto app = TwoSheets();
  Workbook& book = *app->Book();
  book.Sheet(0)->Store().Set(1, 1, krv::Value(1.0));
  book.Calc().RestoreFormulas(formulas);
  const Calculation::OrderingWork work = book.Calc().LastOrderingWork();
  EXPECT_EQ(work.references, 2 * kN);
  EXPECT_LE(work.members, 3 * kN);  // each formula is found in a range at most once
  book.Calc().CalculateAll();
  ASSERT_EQ(book.Sheet(0)->Store().Get(kN, 2).AsDouble(), kN);
  // Recalculated after a write of 5 into the number A1, with nothing else recalculating:
  // every total reads the new value, 5 + (N − 1) = N + 4 at the bottom, 5 at the top.
  book.Sheet(0)->Store().Set(1, 1, krv::Value(5.0));
  book.Calc().AfterWrite(0, Rect{1, 1, 1, 1});
  EXPECT_EQ(book.Sheet(0)->Store().Get(1, 2).AsDouble(), kN + 4);
  EXPECT_EQ(book.Sheet(0)->Store().Get(kN, 2).AsDouble(), kN + 4);
  EXPECT_EQ(book.Sheet(0)->Store().Get(1, 3).AsDouble(), 5);
  EXPECT_EQ(book.Sheet(0)->Store().Get(kN, 3).AsDouble(), kN + 4);
}

}  // namespace
}  // namespace krv::workbench::test
