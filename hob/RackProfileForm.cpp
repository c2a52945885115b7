/*
 * Computes a hob basic rack from a module and pressure angle and moves it between the form's
 * controls, the RackProfileForm fields and the active sheet. ShowProfileForm must run first: it
 * puts m and α into Label_mn and Label_alpha, and ApplyStandard reads them back from those
 * captions. Picking a purpose refills the standard list. Picking a standard scales one kStandards
 * row by the module into hk, s, h and r, and the check boxes set the chamfer and protuberance
 * fields. WriteRackToSheet copies the fields, unrounded, to the sheet.
 */
#include "hob/RackProfileForm.h"

#include <string_view>
#include <vector>

#include "frame/Host.h"
#include "frame/Registry.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::hob {
namespace {

// Used only for the half-pitch tooth thickness. For example, m = 2 gives s = 0.5·π·2 ≈ 3.14159,
// which is shown as 3.142.
constexpr double kPI = 3.14159265358979;
const char* const kYes = "あり";
const char* const kNo = "なし";

constexpr std::string_view kPreShaving = "プリシェービング歯形";
constexpr std::string_view kPreGrinding = "プリグラインディング歯形";
constexpr std::string_view kStub = "標準低歯（スタブ）歯形";

// The purpose and standard names are matched by exact text against ComboBox1, ComboBox2 and
// kStandards. A standard listed here with no kStandards row of the same text leaves the rack
// values unchanged when it is picked.
struct Purpose {
  std::string_view name;
  std::vector<std::string_view> standards;
};
const Purpose kPurposes[] = {
    {"仕上げ用歯形", {"標準歯形", "トッピング歯形", kStub}},
    {"前加工用歯形", {kPreShaving, kPreGrinding}},
    {"JIS インボリュートスプライン",
     {"旧JIS 平底型（PA20°）", "旧JIS 丸底型（PA20°）", "新JIS 平底型（PA30°）",
      "新JIS 丸底型（PA30°）", "新JIS 丸底型（PA37.5°）", "新JIS 丸底型（PA45°）"}},
    {"DIN・ANSI・SAE インボリュートスプライン", {"DIN インボリュートスプライン"}},
};

// Coefficients of the module; r < 0: the standard tip radius by pressure angle.
enum class Thickness { Half, PreShaving, PreGrinding };
// The row is chosen by its name. hk, h and r are multiplied by the module, s picks one of the
// three thickness formulas, and the two flags set the visibility of CheckBox1 and CheckBox2.
struct Standard {
  std::string_view name;
  double hk;
  Thickness s;
  double h;
  double r;
  bool chamfer_box;
  bool protuberance_box;
};
// The code compares with != and ==, not < 0. For example, 標準歯形 at α = 20 and m = 2 gives r =
// 0.375·2 = 0.75.
constexpr double kByAngle = -1;
const Standard kStandards[] = {
    {"標準歯形", 1.25, Thickness::Half, 2.5, kByAngle, true, false},
    {"トッピング歯形", 1.25, Thickness::Half, 2.25, kByAngle, true, false},
    {kStub, 1, Thickness::Half, 2, 0.3, true, false},
    {kPreShaving, 1.35, Thickness::PreShaving, 2.6, 0.3, true, true},
    {kPreGrinding, 1.35, Thickness::PreGrinding, 2.6, 0.3, true, true},
    {"旧JIS 平底型（PA20°）", 1, Thickness::Half, 1.3, 0.3, true, false},
    {"旧JIS 丸底型（PA20°）", 1.146, Thickness::Half, 1.446, 0.526, true, false},
    {"新JIS 平底型（PA30°）", 0.75, Thickness::Half, 1.5, 0.2, true, false},
    {"新JIS 丸底型（PA30°）", 0.9, Thickness::Half, 1.8, 0.4, true, false},
    {"新JIS 丸底型（PA37.5°）", 0.7, Thickness::Half, 1.4, 0.3, false, false},
    {"新JIS 丸底型（PA45°）", 0.6, Thickness::Half, 1.2, 0.25, false, false},
    {"DIN インボリュートスプライン", 0.55, Thickness::Half, 1.3, 0.16, false, false},
};

struct AllowanceRange {
  double from, to, allowance;
};
// The bounds are inclusive and the first matching row wins. A module outside every row, for
// example 0.5 or 12, gives Empty.
const AllowanceRange kPreShavingAllowance[] = {
    {1, 1.99, 0.04}, {2, 2.99, 0.05}, {3, 4.99, 0.06}, {5, 5.99, 0.07}, {6, 10, 0.08}};
const AllowanceRange kPreGrindingAllowance[] = {{1, 2, 0.2},       {2.01, 3, 0.25},
                                                {3.01, 3.99, 0.3}, {4, 5.99, 0.35},
                                                {6, 7.99, 0.4},    {8, 10, 0.5}};

// Protuberance rows: amount factor of a/2, angle, height = c_m·m + c_p·p_h.
struct ProtuberanceRow {
  std::string_view standard;
  double alpha, amount, angle, c_m, c_p;
};
const ProtuberanceRow kProtuberance[] = {
    {kPreShaving, 20, 0.75, 5, 0.2974, 11.0828},
    {kPreShaving, 14.5, 0.75, 3.5, 0.3249, 16.0795},
    {kPreGrinding, 20, 0.7, 8, 0.2774, 7.0283},
    {kPreGrinding, 14.5, 0.7, 6, 0.2849, 9.4617},
};

// Scans the rows in order and returns the allowance of the first range that contains m.
template <std::size_t N>
krv::Value Allowance(const AllowanceRange (&table)[N], double m) {
  for (const AllowanceRange& row : table)
    if (m >= row.from && m <= row.to) return krv::Value(row.allowance);
  return krv::Value();
}

// Every control access goes through this. A host object that is not a Form raises kObjectNotSet.
host::FormRef FormOf(const RackProfileForm& self) {
  auto form = std::dynamic_pointer_cast<host::Form>(frame::HostObjectOf(self));
  if (!form) throw RuntimeError(err::kObjectNotSet);
  return form;
}
host::ControlRef Control(const RackProfileForm& self, std::string_view name) {
  return FormOf(self)->Controls(name);
}
void SetCaption(const RackProfileForm& self, std::string_view label, const krv::Value& v) {
  Control(self, label)->SetCaption(ToText(v));
}
krv::Value Rounded(double x) { return krv::Value(krv::Round(x, 3)); }

// Only the rows whose standard and exact α match are used, so only α = 20 or 14.5 changes
// anything. Any other α leaves p_h, p_theta and p_c as they were. For example, pre-shaving with α
// = 20 and m = 2 takes allowance 0.05, so p_h = 0.75·0.05/2 = 0.01875, p_theta = 5, and p_c =
// 0.2974·2 + 11.0828·0.01875 ≈ 0.8026, shown as 0.803.
void Protuberance(RackProfileForm& self, std::string_view standard) {
  for (const ProtuberanceRow& row : kProtuberance) {
    if (row.standard != standard || row.alpha != self.alpha) continue;
    const krv::Value a = row.standard == kPreShaving ? PreShavingAllowance(krv::Value(self.mn))
                                                     : PreGrindingAllowance(krv::Value(self.mn));
    self.p_h = row.amount * ToDouble(a) / 2;
    self.p_theta = row.angle;
    self.p_c = row.c_m * self.mn + row.c_p * self.p_h;
    return;
  }
}

// prochu is shown as text; the three numbers are rounded only for display.
void ShowProtuberanceLabels(const RackProfileForm& self) {
  SetCaption(self, "Label_prochu", krv::Value(self.prochu));
  SetCaption(self, "Label_p_h", Rounded(self.p_h));
  SetCaption(self, "Label_p_theta", Rounded(self.p_theta));
  SetCaption(self, "Label_p_c", Rounded(self.p_c));
}

}  // namespace

krv::Value PreShavingAllowance(const krv::Value& module) {
  return Allowance(kPreShavingAllowance, ToDouble(module));
}
krv::Value PreGrindingAllowance(const krv::Value& module) {
  return Allowance(kPreGrindingAllowance, ToDouble(module));
}

// module and alpha are only read. These labels are the only way they reach the later computations.
// The field resets run before Show because a modal Show returns only after the form closes.
void ShowProfileForm(RackProfileForm& self, double& module, double& alpha) {
  const host::FormRef form = FormOf(self);
  // Cleared first: every opening shows the four purposes once.
  const host::ControlRef purposes = form->Controls("ComboBox1");
  purposes->Clear();
  for (const Purpose& p : kPurposes) purposes->AddItem(krv::Value(std::string(p.name)));
  form->Controls("Label_mn")->SetCaption(ToText(krv::Value(module)));
  form->Controls("Label_alpha")->SetCaption(ToText(krv::Value(alpha)));
  form->Controls("CheckBox1")->SetVisible(false);
  form->Controls("CheckBox2")->SetVisible(false);
  self.chamfer = kNo;
  self.hd = 0;
  self.alphad = 0;
  self.prochu = kNo;
  self.p_h = self.p_theta = self.p_c = 0;
  form->Show(host::vbModal);
}

// A purpose that matches no entry leaves ComboBox2 empty.
void FillStandardList(RackProfileForm& self) {
  const host::FormRef form = FormOf(self);
  const host::ControlRef standards = form->Controls("ComboBox2");
  standards->Clear();
  const std::string purpose = form->Controls("ComboBox1")->Text();
  for (const Purpose& p : kPurposes) {
    if (p.name != purpose) continue;
    for (std::string_view s : p.standards) standards->AddItem(krv::Value(std::string(s)));
    break;
  }
  for (const char* box : {"CheckBox1", "CheckBox2"}) {
    form->Controls(box)->SetVisible(false);
    form->Controls(box)->SetValue(krv::Value(false));
  }
}

void ApplyStandard(RackProfileForm& self) {
  const host::FormRef form = FormOf(self);
  // The computation works on the displayed captions, not on the values passed to ShowProfileForm.
  self.mn = ToDouble(krv::Value(form->Controls("Label_mn")->Caption()));
  self.alpha = ToDouble(krv::Value(form->Controls("Label_alpha")->Caption()));
  const host::ControlRef chamfer_box = form->Controls("CheckBox1");
  const host::ControlRef protuberance_box = form->Controls("CheckBox2");
  chamfer_box->SetVisible(false);
  protuberance_box->SetVisible(false);
  const std::string standard = form->Controls("ComboBox2")->Text();
  const double m = self.mn;
  // A standard with no row leaves hk, s, h and r as they were, and the labels below then show
  // those old values.
  for (const Standard& st : kStandards) {
    if (st.name != standard) continue;
    chamfer_box->SetVisible(st.chamfer_box);
    protuberance_box->SetVisible(st.protuberance_box);
    self.hk = st.hk * m;
    switch (st.s) {
      case Thickness::Half:
        self.s = 0.5 * kPI * m;
        break;
      case Thickness::PreShaving:
        // For example, m = 2: (π/2 + 0.02)·2 − 0.05 ≈ 3.1316, shown as 3.132.
        self.s = (0.5 * kPI + 0.02) * m - ToDouble(PreShavingAllowance(krv::Value(m)));
        break;
      case Thickness::PreGrinding:
        self.s = (0.5 * kPI + 0.02) * m - ToDouble(PreGrindingAllowance(krv::Value(m)));
        break;
    }
    self.h = st.h * m;
    if (st.r != kByAngle) {
      self.r = st.r * m;
    } else if (self.alpha == 20) {
      self.r = 0.375 * m;
    } else if (self.alpha == 14.5) {
      self.r = 0.333 * m;
    }
    break;
  }
  // The labels always show the values now held (a stub profile of α ≠ 20 included), so the
  // form never shows one standard while the write button writes another.
  form->Controls("Label_hk")->SetCaption(ToText(Rounded(self.hk)));
  form->Controls("Label_s")->SetCaption(ToText(Rounded(self.s)));
  form->Controls("Label_h")->SetCaption(ToText(Rounded(self.h)));
  form->Controls("Label_r")->SetCaption(ToText(Rounded(self.r)));
  // The stub profile of α ≠ 20 stops here: both boxes keep their ticks, and a protuberance
  // ticked before stays in what the write button writes.
  if (standard == kStub && self.alpha != 20) return;
  // Only the chamfer box and labels are reset here. self.chamfer, hd and alphad are not touched.
  chamfer_box->SetValue(krv::Value(false));
  form->Controls("Label_chamfer")->SetCaption(kNo);
  form->Controls("Label_hd")->SetCaption("0");
  form->Controls("Label_alphad")->SetCaption("0");
  // Unticking raises Change: ToggleProtuberance resets the protuberance values.
  protuberance_box->SetValue(krv::Value(false));
  form->Controls("Label_prochu")->SetCaption(kNo);
  form->Controls("Label_p_h")->SetCaption("0");
  form->Controls("Label_p_theta")->SetCaption("0");
  form->Controls("Label_p_c")->SetCaption("0");
}

// Raises kObjectNotSet when there is no active sheet.
void WriteRackToSheet(RackProfileForm& self) {
  const host::WorksheetRef ws = frame::App().ActiveSheet();
  if (!ws) throw RuntimeError(err::kObjectNotSet);
  // The block is 1-based, so column[0] (hk) goes to C19 and column[10] (p_c) goes to C29.
  krv::Array values = krv::Array::Block(11, 1);
  const krv::Value column[] = {
      krv::Value(self.hk),     krv::Value(self.s),       krv::Value(self.h),
      krv::Value(self.r),      krv::Value(self.chamfer), krv::Value(self.hd),
      krv::Value(self.alphad), krv::Value(self.prochu),  krv::Value(self.p_h),
      krv::Value(self.p_theta), krv::Value(self.p_c)};
  for (int32_t i = 0; i < 11; ++i) values(i + 1, 1) = column[i];
  ws->Range("C19:C29")->SetValue(krv::Value(values));
}

void ToggleChamfer(RackProfileForm& self) {
  const host::FormRef form = FormOf(self);
  // The notice appears only on ticking. The caption follows the box, and hd and alphad stay 0.
  const bool ticked = CBool(form->Controls("CheckBox1")->Value());
  if (ticked) frame::MsgBox(kChamferNotice, host::vbOKOnly);
  form->Controls("Label_chamfer")->SetCaption(ticked ? kYes : kNo);
  form->Controls("Label_hd")->SetCaption("0");
  form->Controls("Label_alphad")->SetCaption("0");
}

void ToggleProtuberance(RackProfileForm& self) {
  const host::FormRef form = FormOf(self);
  if (CBool(form->Controls("CheckBox2")->Value())) {
    self.prochu = kYes;
    const std::string standard = form->Controls("ComboBox2")->Text();
    // For any other standard, prochu becomes "あり" but the three values keep what they held.
    if (standard == kPreShaving || standard == kPreGrinding) Protuberance(self, standard);
  } else {
    self.prochu = kNo;
    self.p_h = self.p_theta = self.p_c = 0;
  }
  ShowProtuberanceLabels(self);
}

void RackProfileFormInitialize(RackProfileForm&) {}

// Releases the instance record held in the form's fields.
void RackProfileFormTerminate(RackProfileForm& self) { frame::ReleaseInstanceRecord(self.record); }

}  // namespace krv::hob
