/*
 * Carries out the chart zoom form. ShowForChart stores the chart reference in TextBox1, fills both
 * step lists and shows the form, and each button handler reads TextBox1 back into one scroll or
 * zoom. Scroll and Zoom follow one path: take the active worksheet, resolve the chart through
 * ChartObjectOf and keep it in the form's fields, read the step, derive new bounds from the axes'
 * current scales and keep those too. Only then do they unprotect, write through
 * frame::SetAxisScale and protect again.
 */
#include "modification/ChartZoomForm.h"

#include <memory>
#include <string>

#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "frame/SheetUtils.h"
#include "host/Application.h"
#include "host/Chart.h"
#include "host/Constants.h"
#include "host/Form.h"
#include "host/Worksheet.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"

namespace krv::modification {
namespace {

// The steps both lists offer, in this order; the preset is the third, 1.
constexpr double kSteps[] = {0.01, 0.1, 1, 10};
// The ListIndex that ShowForChart sets, counted from 0: kSteps[2], the step 1.
constexpr int32_t kPresetStep = 2;

// The form behind these variables; 91 when the host object is missing or is not a form.
host::FormRef FormOf(const ChartZoomForm& self) {
  auto form = std::dynamic_pointer_cast<host::Form>(frame::HostObjectOf(self));
  if (!form) throw RuntimeError(err::kObjectNotSet);
  return form;
}

// 91 when no worksheet is active, before anything is read or written.
host::WorksheetRef ActiveSheet() {
  host::WorksheetRef ws = frame::App().ActiveSheet();
  if (!ws) throw RuntimeError(err::kObjectNotSet);
  return ws;
}

// Finds the chart on the active sheet and keeps it in the form's variables.
host::ChartRef FindChart(ChartZoomForm& self, const host::WorksheetRef& ws,
                         const krv::Value& chart) {
  // A missing chart raises inside ChartObjectOf, so the form fields keep the objects of the
  // previous operation.
  self.chartObject = ChartObjectOf(ws, chart);
  const host::ChartRef found =
      std::dynamic_pointer_cast<host::ChartObject>(self.chartObject)->Chart();
  self.chart = found;
  return found;
}

// The value of a step list as a number: 13 for an emptied or free-typed text.
double Step(const ChartZoomForm& self, const char* list) {
  return ToDouble(FormOf(self)->Controls(list)->Value());
}

enum class Direction { Up, Down, Right, Left };

void Scroll(ChartZoomForm& self, const krv::Value& chart, Direction direction) {
  const host::WorksheetRef ws = ActiveSheet();
  const host::ChartRef found = FindChart(self, ws, chart);
  const double step = Step(self, "ComboBox1");
  const bool vertical = direction == Direction::Up || direction == Direction::Down;
  // Up and Right add the step, Down and Left subtract it; horizontal 0..20 with step 1 and
  // ScrollLeft gives −1..19, so the width is kept.
  const double signed_step =
      direction == Direction::Up || direction == Direction::Right ? step : -step;
  const host::AxisRef axis = found->Axes(vertical ? host::xlValue : host::xlCategory);
  const double new_min = axis->MinimumScale() + signed_step;
  const double new_max = axis->MaximumScale() + signed_step;
  if (vertical) {
    self.newVerticalMin = new_min;
    self.newVerticalMax = new_max;
  } else {
    self.newHorizontalMin = new_min;
    self.newHorizontalMax = new_max;
  }
  // The lookup, the step and the scales are all read above, so an error there leaves the sheet as
  // it was, still protected.
  Unprotected unprotected(*ws);
  frame::SetAxisScale(*axis, new_min, new_max);
  unprotected.Protect();
}

// Both windows changed by `delta` at each end (negative: shrink); axis 2, then axis 1.
void Zoom(ChartZoomForm& self, const krv::Value& chart, bool zoom_in) {
  const host::WorksheetRef ws = ActiveSheet();
  const host::ChartRef found = FindChart(self, ws, chart);
  const double step = Step(self, "ComboBox2");
  const host::AxisRef vertical = found->Axes(host::xlValue);
  const host::AxisRef horizontal = found->Axes(host::xlCategory);
  // Zoom in moves each end inward by the step, zoom out moves it outward: vertical 0..10 with step
  // 1 gives 1..9 in and −1..11 out.
  const double inward = zoom_in ? step : -step;
  self.newVerticalMax = vertical->MaximumScale() - inward;
  self.newHorizontalMax = horizontal->MaximumScale() - inward;
  self.newVerticalMin = vertical->MinimumScale() + inward;
  self.newHorizontalMin = horizontal->MinimumScale() + inward;
  // Only zoom in is checked. A window 0..2 with step 1 would become 1..1, and 1 ≤ 1 + 1e-5 refuses
  // it. The fields already hold the refused bounds when this returns.
  if (zoom_in && (self.newHorizontalMax <= self.newHorizontalMin + kSmallestWindow ||
                  self.newVerticalMax <= self.newVerticalMin + kSmallestWindow)) {
    frame::MsgBox(std::string(kZoomRefusedReason) + std::string(kCrLf) +
                      std::string(kZoomRefusedStop),
                  host::vbOKOnly);
    return;
  }
  Unprotected unprotected(*ws);
  frame::SetAxisScale(*vertical, self.newVerticalMin, self.newVerticalMax);
  frame::SetAxisScale(*horizontal, self.newHorizontalMin, self.newHorizontalMax);
  unprotected.Protect();
}

krv::Value ChartReference(const ChartZoomForm& self) {
  return FormOf(self)->Controls("TextBox1")->Value();
}

}  // namespace

krv::ObjectRef ChartObjectOf(const krv::ObjectRef& sheet, const krv::Value& chart) {
  const auto ws = std::dynamic_pointer_cast<host::Worksheet>(sheet);
  if (!ws) throw RuntimeError(err::kObjectNotSet);
  // Only a text that does not read as a number is taken as a name; a number, or numeric text such
  // as "2", goes through CLng to an index.
  if (chart.IsString() && !IsNumeric(chart)) return ws->ChartObjects(chart.AsString());
  return ws->ChartObjects(CLng(chart));
}

void ShowForChart(ChartZoomForm& self, const krv::Value& chart) {
  const host::FormRef form = FormOf(self);
  form->Controls("TextBox1")->SetValue(chart);
  // Items are appended, not replaced, so a loaded form shown again lists each step twice; index 2
  // still selects the first 1.
  for (const char* list : {"ComboBox1", "ComboBox2"}) {
    const host::ControlRef box = form->Controls(list);
    for (double step : kSteps) box->AddItem(krv::Value(step));
    box->SetListIndex(kPresetStep);
  }
  // Modeless: the call returns at once, and each button later acts on whatever sheet is active
  // then.
  form->Show(host::vbModeless);
}

void ScrollUp(ChartZoomForm& self, const krv::Value& chart) { Scroll(self, chart, Direction::Up); }
void ScrollDown(ChartZoomForm& self, const krv::Value& chart) {
  Scroll(self, chart, Direction::Down);
}
void ScrollRight(ChartZoomForm& self, const krv::Value& chart) {
  Scroll(self, chart, Direction::Right);
}
void ScrollLeft(ChartZoomForm& self, const krv::Value& chart) {
  Scroll(self, chart, Direction::Left);
}
void ZoomIn(ChartZoomForm& self, const krv::Value& chart) { Zoom(self, chart, true); }
void ZoomOut(ChartZoomForm& self, const krv::Value& chart) { Zoom(self, chart, false); }

void OnScrollUpClick(ChartZoomForm& self) { ScrollUp(self, ChartReference(self)); }
void OnScrollDownClick(ChartZoomForm& self) { ScrollDown(self, ChartReference(self)); }
void OnScrollRightClick(ChartZoomForm& self) { ScrollRight(self, ChartReference(self)); }
void OnScrollLeftClick(ChartZoomForm& self) { ScrollLeft(self, ChartReference(self)); }
void OnZoomInClick(ChartZoomForm& self) { ZoomIn(self, ChartReference(self)); }
void OnZoomOutClick(ChartZoomForm& self) { ZoomOut(self, ChartReference(self)); }

void ChartZoomFormInitialize(ChartZoomForm& /*self*/) {}

void ChartZoomFormTerminate(ChartZoomForm& self) {
  // The destructor clears the default instance when it is this form; `self` is gone after.
  frame::ReleaseInstanceRecord(self.record);
}

}  // namespace krv::modification
