// runtime/Errors.h: runtime errors, the error state and the end-of-program statement.
//
// Every failure of the program or the host is a krv::RuntimeError carrying the host's error
// number; its description defaults to the runtime's Japanese text for that number. The
// end-of-program statement throws krv::ProgramEnd, which is deliberately not a RuntimeError:
// ordinary handlers never catch it, only the export frame does.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace krv {

namespace err {
inline constexpr int32_t kInvalidArgument = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kOutOfMemory = 7;
inline constexpr int32_t kSubscript = 9;
inline constexpr int32_t kDivisionByZero = 11;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kObjectNotSet = 91;
inline constexpr int32_t kInvalidNull = 94;
inline constexpr int32_t kCannotCreateObject = 429;
inline constexpr int32_t kHost = 1004;
inline constexpr int32_t kProject = 9999;
}  // namespace err

/// The runtime's description of an error number ("0 で除算しました。" for 11); a generic
/// text for numbers it does not know.
const char* ErrorDescription(int32_t number) noexcept;

class RuntimeError : public std::exception {
 public:
  /// An error with the runtime's own description of its number.
  explicit RuntimeError(int32_t number);
  RuntimeError(int32_t number, std::string description);

  /// An error whose message the user has already seen (a check showed its own box): it stops
  /// the running command like any error, and the command's failure report stays silent.
  static RuntimeError Announced(int32_t number, std::string description) {
    RuntimeError e(number, std::move(description));
    e.announced_ = true;
    return e;
  }

  int32_t number() const noexcept { return number_; }
  bool announced() const noexcept { return announced_; }
  const std::string& description() const noexcept { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  int32_t number_;
  std::string description_;
  bool announced_ = false;
};

/// Thrown by the end-of-program statement after every module has been reset. Only the
/// export frame catches it; it unwinds every running procedure silently.
struct ProgramEnd {};

/// The error state the macro language calls Err: the last trapped error of a procedure.
class ErrorState {
 public:
  int32_t Number() const noexcept { return number_; }
  const std::string& Description() const noexcept { return description_; }
  void Clear() noexcept { number_ = 0; description_.clear(); }
  /// Err.Raise number: throws the error with the runtime's description.
  [[noreturn]] static void Raise(int32_t number) { throw RuntimeError(number); }
  /// Remembers a trapped error (On Error handlers).
  void Set(const RuntimeError& e) { number_ = e.number(); description_ = e.description(); }

 private:
  int32_t number_ = 0;
  std::string description_;
};

}  // namespace krv
