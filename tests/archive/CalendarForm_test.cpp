// The date picker: the month grid, the marked day, month steps across years, and the pick.
#include "archive/CalendarForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DbConnection.h"
#include "host/Form.h"
#include "tests/archive/ArchiveSession.h"
#include "tests/support/ParamNames.h"
#include "workbench/template/JobListSheet.h"

namespace krv::archive {
namespace {

using test::ArchiveSession;

// Fixture whose forms are built from the calendar definition alone, with the handlers wired and
// the form set's unload callback handed to the host; `Open` sets `calendarDate` before `New`, so
// the form is created on that date.
class Calendar : public ArchiveSession {
 protected:
  void SetUp() override {
    ArchiveSession::SetUp();
    forms = workbench::Forms::Create({workbench::layout::CalendarFormDefinition()});
    forms->SetHandlers(Glue());
    const krv::ObjectRef unload = forms->UnloadCallback();
    // The host gets the unload callback so a form can close itself; the pick test counts loaded
    // forms after a click and relies on this.
    SetHostCallback(host::kCallbackUnloadForm, &unload);
  }
  /// Opens the form on `date`.
  void Open(double date) {
    database::db_connection.calendarDate = krv::Value::Date(date);
    form = forms->New(CalendarForm::kRegistryNumber);
  }
  // Label controls are named "Label" plus a 1-based number; a label with an empty caption is a
  // grid cell outside the month.
  std::string Caption(int32_t n) { return form->Controls("Label" + std::to_string(n))->Caption(); }
  /// Label numbers and captions of the drawn days, in label order.
  std::vector<int32_t> DayLabels() {
    std::vector<int32_t> out;
    for (int32_t n = 1; n <= kDayLabels; ++n)
      if (!Caption(n).empty()) out.push_back(n);
    return out;
  }
  std::vector<int32_t> MarkedLabels() {
    std::vector<int32_t> out;
    // Every label must be either the mark colour or the form's own back colour; any other colour
    // fails and reports the label number.
    for (int32_t n = 1; n <= kDayLabels; ++n) {
      const int32_t c = form->Controls("Label" + std::to_string(n))->BackColor();
      if (c == kMarkColor) out.push_back(n);
      else EXPECT_EQ(c, form->BackColor()) << n;
    }
    return out;
  }
  void Click(const std::string& control) {
    // Runs the event handler by its name, "CalendarForm_" plus control plus "_Click", with the
    // form as its only argument.
    Call("CalendarForm_" + control + "_Click", {krv::Value(krv::ObjectRef(form))});
  }
  std::string Shown() {
    // Reads back "year/month" as the two combo boxes show them: ComboBox1 the year, ComboBox2 the
    // month.
    return form->Controls("ComboBox1")->Text() + "/" + form->Controls("ComboBox2")->Text();
  }

  host::FormRef form;
};

struct Month {
  const char* name;
  int32_t year, month;
  // Example: a month starting on Sunday puts day 1 on label 1, one starting on Saturday on label
  // 7.
  int32_t first_label;  // the label of day 1 (1 + weekday, Sunday 0)
  int32_t days;
};
class Months : public Calendar, public ::testing::WithParamInterface<Month> {};

TEST_P(Months, DaysFromTheLabelOfTheFirstWeekday) {
  const Month& m = GetParam();
  Open(krv::DateSerial(m.year, m.month, 1) + 0.5);  // a time of day: no day is marked
  const std::vector<int32_t> labels = DayLabels();
  ASSERT_EQ(static_cast<int32_t>(labels.size()), m.days);
  EXPECT_EQ(labels.front(), m.first_label);
  // Days fill consecutive labels: July 2023 starts at label 7, so its 31 days take labels 7 to 37.
  EXPECT_EQ(labels.back(), m.first_label + m.days - 1);
  EXPECT_EQ(Caption(m.first_label), "1");
  EXPECT_EQ(Caption(labels.back()), std::to_string(m.days));
  EXPECT_TRUE(MarkedLabels().empty());
}

// Weekdays of the first days from the calendar: 2023-10-01 a Sunday, 2023-07-01 and
// 2023-04-01 Saturdays, 2024-02-01 a Thursday, 2023-02-01 a Wednesday.
INSTANTIATE_TEST_SUITE_P(Cases, Months,
                         ::testing::Values(Month{"SundayStart", 2023, 10, 1, 31},
                                           Month{"Saturday31Days", 2023, 7, 7, 31},
                                           Month{"Saturday30Days", 2023, 4, 7, 30},
                                           Month{"LeapFebruary", 2024, 2, 5, 29},
                                           Month{"CommonFebruary", 2023, 2, 4, 28}),
                         krv::test::CaseName());

TEST_F(Calendar, YearListAndTheMarkedDay) {
  Open(krv::DateSerial(2024, 5, 17));
  const host::ControlRef years = form->Controls("ComboBox1");
  // The year list runs from three years before to three after the opened year: 2021 to 2027 for
  // 2024.
  ASSERT_EQ(years->ListCount(), 7);
  EXPECT_EQ(years->List(0), "2021");
  EXPECT_EQ(years->List(6), "2027");
  EXPECT_EQ(form->Controls("ComboBox2")->ListCount(), 12);
  // May 2024 starts on a Wednesday: day 17 is label 3 + 17 = 20.
  EXPECT_EQ(MarkedLabels(), std::vector<int32_t>{20});
  // CommandButton2 steps a month forward and CommandButton1 a month back; the day is marked only
  // in the month it belongs to.
  Click("CommandButton2");
  EXPECT_EQ(Shown(), "2024/6");
  EXPECT_TRUE(MarkedLabels().empty());
  Click("CommandButton1");
  EXPECT_EQ(MarkedLabels(), std::vector<int32_t>{20});
}

TEST_F(Calendar, MonthStepsAcrossTheYear) {
  Open(krv::DateSerial(2024, 1, 10));
  Click("CommandButton1");
  EXPECT_EQ(Shown(), "2023/12");
  EXPECT_EQ(DayLabels().size(), 31u);
  Click("CommandButton2");
  EXPECT_EQ(Shown(), "2024/1");
  // Choosing month 12 and stepping forward wraps into the next year: 2024/12 becomes 2025/1.
  form->Controls("ComboBox2")->SetValue(krv::Value(12));
  Click("CommandButton2");
  EXPECT_EQ(Shown(), "2025/1");
}

TEST_F(Calendar, ZeroDateOpensOnDecember1899) {
  // Date serial 0 is 1899-12-30, so the year list is 1896 to 1902.
  Open(0);
  EXPECT_EQ(Shown(), "1899/12");
  EXPECT_EQ(form->Controls("ComboBox1")->List(0), "1896");
  EXPECT_EQ(form->Controls("ComboBox1")->List(6), "1902");
  // 1899-12-30 was a Saturday, so 1899-12-01 a Friday (offset 5): day 30 is label 35.
  EXPECT_EQ(MarkedLabels(), std::vector<int32_t>{35});
}

TEST_F(Calendar, EmptyLabelDoesNothingAndADayIsPicked) {
  Open(krv::DateSerial(2023, 7, 4));
  // The flag is cleared first, so only the clicks below can set it.
  database::db_connection.calendarDatePicked = false;
  Click("Label1");  // before day 1 (a Saturday)
  EXPECT_FALSE(database::db_connection.calendarDatePicked);
  // A click on an empty label leaves the form loaded; a click on a drawn day closes it.
  EXPECT_EQ(forms->LoadedForms().size(), 1u);
  // July 2023 puts day 1 on label 7, so label 21 is day 21 - 7 + 1 = 15.
  Click("Label21");  // day 15
  EXPECT_TRUE(database::db_connection.calendarDatePicked);
  EXPECT_DOUBLE_EQ(krv::CDate(database::db_connection.calendarDate), krv::DateSerial(2023, 7, 15));
  EXPECT_TRUE(forms->LoadedForms().empty());
}

}  // namespace
}  // namespace krv::archive
