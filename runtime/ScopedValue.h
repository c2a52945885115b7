// runtime/ScopedValue.h: a variable set for a scope and given back the value it had, on every
// exit path (errors included): the one guard for a program's own flags. The host's switches
// (events, screen updating, calculation, protection) have their guards in frame/Guards.h.
//
//   {
//     const krv::ScopedValue writing(self.writingCuttingValue, true);
//     form.Controls("TextBox2")->SetValue(text);   // its change handler sees the flag set
//   }                                              // the flag is what it was before
#pragma once

#include <utility>

namespace krv {

template <class T>
class [[nodiscard]] ScopedValue {
 public:
  /// variable := value; the value found comes back when the guard ends.
  ScopedValue(T& variable, T value)
      : variable_(variable), found_(std::exchange(variable, std::move(value))) {}
  ~ScopedValue() { variable_ = std::move(found_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& variable_;
  T found_;
};

}  // namespace krv
