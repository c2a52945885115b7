// frame/BridgeState.h: the frame's own state (the HostBridge module): what binding, the
// registration exports and the registry keep. Internal to frame/.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "frame/HostBridge.h"
#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::frame::detail {

inline constexpr int32_t kLastDocument = 39;
inline constexpr int32_t kFormCount = 8;  // registry numbers 0..7

struct BridgeState {
  bool initialised = false;
  host::ApplicationRef application;
  // Documents by number, held weakly: a sheet the host removed reads as gone (1004), never
  // as a dangling object.
  std::array<std::weak_ptr<krv::Object>, kLastDocument + 1> documents;
  std::array<bool, kLastDocument + 1> registered{};
  std::array<host::CallbackRef, 9> callbacks;  // 1..8
  // The forms' default instances: the one place they are stored (AutoInstance).
  std::array<krv::ObjectRef, kFormCount> default_instances;
  ProjectConstants constants;
  // The fixed strings, in table order; `fixed_allocated` false while freed.
  std::array<std::string, 9> fixed;
  bool fixed_allocated = false;
  std::array<std::string, static_cast<int>(Literal::kCount)> literals;
  bool literals_registered = false;
};

/// Lives from first use to the library's unload notification, which destroys it after
/// TearDown, whatever the order of static destruction.
BridgeState& Bridge() noexcept;
/// Frees the state; only the unload notification calls it (a host that loads and unloads the
/// library repeatedly must not lose it each time).
void DestroyBridge() noexcept;

/// Forgets every host object the library holds (Application, documents, callbacks, default
/// instances); the objects' release may run exports, so the slots are emptied first.
void ReleaseHostObjects() noexcept;

/// Calls host callback `number` (1..8); 91 when unbound or never registered.
krv::Value CallHost(int32_t number, std::span<krv::Value> args);

}  // namespace krv::frame::detail
