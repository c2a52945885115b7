// frame/ServiceSlot.h: where a subsystem reaches a service of a neighbour it may not include:
// the installed implementation, or while none is installed a stand-in that raises 91 with a
// text naming what is missing.
//
//   constinit ServiceSlot<JobArchive> slot{unavailable_archive};
//   slot.Get().FillJobList();      // the installed archive, or the stand-in's error
//   slot.Install(&archive);        // returns the one before; nullptr restores the stand-in
//
// A slot is set when the library loads (or by a test), not module state: the end-of-program
// reset leaves it, as it leaves the host's callbacks. It is constant-initialised, so an
// installer running in another file's static initialisation always finds it ready.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "runtime/Errors.h"

namespace krv::frame {

template <class Service>
class ServiceSlot {
 public:
  explicit constexpr ServiceSlot(Service& stand_in) noexcept : stand_in_(&stand_in) {}

  Service& Get() const noexcept { return installed_ ? *installed_ : *stand_in_; }
  /// Installs `service` (not owned); nullptr restores the stand-in. Returns the one before.
  Service* Install(Service* service) noexcept { return std::exchange(installed_, service); }

 private:
  Service* stand_in_;
  Service* installed_ = nullptr;
};

/// What a stand-in raises: 91 (object not set) with `text`.
[[noreturn]] inline void RaiseServiceUnavailable(std::string_view text) {
  throw krv::RuntimeError(krv::err::kObjectNotSet, std::string(text));
}

}  // namespace krv::frame
