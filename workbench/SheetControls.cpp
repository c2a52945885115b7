/*
 * Builds the sheet controls that a workbook places and routes their events. AddSheetControl checks
 * the definition, then wraps a SheetControl in an OLEObject placement and hands it to the sheet.
 * Both objects hold the sheet only weakly. A check box or toggle keeps its state in flag_ and a
 * text box in text_; other kinds hold neither. Members that do not fit the kind fail through
 * Require. Value changes and user clicks reach the sheet's handler through Raise.
 */
#include "workbench/SheetControls.h"

#include <utility>

#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "workbench/HostError.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

using host::ControlKind;

// System colours as the host stores them: button face and window background.
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000F);
// The default BackColor when the definition gives none: a text box takes kWindowBackground, every
// other kind kButtonFace.
constexpr int32_t kWindowBackground = static_cast<int32_t>(0x80000005);

// Lists eight kinds, more than OnSheets accepts, so KindName and KindFromName can also name the
// form-only kinds (ComboBox, OptionButton, MultiPage).
constexpr std::pair<ControlKind, std::string_view> kKindNames[] = {
    {ControlKind::TextBox, "TextBox"},           {ControlKind::Label, "Label"},
    {ControlKind::ComboBox, "ComboBox"},         {ControlKind::CheckBox, "CheckBox"},
    {ControlKind::OptionButton, "OptionButton"}, {ControlKind::ToggleButton, "ToggleButton"},
    {ControlKind::CommandButton, "CommandButton"}, {ControlKind::MultiPage, "MultiPage"},
};

// The five kinds AddSheetControl accepts; any other kind is refused there.
bool OnSheets(ControlKind k) {
  return k == ControlKind::CommandButton || k == ControlKind::CheckBox ||
         k == ControlKind::ToggleButton || k == ControlKind::TextBox || k == ControlKind::Label;
}

// A Boolean control's value: Empty and Null read as False.
bool FlagOf(const krv::Value& v) { return v.IsEmpty() || v.IsNull() ? false : krv::CBool(v); }

}  // namespace

// Linear search of kKindNames; a kind missing from the table yields an empty name.
std::string_view KindName(ControlKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  return "";
}

std::optional<ControlKind> KindFromName(std::string_view name) {
  for (const auto& [k, n] : kKindNames) {
    if (n == name) return k;
  }
  return std::nullopt;
}

// Only the field that fits the kind is read from d.value: flag_ for a flag kind, text_ for a text
// box. Other kinds ignore it.
SheetControl::SheetControl(std::weak_ptr<Worksheet> sheet, const SheetControlDefinition& d)
    : sheet_(std::move(sheet)), kind_(d.kind), name_(d.name), caption_(d.caption),
      visible_(d.visible), enabled_(d.enabled),
      back_color_(d.back_color.value_or(d.kind == ControlKind::TextBox ? kWindowBackground
                                                                       : kButtonFace)) {
  if (IsFlag()) flag_ = FlagOf(d.value);
  if (kind_ == ControlKind::TextBox) text_ = krv::ToTextOrEmpty(d.value);
}

void SheetControl::Require(bool applies, const char* member) const {
  if (!applies) HostError(name_ + " には " + member + " がありません");
}

// If the sheet is already gone, the event is dropped without error.
void SheetControl::Raise(const char* event) {
  if (const auto sheet = sheet_.lock()) sheet->RaiseControlEvent(name_, event);
}

krv::Value SheetControl::Value() {
  if (IsFlag()) return krv::Value(flag_);
  Require(kind_ == ControlKind::TextBox, "Value");
  return krv::Value(text_);
}

// Setting a flag to its current state raises nothing. A real change raises Change and then Click.
// A text box goes through SetText, so its Change also fires only when the text differs.
void SheetControl::SetValue(const krv::Value& v) {
  if (IsFlag()) {
    const bool on = FlagOf(v);
    if (on == flag_) return;
    flag_ = on;
    Raise("Change");
    Raise("Click");
    return;
  }
  Require(kind_ == ControlKind::TextBox, "Value");
  SetText(krv::ToTextOrEmpty(v));
}

std::string SheetControl::Text() {
  Require(kind_ == ControlKind::TextBox, "Text");
  return text_;
}

void SheetControl::SetText(const std::string& text) {
  Require(kind_ == ControlKind::TextBox, "Text");
  if (text == text_) return;
  text_ = text;
  Raise("Change");
}

std::string SheetControl::Caption() {
  Require(kind_ != ControlKind::TextBox, "Caption");
  return caption_;
}

void SheetControl::SetCaption(const std::string& caption) {
  Require(kind_ != ControlKind::TextBox, "Caption");
  caption_ = caption;
}

// The list, style, group and page members all fail through Require(false, ...); the returned
// values only satisfy the signatures.
void SheetControl::AddItem(const krv::Value&) { Require(false, "AddItem"); }
void SheetControl::Clear() { Require(false, "Clear"); }
int32_t SheetControl::ListCount() { Require(false, "ListCount"); return 0; }
std::string SheetControl::List(int32_t) { Require(false, "List"); return {}; }
int32_t SheetControl::ListIndex() { Require(false, "ListIndex"); return 0; }
void SheetControl::SetListIndex(int32_t) { Require(false, "ListIndex"); }
int32_t SheetControl::Style() { Require(false, "Style"); return 0; }
void SheetControl::SetStyle(int32_t) { Require(false, "Style"); }
std::string SheetControl::GroupName() { Require(false, "GroupName"); return {}; }
void SheetControl::SetGroupName(const std::string&) { Require(false, "GroupName"); }
int32_t SheetControl::PagesCount() { Require(false, "Pages"); return 0; }
host::PageRef SheetControl::Pages(int32_t) { Require(false, "Pages"); return nullptr; }

// The visible and enabled check comes before any kind test. A flag click always changes the state,
// so it always raises Change then Click. A text box fails in Require, while a button or label
// raises Click.
void SheetControl::UserClick() {
  if (!visible_ || !enabled_) HostError(name_ + " は表示されていないか使えないため押せません");
  if (IsFlag()) {
    SetValue(krv::Value(!flag_));
    return;
  }
  Require(kind_ != ControlKind::TextBox, "Click");
  Raise("Click");
}

// Kinds other than flag and text box leave value Empty, so feeding this back to AddSheetControl
// rebuilds the same state.
SheetControlDefinition SheetControl::Definition() const {
  SheetControlDefinition d;
  d.name = name_;
  d.kind = kind_;
  d.caption = caption_;
  if (IsFlag()) d.value = krv::Value(flag_);
  if (kind_ == ControlKind::TextBox) d.value = krv::Value(text_);
  d.visible = visible_;
  d.enabled = enabled_;
  d.back_color = back_color_;
  return d;
}

// Raises once the sheet has been destroyed.
host::WorksheetRef OLEObject::Parent() {
  auto s = sheet_.lock();
  if (!s) HostError("コントロールのシートがありません");
  return s;
}

std::shared_ptr<OLEObject> AddSheetControl(Worksheet& sheet,
                                           const SheetControlDefinition& definition) {
  // Checks run in order: empty name, then kind, then a duplicate name on the sheet.
  if (definition.name.empty()) HostError("コントロールの名前がありません");
  if (!OnSheets(definition.kind)) {
    HostError(std::string(KindName(definition.kind)) + " はシートに置けません");
  }
  if (sheet.FindOLEObject(definition.name)) {
    HostError("コントロール " + definition.name + " は既にあります");
  }
  // weak_from_this is empty unless the sheet is owned by a shared_ptr. In that case events are
  // dropped and Parent raises.
  const std::weak_ptr<Worksheet> weak = sheet.weak_from_this();
  auto control = std::make_shared<SheetControl>(weak, definition);
  auto placed = std::make_shared<OLEObject>(weak, std::move(control));
  sheet.AddOLEObject(placed);
  return placed;
}

}  // namespace krv::workbench
