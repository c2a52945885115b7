// workbench/Workbook.h: the stand-in's workbook: its sheets in tab order, the registered
// documents, the shared format table and the formula cells.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Workbook.h"
#include "workbench/Calculation.h"
#include "workbench/Formats.h"

namespace krv::workbench {

class Application;
class Worksheet;

/// Values of form controls that persist with the workbook file: form name → control name →
/// value (Empty, Boolean, Double or String). The forms package reads them when it loads a
/// form and writes them back before the workbook is saved.
using FormControlValues =
    std::map<std::string, std::map<std::string, krv::Value, std::less<>>, std::less<>>;

/// The workbook setting that binds a sheet's event to the procedure its stub calls:
/// "stub:<code name>.<event>", e.g. "stub:wsHobGeneration.CommandButton1_Click" or
/// "stub:wsHobGeneration.Worksheet_Change"; its value is the export's name. An event with an
/// export of its own name ("<code name>_<event>") calls that export instead.
inline std::string StubSetting(std::string_view code_name, std::string_view event) {
  return "stub:" + std::string(code_name) + "." + std::string(event);
}

class Workbook final : public host::Workbook, public std::enable_shared_from_this<Workbook> {
 public:
  Workbook(std::weak_ptr<workbench::Application> app, std::string path, std::string name);

  // host::Workbook
  std::string Path() override { return path_; }
  std::string Name() override { return name_; }
  host::ApplicationRef Application() override;
  host::WorksheetRef Worksheets(std::string_view tab_name) override;
  host::WorksheetRef Worksheets(int32_t index) override;
  int32_t WorksheetsCount() override { return static_cast<int32_t>(sheets_.size()); }
  host::WorksheetRef WorksheetByCodeName(std::string_view code_name) override;
  std::vector<host::Document> Documents() override;
  std::string Setting(std::string_view name) override;
  int32_t VBComponentsCount() override { return static_cast<int32_t>(components_.size()); }
  host::VBComponentRef VBComponents(int32_t index) override;

  // ---- The stand-in's own members ------------------------------------------------------

  /// Appends a sheet; `document` is its registration number, 0 for an unregistered sheet.
  std::shared_ptr<Worksheet> AddWorksheet(const std::string& code_name,
                                          const std::string& tab_name, int32_t document = 0);
  /// The sheet of that tab name, or nullptr.
  std::shared_ptr<Worksheet> FindSheet(std::string_view tab_name) const;
  std::shared_ptr<Worksheet> Sheet(int32_t index) const { return sheets_.at(index); }
  const std::vector<std::shared_ptr<Worksheet>>& Sheets() const { return sheets_; }
  void AddVBComponent(host::VBComponentRef component) {
    components_.push_back(std::move(component));
  }
  std::shared_ptr<workbench::Application> App() const { return app_.lock(); }
  /// The registration number of the sheet at `index` (0-based), 0 when it is not registered.
  int32_t DocumentNumber(int32_t index) const;
  FormControlValues& FormValues() { return form_values_; }

  void SetSetting(const std::string& name, std::string value) { settings_[name] = std::move(value); }
  const std::map<std::string, std::string, std::less<>>& Settings() const { return settings_; }

  std::shared_ptr<Worksheet> ActiveSheet() const;
  void SetActiveSheet(int32_t index) { active_ = index; }

  FormatTable& Formats() { return formats_; }
  Calculation& Calc() { return calc_; }
  /// With automatic calculation: recalculates what reads `r` of `sheet`.
  void AfterWrite(int32_t sheet, const Rect& r);
  bool CalculationAutomatic() const;
  /// The library's worksheet functions, for formula cells.
  void SetFunctionResolver(FunctionResolver resolver) { calc_.SetResolver(std::move(resolver)); }

 private:
  std::weak_ptr<workbench::Application> app_;
  std::string path_;
  std::string name_;
  std::vector<std::shared_ptr<Worksheet>> sheets_;
  std::map<std::string, int32_t, std::less<>> sheet_by_name_;  // tab name → index
  std::vector<std::pair<int32_t, std::weak_ptr<Worksheet>>> documents_;
  std::vector<int32_t> document_numbers_;  // by sheet index, 0 for an unregistered sheet
  std::vector<host::VBComponentRef> components_;
  std::map<std::string, std::string, std::less<>> settings_;
  FormControlValues form_values_;
  int32_t active_ = 0;
  FormatTable formats_;
  Calculation calc_{*this};
};

}  // namespace krv::workbench
