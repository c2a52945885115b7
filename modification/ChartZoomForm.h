// modification/ChartZoomForm.h: the chart zoom form (registry form 1, modeless, used through
// its default instance). It moves, narrows or widens the window of one XY chart of the active
// sheet step by step.
//
// Controls: TextBox1 the chart reference the form was opened for (an index or a chart name;
// read back as text: numeric text is an index, any other a name), ComboBox1 the scroll step,
// ComboBox2 the zoom step (items 0.01, 0.1, 1, 10), CommandButton1..6 up, down, right, left,
// zoom in, zoom out. Axis 1 is the horizontal (category) axis, axis 2 the vertical (value) one.
//
// Every operation finds the chart again on the sheet active at that moment and reads its
// current scales: nothing is carried from one click to the next. A chart the sheet lacks
// (1004) or a step that is not a number (13) ends the operation before the sheet is
// unprotected; the sheet gets its protection back on every exit path. Axis writes go through
// frame::SetAxisScale, so a scroll by more than the window's width works.
//
// Example: vertical window −5..15, scroll step 10: ScrollUp gives 5..25.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/Value.h"
#include "runtime/cbinrtl/Entries.h"

namespace krv::modification {

/// The refusal of ZoomIn: reason, line break (CR LF), consequence; OK only, default title.
inline constexpr std::string_view kZoomRefusedReason = "これ以上拡大出来ません。";
inline constexpr std::string_view kZoomRefusedStop = "拡大を中止します。";

/// The smallest window ZoomIn leaves: a new maximum must exceed the new minimum by more.
inline constexpr double kSmallestWindow = 1e-5;

/// Registry form 1: the form-level variables of one instance.
struct ChartZoomForm : krv::rt::InstanceFields {
  static constexpr int32_t kRegistryNumber = 1;

  /// The chart object and its chart found by the last operation.
  krv::ObjectRef chartObject;
  krv::ObjectRef chart;
  /// The bounds the last operation computed.
  double newVerticalMin = 0;
  double newVerticalMax = 0;
  double newHorizontalMin = 0;
  double newHorizontalMax = 0;
  /// The form's public 16-bit variable; no operation reads or writes it.
  int16_t ChartNumber = 0;
};

/// TextBox1 := chart; ComboBox1 and ComboBox2 get the items 0.01, 0.1, 1, 10 appended (a
/// second opening of a loaded form appends them again) and ListIndex 2 (the item 1); the form
/// is shown modeless. Nothing on the sheet changes.
void ShowForChart(ChartZoomForm& self, const krv::Value& chart);

/// The vertical (ScrollUp/Down) or horizontal (ScrollRight/Left) window moved by the scroll
/// step: minimum and maximum ± step.
void ScrollUp(ChartZoomForm& self, const krv::Value& chart);
void ScrollDown(ChartZoomForm& self, const krv::Value& chart);
void ScrollRight(ChartZoomForm& self, const krv::Value& chart);
void ScrollLeft(ChartZoomForm& self, const krv::Value& chart);

/// Both windows shrink by the zoom step at each end. When either new window would vanish (new
/// maximum ≤ new minimum + kSmallestWindow, on axis 1 or on axis 2) the refusal is shown and
/// nothing is written. Otherwise axis 2, then axis 1.
void ZoomIn(ChartZoomForm& self, const krv::Value& chart);
/// Both windows widen by the zoom step at each end; axis 2, then axis 1.
void ZoomOut(ChartZoomForm& self, const krv::Value& chart);

/// The buttons: each passes TextBox1's value to its operation.
void OnScrollUpClick(ChartZoomForm& self);     // CommandButton1
void OnScrollDownClick(ChartZoomForm& self);   // CommandButton2
void OnScrollRightClick(ChartZoomForm& self);  // CommandButton3
void OnScrollLeftClick(ChartZoomForm& self);   // CommandButton4
void OnZoomInClick(ChartZoomForm& self);       // CommandButton5
void OnZoomOutClick(ChartZoomForm& self);      // CommandButton6

/// Initialize: nothing of its own; the frame's as-new accessor makes the form the default
/// instance. Terminate: ends the record, which clears the default instance when it is this
/// form, so the next ShowForChart works on a fresh form with fresh lists.
void ChartZoomFormInitialize(ChartZoomForm& self);
void ChartZoomFormTerminate(ChartZoomForm& self);

/// The chart object of `sheet` that a reference names: a number is an index; a text is an
/// index when it reads as a number ("1"), otherwise a chart name. Missing: the host's 1004.
krv::ObjectRef ChartObjectOf(const krv::ObjectRef& sheet, const krv::Value& chart);

}  // namespace krv::modification
