// frame/Manifest.h: the manifest row and the status codes of every procedure export, without
// the export templates: the library's ABI header (library/Abi.h) gives them to a host, and the
// export mechanism (frame/Export.h) registers its rows with them.
#pragma once

#include <cstdint>

#include "runtime/Value.h"

namespace krv::frame {

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kBadArgumentCount = 1;
inline constexpr int32_t kBadArgument = 2;

enum class ExportKind : uint8_t {
  Command, WorksheetFunction, ClassMember, DocumentEvent, FormInit, Factory, Release, Property,
};
constexpr const char* ExportKindName(ExportKind kind) noexcept {
  switch (kind) {
    case ExportKind::Command: return "command";
    case ExportKind::WorksheetFunction: return "function";
    case ExportKind::ClassMember: return "member";
    case ExportKind::DocumentEvent: return "event";
    case ExportKind::FormInit: return "form-init";
    case ExportKind::Factory: return "factory";
    case ExportKind::Release: return "release";
    case ExportKind::Property: return "property";
  }
  return "?";
}

using ExportFn = int32_t (*)(Value* args, int32_t count, Value* result);

/// One row of the manifest. `arg_kinds` has one letter per argument: I Integer, L Long,
/// D Double, B Boolean, S String, V Value, O Object; lower case when passed by reference.
struct ManifestEntry {
  const char* name;
  ExportKind kind;
  int32_t argc;
  const char* arg_kinds;
  bool has_result;
  ExportFn fn;
};

}  // namespace krv::frame
