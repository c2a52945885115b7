#include "workbench/HostScript.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

#include "host/Chart.h"
#include "host/Constants.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/ScopedValue.h"
#include "runtime/Text.h"
#include "workbench/Address.h"
#include "workbench/Application.h"
#include "workbench/Dialogs.h"
#include "workbench/Forms.h"
#include "workbench/Formula.h"
#include "workbench/Host.h"
#include "workbench/Range.h"
#include "workbench/Script.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/WorkbookFile.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool Quoted(std::string_view s) { return s.size() >= 2 && s.front() == '"' && s.back() == '"'; }

// The text inside double quotes, with \" and \\ read as " and \.
std::string Unquote(std::string_view s) {
  if (!Quoted(s)) return std::string(s);
  std::string out;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == '\\' && i + 2 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) ++i;
    out += s[i];
  }
  return out;
}

// Splits at blanks; a word in double quotes keeps its blanks and its quotes (ParseArgument
// reads them).
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (true) {
    while (i < s.size() && kBlanks.find(s[i]) != std::string_view::npos) ++i;
    if (i >= s.size()) break;
    std::string word;
    bool in_quotes = false;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      if (!in_quotes && kBlanks.find(c) != std::string_view::npos) break;
      if (in_quotes && c == '\\' && i + 1 < s.size()) {
        word += c;
        word += s[++i];
        continue;
      }
      if (c == '"') in_quotes = !in_quotes;
      word += c;
    }
    if (in_quotes) throw ScriptError("unterminated quotes in: " + std::string(s));
    words.push_back(std::move(word));
  }
  return words;
}

// "Sheet!A1:B2" or "'Sheet name'!A1" at the start of `s`: the sheet and the address, and
// what follows.
struct SheetReference {
  std::shared_ptr<Worksheet> sheet;
  Rect rect;
  std::string_view rest;
};

std::shared_ptr<Worksheet> FindSheet(Workbook& book, std::string_view name) {
  if (auto sheet = book.FindSheet(name)) return sheet;
  for (const auto& sheet : book.Sheets())
    if (sheet->CodeName() == name) return sheet;
  throw ScriptError("no sheet " + std::string(name));
}

SheetReference ParseSheetReference(Workbook& book, std::string_view s) {
  std::string name;
  std::size_t i = 0;
  if (!s.empty() && s[0] == '\'') {
    for (i = 1; i < s.size(); ++i) {
      if (s[i] == '\'') {
        if (i + 1 < s.size() && s[i + 1] == '\'') {
          name += '\'';
          ++i;
          continue;
        }
        break;
      }
      name += s[i];
    }
    if (i >= s.size()) throw ScriptError("unterminated sheet name in: " + std::string(s));
    ++i;
  } else {
    i = s.find('!');
    if (i == std::string_view::npos) throw ScriptError("no Sheet!A1 reference in: " + std::string(s));
    name = std::string(s.substr(0, i));
  }
  if (i >= s.size() || s[i] != '!') throw ScriptError("no ! after the sheet name in: " + std::string(s));
  const std::size_t start = i + 1;
  std::size_t end = s.find_first_of(kBlanks, start);
  if (end == std::string_view::npos) end = s.size();
  const auto rect = ParseRectAddress(s.substr(start, end - start));
  if (!rect) throw ScriptError("not a cell address: " + std::string(s.substr(start, end - start)));
  return {FindSheet(book, name), *rect, Trim(s.substr(end))};
}

// "Name.Control": the two parts.
std::pair<std::string, std::string> SplitTarget(std::string_view s) {
  const std::size_t dot = s.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == s.size())
    throw ScriptError("expected Sheet.Control or Form.Control, not " + std::string(s));
  return {std::string(s.substr(0, dot)), std::string(s.substr(dot + 1))};
}

int32_t AnswerOf(std::string_view word) {
  constexpr std::pair<std::string_view, int32_t> kAnswers[] = {
      {"ok", host::vbOK}, {"cancel", host::vbCancel}, {"yes", host::vbYes}, {"no", host::vbNo}};
  for (const auto& [name, answer] : kAnswers)
    if (word == name) return answer;
  throw ScriptError("answer must be ok, yes, no or cancel, not " + std::string(word));
}

// Every action a script line begins with, as Step takes them.
constexpr std::string_view kActions =
    "set, macro, click, answer, choose, expect-box, print, save, activate, type, pick, close, "
    "axes";

// What a verb written alone lacks, and its lines (empty for the verbs that say so themselves).
std::string_view BareVerbSyntax(std::string_view verb) {
  constexpr std::pair<std::string_view, std::string_view> kSyntax[] = {
      {"set", "a cell and a value: set Sheet!A1 VALUE (set Sheet!A1 \"\" clears the cell)"},
      {"print", "a range or a control: print Sheet!A1:B2, print Form.Control"},
      {"click", "a control: click Sheet.Control, click Form.Control"},
      {"type", "a control and a text: type Form.Control TEXT"},
      {"pick", "a control and an item: pick Form.Control ITEM, pick Form.Control #n"},
  };
  for (const auto& [name, syntax] : kSyntax)
    if (verb == name) return syntax;
  return {};
}

// ---- Form, sheet and chart actions of scripts -----------------------------------------------

// A line acts on a form of the workbook that is not open: what opens it.
[[noreturn]] void FormNotOpen(const FormDefinition& form) {
  if (form.opened_by.empty())
    throw ScriptError("the form " + form.name + " is not open, and no macro of the library opens it");
  throw ScriptError("the form " + form.name + " is not open: the line \"" + form.opened_by +
                    "\" before this one opens it");
}

// The loaded form of that name (the newest when several are).
Form& LoadedForm(Host& host, std::string_view name) {
  const auto& loaded = host.FormsPackage().LoadedForms();
  for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
    if ((*it)->Name() == name) return **it;
  if (const FormDefinition* form = host.FormsPackage().Definition(name)) FormNotOpen(*form);
  throw ScriptError("no form " + std::string(name));
}

// "Form.Control": the control of a loaded form.
Control& FormControl(Host& host, std::string_view target) {
  const auto [form, control] = SplitTarget(target);
  return LoadedForm(host, form).Control(control);
}

// The first word of `rest` and what follows it (trimmed, unquoted).
std::pair<std::string, std::string> FirstWordAndText(std::string_view rest) {
  const std::size_t blank = rest.find_first_of(kBlanks);
  if (blank == std::string_view::npos) return {std::string(rest), std::string()};
  return {std::string(rest.substr(0, blank)), Unquote(Trim(rest.substr(blank)))};
}

// A sheet name as a script writes it: bare, in double quotes or in single quotes.
std::string SheetName(std::string_view word) {
  std::string name = Unquote(word);
  if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
    name = name.substr(1, name.size() - 2);
  return name;
}

// A script argument of a macro: "@Sheet" is that worksheet (tab or code name), "@" is
// Nothing; anything else as ParseArgument reads it.
krv::Value ScriptArgument(Workbook& book, std::string_view word) {
  if (word.empty() || word.front() != '@') return ParseArgument(word);
  if (word.size() == 1) return krv::Value(krv::ObjectRef());
  return krv::Value(krv::ObjectRef(FindSheet(book, SheetName(word.substr(1)))));
}

// activate Sheet[!A1]: the sheet becomes the active one; with a cell, that cell is selected.
void ActivateAction(Application& app, Workbook& book, std::string_view rest) {
  if (rest.empty()) throw ScriptError("activate needs Sheet or Sheet!A1");
  if (rest.find('!') == std::string_view::npos) {
    FindSheet(book, SheetName(rest))->Activate();
  } else {
    const SheetReference ref = ParseSheetReference(book, rest);
    if (!ref.rest.empty()) throw ScriptError("activate takes one Sheet!A1 reference");
    ref.sheet->Activate();
    ref.sheet->MakeRange(ref.rect)->Select();
  }
  app.AfterCommand();
}

// type Form.Control TEXT: the user types TEXT into a text or combo box.
void TypeAction(Application& app, Host& host, std::string_view rest) {
  const auto [target, text] = FirstWordAndText(rest);
  FormControl(host, target).UserType(text);
  app.AfterCommand();
}

// pick Form.Control ITEM: the user chooses a list item by its text, or "#n" for index n.
void PickAction(Application& app, Host& host, std::string_view rest) {
  const auto [target, item] = FirstWordAndText(rest);
  Control& control = FormControl(host, target);
  if (item.size() > 1 && item.front() == '#') {
    int32_t index = 0;
    const auto [end, ec] = std::from_chars(item.data() + 1, item.data() + item.size(), index);
    if (ec != std::errc() || end != item.data() + item.size())
      throw ScriptError("pick #n needs a whole number, not " + item);
    control.UserChoose(index);
  } else {
    control.UserChoose(std::string_view(item));
  }
  app.AfterCommand();
}

// close Form: the user closes the form with its close box.
void CloseAction(Application& app, Host& host, std::string_view rest) {
  if (rest.empty()) throw ScriptError("close needs a form name");
  LoadedForm(host, rest).UserClose();
  app.AfterCommand();
}

// print Form.Control: its text (a label or button: its caption); a combo box also prints its
// items on a second line, tab-separated. A form shows texts of the database and the workbook
// (configuration names, end-mill models, makers), which reach the terminal escaped
// (krv::EscapedText): a tab or line break in an item as \x09 or \x0A, so the list keeps its
// line.
void PrintControl(std::ostream& out, Host& host, std::string_view target) {
  Control& control = FormControl(host, target);
  switch (control.Kind()) {
    case host::ControlKind::TextBox:
      out << krv::EscapedText(control.Text()) << '\n';
      return;
    case host::ControlKind::ComboBox: {
      out << krv::EscapedText(control.Text()) << '\n';
      for (int32_t i = 0; i < control.ListCount(); ++i)
        out << (i ? "\t" : "") << krv::EscapedText(control.List(i));
      out << '\n';
      return;
    }
    case host::ControlKind::Label:
    case host::ControlKind::CommandButton:
      out << krv::EscapedText(control.Caption()) << '\n';
      return;
    default:
      out << krv::EscapedText(DisplayText(control.Value())) << '\n';
  }
}

// axes Sheet CHART: axis 1 and axis 2 of the chart (an index, or a name) as
//   axis1 min=.. max=.. unit=.. auto=True|False
void AxesAction(std::ostream& out, Workbook& book, std::string_view rest) {
  const std::vector<std::string> words = Words(rest);
  if (words.size() != 2) throw ScriptError("axes needs Sheet CHART");
  const auto sheet = FindSheet(book, SheetName(words[0]));
  const krv::Value chart = ParseArgument(words[1]);
  const host::ChartObjectRef object = chart.IsString()
                                          ? sheet->ChartObjects(chart.AsString())
                                          : sheet->ChartObjects(krv::CLng(chart));
  const host::ChartRef c = object->Chart();
  for (const int32_t type : {host::xlCategory, host::xlValue}) {
    const host::AxisRef axis = c->Axes(type);
    out << "axis" << type << " min=" << DisplayText(krv::Value(axis->MinimumScale()))
        << " max=" << DisplayText(krv::Value(axis->MaximumScale()))
        << " unit=" << DisplayText(krv::Value(axis->MajorUnit()))
        << " auto=" << (axis->MajorUnitIsAuto() ? "True" : "False") << '\n';
  }
}

}  // namespace

// ---- Arguments and values ------------------------------------------------------------------

krv::Value ParseArgument(std::string_view text) {
  if (Quoted(text)) return krv::Value(Unquote(text));
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  const bool numeric_start =
      !digits.empty() && (digits.front() == '-' || digits.front() == '.' ||
                          (digits.front() >= '0' && digits.front() <= '9'));
  if (numeric_start) {
    double d = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
    if (ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(d))
      return krv::Value(d);
  }
  return krv::Value(std::string(text));
}

std::string DisplayText(const krv::Value& value) {
  if (value.IsError()) return ErrorText(value.AsError());
  if (value.IsObject()) return value.IsNothing() ? "Nothing" : "(object)";
  if (!value.IsArray()) return krv::ToText(value);
  const krv::Array& a = value.AsArray();
  if (!a.IsAllocated()) return "";
  std::string out;
  if (a.Rank() == 1) {
    for (int32_t i = a.LBound(); i <= a.UBound(); ++i) {
      if (i > a.LBound()) out += '\t';
      out += DisplayText(a(i));
    }
    return out;
  }
  if (a.Rank() == 2) {
    for (int32_t r = a.LBound(1); r <= a.UBound(1); ++r) {
      if (r > a.LBound(1)) out += '\n';
      for (int32_t c = a.LBound(2); c <= a.UBound(2); ++c) {
        if (c > a.LBound(2)) out += '\t';
        out += DisplayText(a(r, c));
      }
    }
    return out;
  }
  // Three dimensions or more: the blocks of the last two in storage order (the leading
  // subscripts as a row-major count), a blank line between two blocks.
  const std::vector<krv::Value>& e = a.elements();
  const std::size_t cols = static_cast<std::size_t>(a.Extent(a.Rank()));
  const std::size_t rows = static_cast<std::size_t>(a.Extent(a.Rank() - 1));
  const std::size_t block = rows * cols;
  for (std::size_t b = 0; block != 0 && b < e.size(); b += block) {
    if (b > 0) out += "\n\n";
    for (std::size_t r = 0; r < rows; ++r) {
      if (r > 0) out += '\n';
      for (std::size_t c = 0; c < cols; ++c) {
        if (c > 0) out += '\t';
        out += DisplayText(e[b + r * cols + c]);
      }
    }
  }
  return out;
}

std::string ExportNameOf(std::string_view procedure) {
  std::string name(procedure);
  if (const std::size_t dot = name.find('.'); dot != std::string::npos) name[dot] = '_';
  return name;
}

std::string EscapePrompt(std::string_view prompt) {
  std::string out;
  std::size_t plain = 0;  // where the text not yet written starts
  const auto flush = [&](std::size_t end) {
    out += krv::EscapedText(prompt.substr(plain, end - plain));
  };
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    const char c = prompt[i];
    std::string_view escape;
    std::size_t length = 1;
    if (c == '\r' && i + 1 < prompt.size() && prompt[i + 1] == '\n') {
      escape = "\\n";
      length = 2;
    } else if (c == '\n') {
      escape = "\\n";
    } else if (c == '\r') {
      escape = "\\r";
    } else if (c == '"') {
      escape = "\\\"";
    } else if (c == '\\') {
      escape = "\\\\";
    } else {
      continue;
    }
    flush(i);
    out += escape;
    i += length - 1;
    plain = i + 1;
  }
  flush(prompt.size());
  return out;
}

std::string_view AnswerName(int32_t answer) {
  constexpr std::string_view kNames[] = {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
  return answer >= 1 && answer <= 7 ? kNames[answer - 1] : "none";
}

// ---- Message boxes -------------------------------------------------------------------------

int32_t ScriptMessageBoxes::MsgBox(const std::string& prompt, int32_t style,
                                   const std::optional<std::string>& title) {
  auto print = [&](int32_t answer) {
    out_ << "msgbox style=" << style << " title="
         << (title ? "\"" + EscapePrompt(*title) + "\"" : std::string("(default)"))
         << " prompt=\"" << EscapePrompt(prompt) << "\" answer=" << AnswerName(answer)
         << std::endl;
  };
  const bool queued = boxes_.PendingAnswers() > 0;
  std::string queued_line;
  if (queued && !lines_.empty()) {
    queued_line = std::move(lines_.front());
    lines_.pop_front();
  }
  try {
    const int32_t answer = boxes_.MsgBox(prompt, style, title);
    print(answer);
    return answer;
  } catch (const ScriptError& e) {
    print(0);
    // The lines that answer the box: one per button.
    std::string lines;
    std::string buttons;
    for (const int32_t a : AnswersOfStyle(style)) {
      lines += (lines.empty() ? "\"answer " : ", \"answer ") + std::string(AnswerName(a)) + "\"";
      buttons += (buttons.empty() ? "" : ", ") + std::string(AnswerName(a));
    }
    if (!queued) {
      failures_.push_back(e.what());
      answer_lines_.push_back(std::move(lines));
      throw;
    }
    // An answer was queued that the box has no button for.
    failures_.push_back((queued_line.empty() ? std::string("the queued answer") : queued_line) +
                        " is no button of the box \"" + prompt + "\" (style " +
                        std::to_string(style) + ", buttons " + buttons +
                        "): write one of the lines " + lines + " in its place");
    answer_lines_.emplace_back();
    throw ScriptError(failures_.back());
  }
}

// ---- Scripts -------------------------------------------------------------------------------

ScriptRunner::ScriptRunner(Host& host, ScriptMessageBoxes& boxes, std::ostream& out,
                           std::string book_file)
    : host_(host), boxes_(boxes), out_(out), book_file_(std::move(book_file)) {
  box_failures_seen_ = boxes_.Failures().size();
  dialog_failures_seen_ = host_.Dialogs().Unanswered();
  refusals_seen_ = host_.Dialogs().Refusals().size();
  form_failures_seen_ = host_.FormsPackage().ScriptFailures().size();
  host_.FormsPackage().SetModalDriver([this](Form& form) { DriveModal(form); });
}

ScriptRunner::~ScriptRunner() { host_.FormsPackage().SetModalDriver(nullptr); }

void ScriptRunner::Read(std::istream& script) {
  lines_.clear();
  for (std::string line; std::getline(script, line);) lines_.push_back(std::move(line));
  next_ = 0;
  opening_answers_ = 0;
}

void ScriptRunner::AnswerOpening() {
  for (; next_ < lines_.size(); ++next_) {
    const std::string_view line = Trim(lines_[next_]);
    if (line.empty() || line.front() == '#') continue;
    if (line.substr(0, line.find_first_of(kBlanks)) != "answer") break;
    RunLine(next_);
    ++opening_answers_;
    last_opening_answer_ = next_;
  }
}

void ScriptRunner::Play() {
  const krv::ScopedValue playing(playing_, true);
  while (next_ < lines_.size()) RunLine(next_++);
}

void ScriptRunner::RunLine(std::size_t index) {
  const std::string where = "line " + std::to_string(index + 1);
  line_ = index;
  // A failure inside a modal form this line showed says more than the end of the form's show
  // that it caused: it is the one reported.
  try {
    Step(lines_[index]);
  } catch (const ScriptError& e) {
    if (!nested_failure_) {
      if (std::string_view(e.what()).starts_with("line ")) throw;
      throw ScriptError(where + ": " + e.what());
    }
  } catch (const krv::RuntimeError& e) {
    if (!nested_failure_)
      throw ScriptError(where + ": error " + std::to_string(e.number()) + ": " + e.what());
  }
  if (nested_failure_) {
    std::string failure = std::move(*nested_failure_);
    nested_failure_.reset();
    if (!failure.starts_with("line ")) failure = where + ": " + failure;
    throw ScriptError(failure);
  }
  CheckFailures(where);
}

void ScriptRunner::CheckFailures(const std::string& where) {
  // A refused folder came before the box the library shows for it ("処理を中止します。").
  const auto& refusals = host_.Dialogs().Refusals();
  if (refusals.size() > refusals_seen_) {
    const std::string what = refusals[refusals_seen_];
    refusals_seen_ = refusals.size();
    throw ScriptError(where + ": " + what + "; the browser returned Nothing, as for a cancel");
  }
  const auto& box_failures = boxes_.Failures();
  if (box_failures.size() > box_failures_seen_) {
    std::string what = where + ": " + box_failures[box_failures_seen_];
    const std::string& lines = boxes_.AnswerLines()[box_failures_seen_];
    box_failures_seen_ = box_failures.size();
    // The answer lines at the script's head were queued before the opening, and all used.
    if (!lines.empty() && where == "opening") {
      what += "; the workbook shows it as it opens, before the script's first line: ";
      what += opening_answers_ == 0
                  ? "begin the script with one of the lines " + lines + ": answer lines before "
                        "its first other line"
                  : "add one of the lines " + lines + " after line " +
                        std::to_string(last_opening_answer_ + 1) + ": answer lines before the "
                        "script's first other line";
      what += " answer the boxes of the opening, in order";
    } else if (!lines.empty() && where == "closing") {
      what += "; the workbook asks it as it closes, after the script's last line: end the "
              "script with one of the lines " + lines;
    } else if (!lines.empty() && where.starts_with("line ")) {
      what += "; add one of the lines " + lines + " before " + where;
    }
    throw ScriptError(what);
  }
  const int32_t unanswered = host_.Dialogs().Unanswered();
  if (unanswered > dialog_failures_seen_) {
    dialog_failures_seen_ = unanswered;
    throw ScriptError(where + ": a dialog opened with no choice queued");
  }
  const auto& form_failures = host_.FormsPackage().ScriptFailures();
  if (form_failures.size() > form_failures_seen_) {
    const std::string what = form_failures[form_failures_seen_];
    form_failures_seen_ = form_failures.size();
    throw ScriptError(where + ": " + what);
  }
}

// The user's side of a modal form: the next lines, until the form is hidden or unloaded. A
// failing line is kept for the line that showed the form (the library's frame swallows what
// is thrown through it) and ends the interaction. A form shown before the lines play (as the
// workbook opens) has no user: it fails the opening.
void ScriptRunner::DriveModal(Form& form) {
  if (!playing_) return;
  while (form.Loaded() && form.Visible() && next_ < lines_.size() && !nested_failure_) {
    try {
      RunLine(next_++);
    } catch (const ScriptError& e) {
      nested_failure_ = e.what();
    }
  }
  // The lines ran out with the form shown: the form fails the line that showed it, and the
  // run names the line that closes it.
  if (!nested_failure_ && form.Loaded() && form.Visible()) {
    nested_failure_ = "the modal script of " + form.Name() +
                      " returned while the form was still shown: the script ended with the form "
                      "open; add the line \"close " + form.Name() +
                      "\" after the last line that acts on it";
  }
}

void ScriptRunner::Step(std::string_view raw) {
  const std::string_view line = Trim(raw);
  if (line.empty() || line.front() == '#') return;
  const std::size_t blank = line.find_first_of(kBlanks);
  const std::string_view verb = line.substr(0, blank);
  const std::string_view rest = blank == std::string_view::npos ? "" : Trim(line.substr(blank));
  if (rest.empty()) {
    if (const std::string_view syntax = BareVerbSyntax(verb); !syntax.empty())
      throw ScriptError(std::string(verb) + " needs " + std::string(syntax));
  }
  Application& app = host_.App();
  Workbook& book = *app.Book();

  if (verb == "set") {
    const SheetReference ref = ParseSheetReference(book, rest);
    // A value forgotten would clear the cell without a word; clearing is written out.
    if (ref.rest.empty())
      throw ScriptError("set needs a value after the cell: set Sheet!A1 VALUE; "
                        "set Sheet!A1 \"\" clears the cell");
    // The workbook file holds only UTF-8 texts: another is refused here, naming the cell.
    std::string value = Unquote(ref.rest);
    if (const std::string why = NotUtf8(value, "the text"); !why.empty()) {
      const std::string_view cell = Trim(rest.substr(0, rest.size() - ref.rest.size()));
      throw ScriptError("set " + std::string(cell) + ": " + why +
                        "; the workbook file holds only UTF-8 texts, so nothing is written");
    }
    ref.sheet->MakeRange(ref.rect)->SetValueTyped(krv::Value(std::move(value)));
    app.AfterCommand();
  } else if (verb == "macro") {
    std::vector<std::string> words = Words(rest);
    if (words.empty()) throw ScriptError("macro needs Module.Procedure");
    std::vector<krv::Value> args;
    for (std::size_t i = 1; i < words.size(); ++i)
      args.push_back(ScriptArgument(book, words[i]));
    const std::string name = ExportNameOf(words[0]);
    krv::Value result;
    switch (host_.Call(name, args, &result)) {
      case CallStatus::Ok:
        break;
      case CallStatus::UnknownProcedure:
        throw ScriptError("no procedure " + name);
      case CallStatus::BadArgumentCount:
        throw ScriptError("wrong number of arguments for " + name);
      case CallStatus::BadArgument:
        throw ScriptError("an argument of " + name + " cannot be read");
    }
    if (!result.IsEmpty()) out_ << DisplayText(result) << '\n';
  } else if (verb == "click") {
    const auto [owner, control] = SplitTarget(rest);
    for (const auto& form : host_.FormsPackage().LoadedForms()) {
      if (form->Name() != owner) continue;
      form->Control(control).UserClick();
      app.AfterCommand();
      return;
    }
    if (const FormDefinition* form = host_.FormsPackage().Definition(owner)) FormNotOpen(*form);
    const auto sheet = FindSheet(book, owner);
    std::shared_ptr<OLEObject> placed;
    for (int32_t i = 1; i <= sheet->OLEObjectsCount() && !placed; ++i) {
      const auto candidate = std::dynamic_pointer_cast<OLEObject>(sheet->OLEObjects(i));
      if (candidate && candidate->Name() == control) placed = candidate;
    }
    if (!placed) throw ScriptError("no control " + control + " on " + owner);
    placed->Control()->UserClick();
    app.AfterCommand();
  } else if (verb == "answer") {
    boxes_.Queue(AnswerOf(rest),
                 "\"" + std::string(line) + "\" (line " + std::to_string(line_ + 1) + ")");
  } else if (verb == "choose") {
    if (rest.empty()) throw ScriptError("choose needs a path or cancel");
    if (rest == "cancel")
      host_.Dialogs().Cancel();
    else
      host_.Dialogs().Choose(Unquote(rest));
  } else if (verb == "expect-box") {
    const std::string text = Unquote(rest);
    const auto& shown = boxes_.Boxes();
    for (std::size_t i = boxes_checked_; i < shown.size(); ++i) {
      if (shown[i].prompt == text || EscapePrompt(shown[i].prompt) == text) {
        boxes_checked_ = i + 1;
        return;
      }
    }
    throw ScriptError("no message box \"" + text + "\" was shown");
  } else if (verb == "activate") {
    ActivateAction(app, book, rest);
  } else if (verb == "type") {
    TypeAction(app, host_, rest);
  } else if (verb == "pick") {
    PickAction(app, host_, rest);
  } else if (verb == "close") {
    CloseAction(app, host_, rest);
  } else if (verb == "axes") {
    AxesAction(out_, book, rest);
  } else if (verb == "print" && rest.find('!') == std::string_view::npos) {
    PrintControl(out_, host_, rest);
  } else if (verb == "print") {
    const SheetReference ref = ParseSheetReference(book, rest);
    if (!ref.rest.empty()) throw ScriptError("print takes one Sheet!A1:B2 reference");
    const krv::Value cells = ref.sheet->ReadValues(ref.rect);
    out_ << DisplayText(cells) << '\n';
  } else if (verb == "save") {
    if (!rest.empty()) throw ScriptError("save takes no argument");
    SaveWorkbook(book, book_file_);
    saved_ = true;
  } else {
    throw ScriptError("unknown action " + std::string(verb) + "; a line begins with one of " +
                      std::string(kActions));
  }
}

}  // namespace krv::workbench
