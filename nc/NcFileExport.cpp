/*
 * Writes the main program sheet, and each coordinate program column that is not a tooth-alignment
 * program, to its own text file in a folder the user picks. Both export commands follow the same
 * order. They reset exportCancelled, make sure the form is shown and refuse a sheet with no
 * program. They then set exportMode, call ChooseNcFolder, read the three toggle settings and the
 * extension box, and call WriteProgramFile. The shared module state carries the mode, the cancel
 * flag and the chosen folder from ChooseNcFolder to the writes. A write that fails ends the
 * command before any sheet is selected or hidden.
 */
#include "nc/NcFileExport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/Documents.h"
#include "frame/Host.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Dialogs.h"
#include "host/FileSystem.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"
#include "nc/NcOutputForm.h"
#include "nc/NcOutputSettings.h"
#include "nc/NcWordReader.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::nc {

NcFileExportModule nc_file_export;

namespace {

NcFileExportModule& M() { return nc_file_export; }

constexpr std::string_view kMainSheetTab = "ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ";
constexpr std::string_view kCoordSheetTab = "座標情報NCﾌﾟﾛｸﾞﾗﾑ";

host::ControlRef Control(std::string_view name) {
  return NcOutputFormInstance()->Controls(name);
}
// WriteProgramFile compares these texts against "True" to decide the leading "%", the trailing "%"
// and the "O" prefix.
std::string Setting(std::string_view toggle) {
  return IsOn(Control(toggle)->Value()) ? "True" : "False";
}

// Checks byte by byte against an ASCII list, so any byte of a multibyte character fails. An empty
// string passes, which is why IsSafeFileName tests an empty name on its own.
bool SafeChars(const std::string& s) {
  for (const char c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

/// The form opened first when it is not shown.
void EnsureFormShown() {
  if (!NcOutputFormInstance()->Visible()) ShowNcOutputForm();
}

}  // namespace

std::string UnusableFileNameMessage(const std::string& name, const std::string& extension) {
  return "ファイル名「" + name + "." + extension + "」は使えません。\r\n" +
         std::string(kAbortMessage);
}

bool IsSafeFileName(const std::string& name, const std::string& extension) {
  // "." and ".." are made only of allowed characters, so they are refused here by name; they would
  // point at the folder itself or its parent.
  if (name.empty() || name == "." || name == "..") return false;
  return SafeChars(name) && SafeChars(extension);
}

Value ParseProgramNumber(const std::string& line, const std::string& letter) {
  const Value word = GetNcWord(line, letter, "value");
  // An empty word text becomes an Empty Value, so callers can test for "no number" without
  // comparing strings.
  if (ToTextOrEmpty(word).empty()) return Value();
  return word;
}

std::string ProgramNameOfHeader(const std::string& header) {
  if (header.starts_with("O")) return ToTextOrEmpty(ParseProgramNumber(header, "O"));
  // Every ";" is removed, not only the leading one: ";GEAR;1" gives "GEAR1".
  if (header.starts_with(";")) {
    std::string out;
    for (const char c : header)
      if (c != ';') out += c;
    return out;
  }
  return {};
}

bool IsAlignmentProgramHeader(const std::string& header) {
  const std::string names[] = {ToText(Control("TextBox_C_CENT_ROUGH2")->Value()),
                               ToText(Control("TextBox_C_CENT_ROUGH1")->Value()),
                               ToText(Control("TextBox_C_CENT_FINISH")->Value())};
  // The header is rebuilt as "O" plus its parsed number and compared as exact text with the three
  // boxes, so a box matches only when it holds that same text.
  std::string program;
  if (header.starts_with("O")) {
    program = "O" + ToTextOrEmpty(ParseProgramNumber(header, "O"));
  } else if (header.starts_with(";")) {
    program = ProgramNameOfHeader(header);
  }
  for (const std::string& n : names)
    if (n == program) return true;
  return false;
}

bool IsAlignmentProgramColumn(int16_t& row, int16_t& column) {
  // row and column are taken by reference but only read.
  const host::WorksheetRef ws = frame::Document(frame::doc::wsCoordNcProgram);
  return IsAlignmentProgramHeader(ToText(ws->Cells(row, column)->GetValue()));
}

void ChooseNcFolder() {
  std::string prompt;
  if (M().exportMode == "main") prompt = kMainFolderPrompt;
  if (M().exportMode == "position") prompt = kCoordFolderPrompt;
  const auto shell =
      std::dynamic_pointer_cast<host::ShellApplication>(frame::CreateObjectViaHost("Shell.Application", ""));
  if (!shell) throw RuntimeError(429);
  const host::FolderRef folder =
      shell->BrowseForFolder(0, prompt, host::kBifReturnOnlyFsDirs + host::kBifEditBox,
                             frame::ThisWorkbook()->Path());
  // Cancelling yields no folder. The message is shown and exportCancelled is set, and exportFolder
  // keeps its earlier value, which the callers never reach because they test the flag first.
  if (!folder) {
    frame::MsgBox(std::string(kAbortMessage), 16);
    M().exportCancelled = true;
    return;
  }
  M().exportFolder = Value(folder->Items()->Item()->Path());
}

namespace {

/// WriteNcFile; false when the file could not be written (the box shown), so that the
/// command stops there.
bool WriteProgramFile(const Value& folder, const std::string& sheetName, int32_t row,
                      int32_t column, const std::string& percentFirst,
                      const std::string& percentLast, const std::string& prefixO,
                      const std::string& extension) {
  const host::WorksheetRef ws = frame::App().Worksheets(sheetName);
  const std::string header = ToText(ws->Cells(row, column)->GetValue());
  const std::string bare = ProgramNameOfHeader(header);
  // Example: header "O6011" with prefix "True" gives bare "6011" and name "O6011"; with ";ABC" and
  // prefix "False" the name is "ABC".
  const std::string name = (prefixO == "True" ? "O" : "") + bare;
  const std::string dir = ToText(folder);
  // The refusal comes before anything is asked or written; the name itself must be sound
  // (the "O" alone is no name).
  bool usable = IsSafeFileName(bare, extension) && IsSafeFileName(name, extension);
  std::string path;
  if (usable) {
    // The file must lie directly in the chosen folder.
    namespace fs = std::filesystem;
    std::string base_text = dir;
    while (base_text.size() > 1 && base_text.ends_with("/")) base_text.pop_back();
    const fs::path base = fs::path(base_text).lexically_normal();
    const fs::path full = (base / (name + "." + extension)).lexically_normal();
    // An empty folder text is refused. Otherwise the normalised file path must have the normalised
    // folder as its direct parent.
    usable = !base_text.empty() && full.parent_path() == base;
    path = full.string();
  }
  if (!usable) {
    frame::MsgBox(UnusableFileNameMessage(name, extension), 16);
    // Returns true, so a refused name skips only this file and the coordinate export goes on with
    // the next column.
    return true;
  }
  const host::FileSystemRef files = frame::App().FileSystem();
  if (!files) throw RuntimeError(91);
  if (files->FileExists(path)) {
    // 36 asks Yes/No with a question icon; any answer other than Yes skips this file and the
    // command continues.
    const int32_t answer =
        frame::MsgBox(name + " は既に存在します。\r\n上書きしますか？", 36, std::string());
    if (answer != host::vbYes) {
      frame::MsgBox(name + " の上書きを中止しました。", 16);
      return true;
    }
  }
  // The program lines in one read, from the header down to the column's last used cell.
  std::vector<std::string> lines;
  if (percentFirst == "True") lines.emplace_back("%");
  // The last used cell is found upward from the sheet's bottom row, so empty cells between the
  // header and that cell become empty lines.
  const int32_t last = ws->Cells(ws->RowsCount(), column)->End(host::xlUp)->Row();
  if (last >= row) {
    const Value block = ws->Range(ws->Cells(row, column), ws->Cells(last, column))->GetValue();
    // A range of a single cell (a header with nothing below it) returns a scalar rather than an
    // array, hence the two branches.
    if (block.IsArray()) {
      const Array& a = block.AsArray();
      for (int32_t r = 1; r <= a.Extent(1); ++r) lines.push_back(ToTextOrEmpty(a(r, 1)));
    } else {
      lines.push_back(ToTextOrEmpty(block));
    }
  }
  if (percentLast == "True") lines.emplace_back("%");
  // Every failure of the file itself (no folder, a folder at its name, no permission, a failed
  // write, sync or rename, a character the code page cannot hold) is shown with its cause;
  // the file is discarded and an existing one stays as it was.
  host::TextFileRef file;
  try {
    file = files->CreateTextFile(path);
    for (const std::string& line : lines) file->PrintLine(line);
    file->Commit();
  } catch (const RuntimeError& e) {
    // file is tested first because CreateTextFile itself may have thrown before any file existed.
    if (file) file->Discard();
    frame::MsgBox(e.description() + "\r\n" + std::string(kAbortMessage), 16);
    return false;
  }
  frame::MsgBox(name + " を作成しました。", 64);
  return true;
}

}  // namespace

void WriteNcFile(Value& folder, std::string& sheetName, int16_t& row, int16_t& column,
                 std::string& percentFirst, std::string& percentLast, std::string& prefixO,
                 std::string& extension) {
  // Forwards the arguments unchanged to WriteProgramFile.
  WriteProgramFile(folder, sheetName, row, column, percentFirst, percentLast, prefixO, extension);
}

std::string NoProgramMessage(std::string_view program) {
  return std::string(program) + "が作成されていません。\r\n" + std::string(kCreateButtonLine) +
         "\r\n" + std::string(kAbortMessage);
}

void ExportMainNcProgram() {
  M().exportCancelled = false;
  EnsureFormShown();
  // An empty B3 means no main program exists yet; this is refused before any folder is asked for.
  if (IsBlank(frame::App().Worksheets(kMainSheetTab)->Cells(3, 2)->GetValue())) {
    frame::MsgBox(NoProgramMessage(kMainProgramName), 16);
    return;
  }
  M().exportMode = "main";
  ChooseNcFolder();
  if (M().exportCancelled) return;
  std::string first = Setting("ToggleButton1"), last = Setting("ToggleButton2"),
              prefix = Setting("ToggleButton3");
  std::string extension = ToTextOrEmpty(Control("ComboBox14")->Value());
  // A file that could not be written ends the command: the sheets stay as they are.
  if (!WriteProgramFile(M().exportFolder, std::string(kMainSheetTab), 3, 2, first, last, prefix,
                        extension))
    return;
  const host::WorksheetRef coord = frame::Document(frame::doc::wsCoordNcProgram);
  // After the write, the coordinate sheet is selected when it is visible, otherwise the adjustment
  // sheet, and only then is the main sheet hidden.
  if (coord->Visible() == host::xlSheetVisible) {
    coord->Select();
  } else {
    frame::Document(frame::doc::wsAdjustNcOutput)->Select();
  }
  frame::Document(frame::doc::wsMainNcProgram)->SetVisible(host::xlSheetHidden);
}

void ExportCoordNcPrograms() {
  M().exportCancelled = false;
  EnsureFormShown();
  const host::WorksheetRef ws = frame::App().Worksheets(kCoordSheetTab);
  // The last used column of row 2 is found leftward from the sheet's last column.
  const int32_t last_column = ws->Cells(2, ws->ColumnsCount())->End(host::xlToLeft)->Column();
  bool any = false;
  // Program headers sit in the even columns B, D, F…; the scan stops at the first header found.
  // Example: with last_column 7, columns 2, 4 and 6 are tested.
  for (int32_t c = 2; c <= last_column && !any; c += 2) any = !IsBlank(ws->Cells(2, c)->GetValue());
  if (!any) {
    frame::MsgBox(NoProgramMessage(kCoordProgramName), 16);
    return;
  }
  M().exportMode = "position";
  ChooseNcFolder();
  if (M().exportCancelled) return;
  std::string first = Setting("ToggleButton1"), last = Setting("ToggleButton2"),
              prefix = Setting("ToggleButton3");
  std::string extension = ToTextOrEmpty(Control("ComboBox15")->Value());
  for (int32_t c = 2; c <= last_column; c += 2) {
    int16_t row = 2, column = Int16(c);
    // Tooth-alignment columns get no file, because the main program copies their bodies.
    if (IsAlignmentProgramColumn(row, column)) continue;
    // A file that could not be written ends the command: no further file, no sheet change.
    if (!WriteProgramFile(M().exportFolder, std::string(kCoordSheetTab), row, column, first,
                          last, prefix, extension))
      return;
  }
  // The coordinate sheet is hidden only after every column has been written or skipped.
  frame::Document(frame::doc::wsCoordNcProgram)->SetVisible(host::xlSheetHidden);
  frame::Document(frame::doc::wsAdjustNcOutput)->Select();
}

}  // namespace krv::nc
