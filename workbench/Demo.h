// workbench/Demo.h: the demonstration the krv-workbench command runs on a bound host: the
// template's sample gear entered on the hob generation sheet, what the library computes for
// it so far, the stock-allowance conversion played once on its form, and the close.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Value.h"

namespace krv::workbench {

class Host;

/// One computed quantity: what it is and the value the library returned for it.
struct DemoLine {
  std::string label;
  krv::Value value;
};

/// The stock-allowance form as the demo played it: the direction chosen, the allowance typed,
/// what the form showed afterwards and what its confirm button wrote.
struct DemoFormSession {
  std::string form_caption;
  /// The caption of the option button clicked (OptionButton1, normal to the flank).
  std::string direction;
  /// Label1's caption and the text typed into TextBox1.
  std::string allowance_caption;
  std::string allowance;
  /// The form's lines after typing, each as its label's caption and the text beside it:
  /// Label2 + TextBox2 (the value at cutting), Label3 + Label6 (the finished value), Label4 +
  /// Label7 (the normal allowance), Label5 + Label8 (the transverse allowance).
  std::vector<DemoLine> shown;
  /// The hob sheet's C10 after the confirm button: the value at cutting, full precision.
  krv::Value cutting_value;
};

struct DemoRun {
  std::vector<DemoLine> gear;
  /// nullopt when the library has no stock-allowance form.
  std::optional<DemoFormSession> allowance;
  /// The NC output form's report lines (workbench/demo/NcOutputDemo.h).
  std::string nc_output;
  /// The database set-up's report block (workbench/DemoDatabase.h); empty without it.
  std::string database;
};

/// The stock allowance the demo types: 0.05 mm on each flank, normal to it.
inline constexpr const char* kDemoAllowance = "0.05";

/// Types the sample gear into the hob generation sheet (z 30 in C5, mn 2 in C6, αn 20° in C7,
/// β 15° in C8, thickness kind "OBD" in C9, the finished over-ball distance 67.7794 in C11,
/// ball diameter 3.5 in C12), reads it back, and asks the library about it: a GearGeometry
/// instance made through registry number 10 (callback 6) for the transverse module and
/// pressure angle, the pitch and base diameters, the lead, the profile shift from the
/// over-ball distance, the over-ball distance back from it and the span over 4 teeth; the
/// gear-math worksheet functions for the normal arc tooth thickness and the base diameter.
/// A quantity whose export is missing is left out.
///
/// Then the stock-allowance conversion, as the hob sheet opens it: the form (registry form 3,
/// callback 6) shown modally, played by a modal driver the demo installs for the session:
/// OptionButton1 clicked, kDemoAllowance typed into TextBox1, the lines read, CommandButton1
/// clicked (C10 receives the over-ball distance at cutting), the form closed with its close
/// box. A user action the form does not allow raises ScriptError.
DemoRun RunDemo(Host& host);

/// The report: a heading, the gear as entered, one line per quantity ("label  value", values
/// in the host's general number form, #VALUE! for an error) and the form session.
std::string DemoReport(const Host& host, const DemoRun& run);

/// The end of the demo: nobody sits at the terminal, and the demo keeps no database, so the
/// workbook's close question is answered No, by script; the box and the answer are printed on
/// `out` as a script run prints them. Then the library is torn down. False when a box came
/// that the demo had no answer for (printed with answer=none; the close went on as the
/// library decided).
bool CloseDemo(Host& host, std::ostream& out);

}  // namespace krv::workbench
