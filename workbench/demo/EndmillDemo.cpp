/*
 * Plays the end-mill form as a user reaches it from the zero-E generation sheet, and builds a text
 * report of what it showed and wrote. Every message box raised during the step is collected and
 * fails the step at the end. The flow selects C5 and runs the launcher, then finds the end-mill
 * form. It records the form's lists, types and loads a model, and records the loaded fields.
 * Finally it chooses the slot, applies it, and reads the slot's column on the sheet (rows from
 * kToolRows) before closing the form.
 */
#include "workbench/demo/EndmillDemo.h"

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "host/Constants.h"
#include "host/Range.h"
#include "workbench/Application.h"
#include "workbench/Forms.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {
namespace {

// The square end mill the demo types into the end-mill form, and the slot it applies it to.
constexpr const char* kDemoEndmill = "SQ-8";
constexpr const char* kFinishingSlot = "歯面仕上げ";

// The rows the apply button writes in the slot's column, with what each holds.
constexpr std::pair<int32_t, const char*> kToolRows[] = {
    {4, "type"},    {5, "model"},       {6, "rotation"},    {7, "feed"},
    {30, "noseR"},  {31, "topland"},    {32, "taperAng"},   {33, "cutLength"},
    {34, "shoulderAng"}, {35, "shankDia"},
};

// Searches from the end of the loaded forms, so of several with this name the last listed one is
// returned. Only Loaded() is required here; the caller checks visibility.
Form* LoadedForm(Host& host, std::string_view name) {
  const auto& loaded = host.FormsPackage().LoadedForms();
  for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
    if ((*it)->Name() == name && (*it)->Loaded()) return it->get();
  return nullptr;
}

// Joins items 0 to ListCount()−1 with ", ": items "a" and "b" give "a, b"; an empty list gives "".
std::string ListText(Control& list) {
  std::string out;
  for (int32_t i = 0; i < list.ListCount(); ++i) out += (i ? ", " : "") + list.List(i);
  return out;
}

}  // namespace

std::string PlayEndmillForm(Host& host) {
  // Both exports are required; an empty report tells the caller the library has no end-mill form.
  if (!host.Lib().Find("EndmillPickModule_OpenEndmillFormForActiveColumn") ||
      !host.Lib().Find("EndmillTable_InitEndmillForm"))
    return "";
  Application& app = host.App();
  const auto zero_e =
      std::dynamic_pointer_cast<Worksheet>(app.Book()->WorksheetByCodeName("wsZeroEGeneration"));
  // The zero-E sheet is found by its code name and must be a workbench Worksheet.
  if (!zero_e) throw ScriptError("the template has no zero-E generation sheet");

  // No box is expected on this path: one that comes fails the step.
  std::ostringstream shown;
  // Boxes shown while answering is alive are recorded in boxes, with their text written to shown.
  // The final check reports that text.
  auto boxes = std::make_shared<ScriptMessageBoxes>(shown);
  const ScopedMessageBoxResponder answering(app, boxes);

  // The user clicks the model cell of the finishing column, then the sheet's end-mill button.
  zero_e->SetVisible(host::xlSheetVisible);
  // The launcher works on the active column, so the sheet is shown, activated and C5 selected
  // first, as a user's click would.
  zero_e->Activate();
  zero_e->Range("C5")->Select();
  app.AfterCommand();
  // Any status other than Ok means the launcher did not run, and the step fails here.
  if (host.Call("EndmillPickModule_OpenEndmillFormForActiveColumn", {}, nullptr) !=
      CallStatus::Ok)
    throw ScriptError("the end-mill launcher could not be run");
  app.AfterCommand();
  Form* form = LoadedForm(host, "EndmillForm");
  // A form that is loaded but hidden fails the step as well.
  if (!form || !form->Visible()) throw ScriptError("the launcher did not show the end-mill form");

  std::string out = "end-mill form, opened from the model cell C5 of the zero-E sheet:\n";
  out += "  models: " + ListText(form->Control("ComboBox1")) + "\n";
  out += "  nose radii: " + ListText(form->Control("ComboBox6")) +
         "  top lands: " + ListText(form->Control("ComboBox7")) + "\n";
  out += "  slots: " + ListText(form->Control("ComboBox18")) + "\n";

  // Types the model and presses load. The ten controls that follow are appended in a fixed order,
  // separated by spaces.
  form->Control("ComboBox1").UserType(kDemoEndmill);
  form->Control("CommandButton1").UserClick();  // load
  app.AfterCommand();
  out += "  loaded " + form->Control("ComboBox1").Text() + ":";
  for (const char* control : {"ComboBox2", "ComboBox3", "TextBox1", "TextBox2", "TextBox3",
                              "TextBox4", "TextBox5", "TextBox6", "TextBox7", "TextBox8"})
    out += " " + form->Control(control).Text();
  out += "\n";

  form->Control("ComboBox18").UserChoose(std::string_view(kFinishingSlot));
  form->Control("CommandButton5").UserClick();  // apply
  app.AfterCommand();
  out += "  applied to the slot " + form->Control("ComboBox18").Text() + ", column C:\n";
  // Column 3 is C. Each row of kToolRows gives one line; row 5, for example, gives "    C5 (model)
  // = " plus the cell's display text.
  for (const auto& [row, field] : kToolRows)
    out += "    C" + std::to_string(row) + " (" + field +
           ") = " + DisplayText(zero_e->Cells(row, 3)->GetValue()) + "\n";
  form->UserClose();
  app.AfterCommand();
  // The check comes after the form is closed, so a box raised while closing also fails the step.
  if (!boxes->Boxes().empty())
    throw ScriptError("the end-mill form showed a box: " + shown.str());
  return out;
}

}  // namespace krv::workbench
