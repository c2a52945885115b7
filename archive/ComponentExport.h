// archive/ComponentExport.h: the export of the workbook's macro-project components
// (NavigationModule's ExportProjectComponents), one text file per component into a folder the
// user picks, for example one that a file-sharing service keeps in step.
//
// The folder picker (Application.FileDialog(4)) is titled kExportFolderTitle, single choice;
// cancelled, the macro ends with no message and nothing written. Otherwise every component
// of ThisWorkbook.VBProject.VBComponents, in project order, is exported by the host to
//   <folder>/<Name><extension>   (".bas" standard module, ".cls" class, ".frm" form, ".txt"
//                                  document module and any other kind)
// with screen updating off. A component whose name the macro language does not allow
// (krv::IsComponentName: an ASCII letter, then ASCII letters, digits or "_", at most 31
// characters) is not written: it fails with kBadNameMessage. A component that fails is passed
// over: one debug line "エラー発生: <Name> (<description>)", the name shown as ShownName
// writes it (escaped, cut after kShownNameLength characters), and the next component goes on.
// At the end screen updating is switched on and one box tells the outcome:
//   none failed:  "全モジュールのエクスポートが完了しました！" CR LF "保存先: <folder>/" (64)
//   n failed:     "<n> 件のモジュールをエクスポートできませんでした。" CR LF
//                 "・<Name> (<description>)" CR LF   for each of the first kListedFailures
//                 "ほか <rest> 件" CR LF               when more failed
//                 "保存先: <folder>/" (16)
// both with the host's default title. An error before the first export (the dialog) ends the
// macro before screen updating is touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace krv::archive {

void ExportProjectComponents();

/// The file extension of a component of VBComponent.Type `type`.
std::string_view ComponentExtension(int32_t type);

inline constexpr std::string_view kExportFolderTitle =
    "エクスポート先のフォルダ（Google Drive同期フォルダ等）を選択してください";
inline constexpr std::string_view kBadNameMessage = "部品名が不正です";
/// Characters of a failed component's name that its debug line and the box show.
inline constexpr std::size_t kShownNameLength = 40;
/// Failed components the box names one by one; the rest are counted.
inline constexpr std::size_t kListedFailures = 20;

/// A component that could not be exported: its name as shown and the error's description.
struct ExportFailure {
  std::string name;
  std::string description;
};

/// The closing messages for `folder` (the chosen folder with its trailing "/").
std::string ExportDoneMessage(const std::string& folder);
std::string ExportFailedMessage(std::span<const ExportFailure> failed, const std::string& folder);

}  // namespace krv::archive
