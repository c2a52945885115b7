#include "workbench/demo/NcOutputDemo.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "frame/RegistryNumbers.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "provider/Provider.h"
#include "workbench/Application.h"
#include "workbench/Forms.h"
#include "workbench/Host.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {
namespace {

// The set-up form's buttons: the post table, then the FANUC and the MELDAS master rows.
constexpr const char* kSetupButtons[] = {"CommandButton1", "CommandButton3", "CommandButton4"};

std::shared_ptr<Form> LoadedForm(Host& host, std::string_view name) {
  for (const auto& form : host.FormsPackage().LoadedForms())
    if (form->Name() == name && form->Loaded()) return form;
  return nullptr;
}

void SetUpSettingsDatabase(Host& host, const std::filesystem::path& file) {
  std::filesystem::remove(file);
  provider::CreateEmptyDatabase(file);
  host.App().Book()->WorksheetByCodeName("wsMenu")->Cells(24, 11)->SetValue(
      krv::Value(file.string()));
  struct Driver {
    Forms& forms;
    ~Driver() { forms.SetModalDriver(nullptr); }
  } driver{host.FormsPackage()};
  driver.forms.SetModalDriver([](Form& form) {
    for (const char* button : kSetupButtons) form.Control(button).UserClick();
    form.UserClose();
  });
  const auto form = std::dynamic_pointer_cast<Form>(host.NewInstance(frame::kDatabaseSetupForm));
  if (form) form->Show(host::vbModal);
  host.App().AfterCommand();
}

}  // namespace

std::string PlayNcOutputForm(Host& host) {
  if (!host.Lib().Find("DatabaseSetupForm_Initialize") ||
      !host.Lib().Find("NcOutputSettings_ShowNcOutputForm"))
    return "NC output form: not in this library\n";
  // The database step of the demo has made the settings database with both masters already;
  // on its own this step makes one.
  const krv::Value chosen =
      host.App().Book()->WorksheetByCodeName("wsMenu")->Cells(24, 11)->GetValue();
  if (!chosen.IsString() || !std::filesystem::exists(chosen.AsString()))
    SetUpSettingsDatabase(host, std::filesystem::path(host.App().Book()->Path()) / "settings.db");
  std::vector<krv::Value> none;
  host.Call("NcOutputSettings_ShowNcOutputForm", none, nullptr);
  host.App().AfterCommand();
  const auto form = LoadedForm(host, "NcOutputForm");
  if (!form || !form->Visible()) return "NC output form: not shown\n";

  auto text = [&](const std::string& control) { return form->Control(control).Text(); };
  std::string out = "NC output form on " + text("ComboBox_ConfigList") + " (" +
                    std::to_string(form->Control("ComboBox_ConfigList").ListCount()) +
                    " configurations in the settings database)\n";
  out += "  main program " + text("TextBox_MP") + ", controller " + text("ComboBox16") +
         ", macro-variable set " + text("ComboBox17") + "\n";
  out += "  pass plan (direction, cut, start, final, passes of stage 1 | stage 2):\n";
  for (const char* p : {"R2", "R1", "S"}) {
    out += std::string("    ") + p + ":";
    for (const char* s : {"1", "2"}) {
      if (std::string(s) == "2") out += " |";
      for (const char* q : {"dir", "a", "sd", "fd", "pass"})
        out += " " + text(std::string("TextBox_") + q + "_" + p + "_" + s);
    }
    out += "\n";
  }
  form->UserClose();
  host.App().AfterCommand();
  return out;
}

}  // namespace krv::workbench
