// frame/ErrorReporting.h: how a calculation reports that it cannot go on, the events switches
// of the workbook's macros, and one fixed error macro (module ErrorReporting).
//
// The convention, once for every calculation command of the project:
//   void RecalculateTooth() {                    // the command's procedure
//     frame::RunCalculation([] {                 // clears errMsg, traps, reports
//       const krv::EventsOff events(frame::App()); // guards inside: restored before the box
//       if (z < 5) frame::FailCalculation("歯数が少なすぎます。");  // errMsg, then 9999
//       ...
//     });
//   }
// A failure shows one critical box (style 16, the host's default title): errMsg, CR LF and
// "計算を中止します。"; when errMsg is empty (a runtime or host error that no check
// announced) it first becomes "不明のエラーが発生しました。". An error raised with
// krv::RuntimeError::Announced (a check that showed its own message) stops the calculation
// without a second box. krv::ProgramEnd is never caught here.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "runtime/Errors.h"

namespace krv::frame {

/// The module's state: the project-wide error text, empty at start, emptied by the terminator
/// and by the end-of-program reset.
struct ErrorReportingModule {
  std::string errMsg;
  void init() {}
  void term() { errMsg = std::string(); }
  void reset() { errMsg = std::string(); }
};
extern ErrorReportingModule error_reporting;

inline constexpr std::string_view kUnknownErrorMessage = "不明のエラーが発生しました。";
inline constexpr std::string_view kCalculationStopped = "計算を中止します。";
inline constexpr std::string_view kChamferDiameterMessage =
    "面取発生径の入力値がフィレット発生径より小さいです。";

/// Stops the running calculation with a message: errMsg := text, then error 9999 with the
/// runtime's own description (the text travels in errMsg only).
[[noreturn]] void FailCalculation(std::string text);

/// The handler of a calculation command for the error `e` that ended it: nothing when `e` was
/// announced; otherwise errMsg becomes "不明のエラーが発生しました。" if it is empty and the
/// failure box shows errMsg, CR LF, "計算を中止します。" (critical icon, OK only, default
/// title). errMsg keeps the shown text until the next command clears it. A host error while
/// showing the box (the library unbound: 91) reaches the caller.
void ReportFailure(const krv::RuntimeError& e);

/// Runs a calculation command's body under the convention: errMsg := "", run, and report a
/// RuntimeError through ReportFailure instead of passing it on. ProgramEnd passes through.
template <class Calculation>
void RunCalculation(Calculation&& calculation) {
  error_reporting.errMsg.clear();
  try {
    std::forward<Calculation>(calculation)();
  } catch (const krv::RuntimeError& e) {
    ReportFailure(e);
  }
}

// ---- Macros of the module ------------------------------------------------------------------

/// Application.EnableEvents := True (also exported as SheetUtils' EnableEventsOn).
void EnableEventsOn();
/// Application.EnableEvents := False.
void EnableEventsOff();
/// A fixed command on the convention: reports "面取発生径の入力値がフィレット発生径より
/// 小さいです。", CR LF, "計算を中止します。".
void RaiseChamferDiameterError();

}  // namespace krv::frame
