/*
 * Holds the project-wide errMsg and the failure path. FailCalculation stores the text and throws
 * the project error. ReportFailure shows errMsg with the stop notice unless the error was
 * announced. The events switches set EnableEvents, and the chamfer macro runs FailCalculation
 * under RunCalculation.
 */
#include "frame/ErrorReporting.h"

#include "frame/Host.h"
#include "frame/HostBridge.h"
#include "host/Application.h"
#include "host/Constants.h"

namespace krv::frame {

ErrorReportingModule error_reporting;

void FailCalculation(std::string text) {
  error_reporting.errMsg = std::move(text);
  throw krv::RuntimeError(krv::err::kProject);
}

void ReportFailure(const krv::RuntimeError& e) {
  if (e.announced()) return;
  std::string& message = error_reporting.errMsg;
  // A runtime or host error left errMsg empty, so the stored text itself becomes the fallback
  // message.
  if (message.empty()) message = kUnknownErrorMessage;
  std::string prompt = message;
  prompt += LineBreak();
  prompt += kCalculationStopped;
  MsgBox(prompt, host::vbCritical);
}

void EnableEventsOn() { App().SetEnableEvents(true); }

void EnableEventsOff() { App().SetEnableEvents(false); }

void RaiseChamferDiameterError() {
  RunCalculation([] { FailCalculation(std::string(kChamferDiameterMessage)); });
}

}  // namespace krv::frame
