// workbench/HostError.h: the stand-in's one way to refuse an operation as the host does: the
// host's error 1004 with a description of what was wrong. Included by .cpp files only.
#pragma once

#include <string>

#include "runtime/Errors.h"

namespace krv::workbench {

/// Raises krv::RuntimeError 1004 (krv::err::kHost) with `what` as its description.
[[noreturn]] inline void HostError(const std::string& what) {
  throw krv::RuntimeError(krv::err::kHost, what);
}

}  // namespace krv::workbench
