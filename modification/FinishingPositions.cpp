#include "modification/FinishingPositions.h"

#include <string>
#include <utility>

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
  if (!fn)
    throw krv::RuntimeError(krv::err::kObjectNotSet, std::string(kFinishingPositionsUnavailable));
  return fn();
}

}  // namespace krv::modification
