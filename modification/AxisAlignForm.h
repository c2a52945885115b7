// modification/AxisAlignForm.h: the axis-alignment form (registry form 6, modal, used through
// its default instance). It gives one window to a family of modification charts of the active
// sheet: the four text boxes show the ranges of the family's first chart, the apply button
// writes them into every chart of the family and turns both major units to automatic.
//
// Families (chart names): "prof" profL, profR; "leadProf" prof1..prof4; "leadLead"
// lead1..lead4. For the two lead-sheet families CommandButton2 takes over the other family's
// horizontal range ("歯スジのグラフ横軸に合わせる" from lead1, "歯形のグラフ横軸に合わせる" from prof1).
// Controls: TextBox1 / TextBox2 horizontal (axis 1) maximum / minimum, TextBox3 / TextBox4
// vertical (axis 2) maximum / minimum, CommandButton1 apply, CommandButton2 take over.
//
// The boxes show axis values in the 15-digit CStr form, so applying the shown values twice is
// applying them once. A box that does not read as a number (also an empty one) ends the apply
// with 13 at that chart's write: the charts written before keep their new values, and the
// sheet gets its protection back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Array.h"
#include "runtime/Value.h"
#include "runtime/cbinrtl/Entries.h"

namespace krv::modification {

inline constexpr std::string_view kTakeLeadRangeCaption = "歯スジのグラフ横軸に合わせる";
inline constexpr std::string_view kTakeProfileRangeCaption = "歯形のグラフ横軸に合わせる";

/// Registry form 6: the form-level variables of one instance.
struct AxisAlignForm : krv::rt::InstanceFields {
  static constexpr int32_t kRegistryNumber = 6;

  /// The chart slots 1 To 4 (charts of the family), made empty by Initialize.
  krv::Array chartSlots;
  /// The sheet: the active sheet when opened and when applied.
  krv::ObjectRef sheet;
  /// The chart object last looked up.
  krv::ObjectRef chartObject;
  /// The number of slots the last apply filled.
  int16_t chartCount = 0;
  /// The family key: "prof", "leadProf" or "leadLead".
  std::string key;
  /// The chart whose range the last take-over read.
  krv::ObjectRef otherChart;
};

/// Opens the form for a family of the active sheet: slot 1 := its first chart, CommandButton2
/// hidden ("prof") or shown with its caption, TextBox1..4 := axis 1 maximum, minimum, axis 2
/// maximum, minimum of that chart; shown modal. A key outside the three: 5; a chart the sheet
/// lacks: 1004, before the form is shown.
void ShowForChartFamily(AxisAlignForm& self, const std::string& key);

/// Writes the four boxes into every chart of the family on the active sheet (axis 1 from
/// TextBox1/2, axis 2 from TextBox3/4, then both major units automatic), between an
/// unprotect and a protect. The form stays open.
void ApplyAxisRanges(AxisAlignForm& self);

/// TextBox1, TextBox2 := axis 1 maximum, minimum of lead1 or prof1 of the form's sheet, by
/// CommandButton2's caption; any other caption does nothing. Charts are not changed.
void CopyOtherAxisRange(AxisAlignForm& self);

/// Initialize makes the four empty chart slots; Terminate ends the record (clearing the default
/// instance when it is this form).
void AxisAlignFormInitialize(AxisAlignForm& self);
void AxisAlignFormTerminate(AxisAlignForm& self);

}  // namespace krv::modification
