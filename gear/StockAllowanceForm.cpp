#include "gear/StockAllowanceForm.h"

#include <cmath>
#include <memory>
#include <string>

#include "frame/Documents.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "gear/GearGeometry.h"
#include "gear/GearMath.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Format.h"
#include "runtime/ScopedValue.h"

// Symbols: xn the finished normal profile-shift coefficient (GearGeometry.NormalShift), x the
// one at cutting, αt the transverse pressure angle, βb the base helix angle. A flank moved by
// the transverse allowance t along the line of action is a radial shift of t / sin αt, i.e.
// Δx = t / (mn·sin αt); normal and transverse allowances differ by cos βb.

namespace krv::gear {
namespace {

// The cells of wsHobGeneration that the form reads and writes.
constexpr const char* kTeethCell = "C5";
constexpr const char* kNormalModuleCell = "C6";
constexpr const char* kPressureAngleCell = "C7";
constexpr const char* kHelixAngleCell = "C8";
constexpr const char* kThicknessKindCell = "C9";
constexpr const char* kCuttingValueCell = "C10";
constexpr const char* kFinishedValueCell = "C11";
constexpr const char* kMeasureAuxCell = "C12";

constexpr std::string_view kShown = "0.0000";
constexpr const char* kOptionGroup = "GroupA";

// Label2 and Label3 read "<kind>(歯切時) ： " and "<kind>(完成)   ： " for the four kinds:
// ASCII parentheses, one blank or three, the full-width colon and one blank.
constexpr std::string_view kCuttingCaptionSuffix = "(歯切時) ： ";
constexpr std::string_view kFinishedCaptionSuffix = "(完成)   ： ";

/// The four kinds the conversion turns into a value at cutting and back.
bool IsConvertibleKind(const std::string& kind) {
  return kind == kKindNormalShift || kind == kKindTransverseShift || kind == kKindOverBall ||
         kind == kKindSpan;
}

host::FormRef FormOf(const StockAllowanceForm& self) {
  auto form = std::dynamic_pointer_cast<host::Form>(frame::HostObjectOf(self));
  if (!form) throw RuntimeError(err::kObjectNotSet);
  return form;
}

GearGeometry& Gear(const StockAllowanceForm& self) {
  return frame::Fields<GearGeometry>(self.allowanceGear);
}

double CellNumber(host::Worksheet& ws, const char* address) {
  return ToDouble(ws.Range(address)->GetValue());
}

void SetCaption(host::Form& form, const char* label, const std::string& caption) {
  form.Controls(label)->SetCaption(caption);
}

bool Selected(host::Form& form, const char* option_button) {
  const Value v = form.Controls(option_button)->Value();
  return !v.IsEmpty() && !v.IsNull() && CBool(v);
}

void ShowAllowances(const StockAllowanceForm& self, host::Form& form) {
  SetCaption(form, "Label7", Format(self.normalAllowance, kShown));
  SetCaption(form, "Label8", Format(self.transverseAllowance, kShown));
}

void ClearAllowances(host::Form& form) {
  SetCaption(form, "Label7", "");
  SetCaption(form, "Label8", "");
}

/// Writes TextBox2 with its change handler held off: the value at cutting just computed is
/// shown rounded to four decimals, and recomputing the allowances from that text would
/// replace the allowance the user typed by a rounded one.
void WriteCuttingValueText(StockAllowanceForm& self, host::Form& form, const std::string& text) {
  const krv::ScopedValue writing(self.writingCuttingValue, true);
  form.Controls("TextBox2")->SetValue(Value(text));
}

}  // namespace

void StockAllowanceFormInitialize(StockAllowanceForm& self) {
  self.allowanceGear = frame::NewInstance(frame::kGearGeometry);
  GearGeometry& gear = Gear(self);
  const host::WorksheetRef ws = frame::Document(frame::doc::wsHobGeneration);
  gear.SetTeeth(CellNumber(*ws, kTeethCell));
  gear.SetNormalModule(CellNumber(*ws, kNormalModuleCell));
  gear.SetNormalPressureAngle(CellNumber(*ws, kPressureAngleCell));
  gear.SetHelixAngle(CellNumber(*ws, kHelixAngleCell));
  gear.SetThicknessKind(ToText(ws->Range(kThicknessKindCell)->GetValue()));
  gear.SetThicknessValue(CellNumber(*ws, kFinishedValueCell));
  gear.SetMeasureAux(CellNumber(*ws, kMeasureAuxCell));

  const host::FormRef form = FormOf(self);
  form->Controls("OptionButton1")->SetGroupName(kOptionGroup);
  form->Controls("OptionButton2")->SetGroupName(kOptionGroup);
  const std::string& kind = gear.ThicknessKind();
  if (IsConvertibleKind(kind)) {
    SetCaption(*form, "Label2", kind + std::string(kCuttingCaptionSuffix));
    SetCaption(*form, "Label3", kind + std::string(kFinishedCaptionSuffix));
  }
  SetCaption(*form, "Label6", Format(gear.ThicknessValue(), kShown));
  ClearAllowances(*form);
}

void ConvertAllowance(StockAllowanceForm& self, double& v) {
  const host::FormRef form = FormOf(self);
  const GearGeometry& gear = Gear(self);
  if (Selected(*form, "OptionButton1")) {
    self.normalAllowance = v;
    self.transverseAllowance = gear.DivideByCosBaseHelix(v);
  } else {
    self.normalAllowance = gear.MultiplyByCosBaseHelix(v);
    self.transverseAllowance = v;
  }
  const double x = gear.NormalShift() + gear.ShiftFromDistance(self.transverseAllowance);

  const std::string& kind = gear.ThicknessKind();
  const double z = gear.Teeth();
  const double mn = gear.NormalModule();
  const double alpha_n_deg = gear.NormalPressureAngle();
  const double beta_deg = gear.HelixAngle();
  if (kind == kKindNormalShift) {
    self.cuttingValue = x;
  } else if (kind == kKindTransverseShift) {
    self.cuttingValue = x * std::cos(gear.HelixAngleRad());
  } else if (kind == kKindOverBall) {
    self.cuttingValue =
        OverBallFromProfileShift(z, mn, alpha_n_deg, beta_deg, gear.MeasureAux(), x);
  } else if (kind == kKindSpan) {
    const int16_t k = CInt(gear.MeasureAux());
    self.cuttingValue = SpanFromProfileShift(z, mn, alpha_n_deg, beta_deg, k, x);
  }
}

void OnAllowanceChange(StockAllowanceForm& self) {
  const host::FormRef form = FormOf(self);
  const Value typed = form->Controls("TextBox1")->Value();
  if (IsNumeric(typed)) {
    double v = ToDouble(typed);
    ConvertAllowance(self, v);
    WriteCuttingValueText(self, *form, Format(self.cuttingValue, kShown));
    ShowAllowances(self, *form);
  } else {
    WriteCuttingValueText(self, *form, "");
    ClearAllowances(*form);
  }
}

void ApplyCuttingValue(StockAllowanceForm& self) {
  const host::FormRef form = FormOf(self);
  const Value typed = form->Controls("TextBox1")->Value();
  if (!IsNumeric(typed)) {
    frame::MsgBox(std::string(kEnterAllowanceMessage), 0);
    return;
  }
  // Only the four kinds have a value at cutting: for the others the conversion leaves the
  // previous value, which must not land in the sheet as if it were this gear's.
  if (!IsConvertibleKind(Gear(self).ThicknessKind())) {
    frame::MsgBox(std::string(kBadThicknessKindMessage), 0);
    return;
  }
  double v = ToDouble(typed);
  ConvertAllowance(self, v);
  frame::Document(frame::doc::wsHobGeneration)
      ->Range(kCuttingValueCell)
      ->SetValue(Value(self.cuttingValue));
}

void OnCuttingValueChange(StockAllowanceForm& self) {
  if (self.writingCuttingValue) return;
  const host::FormRef form = FormOf(self);
  const Value typed = form->Controls("TextBox2")->Value();
  if (!IsNumeric(typed)) {
    ClearAllowances(*form);
    return;
  }
  self.cuttingValue = ToDouble(typed);

  const GearGeometry& gear = Gear(self);
  const std::string& kind = gear.ThicknessKind();
  const double z = gear.Teeth();
  const double mn = gear.NormalModule();
  const double alpha_n_deg = gear.NormalPressureAngle();
  const double beta_deg = gear.HelixAngle();
  double x = 0;
  if (kind == kKindNormalShift) {
    x = self.cuttingValue;
  } else if (kind == kKindTransverseShift) {
    x = Div(self.cuttingValue, std::cos(gear.HelixAngleRad()));
  } else if (kind == kKindOverBall) {
    x = ProfileShiftFromOverBall(z, mn, alpha_n_deg, beta_deg, self.cuttingValue,
                                 gear.MeasureAux());
  } else if (kind == kKindSpan) {
    x = ProfileShiftFromSpan(z, mn, alpha_n_deg, beta_deg, self.cuttingValue, gear.MeasureAux());
  }
  self.transverseAllowance = gear.DistanceFromShift(x - gear.NormalShift());
  self.normalAllowance = gear.MultiplyByCosBaseHelix(self.transverseAllowance);
  ShowAllowances(self, *form);
}

void StockAllowanceFormTerminate(StockAllowanceForm& self) {
  // The destructor clears the default instance when it is this form; `self` is gone after.
  frame::ReleaseInstanceRecord(self.record);
}

}  // namespace krv::gear
