// Test-only checker of the NC macro subset the program writers emit.
//
// Lexer: a line is a sequence of words (an address letter followed by a number, a "#n" name,
// or a "[...]" expression), "#n=expression" assignments, comments in parentheses and N labels.
// Static checks of a program: every GOTO target is a label of the program, labels are unique,
// brackets and parentheses balance, every M98/G65 P target is a produced or an external
// program, a sub-program ends with M99 and the main program with M30. File checks: "%"
// framing when asked, CR LF after every line, CP932-encodable.
// Executor: runs a program with macro variables (numbers, + - * / and [ ], EQ NE GT LT in IF),
// calling produced programs and stubs for external ones; records every call with the
// variable values at that moment.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace krv::test::nc {

struct Program {
  std::string number;  // "6014" (the word after O), "" when the header has none
  std::vector<std::string> lines;
};

/// The problems found in one program (empty when it is sound).
std::vector<std::string> CheckProgram(const Program& program, bool is_main,
                                      const std::set<std::string>& known_programs);

/// File framing: every line ends with CR LF, "%" first and last when `percent`, CP932
/// encodable; the lines between the framing in `lines`.
std::vector<std::string> CheckFile(const std::string& bytes, bool percent,
                                   std::vector<std::string>* lines);

struct Call {
  std::string target;  // P number without "P"
  std::map<int, double> vars;
};

class Executor {
 public:
  using Stub = std::function<void(std::map<int, double>& vars)>;
  void AddProgram(const Program& p) { programs_[p.number] = p; }
  void AddStub(const std::string& number, Stub stub) { stubs_[number] = std::move(stub); }
  /// Runs program `number`; every call (to programs and stubs) is recorded. Throws
  /// std::runtime_error on an unknown target, a missing label or more than `limit` steps.
  void Run(const std::string& number, long limit = 2000000);
  const std::vector<Call>& Calls() const { return calls_; }
  std::map<int, double>& Vars() { return vars_; }

 private:
  void Execute(const std::string& number, int depth, long& steps, long limit);
  std::map<std::string, Program> programs_;
  std::map<std::string, Stub> stubs_;
  std::map<int, double> vars_;
  std::vector<Call> calls_;
};

}  // namespace krv::test::nc
