// archive/JobRecord.h: one saved job as one row of ALL_DATA_KRV_E (module JobSaveModule's
// record) and the sheet cells behind each column.
//
// A column holding several cells keeps them as one text:
//   joined list  the cell texts with one "," between neighbours ("30,2,,True");
//   grid list    one "," before every cell text (",R2,R1,,,,,,,"): element 0 is empty and
//                element r - 21 is row r of J22:J30 ... O22:O30 of the settings sheet.
// The cell text is the host's text of the value: a number its text of at most 15 significant
// digits without trailing zeros ("0.3" for 0.1 + 0.2, "1E-05", "1E+20"; krv::DoubleToText), so
// a number that needs more digits is stored rounded to 15; a Boolean "True"/"False", a date its
// date text, a text as it is, a blank cell "". Because commas separate the elements, a list cell
// whose text holds "," cannot be stored (the save refuses it).
//
// Each list knows the element counts of the layouts this program has written (`layouts`):
// the first layout's and, for a list that later kept more cells, one count per appended layout.
// Appended after the first elements (cells typed with the job that the NC programs read,
// directly or through a calculation the user runs after a load):
//   disk1          24, then 25: + wsZeroEGeneration C13 (the start value of the pass plan);
//   disk1C .. 3C   14, then 15: + wsCenteringGeneration C4 / D4 / E4 (the tool kind);
//   profileAdjust  10, then 13: + wsProfileModification C5, C6, C7 (the diameters of the
//                  three profile points);
//   biasAdjust     6, then 18: + wsLeadModification E8, F8, U4 .. U7, U10, U11, U26 .. U28
//                  (elements 6 to 16) and the check box CheckBox_reflectPA ("True"/"False",
//                  element 17); then 19: + E18, the bias width reference position (element 18);
//   makeProgram    16, then 26: + wsAdjustNcOutput G15 .. G22, G25, G26 (the crowning, lead
//                  and pressure-angle adjustments).
// Every other list has one layout (HobGeneration 21, disk2 and disk3 24, gearJudgeRange 13,
// programInfo 6, the grid lists 9 after their empty element 0).
// A reader that takes only the first elements of a list reads these rows as before. A stored
// list of an earlier layout's count still loads: the load clears the cells it lacks (and
// unticks the check box) and names them. Any other count is refused, naming the column and the
// counts it knows.
//
// How the load writes an element back (`CellKind`): the cells the NC output form fills with the
// texts of its boxes (programInfo K13, K14 and the six grid columns J22:O30) get the element as
// the text it is, never a number; every other cell gets the number, truth value or date whose
// stored text the element is exactly, and any other element as the text it is ("12E5", "0.50",
// "0010" can only have been texts: no number is stored so).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace krv::archive {

/// How the load writes a list element back into its cell.
enum class CellKind : uint8_t {
  /// A cell that may hold a number, a truth value, a date or a text: an element that is
  /// exactly the stored text of a number, a truth value or a date becomes that value, any
  /// other element the text it is.
  kValue,
  /// A cell that only a form's text box fills and the programs read as text: the element as
  /// the text it is.
  kText,
};

/// One cell of a list column, by row and column number.
struct ListCell {
  int32_t row;
  int32_t column;
  CellKind kind = CellKind::kValue;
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
  /// The element counts of the layouts this program has written, oldest first: the first
  /// layout's, then one per layout that appended elements; the last is this program's.
  std::span<const size_t> layouts;
  bool grid;  // grid list (leading comma) rather than joined list
  /// A check box of the sheet whose value ("True"/"False") is element `control_at`, between
  /// the cells before it and the cells after it; empty when the list holds cells only.
  std::string_view control = {};
  size_t control_at = 0;

  /// The number of elements: the cells and the check box.
  constexpr size_t elements() const { return cells.size() + (control.empty() ? 0 : 1); }
  /// The element count of the first layout: every stored row holds at least these.
  constexpr size_t required() const { return layouts.front(); }
  constexpr bool IsControl(size_t element) const {
    return !control.empty() && element == control_at;
  }
  /// The element of cell `i`.
  constexpr size_t ElementOf(size_t i) const {
    return i + (!control.empty() && i >= control_at ? 1 : 0);
  }
  /// The cell of `element`, which is no check box.
  constexpr const ListCell& CellOf(size_t element) const {
    return cells[element - (!control.empty() && element > control_at ? 1 : 0)];
  }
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
