// tests/support/ParamNames.h: names of the cases of value-parameterised tests, the fourth
// argument of INSTANTIATE_TEST_SUITE_P. A name is readable and the same in every build (never
// GoogleTest's dump of the parameter's bytes, padding and pointers included), unique within its
// suite, and made of the characters GoogleTest allows, [A-Za-z0-9_]:
//
//   INSTANTIATE_TEST_SUITE_P(Cases, Months, ::testing::Values(...), krv::test::CaseName());
//   // Cases/Months.DaysFromTheLabelOfTheFirstWeekday/LeapFebruary
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace krv::test {

/// The name a case carries in its `name` field.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

/// A description as a name: each word begun with a capital, every character but ASCII letters
/// and digits left out. "Cancel keeps the workbook open" → "CancelKeepsTheWorkbookOpen".
inline std::string NameOf(std::string_view description) {
  std::string name;
  bool word_start = true;
  for (const char c : description) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9')) {
      word_start = true;
      continue;
    }
    name += word_start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    word_start = false;
  }
  return name;
}

}  // namespace krv::test
