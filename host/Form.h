// host/Form.h: forms of the forms package and their controls.
//
// The library's form classes (registry numbers 0..7) drive a host Form: its caption, its
// controls by name and its showing. Every value change of a control raises the control's
// change event, changes made by code included, whatever Application.EnableEvents says; a
// check box, toggle or option button changed by code fires as a click by the user would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

class Form : public krv::Object {
 public:
  virtual std::string Name() = 0;
  virtual std::string Caption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual int32_t BackColor() = 0;
  virtual void SetBackColor(int32_t rgb) = 0;
  /// True while the form is shown.
  virtual bool Visible() = 0;
  /// Show vbModal (1) returns when the form is hidden or unloaded; vbModeless (0) at once.
  virtual void Show(int32_t modal = 1) = 0;
  virtual void Hide() = 0;
  /// Controls(name) by composed name ("TextBox_PP" & i); missing → 9.
  virtual ControlRef Controls(std::string_view name) = 0;
};

enum class ControlKind : uint8_t {
  TextBox, Label, ComboBox, CheckBox, OptionButton, ToggleButton, CommandButton, MultiPage
};

/// One control of a form (or the Object of a control on a sheet). One interface for every
/// kind; a member that does not apply to the control's kind raises 1004.
class Control : public krv::Object {
 public:
  virtual ControlKind Kind() = 0;
  virtual std::string Name() = 0;

  /// TextBox: its text (a number assigned becomes CStr text). ComboBox: the text.
  /// CheckBox, ToggleButton, OptionButton: Boolean (Empty and Null read as False).
  /// MultiPage: the selected page index (0-based). Setting it raises Change when it changes.
  virtual krv::Value Value() = 0;
  virtual void SetValue(const krv::Value& v) = 0;
  /// TextBox, ComboBox: the text, as Value.
  virtual std::string Text() = 0;
  virtual void SetText(const std::string& text) = 0;
  /// Label, CommandButton, CheckBox, OptionButton, ToggleButton.
  virtual std::string Caption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual bool Visible() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Enabled() = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual int32_t BackColor() = 0;
  virtual void SetBackColor(int32_t rgb) = 0;

  // ComboBox.
  /// Appends an item; a number becomes its CStr text; order kept.
  virtual void AddItem(const krv::Value& item) = 0;
  /// Removes the items; the text stays.
  virtual void Clear() = 0;
  virtual int32_t ListCount() = 0;
  /// The item at index (0-based) as text.
  virtual std::string List(int32_t index) = 0;
  /// -1 when the text is not an item; setting an index selects that item's text.
  virtual int32_t ListIndex() = 0;
  virtual void SetListIndex(int32_t index) = 0;
  /// fmStyleDropDownCombo (0) or fmStyleDropDownList (2); a list combo still accepts a value
  /// set by code that is not in its list.
  virtual int32_t Style() = 0;
  virtual void SetStyle(int32_t style) = 0;

  // OptionButton: setting one True clears the others of its group (each changed one fires).
  virtual std::string GroupName() = 0;
  virtual void SetGroupName(const std::string& group) = 0;

  // MultiPage: Pages(i), 0-based.
  virtual int32_t PagesCount() = 0;
  virtual PageRef Pages(int32_t index) = 0;
};

/// One page of a MultiPage.
class Page : public krv::Object {
 public:
  virtual std::string Caption() = 0;
  virtual bool Visible() = 0;
  virtual void SetVisible(bool visible) = 0;
};

}  // namespace krv::host
