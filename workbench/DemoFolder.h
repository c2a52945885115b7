// workbench/DemoFolder.h: the folder the demonstration writes into, held open, and the files
// it writes there itself.
//
// The folder is walked once by the rule for links (runtime/LinkRule.h) and held open: the
// user's own links on its path are followed, another user's link in a shared folder with the
// sticky bit is refused in the rule's words. A folder of the path that is missing is made in
// the folder above it, which the walk holds. What the demo makes there afterwards (its database
// files, the NC folder, its report and debug log) is made in the held folder by its descriptor,
// and the paths it hands the library (the menu's cells, the folder browser's answer) are the
// held folder's own: absolute and without links.
//
// A file the demo writes itself (WriteFile) is made new, exclusively and without following a
// link at its name (O_CREAT | O_EXCL | O_NOFOLLOW), in the held folder. One that is there
// already is replaced as the program replaces its files (workbench/FileReplacement.h, walking
// from the held folder's path, which holds no link): the user's own link at its name is
// followed and stays, another user's link in a shared sticky folder is refused, and nothing is
// written or deleted through a link.
//
//   const DemoFolder folder = DemoFolder::Open("/home/me/jobs/demo");  // made when missing
//   folder.WriteFile("report.txt", report);
//   const DemoFolder nc = folder.Subfolder("nc");
#pragma once

#include <ctime>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runtime/LinkRule.h"

namespace krv::workbench {

/// Why the demo cannot use a folder or write one of its files, in one line that names the
/// folder or the file: "the folder <path> cannot be used: <why>", "cannot write <path>: <why>".
/// <why> is the rule's refusal of a link (RefusedLinkText, LinkUse::Write), what stands in the
/// way (ObstacleText), a folder that cannot be made ("cannot make <name> in <path>: <error>")
/// or the system's error ("Not a directory", "Permission denied").
class DemoFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The last change of each regular file of a folder, by name.
using FileTimes = std::map<std::string, timespec>;

class DemoFolder {
 public:
  /// The folder at `path` (absolute), walked by the rule and held; made when missing, with the
  /// missing folders above it (mode 0777 less the umask). Raises DemoFolderError, also when the
  /// user may not make files in it.
  static DemoFolder Open(const std::string& path);

  DemoFolder(DemoFolder&&) noexcept = default;
  DemoFolder& operator=(DemoFolder&&) noexcept = default;
  DemoFolder(const DemoFolder&) = delete;
  DemoFolder& operator=(const DemoFolder&) = delete;

  /// The folder `name` in this one, opened by the rule and held, made when missing. Raises
  /// DemoFolderError, also when the user may not make files in it.
  DemoFolder Subfolder(const std::string& name) const;

  /// Where the folder is: absolute, without links.
  const std::string& Path() const { return path_; }
  /// The path of `name` in the folder.
  std::string PathOf(const std::string& name) const;
  /// The held folder (O_PATH), for openat, unlinkat, ...
  int Descriptor() const { return fd_.get(); }

  /// Writes `bytes` as the file `name` of the folder and syncs it: a new file made exclusively,
  /// one that is there replaced (see above). Raises DemoFolderError "cannot write <path>: ...";
  /// a new file is then removed again, a replaced one left as it was.
  void WriteFile(const std::string& name, std::string_view bytes) const;

  /// The regular files of the folder and their last change; a link is no regular file here.
  FileTimes Files() const;
  /// The bytes of the regular file `name` of the folder, never read through a link; empty
  /// when there is no such file.
  std::string ReadFile(const std::string& name) const;

 private:
  DemoFolder(FileDescriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
  // Open and Subfolder without the line's head and the check that files may be made: each
  // raises DemoFolderError with the reason alone.
  static DemoFolder Reach(const std::string& path);
  DemoFolder Enter(const std::string& name) const;
  // Raises DemoFolderError with the system's reason when the user may not make files here.
  void CheckWritable() const;

  FileDescriptor fd_;
  std::string path_;
};
static_assert(!std::is_copy_constructible_v<DemoFolder>);  // holds the folder open: move only

}  // namespace krv::workbench
