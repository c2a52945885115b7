/*
 * Answers the host's file dialogs and the shell's folder browser from a queue held by
 * ScriptedDialogs. ScriptedFileDialog and ScriptedShell hold only a weak reference to that owner.
 * Each Show or BrowseForFolder locks it, takes the next answer through Answer, which records the
 * call, and then reports what came back through Returned, which writes onto that same last record.
 * The folder browser also passes its answer through ChooseWithin, which checks the resolved path
 * against the resolved root but hands back the path with its links kept.
 */
#include "workbench/Dialogs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "host/Constants.h"
#include "runtime/Errors.h"
#include "workbench/Script.h"

namespace krv::workbench {

namespace fs = std::filesystem;

namespace {

// "/a/b/" and "/a/b" are the same folder.
fs::path WithoutTrailingSeparator(fs::path p) {
  // Only a trailing separator leaves no filename. "/" alone has no relative path, so it is kept as
  // it is.
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

// Where a path leads: ".." resolved and every symbolic link followed. The first pass resolves
// the existing part and folds ".." in the rest lexically; that can land on an existing link
// again ("root/missing/../link"), which the second pass, on a path without "..", resolves.
// Nothing, with `ec` saying why, when the path cannot be resolved.
std::optional<fs::path> Canonical(const fs::path& p, std::error_code& ec) {
  fs::path once = fs::weakly_canonical(p, ec);
  if (ec) return std::nullopt;
  fs::path twice = fs::weakly_canonical(once, ec);
  if (ec) return std::nullopt;
  return WithoutTrailingSeparator(std::move(twice));
}

}  // namespace

namespace {

// The folder `chosen` names within `root`, or why the browser refuses it; `error` when it
// cannot open the path chosen, which its own box names.
struct FolderChoice {
  std::optional<std::string> folder;
  std::string refusal;
  int error = 0;
};

FolderChoice ChooseWithin(const std::string& root, const std::string& chosen) {
  if (root.empty() || chosen.empty()) return {std::nullopt, "no folder is named"};
  std::error_code root_error;
  const auto base = Canonical(fs::path(root), root_error);
  // The reason is reported, but error stays 0, so no box of the browser's own is shown for an
  // unresolvable root.
  if (!base) return {std::nullopt, root + " cannot be resolved: " + root_error.message()};
  fs::path wanted(chosen);
  // Joined to root as given, not to the resolved base, so the returned path keeps the root's own
  // spelling and links.
  if (wanted.is_relative()) wanted = fs::path(root) / wanted;
  // The path handed back, with its links: whoever uses it meets them and applies the rule for
  // links (runtime/LinkRule.h). Only where it leads is tested against the root.
  wanted = WithoutTrailingSeparator(wanted.lexically_normal());
  std::error_code why;
  const auto folder = Canonical(wanted, why);
  // Only here is the system error code carried out, and that code is what makes the browser show
  // its own box.
  if (!folder) return {std::nullopt, chosen + " cannot be opened: " + why.message(), why.value()};
  const std::string outside = chosen + " lies outside the folder the browser was opened at, " +
                              root + ": it offers only that folder and the folders in it";
  auto f = folder->begin();
  // Compares whole path components, not characters. With base /jobs, the folder /jobsx differs in
  // its last component and is refused, while /jobs/nc matches. A folder equal to base passes, so
  // the root itself may be chosen.
  for (auto b = base->begin(); b != base->end(); ++b, ++f) {
    if (f == folder->end() || *f != *b) return {std::nullopt, outside};
  }
  std::error_code ec;
  // Only an existing non-directory is refused; a path that does not exist passes this test. Errors
  // from exists are kept in ec and do not throw.
  if (fs::exists(*folder, ec) && !fs::is_directory(*folder, ec))
    return {std::nullopt, chosen + " is a file: the folder browser offers only folders"};
  return {wanted.generic_string(), {}};
}

}  // namespace

std::optional<std::string> FolderWithin(const std::string& root, const std::string& chosen) {
  return ChooseWithin(root, chosen).folder;
}

std::string BrowserBoxText(const std::string& path, int error) {
  const std::string text = "フォルダー " + path + " を開けません: ";
  // ELOOP gets a wording of its own; every other code uses the system's text for it.
  if (error == ELOOP) {
    return text + "シンボリックリンクが循環しているか、たどるリンクが多すぎます (" +
           std::strerror(error) + ")";
  }
  return text + std::strerror(error);
}

class ScriptedFileDialog final : public host::FileDialog {
 public:
  ScriptedFileDialog(std::weak_ptr<ScriptedDialogs> dialogs, int32_t type)
      : dialogs_(std::move(dialogs)),
        type_(type),
        allow_multi_select_(type == host::msoFileDialogOpen) {}

  std::string Title() override { return title_; }
  void SetTitle(const std::string& title) override { title_ = title; }
  bool AllowMultiSelect() override { return allow_multi_select_; }
  void SetAllowMultiSelect(bool allow) override { allow_multi_select_ = allow; }
  std::string InitialFileName() override { return initial_; }
  void SetInitialFileName(const std::string& path) override { initial_ = path; }

  int32_t Show() override {
    const auto dialogs = dialogs_.lock();
    // The dialog does not keep its ScriptedDialogs alive. Using it once that object is gone raises
    // the object-not-set error.
    if (!dialogs) throw RuntimeError(err::kObjectNotSet);
    // Cleared before Answer, so when Answer throws for a missing answer, no earlier selection
    // stays readable.
    selected_.clear();
    DialogCall call;
    call.kind = type_ == host::msoFileDialogOpen ? DialogKind::FileOpen : DialogKind::FolderPicker;
    call.title = title_;
    call.initial = initial_;
    call.allow_multi_select = allow_multi_select_;
    auto chosen = dialogs->Answer(std::move(call));
    // A folder picker, or a file dialog without multiple selection, returns one path.
    const bool several = type_ == host::msoFileDialogOpen && allow_multi_select_;
    // Extra paths are dropped, not refused: three paths queued by ChooseSeveral for a folder
    // picker yield only the first.
    if (!several && chosen.size() > 1) chosen.resize(1);
    selected_ = chosen;
    // Must come after Answer, which appended the record this writes into.
    dialogs->Returned(std::move(chosen));
    // An empty answer, as queued by Cancel, reads as a cancel.
    return selected_.empty() ? host::kDialogCancelled : host::kDialogChosen;
  }

  int32_t SelectedItemsCount() override { return static_cast<int32_t>(selected_.size()); }

  std::string SelectedItems(int32_t index) override {
    // The index is 1-based, from 1 to SelectedItemsCount; 0 or a value past the count raises
    // invalid argument.
    if (index < 1 || index > SelectedItemsCount()) throw RuntimeError(err::kInvalidArgument);
    return selected_[static_cast<std::size_t>(index - 1)];
  }

 private:
  std::weak_ptr<ScriptedDialogs> dialogs_;
  int32_t type_;
  std::string title_;
  bool allow_multi_select_;
  std::string initial_;
  std::vector<std::string> selected_;
};

namespace {

// Folder, Items and Item each return the same shared object on every call, built once from the one
// chosen path.
class ChosenItem final : public host::FolderItem {
 public:
  explicit ChosenItem(std::string path) : path_(std::move(path)) {}
  std::string Path() override { return path_; }

 private:
  std::string path_;
};

class ChosenItems final : public host::FolderItems {
 public:
  explicit ChosenItems(std::string path) : item_(std::make_shared<ChosenItem>(std::move(path))) {}
  host::FolderItemRef Item() override { return item_; }

 private:
  host::FolderItemRef item_;
};

class ChosenFolder final : public host::Folder {
 public:
  explicit ChosenFolder(std::string path)
      : items_(std::make_shared<ChosenItems>(std::move(path))) {}
  host::FolderItemsRef Items() override { return items_; }

 private:
  host::FolderItemsRef items_;
};

}  // namespace

class ScriptedShell final : public host::ShellApplication {
 public:
  explicit ScriptedShell(std::weak_ptr<ScriptedDialogs> dialogs) : dialogs_(std::move(dialogs)) {}

  // The window handle is ignored, and only the first path of the answer is considered.
  host::FolderRef BrowseForFolder(int32_t /*hwnd*/, const std::string& prompt, int32_t options,
                                  const std::string& root) override {
    const auto dialogs = dialogs_.lock();
    if (!dialogs) throw RuntimeError(err::kObjectNotSet);
    DialogCall call;
    call.kind = DialogKind::BrowseForFolder;
    call.title = prompt;
    call.initial = root;
    call.options = options;
    const auto chosen = dialogs->Answer(std::move(call));
    if (chosen.empty()) {
      dialogs->Returned({});
      return nullptr;
    }
    const FolderChoice choice = ChooseWithin(root, chosen.front());
    if (!choice.folder) {
      // A refusal is recorded as returning nothing, with refused set. Its reason is appended to
      // refusals_, so the reasons stay in the same order as the refused calls.
      dialogs->Returned({}, /*refused=*/true);
      dialogs->refusals_.push_back("choose " + chosen.front() + ": " + choice.refusal);
      // A path it cannot open the browser names in a box of its own, before it returns
      // Nothing: the program's own box after that knows only of a cancel.
      if (const auto boxes = dialogs->boxes_.lock(); boxes && choice.error != 0)
        boxes->MsgBox(BrowserBoxText(chosen.front(), choice.error), host::vbCritical,
                      std::string(kBrowserBoxTitle));
      return nullptr;
    }
    dialogs->Returned({*choice.folder});
    // The folded path with its links kept, not the resolved one, goes back to the caller.
    return std::make_shared<ChosenFolder>(*choice.folder);
  }

 private:
  std::weak_ptr<ScriptedDialogs> dialogs_;
};

namespace {

void RequireUtf8Path(const std::string& path) {
  if (const std::string why = NotUtf8(path, "the path"); !why.empty()) {
    throw ScriptError("choose " + path + ": " + why +
                      "; a chosen path goes into a cell as a text, and the workbook file holds "
                      "only UTF-8 texts: choose a path that is UTF-8");
  }
}

}  // namespace

void ScriptedDialogs::Choose(std::string path) {
  RequireUtf8Path(path);
  answers_.push_back({std::move(path)});
}

void ScriptedDialogs::ChooseSeveral(std::vector<std::string> paths) {
  for (const std::string& path : paths) RequireUtf8Path(path);
  // Every path is checked before any is queued, so one bad path leaves the queue unchanged.
  answers_.push_back(std::move(paths));
}

std::shared_ptr<ScriptedDialogs> ScriptedDialogs::Create() {
  // The constructor is private, so make_shared cannot reach it. The object must be owned by a
  // shared_ptr for weak_from_this to work in the dialogs it hands out.
  return std::shared_ptr<ScriptedDialogs>(new ScriptedDialogs());
}

host::FileDialogRef ScriptedDialogs::FileDialog(int32_t type) {
  if (type == host::msoFileDialogOpen) {
    // Created on the first request and reused after that, so SelectedItems from an earlier Show
    // stays readable through a later FileDialog call.
    if (!open_dialog_) open_dialog_ = std::make_shared<ScriptedFileDialog>(weak_from_this(), type);
    return open_dialog_;
  }
  if (type == host::msoFileDialogFolderPicker) {
    if (!folder_dialog_) {
      folder_dialog_ = std::make_shared<ScriptedFileDialog>(weak_from_this(), type);
    }
    return folder_dialog_;
  }
  throw RuntimeError(err::kInvalidArgument);
}

std::function<host::FileDialogRef(int32_t)> ScriptedDialogs::FileDialogFactory() {
  // Captures only a weak reference, so the factory does not keep the dialogs alive; once they are
  // gone, it raises the object-not-set error.
  return [weak = weak_from_this()](int32_t type) -> host::FileDialogRef {
    const auto dialogs = weak.lock();
    if (!dialogs) throw RuntimeError(err::kObjectNotSet);
    return dialogs->FileDialog(type);
  };
}

host::ShellApplicationRef ScriptedDialogs::Shell() {
  // Returns a new shell on each call; all of them share this object's queue and records.
  return std::make_shared<ScriptedShell>(weak_from_this());
}

std::vector<std::string> ScriptedDialogs::Answer(DialogCall call) {
  // With no answer queued, the call is still recorded as unanswered and counted before ScriptError
  // is raised. The title is read back from the record because `call` has already been moved.
  if (answers_.empty()) {
    call.answered = false;
    calls_.push_back(std::move(call));
    ++unanswered_;
    throw ScriptError("dialog \"" + calls_.back().title + "\" opened with no answer queued");
  }
  calls_.push_back(std::move(call));
  // Answers are taken first in, first out.
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

void ScriptedDialogs::Returned(std::vector<std::string> chosen, bool refused) {
  // Writes onto the most recent record. calls_ is never empty here, because every caller runs
  // Answer first.
  calls_.back().chosen = std::move(chosen);
  calls_.back().refused = refused;
}

}  // namespace krv::workbench
