#include "workbench/DemoDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

krv::Value TableFound(Host& host, const char* kind, const char* table) {
  std::array<krv::Value, 2> args{krv::Value(kind), krv::Value(table)};
  krv::Value found;
  host.Call("DbSetup_TableExists", args, &found);
  return found;
}

std::string TableLine(Host& host, const char* kind, const char* table, const char* file) {
  return std::string("  ") + table + " in " + file + ": " +
         DisplayText(TableFound(host, kind, table)) + "\n";
}

// The set-up form's buttons catch a failure and print it with Debug.Print: a table the form did
// not make ends the step with the library's last line about that database, which names it and
// the reason (a full disk: "database <path>, table <table>: No space left on device ...").
void RequireTable(Host& host, const char* kind, const char* table, const std::string& path) {
  const krv::Value found = TableFound(host, kind, table);
  if (found.kind() != krv::Kind::Boolean || found.AsBoolean()) return;
  const std::string place = "database " + path;
  const auto& lines = host.DebugLines();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line)
    if (line->starts_with(place + ":") || line->starts_with(place + ",")) throw ScriptError(*line);
  throw ScriptError("the database set-up made no table " + std::string(table) + " in " + path);
}

// The two database files of steps 1 and 2, made fresh. Until the set-up has made their tables
// (Keep), a failure removes them again: each by its name in the folder held, and only while
// that name still holds the file made here.
class FreshDatabases {
 public:
  explicit FreshDatabases(const DemoFolder& folder) : folder_(folder) {
    try {
      for (const char* name : {"settings.db", "machining.db"}) {
        FreshDatabaseFileIn(folder.Descriptor(), folder.Path(), name);
        struct stat st {};
        if (::fstatat(folder.Descriptor(), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
          made_.push_back({name, st.st_dev, st.st_ino});
      }
    } catch (...) {
      Remove();
      throw;
    }
  }
  FreshDatabases(const FreshDatabases&) = delete;
  FreshDatabases& operator=(const FreshDatabases&) = delete;
  ~FreshDatabases() { Remove(); }
  void Keep() { made_.clear(); }

 private:
  void Remove() {
    for (const Made& m : made_) {
      struct stat st {};
      if (::fstatat(folder_.Descriptor(), m.name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          st.st_dev == m.device && st.st_ino == m.inode)
        ::unlinkat(folder_.Descriptor(), m.name, 0);
    }
    made_.clear();
  }

  struct Made {
    const char* name;
    dev_t device;
    ino_t inode;
  };
  const DemoFolder& folder_;
  std::vector<Made> made_;
};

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
  FreshDatabases databases(folder);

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

  RequireTable(host, "POST", "POST_PROGRAM_KRV_E", settings);
  RequireTable(host, "DATA", "ALL_DATA_KRV_E", machining);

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
  databases.Keep();
  return out;
}

}  // namespace krv::workbench
