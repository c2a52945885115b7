// workbench/Components.h: the components of the workbook's macro project
// (VBProject.VBComponents), each a named text blob of a kind: standard module (1), class
// module (2), form (3) or document module (100).
//
// Export(path) writes the text, one line per line of the blob, as a text file of the
// application's file system (host/FileSystem.h: CR LF, the workbook's code page, a temporary
// file renamed into place), so a failed export leaves the target as it was and raises the
// file system's error (76 a missing folder, 75 a target that cannot be replaced, such as a
// folder of that name).
//
//   book.AddVBComponent(std::make_shared<workbench::Component>(
//       book.weak_from_this(), "JobList", host::vbext_ct_StdModule, "Attribute VB_Name = ..."));
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/Workbook.h"
#include "runtime/Text.h"

namespace krv::workbench {

class Workbook;

class Component final : public host::VBComponent {
 public:
  /// `name` must be a component name (krv::IsComponentName, runtime/Text.h), else 5.
  Component(std::weak_ptr<Workbook> book, std::string name, int32_t type, std::string text);

  std::string Name() override { return name_; }
  int32_t Type() override { return type_; }
  void Export(const std::string& path) override;

  const std::string& Text() const { return text_; }

 private:
  std::weak_ptr<Workbook> book_;
  std::string name_;
  int32_t type_;
  std::string text_;
};

}  // namespace krv::workbench
