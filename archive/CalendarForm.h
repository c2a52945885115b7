// archive/CalendarForm.h: the date picker (registry form 2). It shows one month as 37 day
// labels, seven to a row with Sunday first (Label n in column (n - 1) mod 7 of week
// (n - 1) div 7), the year in ComboBox1 (seven years around calendarDate) and the month in
// ComboBox2; CommandButton1 goes one month back, CommandButton2 one month on. A click on a
// day stores that date in calendarDate, sets calendarDatePicked and closes the form. The day
// equal to calendarDate is shown light grey (RGB 200, 200, 200). The form keeps no state of
// its own; calendarDate and calendarDatePicked are the database module's.
//
// Exports (library/ArchiveExports.cpp), each with the form object as its argument:
//   CalendarForm_Initialize, CalendarForm_ComboBox1_Change, CalendarForm_ComboBox2_Change,
//   CalendarForm_DrawMonth, CalendarForm_CommandButton1_Click (previous month),
//   CalendarForm_CommandButton2_Click (next month), CalendarForm_Label1_Click ..
//   CalendarForm_Label37_Click, CalendarForm_Terminate.
#pragma once

#include <cstdint>

#include "runtime/cbinrtl/Entries.h"

namespace krv::archive {

struct CalendarForm : krv::rt::InstanceFields {
  static constexpr int32_t kRegistryNumber = 2;
};

inline constexpr int32_t kDayLabels = 37;
inline constexpr int32_t kMarkColor = 200 + 256 * 200 + 65536 * 200;

/// Fills the year list (Y - 3 .. Y + 3, Y the year of calendarDate) and the month list, then
/// selects Y and the month of calendarDate (each change draws).
void CalendarFormInitialize(CalendarForm& self);
/// Draws the month of the two boxes; nothing while either is empty.
void DrawMonth(CalendarForm& self);
void PreviousMonth(CalendarForm& self);
void NextMonth(CalendarForm& self);
/// The day of label n: nothing for an empty label; otherwise calendarDate := that date,
/// calendarDatePicked := True, and the form is unloaded.
void PickDay(CalendarForm& self, int32_t n);
template <int32_t N>
void OnDayLabelClick(CalendarForm& self) {
  PickDay(self, N);
}
void CalendarFormTerminate(CalendarForm& self);

}  // namespace krv::archive
