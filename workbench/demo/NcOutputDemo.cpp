#include "workbench/demo/NcOutputDemo.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Constants.h"
#include "host/MessageBox.h"
#include "host/Range.h"
#include "runtime/Text.h"
#include "workbench/Application.h"
#include "workbench/DemoFolder.h"
#include "workbench/Dialogs.h"
#include "workbench/Forms.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {
namespace {

namespace fs = std::filesystem;

// The comment of the main program's first line, typed as a user types it.
constexpr const char* kProgramComment = "DEMO";

// The export's question before it replaces a file: name & " は既に存在します。" CR LF
// "上書きしますか？".
constexpr std::string_view kOverwriteQuestion = "上書きしますか？";

// The export's notice after each file: name & " を作成しました。".
constexpr std::string_view kWrittenNotice = "を作成しました。";

// What the coordinate program of a stage machines, by the start of the stage's name on the
// form ("歯面粗2_1", "歯面仕上げ_左歯面_1", ...). A file is named by its program number.
constexpr std::pair<std::string_view, std::string_view> kStagePrograms[] = {
    {"歯面粗2", "rough 2"},
    {"歯面粗1", "rough 1"},
    {"歯面仕上げ_左歯面", "finishing, left flank"},
    {"歯面仕上げ_右歯面", "finishing, right flank"},
};

// The step's answers: Yes to the overwrite question, OK to the written notice; every other
// box (a refusal of the create action or of the export among them) is recorded as unexpected
// and answered as closing it would (Cancel, else No, else OK).
class NcStepBoxes final : public host::MessageBoxResponder {
 public:
  int32_t MsgBox(const std::string& prompt, int32_t style,
                 const std::optional<std::string>&) override {
    const int32_t buttons = style & 0xF;
    if (buttons == host::vbYesNo && prompt.ends_with(kOverwriteQuestion)) {
      ++overwritten;
      return host::vbYes;
    }
    if (buttons == host::vbOKOnly && prompt.ends_with(kWrittenNotice)) {
      notices.push_back(prompt);
      return host::vbOK;
    }
    unexpected.push_back(prompt);
    if (buttons == host::vbOKCancel || buttons == host::vbYesNoCancel) return host::vbCancel;
    return buttons == host::vbYesNo ? host::vbNo : host::vbOK;
  }
  int32_t overwritten = 0;
  std::vector<std::string> notices;
  std::vector<std::string> unexpected;
};

std::shared_ptr<Form> LoadedForm(Host& host, std::string_view name) {
  for (const auto& form : host.FormsPackage().LoadedForms())
    if (form->Name() == name && form->Loaded()) return form;
  return nullptr;
}

// Lines of a text file's bytes: its CR LF ends (a last line without one counts too).
int32_t LineCount(const std::string& bytes) {
  int32_t lines = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2))
    ++lines;
  if (!bytes.empty() && !bytes.ends_with("\r\n")) ++lines;
  return lines;
}

void Run(Host& host, const char* name) {
  if (host.Call(name, {}, nullptr) != CallStatus::Ok)
    throw ScriptError(std::string("the library could not run ") + name);
  host.App().AfterCommand();
}

// The same last change.
bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::string PlayNcOutputForm(Host& host, const DemoFolder& nc_folder) {
  if (!host.Lib().Find("NcOutputSettings_ShowNcOutputForm") ||
      !host.Lib().Find("NcFileExport_ExportMainNcProgram") ||
      !host.Lib().Find("MachiningTimeModule_EstimateMachiningTime"))
    return "NC output form: not in this library\n";
  Application& app = host.App();
  auto boxes = std::make_shared<NcStepBoxes>();
  const ScopedMessageBoxResponder answering(app, boxes);

  Run(host, "NcOutputSettings_ShowNcOutputForm");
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
  out += "  stages (program, tool, offset, rotation, feed):\n";
  // Each program number and what its program is: the main program, the stages' programs.
  std::map<std::string, std::string> programs{{text("TextBox_MP"), "main program"}};
  for (int r = 1; r <= 9; ++r) {
    Control& stage = form->Control("ComboBox" + std::to_string(r));
    if (!stage.Visible()) continue;
    out += "    " + std::to_string(r) + " " + stage.Text();
    for (const int box : {r + 40, r, r + 10, r + 20, r + 30})
      out += " " + text("TextBox" + std::to_string(box));
    out += "\n";
    for (const auto& [name, program] : kStagePrograms) {
      if (stage.Text().starts_with(name))
        programs.emplace(text("TextBox" + std::to_string(r + 40)), program);
    }
  }

  form->Control("TextBox_PC").UserType(kProgramComment);
  form->Control("CommandButton_Create").UserClick();
  app.AfterCommand();
  auto lines_of = [&](const char* code_name, int32_t column, int32_t first) {
    const auto ws = app.Book()->WorksheetByCodeName(code_name);
    const int32_t last = ws->Cells(ws->RowsCount(), column)->End(host::xlUp)->Row();
    return last >= first ? last - first + 1 : 0;
  };
  out += "  created: main program " + std::to_string(lines_of("wsMainNcProgram", 2, 3)) +
         " lines on " + app.Book()->WorksheetByCodeName("wsMainNcProgram")->Name() + "\n";

  // The two exports, each asking for its folder in the browser rooted at the workbook's. The
  // files they write are the new ones and those written anew (a file is replaced by a rename,
  // so its time changes); any other file in the folder is not the demo's.
  const FileTimes before = nc_folder.Files();
  // The browser offers only the workbook's folder and the folders in it: the user's own link at
  // DIR/nc to a folder elsewhere is refused there, and the export stops at its box. The step
  // then ends with the browser's reason ("choose <path>: <why>").
  const std::size_t refused = host.Dialogs().Refusals().size();
  for (const char* command : {"NcFileExport_ExportMainNcProgram", "NcFileExport_ExportCoordNcPrograms"}) {
    host.Dialogs().Choose(nc_folder.Path());
    Run(host, command);
    if (host.Dialogs().Refusals().size() > refused) break;
  }
  form->UserClose();
  app.AfterCommand();
  if (host.Dialogs().Refusals().size() > refused) {
    std::string why = host.Dialogs().Refusals().back();
    if (const std::string head = "choose " + nc_folder.Path() + ": "; why.starts_with(head))
      why.erase(0, head.size());
    throw DemoFolderError("the folder browser refused the NC folder: " + why);
  }

  std::vector<std::string> files;
  for (const auto& [name, changed] : nc_folder.Files()) {
    const auto old = before.find(name);
    if (old == before.end() || !SameTime(old->second, changed)) files.push_back(name);
  }
  out += "  NC files written into " + krv::EscapedText(nc_folder.Path()) + "/ (name, lines, program)";
  if (boxes->overwritten > 0)
    out += ", " + std::to_string(boxes->overwritten) + " replaced with Yes to overwriting";
  out += ":\n";
  for (const std::string& name : files) {
    out += "    " + krv::EscapedText(name) + "  " + std::to_string(LineCount(nc_folder.ReadFile(name)));
    if (const auto program = programs.find(fs::path(name).stem().string()); program != programs.end())
      out += "  " + program->second;
    out += "\n";
  }

  Run(host, "MachiningTimeModule_EstimateMachiningTime");
  const auto plan = app.Book()->WorksheetByCodeName("wsPassPlan");
  out += "machining-time estimate on " + plan->Name() + " (columns C finishing, D rough 1, E rough 2):\n";
  const std::pair<const char*, const char*> rows[] = {
      {"cuts per pass (row 12)", "C12:E12"}, {"passes (row 13)", "C13:E13"},
      {"cuts (row 14)", "C14:E14"},          {"time of one cut (row 15)", "C15:E15"},
      {"cutting time (row 20)", "C20:E20"},  {"pass time (row 21)", "C21:E21"},
      {"stage weight × N14 (C25)", "C25"},   {"stage weight × N15 (C26)", "C26"},
  };
  for (const auto& [label, address] : rows)
    out += std::string("  ") + label + ": " + DisplayText(plan->Range(address)->GetValue()) + "\n";

  for (const std::string& notice : boxes->notices)
    out += "  notice: " + EscapePrompt(notice) + "\n";
  if (!boxes->unexpected.empty())
    throw ScriptError("the NC output step showed an unexpected box: " +
                      EscapePrompt(boxes->unexpected.front()));
  return out;
}

}  // namespace krv::workbench
