// archive/JobRecord.h: one saved job as one row of ALL_DATA_KRV_E (module JobSaveModule's
// record) and the sheet cells behind each column.
//
// A column holding several cells keeps them as one text:
//   joined list  the cell texts with one "," between neighbours ("30,2,,True");
//   grid list    one "," before every cell text (",R2,R1,,,,,,,"): element 0 is empty and
//                element r - 21 is row r of J22:J30 ... O22:O30 of the settings sheet.
// The cell text is the host's text of the value: a number its shortest text, a Boolean
// "True"/"False", a date its date text, a blank cell "". Because commas separate the
// elements, a list cell whose text holds "," cannot be stored (the save refuses it).
//
// Some lists carry, after their first elements, cells typed with the job that the NC programs
// read, directly or through a calculation the user runs after a load:
//   disk1          + wsZeroEGeneration C13 (the start value of the pass plan, element 24);
//   disk1C .. 3C   + wsCenteringGeneration C4 / D4 / E4 (the tool kind, element 14);
//   profileAdjust  + wsProfileModification C5, C6, C7 (the diameters of the three profile
//                    points, elements 10 to 12);
//   biasAdjust     + wsLeadModification E8, F8, U4 .. U7, U10, U11, U26 .. U28 (elements 6 to
//                    16) and the check box CheckBox_reflectPA ("True"/"False", element 17);
//   makeProgram    + wsAdjustNcOutput G15 .. G22, G25, G26 (the crowning, lead and
//                    pressure-angle adjustments, elements 16 to 25).
// A reader that takes only the first elements of a list reads these rows as before. A stored
// list of exactly its first elements still loads: the load clears the appended cells (and
// unticks the check box) and names them. A list longer than its first elements but shorter
// than all of them is refused, and a longer one loads its elements and ignores the rest.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace krv::archive {

/// One cell of a list column, by row and column number.
struct ListCell {
  int32_t row;
  int32_t column;
};

/// A list column of the row: its name, the sheet document it comes from, the bounding block
/// read in one go, and its cells in element order.
struct ListColumn {
  std::string_view name;
  int32_t document;
  std::string_view block;  // e.g. "C4:E35"
  int32_t top;
  int32_t left;
  std::span<const ListCell> cells;
  /// The first `required` cells are in every stored row; the cells after them are appended
  /// cells, which a stored row may lack.
  size_t required;
  bool grid;  // grid list (leading comma) rather than joined list
  /// A check box of the sheet whose value is the list's last element, after the cells; empty
  /// when the list holds cells only.
  std::string_view control = {};

  /// The number of elements: the cells and the check box.
  constexpr size_t elements() const { return cells.size() + (control.empty() ? 0 : 1); }
};

/// The eighteen list columns in row order: HobGeneration, disk1 .. disk3C, gearJudgeRange,
/// profileAdjust, biasAdjust, makeProgram, programInfo, process .. feed.
std::span<const ListColumn> ListColumns();

/// The job record: one field per column of ALL_DATA_KRV_E.
struct JobRecord {
  /// C2 as read: Empty for a job never saved, else its number (a Long after an insert).
  krv::Value ID;
  double createdDate = 0;  // date serials
  double updateTime = 0;
  std::string productionNum, customerName, partName, partNum, comment;
  double z = 0, mn = 0, pa = 0, beta = 0;
  std::string machine;
  /// The list columns, in the order of ListColumns().
  std::array<std::string, 18> lists;

  const std::string& List(std::string_view column) const;
};

/// Module JobSaveModule: the job record and the save's decline flag, from binding to
/// release. Initialisation installs the job archive for the workbook's events; termination
/// removes it.
struct JobSaveModule {
  JobRecord record;
  bool saveDeclined = false;

  void init();
  void term();
  void reset() {
    record = {};
    saveDeclined = false;
  }
};
extern JobSaveModule job_save;

/// A list cell whose text holds a comma: the sheet's tab name and the cell's address ("C9").
struct CommaCell {
  std::string tab;
  std::string address;
};

/// GatherJobCells: overwrites every field of the record from the sheets (the job header
/// C2:C9 of wsJobList, the hob sheet, the two drawing sheets, the measurement, profile, lead
/// and adjustment sheets and the settings store), each sheet read as blocks. C3 / C4 are
/// taken as dates (for a job without ID both become Now); C5 .. C8 of the hob sheet as
/// doubles. A text that is no date or number, or a cell holding an error value, raises 13.
void GatherJobCells();
/// The same, also telling the first list cell whose text holds a comma.
void GatherJobCellsNotingComma(std::optional<CommaCell>* comma);

/// "C9" for (9, 3).
std::string CellAddress(int32_t row, int32_t column);
/// The cell text of a value (an error value raises 13).
std::string CellText(const krv::Value& v);

}  // namespace krv::archive
