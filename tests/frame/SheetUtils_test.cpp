// Axis scaling of the active sheet's chart and the credit footers.
#include "frame/SheetUtils.h"

#include <memory>
#include <string>

#include "frame/CommonUtilModule.h"
#include "host/Chart.h"
#include "host/Range.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "tests/support/BoundWorkbook.h"
#include "tests/support/Assertions.h"

extern "C" {
// Each export has the same signature, so CallExport can drive any of them with whatever arguments
// a test passes.
int32_t SheetUtils_ScaleChartAxes(krv::Value*, int32_t, krv::Value*);
int32_t SheetUtils_WriteCredit(krv::Value*, int32_t, krv::Value*);
int32_t SheetUtils_WriteCreditHobSheet(krv::Value*, int32_t, krv::Value*);
int32_t SheetUtils_WriteCreditThicknessSheet(krv::Value*, int32_t, krv::Value*);
int32_t SheetUtils_WriteCreditRackDesignSheet(krv::Value*, int32_t, krv::Value*);
int32_t SheetUtils_WriteCreditGearDataSheet(krv::Value*, int32_t, krv::Value*);
int32_t CommonUtilModule_WriteCreditFooter(krv::Value*, int32_t, krv::Value*);
}

namespace krv::test {
namespace {

// ---- A small chart double: one chart object with its two axes ---------------------------------
// It keeps the two rules of the host that the scaling depends on: a write on a protected sheet
// and a write leaving minimum >= maximum both raise 1004.

class AxisDouble final : public host::Axis {
 public:
  // The axis holds the sheet weakly, so the chart double does not keep its worksheet alive; Check
  // locks it again on every write.
  explicit AxisDouble(std::weak_ptr<host::Worksheet> sheet) : sheet_(std::move(sheet)) {}
  double MinimumScale() override { return minimum; }
  // The new minimum is checked against the current maximum before it is stored. With the default
  // maximum 100, scaling to 100..150 only succeeds if the maximum is written before the minimum.
  void SetMinimumScale(double v) override {
    Check(v, maximum);
    minimum = v;
  }
  double MaximumScale() override { return maximum; }
  void SetMaximumScale(double v) override {
    Check(minimum, v);
    maximum = v;
  }
  double MajorUnit() override { return major_unit; }
  // A unit write checks protection (and the limits already stored), then fixes the unit by
  // clearing the auto flag.
  void SetMajorUnit(double v) override {
    Check(minimum, maximum);
    major_unit = v;
    major_unit_is_auto = false;
  }
  bool MajorUnitIsAuto() override { return major_unit_is_auto; }
  void SetMajorUnitIsAuto(bool is_auto) override { major_unit_is_auto = is_auto; }

  // These fields are public so tests read the written limits directly. The start values 0..100 are
  // what make the {100, 150} case depend on write order.
  double minimum = 0, maximum = 100, major_unit = 10;
  bool major_unit_is_auto = true;

 private:
  // Protection is tested first, so a protected sheet raises kHost even for valid limits. Equal
  // limits also raise, which the refusal test relies on with y 5..5.
  void Check(double min, double max) {
    if (sheet_.lock()->ProtectContents()) throw krv::RuntimeError(krv::err::kHost, "protected");
    if (min >= max) throw krv::RuntimeError(krv::err::kHost, "minimum >= maximum");
  }
  std::weak_ptr<host::Worksheet> sheet_;
};

class ChartDouble final : public host::Chart {
 public:
  explicit ChartDouble(const std::shared_ptr<host::Worksheet>& sheet)
      : category(std::make_shared<AxisDouble>(sheet)), value(std::make_shared<AxisDouble>(sheet)) {}
  // Only the category and value axes exist; any other axis type raises kHost.
  host::AxisRef Axes(int32_t type) override {
    if (type == host::xlCategory) return category;
    if (type == host::xlValue) return value;
    throw krv::RuntimeError(krv::err::kHost);
  }
  // Series, the plot area and the parent either raise or come back empty, so scaling code that
  // reached them would fail the test instead of passing silently.
  host::SeriesRef FullSeriesCollection(int32_t) override {
    throw krv::RuntimeError(krv::err::kHost);
  }
  int32_t FullSeriesCount() override { return 0; }
  host::PlotAreaRef PlotArea() override { throw krv::RuntimeError(krv::err::kHost); }
  host::ChartObjectRef Parent() override { return nullptr; }

  std::shared_ptr<AxisDouble> category, value;
};

class ChartObjectDouble final : public host::ChartObject {
 public:
  explicit ChartObjectDouble(const std::shared_ptr<host::Worksheet>& sheet)
      : chart(std::make_shared<ChartDouble>(sheet)), sheet_(sheet) {}
  std::string Name() override { return "グラフ 1"; }
  host::ChartRef Chart() override { return chart; }
  void Activate() override {}
  host::WorksheetRef Parent() override { return sheet_.lock(); }

  /// A chart object placed on `ws`; its chart.
  static std::shared_ptr<ChartDouble> AddTo(const std::shared_ptr<workbench::Worksheet>& ws) {
    // The chart object is created against the sheet and then added to it. Only its chart is
    // returned, for the tests to inspect.
    auto object = std::make_shared<ChartObjectDouble>(ws);
    ws->AddChartObject(object);
    return object->chart;
  }

  std::shared_ptr<ChartDouble> chart;

 private:
  std::weak_ptr<host::Worksheet> sheet_;
};

class ScaleChartAxes : public BoundWorkbook {
 protected:
  // The sheet is selected and protected last, so each test starts with the target sheet both
  // active and protected. The scaling must therefore lift the protection and put it back.
  void SetUp() override {
    BoundWorkbook::SetUp();
    sheet = Sheet("wsHobGeneration");
    chart = ChartObjectDouble::AddTo(sheet);
    // The double comes after the sheet's own charts (the template's hob drawing is chart 1).
    index = sheet->ChartObjectsCount();
    sheet->Select();
    sheet->Protect();
  }
  std::shared_ptr<workbench::Worksheet> sheet;
  std::shared_ptr<ChartDouble> chart;
  int32_t index = 1;
};

// The unit depends only on the span. Span 4 gives 1, 5 gives 2, 19 gives 2 and 20 gives 5, so the
// thresholds lie between 4 and 5 and between 19 and 20. The case -12..-8 also has span 4 and also
// gets 1.
TEST_F(ScaleChartAxes, UnitFollowsTheValueSpanOnBothAxes) {
  struct Case {
    int32_t y_min, y_max;
    double unit;
  };
  const Case cases[] = {
      {0, 4, 1},     {0, 5, 2}, {0, 19, 2}, {0, 20, 5},  // spans 4, 5, 19, 20
      {-12, -8, 1},                                      // span 4 below zero
      {100, 150, 5},                                     // above the axis's current maximum 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y_max - c.y_min));
    // The arguments are the chart index, y minimum, y maximum, then the x limits -3 and 7.
    const ExportCall call = CallExport(SheetUtils_ScaleChartAxes, index, c.y_min, c.y_max, -3, 7);
    EXPECT_EQ(call.status, frame::kOk);
    EXPECT_EQ(chart->value->minimum, c.y_min);
    EXPECT_EQ(chart->value->maximum, c.y_max);
    EXPECT_EQ(chart->value->major_unit, c.unit);
    EXPECT_EQ(chart->category->minimum, -3);
    EXPECT_EQ(chart->category->maximum, 7);
    EXPECT_EQ(chart->category->major_unit, c.unit);  // the x axis takes the y span's unit
    // Protection is back on after every call, including the 100..150 case that starts above the
    // old maximum.
    EXPECT_TRUE(sheet->ProtectContents());
  }
}

TEST_F(ScaleChartAxes, RefusedLimitsLeaveTheSheetProtectionAsFound) {
  for (bool was_protected : {true, false}) {
    SCOPED_TRACE(was_protected);
    if (!was_protected) sheet->Unprotect();
    // Calling the function directly, not through the export, lets the assertion see the raised
    // error number.
    EXPECT_RUNTIME_ERROR(frame::ScaleChartAxes(1, 5, 5, 0, 10), krv::err::kHost);
    EXPECT_EQ(sheet->ProtectContents(), was_protected);
  }
}

TEST(AxisMajorUnit, SpanOverflowsAt32Bits) {
  // INT32_MAX − INT32_MIN does not fit in 32 bits, so it raises kOverflow. Equal limits give span
  // 0, which still yields a unit of 1.
  EXPECT_RUNTIME_ERROR(frame::AxisMajorUnit(INT32_MIN, INT32_MAX), krv::err::kOverflow);
  EXPECT_EQ(frame::AxisMajorUnit(INT32_MAX, INT32_MAX), 1);
}

// ---- Credit footers ----------------------------------------------------------------------------

class CreditFooter : public BoundWorkbook {
 protected:
  void SetUp() override {
    BoundWorkbook::SetUp();
    // Known setting values let each test compare the written cells and links exactly.
    stand_in->Book()->SetSetting("credit_text", "Credit line for tests");
    stand_in->Book()->SetSetting("home_page", "https://example.invalid/tests");
    Sheet("wsMenu")->Unprotect();
    // Leaving the menu active and unprotected lets tests check two things: the writer does not
    // switch sheets, and it does not touch the active sheet's protection.
    Sheet("wsMenu")->Select();  // the active sheet, unprotected, is never the one written
  }

  // `area` is one merged area; its value, alignment and lock.
  void ExpectCells(workbench::Worksheet& ws, const char* area, const std::string& value,
                   int32_t alignment, bool locked) {
    SCOPED_TRACE(area);
    const host::RangeRef r = ws.Range(area);
    // The area must be exactly its own merge area, so a partial or larger merge fails.
    EXPECT_EQ(r->MergeArea()->Address(), ws.Range(area)->Address());
    EXPECT_EQ(krv::ToText(r->Cells(1, 1)->GetValue()), value);
    EXPECT_EQ(r->HorizontalAlignment(), alignment);
    EXPECT_EQ(r->Locked(), locked);
  }
  // The newest hyperlink anchored on `area` (the template's own footer link may be older).
  void ExpectLink(workbench::Worksheet& ws, const char* area) {
    // All hyperlinks are scanned and the last one anchored exactly on the area is kept.
    const workbench::HyperlinkRecord* newest = nullptr;
    for (const workbench::HyperlinkRecord& link : ws.HyperlinkList())
      if (workbench::RectAddress(link.anchor) == ws.Range(area)->Address()) newest = &link;
    // ASSERT stops here, so the member reads below never go through a null pointer.
    ASSERT_NE(newest, nullptr) << area;
    EXPECT_EQ(newest->address, "https://example.invalid/tests");
    EXPECT_EQ(newest->text_to_display, "https://example.invalid/tests");
  }
};

TEST_F(CreditFooter, FixedCallersWriteTheirProtectedSheetWhileAnotherIsActive) {
  struct Case {
    frame::ExportFn fn;
    const char* code_name;
    const char* credit;
    const char* label;
    const char* link;
  };
  // Each fixed writer is paired with its sheet and that sheet's credit, label and link areas;
  // these are the same areas the template test checks.
  const Case cases[] = {
      {SheetUtils_WriteCreditHobSheet, "wsHobGeneration", "C31:F31", "C32:D32", "E32:F32"},
      {SheetUtils_WriteCreditThicknessSheet, "wsThicknessConversion", "I20:L20", "I21:J21",
       "K21:L21"},
      {SheetUtils_WriteCreditRackDesignSheet, "wsHobRackDesign", "M27:Q27", "M28:N28", "O28:Q28"},
      {SheetUtils_WriteCreditGearDataSheet, "wsGearDataConversion", "D18:G18", "D19:E19",
       "F19:G19"},
  };
  auto menu = Sheet("wsMenu");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_name);
    auto ws = Sheet(c.code_name);
    // The sheet is protected beforehand, so the writer must lift protection to write and restore
    // it with default options.
    ws->Protect();
    CallExport(c.fn);
    ExpectCells(*ws, c.credit, "Credit line for tests", host::xlLeft, true);
    ExpectCells(*ws, c.label, "ホームページ ⇒", host::xlCenter, true);
    ExpectCells(*ws, c.link, "https://example.invalid/tests", host::xlLeft, false);
    ExpectLink(*ws, c.link);
    EXPECT_TRUE(ws->ProtectContents());
    EXPECT_EQ(ws->Protection(), host::ProtectionOptions{});
    EXPECT_EQ(ActiveCodeName(), "wsMenu");
    EXPECT_FALSE(menu->ProtectContents());  // the active sheet is neither unprotected nor protected
  }
}

TEST_F(CreditFooter, WriteCreditTakesTheSheetObject) {
  auto ws = Sheet("wsMenu");
  ws->Protect();
  const host::WorksheetRef target = ws;
  // Sheet object, then 31, 30, 37, 34. As the checked areas show: credit on row 30 spans columns
  // 31..37 (AE:AK), label on row 31 spans 31..33 (AE:AG), and link on row 31 spans 34..37 (AH:AK).
  CallExport(SheetUtils_WriteCredit, target, int16_t{31}, int16_t{30}, int16_t{37}, int16_t{34});
  ExpectCells(*ws, "AE30:AK30", "Credit line for tests", host::xlLeft, true);
  ExpectCells(*ws, "AE31:AG31", "ホームページ ⇒", host::xlCenter, true);
  ExpectCells(*ws, "AH31:AK31", "https://example.invalid/tests", host::xlLeft, false);
  ExpectLink(*ws, "AH31:AK31");
  EXPECT_TRUE(ws->ProtectContents());
}

TEST_F(CreditFooter, FooterWriterByTabNameOnAProtectedSheetThatIsNotActive) {
  auto ws = Sheet("wsHobGeneration");
  ws->Protect();
  // Column J (10), row 40: credit J40, label H41, link I41:J41.
  CallExport(CommonUtilModule_WriteCreditFooter, "ホブ創成図", int16_t{10}, int16_t{40});
  // Unlike WriteCredit, this writer prefixes the credit text and right-aligns it. It also
  // right-aligns the label and centres the link.
  ExpectCells(*ws, "J40", "(C) 2022 Credit line for tests", host::xlRight, true);
  ExpectCells(*ws, "H41", "ホームページ ⇒", host::xlRight, true);
  ExpectCells(*ws, "I41:J41", "https://example.invalid/tests", host::xlCenter, false);
  ExpectLink(*ws, "I41:J41");
  EXPECT_TRUE(ws->ProtectContents());
  EXPECT_FALSE(Sheet("wsMenu")->ProtectContents());
  EXPECT_EQ(ActiveCodeName(), "wsMenu");
}

TEST_F(CreditFooter, FailureHalfWayLeavesTheSheetProtected) {
  auto ws = Sheet("wsHobGeneration");
  ws->Protect();
  // Column 2: the label would go to column 0, outside the sheet (1004) after the credit cell.
  EXPECT_RUNTIME_ERROR(frame::WriteCreditFooter("ホブ創成図", 2, 40), krv::err::kHost);
  EXPECT_TRUE(ws->ProtectContents());
  // A null sheet object raises kObjectNotSet.
  EXPECT_RUNTIME_ERROR(frame::WriteCredit(nullptr, 3, 31, 6, 5), krv::err::kObjectNotSet);
}

// The template carries the four footers as the workbook is delivered, with its neutral settings.
TEST(FrameSheetsTemplate, CreditCellsOfTheFourSheetsExist) {
  // This test checks the delivered template directly, with no bound fixture.
  auto app = workbench::MakeTemplate("/tmp/krv-frame");
  auto book = app->Book();
  const std::string credit = book->Setting("credit_text");
  const std::string home_page = book->Setting("home_page");
  ASSERT_FALSE(credit.empty());
  ASSERT_FALSE(home_page.empty());
  struct Case {
    const char* code_name;
    const char* credit;
    const char* label;
    const char* link;
  };
  const Case cases[] = {
      {"wsHobGeneration", "C31:F31", "C32:D32", "E32:F32"},
      {"wsThicknessConversion", "I20:L20", "I21:J21", "K21:L21"},
      {"wsHobRackDesign", "M27:Q27", "M28:N28", "O28:Q28"},
      {"wsGearDataConversion", "D18:G18", "D19:E19", "F19:G19"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_name);
    auto ws =
        std::dynamic_pointer_cast<workbench::Worksheet>(book->WorksheetByCodeName(c.code_name));
    ASSERT_TRUE(ws);
    for (const char* area : {c.credit, c.label, c.link})
      EXPECT_EQ(ws->Range(area)->MergeArea()->Address(), ws->Range(area)->Address()) << area;
    EXPECT_EQ(krv::ToText(ws->Range(c.credit)->Cells(1, 1)->GetValue()), credit);
    EXPECT_EQ(krv::ToText(ws->Range(c.label)->Cells(1, 1)->GetValue()), "ホームページ ⇒");
    EXPECT_EQ(krv::ToText(ws->Range(c.link)->Cells(1, 1)->GetValue()), home_page);
    EXPECT_FALSE(ws->Range(c.link)->Locked());
    // The template holds exactly one hyperlink per sheet, whereas ExpectLink allows older ones.
    ASSERT_EQ(ws->HyperlinkList().size(), 1u);
    EXPECT_EQ(ws->HyperlinkList()[0].address, home_page);
  }
  // The template opens with the menu as the active sheet.
  EXPECT_EQ(app->ActiveSheet()->CodeName(), "wsMenu");
}

}  // namespace
}  // namespace krv::test
