// host/FileSystem.h: the text files the program writes (NC programs) and the existence test.
//
// A text file is written to a temporary file beside the target and renamed over the target by
// Commit, so that a failed export never truncates an existing file; dropping an uncommitted
// file deletes the temporary. Lines end with CR LF (the last line too) and are encoded in the
// configured code page (CP932 by default); a character the code page cannot hold raises an
// error naming the line and the character, never writes "?".
#pragma once

#include <cstdint>
#include <string>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

class FileSystem : public krv::Object {
 public:
  /// Dir(path) <> "": the file exists.
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool FolderExists(const std::string& path) = 0;
  /// Open path For Output: creates the pending file; the target is untouched until Commit.
  virtual TextFileRef CreateTextFile(const std::string& path) = 0;
};

class TextFile : public krv::Object {
 public:
  /// Print # line: the line and CR LF.
  virtual void PrintLine(const std::string& line) = 0;
  /// Close: renames the written file over the target.
  virtual void Commit() = 0;
  /// Abandons the file; the target stays as it was. Also done on destruction without Commit.
  virtual void Discard() = 0;
};

}  // namespace krv::host
