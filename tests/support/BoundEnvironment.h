// A test program whose frame is bound once, for all its tests, to a template workbook of the
// host stand-in: code under test that shows a message box reaches a host that records the box
// and answers OK. Link tests/support/BoundEnvironment.cpp (and the library's binding and
// exports, the stand-in and the runtime's folder as KRV_TEST_LIB_DIR) into the program.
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
