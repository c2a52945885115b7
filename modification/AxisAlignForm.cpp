/*
 * Runs the modal form that aligns the axis ranges of one chart family on the active sheet.
 * ShowForChartFamily stores the family key and the sheet, then fills the four text boxes from the
 * family's first chart. ApplyAxisRanges looks up every chart of that stored family again, places
 * them in chartSlots and writes the boxes into each one. CopyOtherAxisRange copies the horizontal
 * range of the other lead-sheet family into TextBox1/2. Initialize must run first to size
 * chartSlots, and a show must come before an apply so that key is set.
 */
#include "modification/AxisAlignForm.h"

#include <memory>
#include <span>

#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "frame/SheetUtils.h"
#include "host/Application.h"
#include "host/Chart.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/Worksheet.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::modification {
namespace {

// Matches the largest family (four charts), so slots 1..4 hold any family.
constexpr int32_t kSlotCount = 4;

struct Family {
  std::string_view key;
  // Families hold two or four chart names, and the first name is the one the boxes are filled
  // from.
  std::span<const std::string_view> charts;
  /// CommandButton2's caption; empty: the button is hidden.
  std::string_view take_over_caption;
};

constexpr std::string_view kProfCharts[] = {"profL", "profR"};
constexpr std::string_view kLeadProfCharts[] = {"prof1", "prof2", "prof3", "prof4"};
constexpr std::string_view kLeadLeadCharts[] = {"lead1", "lead2", "lead3", "lead4"};
constexpr Family kFamilies[] = {
    {"prof", kProfCharts, ""},
    {"leadProf", kLeadProfCharts, kTakeLeadRangeCaption},
    {"leadLead", kLeadLeadCharts, kTakeProfileRangeCaption},
};

const Family& FamilyOf(const std::string& key) {
  for (const Family& f : kFamilies)
    if (f.key == key) return f;
  // Raised with kInvalidArgument, including from an apply whose key was never set by a show.
  throw RuntimeError(err::kInvalidArgument, "unknown chart family: " + key);
}

host::FormRef FormOf(const AxisAlignForm& self) {
  auto form = std::dynamic_pointer_cast<host::Form>(frame::HostObjectOf(self));
  if (!form) throw RuntimeError(err::kObjectNotSet);
  return form;
}

host::WorksheetRef SheetOf(const AxisAlignForm& self) {
  auto ws = std::dynamic_pointer_cast<host::Worksheet>(self.sheet);
  if (!ws) throw RuntimeError(err::kObjectNotSet);
  return ws;
}

host::WorksheetRef ActiveSheet() {
  host::WorksheetRef ws = frame::App().ActiveSheet();
  if (!ws) throw RuntimeError(err::kObjectNotSet);
  return ws;
}

host::ChartRef NamedChart(AxisAlignForm& self, host::Worksheet& ws, std::string_view name) {
  const host::ChartObjectRef object = ws.ChartObjects(name);
  // Each lookup overwrites chartObject, so it ends up holding the last chart touched.
  self.chartObject = object;
  return object->Chart();
}

host::ChartRef Slot(const AxisAlignForm& self, int32_t index) {
  // An empty slot, or one holding anything other than a chart, fails the cast and raises
  // kObjectNotSet.
  auto chart = std::dynamic_pointer_cast<host::Chart>(self.chartSlots(index).AsObject());
  if (!chart) throw RuntimeError(err::kObjectNotSet);
  return chart;
}

// A text box as the number it shows: 13 for an empty box or a text that is not a number.
double BoxNumber(host::Form& form, const char* box) {
  return ToDouble(form.Controls(box)->Value());
}

}  // namespace

void ShowForChartFamily(AxisAlignForm& self, const std::string& key) {
  const Family& family = FamilyOf(key);
  const host::WorksheetRef ws = ActiveSheet();
  self.sheet = ws;
  // The key is stored before the chart lookup, so it stays set even when that lookup fails.
  self.key = key;
  const host::ChartRef first = NamedChart(self, *ws, family.charts.front());
  self.chartSlots(1) = krv::Value(krv::ObjectRef(first));

  const host::FormRef form = FormOf(self);
  const host::ControlRef take_over = form->Controls("CommandButton2");
  // The "prof" family has an empty caption and hides the button; the lead families show it with a
  // caption that CopyOtherAxisRange later dispatches on.
  if (family.take_over_caption.empty()) {
    take_over->SetVisible(false);
  } else {
    take_over->SetVisible(true);
    take_over->SetCaption(std::string(family.take_over_caption));
  }
  const host::AxisRef horizontal = first->Axes(host::xlCategory);
  const host::AxisRef vertical = first->Axes(host::xlValue);
  form->Controls("TextBox1")->SetValue(krv::Value(horizontal->MaximumScale()));
  form->Controls("TextBox2")->SetValue(krv::Value(horizontal->MinimumScale()));
  form->Controls("TextBox3")->SetValue(krv::Value(vertical->MaximumScale()));
  form->Controls("TextBox4")->SetValue(krv::Value(vertical->MinimumScale()));
  // Modal display, so this call returns only after the form closes.
  form->Show(host::vbModal);
}

void ApplyAxisRanges(AxisAlignForm& self) {
  const host::WorksheetRef ws = ActiveSheet();
  self.sheet = ws;
  const host::FormRef form = FormOf(self);
  const Family& family = FamilyOf(self.key);
  Unprotected unprotected(*ws);
  int32_t slot = 0;
  // Refills the slots on every apply: "prof" fills 1..2 and chartCount becomes 2, so any stale
  // slots 3..4 are never read.
  for (std::string_view name : family.charts)
    self.chartSlots(++slot) = krv::Value(krv::ObjectRef(NamedChart(self, *ws, name)));
  self.chartCount = krv::Int16(slot);

  for (int32_t i = 1; i <= self.chartCount; ++i) {
    const host::ChartRef chart = Slot(self, i);
    const host::AxisRef horizontal = chart->Axes(host::xlCategory);
    const host::AxisRef vertical = chart->Axes(host::xlValue);
    // The boxes are read again for each chart; a box that is not a number raises 13 at the first
    // chart, before that chart is written.
    frame::SetAxisScale(*horizontal, BoxNumber(*form, "TextBox2"), BoxNumber(*form, "TextBox1"));
    frame::SetAxisScale(*vertical, BoxNumber(*form, "TextBox4"), BoxNumber(*form, "TextBox3"));
    // Both major units are reset to automatic because the new limits may not suit the old tick
    // spacing.
    horizontal->SetMajorUnitIsAuto(true);
    vertical->SetMajorUnitIsAuto(true);
  }
  unprotected.Protect();
}

void CopyOtherAxisRange(AxisAlignForm& self) {
  const host::FormRef form = FormOf(self);
  const std::string caption = form->Controls("CommandButton2")->Caption();
  std::string_view other;
  // Only the exact shown captions select a chart; a caption matching neither leaves other empty
  // and the function returns without writing.
  if (caption == kTakeLeadRangeCaption) other = "lead1";
  if (caption == kTakeProfileRangeCaption) other = "prof1";
  if (other.empty()) return;
  // Uses the sheet stored at show or apply time, not whatever sheet is now active.
  const host::ChartRef chart = NamedChart(self, *SheetOf(self), other);
  self.otherChart = chart;
  const host::AxisRef horizontal = chart->Axes(host::xlCategory);
  form->Controls("TextBox1")->SetValue(krv::Value(horizontal->MaximumScale()));
  // Only the horizontal pair is copied; TextBox3/4 keep their values.
  form->Controls("TextBox2")->SetValue(krv::Value(horizontal->MinimumScale()));
}

void AxisAlignFormInitialize(AxisAlignForm& self) {
  // Must run before ShowForChartFamily, which writes slot 1.
  self.chartSlots = krv::Array::Vector(1, kSlotCount);
}

void AxisAlignFormTerminate(AxisAlignForm& self) {
  // The destructor clears the default instance when it is this form; `self` is gone after.
  frame::ReleaseInstanceRecord(self.record);
}

}  // namespace krv::modification
