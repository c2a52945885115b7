/*
 * Writes a workbook as one JSON document and reads one back into a new application. Saving walks
 * the sheets in index order and gathers each sheet's cells as column runs, along with its
 * formulas, merges, links, row heights, charts, tables and controls. FormatIndex interns every
 * format used into one shared "formats" list, and the bytes then replace the file through a
 * temporary beside it. Opening applies the link rule, checks size and bracket depth, parses into a
 * JsonDocument, checks the format tag and version, then decodes settings, formats, all sheet
 * headers, and only then each sheet's contents, so a chart series may name a later sheet.
 * Collected formulas go to the calculation in one call, and each refusal is raised again with its
 * JSON place in front, e.g. "sheets[1] (Data): columns[2].runs[0].values[5] (Data!C6): ...".
 */
#include "workbench/WorkbookFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <map>
#include <nlohmann/json.hpp>
#include <queue>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/Chart.h"
#include "host/Constants.h"
#include "runtime/Errors.h"
#include "runtime/LinkRule.h"
#include "runtime/Utf8.h"
#include "workbench/Application.h"
#include "workbench/Charts.h"
#include "workbench/Components.h"
#include "workbench/FileReplacement.h"
#include "workbench/JsonDocument.h"
#include "workbench/ListObjects.h"
#include "workbench/SheetControls.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

// Keys keep the order they are written in, so the file reads sheet by sheet as built.
using Json = nlohmann::ordered_json;
// The file is read into a compact document (workbench/JsonDocument.h), not into Json.
using Node = JsonNode;

// Every refusal is a RuntimeError with err::kHost, so callers such as Within can catch it and
// raise it again with a place in front.
[[noreturn]] void HostError(const std::string& what) { throw RuntimeError(err::kHost, what); }

std::string CellName(Worksheet& sheet, int32_t row, int32_t column) {
  // A relative one-cell address: row 3, column 2 on sheet Data gives "Data!B3".
  return sheet.Name() + "!" + RectAddress(Rect{row, column, row, column}, /*absolute=*/false);
}

// ---- Values ------------------------------------------------------------------------------

Json EncodeValue(const krv::Value& v, const std::string& where) {
  switch (v.kind()) {
    case Kind::Empty: return nullptr;
    // Integer and Long are written as JSON numbers, and DecodeValue turns every number into a
    // Double, so they come back as Double.
    case Kind::Integer: return static_cast<double>(v.AsInteger());
    case Kind::Long: return static_cast<double>(v.AsLong());
    case Kind::Double:
      // JSON has no form for NaN or infinity, so such a value is refused with its place.
      if (!std::isfinite(v.AsDouble())) HostError(where + " の数値は保存できません (有限でない)");
      return v.AsDouble();
    case Kind::String: {
      // The host refuses a text that is not UTF-8 where a script or a dialog brings it in; one
      // that came another way is named with its place.
      const std::string& text = v.AsString();
      // MalformedAt answers text.size() for valid UTF-8; otherwise the offset of the first bad
      // byte, reported 1-based with the byte in hex, so offset 4 is reported as the fifth byte.
      if (const std::size_t at = krv::detail::MalformedAt(text); at < text.size()) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(text[at])));
        HostError(where + " のテキストは保存できません (UTF-8 ではありません: " +
                  std::to_string(at + 1) + " バイト目が " + byte + ")");
      }
      return text;
    }
    case Kind::Boolean: return v.AsBoolean();
    case Kind::Date:
      if (!std::isfinite(v.AsDate())) HostError(where + " の日付は保存できません");
      // Date and Error are wrapped in one-member objects so that decoding can tell them from a
      // plain number.
      return Json{{"date", v.AsDate()}};
    case Kind::Error: return Json{{"error", v.AsError()}};
    // Any other kind is refused, naming the place.
    default: HostError(where + " の値は保存できません");
  }
}

// A member that must be there, with its name in the message when it is not.
Node At(const Node& j, const char* key) {
  // The key is named in both refusals so a message shows which field was missing.
  if (!j.is_object()) HostError(std::string("オブジェクトでない所に ") + key + " を探しました");
  const auto it = j.Find(key);
  if (!it) HostError(std::string(key) + " がありません");
  return *it;
}

int64_t IntValue(const Node& j, const char* what, int64_t lo, int64_t hi) {
  if (!j.is_number_integer()) HostError(std::string(what) + " が整数ではありません");
  // An unsigned value above INT64_MAX is clamped rather than wrapped negative, so it fails the
  // range check unless hi is INT64_MAX. Both bounds are inclusive.
  const int64_t v = j.is_number_unsigned()
                        ? static_cast<int64_t>(std::min<uint64_t>(j.AsUnsigned(), INT64_MAX))
                        : j.AsInteger();
  if (v < lo || v > hi) HostError(std::string(what) + " が範囲外です: " + std::to_string(v));
  return v;
}

int32_t Int32(const Node& j, const char* key, int64_t lo = std::numeric_limits<int32_t>::min(),
              int64_t hi = std::numeric_limits<int32_t>::max()) {
  // The range check makes the narrowing cast exact; by default the full int32 range is allowed.
  return static_cast<int32_t>(IntValue(At(j, key), key, lo, hi));
}

double Number(const Node& j, const char* key) {
  const Node v = At(j, key);
  // Integer members are accepted too; a non-finite value is refused.
  if (!v.is_number() || !std::isfinite(v.AsDouble())) {
    HostError(std::string(key) + " が有限の数値ではありません");
  }
  return v.AsDouble();
}

bool Flag(const Node& j, const char* key) {
  const Node v = At(j, key);
  if (!v.is_boolean()) HostError(std::string(key) + " が真偽値ではありません");
  return v.AsBoolean();
}

std::string Text(const Node& j, const char* key) {
  const Node v = At(j, key);
  if (!v.is_string()) HostError(std::string(key) + " が文字列ではありません");
  return std::string(v.AsString());
}

Node::Children ArrayAt(const Node& j, const char* key) {
  const Node v = At(j, key);
  if (!v.is_array()) HostError(std::string(key) + " が配列ではありません");
  return v.Elements();
}
// A separate count lets callers compare sizes before they iterate.
size_t ArraySize(const Node& j, const char* key) {
  const Node v = At(j, key);
  if (!v.is_array()) HostError(std::string(key) + " が配列ではありません");
  return v.size();
}

krv::Value DecodeValue(const Node& j) {
  // null and "" both decode to Empty, and every JSON number decodes to a Double.
  if (j.is_null()) return {};
  if (j.is_boolean()) return krv::Value(j.AsBoolean());
  if (j.is_string()) {
    const std::string_view s = j.AsString();
    return s.empty() ? krv::Value() : krv::Value(std::string(s));  // cells never hold ""
  }
  if (j.is_number()) {
    const double d = j.AsDouble();
    if (!std::isfinite(d)) HostError("値が有限の数値ではありません");
    return krv::Value(d);
  }
  // Exactly one member: {"date": 1, "x": 2} is refused as a malformed value.
  if (j.is_object() && j.size() == 1 && j.contains("date")) {
    return krv::Value::Date(Number(j, "date"));
  }
  if (j.is_object() && j.size() == 1 && j.contains("error")) {
    // Any int32 error code is accepted.
    return krv::Value::Error(Int32(j, "error"));
  }
  HostError(std::string("値の形が正しくありません (") + j.type_name() + ")");
}

Rect AddressAt(const Node& j, const char* key) {
  const std::string text = Text(j, key);
  const auto r = ParseRectAddress(text);
  if (!r) HostError(std::string(key) + " のアドレス " + text + " が正しくありません");
  return *r;
}

// ---- Formats -----------------------------------------------------------------------------

Json EncodeFormat(const CellFormat& f) {
  // As many borders as CellFormat holds; DecodeFormat insists on the same count.
  Json borders = Json::array();
  for (const BorderFormat& b : f.borders) {
    borders.push_back(Json{{"line_style", b.line_style},
                           {"weight", b.weight},
                           {"color", b.color},
                           {"color_index", b.color_index}});
  }
  // Keys come out in this order, but decoding looks them up by name, so order does not matter when
  // reading.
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

CellFormat DecodeFormat(const Node& j) {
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
  // Matching the fixed count keeps i inside f.borders during the loop.
  if (ArraySize(j, "borders") != f.borders.size()) HostError("罫線の数が正しくありません");
  size_t i = 0;
  for (const Node b : ArrayAt(j, "borders")) {
    f.borders[i++] = BorderFormat{Int32(b, "line_style"), Int32(b, "weight"), Int32(b, "color"),
                                  Int32(b, "color_index")};
  }
  return f;
}

// The formats a saved file uses: book format id → index in the file's "formats".
class FormatIndex {
 public:
  // Interning the default format first pins it at file index 0, which DecodeWorkbook requires.
  explicit FormatIndex(const FormatTable& table) : table_(table) { Of(FormatTable::kDefault); }
  int32_t Of(uint32_t id) {
    // A repeated id returns its first index: after the default, Of(7) → 1, Of(7) → 1, Of(3) → 2.
    const auto [it, added] = index_.emplace(id, static_cast<int32_t>(ids_.size()));
    if (added) ids_.push_back(id);
    return it->second;
  }
  Json Encode() const {
    Json all = Json::array();
    // Formats are written in order of first use, so a file index is the position in "formats".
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
  // A range-bound series saves its sheet and range; otherwise a literal array is saved as
  // per-dimension bounds plus a flat list of elements, and an unallocated one is saved as null.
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

SeriesSource DecodeSource(const Node& j, Workbook& book) {
  SeriesSource s;
  // null means an empty source; an "array" member selects a literal array, and anything else must
  // be a sheet and range.
  if (j.is_null()) return s;
  if (j.contains("array")) {
    const Node a = At(j, "array");
    const size_t dimensions = ArraySize(a, "bounds");
    const size_t value_count = ArraySize(a, "values");
    // Checked before the loop, so d never goes past the two slots of lb and ub.
    if (dimensions == 0 || dimensions > 2) HostError("系列の配列の次元が正しくありません");
    int32_t lb[2] = {0, 0}, ub[2] = {0, 0};
    int64_t count = 1;
    size_t d = 0;
    for (const Node bound : ArrayAt(a, "bounds")) {
      if (!bound.is_array() || bound.size() != 2) HostError("系列の配列の境界が正しくありません");
      auto it = bound.Elements().begin();
      // lbound lies within ±2^30, and ubound runs from lb-1 (an empty dimension) to lb+2^24, so
      // each extent is at most 2^24+1 and the product of two fits in int64.
      lb[d] = static_cast<int32_t>(IntValue(*it, "lbound", -(1 << 30), 1 << 30));
      ++it;
      ub[d] = static_cast<int32_t>(IntValue(*it, "ubound", lb[d] - 1, int64_t{lb[d]} + (1 << 24)));
      count *= int64_t{ub[d]} - lb[d] + 1;
      ++d;
    }
    // Bounds [[1,3],[0,1]] give 3×2 = 6, so "values" must hold six elements; the match means the
    // fill loop below writes exactly the array's elements, in elements() order.
    if (count != static_cast<int64_t>(value_count)) HostError("系列の配列の要素数が境界と合いません");
    s.array = dimensions == 1 ? krv::Array::Vector(lb[0], ub[0])
                              : krv::Array::Matrix(lb[0], ub[0], lb[1], ub[1]);
    size_t i = 0;
    for (const Node v : ArrayAt(a, "values")) s.array.elements()[i++] = DecodeValue(v);
    return s;
  }
  const std::string sheet = Text(j, "sheet");
  // The named sheet must already exist; DecodeWorkbook creates every sheet before decoding any, so
  // a later sheet can be named.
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

AxisScale DecodeAxis(const Node& j) {
  return AxisScale{Number(j, "minimum"), Number(j, "maximum"), Number(j, "major_unit"),
                   Flag(j, "major_unit_is_auto")};
}

Json EncodeChart(Worksheet& sheet, host::ChartObjectRef object) {
  const auto chart = std::dynamic_pointer_cast<workbench::ChartObject>(object);
  // Only charts of the workbench's own ChartObject type can be saved; any other is refused by
  // name.
  if (!chart) HostError(sheet.Name() + " のグラフ " + object->Name() + " は保存できません");
  const ChartDefinition d = chart->Definition();
  Json series = Json::array();
  for (const SeriesDefinition& s : d.series) {
    // Names sheet, chart and series so a value that cannot be saved is located in the message.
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

ChartDefinition DecodeChart(const Node& j, Workbook& book) {
  ChartDefinition d;
  d.name = Text(j, "name");
  d.category = DecodeAxis(At(j, "category"));
  d.value = DecodeAxis(At(j, "value"));
  for (const Node s : ArrayAt(j, "series")) {
    d.series.push_back(SeriesDefinition{Text(s, "name"), DecodeSource(At(s, "x_values"), book),
                                        DecodeSource(At(s, "values"), book), Flag(s, "filtered")});
  }
  return d;
}

Json EncodeControl(Worksheet& sheet, host::OLEObjectRef object) {
  const auto placed = std::dynamic_pointer_cast<workbench::OLEObject>(object);
  // Only workbench OLEObjects are saved; the definition is read from the control they hold.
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

SheetControlDefinition DecodeControl(const Node& j) {
  SheetControlDefinition d;
  d.name = Text(j, "name");
  const std::string kind = Text(j, "kind");
  // KindFromName is the inverse of the KindName used when saving; an unknown name gives nothing
  // and is refused.
  const auto k = KindFromName(kind);
  if (!k) HostError("コントロールの種類 " + kind + " がありません");
  d.kind = *k;
  d.caption = Text(j, "caption");
  // A check box or toggle button holds True or False, saved as such.
  const bool flag =
      d.kind == host::ControlKind::CheckBox || d.kind == host::ControlKind::ToggleButton;
  // A check box or toggle needs a JSON boolean; other kinds accept any saved value form.
  d.value = flag ? krv::Value(Flag(j, "value")) : DecodeValue(At(j, "value"));
  d.visible = Flag(j, "visible");
  d.enabled = Flag(j, "enabled");
  d.back_color = Int32(j, "back_color");
  return d;
}

// ---- Sheets ------------------------------------------------------------------------------

Json EncodeCells(Worksheet& sheet, FormatIndex& formats) {
  // Cells are written column by column, each column as runs of consecutive rows.
  const CellStore& cells = sheet.Store();
  Json columns = Json::array();
  for (int32_t c = 1; c <= cells.ColumnsInUse(); ++c) {
    const uint32_t column_format = cells.ColumnFormat(c);
    Json runs = Json::array();
    Json* run = nullptr;
    int32_t next_row = 0;  // the row that would continue the open run
    cells.ForEachStoredCell(c, [&](int32_t row, CellKind kind, uint32_t format) {
      // Blank cells in the column's own format are left out, since the column format restores
      // them; a blank in another format is kept as null with its format.
      if (kind == CellKind::Blank && format == column_format) return;
      // Rows visited as 2, 3, 4, 7 give two runs: {row 2, three cells} and {row 7, one cell}.
      if (run == nullptr || row != next_row) {
        runs.push_back(Json{{"row", row}, {"values", Json::array()}, {"formats", Json::array()}});
        // push_back may move the runs' storage, but run is re-taken from back() after each push,
        // so it never points into freed storage.
        run = &runs.back();
      }
      const krv::Value v = kind == CellKind::Blank ? krv::Value() : cells.Get(row, c);
      (*run)["values"].push_back(EncodeValue(v, CellName(sheet, row, c)));
      (*run)["formats"].push_back(formats.Of(format));
      next_row = row + 1;
    });
    // A column with no runs and the default format is omitted; decoding leaves absent columns
    // untouched.
    if (runs.empty() && column_format == FormatTable::kDefault) continue;
    columns.push_back(
        Json{{"column", c}, {"format", formats.Of(column_format)}, {"runs", std::move(runs)}});
  }
  return columns;
}

Json EncodeSheet(Workbook& book, Worksheet& sheet, FormatIndex& formats,
                 std::span<const Calculation::SavedFormula> sheet_formulas) {
  const host::ProtectionOptions p = sheet.Protection();
  Json formulas = Json::array();
  for (const auto& f : sheet_formulas) {
    // Each formula is saved under its relative one-cell address; the span holds only this sheet's
    // formulas.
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
  // The document number comes from the book by sheet index; any visibility other than
  // xlSheetHidden is saved as true, and the protection options are always written but only read
  // when "protected" is true.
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

// "columns[2].runs[0].values[5]"-style place of a field inside an array of an array.
std::string Indexed(std::string_view array, size_t i) {
  return std::string(array) + "[" + std::to_string(i) + "]";
}

// Runs `decode`; a refusal it raises is raised again with `place` in front ("place: ...").
template <class F>
void Within(const std::string& place, F&& decode) {
  // Only RuntimeError is wrapped; other exceptions pass through unchanged.
  try {
    decode();
  } catch (const RuntimeError& e) {
    HostError(place + ": " + e.description());
  }
}

void DecodeCells(Node::Children columns, Worksheet& sheet, const std::vector<uint32_t>& formats) {
  CellStore& cells = sheet.Store();
  // The file's format index must lie in 0..size-1 and is mapped to the book's format id; an empty
  // list would refuse every index, but DecodeWorkbook rejects an empty list first.
  const auto FormatOf = [&](const Node& j) {
    return formats[static_cast<size_t>(
        IntValue(j, "format", 0, static_cast<int64_t>(formats.size()) - 1))];
  };
  // Columns seen so far, so a column stated twice is refused.
  std::set<int32_t> seen;
  // The rows of the column's runs so far, each with its run's position in the file; the runs
  // are sorted and compared only when one starts above the end of the one before it.
  struct Rows {
    int32_t first, last;
    size_t run;
  };
  // Runs of the current column; ascending stays true while each run starts below the last row of
  // the one before, and only otherwise is the sorting check needed.
  std::vector<Rows> taken;
  bool ascending = true;
  // Where a refusal happens: the column, the run and the cell; built only for the message.
  size_t column_index = 0, run_index = 0, cell_index = 0;
  int32_t column = 0, row = 0;
  enum class Part : uint8_t { Column, Run, Value, Format } part = Part::Column;
  // Two runs that hold one cell: refused at the later run's first cell of the two.
  const auto CheckRunsDisjoint = [&] {
    // After sorting by first row, any overlap also shows between neighbours: if run k overlaps a
    // later run m, then run k+1 starts no later than m does and so also overlaps k.
    if (ascending) return;
    std::sort(taken.begin(), taken.end(),
              [](const Rows& a, const Rows& b) { return a.first < b.first; });
    for (size_t k = 1; k < taken.size(); ++k) {
      const Rows& above = taken[k - 1];
      const Rows& below = taken[k];
      if (below.first > above.last) continue;
      // The message is placed at the later run in file order. Runs[0] rows 5–9 and runs[1] rows
      // 2–6 sort to [2–6, run 1], [5–9, run 0]. 5 ≤ 6, so run 1 is later, the row is 5, and the
      // cell is values[3].
      const Rows& later = above.run > below.run ? above : below;
      const Rows& earlier = above.run > below.run ? below : above;
      // Setting part to Value makes the catch block add the values index and cell name.
      part = Part::Value;
      run_index = later.run;
      row = below.first;
      cell_index = static_cast<size_t>(row - later.first);
      HostError("セル " + CellName(sheet, row, column) + " が二度あります (" +
                Indexed("runs", earlier.run) + " にもあります)");
    }
  };
  try {
    for (const Node col : columns) {
      part = Part::Column;
      column = 0;
      // A column number beyond the sheet is refused here, before column is set for messages.
      const int32_t c = Int32(col, "column", 1, host::kMaxColumns);
      column = c;
      if (!seen.insert(c).second) HostError("列 " + ColumnLetters(c) + " が二度あります");
      const uint32_t column_format = FormatOf(At(col, "format"));
      // The column format is mapped over the whole column before the cells, so each cell's own
      // format then overrides it; default-format columns skip this step.
      if (column_format != FormatTable::kDefault) {
        cells.MapFormats(Rect{1, c, host::kMaxRows, c}, [&](uint32_t) { return column_format; });
      }
      // Run tracking is per column, so it is reset for each one.
      taken.clear();
      ascending = true;
      run_index = 0;
      for (const Node run : ArrayAt(col, "runs")) {
        part = Part::Run;
        const int32_t first = Int32(run, "row", 1, host::kMaxRows);
        const size_t count = ArraySize(run, "values");
        if (count != ArraySize(run, "formats")) HostError("値と書式の数が合いません");
        // int64 arithmetic avoids overflow: a run starting at row kMaxRows with two values would
        // end past the sheet.
        if (static_cast<int64_t>(first) + static_cast<int64_t>(count) - 1 > host::kMaxRows) {
          HostError("セルがシートの外にあります");
        }
        if (count > 0) {
          const int32_t last = first + static_cast<int32_t>(count) - 1;
          // An empty run is not recorded, since it holds no row.
          ascending = ascending && (taken.empty() || first > taken.back().last);
          taken.push_back(Rows{first, last, run_index});
        }
        cell_index = 0;
        auto format_it = ArrayAt(run, "formats").begin();
        for (const Node value : ArrayAt(run, "values")) {
          row = first + static_cast<int32_t>(cell_index);
          part = Part::Value;
          const krv::Value v = DecodeValue(value);
          // Empty values are not written, so a null cell carries only its format.
          if (!v.IsEmpty()) cells.Set(row, c, v);
          part = Part::Format;
          const uint32_t format = FormatOf(*format_it);
          // Written only when it differs from the format already there, which may come from the
          // column.
          if (format != cells.FormatAt(row, c)) cells.SetFormat(row, c, format);
          ++format_it;
          ++cell_index;
        }
        ++run_index;
      }
      // Overlaps are checked once the column's runs are all written, still inside the try so the
      // place is added.
      CheckRunsDisjoint();
      ++column_index;
    }
  } catch (const RuntimeError& e) {
    // column_index only grows after a column succeeds, so it names the failing one. A failure in
    // the column's own fields gives just "columns[2]"; a failure in a cell adds
    // ".runs[0].values[5] (Data!C6)".
    std::string place = Indexed("columns", column_index);
    if (part != Part::Column) place += "." + Indexed("runs", run_index);
    if (part == Part::Value || part == Part::Format) {
      place += "." + Indexed(part == Part::Value ? "values" : "formats", cell_index) + " (" +
               CellName(sheet, row, column) + ")";
    }
    HostError(place + ": " + e.description());
  }
}

// Two of `areas` that share a cell, as their positions (the later one first), or nothing.
// Swept by top row: the areas still open at a row all hold that row, so they are disjoint in
// columns, and a new area overlaps one of them exactly when it overlaps the open area that
// starts nearest left of its right edge; areas close in the order of their bottom rows.
std::optional<std::pair<size_t, size_t>> OverlappingAreas(const std::vector<Rect>& areas) {
  std::vector<size_t> order(areas.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  // stable_sort keeps file order among areas with the same top row.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return areas[a].top < areas[b].top; });
  std::map<int32_t, size_t> open;  // by left column
  using Closing = std::pair<int32_t, int32_t>;  // bottom row, left column
  std::priority_queue<Closing, std::vector<Closing>, std::greater<>> closing;
  for (const size_t k : order) {
    const Rect& r = areas[k];
    // An area whose bottom row is above the new top can no longer meet anything, so it leaves the
    // open set.
    for (; !closing.empty() && closing.top().first < r.top; closing.pop()) {
      open.erase(closing.top().second);
    }
    // upper_bound finds the first open area starting right of r's right edge; the one before it
    // starts at or left of that edge and overlaps exactly when its right edge reaches r.left. With
    // open areas at columns 1–3 and 6–8, a new area at 4–5 checks only 1–3 and finds no overlap.
    const auto it = open.upper_bound(r.right);
    if (it != open.begin() && areas[std::prev(it)->second].right >= r.left) {
      const size_t other = std::prev(it)->second;
      // Returned as (later, earlier) positions in the input.
      return std::pair(std::max(k, other), std::min(k, other));
    }
    // Keys stay unique: two open areas with one left column would share a cell and would already
    // have been returned.
    open.emplace(r.left, k);
    closing.emplace(r.bottom, r.left);
  }
  return std::nullopt;
}

void DecodeSheet(const Node& j, Workbook& book, Worksheet& sheet,
                 const std::vector<uint32_t>& formats,
                 std::vector<Calculation::SavedFormula>& formulas) {
  // Cells come first, so a formula or merge refused below still leaves them written.
  DecodeCells(ArrayAt(j, "columns"), sheet, formats);
  // The formula cells, then the rows with a height, each with the position of its first
  // statement: a second one is refused, naming both.
  std::unordered_map<int64_t, size_t> stated;
  // Maps a place key to the position of its first statement, so a second one is refused naming
  // both.
  const auto Once = [&](int64_t place, size_t i, const std::string& what, const char* array) {
    const auto [it, added] = stated.try_emplace(place, i);
    if (!added) {
      HostError(what + "が二度あります (" + Indexed(array, it->second) + " にもあります)");
    }
  };
  size_t i = 0;
  for (const Node f : ArrayAt(j, "formulas")) {
    Within(Indexed("formulas", i), [&] {
      const Rect cell = AddressAt(f, "cell");
      std::string text = Text(f, "formula");
      // A formula must sit on one cell and start with '='; the message shows at most its first 64
      // characters.
      if (cell.Count() != 1 || text.empty() || text[0] != '=') {
        HostError("数式 " + text.substr(0, 64) + " が正しくありません (" + sheet.Name() + "!" +
                  RectAddress(cell, false) + ")");
      }
      // Since a column is at most kMaxColumns, row × (kMaxColumns+1) + column is distinct for each
      // cell.
      Once(int64_t{cell.top} * (host::kMaxColumns + 1) + cell.left, i,
           "セル " + CellName(sheet, cell.top, cell.left) + " の数式", "formulas");
      // Formulas of all sheets are collected and given to the calculation together after every
      // sheet is decoded.
      formulas.push_back(
          Calculation::SavedFormula{sheet.Index(), cell.top, cell.left, std::move(text)});
    });
    ++i;
  }
  std::vector<Rect> merges;
  i = 0;
  for (const Node m : ArrayAt(j, "merged")) {
    Within(Indexed("merged", i++), [&] {
      if (!m.is_string()) HostError("結合範囲が文字列ではありません");
      const std::string text(m.AsString());
      const auto r = ParseRectAddress(text);
      if (!r) HostError("結合範囲 " + text + " が正しくありません");
      // A one-cell merge is refused.
      if (r->Count() == 1) HostError("結合範囲 " + text + " が一つのセルです");
      merges.push_back(*r);
    });
  }
  // Merged areas never overlap (merging an area unmerges what it touches).
  if (const auto both = OverlappingAreas(merges)) {
    HostError("merged: 結合範囲 " + RectAddress(merges[both->first], false) + " と " +
              RectAddress(merges[both->second], false) + " が重なっています");
  }
  // Merges are applied only after the whole list passes the overlap check.
  for (const Rect& r : merges) sheet.RestoreMerge(r);
  // A cell holds one link (a new link replaces those on the cells of its anchor).
  std::vector<HyperlinkRecord> links;
  std::vector<Rect> anchors;
  for (const Node h : ArrayAt(j, "hyperlinks")) {
    // links.size() equals the entry's position, since each success pushes one and a failure
    // raises.
    Within(Indexed("hyperlinks", links.size()), [&] {
      links.push_back(
          HyperlinkRecord{AddressAt(h, "anchor"), Text(h, "address"), Text(h, "text")});
      anchors.push_back(links.back().anchor);
    });
  }
  if (const auto both = OverlappingAreas(anchors)) {
    // The two anchors overlap, so the intersection exists; its top-left cell is named.
    const Rect shared = *Intersection(anchors[both->first], anchors[both->second]);
    HostError(Indexed("hyperlinks", both->first) + ": セル " +
              CellName(sheet, shared.top, shared.left) + " のリンクが二度あります (" +
              Indexed("hyperlinks", both->second) + " にもあります)");
  }
  for (HyperlinkRecord& link : links) sheet.RestoreHyperlink(std::move(link));
  // Row heights use plain row numbers as keys, which could collide with formula keys, so the map
  // is cleared.
  stated.clear();
  i = 0;
  for (const Node h : ArrayAt(j, "row_heights")) {
    Within(Indexed("row_heights", i), [&] {
      const double points = Number(h, "height");
      // Heights from 0 to 409 points, inclusive, are accepted.
      if (points < 0 || points > 409) HostError("行の高さが範囲外です");
      const int32_t row = Int32(h, "row", 1, host::kMaxRows);
      Once(row, i, "行 " + std::to_string(row) + " の高さ", "row_heights");
      sheet.RestoreRowHeight(row, points);
    });
    ++i;
  }
  i = 0;
  for (const Node c : ArrayAt(j, "charts")) {
    Within(Indexed("charts", i++), [&] { AddChart(sheet, DecodeChart(c, book)); });
  }
  std::vector<ListObjectDefinition> lists;
  for (const Node l : ArrayAt(j, "list_objects")) {
    Within(Indexed("list_objects", lists.size()),
           [&] { lists.push_back(ListObjectDefinition{Text(l, "name"), Text(l, "header")}); });
  }
  size_t placed = 0;
  try {
    // placed counts the tables added before a refusal, so the message names the one that failed.
    AddListObjects(sheet, lists, placed);
  } catch (const RuntimeError& e) {
    HostError(Indexed("list_objects", placed) + ": " + e.description());
  }
  i = 0;
  for (const Node c : ArrayAt(j, "controls")) {
    Within(Indexed("controls", i++), [&] { AddSheetControl(sheet, DecodeControl(c)); });
  }
  // Selection, visibility and protection come last, so everything above is restored before the
  // sheet is protected.
  sheet.SetSelection(AddressAt(j, "selection"));
  sheet.RestoreVisible(Flag(j, "visible"));
  const Node p = At(j, "protection");
  // The protection options are read only when the sheet is protected.
  if (Flag(j, "protected")) {
    Within("protection", [&] {
      sheet.Protect(host::ProtectionOptions{Flag(p, "allow_formatting_columns"),
                                            Flag(p, "allow_formatting_rows"),
                                            Flag(p, "allow_sorting"), Flag(p, "allow_filtering")});
    });
  }
}

// ---- The whole document ------------------------------------------------------------------

Json EncodeWorkbook(Workbook& book) {
  // One FormatIndex serves every sheet, so the book writes a single format list.
  FormatIndex formats(book.Formats());
  const auto all_formulas = book.Calc().SavedFormulas();  // by sheet, row and column
  auto next = all_formulas.begin();
  Json sheets = Json::array();
  for (const auto& sheet : book.Sheets()) {
    const auto first = next;  // the sheets come in index order, as the formulas do
    while (next != all_formulas.end() && next->sheet == sheet->Index()) ++next;
    sheets.push_back(EncodeSheet(book, *sheet, formats, std::span(first, next)));
  }
  // The names come from maps, so they are distinct and appended without Json's search for an
  // existing key (linear per key in an ordered object).
  const auto Append = [](Json& object, const std::string& key, Json value) {
    // Appends straight to the underlying container, skipping the key search; this relies on the
    // keys being distinct.
    auto& members = object.get_ref<Json::object_t&>();
    members.Json::object_t::Container::emplace_back(key, std::move(value));
  };
  Json settings = Json::object();
  for (const auto& [name, value] : book.Settings()) Append(settings, name, value);
  Json forms = Json::object();
  for (const auto& [form, controls] : book.FormValues()) {
    Json values = Json::object();
    for (const auto& [control, value] : controls) {
      Append(values, control, EncodeValue(value, "フォーム " + form + " の " + control));
    }
    Append(forms, form, std::move(values));
  }
  Json components = Json::array();
  for (int32_t i = 1; i <= book.VBComponentsCount(); ++i) {
    const auto c = std::dynamic_pointer_cast<Component>(book.VBComponents(i));
    // Components of another type are skipped without a refusal, unlike charts and controls.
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

void DecodeWorkbook(const Node& doc, Workbook& book) {
  // Every setting value must be a string; the refusal gives its path first, "settings.<name>".
  for (const auto [name, value] : At(doc, "settings").Items()) {
    if (!value.is_string()) {
      HostError("settings." + std::string(name) + ": 設定 " + std::string(name) +
                " が文字列ではありません");
    }
    book.SetSetting(std::string(name), std::string(value.AsString()));
  }
  std::vector<uint32_t> formats;
  // Interning may merge equal formats into one book id; the vector maps each file index to that
  // id.
  for (const Node f : ArrayAt(doc, "formats")) {
    Within(Indexed("formats", formats.size()),
           [&] { formats.push_back(book.Formats().Intern(DecodeFormat(f))); });
  }
  // Mirrors FormatIndex, which always writes the default format first.
  if (formats.empty() || formats[0] != FormatTable::kDefault) {
    HostError("書式の最初が新しいセルの書式ではありません");
  }
  const Node::Children sheet_list = ArrayAt(doc, "sheets");
  std::vector<Node> sheets;
  // Copied into a vector so both passes below can index the same nodes.
  for (const Node s : sheet_list) sheets.push_back(s);
  if (sheets.empty()) HostError("sheets: シートが一つもありません");
  std::set<int32_t> documents;
  std::set<std::string, std::less<>> code_names;
  // The first pass creates every sheet in file order, so sheet indices equal file positions before
  // any contents are decoded.
  for (size_t i = 0; i < sheets.size(); ++i) {
    const Node& s = sheets[i];
    const std::string where = Indexed("sheets", i) + ".";
    // A refusal of one of the sheet's own fields names it: "sheets[3].code_name が...".
    try {
      // Numbers must be 0 or more; 0 marks an unregistered sheet and may repeat.
      const int32_t number = Int32(s, "document", 0);
      if (number != 0 && !documents.insert(number).second) {
        HostError("document: 文書番号 " + std::to_string(number) + " が二度あります");
      }
      const std::string code_name = Text(s, "code_name");
      if (code_name.empty()) HostError("code_name: コード名が空です");
      // Code names must be distinct by exact comparison; tab names are checked by AddWorksheet.
      if (!code_names.insert(code_name).second) {
        HostError("code_name: コード名 " + code_name + " が二度あります");
      }
      const std::string name = Text(s, "name");
      if (name.empty()) HostError("name: シート名が空です");
      book.AddWorksheet(code_name, name, number);
    } catch (const RuntimeError& e) {
      HostError(where + e.description());
    }
  }
  std::vector<Calculation::SavedFormula> formulas;
  for (size_t i = 0; i < sheets.size(); ++i) {
    // The second pass decodes contents, with each refusal prefixed by the sheet's position and
    // name.
    Worksheet& sheet = *book.Sheet(static_cast<int32_t>(i));
    Within(Indexed("sheets", i) + " (" + sheet.Name() + ")",
           [&] { DecodeSheet(sheets[i], book, sheet, formats, formulas); });
  }
  // Formulas are restored only after every sheet's cells are in place.
  book.Calc().RestoreFormulas(formulas);
  if (!sheets.empty()) {
    // At least one sheet must be visible.
    bool any_visible = false;
    for (const auto& s : book.Sheets())
      any_visible = any_visible || s->Visible() != host::xlSheetHidden;
    if (!any_visible) HostError("表示されているシートがありません");
    // The active sheet must be an existing index, and the check after it refuses a hidden one.
    const int32_t active =
        Int32(doc, "active_sheet", 0, static_cast<int64_t>(sheets.size()) - 1);
    if (book.Sheet(active)->Visible() == host::xlSheetHidden) HostError("作業中のシートが非表示です");
    book.SetActiveSheet(active);
  }
  for (const auto [form, controls] : At(doc, "form_controls").Items()) {
    const std::string form_name(form);
    if (!controls.is_object()) {
      HostError("form_controls." + form_name + ": フォーム " + form_name + " の値がオブジェクトではありません");
    }
    // operator[] creates the form's entry even when it lists no controls.
    auto& values = book.FormValues()[form_name];
    for (const Node::Member m : controls.Items()) {
      const std::string control_name(m.key);
      Within("form_controls." + form_name + "." + control_name,
             [&] { values[control_name] = DecodeValue(m.value); });
    }
  }
  // The macro project's components; a file written before they were kept has none.
  if (doc.contains("components")) {
    // Component names must be valid and distinct; each refusal is prefixed with "components[i].".
    std::set<std::string, std::less<>> names;
    size_t i = 0;
    for (const Node c : ArrayAt(doc, "components")) {
      const std::string where = Indexed("components", i++) + ".";
      try {
        const std::string name = Text(c, "name");
        if (!IsComponentName(name)) HostError("name: 部品名が不正です: " + ShownName(name, 40));
        if (!names.insert(name).second) HostError("name: 部品名 " + name + " が二度あります");
        const int32_t type = Int32(c, "type");
        book.AddVBComponent(std::make_shared<Component>(book.weak_from_this(), name, type,
                                                        Text(c, "text")));
      } catch (const RuntimeError& e) {
        HostError(where + e.description());
      }
    }
  }
}

// ---- Files -------------------------------------------------------------------------------

// The offset of the first bracket that opens more than kMaxWorkbookNesting arrays and objects
// at once, outside strings; nothing when the text stays within the limit. Checked before the
// JSON is parsed, so that nothing recurses over a hostile depth.
std::optional<size_t> FirstTooDeep(std::string_view text) {
  // Brackets inside strings do not count. With a limit of N, the offset of the (N+1)th bracket
  // open at once is returned.
  int32_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // A backslash skips the next character, so \" does not end the string.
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

// Writes `bytes` to a temporary file beside the target of `file` ("<target>.krv-new"), syncs
// it and renames it into place (workbench/FileReplacement.h).
void ReplaceFile(const std::string& file, const std::string& bytes, const SaveFault& fault) {
  // Without a fault hook, each step is passed 0.
  const auto Inject = [&](SaveStep step) { return fault ? fault(step) : 0; };
  try {
    // The steps run in order Create, Write, Sync, Rename; the rename comes last, after the data is
    // synced.
    FileReplacement out(file, Inject(SaveStep::Create));
    out.Write(bytes, Inject(SaveStep::Write));
    out.Sync(Inject(SaveStep::Sync));
    out.Rename(Inject(SaveStep::Rename));
  } catch (const ReplaceFailure& f) {
    // Known causes get their own messages; otherwise ObstacleText may explain; failing that, the
    // step's name and strerror are given.
    if (f.step == ReplaceStep::ReadOnly) {
      HostError("ブック " + file + " を保存できません: 読み取り専用のファイルです");
    }
    if (f.step == ReplaceStep::NotAFile) {
      HostError("ブック " + file + " を保存できません: " + NotARegularFile(f.mode));
    }
    if (f.step == ReplaceStep::Busy) {
      HostError("ブック " + file + " を保存できません: 別の実行が保存中です");
    }
    if (const std::string why = ObstacleText(f); !why.empty()) {
      HostError("ブック " + file + " を保存できません: " + why);
    }
    static constexpr const char* kSteps[] = {"リンク", "", "作成", "ロック", "権限",
                                             "書き込み", "同期", "名前の変更"};
    // EISDIR at the Target step is named separately from the table's entry.
    const char* step = f.step == ReplaceStep::Target && f.error == EISDIR
                           ? "置き換え"
                           : kSteps[static_cast<int>(f.step)];
    HostError("ブック " + file + " を保存できません (" + step + ": " + std::strerror(f.error) + ")");
  }
}

}  // namespace

void SaveWorkbook(Workbook& book, const std::string& file, const SaveFault& fault) {
  std::string bytes;
  try {
    // The whole document is encoded before the file is touched, so a refusal here leaves the file
    // as it was.
    bytes = EncodeWorkbook(book).dump();
  } catch (const RuntimeError& e) {
    HostError("ブック " + file + " を保存できません: " + e.description());
  } catch (const Json::exception& e) {  // a text that is not UTF-8
    HostError("ブック " + file + " を保存できません: " + e.what());
  }
  bytes += '\n';
  ReplaceFile(file, bytes, fault);
}

std::shared_ptr<Application> OpenWorkbook(const std::string& file,
                                          const CheckedPathHook& checked) {
  // A file that opens but is not a valid workbook gets a different message from one that cannot be
  // opened.
  const auto NotAWorkbook = [&](const std::string& what) {
    HostError("ファイル " + file + " はブックではありません: " + what);
  };
  const auto CannotOpen = [&](const std::string& why) {
    HostError("ファイル " + file + " を開けません: " + why);
  };
  // Links on the way are followed by the program's one rule for links (runtime/LinkRule.h):
  // another user's link in a shared sticky folder is refused before anything is read. The file
  // read is the one the links lead to, opened in the folder the rule's walk holds and without
  // following a link at its name, so that what was checked is what is read. Only a regular file
  // is opened: a folder, FIFO or device is refused as what it is, and a FIFO put in the file's
  // place after the check is not waited on (the open does not block).
  const OpenedFile in = OpenFileByRule(file, O_RDONLY, checked);
  if (in.refused) CannotOpen(RefusedLinkText(*in.refused, LinkUse::Open));
  if (in.error != 0) {
    // ENOENT and ENOTDIR are both reported as a missing file.
    CannotOpen(in.error == ENOENT || in.error == ENOTDIR ? std::string("ファイルがありません")
                                                         : std::string(std::strerror(in.error)));
  }
  // No descriptor means the path is not a regular file, described by its mode.
  if (!in.fd) CannotOpen(NotARegularFile(in.st.st_mode));
  const struct stat& st = in.st;
  // The size is checked on the open file, before anything is read.
  if (st.st_size < 0) HostError("ファイル " + file + " を読めません");
  const auto size = static_cast<uint64_t>(st.st_size);
  // The limit is checked on the open file's size before any memory is asked for.
  if (size > kMaxWorkbookFileBytes) {
    NotAWorkbook("大きすぎます (" + std::to_string(size) + " バイト、上限 " +
                 std::to_string(kMaxWorkbookFileBytes) + " バイト)");
  }
  // Memory for the text, the parsed document and the model is asked for as the load goes; when
  // it runs out the load is refused like any other, naming the file.
  try {
    // Sized once from fstat; read loops until full.
    std::string text(static_cast<size_t>(size), '\0');
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::read(in.fd.get(), text.data() + done, text.size() - done);
      // EINTR is retried; a 0 before the text is full means the file got shorter, which is
      // refused.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) HostError("ファイル " + file + " を読めません");
      done += static_cast<size_t>(n);
    }
    // The depth is checked before parsing so that nothing recurses over deep nesting.
    if (const auto deep = FirstTooDeep(text)) {
      NotAWorkbook("入れ子が " + std::to_string(kMaxWorkbookNesting) + " 段を超えています (" +
                   std::to_string(*deep) + " バイト目)");
    }

    std::optional<JsonDocument> parsed;
    try {
      parsed = JsonDocument::Parse(text);
    } catch (const JsonDocument::Error& e) {  // a syntax error, a number beyond a double (1e400)
      NotAWorkbook("JSON として読めません (" + e.what + ")");
    }
    // Swapping with an empty string releases the text's memory, which clear() need not do.
    std::string().swap(text);  // the document holds what is needed
    const Node doc = parsed->Root();
    if (!doc.is_object()) NotAWorkbook("JSON のオブジェクトではありません");
    const auto tag = doc.Find("format");
    // The tag must be a string equal to kWorkbookFormatTag.
    if (!tag || !tag->is_string() || tag->AsString() != kWorkbookFormatTag) {
      NotAWorkbook("形式の印 \"format\": \"" + std::string(kWorkbookFormatTag) + "\" がありません");
    }
    const auto version = doc.Find("version");
    // Only a signed integer equal to kWorkbookFormatVersion is accepted; the message shows what
    // was found, or that it is missing.
    if (!version || !version->is_number_integer() || version->is_number_unsigned() ||
        version->AsInteger() != kWorkbookFormatVersion) {
      NotAWorkbook("版 " + (version ? version->Describe() : std::string("(なし)")) +
                   " には対応していません (" + std::to_string(kWorkbookFormatVersion) + " のみ)");
    }

    std::error_code ec;
    // The absolute path supplies the new application's folder and file name.
    const std::filesystem::path path = std::filesystem::absolute(file, ec);
    auto app = Application::CreateEmpty(path.parent_path().string(), path.filename().string());
    try {
      // Any decoding refusal becomes "not a workbook", with the full place in its text.
      DecodeWorkbook(doc, *app->Book());
    } catch (const RuntimeError& e) {
      NotAWorkbook(e.description());
    }
    return app;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Reached only when std::bad_alloc or std::length_error ends the load; the message gives the
  // file's size.
  HostError("ファイル " + file + " を読めません: メモリが足りません (" + std::to_string(size) +
            " バイト)");
}

}  // namespace krv::workbench
