/*
 * Lays out three sheets. The two NC program sheets get only a title in A1. The pass-plan sheet
 * gets its labels and six unlocked factor inputs holding sample values. Each sheet is found by
 * code name, unprotected for the writes and protected again, and a sheet that cannot be found is
 * skipped without error.
 */
#include "workbench/template/NcPrograms.h"

#include <memory>
#include <string_view>
#include <utility>

#include "host/Range.h"
#include "runtime/Value.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::layout {
namespace {

// Returns null when the code name is unknown or names something that is not a Worksheet; every
// caller checks this before writing.
std::shared_ptr<Worksheet> Sheet(Workbook& book, std::string_view code_name) {
  return std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName(code_name));
}

void ProgramSheet(Workbook& book, std::string_view code_name, const char* title) {
  auto ws = Sheet(book, code_name);
  if (!ws) return;
  ws->Unprotect();
  ws->Range("A1")->SetValue(krv::Value(title));
  ws->Protect();
}

struct Label {
  const char* address;
  const char* text;
};
constexpr Label kPassPlanLabels[] = {
    {"C11", "仕上げ"},           {"D11", "粗1"},           {"E11", "粗2"},
    {"B12", "1パス当たり切削回数"}, {"B13", "パス数"},          {"B14", "切削回数"},
    {"B15", "1回の切削時間"},      {"B20", "切削時間"},        {"B21", "パス時間"},
    {"B25", "段取り時間1"},        {"B26", "段取り時間2"},      {"M11", "往復の係数"},
    {"M12", "片方向の係数"},       {"M13", "パスの係数"},       {"M14", "段取り係数1"},
    {"M15", "段取り係数2"},        {"N16", "切削長さ"},
};
// The factors N11:N15 and the cut length O16: inputs with sample values.
constexpr std::pair<const char*, double> kPassPlanInputs[] = {
    {"N11", 0.5}, {"N12", 0.4}, {"N13", 3}, {"N14", 10}, {"N15", 5}, {"O16", 40}};

void PassPlanSheet(Workbook& book) {
  auto ws = Sheet(book, "wsPassPlan");
  if (!ws) return;
  ws->Unprotect();
  for (const Label& l : kPassPlanLabels) ws->Range(l.address)->SetValue(krv::Value(l.text));
  // Each input is written and then unlocked, so after the closing Protect the user can still edit
  // these six cells while every label stays locked.
  for (const auto& [address, value] : kPassPlanInputs) {
    ws->Range(address)->SetValue(krv::Value(value));
    ws->Range(address)->SetLocked(false);
  }
  ws->Protect();
}

}  // namespace

// Each of the three steps stands alone, so their order does not matter.
void NcProgramSheets(Workbook& book) {
  ProgramSheet(book, "wsCoordNcProgram", "座標情報NCプログラム");
  ProgramSheet(book, "wsMainNcProgram", "メインNCプログラム");
  PassPlanSheet(book);
}

}  // namespace krv::workbench::layout
