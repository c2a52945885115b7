// workbench/Script.h: the error of a scripted interaction that went wrong.
//
// The stand-in answers message boxes, dialogs and modal forms from a script. When the program
// asks for something the script did not provide (a box with no answer queued, a modal form
// without an interaction, an interaction that leaves the form open, a click on a hidden
// button), the service records the failure and throws ScriptError. It is deliberately not a
// krv::RuntimeError: no handler of the program can take it for one of its own errors. The
// export frame may swallow it, so every service also keeps its failures for the test to read.
#pragma once

#include <stdexcept>
#include <string>

namespace krv::workbench {

class ScriptError : public std::logic_error {
 public:
  explicit ScriptError(const std::string& what) : std::logic_error(what) {}
};

}  // namespace krv::workbench
