#include "modification/FinishingPositions.h"

#include <string>
#include <utility>

#include "frame/ErrorReporting.h"
#include "runtime/Errors.h"

namespace krv::modification {
namespace {
CalcGenerationFn& Installed() {
  static CalcGenerationFn fn;
  return fn;
}
}  // namespace

CalcGenerationFn InstallCalcGeneration(CalcGenerationFn fn) {
  return std::exchange(Installed(), std::move(fn));
}

krv::Value CalcGeneration() {
  const CalcGenerationFn& fn = Installed();
  if (!fn) {
    // The failure report shows the reason rather than an unknown error.
    frame::error_reporting.errMsg = std::string(kFinishingPositionsUnavailable);
    throw krv::RuntimeError(krv::err::kObjectNotSet, std::string(kFinishingPositionsUnavailable));
  }
  return fn();
}

}  // namespace krv::modification
