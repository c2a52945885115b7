/*
 * Keeps a workbook's sheets in tab order with a tab-name index, the document number of each sheet,
 * the macro components and the string settings, and answers the host interface's lookups from
 * these. AddWorksheet is the only shown path that fills the sheet list, the name map and both
 * document tables, so all of them stay aligned by sheet index. The application is held weakly.
 * Calculation reacts to writes while the application reports automatic mode, and also once the
 * application is gone.
 */
#include "workbench/Workbook.h"

#include <algorithm>

#include "host/Constants.h"
#include "runtime/Errors.h"
#include "workbench/Application.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

Workbook::Workbook(std::weak_ptr<workbench::Application> app, std::string path, std::string name)
    : app_(std::move(app)), path_(std::move(path)), name_(std::move(name)) {
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();  // no trailing separator
}

// Null once the application has been destroyed.
host::ApplicationRef Workbook::Application() { return app_.lock(); }

std::shared_ptr<Worksheet> Workbook::AddWorksheet(const std::string& code_name,
                                                  const std::string& tab_name,
                                                  int32_t document) {
  // Refused before anything changes, so the name map never has to hold two sheets for one name.
  if (FindSheet(tab_name)) {
    throw RuntimeError(err::kHost, "シート名 " + tab_name + " は既にあります");
  }
  // The new sheet's index is the current count, so the third sheet gets index 2. weak_from_this is
  // empty unless the workbook is already owned by a shared_ptr.
  auto sheet = std::make_shared<Worksheet>(weak_from_this(), static_cast<int32_t>(sheets_.size()),
                                           code_name, tab_name);
  sheets_.push_back(sheet);
  sheet_by_name_.emplace(tab_name, sheet->Index());
  // Pushed for every sheet, 0 included, so it is indexed by sheet index; documents_ only gets
  // registered sheets.
  document_numbers_.push_back(document);
  if (document != 0) documents_.emplace_back(document, sheet);
  return sheet;
}

std::shared_ptr<Worksheet> Workbook::FindSheet(std::string_view tab_name) const {
  const auto it = sheet_by_name_.find(tab_name);  // code unit by code unit
  return it == sheet_by_name_.end() ? nullptr : sheets_[static_cast<size_t>(it->second)];
}

host::WorksheetRef Workbook::Worksheets(std::string_view tab_name) {
  auto s = FindSheet(tab_name);
  // Unlike FindSheet, an unknown name is a subscript error here, not null.
  if (!s) throw RuntimeError(err::kSubscript);
  return s;
}

host::WorksheetRef Workbook::Worksheets(int32_t index) {
  // 1-based: index 1 is sheets_[0].
  if (index < 1 || index > WorksheetsCount()) throw RuntimeError(err::kSubscript);
  return sheets_[index - 1];
}

host::WorksheetRef Workbook::WorksheetByCodeName(std::string_view code_name) {
  for (const auto& s : sheets_) {
    // A linear scan with an exact comparison; no match gives null rather than an error.
    if (s->CodeName() == code_name) return s;
  }
  return nullptr;
}

std::vector<host::Document> Workbook::Documents() {
  std::vector<host::Document> docs;
  // The workbook itself is listed under number 2; sheets that have expired are skipped, and the
  // sort orders the list by number, not by order of registration.
  docs.push_back(host::Document{2, shared_from_this()});
  for (const auto& [number, sheet] : documents_) {
    if (auto s = sheet.lock()) docs.push_back(host::Document{number, s});
  }
  std::sort(docs.begin(), docs.end(),
            [](const host::Document& a, const host::Document& b) { return a.number < b.number; });
  return docs;
}

int32_t Workbook::DocumentNumber(int32_t index) const {
  // An index out of range answers 0, like an unregistered sheet.
  if (index < 0 || static_cast<size_t>(index) >= document_numbers_.size()) return 0;
  return document_numbers_[static_cast<size_t>(index)];
}

host::VBComponentRef Workbook::VBComponents(int32_t index) {
  // 1-based, like Worksheets(index).
  if (index < 1 || index > VBComponentsCount()) throw RuntimeError(err::kSubscript);
  return components_[index - 1];
}

std::shared_ptr<Worksheet> Workbook::ActiveSheet() const {
  if (sheets_.empty()) return nullptr;
  // at() throws std::out_of_range when SetActiveSheet stored an index past the sheets.
  return sheets_.at(active_);
}

bool Workbook::CalculationAutomatic() const {
  const auto app = app_.lock();
  // With no application left, automatic is assumed.
  return !app || app->Calculation() == host::xlCalculationAutomatic;
}

void Workbook::AfterWrite(int32_t sheet, const Rect& r) {
  if (CalculationAutomatic()) calc_.AfterWrite(sheet, r);
}

std::string Workbook::Setting(std::string_view name) {
  const auto it = settings_.find(name);
  // A missing setting and one stored as "" both give an empty string.
  return it == settings_.end() ? std::string() : it->second;
}

}  // namespace krv::workbench
