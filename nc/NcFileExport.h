// nc/NcFileExport.h: the NC program sheets written to text files. Module NcFileExport writes
// the main program (column B of "ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ" from B3) and every coordinate program that is
// not a tooth-alignment program (the even columns of "座標情報NCﾌﾟﾛｸﾞﾗﾑ" from row 2) to one
// file each in a folder chosen in the shell's folder browser, rooted at the workbook's folder.
//
// The file: folder "/" name "." extension; an optional "%" first and last line; one line per
// cell from the header down to the column's last used cell (an empty cell an empty line); CR LF
// after every line; the host's code page (CP932). The host writes a temporary file in the
// folder and renames it into place, so a failed write keeps an existing file. A file that
// cannot be written (the folder gone, a folder at its name, no permission, a failed write)
// shows the cause and "処理を中止します。" (critical icon) and ends the command there: no
// further file, no sheet shown or hidden.
//
// The name comes from the header: after "O" the program number (ParseProgramNumber), after a
// leading ";" the header without ";", else empty; "O" in front when the "O" setting is "True".
// Names and extensions may hold only letters, digits, "-", "_" and "."; a name that is empty,
// "." or "..", or a path that would leave the folder, is refused with UnusableFileNameMessage
// and that file skipped.
#pragma once

#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace krv::nc {

inline constexpr std::string_view kAbortMessage = "処理を中止します。";
inline constexpr std::string_view kMainFolderPrompt =
    "メインNCプログラムを格納するフォルダを選んでください";
inline constexpr std::string_view kCoordFolderPrompt =
    "座標情報NCプログラムを格納するフォルダを選んでください";
/// The programs the two export commands write, and where they are made.
inline constexpr std::string_view kMainProgramName = "メインNCプログラム";
inline constexpr std::string_view kCoordProgramName = "座標情報NCプログラム";
inline constexpr std::string_view kCreateButtonLine =
    "NC出力フォームの「NCプログラム作成」ボタンで作成して下さい。";
/// program & "が作成されていません。" CR LF kCreateButtonLine CR LF "処理を中止します。": the
/// export of a program sheet that holds no program (B3 of the main sheet empty, no header in
/// row 2 of the coordinate sheet's program columns, as a job load leaves them), shown with
/// the critical icon before any folder is asked for.
std::string NoProgramMessage(std::string_view program);
/// "ファイル名「name.ext」は使えません。" CR LF "処理を中止します。"
std::string UnusableFileNameMessage(const std::string& name, const std::string& extension);
/// True when the name (not empty, not "." or "..") and the extension hold only letters,
/// digits, "-", "_" and ".".
bool IsSafeFileName(const std::string& name, const std::string& extension);

/// Module state of NcFileExport, from binding to release.
struct NcFileExportModule {
  std::string exportMode;
  bool exportCancelled = false;
  krv::Value exportFolder;

  void init() {}
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
extern NcFileExportModule nc_file_export;

void ExportMainNcProgram();
void ExportCoordNcPrograms();
/// The folder browser with the prompt of exportMode, rooted at the workbook's folder; a
/// cancel shows kAbortMessage (16) and sets exportCancelled.
void ChooseNcFolder();
void WriteNcFile(krv::Value& folder, std::string& sheetName, int16_t& row, int16_t& column,
                 std::string& percentFirst, std::string& percentLast, std::string& prefixO,
                 std::string& extension);
/// The word after the last `letter` outside parentheses: a sign right after the letter, then
/// digits and "."; Empty when none.
krv::Value ParseProgramNumber(const std::string& line, const std::string& letter);
/// True when the program name of the header cell of wsCoordNcProgram equals one of the three
/// tooth-alignment program names of the NC output form (IsAlignmentProgramHeader).
bool IsAlignmentProgramColumn(int16_t& row, int16_t& column);
/// True when the program of this header line ("O" and its number; after a leading ";" the
/// header without ";") is one of TextBox_C_CENT_ROUGH2, _ROUGH1, _FINISH: a program the
/// export leaves to the main program, which copies its body.
bool IsAlignmentProgramHeader(const std::string& header);
/// The file name the export gives the program of this header line, without the "O" setting:
/// after "O" the program number, after a leading ";" the header without ";", else empty.
std::string ProgramNameOfHeader(const std::string& header);

}  // namespace krv::nc
