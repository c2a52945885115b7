// workbench/Demo.h: the demonstration the krv-workbench command runs on a bound host: one job
// from the gear to the database, played as a user plays it on the template workbook: the
// database files and their set-up, the job header, the sample gear and its computations, the
// generation conditions and the three processes, the adjustment sheet, the NC programs and
// their files, the machining-time estimate, the job saved and the job lists; then the close.
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Value.h"

namespace krv::workbench {

class DemoFolder;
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

/// The wall time of one demo action in milliseconds, under its label: printed by the command,
/// never part of the report (which stays the same from run to run).
using DemoTimings = std::vector<std::pair<std::string, double>>;

/// Runs `f` and keeps its wall time under `label`.
template <typename F>
void Timed(DemoTimings& timings, std::string label, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  timings.emplace_back(std::move(label), took.count());
}

struct DemoRun {
  std::vector<DemoLine> gear;
  /// nullopt when the library has no stock-allowance form.
  std::optional<DemoFormSession> allowance;
  /// Steps 1 and 2: the database files, paths and set-up (workbench/DemoDatabase.h); empty
  /// without the set-up form.
  std::string database;
  /// Step 3: the job header.
  std::string header;
  /// Step 5: the end-mill form, the zero-E conditions and the generated processes.
  std::string generation;
  /// Step 6: the adjustment sheet.
  std::string adjustment;
  /// Step 7: the NC output form, the NC files and the estimate (workbench/demo/NcOutputDemo.h).
  std::string nc_output;
  /// Step 8: the job saved and the job lists (workbench/demo/JobArchiveDemo.h).
  std::string archive;
  /// Wall times of the hob drawing and of the generation runs.
  DemoTimings timings;
};

/// The folder below the workbook's where the demo writes its NC files.
inline constexpr const char* kDemoNcFolder = "nc";

/// The stock allowance the demo types: 0.05 mm on each flank, normal to it.
inline constexpr const char* kDemoAllowance = "0.05";

/// The demo job, in this order, in `folder` (DIR, the workbook's folder; workbench/DemoFolder.h:
/// the paths the demo hands the library are its held folder's, without links):
///  1. DIR/settings.db and DIR/machining.db made fresh and chosen into the menu's K24, K27;
///  2. the database set-up form's four buttons; the sample ENDMIL (workbench/DemoDatabase.h);
///  3. the job header typed into wsJobList C5:C9;
///  4. the sample gear typed into the hob generation sheet (z 30 in C5, mn 2 in C6, αn 20° in
///     C7, β 15° in C8, thickness kind "OBD" in C9, the finished over-ball distance 67.7794 in
///     C11, ball diameter 3.5 in C12) and what the library computes for it: a GearGeometry
///     instance (registry number 10) for the transverse module and pressure angle, the pitch
///     and base diameters, the lead, the profile shift from the over-ball distance, the
///     over-ball distance back from it and the span over 4 teeth; the gear-math worksheet
///     functions; the chart windows, the tool path, the flank modification classes and the
///     modification sheets' flow; the stock-allowance conversion on its form (registry form
///     3, shown modally, played by a modal driver: OptionButton1 clicked, kDemoAllowance
///     typed into TextBox1, the lines read, CommandButton1 clicked, which writes the
///     over-ball distance at cutting to C10, the form closed with its close box); the hob
///     rack and the hob drawing;
///  5. the end-mill form on the zero-E sheet (workbench/demo/EndmillDemo.h), then the zero-E
///     conditions and the three processes generated (workbench/demo/JobConditions.h);
///  6. the adjustment sheet;
///  7. the NC output form: create, the files exported into DIR/nc (DemoFolder::Subfolder), the
///     machining-time estimate (workbench/demo/NcOutputDemo.h);
///  8. the job saved as ID 1 and the job lists (workbench/demo/JobArchiveDemo.h).
/// A quantity whose export is missing is left out. A user action the forms do not allow, or
/// a box a step does not expect, raises ScriptError; a folder or a database file the demo
/// cannot make, DemoFolderError or the provider's error.
DemoRun RunDemo(Host& host, const DemoFolder& folder);
/// The same in the workbook's folder, opened by DemoFolder::Open.
DemoRun RunDemo(Host& host);

/// The report (step 9), in the order of the job: a heading, the database block, the header,
/// the gear as entered, one line per quantity ("label  value", values in the host's general
/// number form, #VALUE! for an error), the form session, the generation, the adjustment
/// sheet, the NC output (30 plan texts, the NC folder, its files with line counts and programs,
/// estimate) and the archive (saved row, lists). No wall time.
std::string DemoReport(const Host& host, const DemoRun& run);

/// The end of the demo: nobody sits at the terminal, and the job was saved to the machining
/// database in step 8, so the workbook's question whether to save it to the database too is
/// answered No, by script; the box and the answer are printed on `out` as a script run prints
/// them. Then the library is torn down. False when a box came that the demo had no answer
/// for (printed with answer=none; the close went on as the library decided).
bool CloseDemo(Host& host, std::ostream& out);

}  // namespace krv::workbench
