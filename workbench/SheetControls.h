// workbench/SheetControls.h: controls placed on a sheet (OLE objects) and their events.
//
// A sheet control is a command button, check box, toggle button, text box or label with a
// placement (OLEObject: Name, OLEType xlOLEControl, Visible) and the control itself (Object:
// Value, Caption, BackColor...). Members that do not apply to the kind raise 1004.
//
// Events go to the sheet's control handler (Worksheet::SetControlHandler) with the control's
// name and "Click" or "Change", whatever Application.EnableEvents says, as the host does for
// its controls: a value changed by code raises Change (a check box or toggle button also
// Click, as a click by the user would); UserClick plays the user's click.
//
//   auto box = workbench::AddSheetControl(*menu, {.name = "CheckBox1",
//                                                 .kind = host::ControlKind::CheckBox});
//   menu->SetControlHandler([](const std::string& control, const std::string& event) {...});
//   box->Object()->SetValue(krv::Value(true));   // Change, then Click
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/Constants.h"
#include "host/Form.h"
#include "host/SheetControl.h"

namespace krv::workbench {

class Worksheet;

/// A control as the template places it and the workbook file keeps it.
struct SheetControlDefinition {
  std::string name;
  /// CommandButton, CheckBox, ToggleButton, TextBox or Label.
  host::ControlKind kind = host::ControlKind::CommandButton;
  std::string caption;
  /// CheckBox, ToggleButton: Boolean (Empty reads False); TextBox: its text.
  krv::Value value;
  bool visible = true;
  bool enabled = true;
  /// The kind's default colour when absent (window colour for a text box, button face else).
  std::optional<int32_t> back_color;
};

/// "CommandButton", "CheckBox"...: the kind's name as the forms package spells it.
std::string_view KindName(host::ControlKind kind);
/// The kind of that name, or nothing.
std::optional<host::ControlKind> KindFromName(std::string_view name);

class SheetControl final : public host::Control {
 public:
  SheetControl(std::weak_ptr<Worksheet> sheet, const SheetControlDefinition& definition);

  host::ControlKind Kind() override { return kind_; }
  std::string Name() override { return name_; }
  /// CheckBox, ToggleButton: Boolean; TextBox: the text (a number becomes its CStr text).
  /// Raises Change when the value changes (and Click for a check box or toggle).
  krv::Value Value() override;
  void SetValue(const krv::Value& v) override;
  std::string Text() override;
  void SetText(const std::string& text) override;
  /// CommandButton, CheckBox, ToggleButton, Label.
  std::string Caption() override;
  void SetCaption(const std::string& caption) override;
  bool Visible() override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  bool Enabled() override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  int32_t BackColor() override { return back_color_; }
  void SetBackColor(int32_t rgb) override { back_color_ = rgb; }
  // List, group and page members are those of form controls: 1004 on a sheet control.
  void AddItem(const krv::Value& item) override;
  void Clear() override;
  int32_t ListCount() override;
  std::string List(int32_t index) override;
  int32_t ListIndex() override;
  void SetListIndex(int32_t index) override;
  int32_t Style() override;
  void SetStyle(int32_t style) override;
  std::string GroupName() override;
  void SetGroupName(const std::string& group) override;
  int32_t PagesCount() override;
  host::PageRef Pages(int32_t index) override;

  /// The user clicks: a button or label raises Click; a check box or toggle flips (Change,
  /// Click). A hidden or disabled control cannot be clicked (1004).
  void UserClick();
  /// The control's state as a definition (for the workbook file).
  SheetControlDefinition Definition() const;

 private:
  void Require(bool applies, const char* member) const;
  void Raise(const char* event);
  bool IsFlag() const {
    return kind_ == host::ControlKind::CheckBox || kind_ == host::ControlKind::ToggleButton;
  }

  std::weak_ptr<Worksheet> sheet_;
  host::ControlKind kind_;
  std::string name_;
  std::string caption_;
  std::string text_;
  bool flag_ = false;
  bool visible_;
  bool enabled_;
  int32_t back_color_;
};

/// The placement of a sheet control. Its Visible is the control's.
class OLEObject final : public host::OLEObject {
 public:
  OLEObject(std::weak_ptr<Worksheet> sheet, std::shared_ptr<SheetControl> control)
      : sheet_(std::move(sheet)), control_(std::move(control)) {}
  std::string Name() override { return control_->Name(); }
  int32_t OLEType() override { return host::xlOLEControl; }
  bool Visible() override { return control_->Visible(); }
  void SetVisible(bool visible) override { control_->SetVisible(visible); }
  host::ControlRef Object() override { return control_; }
  host::WorksheetRef Parent() override;

  const std::shared_ptr<SheetControl>& Control() const { return control_; }

 private:
  std::weak_ptr<Worksheet> sheet_;
  std::shared_ptr<SheetControl> control_;
};

/// Places a control on `sheet`, after its other controls. A name the sheet has already, an
/// empty name or a kind that sheets do not hold → 1004; a value the kind cannot hold → 13.
std::shared_ptr<OLEObject> AddSheetControl(Worksheet& sheet,
                                           const SheetControlDefinition& definition);

}  // namespace krv::workbench
