// krv-workbench: the stand-in host as a command. It loads the library with dlopen (by default
// the one of its own build tree), binds it to a workbook made from the template or opened from
// a workbook file, and calls procedures, runs scripts of user actions or the demonstration.
// Exit status: 0 done; 1 the library, a file or a script failed; 2 a usage error, an unknown
// procedure or a wrong number of arguments.
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Constants.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"
#include "workbench/Application.h"
#include "workbench/Demo.h"
#include "workbench/DemoFolder.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/MessageBoxes.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"
#include "workbench/WorkbookFile.h"
#include "workbench/template/Template.h"

namespace {

namespace wb = krv::workbench;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: krv-workbench [--library PATH] VERB [ARG ...]\n"
    "\n"
    "  call Module.Procedure [ARG ...]  call one exported procedure and print its result\n"
    "  list                             every export of the library, its kind and arguments\n"
    "  new BOOK                         create a workbook file from the template\n"
    "  run BOOK SCRIPT [--save]         open BOOK, play SCRIPT, optionally save\n"
    "  demo [DIR]                       one job from gear to database; report in DIR\n"
    "  help [VERB]                      this text, or what VERB does (also -h, --help)\n"
    "\n"
    "--library PATH loads that library instead of the one of this build tree\n"
    "(bin/../lib/libkrv_e_<arch>.so); options go before the verb. VERB --help or help VERB\n"
    "describes a verb.\n";

constexpr const char* kCallHelp =
    "usage: krv-workbench [--library PATH] call Module.Procedure [ARG ...]\n"
    "\n"
    "Binds the library to a new workbook made from the template (without its open and close\n"
    "events), calls the export Module_Procedure, prints its result on one line and tears the\n"
    "library down. An argument that reads as a number is passed as a Double, any other as\n"
    "text; quote a numeric-looking text as '\"20\"'. Numbers print in the host's general form\n"
    "(at most 15 significant digits, \".\" as decimal point), an error value as #VALUE!, a\n"
    "procedure without result prints nothing. Message boxes are shown on stderr and answered\n"
    "from stdin. Exit 0; exit 2 for an unknown procedure or a wrong number of arguments.\n"
    "\n"
    "  krv-workbench call GearMath.BaseDiameter 20 2 20 0      prints 37.5877048314363\n";

constexpr const char* kListHelp =
    "usage: krv-workbench [--library PATH] list\n"
    "\n"
    "Prints every export of the library's manifest: name, kind (command, function, member,\n"
    "event, form-init, factory, release, property), the argument kinds in parentheses and\n"
    "\"-> value\" when it returns one. Kinds: I Integer, L Long, D Double, B Boolean,\n"
    "S String, V Variant, O Object; lower case when passed by reference.\n";

constexpr const char* kNewHelp =
    "usage: krv-workbench [--library PATH] new BOOK\n"
    "\n"
    "Creates the workbook file BOOK (JSON) from the template; the library is bound so that\n"
    "the template's formula cells are computed. An existing BOOK is replaced.\n";

constexpr const char* kRunHelp =
    "usage: krv-workbench [--library PATH] run BOOK SCRIPT [--save]\n"
    "\n"
    "Opens the workbook file BOOK, binds the library, raises Workbook_Open, plays SCRIPT\n"
    "(\"-\" reads stdin), with --save saves BOOK, then closes the workbook (Workbook_BeforeClose)\n"
    "and tears the library down. One action per line; blank lines and # comments are skipped:\n"
    "  set Sheet!A1 value          typed input (raises the sheet's change event);\n"
    "                              set Sheet!A1 \"\" clears the cell\n"
    "  macro Module.Procedure ...  run an export; a result is printed\n"
    "  click Sheet.Control         click a sheet control\n"
    "  click Form.Control          click a control of a loaded form\n"
    "  answer ok|yes|no|cancel     the answer of the next message box; answer lines before\n"
    "                              the first other line answer the boxes of the open\n"
    "  choose PATH|cancel          the answer of the next file or folder dialog\n"
    "  expect-box TEXT             a box with this prompt came since the last expect-box\n"
    "  print Sheet!A1:B2           the cells, one line per row, tab-separated\n"
    "  activate Sheet[!A1]         make the sheet active (and select the cell)\n"
    "  type Form.Control TEXT      type TEXT into a text or combo box of a loaded form\n"
    "  pick Form.Control ITEM      choose a list item by its text, or #n for index n (0-based)\n"
    "  close Form                  close a loaded form with its close box\n"
    "  print Form.Control          its text (a label or button: its caption); a combo box\n"
    "                              also its items on a second line, tab-separated (control\n"
    "                              characters escaped: a form shows database texts)\n"
    "  axes Sheet CHART            chart by index or name: for axis 1 and axis 2 one line\n"
    "                              axisN min=.. max=.. unit=.. auto=True|False\n"
    "  save                        save BOOK now\n"
    "Arguments of macro: @Sheet passes that worksheet (tab or code name), @ passes Nothing.\n"
    "Every message box is printed as\n"
    "  msgbox style=N title=\"T\" prompt=\"P\" answer=A\n"
    "(title=(default) for the host's default title; line breaks in prompts as \\n, other\n"
    "control characters escaped). A box with no answer queued, a dialog with no choice\n"
    "queued, a failing line, or a BOOK or SCRIPT that cannot be read ends the run: exit 1.\n"
    "Closing the workbook asks \"データベースにも現在のデータを保存しますか？\" after the\n"
    "script's last line, so a script ends with its answer: \"answer no\" closes without\n"
    "touching the job database, \"answer yes\" saves the job to it first (in the database\n"
    "file chosen on the menu sheet, メニュー画面!K27). A close the workbook cancels (\"answer\n"
    "cancel\", or a job save that failed: the workbook keeps itself open) also ends the run:\n"
    "exit 1. Every failed run ends with a line that says whether BOOK was saved before.\n";

constexpr const char* kDemoHelp =
    "usage: krv-workbench [--library PATH] demo [DIR]\n"
    "\n"
    "Plays one job from the gear to the database on the template workbook, as a user would\n"
    "(DIR defaults to ./demo-out):\n"
    "  1. empty DIR/settings.db and DIR/machining.db, chosen into the menu's path cells;\n"
    "  2. the database set-up form's four buttons (both tables, both master configurations);\n"
    "     the sample end-mill table ENDMIL in the settings database;\n"
    "  3. the job header typed into the job list sheet;\n"
    "  4. the sample gear on the hob generation sheet (z 30, mn 2, alpha_n 20, beta 15 right\n"
    "     hand, finished over balls 67.7794 on 3.5 mm balls), what the library computes for\n"
    "     it, the stock allowance of 0.05 mm on its form, the modification sheets' flow and\n"
    "     the hob drawing;\n"
    "  5. the end-mill form on the zero-E sheet, the zero-E conditions and the three\n"
    "     processes generated;\n"
    "  6. the adjustment sheet;\n"
    "  7. the NC output form: programs created and exported into DIR/nc (Yes to\n"
    "     overwriting), the machining-time estimate;\n"
    "  8. the job saved as ID 1, the own list, the sibling list and back;\n"
    "  9. DIR/demo-workbook.json and DIR/report.txt. The report is also printed, followed by\n"
    "     the wall times of the hob drawing and the generation runs (not in report.txt);\n"
    "     DIR/debug.log holds the library's debug lines.\n"
    "A second run into the same DIR starts from fresh database files and overwrites DIR/nc.\n"
    "The close question is answered No: the job is already saved in the machining database.\n"
    "DIR, and the folders above it, are made when missing. A symbolic link on the way to DIR\n"
    "is followed as the program follows links: in a folder with the sticky bit that every\n"
    "user may write, only a link of yours or of the folder's owner. A link at the name of a\n"
    "file the demo writes: at settings.db and machining.db the link itself is removed and a\n"
    "new file made there; at demo-workbook.json, report.txt, debug.log and the NC files it is\n"
    "followed by the same rule, and the file it leads to is replaced. A link at DIR/nc is\n"
    "followed so too, and the folder it leads to must lie in DIR: the folder browser offers\n"
    "no other. A DIR the demo cannot use or may not write ends it before its first step, an\n"
    "NC folder it cannot use at step 7; a step that fails (a full disk, say) ends it there,\n"
    "and a database file it made and could not finish is removed. Each ends in one line that\n"
    "names the folder or the file and why; a file it cannot write is named with the reason\n"
    "(exit 1).\n";

// A path, a name or a message as the terminal shows it: control and format characters
// escaped (krv::EscapedText), so that no file name can drive the terminal.
std::string Shown(std::string_view text) { return krv::EscapedText(text); }

int UsageError(const std::string& message) {
  std::cerr << "krv-workbench: " << Shown(message) << "\n" << kUsageText;
  return kUsage;
}

constexpr std::string_view kVerbs[] = {"call", "list", "new", "run", "demo", "help"};
bool IsVerb(std::string_view word) {
  return std::find(std::begin(kVerbs), std::end(kVerbs), word) != std::end(kVerbs);
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// The first argument that has no place in `syntax` ("run BOOK SCRIPT [--save]": the verb, its
// words, its options): an option (it starts with "--") that is none of `options`, or a word
// beyond the `most` the verb takes, named as such with the syntax; nothing when every argument
// has its place.
std::optional<std::string> WrongArgument(std::string_view syntax,
                                         const std::vector<std::string>& args, std::size_t most,
                                         std::initializer_list<std::string_view> options = {}) {
  const std::string_view verb = syntax.substr(0, syntax.find(' '));
  std::size_t words = 0;
  for (const std::string& a : args) {
    const bool option = a.starts_with("--");
    if (option && std::find(options.begin(), options.end(), a) == options.end())
      return std::string(verb) + ": unknown option " + a + " (" + std::string(syntax) + ")";
    if (!option && ++words > most)
      return std::string(verb) + ": extra argument " + a + " (" + std::string(syntax) + ")";
  }
  return std::nullopt;
}

std::string Absolute(const std::string& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}
std::string FolderOf(const std::string& file) {
  return std::filesystem::path(Absolute(file)).parent_path().string();
}

// The library's debug lines (statements with the job's texts, refusals naming database files)
// go to `debug` escaped, one line each.
wb::HostOptions Options(const std::string& library, std::ostream& debug) {
  wb::HostOptions options;
  options.library = library;
  options.debug_sink = [&debug](const std::string& line) {
    debug << "debug: " << Shown(line) << '\n';
  };
  return options;
}

// Binds and reports a library that refuses.
bool BindOrReport(wb::Host& host) {
  const int32_t answer = host.Bind();
  if (answer == 1) return true;
  std::cerr << "krv-workbench: the library did not bind (SetThisWorkbook answered " << answer
            << ")\n";
  return false;
}

int Call(const std::string& library, const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("call needs Module.Procedure");
  if (IsHelp(args[0])) {
    std::cout << kCallHelp;
    return kDone;
  }
  auto app = wb::MakeTemplate(std::filesystem::current_path().string());
  app->SetMessageBoxResponder(std::make_shared<wb::ConsoleMessageBoxes>(std::cin, std::cerr));
  wb::Host host(app, Options(library, std::cerr));
  if (!BindOrReport(host)) return kFailed;
  std::vector<krv::Value> values;
  for (std::size_t i = 1; i < args.size(); ++i) values.push_back(wb::ParseArgument(args[i]));
  const std::string name = wb::ExportNameOf(args[0]);
  krv::Value result;
  const wb::CallStatus status = host.Call(name, values, &result);
  host.TearDown();
  switch (status) {
    case wb::CallStatus::Ok:
      break;
    case wb::CallStatus::UnknownProcedure:
      std::cerr << "krv-workbench: the library has no procedure " << Shown(name) << "\n";
      return kUsage;
    case wb::CallStatus::BadArgumentCount: {
      const auto* row = host.Lib().Find(name);
      std::cerr << "krv-workbench: " << Shown(name) << " takes " << (row ? row->argc : 0)
                << " argument(s), not " << values.size() << "\n";
      return kUsage;
    }
    case wb::CallStatus::BadArgument:
      std::cerr << "krv-workbench: an argument of " << Shown(name) << " cannot be read\n";
      return kUsage;
  }
  if (!result.IsEmpty()) std::cout << wb::DisplayText(result) << '\n';
  return kDone;
}

int List(const std::string& library, const std::vector<std::string>& args) {
  if (!args.empty() && IsHelp(args[0])) {
    std::cout << kListHelp;
    return kDone;
  }
  if (!args.empty()) return UsageError("list takes no arguments, not " + args[0]);
  const auto lib =
      wb::Library::Load(library.empty() ? wb::DefaultLibraryPath() : library);
  std::size_t width = 0;
  for (const auto& row : lib->Manifest()) width = std::max(width, std::string_view(row.name).size());
  for (const auto& row : lib->Manifest()) {
    std::string line = row.name;
    line.resize(width + 2, ' ');
    std::string kind = krv::frame::ExportKindName(row.kind);
    kind.resize(10, ' ');
    line += kind + "(";
    for (const char* k = row.arg_kinds; *k; ++k) {
      if (k != row.arg_kinds) line += ", ";
      line += *k;
    }
    line += ")";
    if (row.has_result) line += " -> value";
    std::cout << line << '\n';
  }
  return kDone;
}

int New(const std::string& library, const std::vector<std::string>& args) {
  if (args.size() == 1 && IsHelp(args[0])) {
    std::cout << kNewHelp;
    return kDone;
  }
  if (const auto wrong = WrongArgument("new BOOK", args, 1)) return UsageError(*wrong);
  if (args.size() != 1) return UsageError("new needs BOOK");
  auto app = wb::MakeTemplate(FolderOf(args[0]));
  wb::Host host(app, Options(library, std::cerr));
  if (!BindOrReport(host)) return kFailed;
  app->Calculate();
  wb::SaveWorkbook(*app->Book(), args[0]);
  host.TearDown();
  std::cout << "created " << Shown(args[0]) << '\n';
  return kDone;
}

// Why the script file cannot be read, or nothing when `in` is open on it. A folder opens as a
// stream that reads nothing, so it is refused by its kind.
std::optional<std::string> OpenScript(const std::string& path, std::ifstream& in) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "it is a folder";
  errno = 0;
  in.open(path);
  if (!in) return errno != 0 ? std::strerror(errno) : "it cannot be opened";
  return std::nullopt;
}

// The menu sheet's cell of the machining-data database file, which the job save at the close
// opens, and the button that chooses it (the workbook template's, workbench/template).
constexpr const char* kMenuCodeName = "wsMenu";
constexpr const char* kMachiningDbCell = "K27";
constexpr const char* kMachiningDbButton = "CommandButton_ChooseMachiningDbPath";

// What the workbook's close question was answered: the first box shown after `first`.
std::optional<int32_t> CloseAnswer(const wb::ScriptMessageBoxes& boxes, std::size_t first) {
  if (boxes.Boxes().size() <= first) return std::nullopt;
  return boxes.Boxes()[first].answer;
}

// The line that names the missing database setting when the job save at the close cannot
// have run: no machining-data database chosen on the menu sheet.
std::optional<std::string> MissingDatabaseLine(wb::Workbook& book) {
  const krv::host::WorksheetRef menu = book.WorksheetByCodeName(kMenuCodeName);
  if (!menu) return std::nullopt;
  const krv::Value chosen = menu->Range(kMachiningDbCell)->GetValue();
  if (!chosen.IsEmpty() && !(chosen.IsString() && krv::IsBlankText(chosen.AsString())))
    return std::nullopt;
  const std::string tab = menu->Name();
  return "the job cannot be saved: no machining-data database is chosen (cell " +
         std::string(kMachiningDbCell) + " of the sheet " + tab +
         " is empty); choose the file before the last line with \"choose PATH\" and \"click " +
         tab + "." + kMachiningDbButton + "\", or end the script with \"answer no\"";
}

// The lines that say why the workbook stayed open: the close question answered Cancel, the
// job save of a Yes that failed (naming the missing database setting where one is missing),
// or the workbook's own cancel.
std::vector<std::string> WhyNotClosed(wb::Workbook& book, std::optional<int32_t> answer) {
  if (!answer) {
    return {"the workbook cancelled its close (Workbook_BeforeClose set Cancel without "
            "asking)"};
  }
  if (*answer == krv::host::vbCancel)
    return {"the workbook cancelled its close: its close question was answered Cancel"};
  if (*answer != krv::host::vbYes)
    return {"the workbook cancelled its close (Workbook_BeforeClose set Cancel)"};
  std::vector<std::string> lines;
  if (auto missing = MissingDatabaseLine(book)) lines.push_back(std::move(*missing));
  lines.push_back("the workbook kept itself open: its close question was answered Yes and "
                  "saving the job to the database failed (the boxes above say why)");
  return lines;
}

int Run(const std::string& library, const std::vector<std::string>& args) {
  if (!args.empty() && IsHelp(args[0])) {
    std::cout << kRunHelp;
    return kDone;
  }
  if (const auto wrong = WrongArgument("run BOOK SCRIPT [--save]", args, 2, {"--save"}))
    return UsageError(*wrong);
  bool save = false;
  std::vector<std::string> files;
  for (const std::string& a : args) {
    if (a == "--save")
      save = true;
    else
      files.push_back(a);
  }
  if (files.size() != 2) return UsageError("run needs BOOK and SCRIPT");
  const std::string& book_file = files[0];

  std::optional<wb::Host> host;
  std::shared_ptr<wb::ScriptMessageBoxes> boxes;
  std::optional<wb::ScriptRunner> runner;
  bool saved = false;
  // Every failed run says last whether BOOK was written before the failure (by --save or a
  // `save` line).
  const auto failed = [&](const std::vector<std::string>& what) {
    for (const std::string& line : what) std::cerr << "krv-workbench: " << Shown(line) << "\n";
    if (host) host->TearDown();
    const bool written = saved || (runner && runner->Saved());
    std::cerr << "krv-workbench: " << Shown(book_file)
              << (written ? " was saved before the failure\n" : " was not saved\n");
    return kFailed;
  };
  std::ifstream script_file;
  if (files[1] != "-") {
    if (const auto why = OpenScript(files[1], script_file))
      return failed({"cannot read the script " + files[1] + ": " + *why});
  }
  std::istream& script = files[1] == "-" ? std::cin : script_file;

  try {
    auto app = wb::OpenWorkbook(book_file);
    boxes = std::make_shared<wb::ScriptMessageBoxes>(std::cout);
    app->SetMessageBoxResponder(boxes);
    host.emplace(app, Options(library, std::cerr));  // stdout holds what the script prints
    if (!BindOrReport(*host)) {
      host.reset();  // nothing to tear down
      return failed({});
    }
    runner.emplace(*host, *boxes, std::cout, book_file);
    // The answer lines at the script's head answer the boxes of the open.
    runner->Read(script);
    runner->AnswerOpening();
    host->RaiseOpen();
    runner->CheckFailures("opening");
    runner->Play();
    if (save) {
      wb::SaveWorkbook(*app->Book(), book_file);
      saved = true;
    }
    const std::size_t boxes_before_close = boxes->Boxes().size();
    const bool closed = host->RequestClose();
    const std::optional<int32_t> answer = CloseAnswer(*boxes, boxes_before_close);
    try {
      runner->CheckFailures("closing");
    } catch (const wb::ScriptError& e) {
      // A box of the job save after a Yes went unanswered: it may be the save's error.
      std::vector<std::string> lines{e.what()};
      if (answer == krv::host::vbYes) {
        if (auto missing = MissingDatabaseLine(*app->Book())) lines.push_back(std::move(*missing));
      }
      return failed(lines);
    }
    if (!closed) return failed(WhyNotClosed(*app->Book(), answer));
  } catch (const krv::RuntimeError& e) {
    // Opening or saving the workbook failed.
    return failed({"error " + std::to_string(e.number()) + ": " + e.what()});
  } catch (const wb::ScriptError& e) {
    return failed({e.what()});
  } catch (const wb::LibraryError& e) {
    return failed({e.what()});
  } catch (const std::exception& e) {  // anything else that ends the run, reported as main does
    return failed({e.what()});
  }
  host->TearDown();
  if (boxes->PendingAnswers() > 0) {
    std::cerr << "krv-workbench: note: " << boxes->PendingAnswers()
              << " queued answer(s) were not used\n";
  }
  return kDone;
}

// "help [VERB]": the usage, or the verb's own help.
int Help(const std::vector<std::string>& args) {
  if (const auto wrong = WrongArgument("help [VERB]", args, 1)) return UsageError(*wrong);
  if (args.empty() || args[0] == "help") {
    std::cout << kUsageText;
    return kDone;
  }
  const std::pair<std::string_view, const char*> helps[] = {
      {"call", kCallHelp}, {"list", kListHelp}, {"new", kNewHelp},
      {"run", kRunHelp},   {"demo", kDemoHelp},
  };
  for (const auto& [verb, help] : helps) {
    if (args[0] == verb) {
      std::cout << help;
      return kDone;
    }
  }
  return UsageError("help: unknown verb " + args[0]);
}

// The demo's own files in DIR, beside its databases and NC folder.
constexpr const char* kDemoBook = "demo-workbook.json";
constexpr const char* kDemoReport = "report.txt";
constexpr const char* kDemoDebugLog = "debug.log";

// The lines a demo that failed ends with, on stderr: each in one line (the CR LF inside the
// program's messages shown as a blank) and each reason said once. A file that cannot be written
// for a reason a line has said already (a full disk, for the workbook and then for the report)
// adds none; it is not left half-written either way.
class DemoEnding {
 public:
  /// Says `line` unless a line said already holds `reason` (the whole line by default).
  void Say(const std::string& line, std::string_view reason = {}) {
    if (reason.empty()) reason = line;
    for (const std::string& said : said_)
      if (said.find(reason) != std::string::npos) return;
    std::string one = line;
    for (std::size_t at; (at = one.find("\r\n")) != std::string::npos;) one.replace(at, 2, " ");
    std::cerr << "krv-workbench: demo: " << Shown(one) << "\n";
    said_.push_back(line);
  }
  /// Says why `name` of `folder` could not be written (DemoFolder::WriteFile's error).
  void SayUnwritten(const wb::DemoFolder& folder, const char* name, const wb::DemoFolderError& e) {
    const std::string line = e.what();
    const std::string head = "cannot write " + folder.PathOf(name) + ": ";
    Say(line, line.starts_with(head) ? std::string_view(line).substr(head.size()) : line);
  }

 private:
  std::vector<std::string> said_;
};

// The demo job on a bound host in `folder`, its workbook and report saved there; the library's
// debug lines, and any box no step of the demo answers, go to `debug`. A file that cannot be
// written is named with the reason, and the job goes on to its close: exit 1.
int PlayDemo(const std::string& library, const wb::DemoFolder& folder, std::ostream& debug,
             DemoEnding& ending) {
  auto app = wb::MakeTemplate(folder.Path());
  std::istringstream no_answers;
  app->SetMessageBoxResponder(std::make_shared<wb::ConsoleMessageBoxes>(no_answers, debug));
  wb::Host host(app, Options(library, debug));
  if (!BindOrReport(host)) return kFailed;
  host.RaiseOpen();
  const wb::DemoRun run = wb::RunDemo(host, folder);
  const std::string debug_file = folder.PathOf(kDemoDebugLog);
  const std::string report = wb::DemoReport(host, run) +
                             "debug output (the library's debug lines, boxes no step "
                             "answered): " + Shown(debug_file) + "\n";
  std::vector<std::string> written;
  bool failed = false;
  try {
    wb::SaveWorkbook(*app->Book(), folder.PathOf(kDemoBook));
    written.push_back(folder.PathOf(kDemoBook));
  } catch (const krv::RuntimeError& e) {
    ending.Say(e.description());
    failed = true;
  }
  try {
    folder.WriteFile(kDemoReport, report);
    written.push_back(folder.PathOf(kDemoReport));
  } catch (const wb::DemoFolderError& e) {
    ending.SayUnwritten(folder, kDemoReport, e);
    failed = true;
  }
  std::cout << report;
  for (const auto& [label, ms] : run.timings) {
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", ms);
    std::cout << "wall time: " << label << ": " << took << "\n";
  }
  if (!written.empty()) {
    std::cout << "wrote " << Shown(written.front());
    if (written.size() > 1) std::cout << " and " << Shown(written.back());
    std::cout << "\n";
  }
  const bool closed = wb::CloseDemo(host, std::cout);
  return closed && !failed ? kDone : kFailed;
}

int Demo(const std::string& library, const std::vector<std::string>& args) {
  if (!args.empty() && IsHelp(args[0])) {
    std::cout << kDemoHelp;
    return kDone;
  }
  if (const auto wrong = WrongArgument("demo [DIR]", args, 1)) return UsageError(*wrong);
  if (!args.empty() && args[0].empty()) {
    std::cerr << "krv-workbench: demo: DIR is empty, which names no folder: give the folder's "
                 "path, or no DIR for ./demo-out\n";
    return kFailed;
  }
  const std::string given = Absolute(args.empty() ? "demo-out" : args[0]);
  // The paths of the demo's files go into cells, as texts, and the workbook file holds only
  // UTF-8 texts: a folder whose path is not UTF-8 is refused before anything is made, and so
  // is one whose links lead to such a path.
  const auto not_utf8 = [](const std::string& dir) {
    const std::string why = wb::NotUtf8(dir, "the folder " + dir);
    if (!why.empty()) {
      std::cerr << "krv-workbench: demo: " << Shown(why)
                << ": the workbook keeps the paths of the demo's files in its cells as texts, "
                   "which are UTF-8; run the demo into a folder whose path is UTF-8\n";
    }
    return !why.empty();
  };
  if (not_utf8(given)) return kFailed;
  // The folder is walked by the rule for links once and held: every file of the demo is made
  // there (workbench/DemoFolder.h). One the demo cannot use, or may not make files in, ends it
  // here, in one line.
  std::optional<wb::DemoFolder> folder;
  try {
    folder.emplace(wb::DemoFolder::Open(given));
  } catch (const wb::DemoFolderError& e) {
    std::cerr << "krv-workbench: demo: " << Shown(e.what()) << "\n";
    return kFailed;
  }
  if (not_utf8(folder->Path())) return kFailed;
  // The debug lines are kept until the library is torn down, and written to DIR/debug.log
  // then, those of a run that failed on the way too: the report is the first thing on the
  // terminal.
  std::ostringstream debug;
  DemoEnding ending;
  const auto write_debug_log = [&] {
    try {
      folder->WriteFile(kDemoDebugLog, debug.str());
      return true;
    } catch (const wb::DemoFolderError& e) {
      ending.SayUnwritten(*folder, kDemoDebugLog, e);
      return false;
    }
  };
  int status = kFailed;
  try {
    status = PlayDemo(library, *folder, debug, ending);
  } catch (const wb::DemoFolderError& e) {  // the NC folder, which the demo makes in DIR
    ending.Say(e.what());
  } catch (const krv::RuntimeError& e) {  // a step that met a full disk, say
    ending.Say(e.description());
  } catch (const wb::ScriptError& e) {  // a step the program ended with a box
    ending.Say(e.what());
  } catch (const std::exception&) {
    write_debug_log();
    throw;
  }
  return write_debug_log() ? status : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // Cell blocks up to 64 MiB stay in the heap and are reused, not mmapped and faulted in anew.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);

  std::vector<std::string> args(argv + 1, argv + argc);
  std::string library;
  std::string library_value;  // as written
  std::size_t i = 0;
  for (; i < args.size() && (args[i].starts_with("--") || IsHelp(args[i])); ++i) {
    if (args[i] == "--library") {
      if (i + 1 == args.size()) return UsageError("--library needs a value: the path of the library");
      library_value = args[++i];
      library = Absolute(library_value);
    } else if (IsHelp(args[i])) {
      std::cout << kUsageText;
      return kDone;
    } else {
      return UsageError("unknown option " + args[i]);
    }
  }
  if (i == args.size()) {
    // "--library list": the verb was taken as the library's path.
    if (IsVerb(library_value)) {
      return UsageError("no verb: --library took \"" + library_value +
                        "\" as the path of the library; write krv-workbench --library PATH " +
                        library_value);
    }
    return UsageError("no verb");
  }
  const std::string verb = args[i];
  std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  // "list --library PATH": options of the command go before the verb.
  if (IsVerb(verb) && std::find(rest.begin(), rest.end(), "--library") != rest.end()) {
    return UsageError("--library after the verb " + verb +
                      ": options go before the verb, krv-workbench --library PATH " + verb +
                      " ...");
  }
  try {
    if (verb == "call") return Call(library, rest);
    if (verb == "list") return List(library, rest);
    if (verb == "new") return New(library, rest);
    if (verb == "run") return Run(library, rest);
    if (verb == "demo") return Demo(library, rest);
    if (verb == "help") return Help(rest);
  } catch (const wb::LibraryError& e) {
    std::cerr << "krv-workbench: " << Shown(e.what()) << "\n";
    return kFailed;
  } catch (const krv::RuntimeError& e) {
    std::cerr << "krv-workbench: error " << e.number() << ": " << Shown(e.what()) << "\n";
    return kFailed;
  } catch (const std::exception& e) {
    std::cerr << "krv-workbench: " << Shown(e.what()) << "\n";
    return kFailed;
  }
  return UsageError("unknown verb " + verb);
}
