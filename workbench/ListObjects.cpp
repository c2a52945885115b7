#include "workbench/ListObjects.h"

#include <algorithm>
#include <numeric>

#include "runtime/Errors.h"
#include "workbench/CellStore.h"
#include "workbench/HostError.h"
#include "workbench/Range.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

// The host's sort classes: numbers and dates, texts, logical values, errors; blanks apart.
int SortClass(CellKind kind) {
  switch (kind) {
    case CellKind::Number: case CellKind::Date: return 0;
    case CellKind::Text: return 1;
    case CellKind::Boolean: return 2;
    case CellKind::Error: return 3;
    case CellKind::Blank: return 4;
  }
  return 4;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// <0, 0, >0 as a sorts before, with or after b in ascending order (blanks excluded).
int CompareAscending(const krv::Value& a, CellKind ka, const krv::Value& b, CellKind kb,
                     bool match_case) {
  const int ca = SortClass(ka), cb = SortClass(kb);
  if (ca != cb) return ca < cb ? -1 : 1;
  switch (ca) {
    case 0: {
      const double x = ka == CellKind::Date ? a.AsDate() : a.AsDouble();
      const double y = kb == CellKind::Date ? b.AsDate() : b.AsDouble();
      return x < y ? -1 : (y < x ? 1 : 0);
    }
    case 1: {
      const std::string& x = a.AsString();
      const std::string& y = b.AsString();
      if (match_case) return x.compare(y);
      const size_t n = std::min(x.size(), y.size());
      for (size_t i = 0; i < n; ++i) {
        const auto fx = static_cast<unsigned char>(FoldAscii(x[i]));
        const auto fy = static_cast<unsigned char>(FoldAscii(y[i]));
        if (fx != fy) return fx < fy ? -1 : 1;
      }
      return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }
    case 2: return static_cast<int>(a.AsBoolean()) - static_cast<int>(b.AsBoolean());
    default: return 0;  // errors sort alike
  }
}

}  // namespace

// ---- SortFields --------------------------------------------------------------------------

void SortFields::Add(const host::RangeRef& key, int32_t sort_on, int32_t order,
                     int32_t data_option) {
  const auto list = list_.lock();
  const auto range = std::dynamic_pointer_cast<workbench::Range>(key);
  if (!list || !range) throw RuntimeError(err::kObjectNotSet);
  const Rect& header = list->Header();
  const Rect& k = range->Area();
  if (range->Sheet() != list->TheSheet() || k.Columns() != 1 || k.left < header.left ||
      k.left > header.right) {
    HostError("並べ替えのキーは表の 1 列にしてください");
  }
  if (sort_on != host::xlSortOnValues) HostError("値以外による並べ替えはできません");
  if (order != host::xlAscending && order != host::xlDescending) {
    HostError("並べ替えの順序が正しくありません");
  }
  if (data_option != host::xlSortNormal) HostError("並べ替えのデータオプションが正しくありません");
  keys_.push_back(SortKey{k.left, order});
}

// ---- Sort --------------------------------------------------------------------------------

void Sort::SetHeader(int32_t header) {
  if (header != host::xlYes && header != host::xlNo && header != host::xlGuess) {
    HostError("見出しの指定が正しくありません");
  }
}

void Sort::SetOrientation(int32_t orientation) {
  if (orientation != host::xlSortRows && orientation != host::xlSortColumns) {
    HostError("並べ替えの方向が正しくありません");
  }
  orientation_ = orientation;
}

void Sort::SetSortMethod(int32_t method) {
  if (method != host::xlPinYin && method != host::xlStroke) {
    HostError("並べ替えの方法が正しくありません");
  }
}

void Sort::Apply() {
  const auto list = list_.lock();
  if (!list) throw RuntimeError(err::kObjectNotSet);
  const std::vector<SortKey>& keys = fields_->Keys();
  if (keys.empty()) HostError("並べ替えのキーがありません");
  if (orientation_ != host::xlSortRows) HostError("列の並べ替えはできません");
  const auto sheet = list->TheSheet();
  const auto body = list->Body();
  if (!body) return;
  if (sheet->ProtectContents()) {
    if (!sheet->Protection().allow_sorting) HostError("保護されているシートは並べ替えできません");
  }
  sheet->CheckUnlocked(*body);  // a protected sheet sorts unlocked cells only
  const auto book = sheet->Book();
  if (book->Calc().HasFormulasIn(sheet->Index(), *body)) {
    HostError("数式を含む表は並べ替えできません");
  }
  for (const Rect& m : sheet->MergedAreas()) {
    if (m.Intersects(*body)) HostError("結合したセルを含む表は並べ替えできません");
  }

  CellStore& cells = sheet->Store();
  const int32_t rows = body->Rows();
  // The key cells once, row by row; the comparison reads only these.
  struct KeyCell {
    krv::Value value;
    CellKind kind;
  };
  std::vector<KeyCell> key_cells(static_cast<size_t>(rows) * keys.size());
  for (int32_t i = 0; i < rows; ++i) {
    for (size_t k = 0; k < keys.size(); ++k) {
      const int32_t row = body->top + i;
      key_cells[static_cast<size_t>(i) * keys.size() + k] =
          KeyCell{cells.Get(row, keys[k].column), cells.KindAt(row, keys[k].column)};
    }
  }
  std::vector<int32_t> order(static_cast<size_t>(rows));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    for (size_t k = 0; k < keys.size(); ++k) {
      const KeyCell& x = key_cells[static_cast<size_t>(a) * keys.size() + k];
      const KeyCell& y = key_cells[static_cast<size_t>(b) * keys.size() + k];
      const bool bx = x.kind == CellKind::Blank, by = y.kind == CellKind::Blank;
      if (bx || by) {
        if (bx != by) return by;  // blanks last in either order
        continue;
      }
      int c = CompareAscending(x.value, x.kind, y.value, y.kind, match_case_);
      if (keys[k].order == host::xlDescending) c = -c;
      if (c != 0) return c < 0;
    }
    return false;
  });

  // Move every column of the body: its values and formats, in the new row order.
  std::vector<krv::Value> values(static_cast<size_t>(rows));
  std::vector<uint32_t> formats(static_cast<size_t>(rows));
  for (int32_t c = body->left; c <= body->right; ++c) {
    for (int32_t i = 0; i < rows; ++i) {
      values[static_cast<size_t>(i)] = cells.Get(body->top + i, c);
      formats[static_cast<size_t>(i)] = cells.FormatAt(body->top + i, c);
    }
    for (int32_t i = 0; i < rows; ++i) {
      const auto from = static_cast<size_t>(order[static_cast<size_t>(i)]);
      cells.Set(body->top + i, c, values[from]);
      if (cells.FormatAt(body->top + i, c) != formats[from]) {
        cells.SetFormat(body->top + i, c, formats[from]);
      }
    }
  }
  book->AfterWrite(sheet->Index(), *body);
  sheet->RaiseChange(*body);
}

// ---- ListObject --------------------------------------------------------------------------

std::shared_ptr<Worksheet> ListObject::TheSheet() const {
  auto s = sheet_.lock();
  if (!s) HostError("表のシートがありません");
  return s;
}

std::optional<Rect> ListObject::Body() const {
  if (header_.bottom >= host::kMaxRows) return std::nullopt;
  const auto sheet = TheSheet();
  int32_t last = header_.bottom + 1;
  for (int32_t c = header_.left; c <= header_.right; ++c) {
    last = std::max(last, sheet->Store().NonBlankAbove(host::kMaxRows + 1, c));
  }
  return Rect{header_.bottom + 1, header_.left, last, header_.right};
}

host::RangeRef ListObject::Range() {
  const auto body = Body();
  Rect all = header_;
  if (body) all.bottom = body->bottom;
  return TheSheet()->MakeRange(all);
}

host::WorksheetRef ListObject::Parent() { return TheSheet(); }

host::RangeRef ListObject::HeaderRowRange() { return TheSheet()->MakeRange(header_); }

host::RangeRef ListObject::DataBodyRange() {
  const auto body = Body();
  if (!body) return nullptr;
  return TheSheet()->MakeRange(*body);
}

std::shared_ptr<ListObject> AddListObject(Worksheet& sheet, std::string name,
                                          std::string_view header_address) {
  if (name.empty() || name.find_first_of("[]") != std::string::npos) {
    HostError("表の名前 " + name + " は使えません");
  }
  const auto header = ParseRectAddress(header_address);
  if (!header || header->Rows() != 1) {
    HostError("表の見出し " + std::string(header_address) + " は 1 行の範囲にしてください");
  }
  for (int32_t i = 1; i <= sheet.ListObjectsCount(); ++i) {
    const auto other = std::dynamic_pointer_cast<ListObject>(sheet.ListObjects(i));
    if (other && other->Name() == name) HostError("表 " + name + " は既にあります");
    if (other) {
      Rect area = other->Header();
      if (const auto body = other->Body()) area.bottom = body->bottom;
      if (area.Intersects(*header)) HostError("表 " + name + " が別の表に重なります");
    }
  }
  auto list = std::make_shared<ListObject>(sheet.weak_from_this(), std::move(name), *header);
  list->sort_ = std::make_shared<workbench::Sort>(list);
  sheet.AddListObject(list);
  return list;
}

}  // namespace krv::workbench
