/*
 * Implements ArrayBox, which keeps a Value's Array on the heap and copies it deeply, and Value's
 * Array constructor. It also checks at compile time that a Value stays within three pointers.
 */
#include "runtime/Value.h"

namespace krv {

namespace detail {
ArrayBox::ArrayBox(Array a) : p_(std::make_unique<Array>(std::move(a))) {}
ArrayBox::ArrayBox(const ArrayBox& other) : p_(std::make_unique<Array>(*other.p_)) {}
ArrayBox& ArrayBox::operator=(const ArrayBox& other) {
  if (this != &other) p_ = std::make_unique<Array>(*other.p_);
  return *this;
}
// Defined here, where Array is complete, because deleting through std::unique_ptr<Array> needs the
// complete type.
ArrayBox::~ArrayBox() = default;
}  // namespace detail

Value::Value(Array a) : v_(detail::ArrayBox(std::move(a))) {}

}  // namespace krv

static_assert(sizeof(krv::Value) <= 3 * sizeof(void*),
              "a Value is a tag and two pointers: cell blocks depend on its size");
