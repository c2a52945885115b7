#include "archive/ComponentExport.h"

#include "frame/Guards.h"
#include "frame/Host.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Dialogs.h"
#include "host/Workbook.h"
#include "runtime/Errors.h"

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

std::string ExportFailedMessage(int32_t failed, const std::string& folder) {
  return std::to_string(failed) + " 件のモジュールをエクスポートできませんでした。\r\n保存先: " +
         folder;
}

void ExportProjectComponents() {
  host::Application& app = frame::App();
  const host::FileDialogRef dialog = app.FileDialog(host::msoFileDialogFolderPicker);
  dialog->SetTitle(std::string(kExportFolderTitle));
  dialog->SetAllowMultiSelect(false);
  if (dialog->Show() != host::kDialogChosen) return;
  const std::string folder = dialog->SelectedItems(1) + "/";

  int32_t failed = 0;
  {
    const krv::ScreenUpdatingOff screen(app);
    const host::WorkbookRef book = frame::ThisWorkbook();
    const int32_t count = book->VBComponentsCount();
    for (int32_t i = 1; i <= count; ++i) {
      // Each component on its own: a failure is noted and the next one goes on.
      std::string name;
      try {
        const host::VBComponentRef component = book->VBComponents(i);
        name = component->Name();
        component->Export(folder + name + std::string(ComponentExtension(component->Type())));
      } catch (const krv::RuntimeError& e) {
        ++failed;
        frame::DebugPrint("エラー発生: " + name + " (" + e.description() + ")");
      }
    }
  }
  app.SetScreenUpdating(true);
  if (failed == 0) {
    frame::MsgBox(ExportDoneMessage(folder), host::vbInformation);
  } else {
    frame::MsgBox(ExportFailedMessage(failed, folder), host::vbCritical);
  }
}

}  // namespace krv::archive
