// workbench/TextFiles.h: the text files the program writes, behind host/FileSystem.h.
//
// CreateTextFile(path) opens the file's own temporary file through workbench/FileReplacement.h
// ("<file>.krv-new", under a lock on "<file>.krv-saving"; what a killed writer left, of any
// user, is removed first): runs that write different files into one folder never meet, a
// second run of the same file is refused (70) while the first writes. PrintLine encodes the
// line from UTF-8 into the code page through iconv and adds CR LF; Commit writes, syncs and
// renames the file over the target, which keeps its permissions (a new file gets 0666 less the
// umask), and syncs the folder. A target that nobody may write is read-only and refused (70),
// as the host refuses it. Any failure before the rename (a character the code page cannot
// hold, a failed write, sync or rename) deletes the temporary file, raises, and leaves the
// target as it was; the file then takes no more lines (52). Dropping a file without Commit
// discards it.
//
// Errors, with the host's numbers: 5 a character the code page cannot hold, naming the line
// (1-based) and the character: "3 行目の文字「한」(U+D55C) は CP932 で書けません。";
// 76 the folder does not exist; 70 no permission, a read-only target, or another run writing
// the file: "書き込みできません。 (/jobs/O6014.txt: 別の実行が書き込み中です)"; 61 the disk is
// full; 57 another write failure, or a failed sync of the folder after the rename (the file
// was replaced); 75 a folder, FIFO, device or socket at the file's name, saying which:
// "パス名が無効です。 (/jobs/O6014.txt: FIFO (名前付きパイプ) です (ファイルではありません))",
// or another failure to create or rename the file; 52 a file already committed, discarded or
// failed.
//
//   workbench::FileSystem files;                      // CP932 unless told otherwise
//   auto out = files.CreateTextFile("/jobs/O6014.txt");
//   out->PrintLine("O6014(ROUGH2)");                  // "O6014(ROUGH2)\r\n"
//   out->Commit();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "host/FileSystem.h"
#include "workbench/FileReplacement.h"

namespace krv::workbench {

/// The encodings of text files. Settings store their names.
enum class CodePage : uint8_t { Cp932, Utf8 };
/// "CP932" (the host's Japanese code page, iconv's WINDOWS-31J), "UTF-8".
std::string_view CodePageName(CodePage code_page);

/// The steps of writing a text file, where tests inject failures.
enum class FileStep : uint8_t { Create, Write, Flush, Rename };
/// Called before the nth (1-based, per file) occurrence of a step; a non-zero errno makes
/// the step fail with it.
using FaultHook = std::function<int(FileStep step, int32_t nth)>;

class Encoder;

/// A file being written: move-only owner of its temporary file.
class TextFile final : public host::TextFile {
 public:
  TextFile(std::string target, std::unique_ptr<FileReplacement> file,
           std::unique_ptr<Encoder> encoder, FaultHook faults);
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() override;

  void PrintLine(const std::string& line) override;
  void Commit() override;
  void Discard() override;

  const std::string& TemporaryPath() const { return file_->TemporaryPath(); }
  int32_t LinesWritten() const { return lines_; }

 private:
  enum class State : uint8_t { Open, Committed, Closed };
  void RequireOpen() const;
  // Deletes the temporary file and raises `error`.
  [[noreturn]] void Fail(int error_number, FileStep step);
  int Fault(FileStep step, int32_t nth) const;

  std::string target_;
  std::unique_ptr<FileReplacement> file_;
  std::unique_ptr<Encoder> encoder_;
  FaultHook faults_;
  State state_ = State::Open;
  int32_t lines_ = 0;
  std::string line_;     // the encoded line, reused
  std::string pending_;  // encoded lines not yet written to the temporary file
};
static_assert(!std::is_copy_constructible_v<TextFile>);  // owns a temporary file: move only

class FileSystem final : public host::FileSystem {
 public:
  FileSystem();

  /// A regular file (or a link to one) exists at path. Links are followed by the rule for
  /// links (runtime/LinkRule.h): behind a link the rule refuses there is nothing, as far as the
  /// program goes, so it asks no question about a file it will not write.
  bool FileExists(const std::string& path) override;
  /// A folder (or a link to one) exists at path, links followed as FileExists follows them.
  bool FolderExists(const std::string& path) override;
  host::TextFileRef CreateTextFile(const std::string& path) override;

  CodePage GetCodePage() const { return code_page_; }
  /// Applies to files created afterwards.
  void SetCodePage(CodePage code_page) { code_page_ = code_page; }
  void SetFaultHook(FaultHook hook) { faults_ = std::move(hook); }

 private:
  CodePage code_page_ = CodePage::Cp932;
  FaultHook faults_;
};

/// The line in the code page, without line end. Raises 5 naming `line_number` and the first
/// character the code page cannot hold (or a byte that is not UTF-8).
std::string EncodeLine(std::string_view utf8, CodePage code_page, int32_t line_number);

}  // namespace krv::workbench
