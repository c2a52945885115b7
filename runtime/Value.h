// runtime/Value.h: the macro runtime's variant value.
//
// A Value is what a cell, a procedure argument or a class field holds: Empty, Null, Boolean,
// Integer (16-bit), Long (32-bit), Double, Date (serial days since 1899-12-30, as the host
// keeps dates), String (UTF-8), Object (a counted reference to a host or class object, or
// Nothing), Error (a host error value, 2015 = #VALUE!) or Array (one to 60 dimensions, any
// bounds). Values copy deeply, arrays included, as the macro language assigns them; moves
// are cheap. The raw accessors below do no conversion: they require the kind they name.
// Conversions with the host's rules are in runtime/Convert.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace krv {

enum class Kind : uint8_t {
  Empty, Null, Boolean, Integer, Long, Double, Date, String, Object, Error, Array
};

/// Base of every object a Value can reference: host objects, project class instances,
/// automation objects. Identity (`Is`) is pointer identity.
class Object {
 public:
  virtual ~Object() = default;
};
using ObjectRef = std::shared_ptr<Object>;

/// The host's error value that worksheet functions return on failure.
inline constexpr int32_t kErrValue = 2015;  // #VALUE!

class Array;

namespace detail {
struct NullTag { friend bool operator==(NullTag, NullTag) = default; };
struct DateTag { double serial; };
struct ErrorTag { int32_t code; };
// Owns an Array on the heap so that Value stays small; copies deeply.
class ArrayBox {
 public:
  explicit ArrayBox(Array a);
  ArrayBox(const ArrayBox& other);
  ArrayBox(ArrayBox&&) noexcept = default;
  ArrayBox& operator=(const ArrayBox& other);
  ArrayBox& operator=(ArrayBox&&) noexcept = default;
  ~ArrayBox();
  Array& get() { return *p_; }
  const Array& get() const { return *p_; }
 private:
  std::unique_ptr<Array> p_;
};
}  // namespace detail

class Value {
 public:
  Value() noexcept = default;  // Empty
  Value(bool b) noexcept : v_(b) {}
  Value(int16_t i) noexcept : v_(i) {}
  Value(int32_t l) noexcept : v_(l) {}
  Value(double d) noexcept : v_(d) {}
  Value(const char* s) : v_(MakeText(std::string(s))) {}
  Value(std::string s) : v_(MakeText(std::move(s))) {}
  Value(std::string_view s) : v_(MakeText(std::string(s))) {}
  Value(ObjectRef o) noexcept : v_(std::move(o)) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
  Value(std::shared_ptr<T> o) noexcept : v_(ObjectRef(std::move(o))) {}
  Value(Array a);
  // Integral types other than int16_t/int32_t would pick an ambiguous or surprising
  // overload (char to Integer, size_t to bool); convert at the call site instead.
  Value(int64_t) = delete;
  Value(uint64_t) = delete;
  Value(uint32_t) = delete;
  Value(char) = delete;
  Value(std::nullptr_t) = delete;

  static Value Null() { Value v; v.v_ = detail::NullTag{}; return v; }
  static Value Date(double serial) { Value v; v.v_ = detail::DateTag{serial}; return v; }
  static Value Error(int32_t code) { Value v; v.v_ = detail::ErrorTag{code}; return v; }
  static Value Nothing() { return Value(ObjectRef()); }

  Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
  bool IsEmpty() const noexcept { return kind() == Kind::Empty; }
  bool IsNull() const noexcept { return kind() == Kind::Null; }
  bool IsString() const noexcept { return kind() == Kind::String; }
  bool IsArray() const noexcept { return kind() == Kind::Array; }
  bool IsObject() const noexcept { return kind() == Kind::Object; }
  bool IsError() const noexcept { return kind() == Kind::Error; }
  /// Integer, Long or Double (not Boolean, not Date).
  bool IsNumber() const noexcept {
    const Kind k = kind();
    return k == Kind::Integer || k == Kind::Long || k == Kind::Double;
  }
  /// An Object value that references nothing.
  bool IsNothing() const noexcept { return IsObject() && !std::get<ObjectRef>(v_); }

  // Raw accessors: the kind must be the one named (std::bad_variant_access otherwise).
  bool AsBoolean() const { return std::get<bool>(v_); }
  int16_t AsInteger() const { return std::get<int16_t>(v_); }
  int32_t AsLong() const { return std::get<int32_t>(v_); }
  double AsDouble() const { return std::get<double>(v_); }
  double AsDate() const { return std::get<detail::DateTag>(v_).serial; }
  int32_t AsError() const { return std::get<detail::ErrorTag>(v_).code; }
  const std::string& AsString() const { return *std::get<Text>(v_); }
  const ObjectRef& AsObject() const { return std::get<ObjectRef>(v_); }
  const Array& AsArray() const { return std::get<detail::ArrayBox>(v_).get(); }
  Array& AsArray() { return std::get<detail::ArrayBox>(v_).get(); }

  /// The referenced object as T, or nullptr when Nothing or of another type.
  template <class T>
  std::shared_ptr<T> As() const {
    if (!IsObject()) return nullptr;
    return std::dynamic_pointer_cast<T>(AsObject());
  }

 private:
  // Texts are immutable and shared between copies, so that a Value is 24 bytes on 64-bit
  // hosts (16 on 32-bit): blocks of a million cells stay small and copy cheaply.
  using Text = std::shared_ptr<const std::string>;
  static Text MakeText(std::string s) { return std::make_shared<const std::string>(std::move(s)); }

  std::variant<std::monostate, detail::NullTag, bool, int16_t, int32_t, double, detail::DateTag,
               Text, ObjectRef, detail::ErrorTag, detail::ArrayBox>
      v_;
};

/// `Is`: both reference the same object, or both are Nothing.
inline bool Is(const Value& a, const Value& b) {
  return a.IsObject() && b.IsObject() && a.AsObject() == b.AsObject();
}

}  // namespace krv

#include "runtime/Array.h"
