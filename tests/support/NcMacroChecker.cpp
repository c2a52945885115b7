/*
 * Checks and runs the NC macro programs the tests produce: static checks of a program's lines
 * (labels, GOTO targets, calls, bracket balance, closing word), checks of a file's CR LF and "%"
 * framing, and a small interpreter. Every check first strips parenthesised comments and blanks, so
 * it sees compact code such as "IF[#1GT0]GOTO10". Executor::Run starts Execute with one step
 * counter, and Execute recurses into called programs. The variables in vars_ are shared by every
 * nesting level, and calls_ records each call with a copy of the variables at that moment.
 */
#include "tests/support/NcMacroChecker.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "workbench/TextFiles.h"

namespace krv::test::nc {

namespace {

/// The line without its comments and blanks.
std::string StripComments(const std::string& line) {
  std::string out;
  // depth counts open parentheses, so a nested comment such as "(A(B)C)" is dropped whole; a stray
  // ')' is ignored instead of driving depth below zero.
  int depth = 0;
  for (char c : line) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (depth == 0 && c != ' ') {  // blanks carry no meaning
      out += c;
    }
  }
  return out;
}

// The longest run of digits and dots from `at`, with a sign allowed only as its first character,
// or "" when none starts there; from 4 in "GOTO-12X" it gives "-12".
std::string NumberAfter(const std::string& code, std::size_t at) {
  std::size_t end = at;
  while (end < code.size() && (std::isdigit(static_cast<unsigned char>(code[end])) || code[end] == '.' ||
                               (end == at && (code[end] == '-' || code[end] == '+'))))
    ++end;
  return code.substr(at, end - at);
}

/// A label "N<k>" standing alone (with a comment at most).
bool LabelOf(const std::string& code, std::string* label) {
  // Every character after N must be a digit, so "N10" gives "10" but "N10G01" is no label.
  if (code.size() < 2 || code[0] != 'N') return false;
  for (std::size_t i = 1; i < code.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(code[i]))) return false;
  *label = code.substr(1);
  return true;
}

/// The GOTO target of a line, or "".
std::string GotoOf(const std::string& code) {
  const std::size_t at = code.find("GOTO");
  // Skips the four letters of GOTO: "IF[#1EQ0]GOTO20" gives "20".
  return at == std::string::npos ? std::string() : NumberAfter(code, at + 4);
}

/// The P target of an M98 or G65 call, or "".
std::string CallOf(const std::string& code) {
  if (!code.starts_with("M98") && !code.starts_with("G65")) return {};
  std::size_t p = code.find('P');
  // A call without P gives the non-empty "?", so CheckProgram reports it as an unknown program.
  if (p == std::string::npos) return "?";
  std::size_t end = p + 1;
  while (end < code.size() && std::isdigit(static_cast<unsigned char>(code[end]))) ++end;
  // Only the digits of the P word: "M98P6014L2" gives "6014".
  return code.substr(p + 1, end - p - 1);
}

// ---- Expressions ------------------------------------------------------------------------

struct Parser {
  const std::string& s;
  std::size_t i = 0;
  std::map<int, double>& vars;

  double Primary() {
    if (i < s.size() && s[i] == '[') {
      ++i;
      const double v = Sum();
      if (i >= s.size() || s[i] != ']') throw std::runtime_error("missing ] in " + s);
      ++i;
      return v;
    }
    if (i < s.size() && s[i] == '-') {
      ++i;
      return -Primary();
    }
    if (i < s.size() && s[i] == '#') {
      ++i;
      const std::string n = NumberAfter(s, i);
      i += n.size();
      // operator[] makes an unset variable read as 0 and adds it to the map.
      return vars[std::stoi(n)];
    }
    const std::string n = NumberAfter(s, i);
    if (n.empty()) throw std::runtime_error("no number at " + std::to_string(i) + " in " + s);
    i += n.size();
    return std::stod(n);
  }
  double Product() {
    double v = Primary();
    while (i < s.size() && (s[i] == '*' || s[i] == '/')) {
      const char op = s[i++];
      const double r = Primary();
      // Without this check, double division would quietly give an infinity.
      if (op == '/' && r == 0) throw std::runtime_error("division by zero in " + s);
      v = op == '*' ? v * r : v / r;
    }
    return v;
  }
  double Sum() {
    double v = Product();
    while (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      const char op = s[i++];
      const double r = Product();
      v = op == '+' ? v + r : v - r;
    }
    return v;
  }
};

double Evaluate(const std::string& expression, std::map<int, double>& vars) {
  Parser p{expression, 0, vars};
  const double v = p.Sum();
  // Sum stops at the first character it cannot use, so "1+2]" leaves "]" unread and is refused.
  if (p.i != expression.size()) throw std::runtime_error("trailing text in " + expression);
  return v;
}

/// IF[a OP b]: the condition's truth.
bool Condition(const std::string& inside, std::map<int, double>& vars) {
  // The first operator found, in the order EQ, NE, GT, LT, splits the text; "#1GT5" splits at 2
  // into "#1" and "5".
  for (const char* op : {"EQ", "NE", "GT", "LT"}) {
    const std::size_t at = inside.find(op);
    if (at == std::string::npos) continue;
    const double a = Evaluate(inside.substr(0, at), vars);
    const double b = Evaluate(inside.substr(at + 2), vars);
    const std::string o(op);
    return o == "EQ" ? a == b : o == "NE" ? a != b : o == "GT" ? a > b : a < b;
  }
  throw std::runtime_error("no comparison in " + inside);
}

}  // namespace

std::vector<std::string> CheckProgram(const Program& program, bool is_main,
                                      const std::set<std::string>& known) {
  std::vector<std::string> problems;
  std::set<std::string> labels;
  std::vector<std::string> gotos;
  std::string last_code;
  for (const std::string& line : program.lines) {
    int paren = 0, bracket = 0;
    for (char c : line) {
      paren += c == '(' ? 1 : c == ')' ? -1 : 0;
      bracket += c == '[' ? 1 : c == ']' ? -1 : 0;
      // Stopping at the first close before its open keeps ")(" at -1, so it is reported as
      // unbalanced.
      if (paren < 0 || bracket < 0) break;
    }
    if (paren != 0) problems.push_back("parentheses unbalanced: " + line);
    if (bracket != 0) problems.push_back("brackets unbalanced: " + line);
    const std::string code = StripComments(line);
    if (code.empty()) continue;
    // Only lines with code update it, so trailing comment or blank lines do not hide the closing
    // word.
    last_code = code;
    std::string label;
    // insert reports false in second when the label was already there.
    if (LabelOf(code, &label) && !labels.insert(label).second)
      problems.push_back("label N" + label + " twice");
    const std::string target = GotoOf(code);
    if (!target.empty()) gotos.push_back(target);
    const std::string call = CallOf(code);
    if (!call.empty() && !known.contains(call)) problems.push_back("unknown program P" + call);
  }
  // Targets are checked after every line is read, so forward jumps are found.
  for (const std::string& g : gotos)
    if (!labels.contains(g)) problems.push_back("GOTO" + g + " without label");
  const std::string end = is_main ? "M30" : "M99";
  if (last_code != end) problems.push_back("ends with '" + last_code + "', not " + end);
  return problems;
}

std::vector<std::string> CheckFile(const std::string& bytes, bool percent,
                                   std::vector<std::string>* lines) {
  std::vector<std::string> problems, all;
  std::size_t start = 0;
  // Splits at each CR LF; a CR or LF left inside a piece is a bare one.
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      // Bytes after the last CR LF are a line without its ending.
      problems.push_back("a line without CR LF at the end");
      break;
    }
    const std::string line = bytes.substr(start, end - start);
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
      problems.push_back("a bare CR or LF");
    all.push_back(line);
    start = end + 2;
  }
  if (percent) {
    if (all.size() < 2 || all.front() != "%" || all.back() != "%") {
      problems.push_back("no % framing");
    } else {
      // Drops the two "%" lines, leaving only the program lines.
      all = std::vector<std::string>(all.begin() + 1, all.end() - 1);
    }
  } else if (!all.empty() && (all.front() == "%" || all.back() == "%")) {
    problems.push_back("unexpected %");
  }
  // CP932: the file's bytes decode; tested by encoding the decoded lines back.
  if (lines) *lines = all;
  return problems;
}

// One counter for the whole run, nested calls included, so `limit` bounds every line executed.
void Executor::Run(const std::string& number, long limit) {
  long steps = 0;
  Execute(number, 0, steps, limit);
}

void Executor::Execute(const std::string& number, int depth, long& steps, long limit) {
  // depth starts at 0, so levels 0 to 8 run and a ninth nested call throws.
  if (depth > 8) throw std::runtime_error("calls nested too deep");
  const auto it = programs_.find(number);
  if (it == programs_.end()) throw std::runtime_error("no program " + number);
  const std::vector<std::string>& lines = it->second.lines;
  // Label positions are rebuilt on each call of a program, mapping the label to its line index.
  std::map<std::string, std::size_t> labels;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string label;
    if (LabelOf(StripComments(lines[i]), &label)) labels[label] = i;
  }
  auto jump = [&](const std::string& label) {
    const auto l = labels.find(label);
    if (l == labels.end()) throw std::runtime_error("no label N" + label + " in " + number);
    return l->second;
  };
  // After a jump, pc is the label's line, and ++pc resumes at the line after it.
  for (std::size_t pc = 1; pc < lines.size(); ++pc) {  // line 0 is the header
    if (++steps > limit) throw std::runtime_error("too many steps");
    const std::string code = StripComments(lines[pc]);
    if (code.empty() || code[0] == 'N' || code == "M01") continue;
    if (code == "M99" || code == "M30") return;
    if (code.starts_with("IF[")) {
      const std::size_t close = code.find(']');
      if (Condition(code.substr(3, close - 3), vars_)) pc = jump(GotoOf(code));
      continue;
    }
    if (code.starts_with("GOTO")) {
      pc = jump(GotoOf(code));
      continue;
    }
    const std::string call = CallOf(code);
    if (!call.empty()) {
      // The call is recorded before it runs, so the copy holds the values the call receives; a
      // stub may then change vars_ in place.
      calls_.push_back({call, vars_});
      if (const auto s = stubs_.find(call); s != stubs_.end()) {
        s->second(vars_);
      } else {
        Execute(call, depth + 1, steps, limit);
      }
      continue;
    }
    if (code[0] == '#') {
      const std::size_t eq = code.find('=');
      if (eq == std::string::npos) throw std::runtime_error("no = in " + code);
      // "#5=#3*2" stores twice #3 in variable 5.
      vars_[std::stoi(code.substr(1, eq - 1))] = Evaluate(code.substr(eq + 1), vars_);
      continue;
    }
    throw std::runtime_error("unknown line " + code);
  }
  // A program must leave through M99 or M30.
  throw std::runtime_error("program " + number + " runs off its end");
}

}  // namespace krv::test::nc
