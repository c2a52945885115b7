// The modification sheets in-process: the chart fixture (forms, host arrays, the template's
// modification charts taken off) with the classes CrowningArc and FlankModification created
// through callback 6 as the host creates them (records made by the factory export, ended by
// the release export when the last reference goes).
#pragma once

#include <memory>
#include <span>
#include <string>

#include "frame/Registry.h"
#include "tests/modification/ChartFixture.h"

namespace krv::test {

class SheetFixture : public ChartFixture {
 protected:
  void SetUp() override {
    ChartFixture::SetUp();
    Register(host::kCallbackNewInstance,
             std::make_shared<FakeCallback>([this](std::span<krv::Value> a) {
               const int32_t number = krv::CLng(a[0]);
               if (number == frame::kCrowningArc) return krv::Value(NewClassObject("CrowningArc"));
               if (number == frame::kFlankModification)
                 return krv::Value(NewClassObject("FlankModification"));
               return krv::Value(forms->New(number));
             }));
  }

  static krv::ObjectRef NewClassObject(const std::string& name) {
    struct ClassObject final : krv::Object {};
    const std::string terminate = name + "_Terminate";
    krv::ObjectRef object(new ClassObject, [terminate](ClassObject* p) {
      krv::Value self(krv::ObjectRef(krv::ObjectRef(), p));
      krv::Value ignored;
      Export(terminate)(&self, 1, &ignored);
      delete p;
    });
    krv::Value self(object);
    krv::Value ignored;
    Export(name + "_Initialize")(&self, 1, &ignored);
    return object;
  }
};

}  // namespace krv::test
