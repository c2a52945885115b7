/*
 * Exports every component of the workbook's macro project to a folder the user picks, one file per
 * component, with ComponentExtension choosing the extension from the component's type. A failure
 * is recorded per component as an ExportFailure and does not stop the loop. The two message
 * builders then turn the collected outcome into the single closing box.
 */
#include "archive/ComponentExport.h"

#include <algorithm>
#include <vector>

#include "frame/Guards.h"
#include "frame/Host.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Dialogs.h"
#include "host/Workbook.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"

namespace krv::archive {

std::string_view ComponentExtension(int32_t type) {
  switch (type) {
    case host::vbext_ct_StdModule:
      return ".bas";
    case host::vbext_ct_ClassModule:
      return ".cls";
    case host::vbext_ct_MSForm:
      return ".frm";
    default:  // document modules and any other kind
      return ".txt";
  }
}

std::string ExportDoneMessage(const std::string& folder) {
  return "全モジュールのエクスポートが完了しました！\r\n保存先: " + folder;
}

std::string ExportFailedMessage(std::span<const ExportFailure> failed, const std::string& folder) {
  std::string text =
      std::to_string(failed.size()) + " 件のモジュールをエクスポートできませんでした。\r\n";
  // At most kListedFailures names are listed: with 25 failures the first 20 appear, and the line
  // "ほか 5 件" counts the remaining 5.
  const std::size_t listed = std::min(failed.size(), kListedFailures);
  for (std::size_t i = 0; i < listed; ++i)
    text += "・" + failed[i].name + " (" + failed[i].description + ")\r\n";
  if (listed < failed.size()) text += "ほか " + std::to_string(failed.size() - listed) + " 件\r\n";
  return text + "保存先: " + folder;
}

void ExportProjectComponents() {
  host::Application& app = frame::App();
  const host::FileDialogRef dialog = app.FileDialog(host::msoFileDialogFolderPicker);
  dialog->SetTitle(std::string(kExportFolderTitle));
  dialog->SetAllowMultiSelect(false);
  if (dialog->Show() != host::kDialogChosen) return;
  // The chosen path gets a trailing "/" so a file name can be appended directly, and the closing
  // messages show the folder in that form.
  const std::string folder = dialog->SelectedItems(1) + "/";

  std::vector<ExportFailure> failed;
  {
    const krv::ScreenUpdatingOff screen(app);
    const host::WorkbookRef book = frame::ThisWorkbook();
    const int32_t count = book->VBComponentsCount();
    for (int32_t i = 1; i <= count; ++i) {
      // Each component on its own: a failure is noted and the next one goes on.
      // The name becomes part of a path: it is written only when the macro language allows
      // it, and shown escaped when it does not.
      std::string name;
      try {
        const host::VBComponentRef component = book->VBComponents(i);
        name = component->Name();
        if (!krv::IsComponentName(name))
          throw RuntimeError(err::kInvalidArgument, std::string(kBadNameMessage));
        component->Export(folder + name + std::string(ComponentExtension(component->Type())));
      } catch (const krv::RuntimeError& e) {
        failed.push_back({krv::ShownName(name, kShownNameLength), e.description()});
        frame::DebugPrint("エラー発生: " + failed.back().name + " (" + e.description() + ")");
      }
    }
  }
  // Screen updating is switched on here, after the guard's scope has ended, whether or not any
  // export failed.
  app.SetScreenUpdating(true);
  if (failed.empty()) {
    frame::MsgBox(ExportDoneMessage(folder), host::vbInformation);
  } else {
    frame::MsgBox(ExportFailedMessage(failed, folder), host::vbCritical);
  }
}

}  // namespace krv::archive
