// host/Dialogs.h: the file dialogs and the shell's folder browser.
//
// Application::FileDialog(msoFileDialogOpen | msoFileDialogFolderPicker) gives a FileDialog;
// the folder browser is the "Shell.Application" automation object. Paths use "/".
#pragma once

#include <cstdint>
#include <string>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

class FileDialog : public krv::Object {
 public:
  virtual std::string Title() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual bool AllowMultiSelect() = 0;
  virtual void SetAllowMultiSelect(bool allow) = 0;
  virtual std::string InitialFileName() = 0;
  virtual void SetInitialFileName(const std::string& path) = 0;
  /// kDialogChosen (-1) when something was chosen, kDialogCancelled (0) otherwise.
  virtual int32_t Show() = 0;
  /// SelectedItems.Count and SelectedItems(i), 1-based; out of range → 5.
  virtual int32_t SelectedItemsCount() = 0;
  virtual std::string SelectedItems(int32_t index) = 0;
};

/// "Shell.Application".
class ShellApplication : public krv::Object {
 public:
  /// BrowseForFolder(hwnd, prompt, options, root): the chosen folder, or nullptr (Nothing)
  /// when cancelled. Only `root` or a folder below it can be chosen (after canonicalisation:
  /// ".." and symbolic links do not lead out of it).
  virtual FolderRef BrowseForFolder(int32_t hwnd, const std::string& prompt, int32_t options,
                                    const std::string& root) = 0;
};

/// A folder chosen in the browser; its path is Folder.Items.Item.Path.
class Folder : public krv::Object {
 public:
  virtual FolderItemsRef Items() = 0;
};

class FolderItems : public krv::Object {
 public:
  /// Item() without index: the folder itself.
  virtual FolderItemRef Item() = 0;
};

class FolderItem : public krv::Object {
 public:
  virtual std::string Path() = 0;
};

}  // namespace krv::host
