// workbench/WorkbookFile.h: the workbook file, one JSON document (UTF-8).
//
// The document is an object tagged {"format": "krv-workbook", "version": 1} and holds:
//  - "settings": {name: text}; "active_sheet": 0-based tab index;
//  - "formats": the distinct cell formats the sheets use, [0] always the fresh cell's;
//  - "sheets", in tab order: "document" (registration number, 0 for none), "code_name",
//    "name" (tab), "visible", "protected", "protection" (the four permissions), "selection",
//    "columns" (per column its "format" for rows never written, and "runs" of consecutive
//    cells: first "row", "values" and "formats"), "formulas" ([{"cell", "formula"}], the
//    text of each formula cell, whose saved result is its value), "merged" (addresses),
//    "hyperlinks" ([{"anchor", "address", "text"}]), "row_heights" ([{"row", "height"}]),
//    "charts" (axes and series with their sources), "list_objects" (name and header) and
//    "controls" (the sheet's OLE controls with their state);
//  - "form_controls": {form: {control: value}}, the form control values that persist.
// A value keeps its kind: a number is a JSON number, a text a string, a Boolean true/false,
// a date {"date": serial}, an error value {"error": code}, a blank null. A series source is
// null, {"sheet": tab, "range": "$A$1:$A$9"} or {"array": {"bounds": [[lb, ub]...],
// "values": [...]}}.
//
// Opening keeps the saved results of formula cells (the next recalculation recomputes them,
// once the library that provides the worksheet functions is bound).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace krv::workbench {

class Application;
class Workbook;

inline constexpr std::string_view kWorkbookFormatTag = "krv-workbook";
inline constexpr int32_t kWorkbookFormatVersion = 1;

/// The steps of saving, where tests inject failures.
enum class SaveStep : uint8_t { Create, Write, Sync, Rename };
/// Called before each step; a non-zero errno makes the step fail with it.
using SaveFault = std::function<int(SaveStep step)>;

/// Saves `book` to `file`: the document is written to a temporary file in the same folder,
/// synced and renamed into place, so the old file stays whole until the new one replaces it
/// (a replaced file keeps its permissions). A value the document cannot hold (a non-finite
/// number, a text that is not UTF-8) or a failing step raises 1004 naming the file; then the
/// old file is untouched and no temporary file is left.
void SaveWorkbook(Workbook& book, const std::string& file, const SaveFault& fault = {});

/// Opens a saved workbook: a new application whose workbook is the file's, with Path the
/// file's folder and Name its file name. A file that cannot be read, is not JSON, has another
/// shape, or lacks the format tag or version raises 1004 with a message naming the file and
/// what is wrong; nothing is created then.
std::shared_ptr<Application> OpenWorkbook(const std::string& file);

}  // namespace krv::workbench
