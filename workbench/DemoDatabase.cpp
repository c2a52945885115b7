#include "workbench/DemoDatabase.h"

#include <array>
#include <memory>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/RegistryNumbers.h"
#include "host/Constants.h"
#include "host/Database.h"
#include "runtime/Convert.h"
#include "runtime/Text.h"
#include "workbench/Application.h"
#include "workbench/DatabaseFiles.h"
#include "workbench/DemoFolder.h"
#include "workbench/Dialogs.h"
#include "workbench/Forms.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"

namespace krv::workbench {
namespace {

constexpr const char* kSetupButtons[] = {"CommandButton1", "CommandButton2", "CommandButton3",
                                         "CommandButton4"};

// The menu's two path buttons: the user clicks each and picks the file in the dialog.
void ChooseDbFile(Host& host, const std::string& path, const char* chooser) {
  host.Dialogs().Choose(path);
  if (host.Call(chooser, {}, nullptr) != CallStatus::Ok)
    throw ScriptError(std::string("the library has no ") + chooser);
  host.App().AfterCommand();
}

// ---- The path choosers: the one place where the demo chooses the two database files. ----
void ChooseDatabasePaths(Host& host, const std::string& settings, const std::string& machining) {
  ChooseDbFile(host, settings, "wsMenu_ChooseSettingsDbPath");
  ChooseDbFile(host, machining, "wsMenu_ChooseMachiningDbPath");
}

std::string TableLine(Host& host, const char* kind, const char* table, const char* file) {
  std::array<krv::Value, 2> args{krv::Value(kind), krv::Value(table)};
  krv::Value found;
  host.Call("DbSetup_TableExists", args, &found);
  return std::string("  ") + table + " in " + file + ": " + DisplayText(found) + "\n";
}

/// The master rows as the settings database holds them.
std::string MasterRows(const std::string& settings) {
  const host::ConnectionRef c = ConnectDatabase(settings);
  const host::RecordsetRef rs = c->Execute(
      "SELECT POST_NAME, tool_ROUGH2_1, tool_ROUGH1_1, tool_FINISH_1, offset_ROUGH2_1, "
      "offset_ROUGH1_1, offset_FINISH_1, tool_ROUGH2_2, tool_ROUGH1_2, tool_FINISH_2, "
      "offset_ROUGH2_2, offset_ROUGH1_2, offset_FINISH_2, MPextension, SPextension, NCdevice "
      "FROM POST_PROGRAM_KRV_E ORDER BY rowid;");
  auto field = [&](int32_t i) { return krv::ToTextOrEmpty(rs->Fields(i)->Value()); };
  auto words = [&](int32_t first) {
    std::string out;
    for (int32_t i = first; i < first + 3; ++i) out += " " + (field(i).empty() ? "''" : field(i));
    return out;
  };
  std::string out = "master post-processor rows in settings.db:\n";
  for (; !rs->Eof(); rs->MoveNext()) {
    out += "  " + field(0) + "\n";
    out += "    tools" + words(1) + words(7) + "  offsets" + words(4) + words(10) + "\n";
    out += "    extensions " + field(13) + " / " + field(14) + "  controller " + field(15) + "\n";
  }
  c->Close();
  return out;
}

}  // namespace

std::string RunDatabaseDemo(Host& host) {
  return RunDatabaseDemo(host, DemoFolder::Open(host.App().Book()->Path()));
}

std::string RunDatabaseDemo(Host& host, const DemoFolder& folder) {
  if (!host.Lib().Find("DatabaseSetupForm_Initialize")) return "";
  Application& app = host.App();
  const std::string settings = folder.PathOf("settings.db");
  const std::string machining = folder.PathOf("machining.db");
  FreshDatabaseFileIn(folder.Descriptor(), folder.Path(), "settings.db");
  FreshDatabaseFileIn(folder.Descriptor(), folder.Path(), "machining.db");

  std::ostringstream shown;
  auto boxes = std::make_shared<ScriptMessageBoxes>(shown);
  struct ModalDriverCleared {
    Forms& forms;
    ~ModalDriverCleared() { forms.SetModalDriver(nullptr); }
  } modal_driver{host.FormsPackage()};
  const ScopedMessageBoxResponder answering(app, boxes);

  ChooseDatabasePaths(host, settings, machining);

  std::string caption;
  host.FormsPackage().SetModalDriver([&](Form& form) {
    caption = form.Caption();
    for (const char* button : kSetupButtons) {
      boxes->Queue(host::vbOK);
      form.Control(button).UserClick();
    }
    form.UserClose();
  });
  const auto form =
      std::dynamic_pointer_cast<Form>(host.NewInstance(frame::kDatabaseSetupForm));
  if (!form) throw ScriptError("the database set-up form is not a form of the host");
  form->Show(host::vbModal);
  app.AfterCommand();

  std::string out = "database set-up in " + krv::EscapedText(folder.Path()) +
                    ": K24 settings.db, K27 machining.db\n";
  out += "set-up form " + caption + ", its four buttons pressed in order:\n";
  std::istringstream lines(shown.str());
  for (std::string line; std::getline(lines, line);) out += "  " + line + "\n";
  out += "tables found:\n";
  out += TableLine(host, "POST", "POST_PROGRAM_KRV_E", "settings.db");
  out += TableLine(host, "DATA", "ALL_DATA_KRV_E", "machining.db");
  out += MasterRows(settings);
  // The end-mill catalogue: the program never creates ENDMIL; the demo brings its sample.
  CreateEndmillTable(settings);
  out += "ENDMIL created in settings.db with " + std::to_string(EndmillSampleRows().size()) +
         " sample end mills\n";
  if (!boxes->Failures().empty()) throw ScriptError("the database set-up showed an unexpected box");
  return out;
}

}  // namespace krv::workbench
