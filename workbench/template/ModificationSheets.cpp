// The modification sheets of the template and their sample measured data.
#include "workbench/template/ModificationSheets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Range.h"
#include "runtime/Value.h"
#include "workbench/Charts.h"
#include "workbench/Documents.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench::layout {
namespace {

// The hob sheet's gear as the formulas pass it to BaseDiameter.
const std::string kHob = "'" + std::string(tab::kHobGeneration) + "'!";
const std::string kBaseDiameter = "BaseDiameter(" + kHob + "C5," + kHob + "C6," + kHob + "C7," +
                                  kHob + "C8)";

struct Cell {
  std::string_view address;
  krv::Value value;
};

std::shared_ptr<Worksheet> Sheet(Workbook& book, std::string_view code_name) {
  return std::dynamic_pointer_cast<Worksheet>(book.WorksheetByCodeName(code_name));
}

void Unlock(Worksheet& ws, std::initializer_list<std::string_view> addresses) {
  for (std::string_view a : addresses) ws.Range(std::string(a))->SetLocked(false);
}

void Write(Worksheet& ws, std::initializer_list<Cell> cells) {
  for (const Cell& c : cells) ws.Range(std::string(c.address))->SetValue(c.value);
}

SeriesSource Bound(std::string_view tab, int32_t top, int32_t column, int32_t bottom) {
  SeriesSource s;
  s.range = SeriesSource::Bound{std::string(tab), Span(top, column, bottom, column)};
  return s;
}

// Columns by number: B 2, C 3, H 8, J 10, T 20, U 21, W 23, Z 26.
void ProfileModification(Workbook& book) {
  auto ws = Sheet(book, "wsProfileModification");
  if (!ws) return;
  ws->Unprotect();
  Write(*ws, {{"B5", krv::Value("有効歯先")},
              {"B6", krv::Value("歯形判定終了")},
              {"B7", krv::Value("歯形判定開始")},
              {"C4", krv::Value("直径")},
              {"D4", krv::Value("転がり長さ")},
              {"E4", krv::Value("左歯面")},
              {"F4", krv::Value("右歯面")},
              {"B10", krv::Value("歯形クラウニング量")},
              {"B11", krv::Value("歯先部接続円弧半径")},
              {"B12", krv::Value("最大半径")}});
  // Roll lengths of the three diameters on the base circle of the hob sheet's gear.
  for (int32_t row = 5; row <= 7; ++row) {
    const std::string c = "C" + std::to_string(row);
    ws->Range("D" + std::to_string(row))
        ->SetFormula("=SQRT((" + c + "/2)^2-(" + kBaseDiameter + "/2)^2)");
  }
  // The sample: tip 66, evaluation end 65, evaluation start 61 (the finishing range of the
  // zero-E sample spans 61 to 66).
  Write(*ws, {{"C5", krv::Value(66.0)},     {"C6", krv::Value(65.0)},
              {"C7", krv::Value(61.0)},     {"E5", krv::Value(-0.015)},
              {"E6", krv::Value(0.0)},      {"E7", krv::Value(0.0)},
              {"F5", krv::Value(-0.012)},   {"F6", krv::Value(0.0)},
              {"F7", krv::Value(0.002)},    {"C10", krv::Value(0.004)},
              {"D10", krv::Value(0.003)},   {"C11", krv::Value(1.5)},
              {"D11", krv::Value(1.0)}});
  Unlock(*ws, {"C5:C7", "E5:F7", "C10:D11"});
  const std::string tab = ws->Name();
  AddChart(*ws, {.name = "profL",
                 .series = {{.name = "左歯面",
                             .x_values = Bound(tab, 6, 21, 300),
                             .values = Bound(tab, 6, 20, 300)}}});
  AddChart(*ws, {.name = "profR",
                 .series = {{.name = "右歯面",
                             .x_values = Bound(tab, 6, 23, 300),
                             .values = Bound(tab, 6, 20, 300)}}});
  ws->Protect();
}

void LeadModification(Workbook& book) {
  auto ws = Sheet(book, "wsLeadModification");
  auto data = Sheet(book, "wsMeasurementData");
  if (!ws || !data) return;
  data->Unprotect();  // never protected
  ws->Unprotect();
  Write(*ws, {{"E4", krv::Value("L")},          {"F4", krv::Value("R")},
              {"E5", krv::Value(0.006)},        {"F5", krv::Value(0.006)},
              {"E6", krv::Value(0.004)},        {"E7", krv::Value(0.007)},
              {"E8", krv::Value(0.005)},        {"F6", krv::Value(-0.003)},
              {"F7", krv::Value(-0.001)},       {"F8", krv::Value(-0.002)},
              {"D16", krv::Value("歯先側リード")}, {"D17", krv::Value("歯元側リード")},
              {"U4", krv::Value(20.0)},         {"U5", krv::Value(16.0)},
              {"U6", krv::Value(-2.0)},         {"U7", krv::Value(-18.0)},
              {"U10", krv::Value(-2.0)},        {"U11", krv::Value(-18.0)},
              {"U26", krv::Value(-4.0)},        {"U27", krv::Value(-10.0)},
              {"U28", krv::Value(-16.0)},       {"E18", krv::Value(0.0)}});
  // E18, the bias width reference position that the main program writes as #549, is typed.
  Unlock(*ws, {"E5:F8", "E18", "U4:U7", "U10", "U11", "U26:U28"});
  AddSheetControl(*ws, {.name = "CheckBox_reflectPA",
                        .kind = host::ControlKind::CheckBox,
                        .caption = "歯形修整を反映",
                        .value = krv::Value(false)});
  const std::string data_tab = data->Name();
  for (int k = 1; k <= 4; ++k) {
    ChartDefinition prof{.name = "prof" + std::to_string(k)};
    for (int32_t column = 21; column <= 26; ++column)  // U:Z against T
      prof.series.push_back({.name = ColumnLetters(column),
                             .x_values = Bound(data_tab, 6, column, 1000),
                             .values = Bound(data_tab, 6, 20, 1000)});
    AddChart(*ws, prof);
    ChartDefinition lead{.name = "lead" + std::to_string(k)};
    for (int32_t column = 3; column <= 8; ++column)  // C:H against B
      lead.series.push_back({.name = ColumnLetters(column),
                             .x_values = Bound(data_tab, 5, column, 1000),
                             .values = Bound(data_tab, 5, 2, 1000)});
    for (int32_t column = 10; column <= 14; column += 2)  // J5:O6, three segments
      lead.series.push_back({.name = ColumnLetters(column),
                             .x_values = Bound(data_tab, 5, column, 6),
                             .values = Bound(data_tab, 5, column + 1, 6)});
    AddChart(*ws, lead);
  }
  ws->Protect();
}

void MeasurementInput(Workbook& book) {
  auto ws = Sheet(book, "wsMeasurementInput");
  if (!ws) return;
  ws->Unprotect();
  Write(*ws, {{"C7", krv::Value("歯形評価径1")}, {"C8", krv::Value("歯形評価径2")},
              {"C11", krv::Value("基礎円直径")},
              {"D7", krv::Value(61.0)},        {"D8", krv::Value(65.0)},
              {"U19", krv::Value(0.008)},      {"U20", krv::Value(-0.004)}});
  ws->Range("D11")->SetFormula("=" + kBaseDiameter);
  ws->Range("E7")->SetFormula("=SQRT((D7/2)^2-(D11/2)^2)");
  ws->Range("E8")->SetFormula("=SQRT((D8/2)^2-(D11/2)^2)");
  Unlock(*ws, {"D6:D10", "U19:U20", "D18", "D19", "D21:D23", "D26:D28"});
  // The engineer's own entries beside the judgement ranges: nothing of the program writes
  // them, and a job load empties them so that a loaded job shows none of another job's.
  Unlock(*ws, {"G5:G11", "G26:G28", "D34:D38", "G34:G38"});
  ws->Protect();
}

void AdjustNcOutput(Workbook& book) {
  auto ws = Sheet(book, "wsAdjustNcOutput");
  if (!ws) return;
  ws->Unprotect();
  Write(*ws, {{"B4", krv::Value("ねじれ方向")}, {"C4", krv::Value("RH")},
              {"B11", krv::Value("歯厚入力選択")}});
  for (int32_t row = 5; row <= 8; ++row)
    ws->Range("O" + std::to_string(row))->SetFormula("=" + kHob + "C" + std::to_string(row));
  // The outside diameter is the hob sheet's tip diameter; the lead π·z·mn / sin β is 0 for a
  // spur gear, positive for a left hand and negative for a right hand. The library's
  // HelixHandSign reads the hand as the programs do, "LH" and "RH" exactly: another hand text
  // (also "rh", which a formula's "=" would take for "RH") gives an error value rather than a
  // lead of either sign.
  ws->Range("O10")->SetFormula("=" + kHob + "C13");
  ws->Range("O15")->SetFormula(
      "=IF(O8=0,0,HelixHandSign(C4)*PI()*O5*O6/SIN(RADIANS(O8)))");
  // The engineer's inputs: the hand and the NC inputs kept with the job, the crowning, lead and
  // pressure-angle adjustments that the main program reads.
  Unlock(*ws, {"C4:C8", "C11:C14", "C17:C20", "C25:C26", "F8", "G15:G22", "G25:G26"});
  ws->Protect();
}

}  // namespace

void ModificationSheets(Workbook& book) {
  ProfileModification(book);
  LeadModification(book);
  MeasurementInput(book);
  AdjustNcOutput(book);
}

}  // namespace krv::workbench::layout
