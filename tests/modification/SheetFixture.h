// The modification sheets in-process: the chart fixture (forms, host arrays, the template's
// modification charts taken off) with the project's classes created through callback 6 as the
// host creates them (tests/support/ClassObjects.h).
#pragma once

#include <memory>
#include <span>
#include <string>

#include "frame/Registry.h"
#include "tests/modification/ChartFixture.h"
#include "tests/support/ClassObjects.h"

namespace krv::test {

class SheetFixture : public ChartFixture {
 protected:
  void SetUp() override {
    ChartFixture::SetUp();
    Register(host::kCallbackNewInstance,
             std::make_shared<FakeCallback>([this](std::span<krv::Value> a) {
               const int32_t number = krv::CLng(a[0]);
               if (frame::IsClass(number)) return krv::Value(NewClassObject(number));
               return krv::Value(forms->New(number));
             }));
  }
};

}  // namespace krv::test
