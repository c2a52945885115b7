// workbench/Forms.h: the stand-in's forms package: forms built from definitions, their
// controls, the events they raise and the modal interaction.
//
// Forms::New(number) loads a form (hidden) and raises its Initialize event; Unload raises
// QueryClose(Cancel, CloseMode) and, unless cancelled, hides the form and raises Terminate.
// Show(vbModal) hands the form to the next queued modal script (or to the installed driver),
// which plays the user through the User* members below, and returns when the form is hidden
// or unloaded; a script that returns with the form still shown is a ScriptError, never a
// hang. Show(vbModeless) returns at once.
//
// Controls raise Change on every change of their value, by code or by the user, whatever
// Application.EnableEvents says; a check box, toggle or option button changed by code also
// raises Click, as a click by the user would. AfterUpdate is raised only by the user's edits
// and choices (UserType, UserChoose, UserClick), never by code: it is the notification that
// tells a user's choice in a list from a preset. The package suppresses nothing: re-entrant
// writes from a handler raise their own events.
//
//   auto forms = workbench::Forms::Create({{.number = 4, .name = "RackProfileForm",
//       .controls = {{.name = "CommandButton1", .kind = host::ControlKind::CommandButton}}}});
//   forms->QueueModal("RackProfileForm", [](workbench::Form& f) {
//     f.Control("CommandButton1").UserClick();   // its handler unloads the form
//   });
//   forms->New(4)->Show();
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Callbacks.h"
#include "host/Constants.h"
#include "host/Form.h"

namespace krv::workbench {

class Form;
class Forms;
class Workbook;

/// A control of a form definition and its state when the form loads.
struct ControlDefinition {
  std::string name;
  host::ControlKind kind = host::ControlKind::TextBox;
  /// Label, CommandButton, CheckBox, OptionButton, ToggleButton.
  std::string caption;
  /// TextBox and ComboBox: the text; CheckBox, OptionButton, ToggleButton: Boolean (Empty
  /// reads False); MultiPage: the selected page (0-based).
  krv::Value value;
  /// OptionButton: its GroupName; buttons with the same name (also "") exclude each other.
  std::string group;
  /// ComboBox: fmStyleDropDownCombo or fmStyleDropDownList, and its list.
  int32_t style = host::fmStyleDropDownCombo;
  std::vector<std::string> items;
  /// MultiPage: the captions of its pages.
  std::vector<std::string> pages;
  bool visible = true;
  bool enabled = true;
  /// The kind's default colour when absent (window colour for text and combo boxes, button
  /// face otherwise).
  std::optional<int32_t> back_color;
};

/// A form of the project: registry number, name, caption and controls in tab order.
struct FormDefinition {
  int32_t number = 0;
  std::string name;
  std::string caption;
  std::vector<ControlDefinition> controls;
  /// The values of its controls are kept with the workbook (see Forms::KeepValuesIn).
  bool persistent = false;
  /// The script line that opens it ("macro Module.Procedure"); "" when no macro of the
  /// library opens it. Named when a script acts on the form while it is not open.
  std::string opened_by;
};

/// The events of a form and of its controls, named as the forms package names them.
enum class FormEvent : uint8_t { Initialize, QueryClose, Terminate, Change, Click, AfterUpdate };
/// "Initialize", "QueryClose", "Terminate", "Change", "Click", "AfterUpdate".
std::string_view EventName(FormEvent event);

/// One event as it was raised, for tests to read.
struct RaisedEvent {
  std::string form;
  std::string control;  // "" for the form's own events
  FormEvent event = FormEvent::Change;
  friend bool operator==(const RaisedEvent&, const RaisedEvent&) = default;
};

/// Where events go; the frame connects them to the library's exports. A handler left empty
/// means the event has no handler. Handlers receive the form object itself.
struct FormHandlers {
  /// The form-initialisation export, when a form is created.
  std::function<void(const host::FormRef& form)> initialize;
  /// QueryClose(Cancel, CloseMode): vbFormCode for Unload, vbFormControlMenu for the close box;
  /// a non-zero Cancel keeps the form loaded.
  std::function<void(const host::FormRef& form, int16_t& cancel, int16_t close_mode)> query_close;
  std::function<void(const host::FormRef& form)> terminate;
  /// Change, Click and AfterUpdate of the control named `control`.
  std::function<void(const host::FormRef& form, const std::string& control, FormEvent event)>
      control;
};

/// The user's side of a modal form: sets controls, clicks, closes, until the form is hidden
/// or unloaded.
using ModalScript = std::function<void(Form& form)>;

/// A page of a MultiPage.
class Page final : public host::Page {
 public:
  explicit Page(std::string caption) : caption_(std::move(caption)) {}
  std::string Caption() override { return caption_; }
  bool Visible() override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }

 private:
  std::string caption_;
  bool visible_ = true;
};

/// A control of a form. Members that do not apply to the control's kind raise 1004.
class Control final : public host::Control {
 public:
  Control(std::weak_ptr<Form> form, const ControlDefinition& definition);

  // host::Control
  host::ControlKind Kind() override { return kind_; }
  std::string Name() override { return name_; }
  krv::Value Value() override;
  void SetValue(const krv::Value& v) override;
  std::string Text() override;
  void SetText(const std::string& text) override;
  std::string Caption() override;
  void SetCaption(const std::string& caption) override;
  bool Visible() override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  bool Enabled() override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  int32_t BackColor() override { return back_color_; }
  void SetBackColor(int32_t rgb) override { back_color_ = rgb; }
  /// Null adds "", as Null assigned to a control reads.
  void AddItem(const krv::Value& item) override;
  /// The text stays; a combo holding a text raises Change, as the forms package does.
  void Clear() override;
  int32_t ListCount() override;
  /// Out of range → 381.
  std::string List(int32_t index) override;
  int32_t ListIndex() override;
  /// -1 empties the text; another index outside the list → 380.
  void SetListIndex(int32_t index) override;
  int32_t Style() override;
  /// fmStyleDropDownCombo or fmStyleDropDownList; another style → 380.
  void SetStyle(int32_t style) override;
  std::string GroupName() override;
  void SetGroupName(const std::string& group) override;
  int32_t PagesCount() override;
  /// Out of range → 9.
  host::PageRef Pages(int32_t index) override;

  // ---- The user's actions (modal scripts and the terminal) -------------------------------
  // Each raises ScriptError when the form is not shown or the control is hidden or disabled,
  // since no user could do it then.

  /// Types into a text or combo box: Change when the text changes, then AfterUpdate.
  void UserType(const std::string& text);
  /// Chooses item `index` of a combo box's list (Change, then AfterUpdate, when the choice
  /// changes the text) or page `index` of a MultiPage (Change when it changes). An index
  /// outside the list or a hidden page: ScriptError.
  void UserChoose(int32_t index);
  /// Chooses the list item with this text.
  void UserChoose(std::string_view item);
  /// Clicks: a button or label raises Click; a check box or toggle flips, an option button
  /// turns on (Change and Click as by code, then AfterUpdate).
  void UserClick();

 private:
  friend class Form;
  void Require(bool applies, const char* member) const;
  void RequireUser(const char* action) const;
  void Raise(FormEvent event);
  // Sets the text of a text or combo box; true when it changed (Change raised).
  bool ChangeText(std::string text);
  // Sets the state of a check box, toggle or option button; raises Change and Click.
  bool ChangeFlag(bool on);

  std::weak_ptr<Form> form_;
  host::ControlKind kind_;
  std::string name_;
  std::string caption_;
  std::string text_;
  bool flag_ = false;
  int32_t page_ = 0;
  std::string group_;
  int32_t style_;
  std::vector<std::string> items_;
  std::vector<std::shared_ptr<Page>> pages_;
  bool visible_;
  bool enabled_;
  int32_t back_color_;
};

class Form final : public host::Form, public std::enable_shared_from_this<Form> {
 public:
  Form(std::weak_ptr<Forms> package, int32_t number, std::string name, std::string caption);

  // host::Form
  std::string Name() override { return name_; }
  std::string Caption() override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  int32_t BackColor() override { return back_color_; }
  void SetBackColor(int32_t rgb) override { back_color_ = rgb; }
  bool Visible() override { return visible_; }
  /// Modal: 400 when the form is shown already; 1004 on an unloaded form; another mode → 5.
  void Show(int32_t modal = host::vbModal) override;
  void Hide() override { visible_ = false; }
  /// By name without regard to ASCII case, as the forms package finds controls; missing → 9.
  host::ControlRef Controls(std::string_view name) override;

  // ---- The stand-in's own members ------------------------------------------------------

  int32_t Number() const { return number_; }
  /// False once unloaded.
  bool Loaded() const { return loaded_; }
  /// True while a modal Show of this form runs.
  bool ShownModal() const { return modal_; }
  /// The control of that name (ScriptError when missing: for scripts and tests).
  workbench::Control& Control(std::string_view name);
  /// Every control, in definition order.
  const std::vector<std::shared_ptr<workbench::Control>>& AllControls() const { return controls_; }
  /// The user closes the form with its close box: QueryClose(vbFormControlMenu), then the
  /// form unloads unless the handler cancelled.
  void UserClose();

 private:
  friend class Forms;
  friend class workbench::Control;
  std::shared_ptr<workbench::Control> Find(std::string_view name) const;
  void RaiseControlEvent(const std::string& control, FormEvent event);

  std::weak_ptr<Forms> package_;
  int32_t number_;
  std::string name_;
  std::string caption_;
  int32_t back_color_;
  bool loaded_ = true;
  bool visible_ = false;
  bool modal_ = false;
  bool persistent_ = false;
  std::vector<std::shared_ptr<workbench::Control>> controls_;
};

/// The forms package: creates forms from their definitions, keeps the loaded ones, raises
/// their events and runs modal interactions.
class Forms final : public std::enable_shared_from_this<Forms> {
 public:
  /// Raises 5 for a definition with a repeated number, form name or control name.
  static std::shared_ptr<Forms> Create(std::vector<FormDefinition> definitions);

  void SetHandlers(FormHandlers handlers) { handlers_ = std::move(handlers); }
  /// The workbook whose Workbook::FormValues keep the control values of persistent forms: a
  /// persistent form loads with the values kept there (in place of its definition's, before
  /// its Initialize), and every change of a value is written back at once, so the workbook
  /// holds them whenever it is saved, also for a form unloaded before. Values are texts (text
  /// and combo boxes), Booleans (check boxes, option and toggle buttons) and page numbers
  /// (MultiPage); a kept value of another kind, or a page the control lacks, is passed over.
  void KeepValuesIn(std::weak_ptr<Workbook> book) { book_ = std::move(book); }

  /// Loads a new form of the registry number (or name), hidden, and raises its Initialize.
  /// An unknown form → 429.
  std::shared_ptr<Form> New(int32_t number);
  std::shared_ptr<Form> New(std::string_view name);
  /// The definition of the form of that name; nullptr for none.
  const FormDefinition* Definition(std::string_view name) const;
  /// Unload: QueryClose(vbFormCode); unless cancelled the form is hidden, Terminate raised and
  /// the form leaves the loaded forms. False when cancelled; an unloaded form: nothing, true.
  /// A form of another package or Nothing → 91.
  bool Unload(const host::FormRef& form);
  /// Callback 3, UnloadForm(form): Unload; result Empty.
  host::CallbackRef UnloadCallback();

  /// The script of the next modal Show; they run in the order queued, each for the form named.
  void QueueModal(std::string form_name, ModalScript script);
  /// Runs modal forms for which no script is queued (the command's terminal driver).
  void SetModalDriver(ModalScript driver) { driver_ = std::move(driver); }
  std::size_t PendingModalScripts() const { return scripts_.size(); }

  /// Every event raised, in order.
  const std::vector<RaisedEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  /// What went wrong in the scripts (also thrown as ScriptError), in order.
  const std::vector<std::string>& ScriptFailures() const { return failures_; }
  /// The loaded forms, oldest first.
  const std::vector<std::shared_ptr<Form>>& LoadedForms() const { return loaded_; }

 private:
  friend class Form;
  friend class workbench::Control;
  Forms() = default;
  void RunModal(Form& form);
  void Raise(Form& form, const std::string& control, FormEvent event);
  bool Close(Form& form, int16_t close_mode);
  [[noreturn]] void Fail(const std::string& what);

  std::vector<FormDefinition> definitions_;
  FormHandlers handlers_;
  std::deque<std::pair<std::string, ModalScript>> scripts_;
  ModalScript driver_;
  std::weak_ptr<Workbook> book_;
  std::vector<RaisedEvent> events_;
  std::vector<std::string> failures_;
  std::vector<std::shared_ptr<Form>> loaded_;
};

}  // namespace krv::workbench
