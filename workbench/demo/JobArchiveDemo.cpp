#include "workbench/demo/JobArchiveDemo.h"

#include <filesystem>
#include <vector>

#include "host/Range.h"
#include "provider/Provider.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

constexpr const char* kHeader[][2] = {{"C5", "DEMO-001"},
                                      {"C6", "サンプル顧客"},
                                      {"C7", "はすば歯車"},
                                      {"C8", "G-30-2"},
                                      {"C9", "デモ用の保存"}};

}  // namespace

std::string PlayJobArchive(Host& host) {
  if (!host.Lib().Find("JobSaveModule_SaveJobToDatabase") ||
      !host.Lib().Find("DbSetup_CreateAllDataTable"))
    return "job archive: not in this library\n";
  Workbook& book = *host.App().Book();
  // The database step of the demo has made the machining database with its job table; on its
  // own this step makes one.
  std::filesystem::path file = std::filesystem::path(book.Path()) / "machining.db";
  const krv::Value chosen = book.WorksheetByCodeName("wsMenu")->Cells(27, 11)->GetValue();
  if (chosen.IsString() && std::filesystem::exists(chosen.AsString())) {
    file = chosen.AsString();
  } else {
    std::filesystem::remove(file);
    provider::CreateEmptyDatabase(file);
    book.WorksheetByCodeName("wsMenu")->Cells(27, 11)->SetValue(krv::Value(file.string()));
    std::vector<krv::Value> none;
    host.Call("DbSetup_CreateAllDataTable", none, nullptr);
    host.App().AfterCommand();
  }

  const auto list = book.WorksheetByCodeName("wsJobList");
  for (const auto& [address, text] : kHeader) list->Range(address)->SetValue(krv::Value(text));
  std::vector<krv::Value> ok{krv::Value(true)};
  host.Call("JobSaveModule_SaveJobToDatabase", ok, nullptr);
  host.App().AfterCommand();

  std::string out = "job archive: the open job saved to " + file.filename().string() +
                    " as ID " + DisplayText(list->Range("C2")->GetValue()) + "\n";
  out += "  job list row 14: " + DisplayText(list->Range("B14:I14")->GetValue()) + "\n";
  return out;
}

}  // namespace krv::workbench
