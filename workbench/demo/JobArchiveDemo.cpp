/*
 * Plays the job header and job archive steps of the demo against the open workbook. TypeJobHeader
 * types five fixed header cells into the job list sheet. PlayJobArchive calls the library's save
 * export with OK queued for its box and reads the saved row back through a database connection. It
 * then builds a sibling job table that carries the saved hob list and clicks the list's switch
 * button twice, reporting row 14 of each list. Both return report text, and a break in the
 * expected flow throws ScriptError.
 */
#include "workbench/demo/JobArchiveDemo.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "host/Constants.h"
#include "host/Database.h"
#include "host/Range.h"
#include "runtime/Convert.h"
#include "runtime/Dates.h"
#include "workbench/Application.h"
#include "workbench/DatabaseFiles.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Script.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

// Pairs of cell address and text, typed in this order into C5:C9 and echoed in the same order.
constexpr const char* kHeader[][2] = {{"C5", "DEMO-0001"},
                                      {"C6", "デモ精機"},
                                      {"C7", "はすば歯車 Z30 m2"},
                                      {"C8", "G30-M2-R"},
                                      {"C9", "標準デモ"}};

// The sibling product's job the demo adds: the same gear made on the sibling machine.
SiblingJob SiblingSample(const std::string& hob_generation) {
  // A fixed sibling record in which only hob_generation varies; it is taken from the row read
  // back, so the sibling job carries the saved job's hob list.
  return {.id = 7,
          .production_num = "TZB-0007",
          .customer = "TZB精工",
          .part_name = "はすば歯車 Z30 m2",
          .part_num = "T30-M2",
          .comment = "兄弟機",
          .z = 30,
          .mn = 2,
          .pa = 20,
          .beta = 15,
          .machine = "TZB標準",
          .created = krv::DateSerial(2024, 4, 1) + krv::TimeSerial(9, 0, 0),
          .updated = krv::DateSerial(2024, 4, 2) + krv::TimeSerial(10, 30, 0),
          .hob_generation = hob_generation};
}

// Throws rather than skipping when the named control is missing or is not an OLE object, so a
// switch that never happened cannot be reported.
void ClickSheetButton(Host& host, Worksheet& ws, const char* name) {
  auto button = std::dynamic_pointer_cast<OLEObject>(ws.OLEObjects(name));
  if (!button) throw ScriptError(std::string("no button ") + name + " on " + ws.Name());
  button->Control()->UserClick();
  host.App().AfterCommand();
}

}  // namespace

std::string TypeJobHeader(Host& host) {
  const auto list = host.App().Book()->WorksheetByCodeName("wsJobList");
  std::string out = "job header on " + list->Name() + " C5:C9:";
  for (const auto& [address, text] : kHeader) {
    // Each value goes through SetValueTyped, the typed-input path, and its text is appended to the
    // report line as it is typed.
    list->Range(address)->SetValueTyped(krv::Value(std::string(text)));
    out += std::string(" ") + text;
  }
  // One AfterCommand runs after all five cells, not one per cell.
  host.App().AfterCommand();
  return out + "\n";
}

std::string PlayJobArchive(Host& host) {
  // Both exports must exist; otherwise a single line is returned and the workbook is not touched.
  if (!host.Lib().Find("JobSaveModule_SaveJobToDatabase") ||
      !host.Lib().Find("wsJobList_SwitchJobList"))
    return "job archive: not in this library\n";
  Workbook& book = *host.App().Book();
  // K27 of the menu sheet must already hold the path of an existing file, left there by the
  // database step; anything else throws.
  const krv::Value chosen = book.WorksheetByCodeName("wsMenu")->Range("K27")->GetValue();
  if (!chosen.IsString() || !std::filesystem::exists(chosen.AsString()))
    throw ScriptError("the job archive needs the machining database of the database step");
  const std::string file = chosen.AsString();

  const auto list = std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName("wsJobList"));
  // The save says under which ID it added the job, and the user answers OK; any other box of
  // the step fails it.
  std::ostringstream shown;
  // The responder stays installed until answering leaves scope at the end of the function, so it
  // also covers the two list switches below.
  auto boxes = std::make_shared<ScriptMessageBoxes>(shown);
  const ScopedMessageBoxResponder answering(host.App(), boxes);
  boxes->Queue(host::vbOK);
  std::vector<krv::Value> ok{krv::Value(true)};
  // The single argument true goes to the save export; its call status is not read, because the box
  // count below is the check.
  host.Call("JobSaveModule_SaveJobToDatabase", ok, nullptr);
  host.App().AfterCommand();
  // Exactly one box and no failure are required: zero boxes means the save showed no notice, and
  // two or more mean an extra question.
  if (boxes->Boxes().size() != 1 || !boxes->Failures().empty())
    throw ScriptError("the job save did not show the one box of a new job: " + shown.str());
  const std::string saved_box = boxes->Boxes().front().prompt;
  // The user looks at the list the save refreshed.
  list->Activate();
  host.App().AfterCommand();
  // C2 of the list is read as the new ID after the activation refresh; it is also the key of the
  // query below.
  const krv::Value id = list->Range("C2")->GetValue();
  std::string out = "job archive: the open job saved to " +
                    std::filesystem::path(file).filename().string() + " as ID " +
                    DisplayText(id) + "\n";
  out += "  the save's box, answered OK: " + EscapePrompt(saved_box) + "\n";
  auto row14 = [&] { return DisplayText(list->Range("B14:I14")->GetValue()); };
  out += "  own list, row 14: " + row14() + "\n";

  // The saved row, read back as the database holds it.
  std::string hob_generation;
  {
    const host::ConnectionRef c = ConnectDatabase(file);
    // The first seven fields are echoed into the report, and the eighth, HobGeneration, is kept
    // for the sibling record; CLng converts the ID for the parameter.
    const host::RecordsetRef rs = c->Execute(host::Statement(
        "SELECT ID, productionNum, customerName, partName, partNum, comment, Machine, "
        "HobGeneration FROM ALL_DATA_KRV_E WHERE ID = ?;",
        {krv::Value(krv::CLng(id))}));
    // No row for that ID means the save did not reach this file.
    if (rs->Eof()) throw ScriptError("the saved job is not in " + file);
    out += "  saved row:";
    for (int32_t i = 0; i < 7; ++i) out += " " + krv::ToTextOrEmpty(rs->Fields(i)->Value());
    out += "\n";
    hob_generation = krv::ToTextOrEmpty(rs->Fields(7)->Value());
    // The connection is closed before the same file is handed to CreateSiblingJobTable.
    c->Close();
  }

  // The sibling product's table beside it, with one job of the same gear.
  CreateSiblingJobTable(file, SiblingSample(hob_generation));
  // The first click switches to the sibling list, whose banner in G6 is reported; the second click
  // switches back, so the workbook ends on the own list.
  ClickSheetButton(host, *list, "CommandButton1");
  out += "  switched to the sibling list (" + DisplayText(list->Range("G6")->GetValue()) +
         "), row 14: " + row14() + "\n";
  ClickSheetButton(host, *list, "CommandButton1");
  out += "  switched back to the own list, row 14: " + row14() + "\n";
  // Checked again after the switches, since the responder is still answering boxes.
  if (!boxes->Failures().empty()) throw ScriptError("the job lists showed a box: " + shown.str());
  return out;
}

}  // namespace krv::workbench
