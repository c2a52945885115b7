#include "workbench/WorkbookFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/Chart.h"
#include "host/Constants.h"
#include "runtime/Errors.h"
#include "workbench/Application.h"
#include "workbench/Charts.h"
#include "workbench/Components.h"
#include "workbench/ListObjects.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

// Keys keep the order they are written in, so the file reads sheet by sheet as built.
using Json = nlohmann::ordered_json;

[[noreturn]] void HostError(const std::string& what) { throw RuntimeError(err::kHost, what); }

std::string CellName(Worksheet& sheet, int32_t row, int32_t column) {
  return sheet.Name() + "!" + RectAddress(Rect{row, column, row, column}, /*absolute=*/false);
}

// ---- Values ------------------------------------------------------------------------------

Json EncodeValue(const krv::Value& v, const std::string& where) {
  switch (v.kind()) {
    case Kind::Empty: return nullptr;
    case Kind::Integer: return static_cast<double>(v.AsInteger());
    case Kind::Long: return static_cast<double>(v.AsLong());
    case Kind::Double:
      if (!std::isfinite(v.AsDouble())) HostError(where + " の数値は保存できません (有限でない)");
      return v.AsDouble();
    case Kind::String: return v.AsString();
    case Kind::Boolean: return v.AsBoolean();
    case Kind::Date:
      if (!std::isfinite(v.AsDate())) HostError(where + " の日付は保存できません");
      return Json{{"date", v.AsDate()}};
    case Kind::Error: return Json{{"error", v.AsError()}};
    default: HostError(where + " の値は保存できません");
  }
}

// A member that must be there, with its name in the message when it is not.
const Json& At(const Json& j, const char* key) {
  if (!j.is_object()) HostError(std::string("オブジェクトでない所に ") + key + " を探しました");
  const auto it = j.find(key);
  if (it == j.end()) HostError(std::string(key) + " がありません");
  return *it;
}

int64_t IntValue(const Json& j, const char* what, int64_t lo, int64_t hi) {
  if (!j.is_number_integer()) HostError(std::string(what) + " が整数ではありません");
  const int64_t v = j.is_number_unsigned()
                        ? static_cast<int64_t>(std::min<uint64_t>(j.get<uint64_t>(), INT64_MAX))
                        : j.get<int64_t>();
  if (v < lo || v > hi) HostError(std::string(what) + " が範囲外です: " + std::to_string(v));
  return v;
}

int32_t Int32(const Json& j, const char* key, int64_t lo = std::numeric_limits<int32_t>::min(),
              int64_t hi = std::numeric_limits<int32_t>::max()) {
  return static_cast<int32_t>(IntValue(At(j, key), key, lo, hi));
}

double Number(const Json& j, const char* key) {
  const Json& v = At(j, key);
  if (!v.is_number() || !std::isfinite(v.get<double>())) {
    HostError(std::string(key) + " が有限の数値ではありません");
  }
  return v.get<double>();
}

bool Flag(const Json& j, const char* key) {
  const Json& v = At(j, key);
  if (!v.is_boolean()) HostError(std::string(key) + " が真偽値ではありません");
  return v.get<bool>();
}

std::string Text(const Json& j, const char* key) {
  const Json& v = At(j, key);
  if (!v.is_string()) HostError(std::string(key) + " が文字列ではありません");
  return v.get<std::string>();
}

const Json& ArrayAt(const Json& j, const char* key) {
  const Json& v = At(j, key);
  if (!v.is_array()) HostError(std::string(key) + " が配列ではありません");
  return v;
}

krv::Value DecodeValue(const Json& j) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return krv::Value(j.get<bool>());
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    return s.empty() ? krv::Value() : krv::Value(std::move(s));  // cells never hold ""
  }
  if (j.is_number()) {
    const double d = j.get<double>();
    if (!std::isfinite(d)) HostError("値が有限の数値ではありません");
    return krv::Value(d);
  }
  if (j.is_object() && j.size() == 1 && j.contains("date")) {
    return krv::Value::Date(Number(j, "date"));
  }
  if (j.is_object() && j.size() == 1 && j.contains("error")) {
    return krv::Value::Error(Int32(j, "error"));
  }
  HostError(std::string("値の形が正しくありません (") + j.type_name() + ")");
}

Rect AddressAt(const Json& j, const char* key) {
  const std::string text = Text(j, key);
  const auto r = ParseRectAddress(text);
  if (!r) HostError(std::string(key) + " のアドレス " + text + " が正しくありません");
  return *r;
}

// ---- Formats -----------------------------------------------------------------------------

Json EncodeFormat(const CellFormat& f) {
  Json borders = Json::array();
  for (const BorderFormat& b : f.borders) {
    borders.push_back(Json{{"line_style", b.line_style},
                           {"weight", b.weight},
                           {"color", b.color},
                           {"color_index", b.color_index}});
  }
  return Json{{"horizontal_alignment", f.horizontal_alignment},
              {"orientation", f.orientation},
              {"locked", f.locked},
              {"shrink_to_fit", f.shrink_to_fit},
              {"number_format", f.number_format},
              {"font_color", f.font_color},
              {"interior_color", f.interior_color},
              {"interior_color_index", f.interior_color_index},
              {"interior_pattern", f.interior_pattern},
              {"borders", std::move(borders)}};
}

CellFormat DecodeFormat(const Json& j) {
  CellFormat f;
  f.horizontal_alignment = Int32(j, "horizontal_alignment");
  f.orientation = Int32(j, "orientation");
  f.locked = Flag(j, "locked");
  f.shrink_to_fit = Flag(j, "shrink_to_fit");
  f.number_format = Text(j, "number_format");
  f.font_color = Int32(j, "font_color");
  f.interior_color = Int32(j, "interior_color");
  f.interior_color_index = Int32(j, "interior_color_index");
  f.interior_pattern = Int32(j, "interior_pattern");
  const Json& borders = ArrayAt(j, "borders");
  if (borders.size() != f.borders.size()) HostError("罫線の数が正しくありません");
  for (size_t i = 0; i < f.borders.size(); ++i) {
    f.borders[i] = BorderFormat{Int32(borders[i], "line_style"), Int32(borders[i], "weight"),
                                Int32(borders[i], "color"), Int32(borders[i], "color_index")};
  }
  return f;
}

// The formats a saved file uses: book format id → index in the file's "formats".
class FormatIndex {
 public:
  explicit FormatIndex(const FormatTable& table) : table_(table) { Of(FormatTable::kDefault); }
  int32_t Of(uint32_t id) {
    const auto [it, added] = index_.emplace(id, static_cast<int32_t>(ids_.size()));
    if (added) ids_.push_back(id);
    return it->second;
  }
  Json Encode() const {
    Json all = Json::array();
    for (const uint32_t id : ids_) all.push_back(EncodeFormat(table_.Get(id)));
    return all;
  }

 private:
  const FormatTable& table_;
  std::unordered_map<uint32_t, int32_t> index_;
  std::vector<uint32_t> ids_;
};

// ---- Charts, tables, controls ------------------------------------------------------------

Json EncodeSource(const SeriesSource& s, const std::string& where) {
  if (s.range) return Json{{"sheet", s.range->sheet}, {"range", RectAddress(s.range->rect)}};
  if (!s.array.IsAllocated()) return nullptr;
  Json bounds = Json::array();
  for (int dim = 1; dim <= s.array.Rank(); ++dim) {
    bounds.push_back(Json::array({s.array.LBound(dim), s.array.UBound(dim)}));
  }
  Json values = Json::array();
  for (const krv::Value& v : s.array.elements()) values.push_back(EncodeValue(v, where));
  return Json{{"array", Json{{"bounds", std::move(bounds)}, {"values", std::move(values)}}}};
}

SeriesSource DecodeSource(const Json& j, Workbook& book) {
  SeriesSource s;
  if (j.is_null()) return s;
  if (j.contains("array")) {
    const Json& a = At(j, "array");
    const Json& bounds = ArrayAt(a, "bounds");
    const Json& values = ArrayAt(a, "values");
    if (bounds.empty() || bounds.size() > 2) HostError("系列の配列の次元が正しくありません");
    int32_t lb[2] = {0, 0}, ub[2] = {0, 0};
    int64_t count = 1;
    for (size_t d = 0; d < bounds.size(); ++d) {
      if (!bounds[d].is_array() || bounds[d].size() != 2) HostError("系列の配列の境界が正しくありません");
      lb[d] = static_cast<int32_t>(IntValue(bounds[d][0], "lbound", -(1 << 30), 1 << 30));
      ub[d] = static_cast<int32_t>(IntValue(bounds[d][1], "ubound", lb[d] - 1, int64_t{lb[d]} + (1 << 24)));
      count *= int64_t{ub[d]} - lb[d] + 1;
    }
    if (count != static_cast<int64_t>(values.size())) HostError("系列の配列の要素数が境界と合いません");
    s.array = bounds.size() == 1 ? krv::Array::Vector(lb[0], ub[0])
                                 : krv::Array::Matrix(lb[0], ub[0], lb[1], ub[1]);
    for (size_t i = 0; i < values.size(); ++i) s.array.elements()[i] = DecodeValue(values[i]);
    return s;
  }
  const std::string sheet = Text(j, "sheet");
  if (!book.FindSheet(sheet)) HostError("系列の参照するシート " + sheet + " がありません");
  s.range = SeriesSource::Bound{sheet, AddressAt(j, "range")};
  return s;
}

Json EncodeAxis(const AxisScale& a) {
  return Json{{"minimum", a.minimum},
              {"maximum", a.maximum},
              {"major_unit", a.major_unit},
              {"major_unit_is_auto", a.major_unit_is_auto}};
}

AxisScale DecodeAxis(const Json& j) {
  return AxisScale{Number(j, "minimum"), Number(j, "maximum"), Number(j, "major_unit"),
                   Flag(j, "major_unit_is_auto")};
}

Json EncodeChart(Worksheet& sheet, host::ChartObjectRef object) {
  const auto chart = std::dynamic_pointer_cast<workbench::ChartObject>(object);
  if (!chart) HostError(sheet.Name() + " のグラフ " + object->Name() + " は保存できません");
  const ChartDefinition d = chart->Definition();
  Json series = Json::array();
  for (const SeriesDefinition& s : d.series) {
    const std::string where = sheet.Name() + " のグラフ " + d.name + " の系列 " + s.name;
    series.push_back(Json{{"name", s.name},
                          {"x_values", EncodeSource(s.x_values, where)},
                          {"values", EncodeSource(s.values, where)},
                          {"filtered", s.filtered}});
  }
  return Json{{"name", d.name},
              {"category", EncodeAxis(d.category)},
              {"value", EncodeAxis(d.value)},
              {"series", std::move(series)}};
}

ChartDefinition DecodeChart(const Json& j, Workbook& book) {
  ChartDefinition d;
  d.name = Text(j, "name");
  d.category = DecodeAxis(At(j, "category"));
  d.value = DecodeAxis(At(j, "value"));
  for (const Json& s : ArrayAt(j, "series")) {
    d.series.push_back(SeriesDefinition{Text(s, "name"), DecodeSource(At(s, "x_values"), book),
                                        DecodeSource(At(s, "values"), book), Flag(s, "filtered")});
  }
  return d;
}

Json EncodeControl(Worksheet& sheet, host::OLEObjectRef object) {
  const auto placed = std::dynamic_pointer_cast<workbench::OLEObject>(object);
  if (!placed) HostError(sheet.Name() + " のコントロール " + object->Name() + " は保存できません");
  const SheetControlDefinition d = placed->Control()->Definition();
  return Json{{"name", d.name},
              {"kind", std::string(KindName(d.kind))},
              {"caption", d.caption},
              {"value", EncodeValue(d.value, sheet.Name() + " のコントロール " + d.name)},
              {"visible", d.visible},
              {"enabled", d.enabled},
              {"back_color", d.back_color.value_or(0)}};
}

SheetControlDefinition DecodeControl(const Json& j) {
  SheetControlDefinition d;
  d.name = Text(j, "name");
  const std::string kind = Text(j, "kind");
  const auto k = KindFromName(kind);
  if (!k) HostError("コントロールの種類 " + kind + " がありません");
  d.kind = *k;
  d.caption = Text(j, "caption");
  d.value = DecodeValue(At(j, "value"));
  d.visible = Flag(j, "visible");
  d.enabled = Flag(j, "enabled");
  d.back_color = Int32(j, "back_color");
  return d;
}

// ---- Sheets ------------------------------------------------------------------------------

Json EncodeCells(Worksheet& sheet, FormatIndex& formats) {
  const CellStore& cells = sheet.Store();
  Json columns = Json::array();
  for (int32_t c = 1; c <= cells.ColumnsInUse(); ++c) {
    const uint32_t column_format = cells.ColumnFormat(c);
    Json runs = Json::array();
    Json* run = nullptr;
    int32_t next_row = 0;  // the row that would continue the open run
    cells.ForEachStoredCell(c, [&](int32_t row, CellKind kind, uint32_t format) {
      if (kind == CellKind::Blank && format == column_format) return;
      if (run == nullptr || row != next_row) {
        runs.push_back(Json{{"row", row}, {"values", Json::array()}, {"formats", Json::array()}});
        run = &runs.back();
      }
      const krv::Value v = kind == CellKind::Blank ? krv::Value() : cells.Get(row, c);
      (*run)["values"].push_back(EncodeValue(v, CellName(sheet, row, c)));
      (*run)["formats"].push_back(formats.Of(format));
      next_row = row + 1;
    });
    if (runs.empty() && column_format == FormatTable::kDefault) continue;
    columns.push_back(
        Json{{"column", c}, {"format", formats.Of(column_format)}, {"runs", std::move(runs)}});
  }
  return columns;
}

Json EncodeSheet(Workbook& book, Worksheet& sheet, FormatIndex& formats,
                 const std::vector<Calculation::SavedFormula>& all_formulas) {
  const host::ProtectionOptions p = sheet.Protection();
  Json formulas = Json::array();
  for (const auto& f : all_formulas) {
    if (f.sheet != sheet.Index()) continue;
    formulas.push_back(Json{{"cell", RectAddress(Rect{f.row, f.column, f.row, f.column}, false)},
                            {"formula", f.text}});
  }
  Json merged = Json::array();
  for (const Rect& m : sheet.MergedAreas()) merged.push_back(RectAddress(m, false));
  Json links = Json::array();
  for (const HyperlinkRecord& h : sheet.HyperlinkList()) {
    links.push_back(Json{{"anchor", RectAddress(h.anchor, false)},
                         {"address", h.address},
                         {"text", h.text_to_display}});
  }
  Json heights = Json::array();
  for (const auto& [row, points] : sheet.RowHeights()) {
    heights.push_back(Json{{"row", row}, {"height", points}});
  }
  Json charts = Json::array();
  for (int32_t i = 1; i <= sheet.ChartObjectsCount(); ++i) {
    charts.push_back(EncodeChart(sheet, sheet.ChartObjects(i)));
  }
  Json lists = Json::array();
  for (int32_t i = 1; i <= sheet.ListObjectsCount(); ++i) {
    const auto list = std::dynamic_pointer_cast<workbench::ListObject>(sheet.ListObjects(i));
    if (!list) HostError(sheet.Name() + " の表は保存できません");
    lists.push_back(Json{{"name", list->Name()}, {"header", RectAddress(list->Header(), false)}});
  }
  Json controls = Json::array();
  for (int32_t i = 1; i <= sheet.OLEObjectsCount(); ++i) {
    controls.push_back(EncodeControl(sheet, sheet.OLEObjects(i)));
  }
  return Json{{"document", book.DocumentNumber(sheet.Index())},
              {"code_name", sheet.CodeName()},
              {"name", sheet.Name()},
              {"visible", sheet.Visible() != host::xlSheetHidden},
              {"protected", sheet.ProtectContents()},
              {"protection", Json{{"allow_formatting_columns", p.allow_formatting_columns},
                                  {"allow_formatting_rows", p.allow_formatting_rows},
                                  {"allow_sorting", p.allow_sorting},
                                  {"allow_filtering", p.allow_filtering}}},
              {"selection", RectAddress(sheet.Selection(), false)},
              {"columns", EncodeCells(sheet, formats)},
              {"formulas", std::move(formulas)},
              {"merged", std::move(merged)},
              {"hyperlinks", std::move(links)},
              {"row_heights", std::move(heights)},
              {"charts", std::move(charts)},
              {"list_objects", std::move(lists)},
              {"controls", std::move(controls)}};
}

void DecodeCells(const Json& columns, Worksheet& sheet, const std::vector<uint32_t>& formats) {
  CellStore& cells = sheet.Store();
  const auto FormatOf = [&](const Json& j) {
    return formats[static_cast<size_t>(
        IntValue(j, "format", 0, static_cast<int64_t>(formats.size()) - 1))];
  };
  std::set<int32_t> seen;
  for (const Json& col : columns) {
    const int32_t c = Int32(col, "column", 1, host::kMaxColumns);
    if (!seen.insert(c).second) HostError("列 " + ColumnLetters(c) + " が二度あります");
    const uint32_t column_format = FormatOf(At(col, "format"));
    if (column_format != FormatTable::kDefault) {
      cells.MapFormats(Rect{1, c, host::kMaxRows, c}, [&](uint32_t) { return column_format; });
    }
    for (const Json& run : ArrayAt(col, "runs")) {
      const int32_t first = Int32(run, "row", 1, host::kMaxRows);
      const Json& values = ArrayAt(run, "values");
      const Json& run_formats = ArrayAt(run, "formats");
      if (values.size() != run_formats.size()) HostError("値と書式の数が合いません");
      if (static_cast<int64_t>(first) + static_cast<int64_t>(values.size()) - 1 > host::kMaxRows) {
        HostError("セルがシートの外にあります");
      }
      for (size_t i = 0; i < values.size(); ++i) {
        const int32_t row = first + static_cast<int32_t>(i);
        const krv::Value v = DecodeValue(values[i]);
        if (!v.IsEmpty()) cells.Set(row, c, v);
        const uint32_t format = FormatOf(run_formats[i]);
        if (format != cells.FormatAt(row, c)) cells.SetFormat(row, c, format);
      }
    }
  }
}

// Merged areas never overlap (merging an area unmerges what it touches). Swept by top row:
// the areas still open at a row all hold that row, so they are disjoint in columns, and a new
// area overlaps one of them exactly when it overlaps the open area that starts nearest left
// of its right edge.
void CheckMergesDisjoint(std::vector<Rect> merges) {
  std::sort(merges.begin(), merges.end(),
            [](const Rect& a, const Rect& b) { return a.top < b.top; });
  std::map<int32_t, Rect> open;  // by left column
  for (const Rect& r : merges) {
    std::erase_if(open, [&](const auto& entry) { return entry.second.bottom < r.top; });
    auto it = open.upper_bound(r.right);
    if (it != open.begin() && std::prev(it)->second.right >= r.left) {
      HostError("結合範囲 " + RectAddress(r, false) + " と " +
                RectAddress(std::prev(it)->second, false) + " が重なっています");
    }
    open.emplace(r.left, r);
  }
}

void DecodeSheet(const Json& j, Workbook& book, Worksheet& sheet,
                 const std::vector<uint32_t>& formats,
                 std::vector<Calculation::SavedFormula>& formulas) {
  DecodeCells(ArrayAt(j, "columns"), sheet, formats);
  for (const Json& f : ArrayAt(j, "formulas")) {
    const Rect cell = AddressAt(f, "cell");
    std::string text = Text(f, "formula");
    if (cell.Count() != 1 || text.empty() || text[0] != '=') {
      HostError("数式 " + text + " が正しくありません");
    }
    formulas.push_back(Calculation::SavedFormula{sheet.Index(), cell.top, cell.left, std::move(text)});
  }
  std::vector<Rect> merges;
  for (const Json& m : ArrayAt(j, "merged")) {
    if (!m.is_string()) HostError("結合範囲が文字列ではありません");
    const auto r = ParseRectAddress(m.get<std::string>());
    if (!r) HostError("結合範囲 " + m.get<std::string>() + " が正しくありません");
    if (r->Count() == 1) HostError("結合範囲 " + m.get<std::string>() + " が一つのセルです");
    merges.push_back(*r);
  }
  CheckMergesDisjoint(merges);
  for (const Rect& r : merges) sheet.RestoreMerge(r);
  for (const Json& h : ArrayAt(j, "hyperlinks")) {
    sheet.RestoreHyperlink(HyperlinkRecord{AddressAt(h, "anchor"), Text(h, "address"), Text(h, "text")});
  }
  for (const Json& h : ArrayAt(j, "row_heights")) {
    const double points = Number(h, "height");
    if (points < 0 || points > 409) HostError("行の高さが範囲外です");
    sheet.RestoreRowHeight(Int32(h, "row", 1, host::kMaxRows), points);
  }
  for (const Json& c : ArrayAt(j, "charts")) AddChart(sheet, DecodeChart(c, book));
  for (const Json& l : ArrayAt(j, "list_objects")) {
    AddListObject(sheet, Text(l, "name"), Text(l, "header"));
  }
  for (const Json& c : ArrayAt(j, "controls")) AddSheetControl(sheet, DecodeControl(c));
  sheet.SetSelection(AddressAt(j, "selection"));
  sheet.RestoreVisible(Flag(j, "visible"));
  const Json& p = At(j, "protection");
  if (Flag(j, "protected")) {
    sheet.Protect(host::ProtectionOptions{Flag(p, "allow_formatting_columns"),
                                          Flag(p, "allow_formatting_rows"),
                                          Flag(p, "allow_sorting"), Flag(p, "allow_filtering")});
  }
}

// ---- The whole document ------------------------------------------------------------------

Json EncodeWorkbook(Workbook& book) {
  FormatIndex formats(book.Formats());
  const auto all_formulas = book.Calc().SavedFormulas();
  Json sheets = Json::array();
  for (const auto& sheet : book.Sheets()) {
    sheets.push_back(EncodeSheet(book, *sheet, formats, all_formulas));
  }
  Json settings = Json::object();
  for (const auto& [name, value] : book.Settings()) settings[name] = value;
  Json forms = Json::object();
  for (const auto& [form, controls] : book.FormValues()) {
    Json values = Json::object();
    for (const auto& [control, value] : controls) {
      values[control] = EncodeValue(value, "フォーム " + form + " の " + control);
    }
    forms[form] = std::move(values);
  }
  Json components = Json::array();
  for (int32_t i = 1; i <= book.VBComponentsCount(); ++i) {
    const auto c = std::dynamic_pointer_cast<Component>(book.VBComponents(i));
    if (!c) continue;
    components.push_back(
        Json{{"name", c->Name()}, {"type", c->Type()}, {"text", c->Text()}});
  }
  const auto active = book.ActiveSheet();
  return Json{{"format", std::string(kWorkbookFormatTag)},
              {"version", kWorkbookFormatVersion},
              {"settings", std::move(settings)},
              {"active_sheet", active ? active->Index() : 0},
              {"formats", formats.Encode()},
              {"sheets", std::move(sheets)},
              {"form_controls", std::move(forms)},
              {"components", std::move(components)}};
}

void DecodeWorkbook(const Json& doc, Workbook& book) {
  for (const auto& [name, value] : At(doc, "settings").items()) {
    if (!value.is_string()) HostError("設定 " + name + " が文字列ではありません");
    book.SetSetting(name, value.get<std::string>());
  }
  std::vector<uint32_t> formats;
  for (const Json& f : ArrayAt(doc, "formats")) {
    try {
      formats.push_back(book.Formats().Intern(DecodeFormat(f)));
    } catch (const RuntimeError& e) {
      HostError("formats[" + std::to_string(formats.size()) + "]: " + e.description());
    }
  }
  if (formats.empty() || formats[0] != FormatTable::kDefault) {
    HostError("書式の最初が新しいセルの書式ではありません");
  }
  const Json& sheets = ArrayAt(doc, "sheets");
  if (sheets.empty()) HostError("sheets: シートが一つもありません");
  std::set<int32_t> documents;
  std::set<std::string> code_names;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const Json& s = sheets[i];
    const std::string where = "sheets[" + std::to_string(i) + "].";
    const int32_t number = Int32(s, "document", 0);
    if (number != 0 && !documents.insert(number).second) {
      HostError(where + "document: 文書番号 " + std::to_string(number) + " が二度あります");
    }
    const std::string code_name = Text(s, "code_name");
    if (code_name.empty()) HostError(where + "code_name: コード名が空です");
    if (!code_names.insert(code_name).second) {
      HostError(where + "code_name: コード名 " + code_name + " が二度あります");
    }
    const std::string name = Text(s, "name");
    if (name.empty()) HostError(where + "name: シート名が空です");
    book.AddWorksheet(code_name, name, number);
  }
  std::vector<Calculation::SavedFormula> formulas;
  for (size_t i = 0; i < sheets.size(); ++i) {
    Worksheet& sheet = *book.Sheet(static_cast<int32_t>(i));
    try {
      DecodeSheet(sheets[i], book, sheet, formats, formulas);
    } catch (const RuntimeError& e) {
      HostError("sheets[" + std::to_string(i) + "] (" + sheet.Name() + "): " + e.description());
    }
  }
  book.Calc().RestoreFormulas(formulas);
  if (!sheets.empty()) {
    bool any_visible = false;
    for (const auto& s : book.Sheets()) any_visible = any_visible || s->Visible() != host::xlSheetHidden;
    if (!any_visible) HostError("表示されているシートがありません");
    const int32_t active =
        Int32(doc, "active_sheet", 0, static_cast<int64_t>(sheets.size()) - 1);
    if (book.Sheet(active)->Visible() == host::xlSheetHidden) HostError("作業中のシートが非表示です");
    book.SetActiveSheet(active);
  }
  for (const auto& [form, controls] : At(doc, "form_controls").items()) {
    if (!controls.is_object()) HostError("フォーム " + form + " の値がオブジェクトではありません");
    auto& values = book.FormValues()[form];
    for (const auto& [control, value] : controls.items()) {
      try {
        values[control] = DecodeValue(value);
      } catch (const RuntimeError& e) {
        HostError("form_controls." + form + "." + control + ": " + e.description());
      }
    }
  }
  // The macro project's components; a file written before they were kept has none.
  if (doc.contains("components")) {
    const Json& components = ArrayAt(doc, "components");
    std::set<std::string> names;
    for (size_t i = 0; i < components.size(); ++i) {
      const std::string where = "components[" + std::to_string(i) + "].";
      const Json& c = components[i];
      const std::string name = Text(c, "name");
      if (!IsComponentName(name)) HostError(where + "name: 部品名が不正です: " + ShownName(name, 40));
      if (!names.insert(name).second) HostError(where + "name: 部品名 " + name + " が二度あります");
      book.AddVBComponent(std::make_shared<Component>(book.weak_from_this(), name,
                                                      Int32(c, "type"), Text(c, "text")));
    }
  }
}

// ---- Files -------------------------------------------------------------------------------

// The offset of the first bracket that opens more than kMaxWorkbookNesting arrays and objects
// at once, outside strings; nothing when the text stays within the limit. Checked before the
// JSON is parsed, so that nothing recurses over a hostile depth.
std::optional<size_t> FirstTooDeep(std::string_view text) {
  int32_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxWorkbookNesting) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

// The file a save replaces: `file` itself, or where its chain of symbolic links ends (the
// links stay links). Nothing when the chain does not end (a loop).
std::optional<std::filesystem::path> SaveTarget(const std::string& file) {
  std::filesystem::path p = file;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(p, ec)) return p;
    const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
    if (ec) return std::nullopt;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return std::nullopt;
}

// Writes `bytes` to a temporary file beside the target of `file`, syncs it and renames it
// into place. The temporary file has one name per target ("<target>.krv-saving"), so a save
// that was killed leaves at most one, which the next save removes; a save still writing holds
// a lock on it, and a second save of the same file fails instead of taking it away.
void ReplaceFile(const std::string& file, const std::string& bytes, const SaveFault& fault) {
  const auto Fail = [&](const char* step, int e) {
    HostError("ブック " + file + " を保存できません (" + step + ": " + std::strerror(e) + ")");
  };
  const auto Inject = [&](SaveStep step) { return fault ? fault(step) : 0; };
  const auto resolved = SaveTarget(file);
  if (!resolved) Fail("リンク", ELOOP);
  const std::string target = resolved->string();
  // A replaced file keeps its permissions; a new one gets the usual ones (0666 less umask).
  // A file nobody may write is read-only, as the host treats it (root included).
  mode_t mode = 0;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) Fail("置き換え", EISDIR);
    if ((st.st_mode & 0222) == 0) {
      HostError("ブック " + file + " を保存できません: 読み取り専用のファイルです");
    }
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  // Owns the temporary file until it is renamed: closes and removes it on every failure.
  struct Pending {
    std::string path;
    int fd = -1;
    bool renamed = false;
    ~Pending() {
      if (!renamed && !path.empty()) ::unlink(path.c_str());
      if (fd >= 0) ::close(fd);
    }
  } pending;

  const std::string temp = target + ".krv-saving";  // same folder: the rename stays on one device
  int e = Inject(SaveStep::Create);
  if (e == 0) {
    // A stale temporary file of a killed save goes; one that another save holds stays.
    const int stale = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (stale >= 0) {
      if (::flock(stale, LOCK_EX | LOCK_NB) != 0) e = errno == EWOULDBLOCK ? EBUSY : errno;
      else if (::unlink(temp.c_str()) != 0 && errno != ENOENT) e = errno;
      ::close(stale);
    } else if (errno == ELOOP) {  // a link in its place: removed, never followed
      if (::unlink(temp.c_str()) != 0 && errno != ENOENT) e = errno;
    }
  }
  if (e == 0) {
    pending.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (pending.fd < 0) e = errno;
  }
  if (e != 0) Fail("作成", e);
  pending.path = temp;
  if (::flock(pending.fd, LOCK_EX | LOCK_NB) != 0) Fail("ロック", errno);
  if (::fchmod(pending.fd, mode) != 0) Fail("権限", errno);

  e = Inject(SaveStep::Write);
  for (size_t done = 0; e == 0 && done < bytes.size();) {
    const ssize_t n = ::write(pending.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno != EINTR) e = errno;
      continue;
    }
    done += static_cast<size_t>(n);
  }
  if (e != 0) Fail("書き込み", e);
  e = Inject(SaveStep::Sync);
  if (e == 0 && ::fsync(pending.fd) != 0) e = errno;
  if (e != 0) Fail("同期", e);
  // The name must still be ours: the file renamed is the one written.
  struct stat mine {}, named {};
  if (::fstat(pending.fd, &mine) != 0 || ::lstat(temp.c_str(), &named) != 0 ||
      mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
    pending.path.clear();  // not ours to remove
    Fail("名前の変更", EBUSY);
  }
  e = Inject(SaveStep::Rename);
  if (e == 0 && ::rename(temp.c_str(), target.c_str()) != 0) e = errno;
  if (e != 0) Fail("名前の変更", e);
  pending.renamed = true;
  const int fd = pending.fd;
  pending.fd = -1;
  ::close(fd);  // the data was synced; the lock goes with the descriptor
}

}  // namespace

void SaveWorkbook(Workbook& book, const std::string& file, const SaveFault& fault) {
  std::string bytes;
  try {
    bytes = EncodeWorkbook(book).dump();
  } catch (const RuntimeError& e) {
    HostError("ブック " + file + " を保存できません: " + e.description());
  } catch (const Json::exception& e) {  // a text that is not UTF-8
    HostError("ブック " + file + " を保存できません: " + e.what());
  }
  bytes += '\n';
  ReplaceFile(file, bytes, fault);
}

std::shared_ptr<Application> OpenWorkbook(const std::string& file) {
  const auto NotAWorkbook = [&](const std::string& what) {
    HostError("ファイル " + file + " はブックではありません: " + what);
  };
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    HostError("ファイル " + file + " を開けません: ファイルがありません");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) HostError("ファイル " + file + " を開けません: " + std::strerror(errno));
  // The size is checked on the open file, before anything is read.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0 || !in) HostError("ファイル " + file + " を読めません");
  if (static_cast<uint64_t>(size) > kMaxWorkbookFileBytes) {
    NotAWorkbook("大きすぎます (" + std::to_string(size) + " バイト、上限 " +
                 std::to_string(kMaxWorkbookFileBytes) + " バイト)");
  }
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.gcount() != static_cast<std::streamsize>(text.size())) {
    HostError("ファイル " + file + " を読めません");
  }
  if (const auto deep = FirstTooDeep(text)) {
    NotAWorkbook("入れ子が " + std::to_string(kMaxWorkbookNesting) + " 段を超えています (" +
                 std::to_string(*deep) + " バイト目)");
  }

  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::exception& e) {  // a syntax error, a number beyond a double (1e400)
    NotAWorkbook(std::string("JSON として読めません (") + e.what() + ")");
  }
  if (!doc.is_object()) NotAWorkbook("JSON のオブジェクトではありません");
  const auto tag = doc.find("format");
  if (tag == doc.end() || !tag->is_string() || tag->get<std::string>() != kWorkbookFormatTag) {
    NotAWorkbook("形式の印 \"format\": \"" + std::string(kWorkbookFormatTag) + "\" がありません");
  }
  const auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() ||
      version->get<int64_t>() != kWorkbookFormatVersion) {
    NotAWorkbook("版 " + (version == doc.end() ? std::string("(なし)") : version->dump()) +
                 " には対応していません (" + std::to_string(kWorkbookFormatVersion) + " のみ)");
  }

  const std::filesystem::path path = std::filesystem::absolute(file, ec);
  auto app = Application::CreateEmpty(path.parent_path().string(), path.filename().string());
  try {
    DecodeWorkbook(doc, *app->Book());
  } catch (const RuntimeError& e) {
    NotAWorkbook(e.description());
  } catch (const Json::exception& e) {
    NotAWorkbook(e.what());
  }
  return app;
}

}  // namespace krv::workbench
