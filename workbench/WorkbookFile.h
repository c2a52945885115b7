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
//  - "form_controls": {form: {control: value}}, the form control values that persist;
//  - "components": the macro project's components in project order, [{"name", "type",
//    "text"}] (workbench/Components.h; optional: an older file has none).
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

#include "runtime/LinkRule.h"

namespace krv::workbench {

class Application;
class Workbook;

inline constexpr std::string_view kWorkbookFormatTag = "krv-workbook";
inline constexpr int32_t kWorkbookFormatVersion = 1;
/// The largest workbook file that opens (checked before the file is read): 256 MB, far above
/// any real workbook (the template saves in about 100 KB).
inline constexpr uint64_t kMaxWorkbookFileBytes = uint64_t{256} << 20;
/// The deepest nesting of arrays and objects a workbook file may have; the document itself
/// needs about ten levels.
inline constexpr int32_t kMaxWorkbookNesting = 64;

/// The steps of saving, where tests inject failures.
enum class SaveStep : uint8_t { Create, Write, Sync, Rename };
/// Called before each step; a non-zero errno makes the step fail with it.
using SaveFault = std::function<int(SaveStep step)>;

/// Saves `book` to `file`: the document is written to a temporary file in the same folder
/// ("<file>.krv-new" under a lock on "<file>.krv-saving", both removed on every failure the
/// process survives, and removed by the next save when a killed save left them), synced and
/// renamed into place, and the folder synced, so the old file stays whole until the new one
/// replaces it (a replaced file keeps its permissions). A symbolic link is followed: its target
/// is replaced, the link stays (another user's link in a shared folder with the sticky bit is
/// refused, workbench/FileReplacement.h). A value the document cannot hold (a non-finite
/// number, a text that is not UTF-8: named with its cell), a read-only file (no write
/// permission for anyone), a file another run is writing, what is not a regular file or a
/// failing step raises 1004 naming the file; then the old file is untouched.
void SaveWorkbook(Workbook& book, const std::string& file, const SaveFault& fault = {});

/// Opens a saved workbook: a new application whose workbook is the file's, with Path the
/// file's folder and Name its file name. A path that is not a regular file (the message says
/// what it is: a folder, a FIFO, a device; a FIFO is never waited on), a file that cannot be
/// read, is larger than kMaxWorkbookFileBytes (checked before reading), nests deeper than
/// kMaxWorkbookNesting, is not JSON (a number beyond a double included), has another shape,
/// lacks the format tag or version, or holds what a workbook cannot (no sheets, an empty or
/// repeated code name, an empty sheet name, a one-cell or overlapping merged area, a check box
/// or toggle button whose value is not true or false) or states one place twice (a cell in
/// two runs, two formulas or two links for one cell, two heights for one row; the second
/// statement is named, and the first in the message) raises 1004 with a message naming the
/// file and the place ("sheets[3].code_name", "sheets[0] (A): columns[0].runs[0].values[5]
/// (A!A6)", a formula's cell "A!$C$2"); so does running out of memory. Nothing is created
/// then. Time and memory grow linearly with the file: the text is parsed into a compact
/// document (workbench/JsonDocument.h), at most about seven times the file's bytes with the
/// text, before the workbook is built from it. Symbolic links on the way are followed by the
/// rule for links (runtime/LinkRule.h; another user's link in a shared sticky folder is refused
/// naming it), and the file read is the one the rule checked: opened in the folder its walk
/// holds, never through a link put at its name since. `checked` (tests) is called between the
/// check and the open.
std::shared_ptr<Application> OpenWorkbook(const std::string& file,
                                          const CheckedPathHook& checked = {});

}  // namespace krv::workbench
