// host/Workbook.h: the workbook the library is bound to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

/// One registered document: the number under which the workbook side hands it to the
/// library (2 the workbook itself, 3..39 its sheets) and the object.
struct Document {
  int32_t number = 0;
  krv::ObjectRef object;
};

class Workbook : public krv::Object {
 public:
  /// The folder of the workbook file, without trailing separator ("/home/u/jobs").
  virtual std::string Path() = 0;
  virtual std::string Name() = 0;
  virtual ApplicationRef Application() = 0;

  /// Worksheets(tab) / Sheets(tab): the tab name compared code unit by code unit; missing → 9.
  virtual WorksheetRef Worksheets(std::string_view tab_name) = 0;
  /// Worksheets(index), 1-based in tab order; out of range → 9.
  virtual WorksheetRef Worksheets(int32_t index) = 0;
  virtual int32_t WorksheetsCount() = 0;
  /// The sheet with this code name, or nullptr (the program compares code names itself).
  virtual WorksheetRef WorksheetByCodeName(std::string_view code_name) = 0;

  /// Every document the workbook side registers with the library, in number order.
  virtual std::vector<Document> Documents() = 0;

  /// A workbook setting by name ("credit_text", "home_page", "code_page"); "" when unset.
  /// Settings travel with the workbook file; the template gives them neutral defaults.
  virtual std::string Setting(std::string_view name) = 0;

  /// VBProject.VBComponents, in project order.
  virtual int32_t VBComponentsCount() = 0;
  virtual VBComponentRef VBComponents(int32_t index) = 0;
};

/// One component of the workbook's macro project (a named text blob in the stand-in).
class VBComponent : public krv::Object {
 public:
  virtual std::string Name() = 0;
  /// vbext_ct_StdModule (1), vbext_ct_ClassModule (2), vbext_ct_MSForm (3),
  /// vbext_ct_Document (100).
  virtual int32_t Type() = 0;
  /// Writes the component to a file; a failure raises the host's error.
  virtual void Export(const std::string& path) = 0;
};

}  // namespace krv::host
