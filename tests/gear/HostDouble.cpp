/*
 * Defines the host functions for the gear tests: MsgBox appends its prompt, style and title to a
 * process-wide log and answers 1, which Boxes() reads and ClearBoxes() empties, while every other
 * host call throws RuntimeError with kObjectNotSet.
 */
#include "tests/gear/HostDouble.h"

#include "frame/Host.h"
#include "runtime/Errors.h"

namespace krv::test {
namespace {
// Built on the first call and kept for the whole process, so boxes pile up across tests until
// ClearBoxes() runs.
std::vector<RecordedBox>& BoxLog() {
  static std::vector<RecordedBox> boxes;
  return boxes;
}
}  // namespace

const std::vector<RecordedBox>& Boxes() { return BoxLog(); }
void ClearBoxes() { BoxLog().clear(); }

}  // namespace krv::test

namespace krv::frame {

host::Application& App() { throw RuntimeError(err::kObjectNotSet); }
host::WorksheetRef Document(int32_t) { throw RuntimeError(err::kObjectNotSet); }
host::WorkbookRef ThisWorkbook() { throw RuntimeError(err::kObjectNotSet); }

int32_t MsgBox(const std::string& prompt, int32_t style, const std::optional<std::string>& title) {
  test::BoxLog().push_back({prompt, style, title});
  return 1;  // OK
}

void DebugPrint(const std::string&) { throw RuntimeError(err::kObjectNotSet); }

krv::ObjectRef CreateObjectViaHost(std::string_view, std::string_view) {
  throw RuntimeError(err::kObjectNotSet);
}

}  // namespace krv::frame
