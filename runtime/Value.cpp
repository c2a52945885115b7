#include "runtime/Value.h"

namespace krv {

namespace detail {
ArrayBox::ArrayBox(Array a) : p_(std::make_unique<Array>(std::move(a))) {}
ArrayBox::ArrayBox(const ArrayBox& other) : p_(std::make_unique<Array>(*other.p_)) {}
ArrayBox& ArrayBox::operator=(const ArrayBox& other) {
  if (this != &other) p_ = std::make_unique<Array>(*other.p_);
  return *this;
}
ArrayBox::~ArrayBox() = default;
}  // namespace detail

Value::Value(Array a) : v_(detail::ArrayBox(std::move(a))) {}

}  // namespace krv
