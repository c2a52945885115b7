/*
 * Drives the date-picker form through the host. The year box (ComboBox1) and the month box
 * (ComboBox2) pick the month, DrawMonth fills the day labels from them, and PickDay writes the
 * chosen date back to the database module's calendarDate. Each function fetches the form again
 * through FormOf, so the two boxes' values are the only place the shown month is kept.
 */
#include "archive/CalendarForm.h"

#include <string>

#include "database/DbConnection.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "host/Form.h"
#include "runtime/Convert.h"
#include "runtime/Dates.h"
#include "runtime/Errors.h"

namespace krv::archive {
namespace {

using database::db_connection;

// Throws kObjectNotSet when the host object bound to self is not a Form, so callers can use the
// result without a null check.
host::FormRef FormOf(const CalendarForm& self) {
  auto form = std::dynamic_pointer_cast<host::Form>(frame::HostObjectOf(self));
  if (!form) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return form;
}

/// The date of the text y/m/d, as the host converts it.
double DateOf(const std::string& y, const std::string& m, const std::string& d) {
  return krv::CDate(krv::Value(y + "/" + m + "/" + d));
}

host::ControlRef DayLabel(const host::FormRef& form, int32_t n) {
  return form->Controls("Label" + std::to_string(n));
}

}  // namespace

// The year box gets seven entries, year - 3 to year + 3 (2024 gives 2021..2027). The year is set
// before the month, so a draw started by the year change finds the month box blank and does
// nothing.
void CalendarFormInitialize(CalendarForm& self) {
  const host::FormRef form = FormOf(self);
  const double shown = krv::CDate(db_connection.calendarDate);
  const int32_t year = krv::Year(shown);
  const host::ControlRef years = form->Controls("ComboBox1");
  const host::ControlRef months = form->Controls("ComboBox2");
  for (int32_t y = year - 3; y <= year + 3; ++y) years->AddItem(krv::Value(y));
  for (int32_t m = 1; m <= 12; ++m) months->AddItem(krv::Value(m));
  years->SetValue(krv::Value(year));
  months->SetValue(krv::Value(krv::Month(shown)));
}

void DrawMonth(CalendarForm& self) {
  const host::FormRef form = FormOf(self);
  const krv::Value year = form->Controls("ComboBox1")->Value();
  const krv::Value month = form->Controls("ComboBox2")->Value();
  if (krv::IsBlank(year) || krv::IsBlank(month)) return;
  const std::string y = std::to_string(krv::CLng(year));
  const std::string m = std::to_string(krv::CLng(month));
  const double first = DateOf(y, m, "1");
  const int32_t background = form->BackColor();
  // Every label is blanked and recoloured first, so labels outside the month stay empty. PickDay
  // relies on that empty caption to ignore them.
  for (int32_t n = 1; n <= kDayLabels; ++n) {
    const host::ControlRef label = DayLabel(form, n);
    label->SetCaption("");
    label->SetBackColor(background);
  }
  // With Sunday as weekday 1, a month starting on Sunday puts day 1 on Label1. One starting on
  // Saturday has offset 6, so its day 31 lands on Label37, the last label.
  const int32_t offset = krv::Weekday(first) - 1;
  // The first of next month minus one day is this month's last day: for February 2024, 1 March - 1
  // is 29 February, so days = 29.
  const int32_t days = krv::Day(krv::DateAddMonths(1, first) - 1);
  const double marked = krv::CDate(db_connection.calendarDate);
  for (int32_t d = 1; d <= days; ++d) {
    const host::ControlRef label = DayLabel(form, offset + d);
    label->SetCaption(std::to_string(d));
    if (DateOf(y, m, std::to_string(d)) == marked) label->SetBackColor(kMarkColor);
  }
}

void PreviousMonth(CalendarForm& self) {
  const host::FormRef form = FormOf(self);
  const host::ControlRef years = form->Controls("ComboBox1");
  const host::ControlRef months = form->Controls("ComboBox2");
  const int32_t month = krv::CLng(months->Value());
  if (month == 1) {
    years->SetValue(krv::Value(krv::CLng(years->Value()) - 1));
    months->SetValue(krv::Value(12));
  } else {
    months->SetValue(krv::Value(month - 1));
  }
}

void NextMonth(CalendarForm& self) {
  const host::FormRef form = FormOf(self);
  const host::ControlRef years = form->Controls("ComboBox1");
  const host::ControlRef months = form->Controls("ComboBox2");
  const int32_t month = krv::CLng(months->Value());
  if (month == 12) {
    years->SetValue(krv::Value(krv::CLng(years->Value()) + 1));
    months->SetValue(krv::Value(1));
  } else {
    months->SetValue(krv::Value(month + 1));
  }
}

// The date is built from the boxes' texts and the label's caption, so it is the day shown on label
// n. The form is unloaded only after both database fields are set.
void PickDay(CalendarForm& self, int32_t n) {
  const host::FormRef form = FormOf(self);
  const std::string caption = DayLabel(form, n)->Caption();
  if (caption.empty()) return;
  db_connection.calendarDate = krv::Value::Date(
      DateOf(krv::ToText(form->Controls("ComboBox1")->Value()),
             krv::ToText(form->Controls("ComboBox2")->Value()), caption));
  db_connection.calendarDatePicked = true;
  frame::UnloadForm(krv::ObjectRef(form));
}

void CalendarFormTerminate(CalendarForm& self) { frame::ReleaseInstanceRecord(self.record); }

}  // namespace krv::archive
