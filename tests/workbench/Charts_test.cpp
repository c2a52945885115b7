// Charts: found by name and index, axes that refuse an empty window, series whose bound
// range stays observable, and a protected sheet that refuses every chart write.
#include "workbench/Charts.h"

#include <vector>

#include "host/Chart.h"
#include "tests/support/Assertions.h"
#include "tests/workbench/Fixture.h"
#include "workbench/Range.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::test {
namespace {

struct ChartsTest : BookTest {
  // sheet is the workbook's own object for the sheet the fixture's ws addresses. Charts are added
  // through it, and the tests then reach them through ws.
  std::shared_ptr<workbench::Worksheet> sheet = stand_in->Book()->FindSheet("ホブ創成図");
  std::shared_ptr<workbench::ChartObject> graph;

  ChartsTest() {
    // The category axis is fixed at -5..5 with a unit of 1. The value axis is 0..20 with a unit of
    // 2 and does not set major_unit_is_auto; the tests then see it report the unit as automatic.
    ChartDefinition d{.name = "グラフ 1",
                      .category = {.minimum = -5, .maximum = 5, .major_unit = 1,
                                   .major_unit_is_auto = false},
                      .value = {.minimum = 0, .maximum = 20, .major_unit = 2}};
    // Fifteen series, each bound to its own recognisable pair of columns of rows 100..199.
    for (int32_t i = 1; i <= 15; ++i) {
      // For example, i = 1 binds X to B100:B199 and Y to C100:C199, and i = 2 binds D and E. So
      // series 2's values are E100:E199.
      const std::string x = ColumnLetters(2 * i) + "100:" + ColumnLetters(2 * i) + "199";
      const std::string y = ColumnLetters(2 * i + 1) + "100:" + ColumnLetters(2 * i + 1) + "199";
      d.series.push_back(SeriesDefinition{.name = "系列" + std::to_string(i),
                                          .x_values = BoundTo(*sheet, x),
                                          .values = BoundTo(*sheet, y),
                                          .filtered = i > 12});
    }
    graph = AddChart(*sheet, d);
    AddChart(*sheet, ChartDefinition{.name = "profL"});
  }
  // The chart is looked up by name on each call.
  host::ChartRef Chart() { return ws->ChartObjects("グラフ 1")->Chart(); }
};

TEST_F(ChartsTest, ChartObjectsByNameAndIndex) {
  EXPECT_EQ(ws->ChartObjectsCount(), 2);
  EXPECT_EQ(ws->ChartObjects(1), ws->ChartObjects("グラフ 1"));
  EXPECT_EQ(ws->ChartObjects(2)->Name(), "profL");
  EXPECT_EQ(ws->ChartObjects(1)->Parent(), ws);
  EXPECT_EQ(Chart()->Parent(), ws->ChartObjects(1));
  // Chart indexes are one-based, so 0 and 3 are both outside the two charts.
  for (int32_t missing : {0, 3}) EXPECT_RUNTIME_ERROR(ws->ChartObjects(missing), 1004);
  EXPECT_RUNTIME_ERROR(ws->ChartObjects("グラフ 2"), 1004);
  EXPECT_RUNTIME_ERROR(ws->ChartObjects("グラフ1"), 1004);  // the name has a blank
  // A second chart with a name already on the sheet is refused.
  EXPECT_RUNTIME_ERROR(AddChart(*sheet, ChartDefinition{.name = "profL"}), 1004);
}

TEST_F(ChartsTest, AxesKeepWhatIsWrittenAndRefuseAnEmptyWindow) {
  const host::AxisRef x = Chart()->Axes(host::xlCategory);
  const host::AxisRef y = Chart()->Axes(host::xlValue);
  // Only xlCategory and xlValue are accepted here.
  EXPECT_RUNTIME_ERROR(Chart()->Axes(3), 1004);
  EXPECT_EQ(x->MinimumScale(), -5);
  EXPECT_EQ(y->MaximumScale(), 20);
  x->SetMinimumScale(-0.123456789012345);
  x->SetMaximumScale(0.1 + 0.2);  // kept to the last bit: 0.30000000000000004
  EXPECT_EQ(x->MinimumScale(), -0.123456789012345);
  EXPECT_EQ(x->MaximumScale(), 0.1 + 0.2);

  struct Refused { double minimum, maximum; const char* why; };
  // The maximum is now 0.1 + 0.2, whose double is 0.30000000000000004. A minimum of exactly that
  // value is refused as equal, and a minimum of 1 as above it.
  const Refused refused[] = {{0.30000000000000004, 1, "minimum equal to the maximum"},
                             {1, 2, "minimum above the maximum"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.why);
    EXPECT_RUNTIME_ERROR(x->SetMinimumScale(r.minimum), 1004);
  }
  EXPECT_RUNTIME_ERROR(x->SetMaximumScale(-0.123456789012345), 1004);  // equal to the minimum
  EXPECT_RUNTIME_ERROR(x->SetMaximumScale(-1), 1004);
  EXPECT_EQ(x->MinimumScale(), -0.123456789012345);  // refused writes changed nothing
  EXPECT_EQ(x->MaximumScale(), 0.1 + 0.2);

  // The value axis starts as automatic. Setting a unit turns that off, a zero or negative unit is
  // refused, and setting the flag back to true restores it.
  EXPECT_TRUE(y->MajorUnitIsAuto());
  y->SetMajorUnit(0.5);
  EXPECT_FALSE(y->MajorUnitIsAuto());
  EXPECT_EQ(y->MajorUnit(), 0.5);
  for (double unit : {0.0, -1.0}) EXPECT_RUNTIME_ERROR(y->SetMajorUnit(unit), 1004);
  y->SetMajorUnitIsAuto(true);
  EXPECT_TRUE(y->MajorUnitIsAuto());
}

TEST_F(ChartsTest, ProtectedSheetRefusesEveryChartWrite) {
  const host::AxisRef y = Chart()->Axes(host::xlValue);
  const host::SeriesRef s = Chart()->FullSeriesCollection(1);
  // Once the sheet is protected, every setter below raises 1004 while the getters keep working.
  ws->Protect();
  EXPECT_RUNTIME_ERROR(y->SetMinimumScale(1), 1004);
  EXPECT_RUNTIME_ERROR(y->SetMaximumScale(10), 1004);
  EXPECT_RUNTIME_ERROR(y->SetMajorUnit(1), 1004);
  EXPECT_RUNTIME_ERROR(y->SetMajorUnitIsAuto(false), 1004);
  EXPECT_RUNTIME_ERROR(s->SetXValues(krv::Value(ws->Range("A1:A9"))), 1004);
  EXPECT_RUNTIME_ERROR(s->SetValues(krv::Value(ws->Range("A1:A9"))), 1004);
  EXPECT_RUNTIME_ERROR(s->SetIsFiltered(true), 1004);
  // Reads stay possible, and nothing changed.
  EXPECT_EQ(y->MinimumScale(), 0);
  EXPECT_EQ(y->MaximumScale(), 20);
  EXPECT_TRUE(y->MajorUnitIsAuto());
  // Series 1 still has its original X source, B100:B199.
  EXPECT_EQ(SourceText(graph->TheChart()->AllSeries()[0]->Definition().x_values),
            "'ホブ創成図'!$B$100:$B$199");
  EXPECT_FALSE(s->IsFiltered());

  ws->Unprotect();  // the caller's bracket: the same write now goes through
  y->SetMaximumScale(10);
  EXPECT_EQ(y->MaximumScale(), 10);
}

TEST_F(ChartsTest, SeriesKeepWhatTheyAreBoundTo) {
  const host::SeriesRef s = Chart()->FullSeriesCollection(3);
  EXPECT_EQ(s->Name(), "系列3");
  // The X values come from this sheet and the values from another sheet, so each source is kept
  // with its own sheet.
  s->SetXValues(krv::Value(ws->Range("J22:J30")));
  const auto other = book->Worksheets("wsHobRackDesign");
  s->SetValues(krv::Value(other->Range("K22:K30")));

  // XValues gives back a range on the same sheet, not a copy of the numbers.
  const auto x = s->XValues().As<workbench::Range>();
  ASSERT_TRUE(x);
  EXPECT_EQ(x->Worksheet(), ws);
  EXPECT_EQ(x->Address(), "$J$22:$J$30");
  EXPECT_EQ(s->Values().As<host::Range>()->Worksheet(), other);
  const auto& d = graph->TheChart()->AllSeries()[2]->Definition();
  EXPECT_EQ(SourceText(d.x_values), "'ホブ創成図'!$J$22:$J$30");
  EXPECT_EQ(SourceText(d.values), "'wsHobRackDesign'!$K$22:$K$30");
  // Series 2 was not touched.
  EXPECT_EQ(SourceText(graph->TheChart()->AllSeries()[1]->Definition().values),
            "'ホブ創成図'!$E$100:$E$199");

  krv::Array numbers = krv::Array::Vector(0, 2);
  numbers(0) = krv::Value(1.5);
  numbers(1) = krv::Value(2.5);
  numbers(2) = krv::Value(4.0);
  // An array replaces the range binding. Its lower bound of 0 comes back on read, and the source
  // text becomes {array}.
  s->SetValues(krv::Value(numbers));
  const krv::Value back = s->Values();
  ASSERT_TRUE(back.IsArray());
  EXPECT_EQ(back.AsArray().LBound(), 0);
  EXPECT_EQ(back.AsArray()(2).AsDouble(), 4.0);
  EXPECT_EQ(SourceText(graph->TheChart()->AllSeries()[2]->Definition().values), "{array}");

  // A number, an address given as text, an unallocated array and Nothing are each refused, and the
  // earlier source stays.
  for (const krv::Value& wrong : {krv::Value(1.0), krv::Value("A1:A9"), krv::Value(krv::Array()),
                                  krv::Value::Nothing()}) {
    EXPECT_RUNTIME_ERROR(s->SetXValues(wrong), 1004);
  }
  EXPECT_EQ(SourceText(graph->TheChart()->AllSeries()[2]->Definition().x_values),
            "'ホブ創成図'!$J$22:$J$30");
}

// A series plots a list: an array of three dimensions is refused with a text that says so, and
// the series keeps its source (a saved workbook holds one- and two-dimensional arrays only).
TEST_F(ChartsTest, SeriesRefuseAnArrayOfThreeDimensions) {
  const host::SeriesRef s = Chart()->FullSeriesCollection(3);
  s->SetXValues(krv::Value(ws->Range("J22:J30")));
  // A 2 × 2 × 2 array of ones.
  krv::Array cube = krv::Array::Shaped({{0, 1}, {0, 1}, {0, 1}});
  for (krv::Value& e : cube.elements()) e = krv::Value(1.0);
  EXPECT_RUNTIME_ERROR_CONTAINING(s->SetXValues(krv::Value(cube)), 1004, "次元");
  EXPECT_RUNTIME_ERROR_CONTAINING(s->SetValues(krv::Value(cube)), 1004, "次元");
  EXPECT_EQ(SourceText(graph->TheChart()->AllSeries()[2]->Definition().x_values),
            "'ホブ創成図'!$J$22:$J$30");
}

TEST_F(ChartsTest, FilteredSeriesStayAddressable) {
  const host::ChartRef chart = Chart();
  // Filtered series still count and can be reached by their index, 1 to 15.
  EXPECT_EQ(chart->FullSeriesCount(), 15);
  EXPECT_TRUE(chart->FullSeriesCollection(15)->IsFiltered());
  EXPECT_EQ(chart->FullSeriesCollection(15)->Name(), "系列15");
  chart->FullSeriesCollection(15)->SetIsFiltered(false);
  EXPECT_FALSE(chart->FullSeriesCollection(15)->IsFiltered());
  for (int32_t beyond : {0, 16}) EXPECT_RUNTIME_ERROR(chart->FullSeriesCollection(beyond), 1004);
  // Asking twice for the same index returns the same object.
  EXPECT_EQ(chart->FullSeriesCollection(4), chart->FullSeriesCollection(4));  // same object
}

TEST_F(ChartsTest, ActivateMakesTheActiveChart) {
  // No chart is active until one is activated.
  EXPECT_EQ(app->ActiveChart(), nullptr);
  ws->ChartObjects("profL")->Activate();
  EXPECT_EQ(app->ActiveChart(), ws->ChartObjects("profL")->Chart());
  ws->ChartObjects(1)->Activate();
  EXPECT_EQ(app->ActiveChart(), Chart());
  Chart()->PlotArea()->Select();
  // Selecting the plot area is counted once on the chart's plot area.
  EXPECT_EQ(graph->TheChart()->ThePlotArea()->Selections(), 1);
}

TEST(NewHostArray, GivesAnUnallocatedArrayOfChartObjects) {
  const host::CallbackRef callback = NewHostArrayCallback();
  std::vector<krv::Value> args{krv::Value(int16_t{0})};
  // An argument of 0 gives an unallocated array, and 1 raises 5.
  const krv::Value a = callback->Call(args);
  ASSERT_TRUE(a.IsArray());
  EXPECT_FALSE(a.AsArray().IsAllocated());
  args[0] = krv::Value(int16_t{1});
  EXPECT_RUNTIME_ERROR(callback->Call(args), 5);
}

}  // namespace
}  // namespace krv::workbench::test
