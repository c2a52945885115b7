/*
 * Registers a gtest global environment that binds the frame once for the whole test program.
 * Before any test it points the runtime at the build's lib folder, installs the project's module
 * order and gives the template application the shared box recorder. It then registers the
 * workbook's documents as host objects and binds the workbook as ThisWorkbook. After all tests it
 * tears the binding down. Boxes() and ClearBoxes() read and empty the same recorder the
 * application answers through.
 */
#include "tests/support/BoundEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

#include "frame/Modules.h"
#include "frame/RuntimeLibrary.h"
#include "host/Constants.h"
#include "host/MessageBox.h"
#include "tests/support/BuildPaths.h"
#include "workbench/Application.h"
#include "workbench/Workbook.h"
#include "workbench/template/Template.h"

extern "C" {
int32_t SetThisWorkbook(const krv::ObjectRef* workbook);
int32_t TearDown();
int32_t SetHostObject(int32_t number, const krv::ObjectRef* object);
}

namespace krv::test {
namespace {

// Every box is recorded and answered OK.
std::shared_ptr<AnsweringBoxes>& Recorder() {
  // A function-local static, made on first use, so the environment's SetUp and the accessors below
  // all share one recorder; with no queued answers every box gets vbOK.
  static auto recorder = [] {
    auto boxes = std::make_shared<AnsweringBoxes>();
    boxes->default_answer = host::vbOK;
    return boxes;
  }();
  return recorder;
}

class BoundEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    stand_in_ = workbench::MakeTemplate("/tmp/krv-bound-environment");
    ASSERT_TRUE(frame::testing::SetRuntimeLocation(
        krv::test::BuildPath("KRV_TEST_LIB_DIR"), "libcbinrtl.so"));
    frame::InstallModuleOrder(frame::ModuleOrder());
    stand_in_->SetMessageBoxResponder(Recorder());
    const krv::ObjectRef book = stand_in_->Book();
    // Document 2 is skipped here and registered below with the workbook reference itself, not with
    // its own document object.
    for (const host::Document& d : stand_in_->Book()->Documents())
      if (d.number != 2) ::SetHostObject(d.number, &d.object);
    ::SetHostObject(2, &book);
    // SetThisWorkbook must return 1; an ASSERT failure in SetUp fails the tests that follow.
    ASSERT_EQ(::SetThisWorkbook(&book), 1);
  }
  void TearDown() override {
    ::TearDown();
    // The frame is torn down first, while the runtime location and the application are still in
    // place.
    frame::testing::SetRuntimeLocation("", "");
    stand_in_.reset();
  }

 private:
  std::shared_ptr<workbench::Application> stand_in_;
};

// gtest takes ownership of the environment; registering it during static initialization makes it
// run around every test of the program.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new BoundEnvironment);

}  // namespace

const std::vector<Box>& Boxes() { return Recorder()->boxes; }
void ClearBoxes() { Recorder()->boxes.clear(); }

}  // namespace krv::test
