// A stand-in for frame/Host.h in the gear tests: message boxes are recorded and answered with
// OK; everything that needs a bound host raises 91, as the frame does before binding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace krv::test {

struct RecordedBox {
  std::string prompt;
  int32_t style = 0;
  std::optional<std::string> title;  // nullopt: the host's default title
};

/// The boxes shown since the last ClearBoxes(), oldest first.
const std::vector<RecordedBox>& Boxes();
void ClearBoxes();

}  // namespace krv::test
