// The frame linked in-process with the runtime loaded from the build's lib folder, a fake host,
// and a module order of recording test modules. Each test starts unbound and ends torn down.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/Abi.h"
#include "frame/HostBridge.h"
#include "frame/Modules.h"
#include "frame/RuntimeLibrary.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/FakeHost.h"

extern "C" {
int32_t SetThisWorkbook(const krv::ObjectRef* workbook);
int32_t TearDown();
int32_t SetHostObject(int32_t number, const krv::ObjectRef* object);
int32_t SetHostCallback(int32_t number, const krv::ObjectRef* callback);
void BeforeCloseRelay(int16_t* cancel);
int32_t RelayToRuntime(void* pointer, const krv::Value* v1, const krv::Value* v2,
                       const krv::Value* v3, int32_t number);
const krv::frame::ManifestEntry* KrvManifest(int32_t* count);
}

namespace krv::test {

/// What the recording modules did, in order: "init 2", "term 14", "reset 34".
inline std::vector<std::string>& ModuleLog() {
  static std::vector<std::string> log;
  return log;
}

/// A module with a counter, a text, a value, an object and a dynamic array.
template <int Ordinal>
struct RecordingModule {
  int16_t counter = 0;
  std::string text;
  krv::Value value;
  krv::ObjectRef object;
  krv::Array dynamic;
  void init() { ModuleLog().push_back("init " + std::to_string(Ordinal)); }
  void term() {
    ModuleLog().push_back("term " + std::to_string(Ordinal));
    *this = {};
  }
  void reset() {
    ModuleLog().push_back("reset " + std::to_string(Ordinal));
    *this = {};
  }
};
inline RecordingModule<2> module_2;
inline RecordingModule<14> module_14;
inline RecordingModule<34> module_34;

inline constexpr frame::ModuleEntry kTestOrder[] = {
    KRV_MODULE(2, module_2),
    frame::StatelessModule(3),
    KRV_MODULE(14, module_14),
    KRV_MODULE(34, module_34),
};

class BoundFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    UseRuntime("libcbinrtl.so");
    frame::InstallModuleOrder(kTestOrder);
    ModuleLog().clear();
  }
  void TearDown() override {
    ::TearDown();
    frame::testing::SetRuntimeLocation("", "");
    ModuleLog().clear();
  }
  static void UseRuntime(const std::string& file_name) {
    ASSERT_TRUE(frame::testing::SetRuntimeLocation(
        krv::test::BuildPath("KRV_TEST_LIB_DIR"), file_name));
  }
  int32_t Bind() {
    const krv::ObjectRef book = host.BookRef();
    return ::SetThisWorkbook(&book);
  }
  static int32_t Unbind() { return ::SetThisWorkbook(nullptr); }
  static const krv::rt::RuntimeStats& Stats() { return *frame::Runtime()->stats(); }

  FakeHost host;
};

}  // namespace krv::test
