// frame/Export.h: the one mechanism behind every exported procedure.
//
// Every public procedure of the project is exported as
//   extern "C" int32_t <Name>(krv::Value* args, int32_t count, krv::Value* result)
// and written as one line:
//   KRV_EXPORT(WorksheetFunction, GearMath_Involute, gear::Involute)
// The wrapper of each kind converts the arguments to the procedure's declared parameter
// types (a Value given for a text parameter goes through CStr first), calls it, writes
// by-reference parameters back into `args`, and applies the kind's error rule:
//   Command           an escaping error ends the call quietly (no result, no message);
//   WorksheetFunction the result starts Empty and is #VALUE! (error value 2015) on an error;
//   DocumentEvent     like Command, and does nothing at all while the runtime is unbound;
//   ClassMember       args[0] is the instance; like WorksheetFunction when the member has a
//                     result, like Command otherwise;
//   FormInit          args[0] is the new form object: like DocumentEvent, and first allocates
//                     the form's record (fields of T, "Controls"); fn is void(T& self);
//   Factory           args[0] is the new class object: allocates its record (fields of T) and
//                     runs the class's initialisation step fn, void(T& self); trapped;
//   Release           args[0] is the ending class object: when it has a live record, runs
//                     the termination step fn, void(T& self), and ends the record (destructor);
//   Property          args[0] is the instance: reads or writes one field, without a frame or
//                     trap (PropertyGet<&T::field>, PropertyLet<&T::field>).
// A parameter `T&` with T derived from rt::InstanceFields receives the live fields of the
// instance in that argument (91 when it has none). The end-of-program statement
// (krv::ProgramEnd) unwinds silently up to the outermost export.
// The return value is kOk; kBadArgumentCount when `count` is not the procedure's argument
// count (then nothing is called and the result is untouched); kBadArgument when a property
// export cannot read its instance or value (the field stays as it was).
//
// Each KRV_EXPORT also adds a row to the manifest (name, kind, argument kinds) that the host
// stand-in reads to list and call procedures (KrvManifest).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "frame/Manifest.h"
#include "frame/Registry.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Value.h"

namespace krv::frame {

/// Adds a row; called by the static registrars KRV_EXPORT emits.
void RegisterExport(const ManifestEntry& entry);
/// The manifest in registration order (stable for one build).
const ManifestEntry* Manifest(int32_t* count);

/// The frame of one export call: nested-call depth (an event raised by a cell write inside a
/// command runs nested; the outermost export is depth 1) and the runtime's procedure frame.
class ExportScope {
 public:
  ExportScope() noexcept;
  ~ExportScope();
  ExportScope(const ExportScope&) = delete;
  ExportScope& operator=(const ExportScope&) = delete;
  bool outermost() const noexcept { return outermost_; }
  /// Records a trapped error in the runtime's error state (Err).
  static void Trapped(const RuntimeError& e) noexcept;

 private:
  bool outermost_;
};

/// Whether the runtime is bound to a workbook and the modules are initialised (document and
/// form events do nothing otherwise).
bool RuntimeBound() noexcept;

namespace detail {

// Conversion of one argument to a parameter type, and back for by-reference parameters.
template <class T>
struct Arg;

template <>
struct Arg<double> {
  static constexpr char kind = 'D';
  static double From(const Value& v) { return ToDouble(v); }
  static Value To(double d) { return Value(d); }
};
template <>
struct Arg<int16_t> {
  static constexpr char kind = 'I';
  static int16_t From(const Value& v) { return CInt(v); }
  static Value To(int16_t i) { return Value(i); }
};
template <>
struct Arg<int32_t> {
  static constexpr char kind = 'L';
  static int32_t From(const Value& v) { return CLng(v); }
  static Value To(int32_t l) { return Value(l); }
};
template <>
struct Arg<bool> {
  static constexpr char kind = 'B';
  static bool From(const Value& v) { return CBool(v); }
  static Value To(bool b) { return Value(b); }
};
template <>
struct Arg<std::string> {
  static constexpr char kind = 'S';
  static std::string From(const Value& v) { return ToText(v); }
  static Value To(std::string s) { return Value(std::move(s)); }
};
template <>
struct Arg<Value> {
  static constexpr char kind = 'V';
  static Value From(const Value& v) { return v; }
  static Value To(Value v) { return v; }
};
template <>
struct Arg<Array> {
  static constexpr char kind = 'V';
  static Array From(const Value& v) {
    if (!v.IsArray()) throw RuntimeError(err::kTypeMismatch);
    return v.AsArray();
  }
  static Value To(Array a) { return Value(std::move(a)); }
};
template <class T>
struct Arg<std::shared_ptr<T>> {
  static constexpr char kind = 'O';
  static std::shared_ptr<T> From(const Value& v) {
    if (!v.IsObject()) throw RuntimeError(err::kTypeMismatch);
    if (v.IsNothing()) return nullptr;
    auto p = std::dynamic_pointer_cast<T>(v.AsObject());
    if (!p) throw RuntimeError(err::kTypeMismatch);
    return p;
  }
  static Value To(std::shared_ptr<T> p) { return Value(ObjectRef(std::move(p))); }
};
// The fields of an instance, looked up from the host object in the argument.
template <class T>
struct Arg<std::reference_wrapper<T>> {
  static constexpr char kind = 'O';
  static std::reference_wrapper<T> From(const Value& v) {
    if (!v.IsObject()) throw RuntimeError(err::kTypeMismatch);
    return std::reference_wrapper<T>(Fields<std::remove_const_t<T>>(v.AsObject()));
  }
};

template <class P>
using Bare = std::remove_cvref_t<P>;
template <class P>
inline constexpr bool kIsInstance = std::is_base_of_v<rt::InstanceFields, Bare<P>>;
// What a parameter is held as between conversion and call.
template <class P>
using Stored = std::conditional_t<kIsInstance<P>,
                                  std::reference_wrapper<std::remove_reference_t<P>>, Bare<P>>;
template <class P>
inline constexpr bool kByRef = std::is_lvalue_reference_v<P> &&
                               !std::is_const_v<std::remove_reference_t<P>> && !kIsInstance<P>;

template <class P>
constexpr char KindLetter() {
  const char k = Arg<Stored<P>>::kind;
  return kByRef<P> ? static_cast<char>(k - 'A' + 'a') : k;
}

template <class F>
struct Signature;
template <class R, class... P>
struct Signature<R (*)(P...)> {
  using Result = R;
  using Params = std::tuple<P...>;
  static constexpr int32_t argc = sizeof...(P);
  static constexpr char kinds[sizeof...(P) + 1] = {KindLetter<P>()..., '\0'};
};

template <class Result>
inline constexpr bool kHasResult = !std::is_void_v<Result>;

// Writes a by-reference parameter back into its argument.
template <class P, class S>
void WriteBack(Value& arg, S& stored) {
  if constexpr (kByRef<P>) arg = Arg<S>::To(stored);
}

// Converts args[0..n) into a tuple of parameter values, calls fn, writes back the
// by-reference ones and returns the result (or nothing).
template <auto Fn, class... P, std::size_t... I>
auto CallWith(Value* args, std::tuple<P...>*, std::index_sequence<I...>) {
  std::tuple<Stored<P>...> values{Arg<Stored<P>>::From(args[I])...};
  if constexpr (std::is_void_v<decltype(Fn(static_cast<P>(std::get<I>(values))...))>) {
    Fn(static_cast<P>(std::get<I>(values))...);
    (WriteBack<P>(args[I], std::get<I>(values)), ...);
  } else {
    auto r = Fn(static_cast<P>(std::get<I>(values))...);
    (WriteBack<P>(args[I], std::get<I>(values)), ...);
    return r;
  }
}

template <auto Fn>
auto Call(Value* args) {
  using Sig = Signature<decltype(Fn)>;
  return CallWith<Fn>(args, static_cast<typename Sig::Params*>(nullptr),
                      std::make_index_sequence<Sig::argc>{});
}

template <class R>
Value ToResult(R&& r) {
  return Arg<Bare<R>>::To(std::forward<R>(r));
}

// The instance type T of a hook void(T& self).
template <class F>
struct SelfOf;
template <class T>
struct SelfOf<void (*)(T&)> {
  using type = T;
  static_assert(std::is_base_of_v<rt::InstanceFields, T>, "the hook takes the instance fields");
};

/// The host object in args[0] (91 for Nothing, 13 for a non-object).
ObjectRef InstanceObject(const Value* args, int32_t count);

}  // namespace detail

/// Runs `body` under the frame of an export: nested-call depth, the error trap and the
/// end-of-program unwinding. Returns true when body completed, false when an error ended it.
template <class Body>
bool RunTrapped(Body&& body) {
  ExportScope scope;
  try {
    body();
    return true;
  } catch (const RuntimeError& e) {
    ExportScope::Trapped(e);
    return false;
  } catch (const ProgramEnd&) {
    if (!scope.outermost()) throw;
    return false;
  } catch (const std::exception&) {
    // Not a runtime error (an allocation failure, a library fault): it must not cross the
    // C boundary to the host, and the export ends as for any other error.
    return false;
  }
}

template <auto Fn>
int32_t RunCommand(Value* args, int32_t count, Value* /*result*/) {
  using Sig = detail::Signature<decltype(Fn)>;
  if (count != Sig::argc) return kBadArgumentCount;
  RunTrapped([&] { (void)detail::Call<Fn>(args); });
  return kOk;
}

template <auto Fn>
int32_t RunWorksheetFunction(Value* args, int32_t count, Value* result) {
  using Sig = detail::Signature<decltype(Fn)>;
  static_assert(detail::kHasResult<typename Sig::Result>, "a worksheet function has a result");
  if (count != Sig::argc) return kBadArgumentCount;
  Value out;
  if (!RunTrapped([&] { out = detail::ToResult(detail::Call<Fn>(args)); }))
    out = Value::Error(kErrValue);
  if (result) *result = std::move(out);
  return kOk;
}

template <auto Fn>
int32_t RunDocumentEvent(Value* args, int32_t count, Value* result) {
  if (!RuntimeBound()) return kOk;
  return RunCommand<Fn>(args, count, result);
}

template <auto Fn>
int32_t RunFunctionOrCommand(Value* args, int32_t count, Value* result) {
  using Sig = detail::Signature<decltype(Fn)>;
  if constexpr (detail::kHasResult<typename Sig::Result>)
    return RunWorksheetFunction<Fn>(args, count, result);
  else
    return RunCommand<Fn>(args, count, result);
}

template <auto Fn>
int32_t RunFormInit(Value* args, int32_t count, Value* /*result*/) {
  using T = typename detail::SelfOf<decltype(Fn)>::type;
  static_assert(IsForm(T::kRegistryNumber), "FormInit is for the project's forms");
  if (count != 1) return kBadArgumentCount;
  if (!RuntimeBound()) return kOk;
  RunTrapped([&] { Fn(detail::AllocateInstance<T>(detail::InstanceObject(args, count))); });
  return kOk;
}

template <auto Fn>
int32_t RunFactory(Value* args, int32_t count, Value* /*result*/) {
  using T = typename detail::SelfOf<decltype(Fn)>::type;
  static_assert(IsClass(T::kRegistryNumber), "Factory is for the project's classes");
  if (count != 1) return kBadArgumentCount;
  RunTrapped([&] { Fn(detail::AllocateInstance<T>(detail::InstanceObject(args, count))); });
  return kOk;
}

template <auto Fn>
int32_t RunRelease(Value* args, int32_t count, Value* /*result*/) {
  using T = typename detail::SelfOf<decltype(Fn)>::type;
  if (count != 1) return kBadArgumentCount;
  RunTrapped([&] {
    InstanceRecord* record = args[0].IsObject() ? RecordOf(args[0].AsObject().get()) : nullptr;
    if (!record || !record->live || record->ending) return;
    if (T* self = dynamic_cast<T*>(record->fields.get())) Fn(*self);
    detail::EndRecord(record);
  });
  return kOk;
}

template <auto Fn>
int32_t RunProperty(Value* args, int32_t count, Value* result) {
  using Sig = detail::Signature<decltype(Fn)>;
  if (count != Sig::argc) return kBadArgumentCount;
  // No frame and no trap: a property touches its field directly. What the stub could not
  // have passed (no live instance, a value of the wrong kind) is refused without throwing.
  try {
    if constexpr (detail::kHasResult<typename Sig::Result>) {
      Value out = detail::ToResult(detail::Call<Fn>(args));
      if (result) *result = std::move(out);
    } else {
      detail::Call<Fn>(args);
    }
  } catch (const RuntimeError&) {
    return kBadArgument;
  }
  return kOk;
}

/// The read and write exports of a public field of a class's fields struct T derived from
/// rt::InstanceFields: PropertyGet<&T::field>, PropertyLet<&T::field>. A class that keeps its
/// fields private exports accessors instead (MemberCall<&gear::GearGeometry::Teeth>::Call).
template <class M>
struct MemberOf;
template <class T, class F>
struct MemberOf<F T::*> {
  using Class = T;
  using Field = F;
};
template <auto Member>
typename MemberOf<decltype(Member)>::Field PropertyGet(
    const typename MemberOf<decltype(Member)>::Class& self) {
  return self.*Member;
}
template <auto Member>
void PropertyLet(typename MemberOf<decltype(Member)>::Class& self,
                 typename MemberOf<decltype(Member)>::Field value) {
  self.*Member = std::move(value);
}
/// A member function of a class's fields as an exportable function of the instance:
/// KRV_EXPORT(ClassMember, GearGeometry_Lead, MemberCall<&gear::GearGeometry::Lead>::Call).
template <auto Method>
struct MemberCall;
template <class C, class R, class... A, bool NE, R (C::*Method)(A...) const noexcept(NE)>
struct MemberCall<Method> {
  static R Call(C& self, A... a) { return (self.*Method)(std::forward<A>(a)...); }
};
template <class C, class R, class... A, bool NE, R (C::*Method)(A...) noexcept(NE)>
struct MemberCall<Method> {
  static R Call(C& self, A... a) { return (self.*Method)(std::forward<A>(a)...); }
};

/// The class's initialisation or termination step when it is empty.
template <class T>
void NoStep(T& /*self*/) {}

/// Static registrar of one manifest row.
struct ExportRegistrar {
  explicit ExportRegistrar(const ManifestEntry& e) { RegisterExport(e); }
};

}  // namespace krv::frame

#define KRV_EXPORT_RUNNER_Command ::krv::frame::RunCommand
#define KRV_EXPORT_RUNNER_WorksheetFunction ::krv::frame::RunWorksheetFunction
#define KRV_EXPORT_RUNNER_DocumentEvent ::krv::frame::RunDocumentEvent
#define KRV_EXPORT_RUNNER_ClassMember ::krv::frame::RunFunctionOrCommand
#define KRV_EXPORT_RUNNER_FormInit ::krv::frame::RunFormInit
#define KRV_EXPORT_RUNNER_Factory ::krv::frame::RunFactory
#define KRV_EXPORT_RUNNER_Release ::krv::frame::RunRelease
#define KRV_EXPORT_RUNNER_Property ::krv::frame::RunProperty

/// KRV_EXPORT(Kind, ExportName, function): one exported procedure and its manifest row.
/// Kind is Command, WorksheetFunction, DocumentEvent, ClassMember, FormInit, Factory, Release
/// or Property.
#define KRV_EXPORT(Kind, Name, ...)                                                        \
  extern "C" __attribute__((visibility("default"))) int32_t Name(                          \
      ::krv::Value* args, int32_t count, ::krv::Value* result) {                           \
    return KRV_EXPORT_RUNNER_##Kind<&__VA_ARGS__>(args, count, result);                    \
  }                                                                                        \
  static const ::krv::frame::ExportRegistrar krv_export_registrar_##Name{                  \
      ::krv::frame::ManifestEntry{                                                         \
          #Name, ::krv::frame::ExportKind::Kind,                                           \
          ::krv::frame::detail::Signature<decltype(&__VA_ARGS__)>::argc,                   \
          ::krv::frame::detail::Signature<decltype(&__VA_ARGS__)>::kinds,                  \
          ::krv::frame::detail::kHasResult<                                                \
              ::krv::frame::detail::Signature<decltype(&__VA_ARGS__)>::Result>,            \
          &Name}};
