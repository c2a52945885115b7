// host/Application.h: the spreadsheet application, its window and its worksheet functions.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

class Application : public krv::Object {
 public:
  /// Gates the worksheets' change events (not form or sheet-control events).
  virtual bool EnableEvents() = 0;
  virtual void SetEnableEvents(bool enabled) = 0;
  virtual bool ScreenUpdating() = 0;
  virtual void SetScreenUpdating(bool updating) = 0;
  /// xlCalculationAutomatic (-4105) or xlCalculationManual (-4135). Switching to automatic
  /// recalculates.
  virtual int32_t Calculation() = 0;
  virtual void SetCalculation(int32_t mode) = 0;
  /// Recalculates every formula of the workbook.
  virtual void Calculate() = 0;

  virtual WorkbookRef ThisWorkbook() = 0;
  virtual WorksheetRef ActiveSheet() = 0;
  /// The active cell of the active sheet (A1 until something is selected).
  virtual RangeRef ActiveCell() = 0;
  /// The selected range of the active sheet.
  virtual RangeRef Selection() = 0;
  virtual WindowRef ActiveWindow() = 0;
  /// The chart last activated by ChartObject.Activate, or nullptr.
  virtual ChartRef ActiveChart() = 0;
  /// Intersect(a, b): the common rectangle, nullptr (Nothing) when disjoint or on two sheets.
  virtual RangeRef Intersect(const RangeRef& a, const RangeRef& b) = 0;
  /// Worksheets(tab) / Sheets(tab) of the workbook; missing → 9.
  virtual WorksheetRef Worksheets(std::string_view tab_name) = 0;
  virtual WorksheetRef Sheets(std::string_view tab_name) = 0;
  virtual WorksheetFunctionRef WorksheetFunction() = 0;
  /// FileDialog(msoFileDialogOpen = 1 | msoFileDialogFolderPicker = 4); another type → 5.
  virtual FileDialogRef FileDialog(int32_t type) = 0;
  /// The text files the program writes (host/FileSystem.h).
  virtual FileSystemRef FileSystem() = 0;
};

/// ActiveWindow.
class Window : public krv::Object {
 public:
  /// Zoom = True zooms to fit the selection; a number sets the percentage.
  virtual krv::Value Zoom() = 0;
  virtual void SetZoom(const krv::Value& zoom) = 0;
};

/// Application.WorksheetFunction. Arguments are a Range (an Object value), an array or a
/// scalar; errors raise 1004, as the host's WorksheetFunction does.
class WorksheetFunction : public krv::Object {
 public:
  /// Cells or elements holding numbers (texts, Booleans, errors, blanks not counted).
  virtual int32_t Count(const krv::Value& values) = 0;
  /// Non-blank cells or elements; a text "" counts.
  virtual int32_t CountA(const krv::Value& values) = 0;
  /// Over the numbers of one or two arguments; texts and blanks ignored; 0 when none.
  virtual double Max(const krv::Value& a) = 0;
  virtual double Max(const krv::Value& a, const krv::Value& b) = 0;
  virtual double Min(const krv::Value& a) = 0;
  virtual double Min(const krv::Value& a, const krv::Value& b) = 0;
  /// Away from / toward zero at `digits` decimals, the operand taken at 15 digits first.
  virtual double RoundUp(double x, int32_t digits) = 0;
  virtual double RoundDown(double x, int32_t digits) = 0;
  /// A 2-D r × c array (any bounds) or a range → 1-based c × r; 1-D n → n × 1 column.
  virtual krv::Array Transpose(const krv::Value& values) = 0;
};

}  // namespace krv::host
