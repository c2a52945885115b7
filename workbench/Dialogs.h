// workbench/Dialogs.h: the file dialogs and the shell's folder browser, answered from a
// script.
//
// One queue of answers serves every dialog in the order the program opens them: a path, several
// paths or Cancel. Every call is recorded (kind, title or prompt, initial name or root, what it
// returned). A dialog that opens with no answer queued is recorded and raises ScriptError.
//
// Every dialog returns a path as it was chosen, its symbolic links kept: the program that
// opens or writes there meets each link and applies the rule for links (runtime/LinkRule.h),
// which a path with its links already followed would hide from it.
//
// The folder browser ("Shell.Application" BrowseForFolder) returns only the root or a folder
// below it. The scripted path (relative paths are taken from the root) has "." and ".." folded
// by name, as a shell's cd folds them, and is returned so; where it leads, with every link
// followed, is what must lie within the root (the root resolved the same way). A path that
// leads outside the root, or names a file, is refused: the browser returns Nothing as if
// cancelled and the call is recorded as refused, with the reason (Refusals), which the script
// runner reports. A path the browser cannot open (its links lead round in a loop, a folder on
// the way may not be searched) is refused so too, after a box of the browser's own that names
// it and the cause, as a real browser shows it (BrowserBoxText); the box goes to the responder
// given by ShowBoxesThrough, where there is one.
//
//   auto dialogs = ScriptedDialogs::Create();
//   dialogs->Choose("/jobs/nc");                                 // the next dialog's answer
//   auto folder = dialogs->Shell()->BrowseForFolder(0, "...", 17, "/jobs");
//   folder->Items()->Item()->Path();                             // "/jobs/nc"
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/Dialogs.h"
#include "host/MessageBox.h"

namespace krv::workbench {

enum class DialogKind : uint8_t { FileOpen, FolderPicker, BrowseForFolder };

/// One dialog as it was opened.
struct DialogCall {
  DialogKind kind = DialogKind::FileOpen;
  /// FileDialog.Title, or the browser's prompt.
  std::string title;
  /// FileDialog.InitialFileName, or the browser's root.
  std::string initial;
  bool allow_multi_select = false;
  /// The browser's options (17: folders only, with an edit box).
  int32_t options = 0;
  /// What the dialog returned; empty when cancelled, refused or unanswered.
  std::vector<std::string> chosen;
  bool answered = true;
  /// The browser refused the scripted folder (outside its root, or a file).
  bool refused = false;
};

/// `chosen` (taken from `root` when relative) with "." and ".." folded by name and its links
/// kept, when it leads to `root` or a folder below it (both with ".." and symbolic links
/// resolved); nullopt otherwise, or when it names an existing file. Paths in "/" form.
std::optional<std::string> FolderWithin(const std::string& root, const std::string& chosen);

/// The title and the text of the folder browser's box for a path it cannot open, `error` why
/// (style vbCritical, OK):
///   "フォルダー <path> を開けません: シンボリックリンクが循環しているか、たどるリンクが多すぎます
///    (Too many levels of symbolic links)" for ELOOP, else "フォルダー <path> を開けません:
///    <the system's text>".
inline constexpr const char* kBrowserBoxTitle = "フォルダーの参照";
std::string BrowserBoxText(const std::string& path, int error);

class ScriptedDialogs final : public std::enable_shared_from_this<ScriptedDialogs> {
 public:
  static std::shared_ptr<ScriptedDialogs> Create();

  // ---- Answers, in the order the dialogs open -------------------------------------------
  /// A path that is not UTF-8 raises ScriptError naming it: the program keeps a chosen path as
  /// a text, in a cell, and the workbook file holds only UTF-8 texts.
  void Choose(std::string path);
  /// Several files; a dialog that does not allow several keeps the first.
  void ChooseSeveral(std::vector<std::string> paths);
  void Cancel() { answers_.emplace_back(); }
  std::size_t PendingAnswers() const { return answers_.size(); }

  // ---- The dialogs ------------------------------------------------------------------------
  /// Application.FileDialog(type): one dialog per type, as the host keeps it, so a later call
  /// still sees the last SelectedItems. Another type → 5.
  host::FileDialogRef FileDialog(int32_t type);
  /// For workbench::Application::SetFileDialogFactory.
  std::function<host::FileDialogRef(int32_t)> FileDialogFactory();
  /// The "Shell.Application" object.
  host::ShellApplicationRef Shell();
  /// Where the folder browser shows its own boxes (the application, which passes each to its
  /// answerer); without one it shows none.
  void ShowBoxesThrough(std::weak_ptr<host::MessageBoxResponder> boxes) { boxes_ = std::move(boxes); }

  /// Every call, in order.
  const std::vector<DialogCall>& Calls() const { return calls_; }
  /// Calls that came when no answer was queued.
  int32_t Unanswered() const { return unanswered_; }
  /// For each refused choice of the folder browser, why: "choose <path>: <path> lies outside
  /// the folder the browser was opened at, <root>: it offers only that folder and the folders
  /// in it", "choose <path>: <path> is a file: the folder browser offers only folders",
  /// "choose <path>: <path> cannot be opened: Too many levels of symbolic links".
  const std::vector<std::string>& Refusals() const { return refusals_; }

 private:
  friend class ScriptedFileDialog;
  friend class ScriptedShell;
  ScriptedDialogs() = default;
  // Records the call and returns its answer; ScriptError when none is queued.
  std::vector<std::string> Answer(DialogCall call);
  // Records what the last call returned.
  void Returned(std::vector<std::string> chosen, bool refused = false);

  std::deque<std::vector<std::string>> answers_;
  std::vector<DialogCall> calls_;
  int32_t unanswered_ = 0;
  std::vector<std::string> refusals_;
  host::FileDialogRef open_dialog_;
  host::FileDialogRef folder_dialog_;
  std::weak_ptr<host::MessageBoxResponder> boxes_;
};

}  // namespace krv::workbench
