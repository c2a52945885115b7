#include "workbench/Components.h"

#include <utility>

#include "host/FileSystem.h"
#include "runtime/Errors.h"
#include "workbench/Application.h"
#include "workbench/Workbook.h"

namespace krv::workbench {

bool IsComponentName(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
  };
  if (!letter(static_cast<unsigned char>(name.front()))) return false;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

Component::Component(std::weak_ptr<Workbook> book, std::string name, int32_t type,
                     std::string text)
    : book_(std::move(book)), name_(std::move(name)), type_(type), text_(std::move(text)) {
  if (!IsComponentName(name_)) throw RuntimeError(err::kInvalidArgument, "部品名が不正です: " + name_);
}

void Component::Export(const std::string& path) {
  const auto book = book_.lock();
  const auto app = book ? book->App() : nullptr;
  if (!app) throw RuntimeError(err::kObjectNotSet);
  const host::TextFileRef file = app->FileSystem()->CreateTextFile(path);
  std::string_view rest = text_;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    file->PrintLine(std::string(rest.substr(0, end)));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  file->Commit();
}

}  // namespace krv::workbench
