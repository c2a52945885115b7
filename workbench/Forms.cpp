/*
 * Implements the forms package. Forms checks and keeps form definitions, and New builds a Form
 * with its Controls from one of them. Every control event goes through Form::RaiseControlEvent to
 * Forms::Raise, which writes changed values of persistent forms to the workbook, logs the event
 * and calls the installed handler. Controls hold their form weakly and forms hold the package
 * weakly, so events go nowhere once the owner is gone. Modal Show hands the form to a queued
 * script or the driver through RunModal, and the User* members check that a user could act before
 * changing anything. Fail records each script failure and throws it as ScriptError.
 */
#include "workbench/Forms.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <span>

#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"

namespace krv::workbench {

namespace {

// The forms package's numbers for a property value or list index it cannot take.
constexpr int32_t kInvalidPropertyValue = 380;
constexpr int32_t kInvalidListIndex = 381;
constexpr int32_t kAlreadyShown = 400;

// System colours as the forms package stores them: button face and window background.
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000F);
constexpr int32_t kWindowBackground = static_cast<int32_t>(0x80000005);

using host::ControlKind;

// The kinds whose value is a Boolean flag, set through ChangeFlag and read from definitions
// through FlagOf.
bool IsFlagKind(ControlKind k) {
  return k == ControlKind::CheckBox || k == ControlKind::OptionButton ||
         k == ControlKind::ToggleButton;
}
// Text and combo boxes keep their value in text_, so Value, Text, SetListIndex and typing all
// share it.
bool IsTextKind(ControlKind k) { return k == ControlKind::TextBox || k == ControlKind::ComboBox; }
bool HasCaption(ControlKind k) {
  return k == ControlKind::Label || k == ControlKind::CommandButton || IsFlagKind(k);
}

// A Boolean control's value: Empty and Null read as False.
bool FlagOf(const krv::Value& v) { return v.IsEmpty() || v.IsNull() ? false : krv::CBool(v); }

// Whether a kept value fits the control as its value: the kinds the package writes back.
bool FitsControl(const ControlDefinition& d, const krv::Value& v) {
  if (IsTextKind(d.kind)) return v.kind() == Kind::String;
  if (IsFlagKind(d.kind)) return v.kind() == Kind::Boolean;
  // Kinds other than text, flag and MultiPage keep no value, so nothing kept fits them.
  if (d.kind != ControlKind::MultiPage) return false;
  // The file keeps every number as a Double.
  const bool number = v.kind() == Kind::Double || v.kind() == Kind::Long;
  // A value that is not a number becomes -1 and fails the range test. On a three-page MultiPage,
  // Double 1.0 passes (integral, 0 ≤ 1 < 3), while 1.5 fails the floor test and 3 fails the bound.
  const double page = v.kind() == Kind::Long ? v.AsLong() : number ? v.AsDouble() : -1;
  return page == std::floor(page) && page >= 0 && page < static_cast<double>(d.pages.size());
}

// Exposes Unload to the host as a callback; holding the package weakly keeps the callback from
// keeping it alive, and a package that is gone reads as object not set.
class UnloadFormCallback final : public host::Callback {
 public:
  explicit UnloadFormCallback(std::weak_ptr<Forms> forms) : forms_(std::move(forms)) {}
  krv::Value Call(std::span<krv::Value> args) override {
    if (args.empty()) throw RuntimeError(err::kInvalidArgument);
    const auto forms = forms_.lock();
    if (!forms) throw RuntimeError(err::kObjectNotSet);
    // Unload's result, false when QueryClose cancelled, is dropped; the callback returns an empty
    // Value either way.
    forms->Unload(args[0].As<host::Form>());
    return {};
  }

 private:
  std::weak_ptr<Forms> forms_;
};

}  // namespace

std::string_view EventName(FormEvent event) {
  switch (event) {
    case FormEvent::Initialize:
      return "Initialize";
    case FormEvent::QueryClose:
      return "QueryClose";
    case FormEvent::Terminate:
      return "Terminate";
    case FormEvent::Change:
      return "Change";
    case FormEvent::Click:
      return "Click";
    case FormEvent::AfterUpdate:
      return "AfterUpdate";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "";
}

// ---- Control -----------------------------------------------------------------------------

Control::Control(std::weak_ptr<Form> form, const ControlDefinition& d)
    : form_(std::move(form)),
      kind_(d.kind),
      name_(d.name),
      caption_(d.caption),
      group_(d.group),
      style_(d.style),
      items_(d.items),
      visible_(d.visible),
      enabled_(d.enabled),
      back_color_(d.back_color.value_or(IsTextKind(d.kind) ? kWindowBackground : kButtonFace)) {
  // Only the part of the definition's value that matches the kind is read; kinds without a value
  // ignore it. No Change is raised here, so building a control writes nothing back to the
  // workbook.
  if (IsTextKind(kind_)) text_ = krv::ToTextOrEmpty(d.value);
  if (IsFlagKind(kind_)) flag_ = FlagOf(d.value);
  if (kind_ == ControlKind::MultiPage) {
    for (const auto& caption : d.pages) pages_.push_back(std::make_shared<Page>(caption));
    // Empty selects page 0; any other value is converted with CLng.
    page_ = d.value.IsEmpty() ? 0 : krv::CLng(d.value);
  }
}

// Guards each member by kind: a member the kind lacks throws the host error with a message naming
// the control and the member.
void Control::Require(bool applies, const char* member) const {
  if (!applies) {
    throw RuntimeError(err::kHost, name_ + " には " + member + " がありません。");
  }
}

// Events travel through the form to the package; a control whose form is gone raises nothing.
void Control::Raise(FormEvent event) {
  if (const auto form = form_.lock()) form->RaiseControlEvent(name_, event);
}

// An equal text is a no-op with no Change; the false result lets the user actions skip
// AfterUpdate.
bool Control::ChangeText(std::string text) {
  if (text == text_) return false;
  text_ = std::move(text);
  Raise(FormEvent::Change);
  return true;
}

bool Control::ChangeFlag(bool on) {
  if (on == flag_) return false;
  // The partners of an option button are cleared before any handler runs, so that every
  // handler sees the group as it ends up.
  std::vector<std::shared_ptr<Control>> cleared;
  // Only turning an option button on clears partners; turning one off touches no other button.
  if (on && kind_ == ControlKind::OptionButton) {
    if (const auto form = form_.lock()) {
      for (const auto& c : form->controls_) {
        // Partners are other option buttons of the same form with an equal group name, including
        // the empty name.
        if (c.get() != this && c->kind_ == ControlKind::OptionButton && c->group_ == group_ &&
            c->flag_) {
          c->flag_ = false;
          cleared.push_back(c);
        }
      }
    }
  }
  flag_ = on;
  Raise(FormEvent::Change);
  // Setting a box by code clicks it; turning an option button off by code is no click.
  if (on || kind_ != ControlKind::OptionButton) Raise(FormEvent::Click);
  // The cleared partners raise Change last. Choosing B in a group where A was on gives B Change, B
  // Click, then A Change.
  for (const auto& c : cleared) c->Raise(FormEvent::Change);
  return true;
}

// Text kinds give their text, flag kinds a Boolean and MultiPage the selected page; any other kind
// fails Require.
krv::Value Control::Value() {
  if (IsTextKind(kind_)) return krv::Value(text_);
  if (IsFlagKind(kind_)) return krv::Value(flag_);
  Require(kind_ == ControlKind::MultiPage, "Value");
  return krv::Value(page_);
}

void Control::SetValue(const krv::Value& v) {
  if (IsTextKind(kind_)) {
    ChangeText(krv::ToTextOrEmpty(v));
  } else if (IsFlagKind(kind_)) {
    ChangeFlag(FlagOf(v));
  } else {
    Require(kind_ == ControlKind::MultiPage, "Value");
    // The range is 0 to PagesCount()-1. On a three-page MultiPage, 3 raises 380.
    const int32_t page = krv::CLng(v);
    if (page < 0 || page >= PagesCount()) {
      throw RuntimeError(kInvalidPropertyValue,
                         name_ + ": ページ " + std::to_string(page) + " はありません。");
    }
    // Selecting the page already selected raises no Change.
    if (page != page_) {
      page_ = page;
      Raise(FormEvent::Change);
    }
  }
}

std::string Control::Text() {
  Require(IsTextKind(kind_), "Text");
  return text_;
}

void Control::SetText(const std::string& text) {
  Require(IsTextKind(kind_), "Text");
  // Goes through ChangeText, so an equal text raises no Change.
  ChangeText(text);
}

std::string Control::Caption() {
  Require(HasCaption(kind_), "Caption");
  return caption_;
}

void Control::SetCaption(const std::string& caption) {
  Require(HasCaption(kind_), "Caption");
  // Caption changes raise no event.
  caption_ = caption;
}

void Control::AddItem(const krv::Value& item) {
  Require(kind_ == ControlKind::ComboBox, "AddItem");
  // The item is stored as text; the control's text and events are untouched.
  items_.push_back(krv::ToTextOrEmpty(item));
}

void Control::Clear() {
  Require(kind_ == ControlKind::ComboBox, "Clear");
  items_.clear();
  // Afterwards ListIndex reads -1, since the list is empty, while Text keeps its old value.
  if (!text_.empty()) Raise(FormEvent::Change);
}

int32_t Control::ListCount() {
  Require(kind_ == ControlKind::ComboBox, "ListCount");
  return static_cast<int32_t>(items_.size());
}

std::string Control::List(int32_t index) {
  Require(kind_ == ControlKind::ComboBox, "List");
  if (index < 0 || index >= ListCount()) {
    throw RuntimeError(kInvalidListIndex,
                       name_ + ": リストの番号 " + std::to_string(index) + " が不正です。");
  }
  return items_[static_cast<std::size_t>(index)];
}

int32_t Control::ListIndex() {
  Require(kind_ == ControlKind::ComboBox, "ListIndex");
  // The index is derived, not stored: it is the first item equal to the text. With items
  // {"A","B","A"} and text "A" it is 0, and a text not in the list gives -1.
  const auto it = std::find(items_.begin(), items_.end(), text_);
  return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

void Control::SetListIndex(int32_t index) {
  Require(kind_ == ControlKind::ComboBox, "ListIndex");
  // -1 clears the text (raising Change only when it was non-empty) instead of raising an error.
  if (index == -1) {
    ChangeText("");
    return;
  }
  if (index < 0 || index >= ListCount()) {
    throw RuntimeError(kInvalidPropertyValue,
                       name_ + ": リストの番号 " + std::to_string(index) + " が不正です。");
  }
  // The text becomes the item, so ListIndex reads back the first item equal to it.
  ChangeText(items_[static_cast<std::size_t>(index)]);
}

int32_t Control::Style() {
  Require(kind_ == ControlKind::ComboBox, "Style");
  return style_;
}

void Control::SetStyle(int32_t style) {
  Require(kind_ == ControlKind::ComboBox, "Style");
  if (style != host::fmStyleDropDownCombo && style != host::fmStyleDropDownList) {
    throw RuntimeError(kInvalidPropertyValue,
                       name_ + ": Style " + std::to_string(style) + " は使えません。");
  }
  // A switch to the list style keeps the current text, even one not in the list.
  style_ = style;
}

std::string Control::GroupName() {
  Require(kind_ == ControlKind::OptionButton, "GroupName");
  return group_;
}

void Control::SetGroupName(const std::string& group) {
  Require(kind_ == ControlKind::OptionButton, "GroupName");
  // Renaming the group clears no button; exclusion applies only when a button next turns on.
  group_ = group;
}

int32_t Control::PagesCount() {
  Require(kind_ == ControlKind::MultiPage, "Pages");
  return static_cast<int32_t>(pages_.size());
}

host::PageRef Control::Pages(int32_t index) {
  // PagesCount applies the MultiPage check first, so another kind raises the host error rather
  // than 9.
  if (index < 0 || index >= PagesCount()) throw RuntimeError(err::kSubscript);
  return pages_[static_cast<std::size_t>(index)];
}

// Checks in order that the form is shown, the control visible and the control enabled, and reports
// the first that fails. When the package is reachable, Fail records the failure and throws; the
// throw at the end serves only when it is not.
void Control::RequireUser(const char* action) const {
  const auto form = form_.lock();
  std::string why;
  if (!form || !form->Visible()) {
    why = "its form is not shown";
  } else if (!visible_) {
    why = "it is hidden";
  } else if (!enabled_) {
    why = "it is disabled";
  }
  if (why.empty()) return;
  const std::string what = std::string(action) + " on " + name_ + ": " + why;
  if (form) {
    if (const auto forms = form->package_.lock()) forms->Fail(what);
  }
  throw ScriptError(what);
}

void Control::UserType(const std::string& text) {
  RequireUser("UserType");
  // Only a text box or an editable drop-down combo takes typing; a list-style combo is set through
  // UserChoose.
  if (kind_ != ControlKind::TextBox &&
      !(kind_ == ControlKind::ComboBox && style_ == host::fmStyleDropDownCombo)) {
    throw ScriptError("UserType on " + name_ + ": no text can be typed into it");
  }
  // What a control holds may be kept in the workbook file, which holds only UTF-8 texts.
  if (const std::string why = NotUtf8(text, "the text"); !why.empty()) {
    throw ScriptError("UserType on " + name_ + ": " + why +
                      "; the workbook file holds only UTF-8 texts, so the control keeps its text");
  }
  // AfterUpdate follows only a real change, after Change and its handlers have run.
  if (ChangeText(text)) Raise(FormEvent::AfterUpdate);
}

void Control::UserChoose(int32_t index) {
  RequireUser("UserChoose");
  // The combo style is not checked here, so both styles can choose; an index outside the list
  // falls through to the error.
  if (kind_ == ControlKind::ComboBox && index >= 0 && index < ListCount()) {
    if (ChangeText(items_[static_cast<std::size_t>(index)])) Raise(FormEvent::AfterUpdate);
    return;
  }
  // A page choice goes through SetValue, so it raises Change only, never AfterUpdate; a hidden
  // page cannot be chosen.
  if (kind_ == ControlKind::MultiPage && index >= 0 && index < PagesCount() &&
      pages_[static_cast<std::size_t>(index)]->Visible()) {
    SetValue(krv::Value(index));
    return;
  }
  throw ScriptError("UserChoose on " + name_ + ": no choice " + std::to_string(index));
}

void Control::UserChoose(std::string_view item) {
  RequireUser("UserChoose");
  // A non-combo and a missing item give the same error; with repeated texts the first equal item
  // is chosen.
  const auto it = std::find(items_.begin(), items_.end(), item);
  if (kind_ != ControlKind::ComboBox || it == items_.end()) {
    throw ScriptError("UserChoose on " + name_ + ": no item \"" + std::string(item) + "\"");
  }
  // The index overload repeats the user check before any state changes.
  UserChoose(static_cast<int32_t>(it - items_.begin()));
}

void Control::UserClick() {
  RequireUser("UserClick");
  switch (kind_) {
    case ControlKind::CommandButton:
    case ControlKind::Label:
      Raise(FormEvent::Click);
      return;
    case ControlKind::CheckBox:
    case ControlKind::ToggleButton:
      // A click always flips a check box or toggle, so AfterUpdate follows unconditionally after
      // Change and Click.
      ChangeFlag(!flag_);
      Raise(FormEvent::AfterUpdate);
      return;
    case ControlKind::OptionButton:
      // Clicking an option button that is already on changes nothing and raises no event.
      if (ChangeFlag(true)) Raise(FormEvent::AfterUpdate);
      return;
    // Text boxes, combos and MultiPages cannot be clicked.
    default:
      throw ScriptError("UserClick on " + name_ + ": it cannot be clicked");
  }
}

// ---- Form --------------------------------------------------------------------------------

Form::Form(std::weak_ptr<Forms> package, int32_t number, std::string name, std::string caption)
    : package_(std::move(package)),
      number_(number),
      name_(std::move(name)),
      caption_(std::move(caption)),
      back_color_(kButtonFace) {}

// Checks in order: an unloaded form raises the host error, modeless just shows the form, an
// unknown mode is an invalid argument, an already visible form gets 400, and a package that is
// gone is object not set.
void Form::Show(int32_t modal) {
  if (!loaded_) throw RuntimeError(err::kHost, name_ + " はアンロードされています。");
  if (modal == host::vbModeless) {
    visible_ = true;
    return;
  }
  if (modal != host::vbModal) throw RuntimeError(err::kInvalidArgument);
  if (visible_) {
    throw RuntimeError(kAlreadyShown,
                       name_ + " は既に表示されているため、モーダルで表示できません。");
  }
  const auto package = package_.lock();
  if (!package) throw RuntimeError(err::kObjectNotSet);

  // The modal session ends on every path; a script that fails leaves the form hidden, so
  // that nothing waits on it.
  struct Session {
    Form& form;
    // Counting uncaught exceptions at the start lets the destructor tell unwinding from a normal
    // return, even when Show itself runs during another unwinding.
    int exceptions = std::uncaught_exceptions();
    ~Session() {
      form.modal_ = false;
      if (std::uncaught_exceptions() > exceptions) form.visible_ = false;
    }
  };
  // The form is shown and marked modal before the script runs, so the script's RequireUser checks
  // see it shown.
  visible_ = true;
  modal_ = true;
  const Session session{*this};
  package->RunModal(*this);
  // The script must hide or unload the form. When it returns with the form visible, the form is
  // hidden and Fail throws, and Session still clears modal_.
  if (visible_) {
    visible_ = false;
    package->Fail("the modal script of " + name_ + " returned while the form was still shown");
  }
}

// Linear search in definition order, ignoring ASCII case; Create rejects control names equal under
// that rule, so at most one control matches.
std::shared_ptr<workbench::Control> Form::Find(std::string_view name) const {
  for (const auto& c : controls_) {
    if (krv::EqualsIgnoringAsciiCase(c->name_, name)) return c;
  }
  return nullptr;
}

host::ControlRef Form::Controls(std::string_view name) {
  if (auto c = Find(name)) return c;
  throw RuntimeError(err::kSubscript,
                     name_ + " にコントロール " + std::string(name) + " はありません。");
}

workbench::Control& Form::Control(std::string_view name) {
  if (const auto c = Find(name)) return *c;
  const std::string what = name_ + " has no control " + std::string(name);
  // With the package alive, Fail records the failure in ScriptFailures and throws; the throw below
  // serves only when the package is gone.
  if (const auto package = package_.lock()) package->Fail(what);
  throw ScriptError(what);
}

void Form::UserClose() {
  const auto package = package_.lock();
  // A package that is gone and a hidden form both fail; otherwise Close runs QueryClose with
  // vbFormControlMenu, and whether it was cancelled is dropped.
  if (!package || !visible_) {
    const std::string what = "UserClose on " + name_ + ": the form is not shown";
    if (package) package->Fail(what);
    throw ScriptError(what);
  }
  package->Close(*this, host::vbFormControlMenu);
}

void Form::RaiseControlEvent(const std::string& control, FormEvent event) {
  if (const auto package = package_.lock()) package->Raise(*this, control, event);
}

// ---- Forms -------------------------------------------------------------------------------

std::shared_ptr<Forms> Forms::Create(std::vector<FormDefinition> definitions) {
  // Each definition is compared with every earlier one for a repeated number or an exactly equal
  // name. Each control name is compared, ignoring ASCII case, with the earlier ones of the same
  // form.
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    const FormDefinition& d = definitions[i];
    for (std::size_t j = 0; j < i; ++j) {
      if (definitions[j].number == d.number || definitions[j].name == d.name) {
        throw RuntimeError(err::kInvalidArgument, "フォームの定義が重複しています: " + d.name);
      }
    }
    for (std::size_t c = 0; c < d.controls.size(); ++c) {
      for (std::size_t k = 0; k < c; ++k) {
        if (krv::EqualsIgnoringAsciiCase(d.controls[k].name, d.controls[c].name)) {
          throw RuntimeError(err::kInvalidArgument, "コントロールの名前が重複しています: " +
                                                        d.name + "." + d.controls[c].name);
        }
      }
    }
  }
  // The constructor is private, so make_shared cannot reach it. The package must be owned by a
  // shared_ptr before weak_from_this works in New and UnloadCallback.
  std::shared_ptr<Forms> forms(new Forms());
  forms->definitions_ = std::move(definitions);
  return forms;
}

std::shared_ptr<Form> Forms::New(int32_t number) {
  for (const auto& d : definitions_) {
    // Create keeps numbers and names unique, so the name finds the same definition.
    if (d.number == number) return New(std::string_view(d.name));
  }
  throw RuntimeError(err::kCannotCreateObject);
}

const FormDefinition* Forms::Definition(std::string_view name) const {
  // An exact, case-sensitive match, unlike the lookup of controls.
  const auto d = std::find_if(definitions_.begin(), definitions_.end(),
                              [name](const FormDefinition& f) { return f.name == name; });
  return d == definitions_.end() ? nullptr : &*d;
}

std::shared_ptr<Form> Forms::New(std::string_view name) {
  const FormDefinition* d = Definition(name);
  if (d == nullptr) throw RuntimeError(err::kCannotCreateObject);
  // Each New builds a separate instance, so loading one definition twice gives two forms.
  auto form = std::make_shared<Form>(weak_from_this(), d->number, d->name, d->caption);
  form->persistent_ = d->persistent;
  // A persistent form starts from the values its workbook keeps, as from its design.
  const std::shared_ptr<Workbook> book = d->persistent ? book_.lock() : nullptr;
  // A default iterator stands in for no workbook; has_kept guards every use of it.
  const auto kept_form = book ? book->FormValues().find(d->name) : FormControlValues::iterator();
  const bool has_kept = book && kept_form != book->FormValues().end();
  form->controls_.reserve(d->controls.size());
  for (const auto& c : d->controls) {
    if (has_kept) {
      const auto kept = kept_form->second.find(c.name);
      // A kept value that does not fit (wrong kind, or a page the control lacks) is passed over,
      // and the definition's value is used.
      if (kept != kept_form->second.end() && FitsControl(c, kept->second)) {
        ControlDefinition loaded = c;
        loaded.value = kept->second;
        // Controls take the form's weak pointer, so the form must already be a shared_ptr when
        // they are built.
        form->controls_.push_back(std::make_shared<workbench::Control>(form, loaded));
        continue;
      }
    }
    form->controls_.push_back(std::make_shared<workbench::Control>(form, c));
  }
  // The form is registered and Initialize logged before the handler runs, so the handler finds it
  // in LoadedForms.
  loaded_.push_back(form);
  events_.push_back({form->name_, "", FormEvent::Initialize});
  if (handlers_.initialize) handlers_.initialize(form);
  return form;
}

bool Forms::Unload(const host::FormRef& form) {
  const auto f = std::dynamic_pointer_cast<Form>(form);
  // The cast rejects Nothing and forms of other types; the package comparison rejects forms of
  // another Forms.
  if (!f || f->package_.lock().get() != this) throw RuntimeError(err::kObjectNotSet);
  return Close(*f, host::vbFormCode);
}

host::CallbackRef Forms::UnloadCallback() {
  return std::make_shared<UnloadFormCallback>(weak_from_this());
}

bool Forms::Close(Form& form, int16_t close_mode) {
  // Closing an unloaded form succeeds without events, so a second Unload raises nothing.
  if (!form.loaded_) return true;
  const auto keep = form.shared_from_this();  // the handlers may drop the last reference
  // Handlers set cancel by reference; any non-zero value keeps the form loaded and its visibility
  // as it was.
  int16_t cancel = 0;
  events_.push_back({form.name_, "", FormEvent::QueryClose});
  if (handlers_.query_close) handlers_.query_close(keep, cancel, close_mode);
  if (cancel != 0) return false;
  form.visible_ = false;
  // The form is marked unloaded before Terminate, so an Unload from the Terminate handler returns
  // at once.
  form.loaded_ = false;
  events_.push_back({form.name_, "", FormEvent::Terminate});
  if (handlers_.terminate) handlers_.terminate(keep);
  // Removal comes last; keep holds the form alive until Close returns.
  std::erase(loaded_, keep);
  return true;
}

void Forms::QueueModal(std::string form_name, ModalScript script) {
  scripts_.emplace_back(std::move(form_name), std::move(script));
}

void Forms::RunModal(Form& form) {
  if (!scripts_.empty()) {
    // The script leaves the queue before it runs, so a modal Show nested inside it takes the next
    // script.
    auto [name, script] = std::move(scripts_.front());
    scripts_.pop_front();
    // A script queued for another form is still consumed, and Fail throws before it runs.
    if (name != form.name_) {
      Fail(form.name_ + " was shown modally, but the next modal script is for " + name);
    }
    script(form);
  } else if (driver_) {
    driver_(form);
  } else {
    Fail(form.name_ + " was shown modally with no modal script queued");
  }
}

void Forms::Raise(Form& form, const std::string& control, FormEvent event) {
  // Change comes with every change of a value: the moment to keep it, before any handler.
  if (event == FormEvent::Change && form.persistent_) {
    if (const auto book = book_.lock()) {
      // The value is read after the change and stored under the control's own name; a handler's
      // later writes raise their own Change and overwrite it.
      if (const auto c = form.Find(control))
        book->FormValues()[form.name_][c->Name()] = c->Value();
    }
  }
  // The event is logged before the handler runs, so Events keeps the order of raising even when
  // handlers raise more.
  events_.push_back({form.name_, control, event});
  if (handlers_.control) handlers_.control(form.shared_from_this(), control, event);
}

// Every script failure is both recorded and thrown; callers rely on it never returning.
void Forms::Fail(const std::string& what) {
  failures_.push_back(what);
  throw ScriptError(what);
}

}  // namespace krv::workbench
