// A test program whose frame is bound once, for all its tests, to a template workbook of the
// host stand-in: code under test that shows a message box reaches a host that records the box
// and answers OK. Link tests/support/BoundEnvironment.cpp (and the library's binding and
// exports, the stand-in and the runtime's folder as KRV_TEST_LIB_DIR) into the program.
#pragma once

#include <vector>

#include "tests/support/MessageBoxes.h"

namespace krv::test {

/// The boxes shown since the last ClearBoxes(), oldest first.
const std::vector<Box>& Boxes();
void ClearBoxes();

}  // namespace krv::test
