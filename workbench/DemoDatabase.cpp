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
#include "workbench/Application.h"
#include "workbench/DatabaseFiles.h"
#include "workbench/Dialogs.h"
#include "workbench/Forms.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"

namespace krv::workbench {
namespace {

// The square end mill the demo types into the end-mill form.
constexpr const char* kDemoEndmill = "SQ-8";

constexpr const char* kSetupButtons[] = {"CommandButton1", "CommandButton2", "CommandButton3",
                                         "CommandButton4"};

// The menu cells the path buttons fill: K24 the settings database, K27 the machining data.
constexpr int16_t kPathColumn = 11;
constexpr int16_t kSettingsRow = 24;
constexpr int16_t kMachiningRow = 27;

void ChoosePath(Host& host, const std::string& path, int16_t row) {
  host.Dialogs().Choose(path);
  std::array<krv::Value, 2> args{krv::Value(row), krv::Value(kPathColumn)};
  if (host.Call("DbConnection_ChooseDbFile", args, nullptr) != CallStatus::Ok)
    throw ScriptError("the library has no DbConnection_ChooseDbFile");
  host.App().AfterCommand();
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

/// The newest loaded form of that name, or nullptr.
Form* LoadedForm(Host& host, std::string_view name) {
  const auto& loaded = host.FormsPackage().LoadedForms();
  for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
    if ((*it)->Name() == name) return it->get();
  return nullptr;
}

std::string ListText(Control& list) {
  std::string out;
  for (int32_t i = 0; i < list.ListCount(); ++i) out += (i ? ", " : "") + list.List(i);
  return out;
}

/// The end-mill editor on the sample ENDMIL: the form's lists filled as the generation
/// sheets' launcher fills them, the form shown modeless, a square end mill typed and loaded.
std::string EndmillBlock(Host& host, const std::string& settings) {
  if (!host.Lib().Find("EndmillTable_InitEndmillForm")) return "";
  CreateEndmillTable(settings);
  if (host.Call("EndmillTable_InitEndmillForm", {}, nullptr) != CallStatus::Ok)
    throw ScriptError("the end-mill form's lists could not be filled");
  Form* form = LoadedForm(host, "EndmillForm");
  if (!form) throw ScriptError("the end-mill form was not created");
  form->Show(host::vbModeless);
  std::string out = "end mills (ENDMIL created in settings.db with the sample rows):\n";
  out += "  models: " + ListText(form->Control("ComboBox1")) + "\n";
  out += "  nose radii: " + ListText(form->Control("ComboBox6")) +
         "  top lands: " + ListText(form->Control("ComboBox7")) + "\n";
  form->Control("ComboBox1").UserType(kDemoEndmill);
  form->Control("CommandButton1").UserClick();
  out += "  loaded " + form->Control("ComboBox1").Text() + ":";
  for (const char* control : {"ComboBox2", "ComboBox3", "TextBox1", "TextBox2", "TextBox3",
                              "TextBox4", "TextBox5", "TextBox6", "TextBox7", "TextBox8"})
    out += " " + form->Control(control).Text();
  out += "\n";
  form->UserClose();
  host.App().AfterCommand();
  return out;
}

}  // namespace

std::string RunDatabaseDemo(Host& host) {
  if (!host.Lib().Find("DatabaseSetupForm_Initialize")) return "";
  Application& app = host.App();
  const std::string folder = app.Book()->Path();
  const std::string settings = folder + "/settings.db";
  const std::string machining = folder + "/machining.db";
  FreshDatabaseFile(settings);
  FreshDatabaseFile(machining);

  std::ostringstream shown;
  auto boxes = std::make_shared<ScriptMessageBoxes>(shown);
  struct Restore {
    Application& app;
    std::shared_ptr<host::MessageBoxResponder> responder;
    Forms& forms;
    ~Restore() {
      app.SetMessageBoxResponder(responder);
      forms.SetModalDriver(nullptr);
    }
  } restore{app, app.MessageBoxResponder(), host.FormsPackage()};
  app.SetMessageBoxResponder(boxes);

  ChoosePath(host, settings, kSettingsRow);
  ChoosePath(host, machining, kMachiningRow);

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

  std::string out = "database set-up in " + folder + ": K24 settings.db, K27 machining.db\n";
  out += "set-up form " + caption + ", its four buttons pressed in order:\n";
  std::istringstream lines(shown.str());
  for (std::string line; std::getline(lines, line);) out += "  " + line + "\n";
  out += "tables found:\n";
  out += TableLine(host, "POST", "POST_PROGRAM_KRV_E", "settings.db");
  out += TableLine(host, "DATA", "ALL_DATA_KRV_E", "machining.db");
  out += MasterRows(settings);
  out += EndmillBlock(host, settings);
  if (!boxes->Failures().empty()) throw ScriptError("the database set-up showed an unexpected box");
  return out;
}

}  // namespace krv::workbench
