#include "workbench/template/NcPrograms.h"

#include <memory>
#include <string_view>

#include "host/Range.h"
#include "runtime/Value.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::layout {
namespace {

std::shared_ptr<Worksheet> Sheet(Workbook& book, std::string_view code_name) {
  return std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName(code_name));
}

void ProgramSheet(Workbook& book, std::string_view code_name, const char* title) {
  auto ws = Sheet(book, code_name);
  if (!ws) return;
  ws->Unprotect();
  ws->Range("A1")->SetValue(krv::Value(title));
  ws->Protect();
}

}  // namespace

void NcProgramSheets(Workbook& book) {
  ProgramSheet(book, "wsCoordNcProgram", "座標情報NCプログラム");
  ProgramSheet(book, "wsMainNcProgram", "メインNCプログラム");
}

}  // namespace krv::workbench::layout
