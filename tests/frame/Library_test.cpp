// The built library as a host loads it: dlopen by path, look the exports up, bind to a
// workbook made in this program (host objects cross into the library and its runtime), call
// a worksheet function, tear down.
#include <dlfcn.h>

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "library/Abi.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/FakeHost.h"

namespace krv::test {
namespace {

namespace abi = frame::abi;

class LoadedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = dlopen(krv::test::BuildPath("KRV_TEST_LIBRARY"), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }
  template <class F>
  F Symbol(const char* name) {
    void* p = dlsym(handle_, name);
    EXPECT_NE(p, nullptr) << name;
    return reinterpret_cast<F>(p);
  }
  void* handle_ = nullptr;
};

TEST_F(LoadedLibrary, BindsCallsAndTearsDown) {
  auto set_this_workbook = Symbol<abi::SetThisWorkbookFn>(abi::kSetThisWorkbook);
  auto tear_down = Symbol<abi::TearDownFn>(abi::kTearDown);
  auto base_diameter = Symbol<frame::ExportFn>("GearMath_BaseDiameter");
  ASSERT_TRUE(set_this_workbook && tear_down && base_diameter);

  FakeHost host;
  const krv::ObjectRef book = host.book;
  ASSERT_EQ(set_this_workbook(&book), 1);

  // Spur gear z = 20, m = 2, α = 20°: db = m·z·cos α = 40·cos 20° = 37.5877048...
  krv::Value args[] = {krv::Value(20.0), krv::Value(2.0), krv::Value(20.0), krv::Value(0.0)};
  krv::Value result;
  ASSERT_EQ(base_diameter(args, 4, &result), frame::kOk);
  EXPECT_NEAR(result.AsDouble(), 40 * std::cos(20 * M_PI / 180), 1e-12);
  auto arc_cos = Symbol<frame::ExportFn>("GearMath_ArcCos");
  krv::Value beyond_one[] = {krv::Value(2.0)};  // no angle has the cosine 2: error 5
  ASSERT_EQ(arc_cos(beyond_one, 1, &result), frame::kOk);
  ASSERT_TRUE(result.IsError());
  EXPECT_EQ(result.AsError(), 2015);
  ASSERT_EQ(base_diameter(args, 4, &result), frame::kOk);  // a normal value again
  EXPECT_NEAR(result.AsDouble(), 40 * std::cos(20 * M_PI / 180), 1e-12);

  EXPECT_EQ(tear_down(), 0);
  EXPECT_EQ(tear_down(), 0);
}

TEST_F(LoadedLibrary, ExportsOnlyItsEntryPointsAndTheManifest) {
  auto manifest = Symbol<abi::ManifestFn>(abi::kManifest);
  ASSERT_NE(manifest, nullptr);
  int32_t count = 0;
  const frame::ManifestEntry* rows = manifest(&count);
  ASSERT_GT(count, 0);
  bool found = false;
  for (int32_t i = 0; i < count; ++i) {
    EXPECT_EQ(dlsym(handle_, rows[i].name), reinterpret_cast<void*>(rows[i].fn)) << rows[i].name;
    found = found || std::string(rows[i].name) == "GearMath_Involute";
  }
  EXPECT_TRUE(found);
  for (const char* name : {abi::kSetHostObject, abi::kSetHostCallback, abi::kBeforeCloseRelay,
                           abi::kRelayToRuntime})
    EXPECT_NE(dlsym(handle_, name), nullptr) << name;
  // The frame's C++ code and its test seam stay inside.
  EXPECT_EQ(dlsym(handle_, "_ZN3krv5frame7testing18SetRuntimeLocationERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_"), nullptr);
}

TEST_F(LoadedLibrary, UnloadingWithoutTearDownReleasesTheRuntime) {
  auto set_this_workbook = Symbol<abi::SetThisWorkbookFn>(abi::kSetThisWorkbook);
  FakeHost host;
  const krv::ObjectRef book = host.book;
  ASSERT_EQ(set_this_workbook(&book), 1);
  // The unload notification tears down: after dlclose the runtime is no longer mapped.
  dlclose(handle_);
  handle_ = nullptr;
  EXPECT_EQ(dlopen(krv::test::BuildPath("KRV_TEST_RUNTIME"), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
}  // namespace krv::test
