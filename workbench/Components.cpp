/*
 * Builds a macro-project component from its workbook, name, kind and text, refusing an invalid
 * name, and exports the text line by line through the workbook's application's file system.
 */
#include "workbench/Components.h"

#include <utility>

#include "host/FileSystem.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"
#include "workbench/Application.h"
#include "workbench/Workbook.h"

namespace krv::workbench {

Component::Component(std::weak_ptr<Workbook> book, std::string name, int32_t type,
                     std::string text)
    : book_(std::move(book)), name_(std::move(name)), type_(type), text_(std::move(text)) {
  if (!IsComponentName(name_))
    throw RuntimeError(err::kInvalidArgument, "部品名が不正です: " + ShownName(name_, 40));
}

void Component::Export(const std::string& path) {
  // The workbook is held weakly, so once it or its application is gone the export raises
  // kObjectNotSet before any file is created.
  const auto book = book_.lock();
  const auto app = book ? book->App() : nullptr;
  if (!app) throw RuntimeError(err::kObjectNotSet);
  const host::TextFileRef file = app->FileSystem()->CreateTextFile(path);
  std::string_view rest = text_;
  while (!rest.empty()) {
    // Each newline ends one printed line: "a\nb\n" prints "a" and "b" and then stops on the empty
    // rest, so a trailing newline adds no empty line, while "a\nb" prints "b" through the npos
    // break.
    const std::size_t end = rest.find('\n');
    file->PrintLine(std::string(rest.substr(0, end)));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  file->Commit();
}

}  // namespace krv::workbench
