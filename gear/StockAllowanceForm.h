// gear/StockAllowanceForm.h: the stock-allowance form (registry form 3). It turns the material
// left on each flank for finishing into the tooth-thickness value to cut to, in the kind of
// the hob sheet's thickness input, and writes it to the hob sheet; typed the other way, a
// value at cutting gives back the allowance.
//
// The form reads the gear of the hob sheet (wsHobGeneration, document 12) once, when it is
// created: C5 z, C6 mn, C7 αn°, C8 β°, C9 the thickness kind (text), C11 the finished value,
// C12 the ball diameter ("OBD") or the number of teeth spanned ("ﾏﾀｷﾞ歯厚"). Cells read as
// numbers: empty reads 0, a text that is not a number raises 13 and ends the event quietly.
// Its only write is C10, the value at cutting, an unlocked cell written on the protected sheet.
//
// Controls: OptionButton1 / OptionButton2 (the typed allowance is normal to the flank /
// transverse, along the line of action; group "GroupA"), TextBox1 the allowance, TextBox2 the
// value at cutting, Label2 / Label3 the captions of the at-cutting and finished lines, Label6
// the finished value, Label7 / Label8 the normal / transverse allowance, CommandButton1 the
// confirm button. Allowances: normal = transverse·cos βb.
//
// Example: spur gear, kind "歯直転位係数", finished 0.2, mn 2, αn 20°; 0.1 typed normal to
// the flank gives 0.2 + 0.1/(2·sin 20°) = 0.346190 at cutting: TextBox2 shows "0.3462",
// the confirm button writes 0.346190... (full precision) to C10.
//
// Exports (library/GearExports.cpp), each with the form object as its argument:
//   StockAllowanceForm_Initialize        form initialisation (allocates the record)
//   StockAllowanceForm_TextBox1_Change   OnAllowanceChange
//   StockAllowanceForm_TextBox2_Change   OnCuttingValueChange
//   StockAllowanceForm_CommandButton1_Click  ApplyCuttingValue
//   StockAllowanceForm_Terminate         termination
//   StockAllowanceForm_ConvertAllowance  ConvertAllowance (form, allowance by reference)
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/RegistryNumbers.h"
#include "runtime/Value.h"
#include "runtime/cbinrtl/Entries.h"

namespace krv::gear {

/// The message of the confirm button when TextBox1 holds no number.
inline constexpr std::string_view kEnterAllowanceMessage = "取り代の値を入力してください";

/// Registry form 3: the form-level variables of one instance, in declaration order, and the
/// flag that keeps the form's own writes to TextBox2 from re-entering its change handler.
struct StockAllowanceForm : krv::rt::InstanceFields {
  static constexpr int32_t kRegistryNumber = frame::kStockAllowanceForm;

  /// The allowance measured normal to the tooth flank.
  double normalAllowance = 0;
  /// The same allowance in the transverse section along the line of action.
  double transverseAllowance = 0;
  /// The hob sheet's gear (a GearGeometry instance, registry class 10).
  krv::ObjectRef allowanceGear;
  /// The thickness value at cutting, in the gear's thickness kind; kept between conversions
  /// (a kind outside the four leaves it as it was, 0 at first).
  double cuttingValue = 0;
  /// True while the form itself writes TextBox2.
  bool writingCuttingValue = false;
};

/// Initialize: reads the hob sheet into a new GearGeometry, groups the option buttons, sets
/// the captions of Label2 and Label3 by the kind (the designed ones stay for other kinds),
/// shows the finished value in Label6 ("0.0000") and empties Label7 and Label8.
void StockAllowanceFormInitialize(StockAllowanceForm& self);

/// The value at cutting for an allowance v typed in the direction the option buttons choose:
/// sets normalAllowance and transverseAllowance, then cuttingValue from the normal profile-
/// shift coefficient at cutting x = xn + transverseAllowance/(mn·sin αt):
///   "歯直転位係数" x;  "軸直転位係数" x·cos β;  "OBD" the over-ball distance over balls of
///   C12's diameter;  "ﾏﾀｷﾞ歯厚" the span over C12 teeth (rounded, halves to even);
///   "ﾋﾟｯﾁ円上円弧歯厚", "基礎円上隙間角" cuttingValue unchanged.
/// A kind GearGeometry does not know shows its message and stops (announced 9999).
void ConvertAllowance(StockAllowanceForm& self, double& v);

/// TextBox1's Change: a number converts and fills TextBox2 (the value at cutting) and Label7,
/// Label8 (the two allowances), each "0.0000"; anything else empties the three.
void OnAllowanceChange(StockAllowanceForm& self);

/// The confirm button: with a number in TextBox1, converts it and writes cuttingValue to C10
/// as a number, but only for the four kinds the conversion understands; for any other kind
/// it shows the thickness-kind message and writes nothing. Without a number: the message
/// kEnterAllowanceMessage (OK only, default title). The form stays open.
void ApplyCuttingValue(StockAllowanceForm& self);

/// TextBox2's Change (a value at cutting typed by the user): the allowances it means, in
/// Label7 and Label8 ("0.0000"), from x by kind (x = 0 for a kind outside the four); empty
/// labels for a text that is not a number. TextBox1 is not touched. Does nothing while the
/// form writes TextBox2 itself.
void OnCuttingValueChange(StockAllowanceForm& self);

/// Terminate: releases the instance, which clears the default instance when it is this one.
void StockAllowanceFormTerminate(StockAllowanceForm& self);

}  // namespace krv::gear
